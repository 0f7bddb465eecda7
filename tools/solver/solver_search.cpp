// A beam search over the keys of both characters.
//
// Every few frames (a "choice") each character may walk left, walk right or
// stand, and the shared jump key may go down. Each choice is played from a
// snapshot of the stage with the game's own UpdateStage (characters,
// collision, view edges, scroll, animation). Children that get
// crushed are dropped; the rest are told apart by their coarse state, and
// the ones nearest to the goal (by a distance map of the level's cells) are
// kept. The scroll is the same for every state at the same frame, so states
// are only ever compared at equal times.
//
// With jitter (solver_jitter.h) a kept child also carries copies of its way
// with each key change moved a few frames: a child is dropped when one of
// them is crushed, and ranked by the furthest of them and how far apart
// they are, so that ways which meet walls and landings (where moved keys
// stop mattering) win.
//
// The stage update draws nothing, so the search plays frames at the cost of
// their logic alone; a way that it finds is still played again in the real
// game loop before it is trusted (the solver's replay check).
#include "solver_search.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <queue>
#include <string>

#include "solver_jitter.h"
#include "stage/tile_map.h"

namespace {

constexpr int kViewRows = 15;
constexpr int kFramesPerScrollPixel = 2;
constexpr int kUnreachable = std::numeric_limits<int>::max() / 4;
constexpr double kUnreachableCost = 1e7;

// ---- The distance map -------------------------------------------------------
//
// How many cells a character still has to cross to a Goal cell, moving left,
// right or down through free cells and up by one cell where it stands on a
// Solid cell (a jump). Deadly cells are never entered. It is a guide for the
// search, not a rule of the game: the search plays the real frames.

struct DistanceMap {
    int width = 0;
    int height = 0;
    std::vector<int> cells;  // kUnreachable where no way is known

    int At(int column, int row) const {
        if (column < 0 || row < 0 || column >= width || row >= height)
            return kUnreachable;
        return cells[static_cast<size_t>(row) * width + column];
    }
};

bool IsSolid(int32_t v) { return v == kTileSolid; }
bool IsDeadly(int32_t v) { return v >= kTileDeadlyFirst && v <= kTileDeadlyLast; }

// A copy of the map's cells for the look ahead, which asks for cells many
// times per state; it finds cells exactly as CellAt does.
struct CellGrid {
    int width = 0;
    int height = 0;
    std::vector<int32_t> cells;

    // Only the cells the file holds: every cell past them reads as Empty,
    // which the look ahead treats like a cell outside the grid.
    void Load(const SearchArea& area) {
        width = area.columns;
        height = area.rows;
        cells.assign(static_cast<size_t>(width) * height, -1);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                cells[static_cast<size_t>(r) * width + c] = CellAtIndex(c, r);
    }

    int32_t At(float x, float y) const {
        if (!(x > -1e9f && x < 1e9f && y > -1e9f && y < 1e9f))
            return -1;
        const int column = static_cast<int>(x) / kCellSize;
        const int row = static_cast<int>(y) / kCellSize;
        if (static_cast<unsigned>(column) >= static_cast<unsigned>(width) ||
            static_cast<unsigned>(row) >= static_cast<unsigned>(height))
            return -1;
        return cells[static_cast<size_t>(row) * width + column];
    }
};

CellGrid grid;

// The search's own time limit, on processor time, checked in every phase.
struct Deadline {
    std::clock_t started = std::clock();
    double seconds = 0.0;
    double Elapsed() const { return static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC; }
    bool Passed() const { return Elapsed() > seconds; }
};

// Dijkstra from the goal cells backwards along the moves, over the cells
// that the file holds (a cell past them is Empty, and no move leads from
// there back up into the map). The moves into a cell are found on the fly,
// so the memory is one number per cell. False when the time ran out.
bool BuildDistanceMap(const SearchArea& area, const Deadline& deadline, DistanceMap& map) {
    map.width = area.columns;
    map.height = area.rows;
    map.cells.assign(static_cast<size_t>(map.width) * map.height, kUnreachable);
    auto open = [&](int c, int r) {
        const int32_t v = CellAtIndex(c, r);
        return c >= 0 && r >= 0 && c < map.width && r < map.height && !IsSolid(v) && !IsDeadly(v);
    };
    using Entry = std::pair<int64_t, int64_t>;  // distance, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (int r = 0; r < map.height; ++r) {
        if (deadline.Passed())
            return false;
        for (int c = 0; c < map.width; ++c) {
            if (CellAtIndex(c, r) == kTileGoal) {
                map.cells[static_cast<size_t>(r) * map.width + c] = 0;
                queue.push({0, int64_t(r) * map.width + c});
            }
        }
    }
    int64_t steps = 0;
    while (!queue.empty()) {
        if (++steps % 4096 == 0 && deadline.Passed())
            return false;
        auto [d, cell] = queue.top();
        queue.pop();
        if (d != map.cells[static_cast<size_t>(cell)])
            continue;
        const int c = static_cast<int>(cell % map.width);
        const int r = static_cast<int>(cell / map.width);
        if (!open(c, r))
            continue;  // a goal cell is open; nothing else gets here
        auto reach = [&](int fromC, int fromR, int cost) {
            if (!open(fromC, fromR))
                return;
            int& known = map.cells[static_cast<size_t>(fromR) * map.width + fromC];
            if (d + cost < known) {
                known = static_cast<int>(d + cost);
                queue.push({d + cost, int64_t(fromR) * map.width + fromC});
            }
        };
        // Walking left or right, and falling down, cost one cell each.
        reach(c + 1, r, 1);
        reach(c - 1, r, 1);
        reach(c, r - 1, 1);
        // A jump of one cell, straight or to either side, from solid ground.
        for (int fromC = c - 1; fromC <= c + 1; ++fromC)
            if (IsSolid(CellAtIndex(fromC, r + 2)))
                reach(fromC, r + 1, 2);
    }
    return true;
}

