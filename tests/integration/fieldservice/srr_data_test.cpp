// The data of the on-site personnel record report over SQLite files: pump events, the crew's
// state periods and the base information with the region of the uploading site.
#include "fieldservice/srr_data.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fieldservice/well_db_name.hpp"
#include "integration/fieldservice/fieldservice_fixture.hpp"
#include "shared/services.hpp"
#include "support/text_search.hpp"

namespace vesk::test {
namespace {

// Both values are SQL text, so callers quote strings themselves and can pass NULL.
std::string Pump(const std::string& time_sql, const std::string& state_sql) {
    return "INSERT INTO PUMPSTATUS ([6823], [6824]) VALUES (" + time_sql + ", " + state_sql + ");\n";
}

// The four values go to the crew member, the state, the run and the time of one record, again as
// SQL text so that NULL is possible.
std::string Crew(const std::string& servicer_sql, const std::string& state_sql, const std::string& run_sql,
                 const std::string& time_sql) {
    return "INSERT INTO EQUIPMENTRECORDS ([5202], [5203], [5205], [5219]) VALUES (" + servicer_sql + ", " + state_sql +
           ", " + run_sql + ", " + time_sql + ");\n";
}

class SrrData : public FieldServiceTest {};

// Each event ends where the next newer one begins, and the newest has an empty end. The 09:00 stop
// is stored twice and must appear once; otherwise one of the two would be a period from 09:00 to
// 09:00.
TEST_F(SrrData, PumpEventsChainNewestFirstInBothLanguages) {
    AddWell("W", "Wdb",
            Pump("'2024-03-07 10:00:00'", "'1'") + Pump("'2024-03-07 09:00:00'", "'0'") +
                Pump("'2024-03-07 09:00:00'", "'0'") + Pump("'2024-03-07 08:00:00'", "'1'"));
    // The user nobody has no saved settings, so the times come out year-first.
    EXPECT_EQ(Post("get_srr_event", R"({"opuser":"nobody","wellname":"W"})"),
              R"({"data":[{"bt":"2024-03-07 10:00:00","et":"","ename":"开泵"},)"
              R"({"bt":"2024-03-07 09:00:00","et":"2024-03-07 10:00:00","ename":"停泵"},)"
              R"({"bt":"2024-03-07 08:00:00","et":"2024-03-07 09:00:00","ename":"开泵"}]})");
    // Date form 3 puts the day first, so 2024-03-07 turns into 07/03/2024 in both ends of a
    // period.
    Settings("u", "3");
    EXPECT_EQ(Post("get_srr_event_en", R"({"opuser":"u","wellname":"W"})"),
              R"({"data":[{"bt":"07/03/2024 10:00:00","et":"","ename":"pump on"},)"
              R"({"bt":"07/03/2024 09:00:00","et":"07/03/2024 10:00:00","ename":"stop pump"},)"
              R"({"bt":"07/03/2024 08:00:00","et":"07/03/2024 09:00:00","ename":"pump on"}]})");
    const auto log = LogText();
    EXPECT_TRUE(Has(log, "get_srr_event recv req begin"));
    EXPECT_TRUE(Has(log, "get_srr_event_en recv req begin"));
    EXPECT_TRUE(Has(log, "get_srr_event_en recv req end, use time: "));
}

// A state without a name, here 2, is shown as stored. The 09:00 row has no state and the last row
// no time, so both are dropped, and the 08:00 stop then ends at 10:00, the next row that could be
// read. Each route logs the dropped rows under its own reader's name.
TEST_F(SrrData, UnreadablePumpRowIsDroppedAndTheChainHolds) {
    AddWell("W", "Wdb",
            Pump("'2024-03-07 10:00:00'", "'2'") + Pump("'2024-03-07 09:00:00'", "NULL") +
                Pump("'2024-03-07 08:00:00'", "'0'") + Pump("NULL", "'1'"));
    EXPECT_EQ(Post("get_srr_event", R"({"wellname":"W"})"),
              R"({"data":[{"bt":"2024-03-07 10:00:00","et":"","ename":"2"},)"
              R"({"bt":"2024-03-07 08:00:00","et":"2024-03-07 10:00:00","ename":"停泵"}]})");
    EXPECT_TRUE(Has(LineWith(LogText(), "get_srr_event_info scan upload err:"), "[E]")) << LogText();
    EXPECT_EQ(Post("get_srr_event_en", R"({"wellname":"W"})"),
              R"({"data":[{"bt":"2024-03-07 10:00:00","et":"","ename":"2"},)"
              R"({"bt":"2024-03-07 08:00:00","et":"2024-03-07 10:00:00","ename":"stop pump"}]})");
    EXPECT_TRUE(Has(LogText(), "get_srr_event_info_en scan upload err:"));
}

// Records with the same crew member, state and run form one period from the earliest to the latest
// time, and periods are listed newest first.
TEST_F(SrrData, StatePeriodsPerCrewMemberStateAndRun) {
    // The three rows of the first member are stored out of order and must give 08:00 to 10:00.
    // Li's two rows of the same state differ in run, 00 and 10, and stay apart. A run of exactly 0
    // is shown empty while 00 is kept, so the test is on the text and not on the number. A date
    // without a time stays as it is, and the row without a member is dropped and logged.
    AddWell("W", "Wdb",
            Crew("'张工'", "'钻进'", "'1'", "'2024-03-07 09:00:00'") +
                Crew("'张工'", "'钻进'", "'1'", "'2024-03-07 08:00:00'") +
                Crew("'张工'", "'钻进'", "'1'", "'2024-03-07 10:00:00'") +
                Crew("'Li'", "'起钻'", "'0'", "'2024-03-08 07:00:00'") +
                Crew("'Li'", "'下钻'", "'00'", "'2024-03-06 07:00:00'") +
                Crew("'Li'", "'下钻'", "'10'", "'2024-03-05'") +
                Crew("NULL", "'钻进'", "'2'", "'2024-03-09 07:00:00'"));
    EXPECT_EQ(
        Post("get_srr_state", R"({"opuser":"nobody","wellname":"W"})"),
        R"({"data":[{"bt":"2024-03-08 07:00:00","et":"2024-03-08 07:00:00","servicer":"Li","state":"起钻","drilling_time":""},)"
        R"({"bt":"2024-03-07 08:00:00","et":"2024-03-07 10:00:00","servicer":"张工","state":"钻进","drilling_time":"1"},)"
        R"({"bt":"2024-03-06 07:00:00","et":"2024-03-06 07:00:00","servicer":"Li","state":"下钻","drilling_time":"00"},)"
        R"({"bt":"2024-03-05","et":"2024-03-05","servicer":"Li","state":"下钻","drilling_time":"10"}]})");
    const auto log = LogText();
    EXPECT_TRUE(Has(LineWith(log, "get_srr_state_info scan upload err:"), "[E]")) << log;
    EXPECT_TRUE(Has(log, "get_srr_state recv req end, use time: "));
}

TEST_F(SrrData, StateTimesInTheUsersDateOrder) {
    // The stored time has a T and a Z. Both disappear in the output, and the hour stays 09, so no
    // time-zone shift is applied. A single record gives a period whose two ends are equal.
    AddWell("W", "Wdb", Crew("'a'", "'s'", "'1'", "'2024-03-07T09:05:01Z'"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "2024-03-07 09:05:01"}, {"2", "03-07-2024 09:05:01"}, {"3", "07/03/2024 09:05:01"}};
    // Saving again for the same user replaces the earlier settings, so each pass sees its own date
    // form.
    for (const auto& [r3, shown] : cases) {
        Settings("u", r3);
        EXPECT_EQ(Post("get_srr_state", R"({"opuser":"u","wellname":"W"})"),
                  R"({"data":[{"bt":")" + shown + R"(","et":")" + shown +
                      R"(","servicer":"a","state":"s","drilling_time":"1"}]})")
            << r3;
    }
}

