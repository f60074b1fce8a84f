#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "http/listener.hpp"
#include "shared/services.hpp"
#include "support/fake_clock.hpp"
#include "support/http_client.hpp"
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
    std::uint16_t api_port() const { return api_port_; }
    std::uint16_t download_port() const { return download_port_; }

    /// Everything printed on the console so far.
    std::string ConsoleText() const;
    /// From now on keeps the log file's text as it is when a console line that starts with `line`
    /// is printed, so that a test sees the order of console lines and log lines.
    void KeepLogWhenPrinted(std::string line);
    /// The log file's text when the last such line was printed; nullopt before one was.
    std::optional<std::string> LogWhenPrinted(const std::string& line) const;

    /// A request to the API listener.
    HttpReply Call(const std::string& method, const std::string& target, const std::string& body = {},
                   const Headers& headers = {}) const {
        return HttpCall(api_port_, method, target, body, headers);
    }

  private:
    /// Builds the services by hand over the temporary folder.
    void MakeServices();
    void StartUp(const std::function<void(SqliteFolder&)>& prepare);
    void Serve();
    void StartListeners();
    /// The console's sink: captures the text, and the log as it is when a kept line is printed.
    void Printed(std::string_view text);

    TempDir folder_;
    FakeClock clock_;
    std::unique_ptr<SqliteFolder> db_;
    std::unique_ptr<shared::Services> services_;
    mutable std::mutex console_mu_;
    std::string console_text_;
    std::map<std::string, std::optional<std::string>, std::less<>> log_when_printed_;
    std::unique_ptr<http::Listener> api_;
    std::unique_ptr<http::Listener> download_;
    std::thread api_thread_;
    std::thread download_thread_;
    std::uint16_t api_port_ = 0;
    std::uint16_t download_port_ = 0;
};

}  // namespace vesk::test
