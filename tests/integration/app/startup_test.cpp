/*
 * Runs the real executable in a temporary folder whose start-up files are missing or broken, and
 * checks its exit code and output. Each test prepares the folder first, then RunIn copies the
 * program there and runs it to its end.
 */
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "support/fake_clock.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace vesk::app {
namespace {

namespace fs = std::filesystem;

// The executable is copied into the folder, which is then both its working directory and its own
// folder, as in production.
test::ProcessResult RunIn(const test::TempDir& dir) {
    const auto exe = dir.path() / "veskora";
    fs::copy_file(test::VeskoraBinary(), exe, fs::copy_options::overwrite_existing);
    return test::RunProcess({exe.string()}, dir.path());
}

TEST(Startup, MissingRegionFileEndsBeforeTheLog) {
    test::TempDir dir;
    const auto r = RunIn(dir);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "failed to load content from `ipregion.xdb`: No such file or directory\n");
    // A region file failure is reported on standard output, a configuration error on standard
    // error.
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(dir.path() / "logs"));
}

TEST(Startup, MalformedConfigurationEndsWithCode2) {
    test::TempDir dir;
    dir.Write("conf/app.conf", "[prod]\nserver\n");
    // With a region file in place, the configuration is the only thing left to fail on.
    test::WriteXdb(dir.path() / "ipregion.xdb", {});
    const auto r = RunIn(dir);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("should be of the form key = val"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "logs"));
}

TEST(Startup, RegionFileThatIsAFolderIsUnreadable) {
    test::TempDir dir;
    // The path exists here, so the error must come from reading it, not from a missing file.
    fs::create_directory(dir.path() / "ipregion.xdb");
    const auto r = RunIn(dir);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "failed to load content from `ipregion.xdb`: Is a directory\n");
}

}  // namespace
}  // namespace vesk::app