// The region is looked up by the host part of the address, while the answer repeats the address as
// stored, port included.
TEST_F(SrrData, BaseInformationWithTheRegionOfTheHost) {
    // Just the 10.x.x.x range is known, so an 11.x.x.x address is valid but has no region.
    RegionFile({{"10.0.0.0", "10.255.255.255", "内网|0|0|内网IP|内网IP"}});
    Register("port", "IPADDR, ClOUDACCOUNT", "'10.0.0.1:9000', 'cloudA'");
    Register("bare", "IPADDR, ClOUDACCOUNT", "'10.0.0.2', 'cloudB'");
    Register("nohost", "IPADDR, ClOUDACCOUNT", "':9000', 'cloudC'");
    Register("name", "IPADDR, ClOUDACCOUNT", "'gw.example:9000', 'cloudD'");
    // NULL columns read as empty texts here; the row is not dropped as it is in the pump and crew
    // readers.
    Register("noip", "IPADDR, ClOUDACCOUNT", "NULL, NULL");
    Register("outside", "IPADDR, ClOUDACCOUNT", "'11.0.0.1:80', 'cloudE'");
    // Of two rows for one well the later one wins. The first has an address inside the known
    // range, so an answer taken from it would show a region.
    Register("twice", "IPADDR, ClOUDACCOUNT", "'10.0.0.3:1', 'first'");
    Register("twice", "IPADDR, ClOUDACCOUNT", "'11.0.0.3:2', 'last'");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"port",
         R"({"wellname":"port","upload_name":"cloudA","ip":"10.0.0.1:9000","location":"内网|0|0|内网IP|内网IP"})"},
        {"bare", R"({"wellname":"bare","upload_name":"cloudB","ip":"10.0.0.2","location":"内网|0|0|内网IP|内网IP"})"},
        {"nohost", R"({"wellname":"nohost","upload_name":"cloudC","ip":":9000","location":""})"},
        {"name", R"({"wellname":"name","upload_name":"cloudD","ip":"gw.example:9000","location":""})"},
        {"noip", R"({"wellname":"noip","upload_name":"","ip":"","location":""})"},
        {"outside", R"({"wellname":"outside","upload_name":"cloudE","ip":"11.0.0.1:80","location":""})"},
        {"twice", R"({"wellname":"twice","upload_name":"last","ip":"11.0.0.3:2","location":""})"},
        {"unknown", R"({"wellname":"unknown","upload_name":"","ip":"","location":""})"},
    };
    // Remembering the length lets the check below see just what these requests print.
    const auto printed_before = server_->ConsoleText().size();
    for (const auto& [name, answer] : cases) {
        EXPECT_EQ(Post("get_srr_base", R"({"opuser":"u","wellname":")" + name + R"("})"), answer) << name;
    }
    // Two of the eight requests print a line. An address with an empty host and one with a host
    // name reach the search and are refused, whereas a well without an address and an unknown well
    // print nothing, and neither does a valid address outside the range.
    EXPECT_EQ(server_->ConsoleText().substr(printed_before),
              "failed to SearchIP(): invalid ip address ``\n"
              "failed to SearchIP(gw.example): invalid ip address `gw.example`\n");
    const auto log = LogText();
    EXPECT_TRUE(Has(log, "get_srr_baseinfo recv req begin"));
    EXPECT_TRUE(Has(log, "get_srr_baseinfo recv req end, use time: "));
    // The log names the reader get_srr_baseinfo, although the route is get_srr_base.
    EXPECT_FALSE(Has(log, "get_srr_base recv"));
}

