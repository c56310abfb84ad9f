/*
 * Finds the default data folder and makes a given folder the working directory, creating it first
 * if needed. enterDataFolder tells a new folder from an old one by whether its own mkdir
 * succeeded, and only a new one receives an empty event file. The reason for a failure travels in
 * errno.
 */
#include "app/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/file_io.h"

namespace quillo {

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return entry->pw_dir;
    return {};
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700. True when `path` itself was made by this call.
bool makeFolders(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = path.substr(0, slash);
        if (!isFolder(parent)) {
            // The result is not used, as another process may have made the parent meanwhile; what
            // counts is that it is there now.
            makeFolders(parent);
            if (!isFolder(parent)) return false;
        }
    }
    return ::mkdir(path.c_str(), 0700) == 0;
}

}  // namespace

std::string defaultDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/quillo";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/share/quillo";
}

DataFolder enterDataFolder(const std::string& folder) {
    if (folder.empty()) {
        errno = ENOENT;
        return DataFolder::Failed;
    }
    // With the slash left on, /d/q/ would have /d/q as its parent: that would be made first, the
    // last mkdir would report EEXIST, and the new folder would pass for an old one without an
    // event file.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const bool created = makeFolders(path);
    // EEXIST may also mean a plain file of that name, which chdir then refuses.
    if (!created && errno != EEXIST) return DataFolder::Failed;
    if (::chdir(path.c_str()) != 0) return DataFolder::Failed;
    if (!created) return DataFolder::Entered;
    // Only a folder made just now gets the file: O_EXCL, so nothing that
    // appeared meanwhile is touched.
    const int fd = ::open(EventFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return DataFolder::Failed;
    ::close(fd);
    return DataFolder::Created;
}

}  // namespace quillo
