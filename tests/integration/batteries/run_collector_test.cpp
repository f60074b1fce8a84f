// The run collector over real SQLite files: the server's start-up on a main database with the
// register and change records, and the wells' own databases.
#include "batteries/run_collector.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/deps.hpp"
#include "batteries/collector.hpp"
#include "db/db.hpp"
#include "shared/services.hpp"
#include "shared/sessions.hpp"
#include "support/sqlite_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_server.hpp"

namespace vesk::batteries {
namespace {

namespace fs = std::filesystem;

/// The rows a query gives, each as its columns' texts joined by "|" (NULL as "NULL").
std::vector<std::string> Select(const fs::path& file, const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& columns : test::QueryRows(file, sql)) {
        std::string row;
        for (std::size_t c = 0; c < columns.size(); ++c) row += (c ? "|" : "") + columns[c];
        out.push_back(std::move(row));
    }
    return out;
}

std::string Quoted(const char* text) { return text ? "'" + std::string(text) + "'" : "NULL"; }

/// A change record: `in` put in and `out` taken out of the instrument (nullptr for none).
std::string Change(const char* well, const char* time, const char* in, const char* out = nullptr,
                   const char* sid = "S100", const char* iid = "I7") {
    return "INSERT INTO BATTERYRECORD ([6700], [6703], [6704], [6705], [6707], [6711]) VALUES (" + Quoted(well) + ", " +
           Quoted(time) + ", " + Quoted(sid) + ", " + Quoted(iid) + ", " + Quoted(in) + ", " + Quoted(out) + ");\n";
}

/// Decoded rows of a well at these times.
std::string Stamps(std::initializer_list<const char*> times) {
    std::string sql;
    for (const char* t : times) {
        sql +=
            "INSERT INTO DECODETABLE ([4301], [4303], [4304], [4305], [4306], [4307], [4311]) VALUES ('N-1', 1000, " +
            Quoted(t) + ", 1, 2.5, 0.5, 0);\n";
    }
    return sql;
}

/// A construction-log row.
std::string LogRow(const char* time, const char* state, const char* tools = "伽马,上悬挂") {
    return "INSERT INTO EQUIPMENTRECORDS ([5203], [5213], [5219]) VALUES (" + Quoted(state) + ", " + Quoted(tools) +
           ", " + Quoted(time) + ");\n";
}

/// A run row already stored: op_flag 0 collector row, 1 user row, 2 removal mark.
std::string StoredRun(const char* well, const char* code, int op_flag, const char* bt = "2024-06-01 08:00:00") {
    return "INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag, b_life) VALUES (" +
           Quoted(well) + ", 'S1', 'I1', " + Quoted(code) + ", " + Quoted(bt) + ", '', 1, " + std::to_string(op_flag) +
           ", 200);\n";
}

/// A run's seconds as reading its own windows gives them, a statement for each: the well's decoded
/// stamps strictly between its start and its end, then the construction log's rows from one bound
/// to the other, each window compared by the database. The collector, which reads each source once
/// for all runs, must give every run the same.
class WindowReference {
  public:
    WindowReference(db::Pool& well, const db::Dialect& dialect) : well_(well), dialect_(dialect) {}

    std::int64_t Seconds(const std::string& bt, const std::string& et) {
        std::string sql = "select distinct [4304] from [DECODETABLE] where [4304] is not null and [4304]>?";
        db::Params params{dialect_.DateTimeParam(bt)};
        if (!et.empty()) {
            sql += " and [4304]<?";
            params.emplace_back(dialect_.DateTimeParam(et));
        }
        auto rows = well_.QueryAll(sql + " order by [4304]", params);
        std::int64_t seconds = 0;
        std::optional<UsableTimes::Instant> last;
        while (rows.Next()) {
            std::optional<UsableTimes::Instant> stamp;
            try {
                stamp = times_.Of(rows.DateTime(0));
            } catch (const db::Error&) {
                continue;
            }
            if (!stamp) continue;
            if (!last) {
                seconds += Trip(bt, stamp->text);
            } else if (const std::int64_t gap = stamp->epoch - last->epoch; gap < kGapSeconds) {
                seconds += gap;
            } else {
                seconds += Trip(last->text, stamp->text);
            }
            last = std::move(stamp);
        }
        if (last) seconds += Trip(last->text, et);
        return seconds;
    }

  private:
    std::int64_t Trip(const std::string& from, const std::string& to) {
        const auto known = trips_.find({from, to});
        if (known != trips_.end()) return known->second;
        std::string sql =
            "select COALESCE([5203],''),COALESCE([5219],'') from [EQUIPMENTRECORDS] where COALESCE([5203],'')<>'' "
            "and COALESCE([5219],'')<>'' and [5219]>=?";
        db::Params params{db::Dialect::DateTimeBound(from)};
        if (!to.empty()) {
            sql += " and [5219]<=?";
            params.emplace_back(db::Dialect::DateTimeBound(to));
        }
        auto rows = well_.QueryAll(sql + " order by [5219],[ID]", params);
        std::int64_t seconds = 0;
        std::string state;
        std::int64_t at = 0;
        while (rows.Next()) {
            std::string row_state = rows.Text(0);
            const auto usable = times_.Of(rows.DateTime(1));
            if (!usable) continue;
            if (state == "下钻" || state == "起钻") seconds += usable->epoch - at;
            state = std::move(row_state);
            at = usable->epoch;
        }
        return trips_[{from, to}] = seconds;
    }

    db::Pool& well_;
    const db::Dialect& dialect_;
    UsableTimes times_;
    std::map<std::pair<std::string, std::string>, std::int64_t> trips_;
};

constexpr const char* kRuns =
    "SELECT wellname, sid, iid, b_code, bt, et, use_t, op_flag, b_life FROM analysis_battery_well "
    "ORDER BY wellname, b_code, ID";

class RunCollector : public ::testing::Test {
  protected:
    /// The server over the register seed plus `main_sql`, and W1's database db_w1 made from `well_sql`.
    void Start(const std::string& main_sql, const std::string& well_sql) {
        server_ = std::make_unique<test::TestServer>([&](test::SqliteFolder& db) {
            const auto main = db.CreateMain("batteries/register");
            if (!main_sql.empty()) test::ExecSqlite(main, main_sql);
            const auto well = db.CreateWell("db_w1");
            if (!well_sql.empty()) test::ExecSqlite(well, well_sql);
        });
    }
    /// The fixture of W1: two runs, B1 closed and B2 open.
    void StartW1(const std::string& more_main_sql = {}) {
        Start(test::ReadFile(test::SourcePath("tests/data/batteries/changes.sql")) + more_main_sql,
              test::ReadFile(test::SourcePath("tests/data/batteries/well_w1.sql")));
    }
    void Pass() { Collector(app::BatteriesDeps(server_->services()), server_->clock()).FullPass(); }
    fs::path MainDb() const { return server_->db().dir() / "WellNameInformation.db"; }
    std::vector<std::string> Runs(const char* sql = kRuns) const { return Select(MainDb(), sql); }
    std::string LogText() const { return test::ReadFile(server_->folder() / "logs" / "veskora.log"); }
    /// A run change through the real server by a user with a live session; the answer's body.
    std::string ChangeRuns(const std::string& route, nlohmann::json body) {
        auto stat = std::make_shared<shared::VeskUserStat>();
        stat->Uuid = shared::GetUuid();
        stat->Username = "op";
        stat->RefreshTime = server_->clock().Now();
        stat->ExpireTime = stat->RefreshTime + server_->services().sessions.ExpireTimeSpan();
        stat->UserRole = "部门成员";
        server_->services().sessions.Put(stat);
        body["opuser"] = "op";
        body["opuser_uuid"] = stat->Uuid;
        return server_->Call("POST", "/veskora/" + route, body.dump()).body;
    }
    /// The passes that wait, as the collector's loop takes them.
    void WaitingPasses() {
        Collector collector(app::BatteriesDeps(server_->services()), server_->clock());
        while (collector.Step()) {
        }
    }

