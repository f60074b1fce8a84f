// The equipment asset register through the server: one record per instrument in rank order, the
// flag and date forms, unreadable rows, and the writers with their session check and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/sessions.hpp"
#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;
using Table = std::vector<std::vector<std::string>>;

// Opens a session for the user eng and keeps its token. Reads go through List, writes through
// Write, and Stored looks at the table directly, so a test can compare what a route answered with
// what it stored.
class AssetsTest : public ::testing::Test {
  protected:
    AssetsTest() { token_ = srv_.Session("eng", "区域工程师"); }

    json List(const std::string& user, const std::string& well) const {
        return srv_.Call("get_dev_manage", {{"opuser", user}, {"wellname", well}});
    }
    // The user is fixed while the token is a parameter, so that tests can send an empty or foreign
    // token for a user who does have a session.
    json Write(const std::string& route, json data, const std::string& token) const {
        return srv_.Call(route, {{"opuser", "eng"}, {"opuser_uuid", token}, {"data", data}});
    }
    // The condition is pasted into the SQL as written. In a returned row, index 0 is the well, 1
    // the rank, 2 to 12 the written fields from series to responsible person, and 13 the flag.
    Table Stored(const std::string& where) const {
        return srv_.Rows(
            "SELECT [6800], [6802], [6803], [6804], [6805], [6806], [6807], [6808], [6809], [6810], [6811], [6812], "
            "[6813], [6820] FROM EQUIPMENTASSETS WHERE " +
            where + " ORDER BY ID");
    }

    RouteServer srv_{"instruments/assets"};
    std::string token_;
};

TEST_F(AssetsTest, ListsEachInstrumentOnceInRankOrder) {
    const json data = List("nobody", "W-A")["data"];
    // Stops the test here if rows are missing, because the expectations below index into the
    // array.
    ASSERT_EQ(data.size(), 7u);
    EXPECT_EQ(data[0], json::parse(R"({"id":2,"wellname":"W-A","sid":"S1","iid":"I1","ver":"v9",
        "p_date":"2023-05-01","cal_date":"2024-01-10","total_wt":"900","cur_wt":"90","repair_cnt":"3",
        "region":"North","location":"Yard","responsible":"Li","flag":true})"));
    std::vector<std::string> names;
    std::vector<bool> flags;
    for (const auto& d : data) {
        names.push_back(d["sid"].get<std::string>() + "/" + d["iid"].get<std::string>());
        flags.push_back(d["flag"].get<bool>());
    }
    // A1/20007 and A12/0007 are two instruments; only "1" flags a row.
    EXPECT_EQ(names, (std::vector<std::string>{"S1/I1", "F0/X", "F1/X", "F2/X", "F3/X", "A1/20007", "A12/0007"}));
    EXPECT_EQ(flags, (std::vector<bool>{true, false, false, false, false, true, true}));
    EXPECT_EQ(data[1]["p_date"], "");    // 2023-5-1 is no date of the form
    EXPECT_EQ(data[2]["cal_date"], "");  // nor is an empty text

    // The row with a NULL location is left out and logged.
    EXPECT_EQ(Occurrences(srv_.Lines(), "get_dev_manage_info scan upload err:"), 1u);
    EXPECT_NE(srv_.Lines().find("get_dev_manage recv req end"), std::string::npos);
}

TEST_F(AssetsTest, DatesInTheUsersFormAndWellAsRequested) {
    model::page_setting_req ps = shared::DefaultPageSetting();
    // The value 3 selects day/month/year for this user: 2023-05-01 in the table is answered as
    // 01/05/2023. The settings are looked up by user name, and listing needs no session.
    ps.r3 = "3";
    srv_.services().page_settings.Set("dmy", ps);
    const json data = List("dmy", "W-A")["data"];
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data[0]["p_date"], "01/05/2023");
    EXPECT_EQ(data[0]["cal_date"], "10/01/2024");
    // The well is matched by the database and answered as the request wrote it.
    EXPECT_EQ(List("nobody", "W-B")["data"][0]["wellname"], "W-B");
}

TEST_F(AssetsTest, EmptyListIsNeverNull) {
    // Checked on the raw body, so that [] is told from null. The same answer is expected below
    // once the table is gone.
    EXPECT_EQ(srv_.CallRaw("get_dev_manage", R"({"opuser":"eng","wellname":"W-none"})").body, R"({"data":[]})");
    srv_.Exec("DROP TABLE EQUIPMENTASSETS;");
    const std::string before = srv_.Lines();
    EXPECT_EQ(srv_.CallRaw("get_dev_manage", R"({"opuser":"eng","wellname":"W-A"})").body, R"({"data":[]})");
    // Searches only the text logged since `before` was taken, which relies on the log growing at
    // its end.
    EXPECT_EQ(srv_.Lines().find("err", before.size()), std::string::npos);  // a failed list logs nothing
}

TEST_F(AssetsTest, WritersNeedTheSessionWithItsToken) {
    const Table before = Stored("1=1");
    // Id 2 is an existing row, so a change or removal that slipped past the session check would
    // show in the table comparison at the end.
    const json row = {{"id", 2}, {"wellname", "W-A"}, {"sid", "Z"}, {"iid", "Z"}};
    const std::string other = shared::GetUuid();  // a well-formed token that is not the session's
    for (const char* route : {"add_dev_manage", "update_dev_manage", "remove_dev_manage"}) {
        const std::string end = std::string(route) + " recv req end";
        for (const std::string& token : {std::string(), other}) {
            EXPECT_EQ(Write(route, row, token), json::parse(R"({"r":-1})")) << route;
        }
        // Here the token is valid but belongs to eng, not to the user named in the request.
        EXPECT_EQ(srv_.Call(route, {{"opuser", "nobody"}, {"opuser_uuid", token_}, {"data", row}}),
                  json::parse(R"({"r":-1})"));
        EXPECT_EQ(Occurrences(srv_.Lines(), end), 0u) << route;
    }
    EXPECT_EQ(Stored("1=1"), before);
}

