#pragma once
// The shared services of the process, built once by start-up in order and handed by reference
// to every subsystem's route registration. No globals looked up by name.
#include <filesystem>
#include <string>
#include <vector>

#include "base/background_tasks.hpp"
#include "base/clock.hpp"
#include "base/config.hpp"
#include "base/console.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "db/db.hpp"
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "http/router.hpp"
#include "shared/accounts.hpp"
#include "shared/battery_names.hpp"
#include "shared/battery_queues.hpp"
#include "shared/display.hpp"
#include "shared/lookup_tables.hpp"
#include "shared/password_parameters.hpp"
#include "shared/sessions.hpp"
#include "shared/subscriptions.hpp"
#include "shared/well_names.hpp"

namespace vesk::shared {

struct Services {
    explicit Services(const base::Clock& c = base::RealClock()) : clock(c) {}
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    const base::Clock& clock;
    base::Console console;
    base::Settings settings;
    base::Log log;
    std::filesystem::path exe_folder;  ///< the executable's folder; empty when unknown
    std::vector<std::string> cmdline;
    std::string ip_region;                ///< the IP-region file's bytes, read whole
    db::Pool main;                        ///< sqlConn: the main database
    db::Dialect dialect;                  ///< statement forms of the configured backend
    db::WellOpener wells{settings, log};  ///< opens a well's database on the configured backend
    LookupTables lookup;                  ///< parameter and month-name tables, read-only once filled
    /// How the columns whose names the battery collector matches compare them; bytes on SQLite.
    BatteryNames battery_names;
    /// The main database with its dialect, for handlers that take only that.
    db::Db main_db() { return {main, dialect}; }

    SpeUsers spe_user;                 ///< restricted logins and the cloud account each may see
    OverdueAccounts overdue_accounts;  ///< Overdue_account: logins refused after their expiry date-time
    WellNames well_names;              ///< wellNamemap with its locks and lastUpdateTime
    UserLevels user_levels;            ///< userLevelMap
    Sessions sessions;                 ///< veskUserStatMap with its lock
    PageSettings page_settings;        ///< pageSetting: display settings by user name
    /// Parameter sets of the stored password hashes other than new hashes' ones: every password check pays for them.
    PasswordParameters password_parameters;

    /// Battery runs changed: a full pass of the collector, which every change waiting for it
    /// shares. Senders never wait.
    PendingPass ch_battery_info;
    /// Rated lives changed (value 1): the collector recomputes the per-battery totals. Senders
    /// never wait: a message that finds the queue full merges into the roll-ups already waiting.
    BoundedQueue<int> ch_battery_notify{kBatteryQueueCapacity};
    base::DownloadFolder downloads;            ///< authfile in the executable's folder, set at start-up
    http::Router router{log, console, clock};  ///< the one route table of both listeners
    Subscriptions ws_subscriptions;            ///< the live WebSocket subscriptions and their timings
    /// Short tasks that handlers start after a write (declared last: destroyed first, waiting for them).
    base::BackgroundTasks tasks;
};

/// Opens the main database at start-up (initSqlPool): sets `s.dialect` from the settings, then
/// opens the main pool and pings it. On failure prints "sql open: <error>" and returns false (the
/// caller ends the process).
bool InitSqlPool(Services& s);

}  // namespace vesk::shared