    std::unique_ptr<test::TestServer> server_;
};

const std::vector<std::string> kW1Runs = {
    "W1|S100|I7|B1|2024-07-01 08:00:00|2024-07-02 08:00:00|5.3333335|0|220.0",
    "W1|S100|I7|B2|2024-07-02 08:00:00||0.5|0|220.0",
};

TEST_F(RunCollector, FirstPassAtStartUp) {
    StartW1();
    Collector collector(app::BatteriesDeps(server_->services()), server_->clock());
    std::jthread task([&collector](std::stop_token stop) { collector.Run(stop); });
    task.request_stop();  // the start-up pass runs all the same
    task.join();

    EXPECT_NE(server_->ConsoleText().find("battery collect begin\nbattery collect end\n"), std::string::npos)
        << server_->ConsoleText();
    EXPECT_EQ(Runs("SELECT wellname, sid, iid, b_code, bt, et, use_t, op_flag, ClOUDACCOUNT, service_type, b_life "
                   "FROM analysis_battery_well ORDER BY b_code"),
              (std::vector<std::string>{
                  "W1|S100|I7|B1|2024-07-01 08:00:00|2024-07-02 08:00:00|5.3333335|0|C1|1|220.0",
                  "W1|S100|I7|B2|2024-07-02 08:00:00||0.5|0|C1|1|220.0",
              }));
    const std::string log = LogText();
    EXPECT_NE(log.find(R"(wellname:{"b_id":"","b_code":"B1","sid":"S100","iid":"I7","uset":0,)"
                       R"("bt":"2024-07-01 08:00:00","et":"2024-07-02 08:00:00","flag":0,"wellname":"W1",)"
                       R"("Cloud_account":"C1","service_type":1,"b_life":0} )"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("wellname:W1 ust 5.3333335\n"), std::string::npos) << log;
    EXPECT_NE(log.find("wellname:W1 ust 0.5\n"), std::string::npos) << log;

    // A second pass replaces the rows with the same runs: nothing doubles.
    Pass();
    EXPECT_EQ(Runs(), kW1Runs);
}

TEST_F(RunCollector, Variants) {
    const struct {
        const char* name;
        std::string main_sql;
        std::string well_sql;
        std::vector<std::string> runs;
        std::vector<const char*> logged;
    } cases[] = {
        {"stamps 10799 s apart count whole",
         Change("W1", "2024-07-01 08:00:00", "B1"),
         Stamps({"2024-07-01 09:00:00", "2024-07-01 11:59:59"}),
         {"W1|S100|I7|B1|2024-07-01 08:00:00||2.9997222|0|0.0"},
         {}},
        {"stamps 10800 s apart count the trip time between them only",
         Change("W1", "2024-07-01 08:00:00", "B1"),
         Stamps({"2024-07-01 09:00:00", "2024-07-01 12:00:00"}) + LogRow("2024-07-01 10:00:00", "下钻") +
             LogRow("2024-07-01 10:30:00", "其他") + LogRow("2024-07-01 12:00:00", "起钻"),
         {"W1|S100|I7|B1|2024-07-01 08:00:00||0.5|0|220.0"},
         {}},
        {"a 3-second run is dropped, a 4-second run stored",
         Change("W1", "2024-07-01 08:00:00", "B1") + Change("W1", "2024-07-01 10:00:00", "B2", "B1"),
         Stamps({"2024-07-01 09:00:00", "2024-07-01 09:00:03", "2024-07-01 11:00:00", "2024-07-01 11:00:04"}),
         {"W1|S100|I7|B2|2024-07-01 10:00:00||0.0011111111|0|0.0"},
         {"wellname:W1 ust 0.00083333335\n"}},
        {"a code put in before and after the cut-off starts at its first record",
         Change("W1", "2024-06-20 08:00:00", "B1", nullptr, "S50", "I5") + Change("W1", "2024-07-01 08:00:00", "B1"),
         Stamps({"2024-06-21 09:00:00", "2024-06-21 09:30:00"}),
         {"W1|S50|I5|B1|2024-06-20 08:00:00||0.5|0|0.0"},
         {}},
        {"a code put in only before the cut-off loses its row; a well without later records keeps its rows",
         Change("W1", "2024-06-20 08:00:00", "B5") + Change("W1", "2024-07-01 08:00:00", "B1") +
             Change("W3", "2024-06-01 08:00:00", "B7") + StoredRun("W1", "B5", 0) + StoredRun("W3", "B7", 0),
         Stamps({"2024-07-01 09:00:00", "2024-07-01 09:30:00"}),
         {"W1|S100|I7|B1|2024-07-01 08:00:00||0.5|0|0.0", "W3|S1|I1|B7|2024-06-01 08:00:00||1.0|0|200.0"},
         {}},
        {"a well absent from the register or without a database name loses its collector rows",
         Change("W2", "2024-07-01 08:00:00", "B3") + Change("W4", "2024-07-01 08:00:00", "B4") +
             StoredRun("W2", "B3", 0) + StoredRun("W4", "B4", 0) + StoredRun("W4", "B6", 1),
         {},
         {"W4|S1|I1|B6|2024-06-01 08:00:00||1.0|1|200.0"},
         {"no wellname:W2\n", "no wellname:W4\n"}},
        {"the later of two removals ends a run; a removal before the start leaves it open",
         Change("W1", "2024-07-01 08:00:00", "B1") + Change("W1", "2024-07-03 08:00:00", nullptr, "B1") +
             Change("W1", "2024-07-02 08:00:00", nullptr, "B1") + Change("W1", "2024-07-05 08:00:00", "B2") +
             Change("W1", "2024-07-04 08:00:00", nullptr, "B2"),
         Stamps({"2024-07-01 09:00:00", "2024-07-01 09:30:00", "2024-07-05 09:00:00", "2024-07-05 09:30:00"}),
         {"W1|S100|I7|B1|2024-07-01 08:00:00|2024-07-03 08:00:00|0.5|0|0.0",
          "W1|S100|I7|B2|2024-07-05 08:00:00||0.5|0|0.0"},
         {}},
        // The SQLite driver reads a short text of a date-time column as a date at midnight, so a stamp
        // can be unusable here only by naming no date-time.
        {"stamps naming no date-time and a log time of 12 characters add nothing and are not the previous row",
         Change("W1", "2024-07-01 08:00:00", "B1"),
         Stamps({"2024-07-01 09:00:00", "2024-07-01 10:00:00", "2024-13-45 10:00:00", "abc"}) +
             LogRow("2024-07-01 11:00:00", "下钻") + LogRow("2024-07-02 0", "钻进") +
             LogRow("2024-07-02 00:30:00", "钻进"),
         {"W1|S100|I7|B1|2024-07-01 08:00:00||14.5|0|0.0"},
         {}},
        {"the tool combination gives the rated life",
         Change("W1", "2024-07-01 08:00:00", "B1") + Change("W1", "2024-07-02 08:00:00", "B2", "B1") +
             Change("W1", "2024-07-03 08:00:00", "B3", "B2") + Change("W1", "2024-07-04 08:00:00", "B4", "B3"),
         Stamps({"2024-07-01 09:00:00", "2024-07-01 09:30:00", "2024-07-02 09:00:00", "2024-07-02 09:30:00",
                 "2024-07-03 09:00:00", "2024-07-03 09:30:00", "2024-07-04 09:00:00", "2024-07-04 09:30:00"}) +
             LogRow("2024-07-01 08:30:00", "其他", "伽马,下座键,上悬挂") +
             LogRow("2024-07-02 08:30:00", "其他", "伽马+上悬挂") + LogRow("2024-07-03 08:30:00", "其他", "上悬挂") +
             LogRow("2024-07-04 08:30:00", "其他", "伽马"),
         {"W1|S100|I7|B1|2024-07-01 08:00:00|2024-07-02 08:00:00|0.5|0|180.0",
          "W1|S100|I7|B2|2024-07-02 08:00:00|2024-07-03 08:00:00|0.5|0|220.0",
          "W1|S100|I7|B3|2024-07-03 08:00:00|2024-07-04 08:00:00|0.5|0|250.0",
          "W1|S100|I7|B4|2024-07-04 08:00:00||0.5|0|200.0"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SQL Server's DATETIME column cannot hold a text that names no date-time.
        if (test::OnTds() && std::string_view(c.name).starts_with("stamps naming no date-time")) continue;
        Start(c.main_sql, c.well_sql);
        Pass();
        EXPECT_EQ(Runs(), c.runs);
        const std::string log = LogText();
        for (const char* line : c.logged) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_EQ(log.find("collect_well_nb err:"), std::string::npos) << log;
        server_.reset();
    }
}

TEST_F(RunCollector, StartsAndEndsFromEveryRecordOfTheWell) {
    const struct {
        const char* name;
        std::string main_sql;
        std::vector<std::string> runs;
    } cases[] = {
        {"a put-in that cannot be read is passed over",
         Change("W1", "2024-07-01 08:00:00", "B1", nullptr, nullptr) + Change("W1", "2024-07-01 08:30:00", "B1"),
         {"W1|S100|I7|B1|2024-07-01 08:30:00||0.5|0|0.0"}},
        {"records of another well neither start nor end a run",
         Change("W3", "2024-06-20 08:00:00", "B1", nullptr, "S3", "I3") + Change("W1", "2024-07-01 08:00:00", "B1") +
             Change("W3", "2024-07-02 08:00:00", nullptr, "B1"),
         {"W1|S100|I7|B1|2024-07-01 08:00:00||0.5|0|0.0"}},
        {"the removal of another code does not end a run",
         Change("W1", "2024-07-01 08:00:00", "B1") + Change("W1", "2024-07-01 10:00:00", "B2", "B9"),
         {"W1|S100|I7|B1|2024-07-01 08:00:00||0.5|0|0.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.main_sql, Stamps({"2024-07-01 09:00:00", "2024-07-01 09:30:00"}));
        Pass();
        EXPECT_EQ(Runs("SELECT wellname, sid, iid, b_code, bt, et, use_t, op_flag, b_life FROM analysis_battery_well "
                       "WHERE b_code = 'B1'"),
                  c.runs);
        EXPECT_EQ(LogText().find("collect_well_nb err:"), std::string::npos);
        server_.reset();
    }
}

// More runs in one well than one statement of the well's reads takes.
TEST_F(RunCollector, AWellOfManyRuns) {
    constexpr int kRuns = 450;
    const std::string base = "2024-07-01 00:00:00";
    const auto at = [&](int run, int minutes) { return test::TimePlus(base, run * 3600LL + minutes * 60LL); };
    const auto code = [](int run) {
        return "C" + std::string(run < 10 ? "00" : run < 100 ? "0" : "") + std::to_string(run);
    };
    // Run k: put in at k:00 and taken out at k+1:00; one run in three without stamps, the others
    // stamped at :10 and :40, running in at :45 and drilling at :50.
    const std::string changes =
        test::InsertRows("BATTERYRECORD ([6700], [6703], [6704], [6705], [6707], [6711])", kRuns, [&](int k) {
            return "('W1', '" + at(k, 0) + "', 'S100', 'I7', '" + code(k) + "', " +
                   (k ? "'" + code(k - 1) + "'" : std::string("NULL")) + ")";
        });
    std::vector<int> stamped;
    for (int k = 0; k < kRuns; ++k) {
        if (k % 3 != 2) stamped.push_back(k);
    }
    const std::string stamps = test::InsertRows(
        "DECODETABLE ([4301], [4303], [4304], [4305], [4306], [4307], [4311])", static_cast<int>(stamped.size()) * 2,
        [&](int i) { return "('N-1', 1000, '" + at(stamped[i / 2], i % 2 ? 40 : 10) + "', 1, 2.5, 0.5, 0)"; });
    const std::string log = test::InsertRows("EQUIPMENTRECORDS ([5203], [5213], [5219])", kRuns * 2, [&](int i) {
        return std::string(i % 2 ? "('钻进'" : "('下钻'") + ", '伽马,上悬挂', '" + at(i / 2, i % 2 ? 50 : 45) + "')";
    });
    Start(changes, stamps + log);
    Pass();

    // Each stamped run: 30 minutes between its stamps and 5 running in after them; its tools from
    // the log row before its last stamp (none for the first).
    std::vector<std::string> expected;
    for (const int k : stamped) {
        expected.push_back("W1|S100|I7|" + code(k) + "|" + at(k, 0) + "|" + (k + 1 < kRuns ? at(k + 1, 0) : "") +
                           "|0.5833333|0|" + (k ? "220.0" : "0.0"));
    }
    EXPECT_EQ(Runs(), expected);
    EXPECT_EQ(LogText().find("collect_well_nb err:"), std::string::npos);
}

// Runs that overlap, open and closed, over one well's stamps: each run takes the stamps strictly
// between its start and end as the database compares them, fractions of a second included, and
// the construction-log rows from its first to its last bound.
TEST_F(RunCollector, OverlappingRunsOfOneWell) {
    const std::string changes =
        Change("W1", "2024-07-01 08:00:00", "B1") + Change("W1", "2024-07-01 09:00:00", "B2") +
        Change("W1", "2024-07-01 09:00:00", "B6") + Change("W1", "2024-07-01 10:00:00", "B3", "B6") +
        Change("W1", "2024-07-01 11:00:00", "B4") + Change("W1", "2024-07-01 13:00:00", nullptr, "B2") +
        Change("W1", "2024-07-01 16:00:00", "B7") + Change("W1", "2024-07-01 17:00:00", nullptr, "B7") +
        Change("W1", "2024-07-01 18:00:00", nullptr, "B4") + Change("W1", "2024-07-01 20:00:00", "B5");
    const std::string stamps =
        Stamps({"2024-07-01 09:00:00", "2024-07-01 09:00:00.500", "2024-07-01 09:30:00.250", "2024-07-01 09:30:00.750",
                "2024-07-01 10:00:00", "2024-07-01 11:00:00.997", "2024-07-01 12:00:00", "2024-07-01 15:00:00",
                "2024-07-01 15:20:00.500", "2024-07-01 20:30:00", "2024-07-01 21:00:00"});
    // Two rows at 22:00: the one stored first comes first.
    const std::string log = LogRow("2024-07-01 08:30:00", "下钻") + LogRow("2024-07-01 09:00:00", "钻进") +
                            LogRow("2024-07-01 12:30:00", "起钻") + LogRow("2024-07-01 13:00:00", "下钻") +
                            LogRow("2024-07-01 14:00:00", "钻进") + LogRow("2024-07-01 18:00:00", "下钻") +
                            LogRow("2024-07-01 19:00:00", "钻进") + LogRow("2024-07-01 21:30:00", "起钻") +
                            LogRow("2024-07-01 22:00:00", "其他") + LogRow("2024-07-01 22:00:00", "下钻") +
                            LogRow("2024-07-01 23:00:00", "其他");
    Start(changes, stamps + log);
    Pass();

    // Seconds by hand: from the start to the first stamp, across a gap of 3 hours or more, and from
    // the last stamp to the end the trip time counts (the log's 12:00-15:00 gives 5400 s, its
    // 15:20-20:30 3600 s, 21:00 to its end 5400 s); between nearer stamps their distance.
    const struct {
        const char* code;
        const char* et;
        std::int64_t seconds;
    } expected[] = {
        // 09:00 to 21:00 less the two gaps (13800 s), the trips before 09:00 (1800 s), in the two
        // gaps (9000 s) and after 21:00 (5400 s).
        {"B1", "", 30000},
        // Not the stamp at its start; the one half a second later, then to 12:00 (10800 s), and
        // the trip from 12:30 to its end at 13:00 (1800 s).
        {"B2", "2024-07-01 13:00:00", 12600},
        // 11:00:00.997 to 21:00 less the two gaps (6600 s) and the trips in and after them.
        {"B3", "", 21000},
        // 11:00:00.997 to 12:00 and 15:00 to 15:20 (4800 s), the trip in the gap (5400 s); the
        // row at its end (18:00) counts nothing.
        {"B4", "2024-07-01 18:00:00", 10200},
        {"B5", "", 7200},
        // 09:00:00.500 to 09:30:00.750; not the stamp at its end.
        {"B6", "2024-07-01 10:00:00", 1800},
        // B7 has no stamp between 16:00 and 17:00: 0 hours, not stored.
    };
    const auto rows = Runs("SELECT b_code, et, use_t, b_life FROM analysis_battery_well ORDER BY b_code");
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].code);
        const std::string prefix = std::string(expected[i].code) + "|" + expected[i].et + "|";
        ASSERT_EQ(rows[i].substr(0, prefix.size()), prefix) << rows[i];
        const std::string rest = rows[i].substr(prefix.size());
        EXPECT_EQ(std::stof(rest.substr(0, rest.find('|'))), static_cast<float>(expected[i].seconds) / 3600.0f)
            << rows[i];
        EXPECT_EQ(rest.substr(rest.find('|') + 1), "220.0");
    }
    EXPECT_EQ(LogText().find("collect_well_nb err:"), std::string::npos);
}

// A well of more runs than one read of its stamps takes, open and closed over one another, with
// stamps a fraction of a second apart and gaps of 3 hours and more (on SQLite also stamps and log
// times stored in other forms and classes): each run has the hours that its own windows give.
TEST_F(RunCollector, ManyOverlappingRunsAsTheirOwnWindowsGiveThem) {
    std::mt19937 random(7);
    const auto pick = [&](std::uint32_t n) { return static_cast<long long>(random() % n); };
    const std::string base = "2024-07-01 00:00:00";
    const char* fractions[] = {"", ".250", ".500", ".997"};
    std::vector<std::string> whole;   // each stamp's time in whole seconds
    std::vector<std::string> stamps;  // as inserted
    long long t = 0;
    for (int i = 0; i < 600; ++i) {
        const auto r = pick(100);
        t += r < 4 ? 10800 + (r < 2 ? 0 : pick(20000)) : r < 14 ? 0 : 1 + pick(1800);
        whole.push_back(test::TimePlus(base, t));
        stamps.push_back("'" + whole.back() + fractions[pick(4)] + "'");
    }
    stamps.emplace_back("NULL");
    std::vector<std::pair<std::string, std::string>> log;  // state and time, as inserted
    const char* states[] = {"'下钻'", "'起钻'", "'钻进'", "'其他'"};
    for (int i = 0; i < 300; ++i) {
        log.emplace_back(states[pick(4)], i % 10 == 9 ? log.back().second : "'" + test::TimePlus(base, pick(t)) + "'");
    }
    log.emplace_back("'下钻'", "NULL");
    log.emplace_back("NULL", "'2024-07-02 00:00:00'");
    if (!test::OnTds()) {
        // SQLite compares these as stored: a text with "T" after every text of its day, a number
        // before every text, bytes after them all.
        for (const char* stamp :
             {"'2024-07-02T10:00:00'", "'2024-07-03'", "20240702", "CAST('2024-07-02 11:00:00' AS BLOB)"}) {
            stamps.emplace_back(stamp);
        }
        log.emplace_back("'下钻'", "'2024-07-02T12:00:00'");
        log.emplace_back("'起钻'", "'2024-07-02 1'");
        log.emplace_back("'下钻'", "20240702");
    }
    struct Run {
        std::string code, bt, et;
    };
    std::vector<Run> runs;
    std::string changes;
    for (int k = 0; k < 220; ++k) {
        Run run{"C" + std::to_string(1000 + k).substr(1),
                k % 10 == 0 ? whole[pick(600)] : test::TimePlus(base, pick(t)), ""};
        if (pick(5) < 2) run.et = k % 10 == 1 ? whole.back() : test::TimePlus(run.bt, 600 + pick(100000));
        changes += Change("W1", run.bt.c_str(), run.code.c_str());
        if (!run.et.empty()) changes += Change("W1", run.et.c_str(), nullptr, run.code.c_str());
        runs.push_back(std::move(run));
    }
    Start(changes,
          test::InsertRows("DECODETABLE ([4301], [4303], [4304], [4305], [4306], [4307], [4311])",
                           static_cast<int>(stamps.size()),
                           [&](int i) { return "('N-1', 1000, " + stamps[i] + ", 1, 2.5, 0.5, 0)"; }) +
              test::InsertRows("EQUIPMENTRECORDS ([5203], [5213], [5219])", static_cast<int>(log.size()),
                               [&](int i) { return "(" + log[i].first + ", '伽马', " + log[i].second + ")"; }));
    Pass();
    ASSERT_EQ(LogText().find("collect_well_nb err:"), std::string::npos);

    const auto well = server_->services().wells.Open("db_w1");
    WindowReference reference(*well, server_->services().dialect);
    std::vector<std::tuple<std::string, std::string, std::string, float>> expected;
    for (const auto& run : runs) {
        const float hours = static_cast<float>(reference.Seconds(run.bt, run.et)) / 3600.0f;
        if (hours >= kMinRunHours) expected.emplace_back(run.code, run.bt, run.et, hours);
    }
    ASSERT_GT(expected.size(), 100u);
    std::vector<std::tuple<std::string, std::string, std::string, float>> stored;
    for (const auto& row : test::QueryRows(MainDb(),
                                           "SELECT b_code, bt, et, use_t FROM analysis_battery_well "
                                           "ORDER BY b_code")) {
        stored.emplace_back(row.at(0), row.at(1), row.at(2), std::stof(row.at(3)));
    }
    EXPECT_EQ(stored, expected);
}

TEST_F(RunCollector, ARowFollowsTheRegister) {
    StartW1();
    Pass();
    const char* rows = "SELECT ID, b_code, ClOUDACCOUNT, service_type FROM analysis_battery_well ORDER BY ID";
    const auto before = Runs(rows);
    ASSERT_EQ(before.size(), 2u);
    test::ExecSqlite(MainDb(),
                     "UPDATE WellInformation SET ClOUDACCOUNT = 'C7', service_type = 0 WHERE WELLName = 'db_w1';");
    Pass();
    const auto after = Runs(rows);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i], before[i].substr(0, before[i].find("|C1|")) + "|C7|0");  // the same rows, changed
    }
}

