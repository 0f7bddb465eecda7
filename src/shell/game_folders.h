// Where the game finds its data and keeps its save file.
//
// The data is the first of these folders that exists:
//   1. $MORVISK_DATA_DIR
//   2. data/ in the working folder
//   3. data/ beside the executable
//   4. ../share/games/morvisk/data/ from the executable (a moved install)
//   5. the data folder of the install prefix the game was built for
// A game folder, one that has its own data/ (2 and 3: the build tree, an
// unpacked archive), keeps its save in save/ there, as it always has. An
// installed game keeps it in $XDG_DATA_HOME/morvisk/save (by default
// ~/.local/share/morvisk/save). $MORVISK_SAVE_DIR overrides both.
#pragma once

#include <string>
#include <vector>

// What the machine tells us; a missing variable is an empty string.
struct FolderClues {
    std::string dataDirVariable;  // $MORVISK_DATA_DIR
    std::string saveDirVariable;  // $MORVISK_SAVE_DIR
    std::string xdgDataHome;      // $XDG_DATA_HOME
    std::string home;             // $HOME
    std::string executableFolder;
    std::string installedDataFolder;  // compiled in
};

struct GameFolders {
    std::string data;                   // empty when no place had the data
    std::string save;                   // the folder of save.dat
    std::vector<std::string> searched;  // every place looked at, in order
};

// The clues of this process: its environment, the folder of its executable
// (empty when unknown) and the data folder of its install prefix.
FolderClues ReadFolderClues(const std::string& executableFolder);

GameFolders ChooseGameFolders(const FolderClues& clues);

// The one line that says the data was found nowhere, naming every place.
std::string NoDataMessage(const GameFolders& folders);
