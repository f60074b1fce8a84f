#include "support/test_server.hpp"

#include <stdlib.h>

#include <stdexcept>

#include "app/app.hpp"
#include "core/http/file_server.hpp"

namespace vesk::test {

namespace fs = std::filesystem;

namespace {
fs::path MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vesk-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}
}  // namespace

TempFolder::TempFolder() : path_(MakeTempFolder()) {}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

TestServer::TestServer() : folder_(MakeTempFolder()) {
    fs::create_directories(folder_ / "authfile");
    MakeServices();
    app::RegisterRoutes(services_->router, *services_);
    core::http::RegisterFileServer(services_->router, services_->downloads);
    StartListeners();
}

TestServer::~TestServer() {
    api_->Stop();
    download_->Stop();
    if (api_thread_.joinable()) api_thread_.join();
    if (download_thread_.joinable()) download_thread_.join();
    api_.reset();
    download_.reset();
    services_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void TestServer::MakeServices() {
    services_ = std::make_unique<core::Services>(clock_);
    services_->console.SetSink([this](std::string_view text) {
        std::lock_guard lock(console_mu_);
        console_text_ += text;
    });
    services_->exe_folder = folder_;
    services_->cmdline = {"veskora", "-test"};
    core::Log::Options log_options;
    log_options.folder = folder_ / "logs";
    log_options.clock = &clock_;
    log_options.midnight_task = false;
    services_->log.Open(log_options);
    services_->downloads.Set(folder_ / "authfile");
}

void TestServer::StartListeners() {
    api_ = std::make_unique<core::http::Listener>(services_->router);
    download_ = std::make_unique<core::http::Listener>(services_->router);
    for (auto* listener : {api_.get(), download_.get()}) {
        if (const auto error = listener->Listen("127.0.0.1", 0); !error.empty()) throw std::runtime_error(error);
    }
    api_port_ = api_->Port();
    download_port_ = download_->Port();
    api_thread_ = std::thread([this] { api_->Run(); });
    download_thread_ = std::thread([this] { download_->Run(); });
}

std::string TestServer::ConsoleText() const {
    std::lock_guard lock(console_mu_);
    return console_text_;
}

}  // namespace vesk::test
