// The persistent play record, save/save.dat (40 bytes, little-endian).
#pragma once

#include <cstdint>

struct SaveRecord {
    uint8_t openingSeen;
    uint8_t padding[3];
    int32_t easyPlays;
    int32_t easyClears;
    int32_t easyFirstClear;
    int32_t middlePlays;
    int32_t middleClears;
    int32_t middleFirstClear;
    int32_t hardestPlays;
    int32_t hardestClears;
    int32_t hardestFirstClear;
};
static_assert(sizeof(SaveRecord) == 40, "the file image is 40 bytes");

extern SaveRecord saveRecord;
// Whether LoadSaveRecord found a save file: false on the very first start.
extern bool saveRecordFound;

void LoadSaveRecord();
void CountPlay(int32_t difficulty);
void RecordClear();
void WriteSaveRecord();
void ResetSaveRecord();
