// The floor for the database routes: the same SQL that a route runs, through SQLite's C API alone
// (no HTTP, no JSON, no pool), on the same files, by the same number of concurrent clients. Each
// request opens the well's file as the route's well pool does; the main database stays open per
// client as in the main pool. Prints requests per second and the median and p99 latency.
// Usage: vesk_sql_baseline <datadir> history <well> <index> <count> <clients> <seconds>
//        vesk_sql_baseline <datadir> getwell <index> <count> <clients> <seconds>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/db/dialect.hpp"
#include "core/db/nested_top.hpp"
#include "core/db/sqlite.hpp"
#include "wells/register_sql.hpp"
#include "wells/sql.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace db = vesk::core::db;

// Opens an existing database; without SQLITE_OPEN_CREATE a missing file is an error and not a new
// empty database. NOMUTEX drops SQLite's own locking of the connection, so two threads must not
// use one at the same time. The caller closes the result.
sqlite3* OpenFile(const std::string& path) {
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be released
        // before the throw.
        sqlite3_close_v2(conn);
        throw std::runtime_error("cannot open " + path);
    }
    sqlite3_busy_timeout(conn, 10000);
    sqlite3_exec(conn, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return conn;
}

// Runs a statement with text parameters and reads every value of every row; the number of rows.
long Run(sqlite3* conn, const std::string& sql, const std::vector<std::string>& params = {}) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(conn, sql.c_str(), static_cast<int>(sql.size()), 0, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(conn));
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] goes to position 1. SQLITE_TRANSIENT
        // makes SQLite take its own copy of the text.
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    long rows = 0;
    // Volatile, so that the compiler has to keep the additions and with them the column reads
    // whose cost is being measured.
    volatile double sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    sink = sink + static_cast<double>(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    sink = sink + sqlite3_column_double(stmt, c);
                    break;
                // Text, blobs and NULL end up here and add their length in bytes, which is 0 for
                // NULL.
                default:
                    sink = sink + sqlite3_column_bytes(stmt, c);
            }
        }
    }
    sqlite3_finalize(stmt);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv, argv + argc);
    // argc counts the program name as well: seven arguments for history make 8, six for getwell
    // make 7.
    const bool history = argc == 8 && a[2] == "history";
    if (!history && !(argc == 7 && a[2] == "getwell")) {
        std::fprintf(stderr,
                     "usage: %s <datadir> history <well> <index> <count> <clients> <seconds>\n"
                     "       %s <datadir> getwell <index> <count> <clients> <seconds>\n",
                     argv[0], argv[0]);
        return 2;
    }
    db::sqlite::Configure();
    const std::string dir = a[1];
    // Both forms end in clients and seconds, so these two are taken from the end whatever the
    // number of arguments before them.
    const int clients = std::atoi(argv[argc - 2]);
    const auto length = std::chrono::seconds(std::atoi(argv[argc - 1]));
    const db::Dialect dialect(db::Backend::kSqlite, "WellNameInformation");

    std::function<void(sqlite3*)> request;
    if (history) {
        const std::string well = dir + "/" + a[3] + ".db";
        const std::string count_sql = "SELECT COUNT(*) FROM (SELECT DISTINCT " +
                                      std::string(vesk::wells::sql::kDecodeColumns) + " FROM DECODETABLE) AS counted";
        const std::int64_t index = std::atoll(a[4].c_str());
        const std::int64_t count = std::atoll(a[5].c_str());
        // The page statement is built from the total number of distinct rows, so that total is
        // read once before the clients start. Each timed request still runs the count itself, so
        // its cost is part of the latency, but the page statement's text stays the same for the
        // whole run.
        sqlite3* probe = OpenFile(well);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(probe, count_sql.c_str(), -1, &st, nullptr);
        sqlite3_step(st);
        const std::int64_t total = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close_v2(probe);
        const db::NestedTopQuery q{vesk::wells::sql::kDecodeColumns, "DECODETABLE", vesk::wells::sql::kTimeColumn,
                                   false, vesk::wells::sql::kDecodeTieBreak};
        const std::string page_sql = db::NestedTopSql(dialect, q, db::NestedTopCounts(index, count, total));
        // Captures by value, because the strings of this block are gone by the time the threads
        // call the closure. All clients share the one closure; it only reads its captures and
        // opens a connection of its own on each call, leaving the main database unused.
        request = [=](sqlite3*) {
            sqlite3* conn = OpenFile(well);
            Run(conn, count_sql);
            Run(conn, page_sql);
            sqlite3_close_v2(conn);
        };
    } else {
        const long index = std::atol(a[3].c_str());
        const long count = std::atol(a[4].c_str());
        const std::string reg =
            "select [ID],[WELLNameSource],[WELLName],[stats],[CreateTableTime],COALESCE([IPADDR],''),"
            "COALESCE([Operator],'') from " +
            dialect.RegisterTable() + " where [stats]=1 order by [CreateTableTime] desc";
        request = [=](sqlite3* main) {
            // The register read whole, then the page's flags: each well's own file and its
            // engineering-service records.
            std::vector<std::pair<std::string, std::string>> names;
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v3(main, reg.c_str(), -1, 0, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // Column 1, the source name, is later the parameter of the service-record query;
                // column 2 names the well's file. Both are copied into strings here because
                // SQLite's pointers are valid only until the next step.
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                   reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
                // The values are dropped; the calls are there for the cost of fetching these
                // columns as text.
                sqlite3_column_text(stmt, 4);
                sqlite3_column_text(stmt, 5);
                sqlite3_column_text(stmt, 6);
            }
            sqlite3_finalize(stmt);
            // Pages are numbered from 1: index 2 with count 10 visits positions 10 to 19, and
            // fewer when the register ends earlier.
            for (long n = (index - 1) * count; n < index * count && n < static_cast<long>(names.size()); ++n) {
                sqlite3* well = OpenFile(dir + "/" + names[n].second + ".db");
                Run(well, vesk::wells::sql::kDecodedCount);
                sqlite3_close_v2(well);
                Run(main, vesk::wells::sql::kServiceRecords, {names[n].first});
            }
        };
    }

    // Guards latencies while the clients are running. Each client gathers its times in its own
    // vector and takes the lock once, after its last request, so waiting for the lock is in no
    // measured time.
    std::mutex mu;
    std::vector<double> latencies;
    // Fixed before the threads are created, so starting them and opening their main databases uses
    // up part of the period.
    const auto until = Clock::now() + length;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            // One connection per client, opened and closed by the thread that uses it, as NOMUTEX
            // requires.
            sqlite3* main = OpenFile(dir + "/WellNameInformation.db");
            std::vector<double> mine;
            // The time is checked only between requests: one that starts just before the end runs
            // to completion and is counted.
            while (Clock::now() < until) {
                const auto t0 = Clock::now();
                request(main);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            sqlite3_close_v2(main);
            std::lock_guard lock(mu);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    // After the joins no other thread touches latencies, so it is sorted and read without the
    // lock.
    for (auto& t : threads) t.join();
    std::sort(latencies.begin(), latencies.end());
    // Picks the value at position q x size, rounded down, from the sorted list: with 250 latencies
    // the median is position 125 and p99 is 247 (from 247.5). The min keeps the position inside
    // the list, and an empty list gives 0.
    const auto at = [&](double q) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(q * latencies.size()))];
    };
    std::printf("%.2f %.2fms %.2fms %zu\n", static_cast<double>(latencies.size()) / length.count(), at(0.5), at(0.99),
                latencies.size());
    return 0;
}
