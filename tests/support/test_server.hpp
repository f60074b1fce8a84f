#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/services.hpp"
#include "support/fake_clock.hpp"
#include "support/http_client.hpp"
#include "support/http_test_server.hpp"
#include "support/sqlite_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {

/// The server in-process: a fresh temporary folder (the executable's folder, with authfile/ and
/// logs/), the services, every route, and both listeners on free loopback ports. Everything
/// printed is captured. Stopped and removed by the destructor.
class TestServer {
  public:
    /// Without a database: the services are built by hand (HTTP-level tests).
    TestServer();
    /// The real start-up on the embedded SQLite backend: `prepare` fills the database folder
    /// (main database, wells) before start-up runs on it; an empty main database is made when
    /// `prepare` makes none. Throws when start-up ends the process.
    explicit TestServer(const std::function<void(SqliteFolder&)>& prepare);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    shared::Services& services() { return *services_; }
    FakeClock& clock() { return clock_; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    /// The database folder (only with the embedded database).
    SqliteFolder& db() { return *db_; }
    std::filesystem::path download_folder() const { return folder() / "authfile"; }
    std::uint16_t api_port() const { return api_->port(); }
    std::uint16_t download_port() const { return download_->port(); }

    /// Everything printed on the console so far.
    std::string ConsoleText() const { return printed_.Text(); }
    /// From now on keeps the log file's text as it is when a console line that starts with `line`
    /// is printed, so that a test sees the order of console lines and log lines.
    void KeepLogWhenPrinted(std::string line) { printed_.KeepLogWhenPrinted(std::move(line)); }
    /// The log file's text when the last such line was printed; nullopt before one was.
    std::optional<std::string> LogWhenPrinted(const std::string& line) const { return printed_.LogWhenPrinted(line); }

    /// A request to the API listener.
    HttpReply Call(const std::string& method, const std::string& target, const std::string& body = {},
                   const Headers& headers = {}) const {
        return HttpCall(api_port(), method, target, body, headers);
    }

  private:
    /// Builds the services by hand over the temporary folder.
    void MakeServices();
    void StartUp(const std::function<void(SqliteFolder&)>& prepare);
    void Serve();

    TempDir folder_;
    FakeClock clock_;
    ConsoleCapture printed_;
    std::unique_ptr<SqliteFolder> db_;
    std::unique_ptr<shared::Services> services_;
    std::optional<RunningListener> api_;
    std::optional<RunningListener> download_;
};

}  // namespace vesk::test
