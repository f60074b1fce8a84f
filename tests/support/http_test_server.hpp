#pragma once
// The HTTP layer in-process, without the service's state: the route table with what http/
// registers itself, served by two listeners on free loopback ports. The pieces it is made of (a
// listener run on a thread, the console's captured text) serve the whole server too.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/config.hpp"
#include "base/console.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "http/listener.hpp"
#include "http/router.hpp"
#include "support/fake_clock.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {

/// A listener on a free loopback port over `router`, run on a thread of its own. Stop() or the
/// destructor stops it and joins the thread.
class RunningListener {
  public:
    /// Throws std::runtime_error with the listener's text when it cannot listen.
    explicit RunningListener(const http::Router& router, const base::HttpLimits& limits = {});
    ~RunningListener() { Stop(); }
    RunningListener(const RunningListener&) = delete;
    RunningListener& operator=(const RunningListener&) = delete;

    std::uint16_t port() const { return listener_.Port(); }
    http::Listener& listener() { return listener_; }
    void Stop();

  private:
    http::Listener listener_;
    std::thread runner_;
};

/// Opens the log of an in-process server: logs/veskora.log under `folder`, dated by `clock`, without
/// the midnight task.
void OpenServerLog(base::Log& log, const std::filesystem::path& folder, const base::Clock& clock);

/// What a console prints, kept in memory, and the log file's text as it was when chosen lines
/// were printed.
class ConsoleCapture {
  public:
    explicit ConsoleCapture(std::filesystem::path log_file) : log_file_(std::move(log_file)) {}

    /// The console's sink.
    void Printed(std::string_view text);
    /// Everything printed so far.
    std::string Text() const;
    /// From now on keeps the log file's text as it is when a text that starts with `line` is
    /// printed.
    void KeepLogWhenPrinted(std::string line);
    /// The log file's text when the last such line was printed; nullopt before one was.
    std::optional<std::string> LogWhenPrinted(const std::string& line) const;

  private:
    const std::filesystem::path log_file_;
    mutable std::mutex mu_;  // guards the members below
    std::string text_;
    std::map<std::string, std::optional<std::string>, std::less<>> log_when_printed_;
};

/// The HTTP layer in-process: a fresh temporary folder (with authfile/ and logs/), a fake clock,
/// the log file logs/veskora.log, a console whose text is captured, the download folder authfile/,
/// a route table with the probe route, /debug/vars (the command line "veskora -test") and the file
/// server under /file/, and two listeners on free loopback ports. Stopped and removed by the
/// destructor.
class HttpTestServer {
  public:
    HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    http::Router& router() { return router_; }
    FakeClock& clock() { return clock_; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::filesystem::path download_folder() const { return folder() / "authfile"; }
    std::uint16_t api_port() const { return api_->port(); }
    std::uint16_t download_port() const { return download_->port(); }

    /// Everything printed on the console so far.
    std::string ConsoleText() const { return printed_.Text(); }

    /// A request to the API listener.
    HttpReply Call(const std::string& method, const std::string& target, const std::string& body = {},
                   const Headers& headers = {}) const {
        return HttpCall(api_port(), method, target, body, headers);
    }

  private:
    TempDir folder_;
    FakeClock clock_;
    ConsoleCapture printed_;
    base::Console console_;
    base::Log log_;
    base::DownloadFolder downloads_;
    http::Router router_{log_, console_, clock_};
    // Declared last: stopped first.
    std::optional<RunningListener> api_;
    std::optional<RunningListener> download_;
};

}  // namespace vesk::test
