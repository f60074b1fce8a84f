// The start-up sequence: configuration, built-in tables, the IP-region file, queues, session
// timings, the log, the main database and the tables every request needs, in this order.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/app.hpp"
#include "base/module_path.hpp"
#include "shared/well_names.hpp"
#include "users/page_setting_routes.hpp"
#include "users/user_info.hpp"

namespace vesk::app {
namespace {

/// The IP-region database file, in the working directory.
constexpr const char* kDbPath = "ipregion.xdb";

/// Exit code of a start-up step that ends the process.
constexpr int kStartupFailed = 1;
/// Exit code of a configuration file that cannot be read or parsed.
constexpr int kBadConfig = 2;

/// Reads a whole file; on failure returns false with the system's error text.
bool ReadWhole(const std::filesystem::path& path, std::string& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    out.clear();
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        error = std::strerror(err);
        return false;
    }
    return true;
}

/// initLog: places the log file logs/veskora.log in the executable's folder.
void InitLog(shared::Services& s, const base::ModulePath& module, bool config_found) {
    if (!module.error.empty()) {
        s.console.Println("ModulePath.GetModuleCurrentPath() failed err: " + module.error);
        if (!config_found) s.log.UseConsole(&s.console, &s.clock);
        return;
    }
    s.exe_folder = module.folder;
    s.console.Println("modelePath: " + module.folder.string());
    base::Log::Options log;
    log.folder = module.folder / "logs";
    log.source_mark = config_found;
    log.clock = &s.clock;
    s.log.Open(log);
}

}  // namespace

std::unique_ptr<shared::Services> Startup(const StartupOptions& options, int& exit_code) {
    exit_code = 0;
    const base::ModulePath module =
        options.exe_folder.empty() ? base::GetModuleCurrentPath() : base::ModulePath{options.exe_folder, {}};

    base::Config config;
    bool config_found = false;
    if (const auto file = base::Config::Find(module.folder, options.work_dir)) {
        try {
            config = base::Config::Load(*file);
            config_found = true;
        } catch (const base::ConfigError& e) {
            std::cerr << e.what() << '\n';
            exit_code = kBadConfig;
            return nullptr;
        }
    }
    base::Settings settings = base::Settings::From(config);
    settings.config_found = config_found;

    auto s = std::make_unique<shared::Services>(options.clock ? *options.clock : base::RealClock());
    if (options.console_sink) s->console.SetSink(options.console_sink);
    s->cmdline = options.args;

    // The restricted accounts and the accounts that expire.
    s->spe_user = shared::SpeUsers::FromSettings(settings);
    s->overdue_accounts = shared::OverdueAccounts::BuiltIn();

    // English month names (month_en_name).
    s->lookup.FillMonthEnName();

    // The display-settings table (pageSetting) exists empty with the services.

    // Read the IP-region file whole; the process ends when it cannot be read.
    const std::filesystem::path db_path = options.work_dir.empty() ? kDbPath : options.work_dir / kDbPath;
    std::string error;
    if (!ReadWhole(db_path, s->ip_region, error)) {
        s->console.Print("failed to load content from `" + db_path.string() + "`: " + error + "\n");
        exit_code = kStartupFailed;
        return nullptr;
    }

    // The battery queues ch_battery_info and ch_battery_notify exist empty with the services.

    // Set the session timings.
    s->sessions.SetTimings(5, std::chrono::seconds(25));

    // The well-name table is empty; its last refresh counts from now.
    s->well_names.SetLastUpdate(s->clock.Now());

    // Open the log.
    InitLog(*s, module, config_found);
    // The one download folder of exporters, the file server and the sweeper.
    if (module.error.empty()) {
        s->downloads.Set(module.folder / "authfile");
    } else {
        s->downloads.SetUnknown(module.error);
    }

    // Keep the connection settings.
    s->settings = std::move(settings);

    // Open the main database pool; it prints its own failure.
    if (!shared::InitSqlPool(*s)) {
        exit_code = kStartupFailed;
        return nullptr;
    }
    // The battery collector matches well names and codes as the columns it compares them with do.
    const bool sql_server = s->dialect.backend() == db::Backend::kSqlServer;
    if (sql_server) s->battery_names = shared::ReadBatteryNames(s->main, s->log);

    // Fill the well-name table from the well register.
    if (const auto err = shared::InitWellnamesMap(*s)) {
        s->log.Info("initWellnamesMap err:", *err);
        exit_code = kStartupFailed;
        return nullptr;
    }

    // Fill the parameter tables: Chinese names, Chinese units, English names, English units.
    s->lookup.FillWellParaNameMap();
    s->lookup.FillWellParaUnitMap();
    s->lookup.FillWellParaNameMapEn();
    s->lookup.FillWellParaUnitMapEn();

    // Fill the role levels (userLevelMap).
    s->user_levels.Fill();

    // Load every user's display settings (sync_page_setting), user names matching as the settings
    // table compares them; a failure leaves the table empty.
    if (sql_server) s->page_settings.SetNameComparison(db::ReadNameComparison(s->main, s->log, "page_setting", "user"));
    users::SyncPageSetting(s->main, s->page_settings);
    // The parameter sets of the stored password hashes, which every password check pays for; a
    // failure leaves only the current parameters.
    users::ReadPasswordParameters(s->password_parameters, s->main, s->log);

    // Empty the session table (veskUserStatMap); user names match as the accounts table compares them.
    s->sessions.Reset(sql_server ? db::ReadNameComparison(s->main, s->log, "userinfo", "username")
                                 : db::NameComparison());

    return s;
}

}  // namespace vesk::app
