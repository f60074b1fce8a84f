/*
 * Runs HTTP listeners on threads inside the test process and captures what the console prints.
 * HttpTestServer connects the console to printed_, opens the log, registers its routes and only
 * then starts the two listeners, so that no request meets a half-filled route table.
 */
#include "support/http_test_server.hpp"

#include <stdexcept>
#include <utility>

#include "http/file_server.hpp"
#include "http/probe_routes.hpp"

namespace vesk::test {

namespace fs = std::filesystem;

RunningListener::RunningListener(const http::Router& router, const base::HttpLimits& limits)
    : listener_(router, limits) {
    // Port 0 lets the system choose a free port. The thread starts only once listening has
    // succeeded, so a throw here leaves none behind.
    if (const auto error = listener_.Listen("127.0.0.1", 0); !error.empty()) throw std::runtime_error(error);
    runner_ = std::thread([this] { listener_.Run(); });
}

void RunningListener::Stop() {
    listener_.Stop();
    // A second call, such as the destructor's after an explicit Stop(), finds the thread already
    // joined and skips the join.
    if (runner_.joinable()) runner_.join();
}

void OpenServerLog(base::Log& log, const fs::path& folder, const base::Clock& clock) {
    base::Log::Options options;
    options.folder = folder / "logs";
    options.clock = &clock;
    options.midnight_task = false;
    log.Open(options);
}

void ConsoleCapture::Printed(std::string_view text) {
    std::lock_guard lock(mu_);
    text_ += text;
    for (auto& [line, log] : log_when_printed_) {
        // Only the start of each printed text is compared: "ready" matches "ready now" but not
        // "not ready". A later match overwrites the earlier copy.
        if (text.starts_with(line)) log = ReadFile(log_file_);
    }
}

std::string ConsoleCapture::Text() const {
    std::lock_guard lock(mu_);
    return text_;
}

void ConsoleCapture::KeepLogWhenPrinted(std::string line) {
    std::lock_guard lock(mu_);
    log_when_printed_.emplace(std::move(line), std::nullopt);
}

std::optional<std::string> ConsoleCapture::LogWhenPrinted(const std::string& line) const {
    std::lock_guard lock(mu_);
    const auto it = log_when_printed_.find(line);
    return it == log_when_printed_.end() ? std::nullopt : it->second;
}

HttpTestServer::HttpTestServer() : printed_(folder() / "logs" / "veskora.log") {
    fs::create_directories(folder() / "authfile");
    console_.SetSink([this](std::string_view text) { printed_.Printed(text); });
    OpenServerLog(log_, folder(), clock_);
    downloads_.Set(download_folder());

    http::RegisterMetricsRoute(router_, {"veskora", "-test"});
    http::RegisterTestRoute(router_, console_);
    http::RegisterFileServer(router_, downloads_);
    api_.emplace(router_);
    download_.emplace(router_);
}

}  // namespace vesk::test
