/*
 * Turns the start at login on by writing a desktop entry and off by deleting it, with no state
 * besides that file. To write it, setAutostart takes the running binary and the current working
 * directory, has autostartExecLine escape them into a command and replaces the file with the text
 * of autostartEntry. An empty string stands for failure in each helper that finds a path or builds
 * a command, so setAutostart tests just the final results before it reports.
 */
#include "app/autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "app/data_folder.h"
#include "core/file_io.h"

namespace quillo {

namespace {

// A relative XDG_CONFIG_HOME counts as unset. HOME is the one fallback here: the user database is
// not asked, unlike in homeFolder of data_folder.cpp.
std::string configFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
    return {};
}

std::string programPath() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string currentFolder() {
    std::error_code ec;
    const auto path = std::filesystem::current_path(ec);
    return ec ? std::string() : path.string();
}

void report(const Text& text, const std::string& path) {
    char buffer[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, sizeof buffer, pick(text), path.c_str());
#pragma GCC diagnostic pop
    showMessage(nullptr, pick(ErrorTitle), buffer);
}

}  // namespace

std::string autostartFilePath() {
    const std::string config = configFolder();
    return config.empty() ? std::string() : config + "/autostart/quillo.desktop";
}

bool autostartEnabled() {
    const std::string path = autostartFilePath();
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as an entry, while a folder
    // of that name does not.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line == "Hidden=true") return false;
    return true;
}

std::string execArgument(const std::string& argument) {
    if (argument.empty() || argument.find('\n') != std::string::npos || argument.find('\r') != std::string::npos)
        return {};
    std::string quoted;
    if (argument.find_first_of(" \t\"'\\><~|&;$*?#()`") == std::string::npos) {
        quoted = argument;
    } else {
        quoted = "\"";
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    // The escapes of every string value: a backslash doubled, and a percent
    // sign, which Exec keeps for its field codes, doubled too.
    std::string value;
    // The two rounds add up, and this one must come second: /x/50% $a is first quoted to "/x/50%
    // \$a" and then becomes "/x/50%% \\$a" in the file.
    for (const char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

std::string autostartExecLine(const std::string& program, const std::string& folder,
                              const std::string& defaultFolder) {
    const std::string binary = execArgument(program);
    if (binary.empty()) return {};
    // Without the folder's name the default is looked up afresh at each login. The test for empty
    // matters when neither folder is known: two empty strings would compare equal and pass for the
    // default.
    if (!defaultFolder.empty() && folder == defaultFolder) return binary + " --data-dir";
    const std::string dir = execArgument(folder);
    return dir.empty() ? std::string() : binary + " --data-dir " + dir;
}

std::string autostartEntry(const std::string& execLine) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillo!\n"
           "Comment=Appointment alarm with a screen saver\n"
           "Comment[de]=Terminwecker mit Bildschirmschoner\n"
           "Exec=" +
           execLine +
           "\n"
           "Icon=quillo\n"
           "Terminal=false\n";
}

bool setAutostart(bool on) {
    const std::string path = autostartFilePath();
    if (path.empty()) {
        report(on ? AutostartCannotWrite : AutostartCannotRemove, "~/.config/autostart/quillo.desktop");
        return false;
    }
    if (!on) {
        // An entry that is already gone is what was asked for, so ENOENT counts as success.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            report(AutostartCannotRemove, path);
            return false;
        }
        return true;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code ec;
    // The result in ec is not looked at: if the folder is still missing, replaceFile fails below
    // and the user gets a single message.
    std::filesystem::create_directories(folder, ec);
    const std::string exec = autostartExecLine(programPath(), currentFolder(), defaultDataFolder());
    const std::string entry = autostartEntry(exec);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size());
    if (exec.empty() || !replaceFile(path, bytes)) {
        report(AutostartCannotWrite, path);
        return false;
    }
    return true;
}

}  // namespace quillo