TEST_F(RunCollector, UnreadableSourcesKeepTheRows) {
    StartW1();
    Pass();
    ASSERT_EQ(Runs(), kW1Runs);

    const fs::path well = server_->db().dir() / "db_w1.db";
    fs::rename(well, well.string() + ".away");
    Pass();
    EXPECT_EQ(Runs(), kW1Runs);
    EXPECT_FALSE(fs::exists(well));  // nothing made an empty database in its place
    fs::rename(well.string() + ".away", well);

    // A construction log that cannot be read: the trip-time query fails.
    test::ExecSqlite(well, "ALTER TABLE EQUIPMENTRECORDS RENAME TO EQUIPMENTRECORDS_OLD;");
    Pass();
    EXPECT_EQ(Runs(), kW1Runs);
    EXPECT_NE(LogText().find("Query Error"), std::string::npos);

    test::ExecSqlite(MainDb(), "ALTER TABLE WellInformation RENAME TO WellInformation_old;");
    Pass();
    EXPECT_EQ(Runs(), kW1Runs);
    EXPECT_NE(LogText().find("getWellData Query Error"), std::string::npos);
    EXPECT_EQ(server_->Call("GET", "/test").body, "3");  // the server goes on
}

TEST_F(RunCollector, OnlyAMarkOfTheSameStartSuppressesARun) {
    // B1: a user row and a mark of another start suppress nothing. B2: a mark of its start does.
    // B0 is no run of the pass any more.
    StartW1(StoredRun("W1", "B1", 1) + StoredRun("W1", "B1", 2) + StoredRun("W1", "B2", 2, "2024-07-02 08:00:00") +
            StoredRun("W1", "B0", 0));
    Pass();
    EXPECT_EQ(Runs(), (std::vector<std::string>{
                          "W1|S1|I1|B1|2024-06-01 08:00:00||1.0|1|200.0",
                          "W1|S1|I1|B1|2024-06-01 08:00:00||1.0|2|200.0",
                          kW1Runs[0],
                          "W1|S1|I1|B2|2024-07-02 08:00:00||1.0|2|200.0",
                      }));
}

