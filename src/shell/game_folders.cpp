// The search for the data folder and the choice of the save folder.
#include "shell/game_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef MORVISK_INSTALLED_DATA_DIR
#define MORVISK_INSTALLED_DATA_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kDataName = "data";
constexpr const char* kSaveName = "save";
constexpr const char* kInstalledDataFromExecutable = "../share/games/morvisk/data";

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsFolder(const std::string& path) {
    std::error_code ignored;
    return !path.empty() && fs::is_directory(path, ignored);
}

// lexically_normal folds "." and ".." segments, so "/opt/bin" joined with
// "../share/games/morvisk/data" becomes "/opt/share/games/morvisk/data"; the folded form is also
// what the searched list and the error line show.
std::string Join(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).lexically_normal().string();
}

// The player's own data folder: $XDG_DATA_HOME when it is an absolute path
// (relative ones are to be ignored), else ~/.local/share.
std::string UserDataHome(const FolderClues& clues) {
    // Only an absolute $XDG_DATA_HOME is taken; an empty or relative one falls back to $HOME, and
    // with no $HOME either the result is empty.
    if (!clues.xdgDataHome.empty() && fs::path(clues.xdgDataHome).is_absolute())
        return clues.xdgDataHome;
    if (clues.home.empty())
        return "";
    return Join(clues.home, ".local/share");
}

}  // namespace

FolderClues ReadFolderClues(const std::string& executableFolder) {
    FolderClues clues;
    clues.dataDirVariable = Variable("MORVISK_DATA_DIR");
    clues.saveDirVariable = Variable("MORVISK_SAVE_DIR");
    clues.xdgDataHome = Variable("XDG_DATA_HOME");
    clues.home = Variable("HOME");
    clues.executableFolder = executableFolder;
    clues.installedDataFolder = MORVISK_INSTALLED_DATA_DIR;
    return clues;
}

// Places are tried in a fixed order, and each one carries the folder that would hold save/ beside
// it. The first place that exists wins.
GameFolders ChooseGameFolders(const FolderClues& clues) {
    struct Place {
        std::string data;
        std::string gameFolder;  // where a game folder keeps save/; empty if installed
    };
    std::vector<Place> places;
    if (!clues.dataDirVariable.empty())
        places.push_back({clues.dataDirVariable, ""});
    // The working folder is always a candidate, so the searched list is never empty and its game
    // folder "." gives the plain relative "save".
    places.push_back({kDataName, "."});
    if (!clues.executableFolder.empty()) {
        places.push_back({Join(clues.executableFolder, kDataName), clues.executableFolder});
        places.push_back({Join(clues.executableFolder, kInstalledDataFromExecutable), ""});
    }
    if (!clues.installedDataFolder.empty())
        places.push_back({clues.installedDataFolder, ""});

    GameFolders folders;
    const Place* found = nullptr;
    // The loop records each place up to and including the one found, or every place when none
    // exists. `found` points into `places`, which is not changed after this point.
    for (const Place& place : places) {
        folders.searched.push_back(place.data);
        if (IsFolder(place.data)) {
            found = &place;
            break;
        }
    }
    if (found)
        folders.data = found->data;

    // The save folder is chosen in this order: $MORVISK_SAVE_DIR, then the found game folder
    // (executable folder "/g" gives "/g/save"), then the user data home.
    if (!clues.saveDirVariable.empty())
        folders.save = clues.saveDirVariable;
    else if (found && !found->gameFolder.empty())
        folders.save = found->gameFolder == "." ? kSaveName : Join(found->gameFolder, kSaveName);
    else if (std::string home = UserDataHome(clues); !home.empty())
        folders.save = Join(home, "morvisk/save");
    else
        folders.save = kSaveName;  // no home at all: the working folder, as a last resort
    return folders;
}

std::string NoDataMessage(const GameFolders& folders) {
    std::string line = "morvisk: cannot find the game's data; looked in";
    // The places are joined as " a, b, c" after the fixed prefix.
    for (size_t i = 0; i < folders.searched.size(); ++i)
        line += (i == 0 ? " " : ", ") + folders.searched[i];
    return line;
}
