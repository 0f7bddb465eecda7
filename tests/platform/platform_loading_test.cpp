// Background loading: manual mode on the headless platform, the real loader
// thread, and what a handle does while its picture is still on the way.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/internal/audio.h"
#include "platform/internal/handles.h"
#include "platform/internal/loader.h"
#include "platform_fixture.h"

namespace {

constexpr uint32_t kBack = 0x0000ff;

using PlatformLoadingTest = PlatformTest;

// In manual mode, loads stay queued until HeadlessFinishLoads. Handles are handed out at once,
// even for a file that does not exist. The count of 3 shows that the two-cell request is a single
// load.
TEST_F(PlatformLoadingTest, ManualLoadsWaitForTheHost) {
    TestPicture picture = MakeDistinctPicture(8, 4);
    std::string path = WriteBmp("manual.bmp", picture);
    HeadlessSetManualLoading(true);
    SetBackgroundLoading(1);
    int image = LoadImageFile(path.c_str(), 0);
    int cells[2] = {-1, -1};
    EXPECT_EQ(LoadImageCells(path.c_str(), 2, 2, 1, 4, 4, cells, 0), 0);
    int missing = LoadImageFile("no/such/manual.bmp", 0);
    // Turning background loading off does not run loads that are already queued.
    SetBackgroundLoading(0);  // loads already asked for stay in the background

    ASSERT_NE(image, -1);
    ASSERT_NE(cells[0], -1);
    ASSERT_NE(cells[1], -1);
    ASSERT_NE(missing, -1);  // failure shows only once it is loaded
    EXPECT_EQ(PendingLoadCount(), 3);
    for (int h : {image, cells[0], cells[1], missing})
        EXPECT_EQ(IsStillLoading(h), 1);

    // A handle that is still loading draws nothing. The 4 by 4 cell centred at (50, 50) would
    // start at (48, 48), which stays background.
    FillScreen(kBack);
    BlitImage(0, 0, image, 0);
    BlitImageCentred(50, 50, 1.0, 0.0, cells[1], 0, 0);
    EXPECT_EQ(Pixel(0, 0), kBack);
    EXPECT_EQ(Pixel(48, 48), kBack);

    ::testing::internal::CaptureStderr();
    // Queued loads run here; the missing file's warning appears only now.
    HeadlessFinishLoads();
    std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("no/such/manual.bmp"), std::string::npos);
    EXPECT_EQ(PendingLoadCount(), 0);
    for (int h : {image, cells[0], cells[1], missing})
        EXPECT_EQ(IsStillLoading(h), 0);
    BlitImage(0, 0, image, 0);
    BlitImageCentred(50, 50, 1.0, 0.0, cells[1], 0, 0);
    // A failed load still draws nothing once it has finished.
    BlitImage(100, 100, missing, 0);
    EXPECT_EQ(Pixel(0, 0), picture.At(0, 0));
    // cells[1] is the second 4 by 4 cell, so its top-left pixel is (4, 0) of the picture.
    EXPECT_EQ(Pixel(48, 48), picture.At(4, 0));
    EXPECT_EQ(Pixel(100, 100), kBack);
}

// In manual mode, submitted jobs wait in a queue. LoaderRunPending runs them in submission order
// on the calling thread, so the plain vector and bool need no locking.
TEST_F(PlatformLoadingTest, ManualJobsRunInOrderOnTheCallersThread) {
    HeadlessSetManualLoading(true);
    LoaderSetBackground(true);
    std::vector<int> ran;
    const std::thread::id caller = std::this_thread::get_id();
    bool sameThread = true;
    for (int i = 0; i < 5; ++i) {
        LoaderSubmit([&ran, &sameThread, caller, i] {
            ran.push_back(i);
            sameThread = sameThread && std::this_thread::get_id() == caller;
        });
    }
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(LoaderPendingCount(), 5);
    LoaderRunPending();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(sameThread);
    EXPECT_EQ(LoaderPendingCount(), 0);
}