TEST_F(RunCollector, ARunKeepsItsRowWhileItsStartStands) {
    StartW1();
    Pass();
    const auto id_of = [this](const std::string& code) {
        return Runs(("SELECT ID FROM analysis_battery_well WHERE b_code = '" + code + "'").c_str()).at(0);
    };
    const std::string b1 = id_of("B1");
    const std::string b2 = id_of("B2");
    // More decoded data lengthens the open run B2; an earlier put-in moves the start of B1.
    test::ExecSqlite(server_->db().dir() / "db_w1.db", Stamps({"2024-07-02 10:00:00"}));
    test::ExecSqlite(MainDb(), Change("W1", "2024-06-30 08:00:00", "B1"));
    Pass();
    EXPECT_EQ(Runs("SELECT b_code, bt, use_t FROM analysis_battery_well ORDER BY b_code"),
              (std::vector<std::string>{"B1|2024-06-30 08:00:00|5.3333335", "B2|2024-07-02 08:00:00|1.0"}));
    EXPECT_NE(id_of("B1"), b1);  // a run of another start: a row of its own
    EXPECT_EQ(id_of("B2"), b2);  // the same run in its row
}

TEST_F(RunCollector, AFailingInsertLeavesTheWellAsItWas) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: the failure comes from a SQLite trigger";
    StartW1(StoredRun("W1", "B0", 0) +
            "CREATE TRIGGER refuse_b2 BEFORE INSERT ON analysis_battery_well WHEN NEW.b_code = 'B2' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;\n");
    Pass();
    EXPECT_EQ(Runs(), (std::vector<std::string>{"W1|S1|I1|B0|2024-06-01 08:00:00||1.0|0|200.0"}));
    const std::string log = LogText();
    EXPECT_NE(log.find("insert into [analysis_battery_well] ([wellname],[sid],[iid],[b_code],[bt],[et],[use_t],"
                       "[op_flag],[ClOUDACCOUNT],[service_type],[b_life]) values (?,?,?,?,?,?,?,?,?,?,?) err:"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("refused"), std::string::npos) << log;

    // Once the insert works again the next pass stores the runs.
    test::ExecSqlite(MainDb(), "DROP TRIGGER refuse_b2;");
    Pass();
    EXPECT_EQ(Runs(), kW1Runs);
}

