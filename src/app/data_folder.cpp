/*
 * Picks the folder that the program's relative paths start from and changes to it. EnterDataFolder
 * gathers the candidate places, DataFolderToEnter chooses among them, and file system errors count
 * as "not there" instead of throwing.
 */
#include "app/data_folder.h"

#include <system_error>

namespace bw {

namespace fs = std::filesystem;

namespace {

bool holdsData(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "SOUND", ec) || fs::is_regular_file(folder / "readme.txt", ec);
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a symbolic link to the build folder
    // matches too.
    return !b.empty() && fs::equivalent(a, b, ec);
}

}  // namespace

fs::path DataFolderToEnter(const DataFolderPlaces& places) {
    if (holdsData(places.working)) return {};
    // For an executable in /opt/bw/bin this gives /opt/bw/share/brindlewick.
    const fs::path own =
        sameFolder(places.executableDir, places.buildDir)
            ? places.sourceData
            : (places.executableDir / ".." / "share" / "brindlewick").lexically_normal();
    std::error_code ec;
    return fs::is_directory(own, ec) ? own : fs::path();
}

void EnterDataFolder() {
    std::error_code ec;
    DataFolderPlaces places;
    places.working = fs::current_path(ec);
    places.executableDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    places.buildDir = BW_BUILD_DIR;
    places.sourceData = BW_SOURCE_DATA_DIR;
    if (const fs::path folder = DataFolderToEnter(places); !folder.empty())
        fs::current_path(folder, ec);  // if it fails, PLAY reports the missing sound folder
}

}  // namespace bw