int CellIndexOf(float pixel) {
    if (!(pixel > -1e6f && pixel < 1e6f))
        return -1;
    const int whole = static_cast<int>(pixel);
    return whole / kCellSize;  // truncated toward zero, as the game finds cells
}

// Where an airborne character would come to rest if it kept steering one
// way (left, right or not at all): a quick look ahead (walls stop it, head
// bumps are left out) that tells the search which states are already lost
// to the bottom of the view or to a deadly cell, long before the frames
// play it out. Returns true when every way of steering ends badly.
constexpr float kViewDepth = 480.0f;
constexpr int kLookAheadFrames = 240;
// The look ahead leaves out the last pixel of a landing; a little margin
// keeps it on the safe side.
constexpr float kDepthMargin = 4.0f;
// The longest steer before letting go that the look ahead tries.
constexpr int kLetGoFrames = 60;

bool SteeredFallEndsBadly(const Character& c, float steerFirst, int steerFrames, float scroll,
                          float scrollLimit) {
    const float hw = static_cast<float>(c.hitWidth) * 0.5f;
    const float hh = static_cast<float>(c.hitHeight) * 0.5f;
    float x = c.x;
    float y = c.y;
    float vy = c.vy;
    float s = scroll;
    for (int frame = 0; frame < kLookAheadFrames; ++frame) {
        const float steer = frame < steerFrames ? steerFirst : 0.0f;
        vy = std::min(vy + 0.2f, 4.0f);
        y += vy;
        const float edge = steer > 0.0f ? x + steer + hw : x + steer - hw;
        if (steer != 0.0f && !IsSolid(grid.At(edge, y - hh)) && !IsSolid(grid.At(edge, y + hh)))
            x += steer;
        // The game measures the depth against the scroll of the frame before.
        if (y - s > kViewDepth - kDepthMargin)
            return true;
        s = std::min(s + 0.5f, scrollLimit);
        for (float px : {x - hw, x + hw}) {
            for (float py : {y + hh + 1.0f, y}) {
                // A goal does not end the fall: a character that drops
                // through one out of the view is crushed all the same.
                if (IsDeadly(grid.At(px, py)))
                    return true;
            }
        }
        if (vy > 0.0f &&
            (IsSolid(grid.At(x - hw, y + hh + 1.0f)) || IsSolid(grid.At(x + hw, y + hh + 1.0f))))
            return false;
    }
    return false;
}

bool FallEndsBadly(const Character& c, float scroll, float scrollLimit) {
    if (c.jumpsLeft > 0 && c.vy >= 0.0f)
        return false;  // standing
    for (float steer : {0.0f, -5.0f, 5.0f})
        if (!SteeredFallEndsBadly(c, steer, kLookAheadFrames, scroll, scrollLimit))
            return false;
    // Steering one way and then letting go drops a character through a
    // narrow gap.
    for (int frames = 2; frames <= kLetGoFrames; frames += 2)
        for (float steer : {-5.0f, 5.0f})
            if (!SteeredFallEndsBadly(c, steer, frames, scroll, scrollLimit))
                return false;
    return true;
}