// A run change asks for a full pass: the spelling of the well it names matters to no well, and
// the pass reads every well's new change records.
TEST_F(RunCollector, ARunChangeUnderAnotherSpellingOfTheWellKeepsItsRows) {
    StartW1();
    Pass();
    const char* rows =
        "SELECT ID, wellname, b_code, bt, et, use_t, op_flag, b_life FROM analysis_battery_well "
        "WHERE op_flag = 0 ORDER BY ID";
    const char* totals = "SELECT battery_code, use_t, remaining_t, b_life FROM analysis_battery ORDER BY ID";
    const auto before = Runs(rows);
    ASSERT_EQ(before.size(), 2u);
    const auto totals_before = Runs(totals);
    ASSERT_EQ(totals_before.size(), 2u);
    // Runs of no hours under B1: the totals stay as they were.
    for (const char* well : {"w1", "W1 ", "w1  "}) {
        SCOPED_TRACE(std::string("'") + well + "'");
        EXPECT_EQ(ChangeRuns("add_nb_his", {{"wellname", well}, {"b_code", "B1"}, {"uset", 0}}), R"({"r":0})");
        WaitingPasses();
        EXPECT_EQ(Runs(rows), before);
        EXPECT_EQ(Runs(totals), totals_before);
    }
}

TEST_F(RunCollector, ChangeRecordsUnderAnotherSpellingOfTheRegisteredWell) {
    // W1's change records name it "w1": SQL Server takes that for the registered W1, SQLite for a
    // well that the register does not list.
    Start(Change("w1", "2024-07-01 08:00:00", "B1", "B0") + Change("w1", "2024-07-02 08:00:00", "B2", "B1") +
              StoredRun("W1", "B9", 0),
          test::ReadFile(test::SourcePath("tests/data/batteries/well_w1.sql")));
    Pass();
    const char* rows =
        "SELECT wellname, sid, iid, b_code, bt, et, use_t, op_flag, ClOUDACCOUNT, service_type, b_life "
        "FROM analysis_battery_well ORDER BY b_code";
    if (test::OnTds()) {
        EXPECT_EQ(Runs(rows), (std::vector<std::string>{
                                  "w1|S100|I7|B1|2024-07-01 08:00:00|2024-07-02 08:00:00|5.3333335|0|C1|1|220.0",
                                  "w1|S100|I7|B2|2024-07-02 08:00:00||0.5|0|C1|1|220.0",
                              }));
        EXPECT_EQ(LogText().find("no wellname:"), std::string::npos);
    } else {
        EXPECT_EQ(Runs(rows), (std::vector<std::string>{"W1|S1|I1|B9|2024-06-01 08:00:00||1.0|0|NULL|NULL|200.0"}));
        EXPECT_NE(LogText().find("no wellname:w1\n"), std::string::npos);
    }
}

