// Scratch folders for tests: every file a test writes goes into one, and
// the folder goes with everything in it when the test is done.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, named
// morvisk-LABEL-XXXXXX and removed with all it holds on destruction. With
// kEnter the process works in it meanwhile, and goes back to the folder it
// was in before it is removed.
class ScratchDir {
public:
    enum Mode { kEnter, kStayOutside };
    explicit ScratchDir(Mode mode = kEnter, std::string_view label = "test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;  // empty unless entered
};

// A path for `name` in this program's own scratch folder, which is made at
// the first call and removed when the program ends.
std::string ScratchFile(std::string_view name);
