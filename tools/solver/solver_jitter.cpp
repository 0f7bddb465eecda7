#include "solver_jitter.h"

#include <algorithm>
#include <cmath>

namespace {

// A moved change may make a way clear later than the way itself: this is
// how long after the way's last frame it still may.
constexpr int kFramesAfterWay = 240;
// How much further from the goal than the way (in pixels of the search's
// distance map) a shifted copy may be while the search still follows it.
constexpr double kFarBehind = 192.0;
// What a pixel between a shifted copy and the way costs in the search.
constexpr double kSpreadCost = 0.25;

uint8_t KeyBit(int key) {
    return static_cast<uint8_t>(key == kJumpKeyIndex ? int{kInputJump} : 1 << key);
}

// The keys of a way, continued after its end: walk keys kept, jump up.
uint8_t WayInput(const std::vector<uint8_t>& inputs, int frame) {
    if (frame < static_cast<int>(inputs.size()))
        return inputs[static_cast<size_t>(frame)];
    return inputs.empty() ? 0 : static_cast<uint8_t>(inputs.back() & ~kInputJump);
}

// Appends the changes of `input` against the frame before it.
void AddChanges(uint8_t before, uint8_t input, int frame, std::vector<KeyChange>& changes) {
    for (int key = 0; key < kWalkKeyCount; ++key) {
        const uint8_t bit = KeyBit(key);
        if ((before ^ input) & bit)
            changes.push_back({frame, key, (input & bit) != 0});
    }
    if (input & kInputJump)
        changes.push_back({frame, kJumpKeyIndex, true});
}

bool SameMove(const MovedChange& a, const MovedChange& b) {
    return a.key == b.key && a.first == b.first && a.last == b.last && a.shift == b.shift;
}

bool Empty(const MovedChange& m) {
    return m.key == kJumpKeyIndex ? m.shift == 0 : m.first >= m.last;
}

// A tap right after another is no new press on a keyboard: the jump key
// stays down. `jumpWasDown` carries the jump key of the frame before.
uint8_t AsPressed(uint8_t input, bool& jumpWasDown) {
    const bool down = (input & kInputJump) != 0;
    const uint8_t pressed = jumpWasDown ? static_cast<uint8_t>(input & ~kInputJump) : input;
    jumpWasDown = down;
    return pressed;
}

}  // namespace

std::vector<KeyChange> KeyChangesOf(const std::vector<uint8_t>& inputs) {
    std::vector<KeyChange> changes;
    uint8_t before = 0;
    for (size_t f = 0; f < inputs.size(); ++f) {
        AddChanges(before, inputs[f], static_cast<int>(f), changes);
        before = inputs[f];
    }
    return changes;
}

MovedChange MoveChange(const KeyChange& change, int shift, int lastChangeOfKey) {
    MovedChange m;
    m.key = change.key;
    m.frame = change.frame;
    if (change.key == kJumpKeyIndex) {
        m.shift = std::max(shift, -change.frame);
        m.first = std::min(change.frame, change.frame + m.shift);
        m.last = m.first;
        m.held = true;
        return m;
    }
    if (shift < 0) {
        m.first = std::max({change.frame + shift, lastChangeOfKey, 0});
        m.last = change.frame;
        m.held = change.down;
        m.shift = m.first - change.frame;
    } else {
        m.first = change.frame;
        m.last = change.frame + shift;
        m.held = !change.down;
        m.shift = shift;
    }
    return m;
}

uint8_t MovedInput(MovedChange& m, uint8_t wayInput, int frame) {
    const uint8_t bit = KeyBit(m.key);
    if (m.key == kJumpKeyIndex) {
        uint8_t input = wayInput;
        if (frame == m.frame)
            input = static_cast<uint8_t>(input & ~bit);
        if (frame == m.frame + m.shift)
            input = static_cast<uint8_t>(input | bit);
        return input;
    }
    if (frame < m.first || frame >= m.last)
        return wayInput;
    if (((wayInput & bit) != 0) == m.held) {
        // The way's key changes again here: the moved change stops at it.
        m.last = frame;
        return wayInput;
    }
    return m.held ? static_cast<uint8_t>(wayInput | bit) : static_cast<uint8_t>(wayInput & ~bit);
}

