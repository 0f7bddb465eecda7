// Where the play record lives: the one place that names its folder and file.
#pragma once

#include <string>

// The folder that holds the save file ("save", under the working directory).
std::string SaveFolderPath();
// The save file itself, inside SaveFolderPath().
std::string SaveFilePath();