TEST_F(SrrData, RegionFileThatCannotMakeASearcher) {
    // The content is set directly because RegionFile would write a well-formed file. The stored
    // address is valid, so the request gets as far as building the searcher; that failure costs
    // the location and leaves the other fields in place.
    server_->services().ip_region = std::string(300, '\0');
    Register("W", "IPADDR, ClOUDACCOUNT", "'10.0.0.1:9000', 'cloudA'");
    const auto printed_before = server_->ConsoleText().size();
    EXPECT_EQ(Post("get_srr_base", R"({"wellname":"W"})"),
              R"({"wellname":"W","upload_name":"cloudA","ip":"10.0.0.1:9000","location":""})");
    EXPECT_EQ(server_->ConsoleText().substr(printed_before),
              "failed to create searcher: xdb content of 300 bytes is too short for its header and vector index\n");
}

TEST_F(SrrData, UnknownWellAndMissingDatabase) {
    // The register names a database, but no file is created for it. A body that can't be parsed is
    // treated like one with an empty well name.
    Register("gone", "WELLName", "'GoneDb'");
    for (const char* body : {R"({"wellname":"unknown"})", R"({"wellname":"gone"})", "not json"}) {
        for (const char* route : {"get_srr_state", "get_srr_event", "get_srr_event_en"}) {
            EXPECT_EQ(Post(route, body), R"({"data":null})") << route << " " << body;
        }
    }
    EXPECT_EQ(Post("get_srr_base", "not json"), R"({"wellname":"","upload_name":"","ip":"","location":""})");
    // SQLite creates a missing file by default when it opens one, so a read must not leave an
    // empty database behind.
    EXPECT_FALSE(std::filesystem::exists(server_->db().dir() / "GoneDb.db"));
    // A well without any rows has no list either.
    AddWell("empty", "EmptyDb");
    EXPECT_EQ(Post("get_srr_state", R"({"wellname":"empty"})"), R"({"data":null})");
    EXPECT_EQ(Post("get_srr_event", R"({"wellname":"empty"})"), R"({"data":null})");
}

