#include "core/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

// The private library folder as seen from the folder of the installed
// program, set by the build ("../lib/quillo" or the like).
#ifndef QUILLO_PRIVATE_LIBDIR
#define QUILLO_PRIVATE_LIBDIR "../lib/quillo"
#endif

namespace quillo {

std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

namespace {

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::vector<std::string> moduleCandidates(const std::string& file, const std::string& folder,
                                          const std::string& libraryFolder) {
    if (folder.empty()) return {};
    // The program's folder is the real one (/proc names no links): its
    // ".." is the folder above it.
    const std::string library = libraryFolder.starts_with('/') ? libraryFolder : joined(folder, libraryFolder);
    return {joined(folder, file), std::filesystem::path(joined(library, file)).lexically_normal().string()};
}

std::vector<std::string> moduleCandidates(const std::string& file) {
    return moduleCandidates(file, programFolder(), QUILLO_PRIVATE_LIBDIR);
}

const void* loadModuleTable(const std::vector<std::string>& candidates, const char* entry, std::uint32_t abi,
                            std::string& why) {
    for (const std::string& path : candidates) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) continue;
        // Once opened it stays: what the libraries it brings set up (their
        // handlers at exit, their threads) must not lose its code.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = ::dlerror();
            why = error != nullptr ? error : path + ": cannot be opened";
            return nullptr;
        }
        using Entry = const void* (*)(std::uint32_t);
        const auto get = reinterpret_cast<Entry>(::dlsym(module, entry));
        if (get == nullptr) {
            why = path + ": no " + entry;
            return nullptr;
        }
        const void* table = get(abi);
        if (table == nullptr) why = path + ": built for another version of the program";
        return table;
    }
    why = "not found:";
    for (const std::string& path : candidates) why += " " + path;
    if (candidates.empty()) why += " (the program's folder is not known)";
    return nullptr;
}

}  // namespace quillo
