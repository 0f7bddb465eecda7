/*
 * Creates a uniquely named scratch folder with mkdtemp and, in kEnter mode, makes it the working
 * folder. The destructor goes back to the earlier folder, then removes the scratch folder with
 * everything in it. ScratchFile shares one such folder for the life of the program.
 */
#include "support/scratch_dir.h"

#include <stdlib.h>

#include <stdexcept>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(Mode mode, std::string_view label) {
    std::string pattern =
        (fs::temp_directory_path() / ("morvisk-" + std::string(label) + "-XXXXXX")).string();
    // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the path of the folder it
    // made.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder from " + pattern);
    path_ = pattern;
    if (mode == kEnter) {
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The process goes back to the earlier folder before the removal, because the folder being
    // removed is still the working one.
    if (!previous_.empty())
        fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

std::string ScratchFile(std::string_view name) {
    static const ScratchDir folder(ScratchDir::kStayOutside, "files");
    return folder / name;
}