TEST_F(AssetsTest, AddChangeAndRemove) {
    // The id and the flag sent with an add are not taken over: two adds with id 99 both succeed,
    // and a false flag is still stored as 1. The new rows get rank 0.
    const json add = {{"id", 99},      {"wellname", "W-C"}, {"sid", "S9"},        {"iid", "I9"},   {"ver", "V1"},
                      {"p_date", ""},  {"cal_date", "c"},   {"total_wt", "5"},    {"cur_wt", "6"}, {"repair_cnt", "7"},
                      {"region", "R"}, {"location", "L"},   {"responsible", "P"}, {"flag", false}};
    EXPECT_EQ(Write("add_dev_manage", add, token_), json::parse(R"({"r":0})"));
    EXPECT_EQ(Write("add_dev_manage", add, token_), json::parse(R"({"r":0})"));
    const Table added = Stored("[6800]='W-C'");
    ASSERT_EQ(added.size(), 2u);  // no test for an existing record
    EXPECT_EQ(added[0],
              (std::vector<std::string>{"W-C", "0", "S9", "I9", "V1", "", "c", "5", "6", "7", "R", "L", "P", "1"}));
    EXPECT_EQ(added[1], added[0]);
    EXPECT_EQ(Occurrences(srv_.Lines(), "add_dev_manage recv req end"), 2u);

    // A change of a row written elsewhere keeps its well, rank and flag.
    json change = add;
    // Row 4 belongs to W-A with rank 8 and flag 0. The request asks for another well and a true
    // flag, and neither reaches the table.
    change["id"] = 4;
    change["wellname"] = "W-Z";
    change["flag"] = true;
    EXPECT_EQ(Write("update_dev_manage", change, token_), json::parse(R"({"r":0})"));
    EXPECT_EQ(Stored("ID=4")[0],
              (std::vector<std::string>{"W-A", "8", "S9", "I9", "V1", "", "c", "5", "6", "7", "R", "L", "P", "0"}));
    EXPECT_NE(srv_.Lines().find("UPDATE [EQUIPMENTASSETS] SET [6803]=?"), std::string::npos);
    // The bound values are logged after the statement in column order, the id last. The two blanks
    // after V1 surround the empty production date.
    EXPECT_NE(srv_.Lines().find("WHERE [ID]=? S9 I9 V1  c 5 6 7 R L P 4"), std::string::npos);

    const std::size_t rows = Stored("1=1").size();
    // An id that matches no row counts as done: both writers answer 0 and the number of rows stays
    // the same.
    EXPECT_EQ(Write("update_dev_manage", {{"id", 12345}, {"sid", "Q"}}, token_), json::parse(R"({"r":0})"));
    EXPECT_EQ(Write("remove_dev_manage", {{"id", 12345}}, token_), json::parse(R"({"r":0})"));
    EXPECT_EQ(Stored("1=1").size(), rows);
    // Removal goes by the id alone; the series sent along does not have to match the row.
    EXPECT_EQ(Write("remove_dev_manage", {{"id", 4}, {"sid", "ignored"}}, token_), json::parse(R"({"r":0})"));
    EXPECT_TRUE(Stored("ID=4").empty());
    EXPECT_EQ(Stored("1=1").size(), rows - 1);
}

TEST_F(AssetsTest, OfEqualRankTheRowAddedLastIsListed) {
    // Rows added here share the rank's default: the one added last stands for its instrument and
    // comes first.
    for (const auto& [sid, ver] :
         std::vector<std::pair<std::string, std::string>>{{"S9", "old"}, {"S8", "other"}, {"S9", "new"}}) {
        const json add = {{"wellname", "W-C"}, {"sid", sid}, {"iid", "I9"}, {"ver", ver}};
        // Stops on a failed add, as the expected list depends on the three rows and their order.
        ASSERT_EQ(Write("add_dev_manage", add, token_), json::parse(R"({"r":0})"));
    }
    const json data = List("nobody", "W-C")["data"];
    std::vector<std::string> listed;
    for (const auto& d : data) listed.push_back(d["sid"].get<std::string>() + "/" + d["ver"].get<std::string>());
    // S9/old is hidden by the later row of the same instrument. S9 comes before S8 because its
    // remaining row was added after it.
    EXPECT_EQ(listed, (std::vector<std::string>{"S9/new", "S8/other"}));
}

TEST_F(AssetsTest, DatabaseErrorAnswersNoBody) {
    srv_.Exec("DROP TABLE EQUIPMENTASSETS;");
    for (const char* route : {"add_dev_manage", "update_dev_manage", "remove_dev_manage"}) {
        // The token is valid, so the request gets past the session check and fails only at the
        // dropped table.
        const json body = {{"opuser", "eng"}, {"opuser_uuid", token_}, {"data", {{"id", 1}, {"sid", "S"}}}};
        // CallRaw is needed because the body is empty and could not be parsed as JSON. A database
        // error thus differs from a refused session, which answers r as -1.
        const HttpReply reply = srv_.CallRaw(route, body.dump());
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "") << route;
        EXPECT_NE(srv_.Lines().find(std::string(route) + " exec Error "), std::string::npos) << route;
        EXPECT_EQ(Occurrences(srv_.Lines(), std::string(route) + " recv req end"), 0u) << route;
    }
}

}  // namespace
}  // namespace vesk::test
