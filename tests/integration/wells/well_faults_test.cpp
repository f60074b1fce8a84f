// A well database and the download folder going away while the server runs, and coming back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "integration/wells/well_data_fixture.hpp"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

class WellFaults : public WellDataTest {
  protected:
    // The counts below rest on these two rows: a total of 2, and three line ends in an export, one
    // for the header and one per row.
    void SetUp() override {
        AddWell("w", "W", Row("2024-03-07 10:00:01", 1, "2.5") + Row("2024-03-07 10:00:00", 8, "20"));
    }
    std::string Export() {
        server_->clock().Advance(std::chrono::seconds(1));  // a new file name each time
        const auto answer = PostJson("exportWellHistory", {{"id", "w"}});
        // An empty id reads as an empty export without opening anything; a missing one becomes "?"
        // and goes on to the file lookup.
        const std::string id = answer.value("fileId", "?");
        return id.empty() ? "" : DownloadedFile(id);
    }
    void ExpectServing() { EXPECT_EQ(server_->Call("GET", "/test").body, "3"); }
};

TEST_F(WellFaults, WellDatabaseThatDisappearsAndComesBack) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: the well's database file is moved away";
    const nlohmann::json page_req = {{"id", "w"}, {"index", 1}, {"count", 20}};
    const auto page = PostJson("getWellHistory", page_req);
    ASSERT_EQ(page["total"], 2);
    const std::string file = Export();
    ASSERT_EQ(std::count(file.begin(), file.end(), '\n'), 3);

    const fs::path db = server_->db().dir() / "W.db";
    fs::rename(db, db.string() + ".away");
    // The second round shows that a failed open leaves nothing behind that changes the next
    // answer.
    for (int round = 0; round < 2; ++round) {
        // Post, not PostJson, since the expected empty body does not parse as JSON and would be
        // recorded as a failure.
        const auto reply = Post("getWellHistory", page_req);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "");
        const std::string header_only = Export();
        EXPECT_EQ(std::count(header_only.begin(), header_only.end(), '\n'), 1) << header_only;
        ExpectServing();
    }
    EXPECT_FALSE(fs::exists(db));  // nothing made an empty database in its place
    EXPECT_NE(LogText().find("exportWellHistory Query Error"), std::string::npos);

    fs::rename(db.string() + ".away", db);
    EXPECT_EQ(PostJson("getWellHistory", page_req), page);
    // Compares from the fourth byte on; substr throws if an export has fewer than three bytes, so
    // an empty one fails here too.
    EXPECT_EQ(Export().substr(3), file.substr(3));
}

TEST_F(WellFaults, DownloadFolderReplacedByAFileAndBack) {
    const fs::path folder = server_->download_folder();
    fs::remove_all(folder);
    // The path must be free of the directory before a file can be opened there; the temporary
    // stream closes at the end of the statement, so the text is on disk before the exports run.
    std::ofstream(folder) << "not a folder";
    EXPECT_EQ(Post("exportWellHistory", {{"id", "w"}}).body, R"({"fileId":""})");
    EXPECT_EQ(Post("exportWellHistory_en", {{"id", "w"}}).body, R"({"fileId":""})");
    EXPECT_EQ(server_->Call("GET", "/file/x.csv").status, 404);
    ExpectServing();
    std::ifstream in(folder);
    // The unchanged text shows that neither export wrote into the file standing in the folder's
    // place.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");

    fs::remove(folder);
    fs::create_directory(folder);
    const std::string back = Export();
    EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 3) << back;
}

TEST_F(WellFaults, ExtremePagingNumbersNeitherCrashNorStopTheServer) {
    const std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    const std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The pairs push page arithmetic past 32 bits and below zero: for {kMax, kMax}, (index - 1) *
    // count is about 4.6e18, and for {0, kMax} it is -2147483647.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {kMax, kMax}, {kMin, kMax}, {kMax, kMin}, {kMin, kMin}, {-1, -1}, {kMax, 1}, {1, kMax}, {0, kMax}, {kMin, 0},
    };
    for (const auto& [index, count] : cases) {
        SCOPED_TRACE(std::to_string(index) + " x " + std::to_string(count));
        for (const std::string route : {"getWellHistory", "getWellRealData"}) {
            const auto reply = Post(route, {{"id", "w"}, {"index", index}, {"count", count}});
            EXPECT_EQ(reply.status, 200);
            // An empty body is accepted as an answer; only a body with content has to be a JSON
            // object holding no more than the two stored rows.
            if (!reply.body.empty()) {
                const auto doc = nlohmann::json::parse(reply.body, nullptr, false);
                // ASSERT leaves the whole test at the first bad body, before data is looked up in
                // something that is not an object.
                ASSERT_TRUE(doc.is_object()) << reply.body;
                EXPECT_LE(doc["data"].size(), 2u);
            }
        }
    }
    ExpectServing();
    // An ordinary page afterwards must still count both rows, so the extreme requests left the
    // well readable.
    EXPECT_EQ(PostJson("getWellHistory", {{"id", "w"}, {"index", 1}, {"count", 20}})["total"], 2);
}

}  // namespace
}  // namespace vesk::test
