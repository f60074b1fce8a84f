/*
 * Runs the server inside the test process over a temporary folder, with its console output
 * captured. The services come either from assembly by hand, with no database, or from the real
 * start-up on a prepared database folder. Both paths then meet in Serve, which fills the router
 * and opens two listeners on it. Destruction stops the listeners and waits for the tasks before it
 * releases the services.
 */
#include "support/test_server.hpp"

#include <fstream>
#include <stdexcept>

#include "app/app.hpp"
#include "http/file_server.hpp"

namespace vesk::test {

namespace fs = std::filesystem;

TestServer::TestServer() : printed_(folder() / "logs" / "veskora.log") {
    fs::create_directories(folder() / "authfile");
    MakeServices();
    Serve();
}

TestServer::TestServer(const std::function<void(SqliteFolder&)>& prepare)
    : printed_(folder() / "logs" / "veskora.log") {
    fs::create_directories(folder() / "authfile");
    StartUp(prepare);
    Serve();
}

void TestServer::Serve() {
    // Both listeners share this one router, so the routes are registered before either is built.
    app::RegisterRoutes(services_->router, *services_);
    http::RegisterFileServer(services_->router, services_->downloads);
    api_.emplace(services_->router, services_->settings.http);
    download_.emplace(services_->router, services_->settings.http);
}

void TestServer::StartUp(const std::function<void(SqliteFolder&)>& prepare) {
    db_ = std::make_unique<SqliteFolder>();
    if (prepare) prepare(*db_);
    // prepare may already have made the main database, so CreateMain runs only when its file is
    // absent; this also covers an empty prepare.
    if (!fs::exists(db_->dir() / "WellNameInformation.db")) db_->CreateMain();
    fs::create_directories(folder() / "conf");
    {
        // The inner block closes the stream, so the settings are written out before start-up runs.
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
    // Passed as an option so that text printed during start-up is captured too and can be quoted
    // in the exception below.
    options.console_sink = [this](std::string_view text) { printed_.Printed(text); };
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
    services_->tasks.WaitAll();
    // The listeners were built on the services' router and settings, so they go first.
    api_.reset();
    download_.reset();
    services_.reset();
}

void TestServer::MakeServices() {
    services_ = std::make_unique<shared::Services>(clock_);
    services_->console.SetSink([this](std::string_view text) { printed_.Printed(text); });
    services_->exe_folder = folder();
    services_->cmdline = {"veskora", "-test"};
    OpenServerLog(services_->log, folder(), clock_);
    services_->downloads.Set(folder() / "authfile");
}

}  // namespace vesk::test
