// Where the program looks for its modules, and what it says when one
// cannot be had.
#include "core/module_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillo {
namespace {

// loadModuleTable returns an untyped pointer that is cast to this struct, so the layout must match
// the table exported by the module at QUILLO_TEST_MODULE. That table holds abi 7 and value 42.
struct TestTable {
    std::uint32_t abi;
    int value;
};

TEST(ModuleLoader, LooksBesideTheProgramThenInItsLibraryFolder) {
    struct Case {
        const char* shows;
        const char* programFolder;
        const char* libraryFolder;
        std::vector<std::string> candidates;
    };
    // A relative library folder is joined to the program's folder and the ".." resolved:
    // "/opt/q/bin" with "../lib/x" becomes "/opt/q/lib/x". Above the root there is nothing to
    // climb to, so "/" with "../lib/quillo" gives "/lib/quillo".
    const Case cases[] = {
        {"a library folder relative to the program's", "/opt/q/bin", "../lib/x86_64-linux-gnu/quillo",
         {"/opt/q/bin/m.so", "/opt/q/lib/x86_64-linux-gnu/quillo/m.so"}},
        {"an absolute library folder", "/usr/bin", "/usr/lib/quillo", {"/usr/bin/m.so", "/usr/lib/quillo/m.so"}},
        {"the library folder of an install into /usr", "/usr/bin", "../lib/x86_64-linux-gnu/quillo",
         {"/usr/bin/m.so", "/usr/lib/x86_64-linux-gnu/quillo/m.so"}},
        {"a program in the root folder", "/", "../lib/quillo", {"/m.so", "/lib/quillo/m.so"}},
        {"a program whose folder is not known: nowhere", "", "../lib/quillo", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(moduleCandidates("m.so", c.programFolder, c.libraryFolder), c.candidates);
    }
}

TEST(ModuleLoader, TheRunningProgramsOwnFolderComesFirst) {
    char exe[PATH_MAX];
    // readlink does not terminate what it writes, so the path is built from the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const std::filesystem::path self(std::string(exe, static_cast<std::size_t>(n)));
    const std::vector<std::string> candidates = moduleCandidates("m.so");
    // Has to stop the test on failure, since both elements are read below.
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], (self.parent_path() / "m.so").string());
    // Only the beginning and the end of the second path are checked, so the test holds whatever
    // folders lie between them.
    EXPECT_TRUE(candidates[1].starts_with(self.parent_path().parent_path().string() + "/")) << candidates[1];
    EXPECT_TRUE(candidates[1].ends_with("/quillo/m.so")) << candidates[1];
}

TEST(ModuleLoader, OpensTheFirstModuleThereOrSaysWhyNot) {
    const std::string dir = testing::TempDir();
    const std::string module = QUILLO_TEST_MODULE;
    const std::string missing = dir + "/no-such-module.so", alsoMissing = dir + "/nor-this.so";
    const std::string noModule = dir + "/not-a-module.so";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the loader tries the file.
    std::ofstream(noModule) << "not an ELF file\n";
    struct Case {
        const char* shows;
        std::vector<std::string> candidates;
        const char* entry;
        std::uint32_t abi;
        int value;  // 0: no table
        std::vector<std::string> why;
    };
    // A missing file and an unusable one are treated differently. The search goes on past a
    // missing file, but a file that exists and fails to load ends it, even with a good module next
    // in the list; the user then learns of the broken file instead of silently getting another
    // one.
    const Case cases[] = {
        {"a place without the module is passed over", {missing, module}, "quillo_test_module", 7, 42, {}},
        {"a module built for another interface is refused", {module}, "quillo_test_module", 8, 0,
         {module, "another version"}},
        {"a module without the entry", {module}, "quillo_other_module", 7, 0, {module, "no quillo_other_module"}},
        {"no module anywhere names every place looked at", {missing, alsoMissing}, "quillo_test_module", 7, 0,
         {"not found", missing, alsoMissing}},
        {"a file that cannot be opened ends the search with the loader's reason", {noModule, module},
         "quillo_test_module", 7, 0, {noModule}},
        {"no places", {}, "quillo_test_module", 7, 0, {"not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        std::string why;
        const auto* table = static_cast<const TestTable*>(loadModuleTable(c.candidates, c.entry, c.abi, why));
        if (c.value == 0) {
            EXPECT_EQ(table, nullptr);
            // The message is searched for its telling parts only, because the loader's own reason
            // for a failure is worded by the system.
            for (const std::string& part : c.why) EXPECT_NE(why.find(part), std::string::npos) << why;
        } else {
            ASSERT_NE(table, nullptr) << why;
            EXPECT_EQ(table->abi, c.abi);
            EXPECT_EQ(table->value, c.value);
        }
    }
    std::filesystem::remove(noModule);
}

}  // namespace
}  // namespace quillo