// With background loading off, LoaderSubmit runs the job before it returns, and LoadImageFile
// finishes before it hands back the handle.
TEST_F(PlatformLoadingTest, WithoutBackgroundLoadingAJobRunsAtOnce) {
    bool ran = false;
    LoaderSubmit([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(PendingLoadCount(), 0);
    TestPicture picture = MakeDistinctPicture(2, 2);
    int image = LoadImageFile(WriteBmp("now.bmp", picture).c_str(), 0);
    EXPECT_EQ(IsStillLoading(image), 0);
    EXPECT_EQ(PendingLoadCount(), 0);
}

// The real loader thread takes 21 loads: 20 whole pictures and one 16-cell request. The wait polls
// for up to 20 s, so a stalled loader fails the test instead of hanging it.
TEST_F(PlatformLoadingTest, LoaderThreadFinishesEveryLoad) {
    TestPicture picture = MakeDistinctPicture(64, 64);
    std::string path = WriteBmp("thread.bmp", picture);
    SetBackgroundLoading(1);
    std::vector<int> images;
    int cells[16];
    for (int i = 0; i < 20; ++i)
        images.push_back(LoadImageFile(path.c_str(), 0));
    EXPECT_EQ(LoadImageCells(path.c_str(), 16, 4, 4, 16, 16, cells, 0), 0);
    SetBackgroundLoading(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PendingLoadCount() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(PendingLoadCount(), 0);
    for (int h : images) {
        EXPECT_EQ(IsStillLoading(h), 0);
        FillScreen(kBack);
        BlitImage(0, 0, h, 0);
        EXPECT_EQ(Pixel(63, 63), picture.At(63, 63));
    }
    FillScreen(kBack);
    // cells[15] is row 3, column 3 of a grid of 16-pixel cells, so it starts at (48, 48).
    BlitImage(0, 0, cells[15], 0);
    EXPECT_EQ(Pixel(0, 0), picture.At(48, 48));
}

TEST_F(PlatformLoadingTest, FinishingLoadsWaitsForTheLoaderThreadToo) {
    LoaderSetBackground(true);  // the real thread, not manual mode
    // The counter is atomic because the jobs run on the loader thread.
    std::atomic<int> done{0};
    for (int i = 0; i < 10; ++i) {
        LoaderSubmit([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++done;
        });
    }
    // This returns only after the thread has run all ten jobs, not just after the queue is empty.
    HeadlessFinishLoads();
    EXPECT_EQ(done.load(), 10);
    EXPECT_EQ(PendingLoadCount(), 0);
}

TEST_F(PlatformLoadingTest, ResetDropsLoadsStillWaiting) {
    HeadlessSetManualLoading(true);
    SetBackgroundLoading(1);
    int image = LoadImageFile(WriteBmp("dropped.bmp", MakeDistinctPicture(4, 4)).c_str(), 0);
    EXPECT_EQ(PendingLoadCount(), 1);
    // A reset drops the queued job and forgets the handle, so the handle reads as unknown (-1)
    // afterwards.
    PlatformResetForTests();
    EXPECT_EQ(PendingLoadCount(), 0);
    EXPECT_EQ(IsStillLoading(image), -1);  // no such picture any more
    HeadlessFinishLoads();                 // nothing left to run
    EXPECT_EQ(IsStillLoading(image), -1);
}

// IsStillLoading gives -1 for any value that is not a live handle. Fonts and sounds are never in
// loading, so it gives 0 for them.
TEST_F(PlatformLoadingTest, StillLoadingOfOtherHandles) {
    EXPECT_EQ(IsStillLoading(-1), -1);
    EXPECT_EQ(IsStillLoading(0), -1);
    EXPECT_EQ(IsStillLoading(kImageHandleBase + 5), -1);  // never handed out
    int font = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1);
    EXPECT_EQ(IsStillLoading(font), 0);
    std::vector<int16_t> silence(200, 0);
    int sound = SoundFromPcm("silence", silence.data(), 100);
    ASSERT_NE(sound, -1);
    EXPECT_EQ(IsStillLoading(sound), 0);
}

TEST_F(PlatformLoadingTest, SleepingPlaysSoundWithoutDrift) {
    // One second of sound, slept through in 3 ms steps: 44.1 frames per ms
    // must not be rounded down step by step.
    std::vector<int16_t> pcm(size_t(kMixRate) * 2, 1000);
    // pcm holds two samples per frame, and kMixRate frames are passed, which makes one second of
    // sound.
    int sound = SoundFromPcm("second", pcm.data(), kMixRate);
    ASSERT_NE(sound, -1);
    ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
    // If each 3 ms step were rounded down from 132.3 to 132 frames, 1000 ms would advance only
    // 44000 frames. The sound would then still be playing, and the second check would fail.
    for (int i = 0; i < 333; ++i)
        SleepMs(3);
    EXPECT_EQ(IsSoundPlaying(sound), 1);  // 999 ms
    SleepMs(1);
    EXPECT_EQ(IsSoundPlaying(sound), 0);  // 1000 ms
}

}  // namespace
