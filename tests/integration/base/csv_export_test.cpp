// Export files written in the CSV form into a real download folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "base/csv.hpp"
#include "base/download_folder.hpp"
#include "support/temp_dir.hpp"

namespace vesk::base {
namespace {

TEST(CsvExport, WritesTheDocumentUnderTheStartTime) {
    test::TempDir dir;
    DownloadFolder folder;
    folder.Set(dir.path());
    // The nanosecond count becomes the file name digit for digit, with ".csv" added.
    const SysTime start{std::chrono::nanoseconds(1709773501123456789)};
    // The literal is split because a hex escape takes in all hex digits that follow: "\xBFa" would
    // be read as one escape.
    const auto name = csv::WriteExport(folder, start,
                                       "\xEF\xBB\xBF"
                                       "a,b\n");
    EXPECT_EQ(name, "1709773501123456789.csv");
    EXPECT_EQ(test::ReadFile(dir.path() / name),
              "\xEF\xBB\xBF"
              "a,b\n");

    // A missing folder is not created; the export fails with a text.
    folder.Set(dir.path() / "missing");
    EXPECT_THAT([&] { csv::WriteExport(folder, start, "x\n"); },
                ::testing::ThrowsMessage<ExportError>(::testing::Not(::testing::IsEmpty())));
}

TEST(CsvExport, AFileThatCannotBeCompletedIsRemovedAndNotNamed) {
    test::TempDir dir;
    DownloadFolder folder;
    folder.Set(dir.path());
    // A file size limit makes the write fail part way (EFBIG instead of the signal).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::string> name;
    std::string error;
    try {
        // 100000 bytes against a limit of 16 make sure that the file is begun but cannot be
        // finished.
        name = csv::WriteExport(folder, SysTime{std::chrono::seconds(1)}, std::string(100000, 'x'));
    } catch (const ExportError& e) {
        error = e.what();
    }
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // itself go to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(name);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    // The partly written file must be gone too.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace vesk::base
