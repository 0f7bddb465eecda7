/*
 * Holds the save folder in one file-local string; SaveFilePath rebuilds from it each call, so
 * SetSaveFolder moves both.
 */
#include "record/save_path.h"

namespace {
constexpr const char* kDefaultSaveFolder = "save";
std::string saveFolder = kDefaultSaveFolder;
}  // namespace

std::string SaveFolderPath() { return saveFolder; }

std::string SaveFilePath() { return SaveFolderPath() + "/save.dat"; }

void SetSaveFolder(const std::string& folder) {
    saveFolder = folder.empty() ? kDefaultSaveFolder : folder;
}
