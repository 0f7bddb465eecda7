// Where the play record lives: the one place that names its folder and file.
#pragma once

#include <string>

// The folder that holds the save file: "save", under the working directory,
// unless start-up chose another (see shell/game_folders.h).
std::string SaveFolderPath();
// The save file itself, inside SaveFolderPath().
std::string SaveFilePath();
// Another folder for the save file; an empty one means the default, "save".
void SetSaveFolder(const std::string& folder);
