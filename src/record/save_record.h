// The persistent play record, save/save.dat (40 bytes, little-endian).
#pragma once

#include <cstdint>

#include "record/difficulty.h"

// All zero until LoadSaveRecord fills it.
struct SaveRecord {
    uint8_t openingSeen = 0;
    uint8_t padding[3] = {};
    int32_t easyPlays = 0;
    int32_t easyClears = 0;
    int32_t easyFirstClear = 0;
    int32_t middlePlays = 0;
    int32_t middleClears = 0;
    int32_t middleFirstClear = 0;
    int32_t hardestPlays = 0;
    int32_t hardestClears = 0;
    int32_t hardestFirstClear = 0;
};
static_assert(sizeof(SaveRecord) == 40, "the file image is 40 bytes");

extern SaveRecord saveRecord;
// Whether LoadSaveRecord found a save file: false on the very first start.
extern bool saveRecordFound;

void LoadSaveRecord();
// Unknown difficulties change nothing.
void CountPlay(Difficulty difficulty);
void RecordClear(Difficulty difficulty);
void WriteSaveRecord();
void ResetSaveRecord();
