// The persistent play record: save/save.dat, a 40-byte little-endian image
// with no header. The file is read and written byte by byte through explicit
// encoding, so the in-memory layout never decides the file format.
#include "record/save_record.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "record/save_path.h"

SaveRecord saveRecord;
bool saveRecordFound = false;

constexpr int kSaveImageSize = 40;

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

namespace {

// The record as it was read (or last written): what this run has changed is
// the difference between it and saveRecord.
SaveRecord baseRecord;
// The file could not be read: it is kept as it is and never written over.
bool keepUnreadableFile = false;

// Reads the file over `record`: a short file fills only the front, the
// rest keeps the value it had.
FileResult ReadRecordFile(SaveRecord& record) {
    uint8_t image[kSaveImageSize];
    EncodeSaveRecord(record, image);
    const FileResult read = ReadSmallFile(SaveFilePath().c_str(), image, kSaveImageSize);
    if (read.status == kFileOk)
        DecodeSaveRecord(image, record);
    return read;
}

}  // namespace

void LoadSaveRecord() {
    saveRecord = SaveRecord{};
    keepUnreadableFile = false;
    const FileResult read = ReadRecordFile(saveRecord);
    saveRecordFound = read.status != kFileMissing;  // unreadable still counts
    if (read.status == kFileFailed) {
        keepUnreadableFile = true;
        ReportProblem(
            "cannot read %s (%s): it is kept as it is, and this run's record will "
            "not be saved",
            SaveFilePath().c_str(), read.reason.c_str());
    }
    baseRecord = saveRecord;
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

namespace {

// `disk` plus what this run changed since `base`; unsigned, so that the sum
// wraps exactly as the counters do.
int32_t AddChange(int32_t disk, int32_t base, int32_t now) {
    return static_cast<int32_t>(static_cast<uint32_t>(disk) +
                                (static_cast<uint32_t>(now) - static_cast<uint32_t>(base)));
}

// A first clear made in this run is the play number this run saw; one that
// another copy of the game wrote first stays, as any nonzero value does.
int32_t MergeFirstClear(int32_t disk, int32_t base, int32_t now) {
    return disk == 0 && base == 0 ? now : disk;
}

// Another copy of the game may have saved since this one read the file:
// its plays and clears stay, and this run's are added on top. When nobody
// else wrote, disk equals base and the result is exactly saveRecord.
SaveRecord MergeRecords(const SaveRecord& disk, const SaveRecord& base, const SaveRecord& now) {
    SaveRecord merged = disk;
    if (now.openingSeen != base.openingSeen)
        merged.openingSeen = now.openingSeen;
    struct Triple {
        int32_t SaveRecord::*plays;
        int32_t SaveRecord::*clears;
        int32_t SaveRecord::*firstClear;
    };
    constexpr Triple kTriples[] = {
        {&SaveRecord::easyPlays, &SaveRecord::easyClears, &SaveRecord::easyFirstClear},
        {&SaveRecord::middlePlays, &SaveRecord::middleClears, &SaveRecord::middleFirstClear},
        {&SaveRecord::hardestPlays, &SaveRecord::hardestClears, &SaveRecord::hardestFirstClear},
    };
    for (const Triple& t : kTriples) {
        merged.*t.plays = AddChange(disk.*t.plays, base.*t.plays, now.*t.plays);
        merged.*t.clears = AddChange(disk.*t.clears, base.*t.clears, now.*t.clears);
        merged.*t.firstClear =
            MergeFirstClear(disk.*t.firstClear, base.*t.firstClear, now.*t.firstClear);
    }
    return merged;
}

// Under the folder's lock: the file as it stands now, this run's changes
// merged in, written atomically. False (and said why) if nothing was written.
bool WriteMergedRecord() {
    const std::string path = SaveFilePath();
    SaveRecord disk = SaveRecord{};
    const FileResult read = ReadRecordFile(disk);
    if (read.status == kFileFailed) {
        ReportProblem("cannot save to %s: %s", path.c_str(), read.reason.c_str());
        return false;
    }
    // A file that vanished during the run is written whole, as at its start.
    const SaveRecord merged =
        read.status == kFileOk ? MergeRecords(disk, baseRecord, saveRecord) : saveRecord;
    uint8_t image[kSaveImageSize];
    EncodeSaveRecord(merged, image);
    const FileResult wrote = WriteFileAtomically(path.c_str(), image, kSaveImageSize);
    if (wrote.status != kFileOk) {
        ReportProblem("cannot save to %s: %s", path.c_str(), wrote.reason.c_str());
        return false;
    }
    saveRecord = merged;
    baseRecord = merged;
    return true;
}

}  // namespace

void WriteSaveRecord() {
    const std::string path = SaveFilePath();
    if (keepUnreadableFile) {
        ReportProblem("%s not saved: the file there could not be read and is kept", path.c_str());
        return;
    }
    const std::string folder = SaveFolderPath();
    const FileResult made = MakeFolders(folder.c_str());
    if (made.status != kFileOk) {
        ReportProblem("cannot save to %s: %s", path.c_str(), made.reason.c_str());
        return;
    }
    const int lock = LockFolder(folder.c_str());
    WriteMergedRecord();
    UnlockFolder(lock);
}

void ResetSaveRecord() {
    saveRecord = SaveRecord{};
    saveRecordFound = false;
    baseRecord = SaveRecord{};
    keepUnreadableFile = false;
}