bool SameFuture(const StageSnapshot& a, const StageSnapshot& b) {
    auto same = [](const Character& p, const Character& q) {
        return p.x == q.x && p.y == q.y && p.vy == q.vy && p.jumpsLeft == q.jumpsLeft &&
               p.crushed == q.crushed && p.atGoal == q.atGoal && p.hitWidth == q.hitWidth &&
               p.hitHeight == q.hitHeight;
    };
    if (!same(a.player1, b.player1) || !same(a.player2, b.player2))
        return false;
    return a.scroll == b.scroll && a.stageStopped == b.stageStopped;
}

std::string KeyName(int key) {
    static const char* const kNames[5] = {"A", "D", "J", "L", "SPACE"};
    return key >= 0 && key < 5 ? kNames[key] : "?";
}

ToleranceReport MeasureTolerance(const StageSnapshot& start, const std::vector<uint8_t>& inputs,
                                 int cap) {
    ToleranceReport report;
    const int n = static_cast<int>(inputs.size());
    std::vector<StageSnapshot> states;
    states.reserve(inputs.size() + 1);
    RestoreStage(start);
    states.push_back(start);
    for (uint8_t input : inputs) {
        PlayStageFrame(input);
        states.push_back(CaptureStage());
    }
    report.framesPlayed = n;

    const std::vector<KeyChange> changes = KeyChangesOf(inputs);
    report.changes = static_cast<int>(changes.size());
    std::vector<int> lastOfKey(changes.size(), -1);
    int last[kWalkKeyCount] = {-1, -1, -1, -1};
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].key < kWalkKeyCount) {
            lastOfKey[i] = last[changes[i].key];
            last[changes[i].key] = changes[i].frame;
        }
    }

    // True when the way with this change moved still clears.
    auto clears = [&](MovedChange moved) {
        int frame = moved.first;
        RestoreStage(states[static_cast<size_t>(frame)]);
        bool jumpWasDown = frame > 0 && (inputs[static_cast<size_t>(frame - 1)] & kInputJump) != 0;
        for (; frame < n + kFramesAfterWay; ++frame) {
            if (frame >= moved.Settled() && frame < n &&
                SameFuture(CaptureStage(), states[static_cast<size_t>(frame)]))
                return true;  // the way's own state: it goes on as the way does
            const int32_t outcome = PlayStageFrame(
                AsPressed(MovedInput(moved, WayInput(inputs, frame), frame), jumpWasDown));
            ++report.framesPlayed;
            if (outcome == kOutcomeCleared)
                return true;
            if (stage.player1.crushed != 0 || stage.player2.crushed != 0)
                return false;
        }
        return false;
    };

    for (int j = 1; j <= cap; ++j) {
        for (size_t i = 0; i < changes.size(); ++i) {
            for (int shift : {-j, j}) {
                const MovedChange moved = MoveChange(changes[i], shift, lastOfKey[i]);
                const int nearer = shift < 0 ? shift + 1 : shift - 1;
                // A change held back by its neighbour moves no further.
                if (Empty(moved) || SameMove(moved, MoveChange(changes[i], nearer, lastOfKey[i])))
                    continue;
                if (!clears(moved)) {
                    report.tolerance = j - 1;
                    report.weakest = changes[i];
                    report.weakestShift = shift;
                    return report;
                }
            }
        }
    }
    report.tolerance = cap;
    report.capped = true;
    return report;
}

// ---- The guard of the search ------------------------------------------------

JitterGuard::Trail JitterGuard::Root(const StageSnapshot& start) const {
    Trail t;
    t.states.push_back(start);
    return t;
}

// Plays the frames of `inputs` (the way's keys from `firstFrame` on) for one
// shifted copy. `done` is set when it needs no more watching (it cleared).
// False when it was crushed.
bool JitterGuard::Advance(Variant& v, const std::vector<uint8_t>& inputs, int firstFrame,
                          bool& done, int64_t& framesPlayed) const {
    RestoreStage(v.state);
    done = false;
    for (size_t f = 0; f < inputs.size(); ++f) {
        const int frame = firstFrame + static_cast<int>(f);
        const int32_t outcome =
            PlayStageFrame(AsPressed(MovedInput(v.moved, inputs[f], frame), v.jumpWasDown));
        ++framesPlayed;
        if (outcome == kOutcomeCleared) {
            done = true;
            return true;
        }
        if (stage.player1.crushed != 0 || stage.player2.crushed != 0)
            return false;
    }
    v.state = CaptureStage();
    return true;
}

