/*
 * Clears up after interrupted saves: writes in place are rolled back first, then leftover
 * temporary and replacement files are unlinked. Both folders are relative paths, so the working
 * directory must be set before.
 */
#include "core/leftover_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/file_io.h"

namespace quillo {

namespace {

void removeRegularFile(const std::string& path) {
    // lstat looks at the link itself; stat would follow it, and a link to a regular file would be
    // removed.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

void removeReplacementFilesIn(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (const dirent* entry = readdir(d))
        if (isReplacementFileName(entry->d_name)) removeRegularFile(dir + "/" + entry->d_name);
    closedir(d);
}

}  // namespace

bool isReplacementFileName(const std::string& name) {
    const std::size_t prefix = std::strlen(ReplacementFilePrefix);
    // The exact length comes first, so the loop sees just the 8 digits; capital hex digits do not
    // match.
    if (name.size() != prefix + 8 || name.compare(0, prefix, ReplacementFilePrefix) != 0) return false;
    for (std::size_t i = prefix; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void removeLeftoverTempFiles() {
    removeRegularFile(TempFileName);
    removeReplacementFilesIn(".");
    removeReplacementFilesIn("PATH");
}

void recoverFromInterruptedWrites() {
    rollBackInterruptedWrites(".");
    rollBackInterruptedWrites("PATH");
    removeLeftoverTempFiles();
}

}  // namespace quillo
