// The create-first export: file first, then the table; what each failure leaves.
#include "analytics/csv_export.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/captured_services.hpp"
#include "support/temp_dir.hpp"

namespace vesk::analytics {
namespace {

namespace fs = std::filesystem;

// Sends the downloads to a temporary directory, so Files counts just what an export leaves there,
// and fixes the start time so that the expected file name can be computed.
class CreateFirstCsvTest : public ::testing::Test {
  protected:
    CreateFirstCsvTest() : s_(base::Settings{}) { s_->downloads.Set(dir_.path()); }

    std::size_t Files() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
    }
    /// Fills the table with a header and two records, checking the file exists by then.
    CsvFill Fill(bool& called) {
        return [this, &called](CsvTable& table) {
            called = true;
            EXPECT_EQ(Files(), 1u);
            // The comma in the header and the leading blank in the first record are there to force
            // quoting.
            table.header = {"a,b", "c"};
            const std::string rows[][2] = {{"1", " x"}, {"2", "y"}};
            for (const auto& r : rows) table.Add(r);
        };
    }

    test::TempDir dir_;
    test::CapturedServices s_;
    const base::SysTime start_ = base::SysTime(std::chrono::seconds(1700000000));
};

TEST_F(CreateFirstCsvTest, FileBeforeTheTableThenTheWholeDocument) {
    bool called = false;
    const auto name = RunCreateFirstCsv(s_->downloads, s_->console, s_->log, start_, "exp", Fill(called));
    ASSERT_TRUE(name);
    EXPECT_TRUE(called);
    EXPECT_EQ(*name, base::ExportFileName(start_, ".csv"));
    // The file starts with the UTF-8 byte order mark and its lines end in a bare LF; only the two
    // values that need quotes have them.
    EXPECT_EQ(test::ReadFile(dir_.path() / *name), "\xEF\xBB\xBF\"a,b\",c\n1,\" x\"\n2,y\n");
    EXPECT_EQ(s_.Output(), "");
}

// With the directory gone the file cannot be created, so the callback must not run and no name
// comes back.
TEST_F(CreateFirstCsvTest, NoFileNothingRead) {
    fs::remove_all(dir_.path());
    bool called = false;
    EXPECT_FALSE(RunCreateFirstCsv(s_->downloads, s_->console, s_->log, start_, "exp", Fill(called)));
    EXPECT_FALSE(called);
    // Searching backwards from position 0 makes this a "starts with" check.
    EXPECT_EQ(s_.Output().rfind("open " + dir_.path().string(), 0), 0u) << s_.Output();

    const auto reply =
        CreateFirstCsv(s_->downloads, s_->console, s_->log, http::CallContext{start_, {}}, "exp", Fill(called));
    EXPECT_FALSE(reply.body());
    EXPECT_FALSE(reply.end_line());
}

TEST_F(CreateFirstCsvTest, FileThatCannotBeWrittenIsRemovedAndNotNamed) {
    // Files may not grow past 8 bytes: the write fails with EFBIG instead of a signal.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit limit = old_limit;
    // The document needs 22 bytes, so 8 cannot hold it. Only the soft limit is lowered, which lets
    // the process raise it again afterwards.
    limit.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool called = false;
    const auto name = RunCreateFirstCsv(s_->downloads, s_->console, s_->log, start_, "exp", Fill(called));
    // The limit and the signal handler belong to the whole process, so both are restored before
    // the assertions, which may leave the test early.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(name);
    // An empty name means the file was created but not written; no name at all means it was never
    // created.
    EXPECT_EQ(*name, "");
    EXPECT_EQ(Files(), 0u);
    EXPECT_NE(s_.Output().find("[E]"), std::string::npos) << s_.Output();
    EXPECT_NE(s_.Output().find("exp write err: "), std::string::npos) << s_.Output();
}

}  // namespace
}  // namespace vesk::analytics