constexpr double kBadFallCost = 1e6;

double CharacterCost(const Character& c, const DistanceMap& map, float scroll, float scrollLimit) {
    const int d = c.atGoal ? 0 : map.At(CellIndexOf(c.x), CellIndexOf(c.y));
    double cost = d >= kUnreachable ? kUnreachableCost : d * static_cast<double>(kCellSize);
    if (FallEndsBadly(c, scroll, scrollLimit))
        cost += kBadFallCost;
    return cost;
}

}  // namespace

bool FindSearchArea(SearchArea& area, std::string& error) {
    area = SearchArea{};
    const uint64_t claimed = uint64_t(tileMap.width) * tileMap.height;
    if (claimed > uint64_t(kMaxSearchCells)) {
        error = "its header claims " + std::to_string(tileMap.width) + " x " +
                std::to_string(tileMap.height) + " cells, more than the solver takes (" +
                std::to_string(kMaxSearchCells) + ")";
        return false;
    }
    if (tileMap.cells == nullptr || tileMap.layerCount == 0 || claimed == 0)
        return true;  // no cells at all: nothing to search
    const uint64_t held = tileMap.bitsPerCell == 8 ? tileMap.cellBytes : tileMap.cellBytes / 2;
    area.heldCells = static_cast<int64_t>(std::min(held, claimed));
    const uint64_t width = tileMap.width;
    const uint64_t heldRows = (static_cast<uint64_t>(area.heldCells) + width - 1) / width;
    area.rows = static_cast<int>(std::min<uint64_t>(tileMap.height, heldRows));
    // One row held in part: the columns past its cells are Empty too.
    area.columns = static_cast<int>(
        area.rows <= 1 ? std::min<uint64_t>(width, static_cast<uint64_t>(area.heldCells)) : width);
    return true;
}

namespace {

// ---- States and their keys ----------------------------------------------------

uint64_t CharacterBucket(const Character& c) {
    auto clampTo = [](float v, int lo, int hi) {
        if (!(v == v))
            return lo;
        return std::clamp(static_cast<int>(std::floor(v)), lo, hi);
    };
    const uint64_t x = static_cast<uint64_t>(clampTo(c.x / 8.0f, -8, 119) + 8);      // 7 bits
    const uint64_t y = static_cast<uint64_t>(clampTo(c.y / 8.0f, -64, 16319) + 64);  // 14 bits
    const uint64_t vy = static_cast<uint64_t>(clampTo(c.vy + 8.0f, 0, 15));          // 4 bits
    const uint64_t ground = c.jumpsLeft > 0 ? 1 : 0;
    const uint64_t goal = c.atGoal ? 1 : 0;
    return x | (y << 7) | (vy << 21) | (ground << 25) | (goal << 26);  // 27 bits
}

struct Node {
    StageSnapshot snapshot;
    int32_t arenaIndex;
    double cost;
    uint64_t bucket;
    int32_t parentSlot;  // the parent's place in the beam (a child's)
    int32_t keyChanges;  // on the way to this node
};

// The choice that led to a node, and its parent; the root has parent -1.
struct ArenaEntry {
    int32_t parent;
    uint8_t choice;  // walk bits of the choice, plus kInputJump
};

uint8_t FrameInput(uint8_t choice, int frameInChoice) {
    return frameInChoice == 0 ? choice : static_cast<uint8_t>(choice & ~kInputJump);
}

std::vector<uint8_t> Choices() {
    const uint8_t p1[3] = {0, kInputP1Left, kInputP1Right};
    const uint8_t p2[3] = {0, kInputP2Left, kInputP2Right};
    std::vector<uint8_t> choices;
    for (uint8_t jump : {uint8_t(0), uint8_t(kInputJump)})
        for (uint8_t a : p1)
            for (uint8_t b : p2)
                choices.push_back(static_cast<uint8_t>(a | b | jump));
    return choices;
}

bool Crushed() { return stage.player1.crushed != 0 || stage.player2.crushed != 0; }

}  // namespace

StageSnapshot CaptureStage() { return stage; }

void RestoreStage(const StageSnapshot& s) { stage = s; }