TEST_F(RunCollector, ARunChangeReadsTheNewChangeRecordsOfEveryWell) {
    StartW1();
    Pass();
    // The other program records B3 put into W1 (B2 out); then a user adds a run to another well.
    test::ExecSqlite(MainDb(), Change("W1", "2024-07-03 08:00:00", "B3", "B2"));
    test::ExecSqlite(server_->db().dir() / "db_w1.db", Stamps({"2024-07-03 09:00:00", "2024-07-03 09:30:00"}));
    EXPECT_EQ(ChangeRuns("add_nb_his", {{"wellname", "WU"}, {"b_code", "U1"}, {"uset", 1}}), R"({"r":0})");
    WaitingPasses();
    EXPECT_EQ(Runs("SELECT wellname, sid, iid, b_code, bt, et, use_t, op_flag, b_life FROM analysis_battery_well "
                   "WHERE op_flag = 0 ORDER BY b_code"),
              (std::vector<std::string>{
                  kW1Runs[0],
                  "W1|S100|I7|B2|2024-07-02 08:00:00|2024-07-03 08:00:00|0.5|0|220.0",
                  "W1|S100|I7|B3|2024-07-03 08:00:00||0.5|0|220.0",
              }));
    EXPECT_EQ(Runs("SELECT battery_code, use_t FROM analysis_battery ORDER BY ID"),
              (std::vector<std::string>{"B3|0.5", "B2|0.5", "B1|5.3333335", "U1|1.0"}));
}

TEST_F(RunCollector, ACodeDifferingOnlyByCaseFromARemovedRunsCode) {
    StartW1();
    Pass();
    const auto b2 = Runs("SELECT ID FROM analysis_battery_well WHERE b_code = 'B2' AND op_flag = 0");
    ASSERT_EQ(b2.size(), 1u);
    EXPECT_EQ(ChangeRuns("remove_nb_his", {{"id", std::stoll(b2[0])}}), R"({"r":0})");
    WaitingPasses();
    const char* collected =
        "SELECT wellname, sid, iid, b_code, bt, et, use_t, op_flag, b_life FROM "
        "analysis_battery_well WHERE op_flag = 0 ORDER BY b_code";
    EXPECT_EQ(Runs(collected), std::vector<std::string>{kW1Runs[0]});

    // The change records come to spell the code "b2"; a run change in W1 asks for a pass.
    test::ExecSqlite(MainDb(), "UPDATE BATTERYRECORD SET [6707] = 'b2' WHERE [6707] = 'B2';");
    EXPECT_EQ(ChangeRuns("add_nb_his", {{"wellname", "W1"}, {"b_code", "U1"}, {"uset", 1}}), R"({"r":0})");
    WaitingPasses();
    // SQL Server takes "b2" for the removed B2; SQLite for a code of its own.
    std::vector<std::string> expected{kW1Runs[0]};
    if (!test::OnTds()) expected.push_back("W1|S100|I7|b2|2024-07-02 08:00:00||0.5|0|220.0");
    EXPECT_EQ(Runs(collected), expected);
}

