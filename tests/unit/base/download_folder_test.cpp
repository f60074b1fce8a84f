/*
 * Covers how export files come into being in the download folder and how old ones leave it. An
 * export is written under a hidden temporary name and then either committed, which moves it to a
 * free final name, or discarded. Sweeper later deletes entries by the time encoded in their name,
 * and leftover temporaries by their modification time. A fake clock and a console sink stand in
 * for real time and output, so ages, sweep times and printed failures can be compared exactly.
 */
#include "base/download_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "base/console.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"

namespace vesk::base {
namespace {

namespace fs = std::filesystem;
using std::chrono::nanoseconds;
using std::chrono::seconds;

SysTime AtNanoseconds(std::int64_t ns) {
    return SysTime(std::chrono::duration_cast<SysTime::duration>(nanoseconds(ns)));
}

TEST(DownloadFolder, ExportNamesNeverCollide) {
    test::TempDir tmp;
    DownloadFolder folder;
    folder.Set(tmp.path());
    const SysTime t = AtNanoseconds(1700000000123456789);
    EXPECT_EQ(ExportFileName(t, ".csv"), "1700000000123456789.csv");

    auto first = folder.CreateExportFile(".csv", t);
    // The same time and extension again: the name counts up by one nanosecond until it is free.
    // For the third file the .pdf ending in 791 is already on disk, so it gets 792.
    auto second = folder.CreateExportFile(".csv", t);
    std::ofstream(tmp.path() / "1700000000123456791.pdf") << "taken";
    auto third = folder.CreateExportFile(".pdf", AtNanoseconds(1700000000123456791));
    EXPECT_EQ(first.name, "1700000000123456789.csv");
    EXPECT_EQ(second.name, "1700000000123456790.csv");
    EXPECT_EQ(third.name, "1700000000123456792.pdf");
    EXPECT_EQ(first.path.filename(), ".1700000000123456789.csv.part");
    std::fputs("a,b\n", first.file.get());
    // Written, but not complete yet: nothing under the final name.
    EXPECT_FALSE(fs::exists(tmp.path() / first.name));
    // Commit has to push out buffered text before the file appears under its final name; the line
    // read back below depends on it.
    ASSERT_NO_THROW(CommitExportFile(first));
    EXPECT_FALSE(fs::exists(first.path));
    // A name taken between creation and completion: the next free one.
    std::ofstream(tmp.path() / second.name) << "taken meanwhile";
    ASSERT_NO_THROW(CommitExportFile(second));
    // Commit rewrites the name in the object, so callers must read it afterwards. The .pdf ending
    // in 791 is no obstacle, since the extension is part of the name.
    EXPECT_EQ(second.name, "1700000000123456791.csv");
    DiscardExportFile(third);
    EXPECT_FALSE(fs::exists(third.path));
    EXPECT_FALSE(fs::exists(tmp.path() / third.name));
    std::ifstream in(tmp.path() / first.name);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "a,b");

