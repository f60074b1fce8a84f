#include "support/test_server.hpp"

#include <fstream>
#include <stdexcept>

#include "app/app.hpp"
#include "http/file_server.hpp"

namespace vesk::test {

namespace fs = std::filesystem;

TestServer::TestServer() {
    fs::create_directories(folder() / "authfile");
    MakeServices();
    Serve();
}

TestServer::TestServer(const std::function<void(SqliteFolder&)>& prepare) {
    fs::create_directories(folder() / "authfile");
    StartUp(prepare);
    Serve();
}

void TestServer::Serve() {
    app::RegisterRoutes(services_->router, *services_);
    http::RegisterFileServer(services_->router, services_->downloads);
    StartListeners();
}

void TestServer::StartUp(const std::function<void(SqliteFolder&)>& prepare) {
    db_ = std::make_unique<SqliteFolder>();
    if (prepare) prepare(*db_);
    if (!fs::exists(db_->dir() / "WellNameInformation.db")) db_->CreateMain();
    fs::create_directories(folder() / "conf");
    {
        std::ofstream conf(folder() / "conf" / "app.conf");
        const base::Settings st = db_->Settings();
        conf << "[prod]\nbackend = " << st.backend
             << "\ndatabase = WellNameInformation\ndatadir = " << db_->dir().string() << "\n";
        if (st.backend == "sqlserver") {
            conf << "server = " << st.server << "\nport = " << st.port << "\nuser = " << st.user
                 << "\npassword = " << st.password << "\n";
        }
    }
    std::ofstream(folder() / "ipregion.xdb").close();  // an empty region file is accepted

    app::StartupOptions options;
    options.args = {"veskora", "-test"};
    options.work_dir = folder();
    options.exe_folder = folder();
    options.clock = &clock_;
    options.console_sink = [this](std::string_view text) { Printed(text); };
    int exit_code = 0;
    services_ = app::Startup(options, exit_code);
    if (!services_) {
        throw std::runtime_error("start-up ended with exit code " + std::to_string(exit_code) + ": " + ConsoleText());
    }
}

TestServer::~TestServer() {
    services_->ws_subscriptions.EndAll();
    api_->Stop();
    download_->Stop();
    if (api_thread_.joinable()) api_thread_.join();
    if (download_thread_.joinable()) download_thread_.join();
    services_->tasks.WaitAll();
    api_.reset();
    download_.reset();
    services_.reset();
}

void TestServer::MakeServices() {
    services_ = std::make_unique<shared::Services>(clock_);
    services_->console.SetSink([this](std::string_view text) { Printed(text); });
    services_->exe_folder = folder();
    services_->cmdline = {"veskora", "-test"};
    base::Log::Options log_options;
    log_options.folder = folder() / "logs";
    log_options.clock = &clock_;
    log_options.midnight_task = false;
    services_->log.Open(log_options);
    services_->downloads.Set(folder() / "authfile");
}

void TestServer::StartListeners() {
    api_ = std::make_unique<http::Listener>(services_->router, services_->settings.http);
    download_ = std::make_unique<http::Listener>(services_->router, services_->settings.http);
    for (auto* listener : {api_.get(), download_.get()}) {
        if (const auto error = listener->Listen("127.0.0.1", 0); !error.empty()) throw std::runtime_error(error);
    }
    api_port_ = api_->Port();
    download_port_ = download_->Port();
    api_thread_ = std::thread([this] { api_->Run(); });
    download_thread_ = std::thread([this] { download_->Run(); });
}

void TestServer::Printed(std::string_view text) {
    std::lock_guard lock(console_mu_);
    console_text_ += text;
    for (auto& [line, log] : log_when_printed_) {
        if (text.starts_with(line)) log = ReadFile(folder() / "logs" / "veskora.log");
    }
}

std::string TestServer::ConsoleText() const {
    std::lock_guard lock(console_mu_);
    return console_text_;
}

void TestServer::KeepLogWhenPrinted(std::string line) {
    std::lock_guard lock(console_mu_);
    log_when_printed_.emplace(std::move(line), std::nullopt);
}

std::optional<std::string> TestServer::LogWhenPrinted(const std::string& line) const {
    std::lock_guard lock(console_mu_);
    const auto it = log_when_printed_.find(line);
    return it == log_when_printed_.end() ? std::nullopt : it->second;
}

}  // namespace vesk::test