// The name is looked up before any row exists and again after two were added. An empty result
// remembered from the first call would make the second fail, and the route must read the second
// database as well.
TEST_F(SrrData, WellDatabaseNameIsReadFreshAndTheLastRowWins) {
    auto& s = server_->services();
    EXPECT_EQ(fieldservice::GetWellDBName(s, "W").dbname, "");
    AddWell("W", "First", Pump("'2024-03-07 10:00:00'", "'1'"));
    AddWell("W", "Second", Pump("'2024-03-07 11:00:00'", "'0'"));
    const auto name = fieldservice::GetWellDBName(s, "W");
    EXPECT_EQ(name.dbname, "Second");
    EXPECT_FALSE(name.err);
    EXPECT_EQ(Post("get_srr_event", R"({"wellname":"W"})"),
              R"({"data":[{"bt":"2024-03-07 11:00:00","et":"","ename":"停泵"}]})");

    // A register row without a database name is passed over.
    Register("W", "IPADDR", "'x'");
    // The newest row has no WELLName. It is logged and skipped, so the name from the row before it
    // stands.
    EXPECT_EQ(fieldservice::GetWellDBName(s, "W").dbname, "Second");
    EXPECT_TRUE(Has(LogText(), "getWellDBName scan Error "));
}

// The well and its rows exist, so the null lists come from the lost register alone. The table must
// be dropped last, because AddWell writes to it.
TEST_F(SrrData, FailedLookupIsLoggedUnderEachReader) {
    AddWell("W", "Wdb", Pump("'2024-03-07 10:00:00'", "'1'") + Crew("'a'", "'s'", "'1'", "'2024-03-07 10:00:00'"));
    ExecSqlite(main_, "DROP TABLE WellInformation;");
    const auto name = fieldservice::GetWellDBName(server_->services(), "W");
    EXPECT_EQ(name.dbname, "");
    ASSERT_TRUE(name.err);
    EXPECT_EQ(Post("get_srr_state", R"({"wellname":"W"})"), R"({"data":null})");
    EXPECT_EQ(Post("get_srr_event", R"({"wellname":"W"})"), R"({"data":null})");
    EXPECT_EQ(Post("get_srr_event_en", R"({"wellname":"W"})"), R"({"data":null})");
    const auto log = LogText();
    // The lookup logs its failure as information, and each reader that called it then logs an
    // error under its own name.
    EXPECT_TRUE(Has(LineWith(log, "getWellDBName Query Error "), "[I]")) << log;
    EXPECT_TRUE(Has(LineWith(log, "get_srr_state_info get db err:"), "[E]")) << log;
    EXPECT_TRUE(Has(log, "get_srr_event_info get db err:")) << log;
    EXPECT_TRUE(Has(log, "get_srr_event_info_en get db err:")) << log;
}

TEST_F(SrrData, FailedWellQueryGivesNoList) {
    // The statements run on the new well file, so the name lookup and the opening succeed and the
    // queries on the records are what fail.
    AddWell("W", "Wdb", "DROP TABLE PUMPSTATUS; DROP TABLE EQUIPMENTRECORDS;");
    EXPECT_EQ(Post("get_srr_state", R"({"wellname":"W"})"), R"({"data":null})");
    EXPECT_EQ(Post("get_srr_event", R"({"wellname":"W"})"), R"({"data":null})");
}

}  // namespace
}  // namespace vesk::test
