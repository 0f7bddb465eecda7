// Where the game looks for its data and where it keeps its save, on a small
// tree of folders made for each case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "shell/game_folders.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder is the working folder; the installed tree, the game
// folder elsewhere and the player's home lie inside it.
struct Tree {
    // Making the ScratchDir enters the new folder, so for the Tree's lifetime the relative "data"
    // and "save" resolve inside it.
    ScratchDir scratch;
    // Turns a relative name into an absolute, lexically normalised path under the scratch folder.
    // The result can then be compared as a plain string.
    std::string Path(const std::string& relative) const {
        return (scratch.path() / relative).lexically_normal().string();
    }
    // Also creates every missing parent folder, so one call builds a whole chain such as
    // "usr/games/data".
    void Make(const std::string& relative) const {
        fs::create_directories(scratch.path() / relative);
    }
};

// usr/share/games/morvisk/data is not among these clues. The expected list in
// NoDataNamesEveryPlaceInOneLine still shows it searched, after usr/games/data and before the
// installed data folder.
FolderClues InstalledClues(const Tree& tree) {
    FolderClues clues;
    clues.home = tree.Path("home");
    clues.executableFolder = tree.Path("usr/games");
    clues.installedDataFolder = tree.Path("prefix/share/games/morvisk/data");
    return clues;
}

// The search order is the variable, then the working "data", then the folder beside the
// executable, then usr/share, then the prefix. The working folder gives the relative "save" and
// the executable folder gives its sibling "save". Every other place gives the save folder under
// home. When the variable names a folder that does not exist, the search falls through.
TEST(GameFolders, TheFirstPlaceThatHasTheDataWinsAndDecidesTheSaveFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;  // made under the scratch folder
        bool dataVariable;                 // MORVISK_DATA_DIR names "elsewhere/assets"
        std::string data;                  // relative to the scratch folder, or "data"
        std::string save;
    };
    const std::string xdgSave = "home/.local/share/morvisk/save";
    const Case cases[] = {
        {"variable first",
         {"elsewhere/assets", "data", "usr/games/data"},
         true,
         "elsewhere/assets",
         xdgSave},
        {"working folder", {"data", "usr/games/data"}, false, "data", "save"},
        {"beside the executable",
         {"usr/games/data", "usr/share/games/morvisk/data"},
         false,
         "usr/games/data",
         "usr/games/save"},
        {"moved install",
         {"usr/share/games/morvisk/data", "prefix/share/games/morvisk/data"},
         false,
         "usr/share/games/morvisk/data",
         xdgSave},
        {"install prefix",
         {"prefix/share/games/morvisk/data"},
         false,
         "prefix/share/games/morvisk/data",
         xdgSave},
        {"variable names nothing", {"usr/games/data"}, true, "usr/games/data", "usr/games/save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Tree for each case, so folders made for one case are never seen by the next.
        Tree tree;
        for (const std::string& folder : c.folders)
            tree.Make(folder);
        FolderClues clues = InstalledClues(tree);
        if (c.dataVariable)
            clues.dataDirVariable = tree.Path("elsewhere/assets");
        const GameFolders found = ChooseGameFolders(clues);
        // "data" and "save" are expected back as the same relative strings. Any other expected
        // value is compared as an absolute path under the scratch folder.
        EXPECT_EQ(found.data, c.data == "data" ? "data" : tree.Path(c.data));
        EXPECT_EQ(found.save, c.save == "save" ? "save" : tree.Path(c.save));
    }
}

TEST(GameFolders, TheSaveFolderOfAnInstalledGame) {
    struct Case {
        const char* name;
        std::string xdgDataHome, saveVariable;
        bool home;
        std::string save;  // relative to the scratch folder, or "save"
    };
    const Case cases[] = {
        {"default", "", "", true, "home/.local/share/morvisk/save"},
        {"XDG_DATA_HOME", "@xdg", "", true, "xdg/morvisk/save"},
        {"a relative XDG_DATA_HOME is ignored", "xdg", "", true, "home/.local/share/morvisk/save"},
        {"MORVISK_SAVE_DIR over everything", "@xdg", "@mine", true, "mine"},
        {"no home at all", "", "", false, "save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.Make("prefix/share/games/morvisk/data");
        FolderClues clues = InstalledClues(tree);
        // A leading '@' marks a path under the scratch folder; any other value is passed on
        // unchanged. The lambda is called only for non-empty strings, so v[0] always exists.
        auto value = [&](const std::string& v) { return v[0] == '@' ? tree.Path(v.substr(1)) : v; };
        if (!c.xdgDataHome.empty())
            clues.xdgDataHome = value(c.xdgDataHome);
        if (!c.saveVariable.empty())
            clues.saveDirVariable = value(c.saveVariable);
        // With no home and no variables the save folder falls back to the relative "save".
        if (!c.home)
            clues.home.clear();
        EXPECT_EQ(ChooseGameFolders(clues).save, c.save == "save" ? "save" : tree.Path(c.save));
    }
}

TEST(GameFolders, MORVISK_SAVE_DIROverridesAGameFolderToo) {
    Tree tree;
    tree.Make("data");
    FolderClues clues = InstalledClues(tree);
    // The variable's value is used exactly as given, even when the data was found in the working
    // folder.
    clues.saveDirVariable = "/somewhere/saves";
    EXPECT_EQ(ChooseGameFolders(clues).save, "/somewhere/saves");
}

TEST(GameFolders, NoDataNamesEveryPlaceInOneLine) {
    Tree tree;
    FolderClues clues = InstalledClues(tree);
    // No candidate folder is made, so every place fails. searched must list all five in search
    // order, with the variable's folder first.
    clues.dataDirVariable = tree.Path("nowhere");
    const GameFolders found = ChooseGameFolders(clues);
    EXPECT_EQ(found.data, "");
    const std::vector<std::string> expected = {
        tree.Path("nowhere"), "data", tree.Path("usr/games/data"),
        tree.Path("usr/share/games/morvisk/data"), tree.Path("prefix/share/games/morvisk/data")};
    EXPECT_EQ(found.searched, expected);
    const std::string line = NoDataMessage(found);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    for (const std::string& place : expected)
        EXPECT_NE(line.find(place), std::string::npos) << place;
}

}  // namespace
