/*
 * Test helpers that build FMF map bytes in memory, write them under data/fmf/ and load them
 * through the real map reader, and that make characters and run one update with chosen keys.
 * ResetStageWorld should run before each test: it restarts the headless platform, clears assets,
 * the tile map and the stage, and installs ThrowInsteadOfExit so a fatal error becomes a
 * FatalErrorThrown exception. A test-environment object gives the whole process one scratch
 * folder, set up before any test runs.
 */
#include "stage_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/headless.h"
#include "platform/platform.h"
#include "assets/assets.h"
#include "stage/stage.h"
#include "stage/tile_map.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Little-endian, low byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Installed as the fatal exit by ResetStageWorld; it always throws, so it never returns to the
// exiting code.
[[noreturn]] void ThrowInsteadOfExit(int status) {
    throw FatalErrorThrown("fatal exit " + std::to_string(status));
}

// One private folder per test process: ctest runs test processes side by
// side, and each writes its own data/fmf/.
class WorkingFolder : public ::testing::Environment {
public:
    void SetUp() override { folder_ = std::make_unique<ScratchDir>(ScratchDir::kEnter, "stage"); }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<ScratchDir> folder_;
};

// Registering at static initialisation lets gtest run the folder's SetUp before the first test.
const ::testing::Environment* const kWorkingFolder =
    ::testing::AddGlobalTestEnvironment(new WorkingFolder);

}  // namespace

// The cell bytes are built first so the header's data size can be their real length.
std::vector<uint8_t> MakeFmf(const FmfSpec& spec) {
    std::vector<uint8_t> data;
    for (uint32_t value : spec.cells) {
        data.push_back(static_cast<uint8_t>(value));
        // Any width other than 8 writes two bytes per cell; with 8, values above 255 keep only
        // their low byte.
        if (spec.bitsPerCell != 8) {
            data.push_back(static_cast<uint8_t>(value >> 8));
        }
    }
    std::vector<uint8_t> out(spec.identifier, spec.identifier + 4);
    // forceDataSize lets a test give the header a size that disagrees with the cell bytes.
    PutU32(out, spec.forceDataSize ? spec.dataSize : static_cast<uint32_t>(data.size()));
    PutU32(out, spec.width);
    PutU32(out, spec.height);
    out.push_back(32);
    out.push_back(32);
    out.push_back(spec.layerCount);
    out.push_back(spec.bitsPerCell);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

FmfSpec MapFromRows(const std::vector<std::string>& rows) {
    FmfSpec spec;
    spec.height = static_cast<uint32_t>(rows.size());
    spec.width = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
    for (const std::string& row : rows) {
        // EXPECT rather than ASSERT: a ragged row is reported but its cells are still added.
        EXPECT_EQ(row.size(), spec.width) << "ragged map row: " << row;
        for (char ch : row) {
            spec.cells.push_back(ch == '.' ? 0u : ch == 'G' ? 6u : static_cast<uint32_t>(ch - '0'));
        }
    }
    return spec;
}

void WriteMapFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories("data/fmf");
    std::ofstream file("data/fmf/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
}

void LoadRows(const std::vector<std::string>& rows) {
    WriteMapFile("rows.fmf", MakeFmf(MapFromRows(rows)));
    ASSERT_EQ(LoadMapFile("data/fmf/rows.fmf"), 1);
}

Character MakeCharacter(int32_t playerNo, float x, float y) {
    Character c = {};
    c.playerNo = playerNo;
    c.x = x;
    c.y = y;
    c.hitWidth = 2;
    c.hitHeight = 2;
    c.jumpsLeft = 1;
    c.pose = kPoseIdle;
    return c;
}

StageEvents Step(Character& c, int left, int right, int jump) {
    c.leftHeld = left;
    c.rightHeld = right;
    c.jumpPressed = jump;
    StageEvents events;
    UpdateCharacter(c, events);
    return events;
}

void ResetStageWorld() {
    // A headless platform whose window is already closed: the fatal error
    // path's wait for a key returns at once.
    PlatformResetForTests();
    HeadlessSelect();
    ASSERT_EQ(StartPlatform(), 0);
    HeadlessRequestClose();
    ResetGameAssets();
    ResetTileMap();
    stage = StageState{};
    SetFatalErrorHandler(nullptr);
    SetFatalErrorExit(ThrowInsteadOfExit);
    std::error_code ignored;
    // The error_code overload keeps a missing data folder from throwing.
    fs::remove_all("data", ignored);
    fs::create_directories("data/fmf");
}
