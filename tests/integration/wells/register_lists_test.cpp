// The well register lists over real SQLite files: the paged views, the online wells page, the
// well-name picker and the fleet summary.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "db/main_pool.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"
#include "shared/well_register.hpp"
#include "support/fake_clock.hpp"
#include "support/sqlite_fixture.hpp"
#include "support/test_server.hpp"

namespace vesk::wells {
namespace {

using json = nlohmann::ordered_json;

/// The names of the register seed's wells, newest first, that satisfy `keep(day)`.
std::vector<std::string> Newest(bool (*keep)(int)) {
    // The seed has one well a day, numbered by its day, so counting down from 25 gives the
    // newest-first order that the views answer in.
    std::vector<std::string> out;
    for (int day = 25; day >= 1; --day) {
        if (!keep(day)) continue;
        // Days below ten are padded, so day 4 is "well-04".
        out.push_back(std::string("well-") + (day < 10 ? "0" : "") + std::to_string(day));
    }
    return out;
}

std::string ReadSource(const char* relative) {
    // A file that cannot be opened yields an empty string, not an error, so a wrong path shows up
    // later as rows that are not there.
    std::ifstream in(test::SourcePath(relative));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Names(const json& data, const char* key = "wellNameSource") {
    std::vector<std::string> out;
    // Null data becomes an empty list, so an empty page can be compared like a full one.
    if (data.is_null()) return out;
    // at() throws when a row lacks the key, so a renamed field fails the test loudly.
    for (const auto& row : data) out.push_back(row.at(key).get<std::string>());
    return out;
}

// Nothing runs until a test calls Start. The helpers all go through server_, which is null before
// that, so Start has to be the first step of each test; in return a test can choose its own seed.
class RegisterLists : public ::testing::Test {
  protected:
    /// Runs the real start-up on a main database made from `seed` (and whatever `more` adds to
    /// the database folder), then serves every route.
    void Start(std::string_view seed, const std::function<void(test::SqliteFolder&)>& more = {}) {
        server_ = std::make_unique<test::TestServer>([&](test::SqliteFolder& db) {
            main_db_ = db.CreateMain(seed);
            // Runs after the main database is made, so it may add rows to that database as well as
            // create well databases.
            if (more) more(db);
        });
        // The clock is moved once start-up is over, and the times in the begin lines are read from
        // it.
        clock().Set(test::LocalTime(2024, 6, 1, 12));
        services().log.RotateIfDue();  // the new day's file, before any request writes to it
    }
    shared::Services& services() { return server_->services(); }
    test::FakeClock& clock() { return server_->clock(); }

    /// The body that /veskora/<route> answers (with status 200).
    std::string Call(const std::string& route, const std::string& body = {}) {
        const auto reply = server_->Call("POST", "/veskora/" + route, body);
        // A failed statement also answers 200, so failures are told by the empty body, not by the
        // status.
        EXPECT_EQ(reply.status, 200) << route;
        return reply.body;
    }
    json CallJson(const std::string& route, const json& body) {
        const std::string answer = Call(route, body.dump());
        // Parsing without exceptions lets the check below print the offending text. An empty body
        // is not JSON and fails here too, so tests that expect a failure use Call. The ordered
        // json type keeps the server's key order, which the dump() comparisons rely on.
        json parsed = json::parse(answer, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << route << ": " << answer;
        return parsed;
    }

    /// Standard output and the log file so far.
    std::string Output() { return server_->ConsoleText() + LogText(); }
    std::string LogText() {
        // The file is read afresh from its start on each call, so a test that cares about one
        // request notes the length first and looks beyond it.
        std::ifstream in(server_->folder() / "logs" / "veskora.log");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// Whether a line of standard output begins with `start`.
    bool PrintedLine(std::string_view start) {
        // The added line break lets the very first line match too, and keeps `start` from matching
        // in the middle of a line.
        return ("\n" + server_->ConsoleText()).find("\n" + std::string(start)) != std::string::npos;
    }
    /// Whether the log file holds `text`.
    bool LoggedLine(std::string_view text) { return LogText().find(text) != std::string::npos; }

    // Kept so that a test can change the register while the server is running.
    std::filesystem::path main_db_;
    std::unique_ptr<test::TestServer> server_;
};

struct ViewCase {
    const char* route;
    // The name used in the log lines, which can differ from the route: get_well_es reports as
    // getWellEx.
    const char* label;
    bool log_file;          ///< begin and end lines in the log, else on standard output
    bool (*keep)(int day);  ///< the wells under the view's fixed condition
};

bool All(int) { return true; }
// Must agree with the seed: five wells meet this condition and six meet the next.
bool EsFlag(int day) { return day <= 5; }
bool DevFlag(int day) { return day >= 20; }

TEST_F(RegisterLists, EveryViewPagesByExclusionNewestFirst) {
    Start("wells/register");
    const ViewCase cases[] = {
        {"getWellEx", "getWellEx", false, All},
        {"getWellEx_en", "getWellEx_en", false, All},
        {"get_well_es", "getWellEx", false, EsFlag},
        {"get_well_es_en", "getWellEx_en", false, EsFlag},
        {"getWellEx1", "getWellEx1", true, All},
        {"getWellEx1_en", "getWellEx1_en", false, All},
        {"get_well_history", "getWellEx1", true, All},
        {"get_well_history_en", "getWellEx1_en", false, All},
        {"get_well_tool", "get_well_tool", true, EsFlag},
        {"get_well_dev", "get_well_dev", true, DevFlag},
        {"get_well_dev_en", "get_well_dev_en", false, DevFlag},
        {"get_well_cmp", "get_well_cmp", true, EsFlag},
        {"get_well_cmp_en", "get_well_cmp_en", false, EsFlag},
    };
    for (const auto& c : cases) {
        // Adds the route to each failure message, since all routes share the checks below.
        SCOPED_TRACE(c.route);
        const auto wells = Newest(c.keep);
        const int n = static_cast<int>(wells.size());
        // 25 wells are paged by ten and the smaller views by two, so each view has several pages.
        const int count = n > 10 ? 10 : 2;
        // Rounds up: 25 wells by ten gives (25 + 9) / 10 = 3 pages, and 5 wells by two gives (5 +
        // 1) / 2 = 3.
        const int last = (n + count - 1) / count;

        const auto first = CallJson(c.route, {{"index", 1}, {"count", count}});
        EXPECT_EQ(first["total"], n);
        EXPECT_EQ(Names(first["data"]), std::vector(wells.begin(), wells.begin() + count));

        const auto tail = CallJson(c.route, {{"index", last}, {"count", count}});
        // The last page holds what is left over: 5 of 25, 1 of 5, or a full 2 of 6.
        EXPECT_EQ(Names(tail["data"]), std::vector(wells.begin() + (last - 1) * count, wells.end()));
        EXPECT_EQ(tail["total"], n);

        const auto beyond = CallJson(c.route, {{"index", last + 1}, {"count", count}});
        // A page past the end is empty but still reports the total, so a client can find its way
        // back.
        EXPECT_TRUE(beyond["data"].is_null());
        EXPECT_EQ(beyond["total"], n);

        const auto empty = CallJson(c.route, {{"index", 1}, {"count", 0}});
        EXPECT_TRUE(empty["data"].is_null());
        EXPECT_EQ(empty["total"], n);

        // index 0: a negative exclusion limit fails the page statement: no body, no end line.
        const std::string label = c.label;
        // Earlier requests in this loop have already written end lines. Only the text after these
        // two lengths belongs to the failing request.
        const std::size_t log_before = LogText().size();
        const std::size_t out_before = server_->ConsoleText().size();
        EXPECT_EQ(Call(c.route, R"({"index":0,"count":10})"), "");
        const std::string logged = LogText().substr(log_before);
        const std::string printed = server_->ConsoleText().substr(out_before);
        EXPECT_NE(logged.find("[E]"), std::string::npos) << logged;
        EXPECT_NE(logged.find(label + " Query Error"), std::string::npos) << logged;
        // Both outputs are searched together, because the view decides which of them would carry
        // the end line.
        EXPECT_EQ((logged + printed).find("recv req end"), std::string::npos) << logged << printed;

        if (c.log_file) {
            EXPECT_TRUE(LoggedLine(label + " recv req begin "));
            // The time is 0 ms because the fake clock does not move during a request.
            EXPECT_TRUE(LoggedLine(label + " recv req end, use time: 0 ms"));
        } else {
            EXPECT_TRUE(PrintedLine(label + " recv req begin 2024-06-01 12:00:00"));
            EXPECT_TRUE(PrintedLine(label + " recv req end, use time: 0 ms"));
        }
    }
}

TEST_F(RegisterLists, TimeWindowsOfTheTwoFamilies) {
    Start("wells/register");
    // An empty list of days stands for a window that is not applied, not for a window without
    // wells.
    struct Case {
        const char* route;
        const char* begin;
        const char* end;
        std::vector<int> days;  ///< newest first
    };
    const Case cases[] = {
        // Both bounds: strictly between them; a bound equal to a well's time leaves it out.
        {"getWellEx", "2024-01-10 08:00:00", "2024-01-15 08:00:00", {14, 13, 12, 11}},
        {"getWellEx1", "2024-01-10 08:00:00", "2024-01-15 08:00:00", {14, 13, 12, 11}},
        // One bound alone: the first family applies no window, the second applies it.
        {"getWellEx", "2024-01-20 08:00:00", "", {}},
        {"getWellEx1", "2024-01-20 08:00:00", "", {25, 24, 23, 22, 21}},
        {"getWellEx_en", "", "2024-01-03 08:00:00", {}},
        {"getWellEx1_en", "", "2024-01-03 08:00:00", {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.begin + " / " + c.end);
        // A count of 30 exceeds the 25 wells, so one page holds whatever the window leaves.
        const auto answer =
            CallJson(c.route, {{"index", 1}, {"count", 30}, {"BeginTime", c.begin}, {"EndTime", c.end}});
        if (c.days.empty()) {
            // The single bound was ignored, so the total is the whole register and the names need
            // no check.
            EXPECT_EQ(answer["total"], 25);
            continue;
        }
        std::vector<std::string> expected;
        for (int d : c.days) expected.push_back(std::string("well-") + (d < 10 ? "0" : "") + std::to_string(d));
        EXPECT_EQ(Names(answer["data"]), expected);
        EXPECT_EQ(answer["total"], static_cast<int>(c.days.size()));
    }

    // A bound that is no date-time fails the count: no body, no end line.
    EXPECT_EQ(Call("getWellEx1", R"({"index":1,"count":10,"BeginTime":"yesterday"})"), "");
    EXPECT_NE(Output().find("getWellEx1 count Query Error"), std::string::npos);
    // So does a date before 1753, which SQL Server's DATETIME cannot hold, on either backend.
    const auto seen = LogText().size();
    EXPECT_EQ(Call("getWellEx1", R"({"index":1,"count":10,"BeginTime":"1752-12-31 23:59:59","EndTime":"2030-01-01"})"),
              "");
    EXPECT_NE(LogText().find("getWellEx1 count Query Error", seen), std::string::npos);
}

TEST_F(RegisterLists, FiltersFlagsAndWords) {
    Start("wells/register");
    // checked keeps service_type 1 (odd days); if_warn keeps tool_status_warning 1, only in the
    // Chinese views; checked is no key of the first family.
    EXPECT_EQ(CallJson("getWellEx1", {{"index", 1}, {"count", 30}, {"checked", true}})["total"], 13);
    // The same key has no effect here, and all 25 wells remain.
    EXPECT_EQ(CallJson("getWellEx", {{"index", 1}, {"count", 30}, {"checked", true}})["total"], 25);
    const auto warned = CallJson("get_well_tool", {{"index", 1}, {"count", 30}, {"if_warn", true}});
    EXPECT_EQ(Names(warned["data"]), (std::vector<std::string>{"well-04", "well-02"}));
    EXPECT_EQ(warned["data"][0]["tsw"], true);
    EXPECT_EQ(CallJson("getWellEx1_en", {{"index", 1}, {"count", 30}, {"if_warn", true}})["total"], 25);
    // The name filter matches anywhere in the name: "-1" is found in well-10 to well-19, ten
    // wells.
    EXPECT_EQ(CallJson("getWellEx1", {{"index", 1}, {"count", 30}, {"Wellname", "-1"}})["total"], 10);

    // Keys the rows by well name, so the checks below do not depend on positions. A repeated name
    // would keep its last row, but the seed's names are distinct.
    const auto by_name = [](const json& data) {
        std::map<std::string, json> out;
        for (const auto& row : data) out[row["wellNameSource"].get<std::string>()] = row;
        return out;
    };
    const auto ex = by_name(CallJson("getWellEx", {{"index", 1}, {"count", 30}})["data"]);
    const auto ex_en = by_name(CallJson("getWellEx_en", {{"index", 1}, {"count", 30}})["data"]);
    const auto ex1 = by_name(CallJson("getWellEx1", {{"index", 1}, {"count", 30}})["data"]);
    const auto ex1_en = by_name(CallJson("getWellEx1_en", {{"index", 1}, {"count", 30}})["data"]);

    // The operator's trailing tab is kept; in this raw string it is the two characters of the JSON
    // escape.
    EXPECT_EQ(ex1.at("well-04").dump(),
              R"({"wellNameSource":"well-04","wellstate":"在线","welltime":"2024-01-04 08:00:00",)"
              R"("welloperator":"op four\t","rt_flag":false,"es_flag":false,"upload_user":"cloudA","tsw":true})");
    // The same well on the English route: the upload user and the tool warning are left at their
    // empty values.
    EXPECT_EQ(ex1_en.at("well-04").dump(),
              R"({"wellNameSource":"well-04","wellstate":"online","welltime":"2024-01-04 08:00:00",)"
              R"("welloperator":"op four\t","rt_flag":false,"es_flag":false,"upload_user":"","tsw":false})");
    // The first family fills es_flag and leaves rt_flag false. The second does the reverse, as
    // well-06 shows below.
    EXPECT_EQ(ex.at("well-03").dump(),
              R"({"wellNameSource":"well-03","wellstate":"离线","welltime":"2024-01-03 08:00:00",)"
              R"("welloperator":"op","rt_flag":false,"es_flag":true,"upload_user":"","tsw":false})");
    EXPECT_EQ(ex_en.at("well-11")["wellstate"], "offline");  // stats 2
    EXPECT_EQ(ex1.at("well-06")["rt_flag"], true);
    EXPECT_EQ(ex1.at("well-06")["upload_user"], "vo_acount");
    EXPECT_EQ(ex.at("well-06")["rt_flag"], false);
    EXPECT_EQ(ex1.at("well-01")["welloperator"], "op one");
    EXPECT_EQ(ex1.at("well-02")["welloperator"], "");
}

TEST_F(RegisterLists, WelltimeInTheActingUsersDateForm) {
    Start("wells/register");
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r3 = "3";
    ps.r4 = true;
    services().page_settings.Set("dmy", ps);
    ps.r3 = "2";
    ps.r4 = false;
    // The same object is changed and stored again under another name, so the first user's form
    // must stay as it was when stored; the expected dates below check that.
    services().page_settings.Set("mdy", ps);
    struct Case {
        const char* route;
        const char* user;
        const char* welltime;
    };
    const Case cases[] = {
        {"getWellEx", "dmy", "25/Jan/2024 08:00:00"},      {"getWellEx1_en", "mdy", "01-25-2024 08:00:00"},
        {"get_well_dev", "nobody", "2024-01-25 08:00:00"}, {"getWell", "dmy", "25/Jan/2024 08:00:00"},
        {"getWell_en", "mdy", "01-25-2024 08:00:00"},
    };
    for (const auto& c : cases) {
        // One row is enough: the newest well, of 25 January, has a day that cannot be taken for a
        // month.
        const auto answer = CallJson(c.route, {{"opuser", c.user}, {"index", 1}, {"count", 1}});
        EXPECT_EQ(answer["data"][0]["welltime"], c.welltime) << c.route;
    }
    // The picker's register reader applies no display settings.
    const auto wells = shared::GetWellData(services().main, services().log, true).wells;
    // Stops the test here if the list is empty, because the next line reads the first element.
    ASSERT_FALSE(wells.empty());
    EXPECT_EQ(wells[0].welltime, "2024-01-25 08:00:00");
}

TEST_F(RegisterLists, RestrictedUserSeesOnlyItsCloudAccount) {
    Start("wells/register");
    // "VO_acount" sees exactly "VO_acount": not "vo_acount" (well-06) nor "VO_acount " (well-08).
    const std::vector<std::string> own{"well-25", "well-20", "well-15", "well-10", "well-05"};
    // SQL Server compares the account in the statement without regard to case and trailing blanks.
    const std::vector<std::string> by_sql =
        test::OnTds()
            ? std::vector<std::string>{"well-25", "well-20", "well-15", "well-10", "well-08", "well-06", "well-05"}
            : own;
    for (const char* route : {"getWellEx", "getWellEx1_en", "get_well_history"}) {
        SCOPED_TRACE(route);
        const auto answer = CallJson(route, {{"opuser", "VO_acount"}, {"index", 1}, {"count", 30}});
        EXPECT_EQ(Names(answer["data"]), by_sql);
        // The total is taken under the same restriction as the rows, so it does not give away how
        // many other wells exist.
        EXPECT_EQ(answer["total"], by_sql.size());
    }
    const auto online = CallJson("getWell", {{"opuser", "VO_acount"}, {"index", 1}, {"count", 30}});
    EXPECT_EQ(Names(online["data"]), by_sql);
    EXPECT_EQ(online["total"], by_sql.size());
    const auto picked = CallJson("getWellNames", {{"opuser", "VO_acount"}});
    // Holds on SQL Server as well: the picker's match is exact in case and trailing blanks.
    EXPECT_EQ(Names(picked, "value"), own);
    // An unrestricted user sees every well.
    EXPECT_EQ(CallJson("getWellEx", {{"opuser", "someone"}, {"index", 1}, {"count", 30}})["total"], 25);
}

TEST_F(RegisterLists, RowsWithNullsAreLeftOutButCounted) {
    // Each row has a NULL in a different column, so the wells absent from a view tell which
    // columns it reads.
    Start("", [](test::SqliteFolder& db) {
        test::ExecSqlite(db.dir() / "WellNameInformation.db",
                         "INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,service_type,"
                         "rt_flag,es_flag,dev_flag,tool_status_warning) VALUES "
                         "('n-rt','d',1,'2024-02-01 00:00:00',1,NULL,0,0,0),"
                         "('n-tsw','d',1,'2024-02-02 00:00:00',1,0,0,0,NULL),"
                         "('n-es','d',1,'2024-02-03 00:00:00',1,0,NULL,0,0),"
                         "('n-time','d',1,NULL,1,0,0,0,0)");
    });
    const auto ex1 = CallJson("getWellEx1", {{"index", 1}, {"count", 30}});
    // This view reads the live flag, the tool warning and the time, so just the row with a NULL
    // es_flag survives.
    EXPECT_EQ(Names(ex1["data"]), (std::vector<std::string>{"n-es"}));
    // The total is counted apart from the reading of rows, so it includes the three that were left
    // out.
    EXPECT_EQ(ex1["total"], 4);
    const auto ex1_en = CallJson("getWellEx1_en", {{"index", 1}, {"count", 30}});
    // The English view does not read the tool warning, so a NULL there costs it nothing.
    EXPECT_EQ(Names(ex1_en["data"]), (std::vector<std::string>{"n-es", "n-tsw"}));
    const auto ex = CallJson("getWellEx", {{"index", 1}, {"count", 30}});
    // The first family reads es_flag and not rt_flag, which swaps the fate of those two rows.
    EXPECT_EQ(Names(ex["data"]), (std::vector<std::string>{"n-tsw", "n-rt"}));
    EXPECT_EQ(ex["total"], 4);
    // The online page counts only the rows it could read.
    const auto online = CallJson("getWell", {{"index", 1}, {"count", 30}});
    // None of the three NULL flags matters here; just the row without a time is dropped.
    EXPECT_EQ(Names(online["data"]), (std::vector<std::string>{"n-es", "n-tsw", "n-rt"}));
    EXPECT_EQ(online["total"], 3);
}

TEST_F(RegisterLists, OnlineWellsPageInMemoryWithLiveAndServiceFlags) {
    Start("wells/register", [](test::SqliteFolder& db) {
        // A single row of default values is enough to make this well's live flag true.
        test::ExecSqlite(db.CreateWell("db_well_25"), "INSERT INTO DECODETABLE DEFAULT VALUES;");
        db.CreateWell("db_well_24");  // an empty DECODETABLE; db_well_23 does not exist
    });

    // 22 online wells: every day but 3, 7 and 11.
    const auto online = Newest([](int d) { return d != 3 && d != 7 && d != 11; });
    const auto first = CallJson("getWell", {{"index", 1}, {"count", 10}});
    EXPECT_EQ(first["total"], 22);
    EXPECT_EQ(Names(first["data"]), std::vector(online.begin(), online.begin() + 10));
    const auto tail = CallJson("getWell", {{"index", 3}, {"count", 10}});
    // Two pages of ten leave the last two of the 22.
    EXPECT_EQ(Names(tail["data"]), (std::vector<std::string>{"well-02", "well-01"}));
    // A page past the end, index 0 and count 0 all give null data with the total intact. Index 0
    // does not fail here as it does in the views, since the page is cut in memory and no statement
    // gets a negative limit.
    for (const json& req :
         {json{{"index", 4}, {"count", 10}}, json{{"index", 0}, {"count", 10}}, json{{"index", 1}, {"count", 0}}}) {
        const auto answer = CallJson("getWell", req);
        EXPECT_TRUE(answer["data"].is_null()) << req;
        EXPECT_EQ(answer["total"], 22) << req;
    }
    // The id filters by part of the name. Twelve names contain a "1", and well-11 among them is
    // not online, which leaves 11.
    EXPECT_EQ(CallJson("getWell", {{"id", "1"}, {"index", 1}, {"count", 30}})["total"], 11);

    const auto& rows = first["data"];
    // The ID is given by the database, so it is copied from the answer and merely checked to be
    // positive below.
    EXPECT_EQ(rows[0].dump(),
              R"({"wellID":)" + std::to_string(rows[0]["wellID"].get<int>()) +
                  R"(,"wellNameSource":"well-25","wellName":"db_well_25","wellstate":"在线",)"
                  R"("welltime":"2024-01-25 08:00:00","wellip":"10.0.0.25","welloperator":"op","rt_flag":true,)"
                  R"("es_flag":true,"Cloud_account":"","service_type":0})");
    EXPECT_GT(rows[0]["wellID"].get<int>(), 0);
    // well-24: empty DECODETABLE, record not JSON; well-23: no database, OpUser null and an array;
    // well-22: no database, one record with personnel.
    EXPECT_EQ(rows[1]["rt_flag"], false);
    EXPECT_EQ(rows[1]["es_flag"], false);
    EXPECT_EQ(rows[2]["rt_flag"], false);
    EXPECT_EQ(rows[2]["es_flag"], false);
    // The two flags have separate sources: this well has no database, yet its service flag is set.
    EXPECT_EQ(rows[3]["es_flag"], true);
    EXPECT_EQ(rows[4]["es_flag"], false);
    EXPECT_TRUE(LoggedLine("getWell recv req begin "));

    const auto en = CallJson("getWell_en", {{"index", 3}, {"count", 10}});
    // Page 3 holds well-02 and well-01, in that order.
    EXPECT_EQ(en["data"][0]["wellstate"], "online");
    EXPECT_EQ(en["data"][1]["welloperator"], "op one");
    EXPECT_EQ(en["data"][0]["welloperator"], "");
}

TEST_F(RegisterLists, PickerAnswersABareArrayAndRefreshesAfterItsInterval) {
    // Start-up loads an empty register; the wells arrive afterwards.
    Start("");
    const auto t0 = clock().Now();
    // Makes the name table count as just updated, so the refresh below can be due to its being
    // empty and not to its age.
    services().well_names.SetLastUpdate(t0);
    test::ExecSqlite(main_db_, ReadSource("tests/data/wells/register.sql"));

    // An empty table is refreshed at once.
    const auto all = CallJson("getWellNames", json::object());
    // Stops here if the answer is no array, because the checks below index into it.
    ASSERT_TRUE(all.is_array());
    EXPECT_EQ(all.size(), 25u);
    EXPECT_EQ(all[0].dump(), R"({"value":"well-25","label":"well-25"})");
    // The refresh is a side effect of the picker request: this name could not be looked up before
    // it.
    EXPECT_EQ(services().well_names.DbName("well-25"), "db_well_25");
    EXPECT_TRUE(PrintedLine("getWellNames recv req begin "));

    // A name registered twice: the older row's database name is written last.
    test::ExecSqlite(main_db_,
                     "INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,service_type) VALUES "
                     "('late','late_new',1,'2024-05-02 00:00:00',0),('late','late_old',1,'2024-05-01 00:00:00',0)");
    clock().Set(t0 + std::chrono::seconds(30));
    // The list is read from the database on each call, so the two new rows show at once: 25 + 2 =
    // 27.
    EXPECT_EQ(CallJson("getWellNames", json::object()).size(), 27u);
    // Just the lookup table waits. At exactly 30 seconds it is not yet refreshed, and its update
    // time stays at t0.
    EXPECT_EQ(services().well_names.DbName("late"), std::nullopt);
    EXPECT_EQ(services().well_names.LastUpdate(), t0);

    // One second more passes the limit, so the refresh happens after more than 30 seconds, not at
    // 30.
    clock().Set(t0 + std::chrono::seconds(31));
    CallJson("getWellNames", json::object());
    EXPECT_EQ(services().well_names.DbName("late"), "late_old");
    EXPECT_EQ(services().well_names.LastUpdate(), t0 + std::chrono::seconds(31));

    // A restricted user's refresh writes only its wells, and counts as the refresh.
    test::ExecSqlite(main_db_,
                     "INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,ClOUDACCOUNT,"
                     "service_type) VALUES ('mine','mine_db',1,'2024-05-03 00:00:00','VO_acount',0),"
                     "('other','other_db',1,'2024-05-03 00:00:00','cloudA',0)");
    // 31 seconds after the last refresh, so the next one is due.
    clock().Set(t0 + std::chrono::seconds(62));
    CallJson("getWellNames", {{"opuser", "VO_acount"}});
    EXPECT_EQ(services().well_names.DbName("mine"), "mine_db");
    // The refresh ran for a restricted user, so another account's new well stays unknown to the
    // lookup table.
    EXPECT_EQ(services().well_names.DbName("other"), std::nullopt);
}

TEST_F(RegisterLists, PickerAnswersNullForAnEmptyRegister) {
    Start("");
    // A body that is not JSON is accepted, and an empty register answers null, not an empty array.
    EXPECT_EQ(Call("getWellNames", "not json"), "null");
}

TEST_F(RegisterLists, RegisterReaderLeavesOutRowsWithNulls) {
    Start("");
    // Row c has a NULL service_type and is left out, while the NULL address, operator and account
    // in the other two rows are read as empty text.
    test::ExecSqlite(main_db_,
                     "INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,"
                     "ClOUDACCOUNT,service_type) VALUES "
                     "('a','a_db',1,'2024-03-07 09:05:01',NULL,' op ',NULL,2),"
                     "('b','b_db',0,'1900-01-01 00:00:00','1.2.3.4',NULL,'c',0),"
                     "('c','c_db',1,'2024-03-08 00:00:00',NULL,NULL,NULL,NULL)");
    const auto result = shared::GetWellData(services().main, services().log, false);
    // A row that cannot be read is logged but does not make the whole result an error.
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.wells.size(), 2u);
    // With the last argument false, b comes first although its date is older; with true, as used
    // above, the newest well led the list. The 1900 date reads as an empty time, and wellstate is
    // the stored number, not a word.
    EXPECT_EQ(model::Encode(result.wells[0]),
              R"({"wellID":0,"wellNameSource":"b","wellName":"b_db","wellstate":"0","welltime":"","wellip":"1.2.3.4",)"
              R"("welloperator":"","rt_flag":false,"es_flag":false,"Cloud_account":"c","service_type":0})");
    EXPECT_EQ(result.wells[1].welltime, "2024-03-07 09:05:01");
    // The blanks around the operator's name are kept.
    EXPECT_EQ(result.wells[1].welloperator, " op ");
    EXPECT_EQ(result.wells[1].wellstate, "1");
    EXPECT_EQ(result.wells[1].service_type, 2);
    EXPECT_NE(Output().find("getWellData Query Error"), std::string::npos);
}

TEST_F(RegisterLists, FleetSummaryCountsAndBatteryText) {
    Start("wells/summary");
    const auto zh = CallJson("getWellAnalysisResult", json::object());
    // Each battery is listed under its well with its hours, and a code that occurs twice under one
    // well, as B5 does, is listed twice. The hours are printed without padding: 3, not 3.00.
    EXPECT_EQ(zh.dump(),
              R"({"well_online":3,"well_offline":2,"mwd":1,"near_bit":4,"resistivity":3,"gamma1":2,"gamma2":5,)"
              R"("context":"井:A 电池编码:B1 使用时间(h): 12.5 电池编码:B2 使用时间(h): 3 )"
              R"(井:D 电池编码:B5 使用时间(h): 7 电池编码:B5 使用时间(h): 8.25"})");
    // A row that could not be read is logged, and the summary is answered all the same.
    EXPECT_NE(Output().find("getWellAnalysisResult scan Error"), std::string::npos);

    // The request body has no influence on this route.
    const auto en = Call("getWellAnalysisResult_en", "ignored body");
    EXPECT_EQ(en, R"({"well_online":3,"well_offline":2,"mwd":1,"near_bit":4,"resistivity":3,"gamma1":2,"gamma2":5,)"
                  R"("context":"Wellname:A Battery code:B1 Use time(h): 12.5 Battery code:B2 Use time(h): 3 )"
                  R"(Wellname:D Battery code:B5 Use time(h): 7 Battery code:B5 Use time(h): 8.25"})");
    EXPECT_TRUE(LoggedLine("getWellAnalysisResult recv req end, use time: 0 ms"));
    // Both routes log under the Chinese route's name, so a search of the log for the English name
    // finds nothing.
    EXPECT_FALSE(LoggedLine("getWellAnalysisResult_en"));
}

TEST_F(RegisterLists, FleetSummaryWithoutOnlineWells) {
    Start("");
    test::ExecSqlite(main_db_,
                     "INSERT INTO WellInformation (WELLNameSource,stats) VALUES ('x',0),('y',2);"
                     "INSERT INTO analysis_battery_well (wellname,b_code) VALUES ('x','B');"
                     "INSERT INTO analysis_battery (battery_code,use_t) VALUES ('B',1);");
    // Well x has a battery with recorded hours, but it is not online, so the text stays empty.
    EXPECT_EQ(Call("getWellAnalysisResult"),
              R"({"well_online":0,"well_offline":1,"mwd":0,"near_bit":0,"resistivity":0,"gamma1":0,"gamma2":0,)"
              R"("context":""})");
}

}  // namespace
}  // namespace vesk::wells
