/*
 * Exercises the log from message formatting to file rotation and clean-up. A line is stamped from
 * the injected clock and appended to the current file, or sent to a console when no file is open.
 * Before writing, the log checks size and day and, if either calls for it, renames the current
 * file to a dated, numbered archive; a clean-up of old archives follows a rotation. Tests move the
 * fake clock by hand and call StopTasks or destroy the log before they look at files that
 * background work may touch.
 */
#include "base/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "base/console.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"

namespace vesk::base {
namespace {

namespace fs = std::filesystem;
using test::LocalTime;
using ::testing::MatchesRegex;

TEST(FormatLogText, PlaceholdersOrAppendedValues) {
    struct Case {
        const char* msg;
        std::vector<std::string> values;
        const char* want;
    };
    // Without values the text is left untouched, percent signs included. Otherwise values fill
    // placeholders in order, surplus ones are appended after a space, and a placeholder left over
    // shows as MISSING. A width such as %5.2f is not applied, because the values are already text.
    // %% takes no value and stays as it is.
    const Case cases[] = {
        {"plain", {}, "plain"},
        {"100% sure", {}, "100% sure"},
        {"initWellnamesMap err:", {"timeout"}, "initWellnamesMap err: timeout"},
        {"a", {"b", "c"}, "a b c"},
        {"无该用户信息：%s", {"bob"}, "无该用户信息：bob"},
        {"use time: %v ms", {"12"}, "use time: 12 ms"},
        {"%d of %5.2f", {"1", "2.50"}, "1 of 2.50"},
        {"50%% and", {"x"}, "50%% and x"},
        {"%v and %v", {"x"}, "x and %!v(MISSING)"},
        {"%v", {"x", "y"}, "x y"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatLogText(c.msg, c.values), c.want) << c.msg;
}

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The zone is fixed before the first local time is made, so stamps and archive dates do
        // not depend on the machine running the test.
        setenv("TZ", "UTC0", 1);
        tzset();
        clock_.Set(LocalTime(2024, 3, 7, 9, 5, 1, 123));
    }

    Log::Options Options(std::uint64_t size_limit = 52428800) {
        Log::Options o;
        o.folder = dir_.path() / "logs";
        o.size_limit = size_limit;
        // The log keeps a pointer to the fixture's clock. Logs are locals of the test bodies and
        // so are destroyed before it.
        o.clock = &clock_;
        // Without the background task, rotation happens only where a test causes it.
        o.midnight_task = false;
        return o;
    }
    fs::path Logs(const char* name) const { return dir_.path() / "logs" / name; }

    static void Age(const fs::path& file, SysTime modified) {
        fs::last_write_time(file, std::chrono::file_clock::from_sys(modified));
    }

