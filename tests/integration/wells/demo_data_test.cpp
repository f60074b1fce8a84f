// The demo data set through the real server: the same answers and files on every backend (the
// T-SQL pass runs this test unchanged).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/sqlite_fixture.hpp"
#include "support/test_server.hpp"

namespace vesk::test {
namespace {

// Runs the demo seeds behind a live server and compares whole answers, byte for byte, with fixed
// strings. The constructor's callback fills the main database and then the well databases, and
// each test builds its own fixture, so no test sees another's files. Post turns a route and a JSON
// body into the raw answer text. The export test goes one step further: it takes the fileId from
// that text and reads the named file in the server's download folder. The expected strings rest on
// rows in the seed files, so a change to those rows has to be carried over here.
class DemoData : public ::testing::Test {
  protected:
    DemoData()
        : server_([](SqliteFolder& db) {
              // As scripts/demo-folder.sh makes them.
              const auto main = db.CreateMain("demo/main");
              // All the seeds run against the one main database, in the order listed.
              for (const char* seed : {"users", "register", "instruments", "analytics", "workbooks", "fieldservice"}) {
                  ExecSqlite(main, ReadFile(SourcePath(std::string("tests/data/demo/") + seed + ".sql")));
              }
              db.CreateWell("SB5_1", "demo/well-SB5_1");
              db.CreateWell("TH12_3", "demo/well-TH12_3");
              // This well gets no seed, unlike the two before it.
              db.CreateWell("DEMO7");
          }) {}

    // The status check does not stop the test, so after another status the caller's own comparison
    // still runs on the body.
    std::string Post(const std::string& route, const nlohmann::json& body) {
        const auto reply = server_.Call("POST", "/veskora/" + route, body.dump());
        EXPECT_EQ(reply.status, 200) << route;
        return reply.body;
    }

    TestServer server_;
};

// Newest first; the bounds are exclusive and the row at 09:00:01.250 lies after 09:00:01. The
// morning of 2024-03-07 holds the well's rows with a temperature and a fraction of a second.
TEST_F(DemoData, WellHistoryAndItsExport) {
    const nlohmann::json morning = {
        {"id", "顺北5-1"}, {"beginTime", "2024-03-07 08:00:00"}, {"endTime", "2024-03-07 10:00:00"}};
    // The page keys go into a copy, so that the export below sends the same window without index
    // and count.
    nlohmann::json page = morning;
    page["index"] = 1;
    page["count"] = 10;
    // Comparing text instead of parsed JSON also pins the key order and the number forms: depth
    // 2351 has no decimals, while the decoded value is the string "65.50".
    EXPECT_EQ(
        Post("getWellHistory", page),
        R"({"data":[{"time":"2024-03-07 09:00:02","welldepth":2351.5,"paraname":"井斜","decodevalue":"12.50","precision":0.1,"wellname":"顺北5-1","wellnum":"SB5-1","ifWarning":1,"unit":"deg"},{"time":"2024-03-07 09:00:01","welldepth":2351,"paraname":"温度","decodevalue":"65.50","precision":0.5,"wellname":"顺北5-1","wellnum":"SB5-1","ifWarning":0,"unit":"℃"},{"time":"2024-03-07 09:00:00","welldepth":2350.5,"paraname":"井斜","decodevalue":"12.35","precision":0.1,"wellname":"顺北5-1","wellnum":"SB5-1","ifWarning":0,"unit":"deg"}],"total":3,"time_warn":0})");
    const auto answer = nlohmann::json::parse(Post("exportWellHistory", morning));
    // The file formats the same three rows differently from the page: depth 2351 becomes 2351.000,
    // precision 0.5 becomes 0.50, and ifWarning 1 becomes a word in the last column.
    EXPECT_EQ(ReadFile(server_.download_folder() / answer["fileId"].get<std::string>()),
              "\xEF\xBB\xBF"
              "时间,井深,参数名,解码值,单位,精度,备注\n"
              "2024-03-07 09:00:02,2351.500,井斜,12.50,deg,0.10,误码\n"
              "2024-03-07 09:00:01,2351.000,温度,65.50,℃,0.50,\n"
              "2024-03-07 09:00:00,2350.500,井斜,12.35,deg,0.10,\n");
    EXPECT_EQ(
        Post("getWellHistory_en", {{"id", "顺北5-1"},
                                   {"index", 1},
                                   {"count", 10},
                                   {"beginTime", "2024-03-07 09:00:01"},
                                   {"endTime", "2024-03-07 09:00:02"}}),
        R"({"data":[{"time":"2024-03-07 09:00:01","welldepth":2351,"paraname":"TEMP","decodevalue":"65.50","precision":0.5,"wellname":"顺北5-1","wellnum":"SB5-1","ifWarning":0,"unit":"℃"}],"total":1,"time_warn":0})");
}

// The later welltime comes first, so wellID 2 stands ahead of wellID 1.
TEST_F(DemoData, OnlineWellsWithTheirFlags) {
    // rt_flag comes from the well's own database.
    EXPECT_EQ(
        Post("getWell", {{"opuser", "someone"}, {"index", 1}, {"count", 10}}),
        R"({"data":[{"wellID":2,"wellNameSource":"塔河12-3","wellName":"TH12_3","wellstate":"在线","welltime":"2024-03-09 14:30:00","wellip":"1.2.3.4","welloperator":"Li","rt_flag":false,"es_flag":false,"Cloud_account":"","service_type":0},{"wellID":1,"wellNameSource":"顺北5-1","wellName":"SB5_1","wellstate":"在线","welltime":"2024-03-07 09:05:01","wellip":"10.0.0.7","welloperator":"张工","rt_flag":true,"es_flag":true,"Cloud_account":"","service_type":0}],"total":2})");
}

}  // namespace
}  // namespace vesk::test
