// An export whose process is killed half-way leaves nothing under a name that /file/ serves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/console.hpp"
#include "base/download_folder.hpp"
#include "http/file_server.hpp"
#include "http/types.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

TEST(ExportFiles, KilledExportLeavesNoFileUnderItsFinalName) {
    TempDir tmp;
    base::DownloadFolder folder;
    folder.Set(tmp.path());
    FakeClock clock;
    // The clock stands still until it is advanced, so the parent can work out the name that the
    // child will use from the same time.
    const std::string final_name = base::ExportFileName(clock.Now(), ".csv");

    // The child works on its own copies of folder and clock. The parent learns of its work through
    // the exit status and the files on disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        // Declared outside the try block so that the export is still open, and not yet finished,
        // when the kill comes.
        base::DownloadFolder::ExportFile file;
        try {
            file = folder.CreateExportFile(".csv", clock.Now());
        } catch (const base::ExportError&) {
            ::_exit(3);
        }
        const std::string half(100000, 'x');
        std::fwrite(half.data(), 1, half.size(), file.file.get());
        // Without the flush, bytes still in the stdio buffer would be lost with the process.
        std::fflush(file.file.get());
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 3 (no export file) or the end by the alarm would fail here, so the checks below
    // run only after a real kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // After a restart: the cut file is neither served nor listed.
    EXPECT_FALSE(fs::exists(tmp.path() / final_name));
    const std::string temporary = "." + final_name + ".part";
    ASSERT_TRUE(fs::exists(tmp.path() / temporary));
    http::Request req;
    req.method = "GET";
    // Asking for the hidden name outright must fail too, not just the final one.
    for (const std::string& name : {final_name, temporary}) {
        http::Response resp;
        http::ServeDownload(folder, name, req, resp);
        EXPECT_EQ(resp.status, 404) << name;
    }
    http::Response listing;
    http::ServeDownload(folder, "", req, listing);
    EXPECT_EQ(listing.status, 200);
    EXPECT_EQ(listing.body.find(final_name), std::string::npos) << listing.body;

    // The sweeper removes it once it has not been written for more than a minute.
    base::Console console;
    std::string printed;
    console.SetSink([&printed](std::string_view t) { printed += t; });
    // The child's write left a time from the real clock. The file is dated by the fake clock
    // instead, so that its age is what the test advances: at 60 seconds it stays, at 61 it goes.
    fs::last_write_time(tmp.path() / temporary,
                        std::chrono::file_clock::from_sys(std::chrono::floor<std::chrono::seconds>(clock.Now())));
    base::Sweeper sweeper(folder, console, clock);
    clock.Advance(std::chrono::seconds(60));
    sweeper.Sweep();
    EXPECT_TRUE(fs::exists(tmp.path() / temporary));
    clock.Advance(std::chrono::seconds(1));
    sweeper.Sweep();
    EXPECT_FALSE(fs::exists(tmp.path() / temporary));
    // Removing a leftover prints nothing on the console.
    EXPECT_EQ(printed, "");
}

}  // namespace
}  // namespace vesk::test
