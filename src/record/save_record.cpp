// The persistent play record: save/save.dat, a 40-byte little-endian image
// with no header. The file is read and written byte by byte through explicit
// encoding, so the in-memory layout never decides the file format.
#include "record/save_record.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

SaveRecord saveRecord;
bool saveRecordFound = false;

constexpr int kSaveImageSize = 40;
constexpr const char* kSaveDir = "save";
constexpr const char* kSavePath = "save/save.dat";
// Written completely, flushed to disk, then renamed over the save file, so
// that a crash or power cut mid-write leaves either the old or the new record.
constexpr const char* kSaveTempPath = "save/save.dat.tmp";

// ---- The file image ---------------------------------------------------------

static void PutInt32(uint8_t* out, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(bits);
    out[1] = static_cast<uint8_t>(bits >> 8);
    out[2] = static_cast<uint8_t>(bits >> 16);
    out[3] = static_cast<uint8_t>(bits >> 24);
}

static int32_t GetInt32(const uint8_t* in) {
    uint32_t bits = static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
                    static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
    return static_cast<int32_t>(bits);
}

static void EncodeSaveRecord(const SaveRecord& record, uint8_t image[kSaveImageSize]) {
    image[0] = record.openingSeen;
    std::memcpy(image + 1, record.padding, 3);
    PutInt32(image + 4, record.easyPlays);
    PutInt32(image + 8, record.easyClears);
    PutInt32(image + 12, record.easyFirstClear);
    PutInt32(image + 16, record.middlePlays);
    PutInt32(image + 20, record.middleClears);
    PutInt32(image + 24, record.middleFirstClear);
    PutInt32(image + 28, record.hardestPlays);
    PutInt32(image + 32, record.hardestClears);
    PutInt32(image + 36, record.hardestFirstClear);
}

static void DecodeSaveRecord(const uint8_t image[kSaveImageSize], SaveRecord& record) {
    record.openingSeen = image[0];
    std::memcpy(record.padding, image + 1, 3);
    record.easyPlays = GetInt32(image + 4);
    record.easyClears = GetInt32(image + 8);
    record.easyFirstClear = GetInt32(image + 12);
    record.middlePlays = GetInt32(image + 16);
    record.middleClears = GetInt32(image + 20);
    record.middleFirstClear = GetInt32(image + 24);
    record.hardestPlays = GetInt32(image + 28);
    record.hardestClears = GetInt32(image + 32);
    record.hardestFirstClear = GetInt32(image + 36);
}

// ---- Loading and counting ---------------------------------------------------

void LoadSaveRecord() {
    std::FILE* file = std::fopen(kSavePath, "rb");
    std::error_code ignored;  // a file that exists but cannot be read still counts
    saveRecordFound = file != nullptr || std::filesystem::exists(kSavePath, ignored);
    if (!file) {
        saveRecord = SaveRecord{};
        return;
    }
    // A short file fills only the front of the record; the rest keeps its
    // value, which at start-up is zero. A long file is read up to 40 bytes.
    uint8_t image[kSaveImageSize];
    EncodeSaveRecord(saveRecord, image);
    size_t got = std::fread(image, 1, kSaveImageSize, file);
    (void)got;
    std::fclose(file);
    DecodeSaveRecord(image, saveRecord);
}

// Counters have no range limit; past INT32_MAX they wrap (two's complement)
// instead of overflowing into undefined behaviour.
static void AddOne(int32_t& counter) {
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
}

void CountPlay(Difficulty difficulty) {
    switch (difficulty) {
        case kDifficultyEasy:
            AddOne(saveRecord.easyPlays);
            break;
        case kDifficultyMiddle:
            AddOne(saveRecord.middlePlays);
            break;
        case kDifficultyHardest:
            AddOne(saveRecord.hardestPlays);
            break;
        default:
            break;
    }
}

static void RecordClearOf(int32_t& clears, int32_t& firstClear, int32_t plays) {
    AddOne(clears);
    if (firstClear == 0)  // a nonzero value, even a negative one, stays
        firstClear = plays;
}

void RecordClear(Difficulty difficulty) {
    switch (difficulty) {
        case kDifficultyEasy:
            RecordClearOf(saveRecord.easyClears, saveRecord.easyFirstClear, saveRecord.easyPlays);
            break;
        case kDifficultyMiddle:
            RecordClearOf(saveRecord.middleClears, saveRecord.middleFirstClear,
                          saveRecord.middlePlays);
            break;
        case kDifficultyHardest:
            RecordClearOf(saveRecord.hardestClears, saveRecord.hardestFirstClear,
                          saveRecord.hardestPlays);
            break;
        default:
            break;
    }
}

// ---- Writing ----------------------------------------------------------------

static bool SyncToDisk(std::FILE* file) {
    if (std::fflush(file) != 0)
        return false;
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Writes the whole image to a new temporary file and gets it onto the disk.
// False on any failure; `created` tells whether the file was made (and so
// is ours to remove).
static bool WriteTempImage(const uint8_t image[kSaveImageSize], bool& created) {
    // "x": never write through whatever already stands at the name.
    std::FILE* file = std::fopen(kSaveTempPath, "wbx");
    created = file != nullptr;
    if (!file)
        return false;
    bool ok = std::fwrite(image, 1, kSaveImageSize, file) == kSaveImageSize;
    ok = ok && SyncToDisk(file);
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

#if !defined(_WIN32)
// Makes the rename itself durable. Best effort: a failure here leaves the
// new record written, only perhaps not yet on the disk.
static void SyncSaveDirectory() {
    std::FILE* dir = std::fopen(kSaveDir, "r");
    if (dir) {
        fsync(fileno(dir));
        std::fclose(dir);
    }
}
#endif

static bool SaveFileExists() {
    std::error_code ignored;
    return std::filesystem::exists(kSavePath, ignored);
}

static bool SaveFileWritable() {
#if defined(_WIN32)
    return _access(kSavePath, 2) == 0;
#else
    return access(kSavePath, W_OK) == 0;
#endif
}

void WriteSaveRecord() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::create_directory(kSaveDir, ignored);

    // A save file that we may not write to (the player made it read-only)
    // keeps its record: the rename below would otherwise replace it anyway.
    if (SaveFileExists() && !SaveFileWritable())
        return;

    uint8_t image[kSaveImageSize];
    EncodeSaveRecord(saveRecord, image);

    // A plain file or link at the temporary name is a leftover of an earlier,
    // interrupted write. Anything else there (a folder) is not ours to touch.
    fs::file_status leftover = fs::symlink_status(kSaveTempPath, ignored);
    if (fs::is_regular_file(leftover) || fs::is_symlink(leftover))
        fs::remove(kSaveTempPath, ignored);

    bool created = false;
    if (!WriteTempImage(image, created)) {
        if (created)
            fs::remove(kSaveTempPath, ignored);
        return;  // save.dat keeps the record it had
    }
    std::error_code renameError;
    fs::rename(kSaveTempPath, kSavePath, renameError);
    if (renameError) {
        fs::remove(kSaveTempPath, ignored);
        return;
    }
#if !defined(_WIN32)
    SyncSaveDirectory();
#endif
}

void ResetSaveRecord() {
    saveRecord = SaveRecord{};
    saveRecordFound = false;
}