// --- Names as each column compares them ---

/// Which columns a set-up declares case- (and width- and kana-) sensitive in the case-insensitive
/// database of the T-SQL pass. SQLite compares bytes in every column, as the fully sensitive set-up.
struct NameSetUp {
    const char* name;
    bool change_records;   ///< BATTERYRECORD's well, code put in and code taken out
    bool register_names;   ///< WellInformation.WELLNameSource
    bool runs_and_totals;  ///< analysis_battery_well's well and code, analysis_battery's code, battery_life's code
};

void PrintTo(const NameSetUp& set_up, std::ostream* out) { *out << set_up.name; }

const NameSetUp kDatabaseDefault{"DatabaseDefault", false, false, false};
const NameSetUp kSensitiveColumns{"SensitiveColumns", true, true, true};
const NameSetUp kSensitiveChangeRecords{"SensitiveChangeRecords", true, false, false};
const NameSetUp kSensitiveRuns{"SensitiveRuns", false, false, true};

/// The main schema's CREATE TABLE of `table` and its indexes, with `columns` declared under
/// `collation`.
std::string RedeclaredTable(const std::string& table, const std::vector<std::string>& columns,
                            const std::string& collation) {
    const std::string schema = test::ReadFile(test::SourcePath("tests/schema/sqlserver/main.sql"));
    const auto from = schema.find("CREATE TABLE " + table + " (");
    const auto to = schema.find(");", from);
    if (from == std::string::npos || to == std::string::npos) throw std::runtime_error("no table " + table);
    std::string ddl = "DROP TABLE " + table + ";\n" + schema.substr(from, to + 2 - from) + "\n";
    for (const auto& column : columns) {
        const std::string line = "    " + column + " NVARCHAR(";
        const auto at = ddl.find(line);
        if (at == std::string::npos) throw std::runtime_error("no column " + column + " in " + table);
        ddl.insert(ddl.find(')', at) + 1, " COLLATE " + collation);
    }
    for (auto at = schema.find(" ON " + table + " ("); at != std::string::npos;
         at = schema.find(" ON " + table + " (", at + 1)) {
        const auto line = schema.rfind('\n', at) + 1;
        ddl += schema.substr(line, schema.find('\n', at) - line) + "\n";
    }
    return ddl;
}

