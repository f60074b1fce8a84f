// Faults of the main database while the server runs: routes answer their failure defaults and
// log, other clients are served, and everything works again once the database is back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/test_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

/// A connection of the test's own to a database file.
class SqliteHandle {
  public:
    explicit SqliteHandle(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open " + file.string());
    }
    ~SqliteHandle() { sqlite3_close(db_); }
    // A copy would hold the same sqlite3 pointer, and both destructors would close it.
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;
    // The text may hold several statements separated by semicolons. A failure throws, so a fault
    // that could not be set up ends the test instead of letting it pass without the fault.
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // SQLite allocates the message, so it is copied before sqlite3_free releases it.
            const std::string text = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(sql + ": " + text);
        }
    }

  private:
    sqlite3* db_ = nullptr;
};

// Faults are made from outside: a test opens a second connection to MainFile and renames tables or
// takes a lock there, while Post sends requests to the running server and LogText shows what it
// recorded.
class MainDatabaseFaults : public ::testing::Test {
  protected:
    MainDatabaseFaults() : server_([](SqliteFolder& db) { db.CreateMain("users/sessions"); }) {}

    json Post(const std::string& route, const json& body) {
        const auto reply = server_.Call("POST", "/veskora/" + route, body.dump());
        EXPECT_EQ(reply.status, 200) << route;
        return json::parse(reply.body, nullptr, false);
    }
    // The whole file is read anew at each call, so the text grows as the server writes and can be
    // polled. If the file cannot be opened the result is empty.
    std::string LogText() const {
        std::ifstream in(server_.folder() / "logs" / "veskora.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path MainFile() { return server_.db().dir() / "WellNameInformation.db"; }

    TestServer server_;
};

TEST_F(MainDatabaseFaults, MissingTablesGiveFailureDefaultsUntilTheyAreBack) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: tables renamed through SQLite's own statements";
    const json alice = Post("login", {{"username", "alice"}, {"password", "pw-alice"}});
    ASSERT_EQ(alice["r"], 0);
    const json save = {{"opuser", "alice"}, {"opuser_uuid", alice["uuid"]}, {"r1", "2"}, {"r2", "2"}};
    const json defaults = Post("get_page_setting", {{"opuser", "nobody"}});
    const json kept = Post("get_page_setting", {{"opuser", "kept"}});
    // If the stored settings equalled the defaults, the comparison during the fault could not tell
    // a failed read from a good one.
    ASSERT_NE(kept, defaults);

    SqliteHandle db(MainFile());
    // Renaming instead of dropping keeps the rows, so the same data can be put back and compared
    // with what was read before.
    db.Exec("ALTER TABLE userinfo RENAME TO userinfo_away; ALTER TABLE page_setting RENAME TO page_setting_away");
    for (int round = 0; round < 3; ++round) {  // more than one pooled connection sees it
        EXPECT_EQ(Post("login", {{"username", "vis"}, {"password", "pw-vis"}})["r"], -1);
        EXPECT_EQ(Post("get_page_setting", {{"opuser", "kept"}}), defaults);
        EXPECT_EQ(Post("page_setting", save)["r"], -1);
        EXPECT_EQ(server_.Call("GET", "/test").body, "3");
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("login::getUserInfo err:"), std::string::npos);
    EXPECT_NE(log.find("page_setting exec Error"), std::string::npos);

    db.Exec("ALTER TABLE userinfo_away RENAME TO userinfo; ALTER TABLE page_setting_away RENAME TO page_setting");
    EXPECT_EQ(Post("login", {{"username", "vis"}, {"password", "pw-vis"}})["r"], 0);
    // The settings read before the fault must come back unchanged, which also shows that the
    // defaults given meanwhile did not replace them.
    EXPECT_EQ(Post("get_page_setting", {{"opuser", "kept"}}), kept);
    EXPECT_EQ(Post("page_setting", save)["r"], 0);
    EXPECT_EQ(Post("get_page_setting", {{"opuser", "alice"}})["r1"], "2");
}

TEST_F(MainDatabaseFaults, ExclusiveLockHoldsOnlyTheWriterAndOthersAreServed) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: a file lock held through SQLite";
    const json alice = Post("login", {{"username", "alice"}, {"password", "pw-alice"}});
    ASSERT_EQ(alice["r"], 0);
    SqliteHandle db(MainFile());
    db.Exec("BEGIN EXCLUSIVE");
    // Setting data to itself leaves the row's content as it was but makes the open transaction a
    // writing one.
    db.Exec("UPDATE page_setting SET data = data WHERE user = 'kept'");
    // launch::async forces a thread of its own. A deferred task would not start until get(), and
    // the loop below would then wait forever for its log line.
    auto writer = std::async(std::launch::async, [&] {
        return Post("page_setting", {{"opuser", "alice"}, {"opuser_uuid", alice["uuid"]}, {"r3", "3"}});
    });
    // The writer has started and waits on the lock (its begin line is written before the work).
    while (LogText().find("page_setting recv req begin") == std::string::npos) std::this_thread::yield();
    EXPECT_EQ(server_.Call("GET", "/test").body, "3");
    EXPECT_EQ(Post("get_page_setting", {{"opuser", "kept"}})["r1"], "2");
    // A zero wait just asks for the state: timeout means that the save is still held up by the
    // lock.
    EXPECT_EQ(writer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // The commit has to come before get(), which blocks until the save has its answer.
    db.Exec("COMMIT");
    EXPECT_EQ(writer.get()["r"], 0);
    EXPECT_EQ(Post("get_page_setting", {{"opuser", "alice"}})["r3"], "3");
}

}  // namespace
}  // namespace vesk::test
