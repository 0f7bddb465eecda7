#include "record/save_path.h"

std::string SaveFolderPath() { return "save"; }

std::string SaveFilePath() { return SaveFolderPath() + "/save.dat"; }