bool JitterGuard::Extend(const Trail& parent, const std::vector<uint8_t>& inputs, Trail& child,
                         double& worstCost, int64_t& framesPlayed) const {
    worstCost = 0.0;
    double spread = 0.0;
    const int t = parent.frame;
    const int count = static_cast<int>(inputs.size());
    child.frame = t + count;
    child.states = parent.states;
    child.inputs = parent.inputs;
    std::copy(parent.lastChange, parent.lastChange + kWalkKeyCount, child.lastChange);
    child.variants.clear();

    RestoreStage(parent.states.back());
    for (uint8_t input : inputs) {
        PlayStageFrame(input);
        ++framesPlayed;
        child.states.push_back(CaptureStage());
        child.inputs.push_back(input);
    }
    const StageSnapshot& now = child.states.back();
    // A copy may lag the way by up to the jitter: it is measured against the
    // way's furthest state of the last frames.
    double nominalCost = 0.0;
    for (size_t i = child.states.size() > static_cast<size_t>(jitter_ + count + 1)
                        ? child.states.size() - static_cast<size_t>(jitter_ + count + 1)
                        : 0;
         i < child.states.size(); ++i)
        nominalCost = std::max(nominalCost, cost_(child.states[i]));

    // A copy that is back in the way's own state goes on as the way does.
    auto keep = [&](Variant& v) {
        if (child.frame >= v.moved.Settled() && SameFuture(v.state, now))
            return true;
        if (lost_(v.state))
            return false;
        for (const Variant& w : child.variants)
            if (child.frame >= w.moved.Settled() && child.frame >= v.moved.Settled() &&
                SameFuture(v.state, w.state))
                return true;  // one like it is watched already
        // A copy that has fallen far behind the way has most likely taken
        // another road, which the way's keys will not bring to the goal.
        const double cost = cost_(v.state);
        if (cost > nominalCost + kFarBehind)
            return false;
        child.variants.push_back(v);
        worstCost = std::max(worstCost, cost);
        spread += std::fabs(v.state.player1.x - now.player1.x) +
                  std::fabs(v.state.player1.y - now.player1.y) +
                  std::fabs(v.state.player2.x - now.player2.x) +
                  std::fabs(v.state.player2.y - now.player2.y);
        return true;
    };

    for (const Variant& old : parent.variants) {
        Variant v = old;
        bool done = false;
        if (!Advance(v, inputs, t, done, framesPlayed))
            return false;
        if (!done && !keep(v))
            return false;
    }

    // The changes these frames make, each moved every way up to the jitter.
    const int firstKept = child.frame - static_cast<int>(child.states.size()) + 1;
    uint8_t before = parent.inputs.empty() ? 0 : parent.inputs.back();
    std::vector<KeyChange> changes;
    for (int f = 0; f < count; ++f) {
        AddChanges(before, inputs[static_cast<size_t>(f)], t + f, changes);
        before = inputs[static_cast<size_t>(f)];
    }
    for (const KeyChange& change : changes) {
        const int lastOfKey = change.key < kWalkKeyCount ? child.lastChange[change.key] : -1;
        for (int d = 1; d <= jitter_; ++d) {
            for (int shift : {-d, d}) {
                MovedChange moved = MoveChange(change, shift, lastOfKey);
                const int nearer = shift < 0 ? shift + 1 : shift - 1;
                if (Empty(moved) || SameMove(moved, MoveChange(change, nearer, lastOfKey)))
                    continue;
                const int start = std::max(moved.first, firstKept);
                Variant v{
                    child.states[static_cast<size_t>(start - firstKept)], moved,
                    start > firstKept && (child.inputs[static_cast<size_t>(start - firstKept - 1)] &
                                          kInputJump) != 0};
                std::vector<uint8_t> frames(child.inputs.begin() + (start - firstKept),
                                            child.inputs.end());
                bool done = false;
                if (!Advance(v, frames, start, done, framesPlayed))
                    return false;
                if (!done && !keep(v))
                    return false;
            }
        }
        if (change.key < kWalkKeyCount)
            child.lastChange[change.key] = change.frame;
    }

    // Copies that stay apart are keys that matter to the frame: the way that
    // brings them together (a wall, a landing) is the steadier one.
    worstCost = std::max(0.0, worstCost - cost_(now)) + kSpreadCost * spread;

    // Only the last frames are needed: no change moves further back.
    const size_t keepStates = static_cast<size_t>(jitter_) + 1;
    if (child.states.size() > keepStates) {
        const size_t drop = child.states.size() - keepStates;
        child.states.erase(child.states.begin(),
                           child.states.begin() + static_cast<std::ptrdiff_t>(drop));
        child.inputs.erase(child.inputs.begin(),
                           child.inputs.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    return true;
}