namespace {

// The stage's input record for one frame of input bits.
StageInput StageInputOf(uint8_t input) {
    StageInput record;
    record.player1.left = (input & kInputP1Left) != 0;
    record.player1.right = (input & kInputP1Right) != 0;
    record.player2.left = (input & kInputP2Left) != 0;
    record.player2.right = (input & kInputP2Right) != 0;
    record.jump = (input & kInputJump) != 0;
    return record;
}

}  // namespace

int32_t PlayStageFrame(uint8_t input) { return UpdateStage(StageInputOf(input)).outcome; }

bool LooksLost(const StageSnapshot& s) {
    const float scrollLimit = static_cast<float>(static_cast<int32_t>(tileMap.height) - kViewRows) *
                              static_cast<float>(kCellSize);
    return FallEndsBadly(s.player1, s.scroll, scrollLimit) ||
           FallEndsBadly(s.player2, s.scroll, scrollLimit);
}

namespace {

// One stage frame of the search; true when the stage is cleared.
bool SearchStageFrame(uint8_t input) { return PlayStageFrame(input) == kOutcomeCleared; }

}  // namespace

namespace {

// The cost of one key change on a way that must bear jitter (pixels).
constexpr double kKeyChangeCost = 8.0;

// The first second is the same fall from the start in every level.
constexpr int64_t kSettlingFrames = 60;

void RecordNarrowest(SearchResult& result, int states, int64_t frame, bool alive) {
    if (frame >= kSettlingFrames && alive && states < result.narrowestStates) {
        result.narrowestStates = states;
        result.narrowestFrame = static_cast<int>(frame);
    }
}

// The keys of every frame of the way that ends with `choice` held for
// `lastFrames` frames after the node at `parent` of the arena.
std::vector<uint8_t> WayTo(const std::vector<ArenaEntry>& arena, int32_t parent, uint8_t choice,
                           int lastFrames, int framesPerChoice) {
    std::vector<uint8_t> path = {choice};
    for (int32_t i = parent; i > 0; i = arena[static_cast<size_t>(i)].parent)
        path.push_back(arena[static_cast<size_t>(i)].choice);
    std::reverse(path.begin(), path.end());
    std::vector<uint8_t> inputs;
    for (size_t i = 0; i < path.size(); ++i) {
        const int frames = i + 1 < path.size() ? framesPerChoice : lastFrames;
        for (int f = 0; f < frames; ++f)
            inputs.push_back(FrameInput(path[i], f));
    }
    return inputs;
}

struct Clearing {
    int frames;  // into the choice
    int32_t parent;
    uint8_t choice;
};

int DistinctStates(const std::vector<Node>& children, uint64_t stateBits) {
    std::vector<uint64_t> keys;
    keys.reserve(children.size());
    for (const Node& child : children)
        keys.push_back(child.bucket & stateBits);
    std::sort(keys.begin(), keys.end());
    return static_cast<int>(std::unique(keys.begin(), keys.end()) - keys.begin());
}

// The beam of the next choice when the way must bear jitter: the cheapest
// children, one a coarse state, whose shifted copies all live on.
std::vector<Node> KeepSteadyChildren(std::vector<Node>& children, const JitterGuard& guard,
                                     const std::vector<JitterGuard::Trail>& trails,
                                     std::vector<JitterGuard::Trail>& keptTrails, size_t width,
                                     int framesPerChoice, uint64_t stateBits,
                                     int64_t& framesPlayed) {
    std::sort(children.begin(), children.end(), [](const Node& a, const Node& b) {
        if (a.cost != b.cost)
            return a.cost < b.cost;
        return a.bucket < b.bucket;
    });
    // Looking at every child would cost more than it finds.
    const size_t tries = width * 2;
    std::vector<uint64_t> taken;
    std::vector<Node> kept;
    std::vector<JitterGuard::Trail> steady;
    size_t tried = 0;
    for (const Node& child : children) {
        if (tried >= tries)
            break;
        const uint64_t state = child.bucket & stateBits;
        if (std::find(taken.begin(), taken.end(), state) != taken.end())
            continue;
        ++tried;
        const uint8_t choice = static_cast<uint8_t>(child.bucket >> 54);
        std::vector<uint8_t> inputs;
        for (int f = 0; f < framesPerChoice; ++f)
            inputs.push_back(FrameInput(choice, f));
        JitterGuard::Trail trail;
        double worst = 0.0;
        if (!guard.Extend(trails[static_cast<size_t>(child.parentSlot)], inputs, trail, worst,
                          framesPlayed))
            continue;
        taken.push_back(state);
        kept.push_back(child);
        // A way is as near to the goal as its furthest shifted copy.
        kept.back().cost = child.cost + worst;
        steady.push_back(std::move(trail));
    }
    std::vector<size_t> order(kept.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return kept[a].cost < kept[b].cost; });
    order.resize(std::min(order.size(), width));
    std::vector<Node> best;
    keptTrails.clear();
    for (size_t i : order) {
        best.push_back(kept[i]);
        keptTrails.push_back(std::move(steady[i]));
    }
    return best;
}

}  // namespace

