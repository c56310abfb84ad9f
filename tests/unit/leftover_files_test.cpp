/*
 * Fills the working directory with leftover names and near misses, runs the cleanup once and
 * checks which paths remain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/leftover_files.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class LeftoverFiles : public test::WorkDirTest {};

TEST_F(LeftoverFiles, InterruptedRewritesAndSavesAreRemovedAndNothingElse) {
    struct Case {
        const char* path;
        bool removed;
    };
    // The random part must be exactly eight lower-case hex digits with nothing after it: seven,
    // nine, capitals or a further suffix leave the file alone. Such names count in the working
    // directory and in PATH, but not in other subdirectories.
    const Case cases[] = {
        {"Quillo!.tmp", true},
        {".Quillo!.new.0badf00d", true},
        {"PATH/.Quillo!.new.12345678", true},
        {"Quillo!.dat", false},
        {"Quillo!.cfg", false},
        {"PATH/Quillo!.tmp", false},          // rewrites go through the working directory only
        {".Quillo!.new.1234567", false},      // not a name the program makes
        {".Quillo!.new.123456789", false},
        {".Quillo!.new.ABCDEF12", false},
        {".Quillo!.new.12345678.keep", false},
        {"sub/.Quillo!.new.12345678", false},
    };
    fs::create_directory("PATH");
    fs::create_directory("sub");
    for (const Case& c : cases) std::ofstream(c.path) << "x";
    // A symlink under a leftover's name is not followed, nor removed.
    std::ofstream("target") << "keep";
    // The link's name fits the pattern, so only its file type can spare it.
    fs::create_symlink("target", ".Quillo!.new.aaaaaaaa");

    removeLeftoverTempFiles();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs::exists(c.path), !c.removed);
    }
    EXPECT_TRUE(fs::is_symlink(".Quillo!.new.aaaaaaaa"));
    EXPECT_TRUE(fs::exists("target"));
}

}  // namespace
}  // namespace quillo
