// Reading files through handles, on plain stdio. Files are always read
// synchronously, also while background loading is on.
#include <cstdint>
#include <cstdio>

#include "platform/internal/core.h"
#include "platform/internal/handles.h"
#include "platform/platform.h"

namespace {

constexpr int kMaxFiles = 64;  // the game holds one open at a time

FILE* openFiles[kMaxFiles];

FILE* FileOf(int handle) {
    if (!IsFileHandle(handle))
        return nullptr;
    int index = handle - kFileHandleBase;
    return index < kMaxFiles ? openFiles[index] : nullptr;
}

}  // namespace

void FilesReset() {
    for (FILE*& file : openFiles) {
        if (file)
            std::fclose(file);
        file = nullptr;
    }
}

// A handle for reading the file, or -1 when it cannot be opened.
int FileRead_open(const char* path, int /*flags*/) {
    if (!path)
        return -1;
    for (int i = 0; i < kMaxFiles; ++i) {
        if (openFiles[i])
            continue;
        openFiles[i] = std::fopen(GameFilePath(path).c_str(), "rb");
        return openFiles[i] ? kFileHandleBase + i : -1;
    }
    std::fprintf(stderr, "warning: too many open files (at most %d)\n", kMaxFiles);
    return -1;
}

// Reads exactly `size` bytes. 0 when all of them were read; -1 when the
// handle is not an open file, the arguments are bad, or the file ended (or
// failed) first, in which case the bytes that could be read are in the
// buffer.
int FileRead_read(void* buffer, int size, int file) {
    FILE* stream = FileOf(file);
    if (!stream || size < 0 || (size > 0 && !buffer))
        return -1;
    if (size == 0)
        return 0;
    return std::fread(buffer, 1, size_t(size), stream) == size_t(size) ? 0 : -1;
}

int CloseKitFile(int file) {
    FILE* stream = FileOf(file);
    if (!stream)
        return -1;
    std::fclose(stream);
    openFiles[file - kFileHandleBase] = nullptr;
    return 0;
}

int64_t FileRead_size(int file) {
    FILE* stream = FileOf(file);
    if (!stream)
        return -1;
    long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return end < 0 ? -1 : int64_t(end);
}