    DownloadFolder missing;
    missing.Set(tmp.path() / "absent");
    EXPECT_THAT([&] { missing.CreateExportFile(".csv", t); },
                ::testing::ThrowsMessage<ExportError>(::testing::HasSubstr("absent")));
}

// The sink holds a pointer to this object, so a fixture must stay where it was built and not be
// copied or moved.
struct SweepFixture {
    SweepFixture() {
        folder.Set(tmp.path());
        console.SetSink([this](std::string_view text) { printed += text; });
    }
    test::TempDir tmp;
    DownloadFolder folder;
    Console console;
    std::string printed;
};

TEST(Sweeper, RemovesNamesOlderThanSixtySeconds) {
    SweepFixture f;
    constexpr std::int64_t kNow = 1700000000;  // the sweep's whole second
    const auto ns = [](std::int64_t s) { return std::to_string(s * 1000000000); };
    // Both times are cut to whole seconds before comparing, and an age of 60 is kept. A name at
    // kNow - 60 is really 60.5 seconds old on the clock below, yet stays; one at kNow - 61 plus
    // 999999999 nanoseconds counts as 61 and goes. The number is what stands before the first dot,
    // with at most one sign. Names without a dot, with other characters or with a number too large
    // for 64 bits are left alone.
    const std::pair<std::string, bool> cases[] = {
        // name, removed
        {std::to_string((kNow - 61) * 1000000000 + 999999999) + ".csv", true},
        {ns(kNow - 60) + ".csv", false},
        {std::to_string((kNow - 60) * 1000000000 + 999999999) + ".xlsx", false},
        {ns(kNow) + ".pdf", false},
        {"-5.csv", true},
        {"+5.csv", true},
        {"12.3.4", true},
        {"0.d", true},  // an empty sub-folder
        {"abc.csv", false},
        {"12345", false},
        {".hidden", false},
        {"1e9.csv", false},
        {"--5.csv", false},
        {"99999999999999999999.csv", false},
    };
    for (const auto& [name, removed] : cases) {
        if (name == "0.d") {
            fs::create_directory(f.tmp.path() / name);
        } else {
            std::ofstream(f.tmp.path() / name) << "x";
        }
    }
    // Old by its name but not empty, so it cannot be removed; the sweep skips it without printing
    // anything.
    fs::create_directory(f.tmp.path() / "1.full");
    std::ofstream(f.tmp.path() / "1.full" / "x") << "x";

    test::FakeClock clock(AtNanoseconds(kNow * 1000000000 + 500000000));
    Sweeper sweeper(f.folder, f.console, clock);
    EXPECT_TRUE(sweeper.Sweep());
    for (const auto& [name, removed] : cases) EXPECT_EQ(!fs::exists(f.tmp.path() / name), removed) << name;
    EXPECT_TRUE(fs::exists(f.tmp.path() / "1.full"));
    EXPECT_EQ(f.printed, "");
}

TEST(Sweeper, RemovesTemporariesNotWrittenForSixtySeconds) {
    SweepFixture f;
    test::FakeClock clock;
    const auto now = clock.Now();
    const std::pair<std::string, seconds> cases[] = {{".1700000000000000000.csv.part", seconds(61)},
                                                     {".1700000000000000001.pdf.part", seconds(59)}};
    for (const auto& [name, age] : cases) {
        std::ofstream(f.tmp.path() / name) << "cut";
        // File times use their own clock, so the system time has to be converted. The names alone
        // do not decide here; just the ages of 61 and 59 seconds differ around the limit.
        fs::last_write_time(f.tmp.path() / name,
                            std::chrono::file_clock::from_sys(std::chrono::floor<seconds>(now) - age));
    }
    Sweeper sweeper(f.folder, f.console, clock);
    EXPECT_TRUE(sweeper.Sweep());
    EXPECT_FALSE(fs::exists(f.tmp.path() / cases[0].first));
    EXPECT_TRUE(fs::exists(f.tmp.path() / cases[1].first));
}

TEST(Sweeper, FailureLines) {
    SweepFixture f;
    test::FakeClock clock;
    f.folder.Set(f.tmp.path() / "absent");
    Sweeper unreadable(f.folder, f.console, clock);
    // An unreadable folder still counts as a sweep done, since it may be readable next time; an
    // unknown folder further down returns false.
    EXPECT_TRUE(unreadable.Sweep());
    EXPECT_TRUE(f.printed.starts_with("read folder ")) << f.printed;
    // The first newline is also the last character, so exactly one line was printed.
    EXPECT_EQ(f.printed.find('\n'), f.printed.size() - 1);

    f.printed.clear();
    f.folder.SetUnknown("readlink /proc/self/exe: no such file");
    Sweeper unknown(f.folder, f.console, clock);
    EXPECT_FALSE(unknown.Sweep());
    EXPECT_EQ(f.printed, "GetModuleCurrentPath() failed err: readlink /proc/self/exe: no such file\n");
}

TEST(Sweeper, SweepsEvery180SecondsAtTheNextLook) {
    SweepFixture f;
    f.folder.Set(f.tmp.path() / "absent");  // each sweep prints one line
    test::FakeClock clock;
    const auto start = clock.Steady();
    std::vector<std::int64_t> sweeps;
    f.console.SetSink([&](std::string_view) {
        sweeps.push_back(std::chrono::duration_cast<seconds>(clock.Steady() - start).count());
    });
    std::vector<std::int64_t> sleeps;
    std::stop_source stop;
    Sweeper sweeper(f.folder, f.console, clock, [&](std::stop_token, seconds d) {
        sleeps.push_back(d.count());
        // A slow look now and then: a tick that waits is taken late, the ones behind it are lost.
        clock.Advance(sleeps.size() == 5 ? seconds(400) : d);
        // Strictly greater, so the look at 1300 still sweeps and the one at 1360 ends the run.
        if (clock.Steady() - start > seconds(1300)) stop.request_stop();
        return !stop.stop_requested();
    });
    sweeper.Run(stop.get_token());
    EXPECT_EQ(sweeps, (std::vector<std::int64_t>{180, 640, 760, 940, 1120, 1300}));
    for (const auto s : sleeps) EXPECT_EQ(s, 60);
}

}  // namespace
}  // namespace vesk::base
