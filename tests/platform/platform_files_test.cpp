// Reading files through handles.
#include <cstdio>

#include "platform/internal/handles.h"
#include "platform_fixture.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace {

using PlatformFilesTest = PlatformTest;

// Writes the bytes to a file in the scratch folder and gives back its path for FileRead_open.
std::string WriteScratchFile(const char* name, const std::string& bytes) {
    const std::string path = ScratchFile(name);
    WriteText(path, bytes);
    return path;
}

// A read returns 0 only when every requested byte was delivered. The 8-byte request past position
// 4 returns -1 yet still copies the 6 bytes left. After that the file is spent, so a 1-byte read
// fails too. Closing twice and reading after a close both give -1.
TEST_F(PlatformFilesTest, ReadsWholeRequestsAndFailsPastTheEnd) {
    std::string path = WriteScratchFile("ten.bin", "0123456789");
    int file = FileRead_open(path.c_str(), 0);
    ASSERT_NE(file, -1);
    EXPECT_EQ(FileRead_size(file), 10);
    char buffer[16] = {};
    EXPECT_EQ(FileRead_read(buffer, 4, file), 0);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(FileRead_size(file), 10);  // and the position stays
    EXPECT_EQ(FileRead_read(buffer, 0, file), 0);
    EXPECT_EQ(FileRead_read(buffer, 8, file), -1);  // only 6 are left
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(FileRead_read(buffer, 1, file), -1);
    EXPECT_EQ(CloseKitFile(file), 0);
    EXPECT_EQ(CloseKitFile(file), -1);
    EXPECT_EQ(FileRead_read(buffer, 1, file), -1);
}

// The values cover small plain numbers, slots from kFileHandleBase that were never opened, one far
// past it, and an image handle. Read, size and close all reject each of them.
TEST_F(PlatformFilesTest, BadHandlesAndArgumentsAreSafe) {
    char buffer[4];
    EXPECT_EQ(FileRead_open("no/such/file.fmf", 0), -1);
    EXPECT_EQ(FileRead_open(nullptr, 0), -1);
    for (int handle : {-1, 0, 7, kFileHandleBase, kFileHandleBase + 63, kFileHandleBase + 5000,
                       kImageHandleBase}) {
        EXPECT_EQ(FileRead_read(buffer, 4, handle), -1) << handle;
        EXPECT_EQ(FileRead_size(handle), -1) << handle;
        EXPECT_EQ(CloseKitFile(handle), -1) << handle;
    }
    std::string path = WriteScratchFile("four.bin", "abcd");
    int file = FileRead_open(path.c_str(), 0);
    EXPECT_EQ(FileRead_read(nullptr, 4, file), -1);
    EXPECT_EQ(FileRead_read(buffer, -1, file), -1);
    // The failed null-buffer and negative-count reads did not move the position, since all 4 bytes
    // can still be read.
    EXPECT_EQ(FileRead_read(buffer, 4, file), 0);
    CloseKitFile(file);
}

TEST_F(PlatformFilesTest, ResetClosesOpenFiles) {
    std::string path = WriteScratchFile("open.bin", "xyz");
    int file = FileRead_open(path.c_str(), 0);
    ASSERT_NE(file, -1);
    // Reset closes the file, so its old handle no longer reads.
    PlatformResetForTests();
    char buffer[3];
    EXPECT_EQ(FileRead_read(buffer, 3, file), -1);
}

}  // namespace
