// Shared by the fuzz targets: a private working directory for the files the
// library looks up, and writing an input into it as one of those files.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_io.h"

namespace quillo::fuzz {

// Makes a fresh temporary directory the working directory for the rest of
// the run; it is removed when the fuzzer exits normally. The paths libFuzzer
// was given (corpus directories, artifact prefix and the like) are made
// absolute first, and crash files go to the directory it was started in
// unless a prefix says otherwise. Call it from LLVMFuzzerInitialize, which
// may replace the arguments.
inline void enterPrivateWorkDir(int* argc, char*** argv) {
    static std::vector<std::string> owned;
    static std::vector<char*> args;
    static std::string dir;
    if (!dir.empty()) return;

    static constexpr std::string_view PathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                                     "-features_dir=", "-merge_control_file="};
    const std::filesystem::path started = std::filesystem::current_path();
    auto absolute = [&](std::string_view path) { return (started / path).string(); };
    owned.reserve(static_cast<std::size_t>(*argc) + 1);  // the pointers into it must stay put
    bool prefixGiven = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (i > 0 && !arg.empty() && arg[0] != '-') arg = absolute(arg);
        for (std::string_view flag : PathFlags)
            if (arg.starts_with(flag) && arg.size() > flag.size())
                arg = std::string(flag) + absolute(std::string_view(arg).substr(flag.size()));
        prefixGiven = prefixGiven || arg.starts_with("-artifact_prefix=");
        owned.push_back(std::move(arg));
    }
    if (!prefixGiven) owned.push_back("-artifact_prefix=" + started.string() + "/");
    for (std::string& arg : owned) args.push_back(arg.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(owned.size());
    *argv = args.data();

    dir = (std::filesystem::temp_directory_path() / "quillo-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
        std::perror("quillo fuzz: working directory");
        std::abort();
    }
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
}

// Replaces `name` in the working directory by exactly `bytes`.
inline void writeInputFile(const char* name, std::span<const std::uint8_t> bytes) {
    FileHandle file(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file || !writeAll(file.fd(), bytes) || !file.close()) {
        std::perror("quillo fuzz: writing the input file");
        std::abort();
    }
}

// A property of the code under test does not hold: report it as a crash so
// that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "quillo fuzz: %s\n", what);
    std::abort();
}

}  // namespace quillo::fuzz