/// Two registered wells, 顺北5-1 (db_sb) and Demo-7 (db_d7), each with a stamp every hour from
/// 2024-07-01 00:00 to 2024-07-03 00:00 and no construction log, so that a run's hours are those
/// between its first and last stamp. Their change records spell wells and codes in several ways:
/// width (BT-E1, ＢＴ-Ｅ1; 顺北５-１), case (BT-33, bt-33 put in together; bt-e1 taken out; demo-7).
/// A user removed the run of BT-33 (its mark) and added one of bt-f1; an earlier pass stored the
/// run of BT-F1 under "demo-7".
class RunNames : public ::testing::TestWithParam<NameSetUp> {
  protected:
    void SetUp() override {
        const NameSetUp set_up = GetParam();
        if (!test::OnTds() && std::string(set_up.name) != kDatabaseDefault.name)
            GTEST_SKIP() << "column collations are SQL Server's";
        server_ = std::make_unique<test::TestServer>([&](test::SqliteFolder& db) {
            const auto main = db.CreateMain();
            if (test::OnTds()) {
                const std::string cs = "Chinese_PRC_CS_AS";
                std::string ddl;
                if (set_up.change_records) ddl += RedeclaredTable("BATTERYRECORD", {"[6700]", "[6707]", "[6711]"}, cs);
                if (set_up.register_names) ddl += RedeclaredTable("WellInformation", {"WELLNameSource"}, cs);
                if (set_up.runs_and_totals) {
                    ddl += RedeclaredTable("analysis_battery_well", {"wellname", "b_code"}, cs) +
                           RedeclaredTable("analysis_battery", {"battery_code"}, cs) +
                           RedeclaredTable("battery_life", {"b_code"}, cs);
                }
                if (!ddl.empty()) test::ExecSqlite(main, ddl);
            }
            test::ExecSqlite(main,
                             "INSERT INTO WellInformation (WELLNameSource, WELLName, stats, CreateTableTime, "
                             "ClOUDACCOUNT, service_type) "
                             "VALUES ('顺北5-1', 'db_sb', 1, '2024-01-01 08:00:00', 'C1', 1), "
                             "('Demo-7', 'db_d7', 1, '2024-01-02 08:00:00', 'C7', 1);\n" +
                                 Change("顺北5-1", "2024-07-01 08:30:00", "BT-E1") +
                                 Change("顺北5-1", "2024-07-01 10:30:00", "BT-33", nullptr, "S1") +
                                 Change("顺北5-1", "2024-07-01 10:30:00", "bt-33", nullptr, "S2") +
                                 Change("顺北5-1", "2024-07-01 12:30:00", "ＢＴ-Ｅ1") +
                                 Change("顺北5-1", "2024-07-01 20:30:00", nullptr, "bt-e1") +
                                 Change("顺北５-１", "2024-07-02 08:30:00", "BT-Z5") +
                                 Change("Demo-7", "2024-07-01 08:30:00", "BT-F1") +
                                 Change("demo-7", "2024-07-01 09:30:00", "BT-F1") +
                                 StoredRun("顺北5-1", "BT-33", 2, "2024-07-01 10:30:00") +
                                 // A user's run typed otherwise, and BT-F1's row stored under another spelling.
                                 StoredRun("Demo-7", "bt-f1", 1, "2024-07-02 08:00:00") +
                                 StoredRun("demo-7", "BT-F1", 0, "2024-07-01 08:30:00"));
            std::vector<std::string> hours;
            for (int h = 0; h <= 48; ++h) hours.push_back(test::TimePlus("2024-07-01 00:00:00", h * 3600LL));
            const std::string stamps = test::InsertRows(
                "DECODETABLE ([4301], [4303], [4304], [4305], [4306], [4307], [4311])", 49,
                [&](int i) { return "('N-1', 1000, '" + hours[static_cast<std::size_t>(i)] + "', 1, 2.5, 0.5, 0)"; });
            test::ExecSqlite(db.CreateWell("db_sb"), stamps);
            test::ExecSqlite(db.CreateWell("db_d7"), stamps);
        });
    }
    void Pass() { Collector(app::BatteriesDeps(server_->services()), server_->clock()).FullPass(); }
    fs::path MainDb() const { return server_->db().dir() / "WellNameInformation.db"; }
    /// The collector's rows (well, code, start, end, hours, ID), in byte order.
    std::vector<std::string> CollectorRows() const {
        auto rows = Select(MainDb(),
                           "SELECT wellname, b_code, bt, et, use_t, ID FROM analysis_battery_well "
                           "WHERE op_flag = 0");
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<std::string> Totals() const {
        return Select(MainDb(), "SELECT battery_code, use_t FROM analysis_battery ORDER BY ID");
    }
    /// The rows without their IDs.
    static std::vector<std::string> WithoutIds(std::vector<std::string> rows) {
        for (auto& row : rows) row.erase(row.rfind('|'));
        return rows;
    }
    std::string LogText() const { return test::ReadFile(server_->folder() / "logs" / "veskora.log"); }

    std::unique_ptr<test::TestServer> server_;
};

// The pass and the roll-up give what the database itself says of the names involved: the change
// records' columns tell which records are one well and one battery of it, the register's which
// row names a well, the runs' which runs one total counts. Whatever the set-up, no run is lost or
// stored twice, no well loses its rows because one of its spellings misses a lookup, and a second
// pass moves nothing.
TEST_P(RunNames, EachMatchComparesAsItsColumn) {
    Pass();
    const std::string sb = "顺北5-1", sb_wide = "顺北５-１";
    std::vector<std::string> runs, totals;
    const NameSetUp set_up = GetParam();
    const bool sensitive_records = !test::OnTds() || set_up.change_records;
    if (!sensitive_records) {
        // One well under each name, BT-E1 one battery ended by "bt-e1", BT-33 one battery whose
        // run users removed, BT-F1 one run from Demo-7's first record that keeps its row, BT-Z5
        // filed under 顺北5-1.
        runs = {"demo-7|BT-F1|2024-07-01 08:30:00||39.0", sb + "|BT-E1|2024-07-01 08:30:00|2024-07-01 20:30:00|11.0",
                sb + "|BT-Z5|2024-07-02 08:30:00||15.0"};
    } else {
        // Four wells, two of them unregistered where the register tells them apart; four batteries
        // of 顺北5-1, of which users removed BT-33's run, none ended by "bt-e1".
        runs = {"Demo-7|BT-F1|2024-07-01 08:30:00||39.0", sb + "|BT-E1|2024-07-01 08:30:00||39.0",
                sb + "|bt-33|2024-07-01 10:30:00||37.0", sb + "|ＢＴ-Ｅ1|2024-07-01 12:30:00||35.0"};
        if (test::OnTds() && !set_up.register_names) {
            runs.push_back("demo-7|BT-F1|2024-07-01 09:30:00||38.0");
            runs.push_back(sb_wide + "|BT-Z5|2024-07-02 08:30:00||15.0");
        }
        std::sort(runs.begin(), runs.end());
    }
    const auto collected = CollectorRows();
    EXPECT_EQ(WithoutIds(collected), runs) << set_up.name;
    if (sensitive_records && (!test::OnTds() || set_up.register_names)) {
        EXPECT_NE(LogText().find("no wellname:" + sb_wide + "\n"), std::string::npos);
        EXPECT_NE(LogText().find("no wellname:demo-7\n"), std::string::npos);
    } else {
        EXPECT_EQ(LogText().find("no wellname:"), std::string::npos);
    }

    // Each total is what the database sums for its code, one per code that it tells apart.
    const auto stored = Totals();
    EXPECT_EQ(Select(MainDb(), "SELECT COUNT(DISTINCT b_code) FROM analysis_battery_well WHERE op_flag <> 2"),
              std::vector<std::string>{std::to_string(stored.size())});
    for (const auto& total : stored) {
        const auto bar = total.find('|');
        const auto code = total.substr(0, bar);
        EXPECT_EQ(Select(MainDb(),
                         "SELECT SUM(use_t) FROM analysis_battery_well WHERE op_flag <> 2 AND b_code = '" + code + "'"),
                  std::vector<std::string>{total.substr(bar + 1)})
            << set_up.name << " " << code;
        EXPECT_EQ(Select(MainDb(), "SELECT COUNT(*) FROM analysis_battery WHERE battery_code = '" + code + "'"),
                  std::vector<std::string>{"1"})
            << set_up.name << " " << code;
    }

    Pass();
    EXPECT_EQ(CollectorRows(), collected);
    EXPECT_EQ(Totals(), stored);
}

// Start-up names the columns whose names the collector matches with one another when they
// compare by different collations.
TEST_P(RunNames, DisagreeingColumnsAreLoggedAtStartUp) {
    const NameSetUp set_up = GetParam();
    const bool wells = test::OnTds() && (set_up.change_records != set_up.register_names ||
                                         set_up.change_records != set_up.runs_and_totals);
    const bool codes = test::OnTds() && set_up.change_records != set_up.runs_and_totals;
    const std::string log = LogText();
    EXPECT_EQ(log.find("battery well names compare differently: BATTERYRECORD.6700 ") != std::string::npos, wells)
        << log;
    EXPECT_EQ(log.find("battery codes compare differently: BATTERYRECORD.6707 ") != std::string::npos, codes) << log;
}

INSTANTIATE_TEST_SUITE_P(SetUps, RunNames,
                         ::testing::Values(kDatabaseDefault, kSensitiveColumns, kSensitiveChangeRecords,
                                           kSensitiveRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The demo's stored runs are the ones that the collector derives from the demo's sources.
TEST_F(RunCollector, DemoRunsAreWhatTheCollectorDerives) {
    server_ = std::make_unique<test::TestServer>([](test::SqliteFolder& db) {
        // As scripts/demo-folder.sh makes them.
        const auto main = db.CreateMain("demo/main");
        for (const char* seed : {"users", "register", "instruments", "analytics", "workbooks"}) {
            test::ExecSqlite(main, test::ReadFile(test::SourcePath(std::string("tests/data/demo/") + seed + ".sql")));
        }
        db.CreateWell("SB5_1", "demo/well-SB5_1");
        db.CreateWell("TH12_3", "demo/well-TH12_3");
        db.CreateWell("DEMO7");
    });
    const char* all =
        "SELECT wellname, sid, iid, b_code, bt, et, use_t, op_flag, ClOUDACCOUNT, service_type, b_life "
        "FROM analysis_battery_well ORDER BY wellname, b_code";
    const auto before = Runs(all);
    ASSERT_EQ(before.size(), 3u);
    // The demo's totals are what the roll-up makes of these runs, in the same order.
    const char* totals =
        "SELECT battery_sid, battery_code, use_t, remaining_t, b_life FROM analysis_battery ORDER BY ID";
    const auto totals_before = Runs(totals);
    ASSERT_EQ(totals_before.size(), 3u);
    Pass();
    EXPECT_EQ(Runs(all), before);
    EXPECT_EQ(Runs(totals), totals_before);
}

}  // namespace
}  // namespace vesk::batteries