    test::TempDir dir_;
    test::FakeClock clock_;
};

TEST_F(LogTest, LineForm) {
    {
        auto o = Options();
        o.midnight_task = true;  // must stop and join on destruction
        Log log;
        log.Open(o);
        log.Info("hello %v", 5);
        log.Error("failed:", std::string("boom"));
    }
    {
        auto o = Options();
        o.source_mark = false;
        Log log;
        log.Open(o);
        log.Info("no mark");
    }
    const std::string text = test::ReadFile(Logs("veskora.log"));
    EXPECT_THAT(text, MatchesRegex("2024/03/07 09:05:01\\.123 \\[I\\] \\[log_test\\.cpp:[0-9]+\\]  hello 5\n"
                                   "2024/03/07 09:05:01\\.123 \\[E\\] \\[log_test\\.cpp:[0-9]+\\]  failed: boom\n"
                                   "2024/03/07 09:05:01\\.123 \\[I\\]  no mark\n"));
}

TEST_F(LogTest, ConsoleWhenNoFile) {
    Console console;
    std::string printed;
    console.SetSink([&printed](std::string_view t) { printed += t; });
    Log log;
    // Neither a file nor a console is set yet, so this line goes nowhere and is not kept for
    // later.
    log.Info("dropped");
    log.UseConsole(&console, &clock_);
    log.Info("to stdout", 1);
    EXPECT_EQ(printed, "2024/03/07 09:05:01.123 [I]  to stdout 1\n");
}

TEST_F(LogTest, SizeRotationsOnOneDayAreNumbered) {
    dir_.Write("logs/veskora.log", std::string(60, 'x') + "\n");  // a restart appends; its size counts
    Log log;
    // The limit is compared with the size before a line is written, so a file can grow past it.
    // Each line here is just under 100 bytes: a brings 61 to about 160, so b rotates first; b
    // alone is still below the limit, so c joins it, and d rotates again.
    log.Open(Options(100));
    log.Info(std::string(50, 'a'));  // 61 bytes before: below the limit, written here
    log.Info(std::string(50, 'b'));  // at the limit: rotated first
    log.Info(std::string(50, 'c'));
    log.Info(std::string(50, 'd'));  // rotated again
    log.StopTasks();

    const auto first = Logs("veskora.2024-03-07.001.log");
    const auto second = Logs("veskora.2024-03-07.002.log");
    ASSERT_TRUE(fs::exists(first));
    ASSERT_TRUE(fs::exists(second));
    EXPECT_FALSE(fs::exists(Logs("veskora.2024-03-07.003.log")));
    EXPECT_THAT(test::ReadFile(first), MatchesRegex("x+\n.*a+\n"));
    EXPECT_THAT(test::ReadFile(second), MatchesRegex(".*b+\n.*c+\n"));
    EXPECT_THAT(test::ReadFile(Logs("veskora.log")), MatchesRegex(".*d+\n"));
    for (const auto& f : {first, second}) {
        // Archives are made read-only for everyone.
        EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
}

TEST_F(LogTest, DayChangeRotates) {
    Log log;
    log.Open(Options());
    log.Info("day one");
    clock_.Set(LocalTime(2024, 3, 8, 0, 0, 0, 2));
    log.RotateIfDue();  // what the midnight task does, without a line
    clock_.Set(LocalTime(2024, 3, 8, 23, 0));
    log.RotateIfDue();  // same day: nothing
    log.Info("day two");
    clock_.Set(LocalTime(2024, 3, 9, 8, 0));
    log.Info("day three");  // day changed since opening: rotated before the line
    log.StopTasks();

    // An archive carries the date of the rotation, not of its lines, so day one is found under
    // March 8. The second RotateIfDue on that day must not create number 002.
    EXPECT_THAT(test::ReadFile(Logs("veskora.2024-03-08.001.log")), MatchesRegex(".*day one\n"));
    EXPECT_THAT(test::ReadFile(Logs("veskora.2024-03-09.001.log")), MatchesRegex(".*day two\n"));
    EXPECT_THAT(test::ReadFile(Logs("veskora.log")), MatchesRegex("2024/03/09 08:00:00.000 .*day three\n"));
    EXPECT_FALSE(fs::exists(Logs("veskora.2024-03-08.002.log")));
}

TEST_F(LogTest, RetentionOnlyAtRotationAndOnlyOldLogFiles) {
    // Two conditions must both hold for removal: a name with the log's prefix and the .log ending,
    // in subfolders too, and a modification time more than ten days back. The kept files each miss
    // one: the dated archive is an hour too young, the other two are 30 days old but named
    // differently.
    const SysTime now = clock_.Now();
    const char* old_logs[] = {"logs/veskora.2024-02-20.001.log", "logs/sub/veskora.x.log"};
    const char* kept[] = {"logs/veskora.2024-02-28.001.log", "logs/other.log", "logs/veskora.txt"};
    for (const char* f : old_logs) {
        dir_.Write(f, "old\n");
        Age(dir_.path() / f, now - std::chrono::hours(24 * 10 + 1));
    }
    for (const char* f : kept) {
        dir_.Write(f, "keep\n");
        Age(dir_.path() / f, std::string(f).find("2024-02-28") != std::string::npos
                                 ? now - std::chrono::hours(24 * 10 - 1)
                                 : now - std::chrono::hours(24 * 30));
    }

    Log log;
    // With a limit of 10 bytes the first line goes into an empty file, and the second finds it
    // over the limit and rotates.
    log.Open(Options(10));
    log.Info("first");  // no rotation yet
    log.StopTasks();
    for (const char* f : old_logs) EXPECT_TRUE(fs::exists(dir_.path() / f)) << f;

    log.Info("second");  // rotates, then the retention pass runs
    // Waits for the clean-up pass before the files are checked. The log still accepted a line
    // after the earlier call, so stopping tasks does not close it.
    log.StopTasks();
    for (const char* f : old_logs) EXPECT_FALSE(fs::exists(dir_.path() / f)) << f;
    for (const char* f : kept) EXPECT_TRUE(fs::exists(dir_.path() / f)) << f;
    EXPECT_TRUE(fs::exists(Logs("veskora.2024-03-07.001.log")));
}

TEST_F(LogTest, UnwritableFolderRecordsNothing) {
    // A plain file occupies the folder's path, so no log file can be opened. Opening and logging
    // must both pass without throwing, and the line is dropped.
    dir_.Write("logs", "a file where the folder should be");
    Log log;
    log.Open(Options());
    log.Info("lost");
    EXPECT_EQ(test::ReadFile(Logs("veskora.log")), "");
}

}  // namespace
}  // namespace vesk::base
