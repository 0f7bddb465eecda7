// How far the keys of a way may slip. A way is the keys of every stage
// frame; a key change is one key going down or coming up (a tap of the jump
// key, which only counts in the frame it goes down, is one change). A way
// has tolerance T when it still clears the stage with any one of its key
// changes moved up to T frames earlier or later and every other key kept.
//
// A change moved past the next or the previous change of the same key stops
// there: a press that comes later than its release is no press at all, and
// a release that comes after the next press joins the two holds. Nothing
// moves before the stage's first frame. After the way's last frame the walk
// keys stay as they were and the jump key stays up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "solver_search.h"

// Index of a key in a way: the four walk keys as in FrameInputBits, then the
// jump key.
constexpr int kWalkKeyCount = 4;
constexpr int kJumpKeyIndex = 4;

struct KeyChange {
    int frame;  // the stage frame of the change
    int key;    // 0 A, 1 D, 2 J, 3 L, 4 jump (a tap)
    bool down;  // the key goes down (always for the jump)
};

std::vector<KeyChange> KeyChangesOf(const std::vector<uint8_t>& inputs);

// One key change of a way moved by `shift` frames (negative: earlier).
// For a walk key, frames from `first` up to `last` get `held` instead of
// the way's own state of that key; `last` is pulled in to the way's next
// change of the key as soon as one is seen (MovedInput does that).
struct MovedChange {
    int key = 0;
    int frame = 0;  // where the change was
    int shift = 0;
    int first = 0;  // the first frame whose keys differ from the way's
    int last = 0;   // walk key: the end of the overwritten frames
    bool held = false;

    // The first frame from which the keys are the way's own again.
    // (A moved tap also holds back a tap in the frame after it.)
    int Settled() const { return key == kJumpKeyIndex ? std::max(frame, frame + shift) + 2 : last; }
};

// `lastChangeOfKey` is the frame of the way's change of this key before
// `change` (or -1); it stops a walk key's change that comes earlier.
MovedChange MoveChange(const KeyChange& change, int shift, int lastChangeOfKey);

// The keys of `frame` with the change moved, given the way's own keys of
// that frame. Frames are visited in order; for a later walk-key change the
// overwrite ends where the way's own key changes again.
uint8_t MovedInput(MovedChange& moved, uint8_t wayInput, int frame);

// True when two stage states can only go on alike under the same keys: the
// same characters and scroll.
bool SameFuture(const StageSnapshot& a, const StageSnapshot& b);

struct ToleranceReport {
    int tolerance = 0;    // every change may move this far
    bool capped = false;  // tested no further than the cap
    // The first moved change that loses (when not capped).
    KeyChange weakest = {0, 0, false};
    int weakestShift = 0;
    int changes = 0;
    int64_t framesPlayed = 0;
};

// Measures the tolerance of a clearing way from the state `start`, up to
// `cap` frames.
ToleranceReport MeasureTolerance(const StageSnapshot& start, const std::vector<uint8_t>& inputs,
                                 int cap);

std::string KeyName(int key);

// Keeps the shifted copies of a growing way during the search, so that the
// search only keeps ways whose changes may slip by `jitter` frames.
// Each beam node owns a trail: its last frames and the shifted copies
// (variants) still apart from it.
class JitterGuard {
public:
    struct Variant {
        StageSnapshot state;
        MovedChange moved;
        bool jumpWasDown = false;  // in the frame before `state`
    };
    struct Trail {
        int frame = 0;                      // stage frames played
        std::vector<StageSnapshot> states;  // before each of the last frames, and now
        std::vector<uint8_t> inputs;        // the keys of those frames
        int lastChange[kWalkKeyCount] = {-1, -1, -1, -1};
        std::vector<Variant> variants;
    };
    // A state is lost already when the look ahead says so.
    using LostTest = bool (*)(const StageSnapshot&);
    // How far a state is from the goal, as the search counts it.
    using CostOf = std::function<double(const StageSnapshot&)>;

    JitterGuard(int jitter, LostTest lost, CostOf cost)
        : jitter_(jitter), lost_(lost), cost_(std::move(cost)) {}
    Trail Root(const StageSnapshot& start) const;
    // Extends `parent` by `inputs`, one a frame. False when a shifted copy is
    // crushed or lost on the way (the child is not kept). `worstCost` is what
    // the copies add to the way's cost: how much further the furthest one
    // is from the goal, and how far apart they all are.
    bool Extend(const Trail& parent, const std::vector<uint8_t>& inputs, Trail& child,
                double& worstCost, int64_t& framesPlayed) const;

private:
    bool Advance(Variant& v, const std::vector<uint8_t>& inputs, int firstFrame, bool& done,
                 int64_t& framesPlayed) const;
    int jitter_;
    LostTest lost_;
    CostOf cost_;
};
