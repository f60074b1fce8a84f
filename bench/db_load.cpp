// Load for the database routes and their floor, measured the same way: `clients` threads send
// requests one after the other until `seconds` have passed; each request started is waited for.
// - http: POSTs the JSON body to the route on a keep-alive loopback connection per client; an
//   answer is bad unless its status is 200 and its body holds `want`.
// - sql: the same SQL that the route runs, through SQLite's C API alone (no HTTP, no JSON, no
//   pool), on the same files. Each request opens the well's file as the route's well pool does;
//   the main database stays open per client as in the main pool.
// Prints: requests per second (requests / time until the last one ended), median and p99 latency
// in ms, requests, bad answers.
// - statements: prints the history route's two statements (count, then page) for the well as the
//   route runs them, one a line, for the sqlite3 tool.
// Usage: vesk_db_load http <port> <route> <body> <want> <clients> <seconds>
//        vesk_db_load sql <datadir> history <well> <index> <count> <clients> <seconds>
//        vesk_db_load sql <datadir> getwell <index> <count> <clients> <seconds>
//        vesk_db_load statements <datadir> history <well> <index> <count>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/dialect.hpp"
#include "db/nested_top.hpp"
#include "db/sqlite.hpp"
#include "wells/register_sql.hpp"
#include "wells/sql.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace db = vesk::db;

sqlite3* OpenFile(const std::string& path) {
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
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
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    long rows = 0;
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
                default:
                    sink = sink + sqlite3_column_bytes(stmt, c);
            }
        }
    }
    sqlite3_finalize(stmt);
    return rows;
}

// One keep-alive HTTP connection to the loopback port.
class HttpClient {
  public:
    explicit HttpClient(int port) : port_(port) {}
    ~HttpClient() { Close(); }

    // POSTs the body; true when the answer is 200 and its body holds `want`.
    bool Post(const std::string& route, const std::string& body, const std::string& want) {
        if (fd_ < 0 && !Connect()) return false;
        const std::string request = "POST /veskora/" + route +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                    "application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
            Close();
            return false;
        }
        std::string in;
        std::size_t head_end = std::string::npos;
        while ((head_end = in.find("\r\n\r\n")) == std::string::npos) {
            if (!Read(in)) return false;
        }
        const std::string head = in.substr(0, head_end);
        std::size_t length = 0;
        for (const char* name : {"Content-Length: ", "content-length: "}) {
            const auto at = head.find(name);
            if (at != std::string::npos) length = std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
        }
        while (in.size() < head_end + 4 + length) {
            if (!Read(in)) return false;
        }
        const std::string answer = in.substr(head_end + 4, length);
        return head.rfind("HTTP/1.1 200", 0) == 0 && answer.find(want) != std::string::npos;
    }

  private:
    bool Connect() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            Close();
            return false;
        }
        return true;
    }
    bool Read(std::string& in) {
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            Close();
            return false;
        }
        in.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int port_;
    int fd_ = -1;
};

int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s http <port> <route> <body> <want> <clients> <seconds>\n"
                 "       %s sql <datadir> history <well> <index> <count> <clients> <seconds>\n"
                 "       %s sql <datadir> getwell <index> <count> <clients> <seconds>\n"
                 "       %s statements <datadir> history <well> <index> <count>\n",
                 self, self, self, self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv, argv + argc);
    const bool http = argc == 8 && a[1] == "http";
    const bool statements = argc == 7 && a[1] == "statements" && a[3] == "history";
    const bool history = (argc == 9 && a[1] == "sql" && a[3] == "history") || statements;
    const bool getwell = argc == 8 && a[1] == "sql" && a[3] == "getwell";
    if (!http && !history && !getwell) return Usage(argv[0]);
    db::sqlite::Configure();
    const int clients = std::atoi(argv[argc - 2]);
    const auto length = std::chrono::seconds(std::atoi(argv[argc - 1]));
    const db::Dialect dialect(db::Backend::kSqlite, "WellNameInformation");
    const std::string dir = http ? "" : a[2];

    // One request of a client; false for a bad answer. `main` is the client's main database.
    std::function<bool(sqlite3*, HttpClient&)> request;
    if (http) {
        const std::string route = a[3], body = a[4], want = a[5];
        request = [=](sqlite3*, HttpClient& client) { return client.Post(route, body, want); };
    } else if (history) {
        const std::string well = dir + "/" + a[4] + ".db";
        const std::string count_sql = "SELECT COUNT(*) FROM (SELECT DISTINCT " +
                                      std::string(vesk::wells::sql::kDecodeColumns) + " FROM DECODETABLE) AS counted";
        const std::int64_t index = std::atoll(a[5].c_str());
        const std::int64_t count = std::atoll(a[6].c_str());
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
        if (statements) {
            std::printf("%s;\n%s;\n", count_sql.c_str(), page_sql.c_str());
            return 0;
        }
        request = [=](sqlite3*, HttpClient&) {
            sqlite3* conn = OpenFile(well);
            Run(conn, count_sql);
            Run(conn, page_sql);
            sqlite3_close_v2(conn);
            return true;
        };
    } else {
        const long index = std::atol(a[4].c_str());
        const long count = std::atol(a[5].c_str());
        const std::string reg =
            "select [ID],[WELLNameSource],[WELLName],[stats],[CreateTableTime],COALESCE([IPADDR],''),"
            "COALESCE([Operator],'') from " +
            dialect.RegisterTable() + " where [stats]=1 order by [CreateTableTime] desc";
        request = [=](sqlite3* main, HttpClient&) {
            // The register read whole, then the page's flags: each well's own file and its
            // engineering-service records.
            std::vector<std::pair<std::string, std::string>> names;
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v3(main, reg.c_str(), -1, 0, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                   reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
                sqlite3_column_text(stmt, 4);
                sqlite3_column_text(stmt, 5);
                sqlite3_column_text(stmt, 6);
            }
            sqlite3_finalize(stmt);
            for (long n = (index - 1) * count; n < index * count && n < static_cast<long>(names.size()); ++n) {
                sqlite3* well = OpenFile(dir + "/" + names[n].second + ".db");
                Run(well, vesk::wells::sql::kDecodedCount);
                sqlite3_close_v2(well);
                Run(main, vesk::wells::sql::kServiceRecords, {names[n].first});
            }
            return true;
        };
    }

    std::mutex mu;
    std::vector<double> latencies;
    std::atomic<long> bad{0};
    const auto start = Clock::now();
    const auto until = start + length;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            sqlite3* main = http ? nullptr : OpenFile(dir + "/WellNameInformation.db");
            HttpClient client(http ? std::atoi(argv[2]) : 0);
            std::vector<double> mine;
            while (Clock::now() < until) {
                const auto t0 = Clock::now();
                if (!request(main, client)) ++bad;
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            if (main) sqlite3_close_v2(main);
            std::lock_guard lock(mu);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(q * latencies.size()))];
    };
    std::printf("%.2f %.2f %.2f %zu %ld\n", static_cast<double>(latencies.size()) / elapsed, at(0.5), at(0.99),
                latencies.size(), bad.load());
    return 0;
}