SearchResult Search(const SearchSettings& settings) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // The budget is processor time, so that a busy machine does not change
    // what is found.
    Deadline deadline;
    deadline.seconds = settings.secondsAllowed;
    SearchResult result;
    auto finish = [&] {
        if (result.narrowestStates == std::numeric_limits<int>::max())
            result.narrowestStates = 0;
        result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        result.cpuSeconds = deadline.Elapsed();
        return result;
    };
    SearchArea area;
    std::string tooBig;
    if (!FindSearchArea(area, tooBig))
        return finish();  // nothing to search; the caller has said why
    grid.Load(area);
    DistanceMap distances;
    if (!BuildDistanceMap(area, deadline, distances)) {
        result.timedOut = true;
        return finish();
    }
    const std::vector<uint8_t> choices = Choices();
    const int framesPerChoice = std::max(2, settings.framesPerChoice);  // SPACE must come up
    const int scrollRows = std::max(0, static_cast<int>(tileMap.height) - kViewRows);
    const float scrollLimit = static_cast<float>(static_cast<int32_t>(tileMap.height) - kViewRows) *
                              static_cast<float>(kCellSize);
    const int64_t frameLimit =
        static_cast<int64_t>(scrollRows) * kCellSize * kFramesPerScrollPixel + settings.extraFrames;

    const StageSnapshot start = CaptureStage();
    const int jitter = std::max(0, settings.jitter);
    const JitterGuard guard(jitter, LooksLost, [&](const StageSnapshot& s) {
        return CharacterCost(s.player1, distances, s.scroll, scrollLimit) +
               CharacterCost(s.player2, distances, s.scroll, scrollLimit);
    });
    std::vector<JitterGuard::Trail> trails = {guard.Root(start)};
    std::vector<JitterGuard::Trail> keptTrails;

    std::vector<ArenaEntry> arena = {{-1, 0}};
    std::vector<Node> beam;
    beam.push_back({start, 0, 0.0, 0, -1, 0});
    std::vector<Node> children;
    std::vector<Clearing> clearings;
    result.narrowestStates = std::numeric_limits<int>::max();
    const uint64_t stateBits = (uint64_t(1) << 54) - 1;

    int64_t frame = 0;  // stage frames played before the current choice
    while (!beam.empty() && frame < frameLimit) {
        if (deadline.Passed()) {
            result.timedOut = true;
            break;
        }
        children.clear();
        clearings.clear();
        for (size_t slot = 0; slot < beam.size(); ++slot) {
            const Node& node = beam[slot];
            const bool canJump =
                node.snapshot.player1.jumpsLeft > 0 || node.snapshot.player2.jumpsLeft > 0;
            for (uint8_t choice : choices) {
                if ((choice & kInputJump) && !canJump)
                    continue;
                RestoreStage(node.snapshot);
                bool alive = true;
                for (int f = 0; f < framesPerChoice; ++f) {
                    const bool cleared = SearchStageFrame(FrameInput(choice, f));
                    ++result.framesPlayed;
                    if (cleared) {
                        clearings.push_back({f + 1, node.arenaIndex, choice});
                        alive = false;
                        break;
                    }
                    if (Crushed()) {
                        alive = false;
                        break;
                    }
                }
                if (!alive)
                    continue;
                Node child;
                child.snapshot = CaptureStage();
                child.arenaIndex = node.arenaIndex;  // the parent, until kept
                child.parentSlot = static_cast<int32_t>(slot);
                child.keyChanges = 0;
                child.cost = CharacterCost(stage.player1, distances, stage.scroll, scrollLimit) +
                             CharacterCost(stage.player2, distances, stage.scroll, scrollLimit);
                if (jitter > 0) {
                    // Every key change is one more that may slip: of two
                    // ways about as far, the one with fewer changes is kept.
                    const uint8_t before = arena[static_cast<size_t>(node.arenaIndex)].choice;
                    child.keyChanges = node.keyChanges +
                                       std::popcount(static_cast<unsigned>((before ^ choice) &
                                                                           ~kInputJump & 0xff)) +
                                       ((choice & kInputJump) ? 1 : 0);
                    child.cost += kKeyChangeCost * child.keyChanges;
                }
                child.bucket =
                    CharacterBucket(stage.player1) | (CharacterBucket(stage.player2) << 27);
                // The choice rides in the spare top bits until the node is kept.
                child.bucket |= static_cast<uint64_t>(choice) << 54;
                children.push_back(child);
            }
        }
        ++result.choices;

        // The quickest clear wins (the first found of equal ones); with
        // jitter, the quickest whose every moved change still clears.
        std::stable_sort(clearings.begin(), clearings.end(),
                         [](const Clearing& a, const Clearing& b) { return a.frames < b.frames; });
        for (const Clearing& c : clearings) {
            std::vector<uint8_t> way = WayTo(arena, c.parent, c.choice, c.frames, framesPerChoice);
            if (jitter > 0) {
                const ToleranceReport report = MeasureTolerance(start, way, jitter);
                result.framesPlayed += report.framesPlayed;
                if (report.tolerance < jitter)
                    continue;
            }
            result.inputs = std::move(way);
            result.cleared = true;
            break;
        }
        if (result.cleared) {
            result.lastFrameReached = static_cast<int>(result.inputs.size());
            break;
        }

        frame += framesPerChoice;
        const size_t width = static_cast<size_t>(std::max(1, settings.beamWidth));
        if (jitter > 0) {
            const int distinct = DistinctStates(children, stateBits);
            children = KeepSteadyChildren(children, guard, trails, keptTrails, width,
                                          framesPerChoice, stateBits, result.framesPlayed);
            trails.swap(keptTrails);
            RecordNarrowest(result, distinct, frame, !children.empty());
        } else {
            // One state per bucket: the cheapest (then the lowest bucket, so
            // that the result never depends on the order of the children).
            std::sort(children.begin(), children.end(), [&](const Node& a, const Node& b) {
                const uint64_t ka = a.bucket & stateBits, kb = b.bucket & stateBits;
                if (ka != kb)
                    return ka < kb;
                if (a.cost != b.cost)
                    return a.cost < b.cost;
                return a.bucket < b.bucket;
            });
            size_t kept = 0;
            for (size_t i = 0; i < children.size(); ++i) {
                if (kept > 0 &&
                    (children[kept - 1].bucket & stateBits) == (children[i].bucket & stateBits))
                    continue;
                children[kept++] = children[i];
            }
            children.resize(kept);
            RecordNarrowest(result, static_cast<int>(children.size()), frame, !children.empty());
            if (children.size() > width) {
                std::partial_sort(children.begin(),
                                  children.begin() + static_cast<std::ptrdiff_t>(width),
                                  children.end(), [](const Node& a, const Node& b) {
                                      if (a.cost != b.cost)
                                          return a.cost < b.cost;
                                      return a.bucket < b.bucket;
                                  });
                children.resize(width);
            }
        }
        beam.clear();
        for (Node& child : children) {
            const uint8_t choice = static_cast<uint8_t>(child.bucket >> 54);
            arena.push_back({child.arenaIndex, choice});
            child.arenaIndex = static_cast<int32_t>(arena.size() - 1);
            child.bucket &= stateBits;
            beam.push_back(child);
        }
        result.lastFrameReached = static_cast<int>(frame);
        if (settings.verbose && !beam.empty()) {
            const Node& b =
                *std::min_element(beam.begin(), beam.end(),
                                  [](const Node& l, const Node& r) { return l.cost < r.cost; });
            std::fprintf(stderr,
                         "frame %lld beam %zu cost %.0f p1 %.1f,%.1f vy %.1f p2 %.1f,%.1f vy %.1f "
                         "scroll %.1f\n",
                         static_cast<long long>(frame), beam.size(), b.cost, b.snapshot.player1.x,
                         b.snapshot.player1.y, b.snapshot.player1.vy, b.snapshot.player2.x,
                         b.snapshot.player2.y, b.snapshot.player2.vy, b.snapshot.scroll);
        }
    }
    return finish();
}
