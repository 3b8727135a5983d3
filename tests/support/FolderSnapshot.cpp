/*
 * Maps each file and folder under folder, by its path relative to it, to its bytes or "<folder>",
 * so two snapshots compare whole trees with ==.
 */
#include "tests/support/FolderSnapshot.h"

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace testsupport {

std::map<std::string, std::string> FolderSnapshot(const fs::path &folder) {
    std::map<std::string, std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        entries[name] = entry.is_directory() ? "<folder>" : ReadFileBytes(entry.path());
    }
    return entries;
}

} // namespace testsupport
