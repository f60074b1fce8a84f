/*
 * Sets up wells for a test server in SQLite files and the well-name table, sends its requests, and
 * reads back the reply, log, console and downloaded files. A test adds its wells first, because
 * the requests name them by what is entered here. gtest builds a new fixture, and so a new server,
 * for each test.
 */
#include "integration/wells/well_data_fixture.hpp"

#include <fstream>
#include <sstream>

#include "shared/services.hpp"

namespace vesk::test {

WellDataTest::WellDataTest()
    : server_(std::make_unique<TestServer>([](SqliteFolder& folder) { folder.CreateMain(); })) {}

void WellDataTest::AddWell(const std::string& name, const std::string& db, const std::string& rows_sql) {
    const auto file = server_->db().CreateWell(db);
    if (!rows_sql.empty()) ExecSqlite(file, rows_sql);
    server_->services().well_names.Set(name, db);
}

void WellDataTest::AddMissingWell(const std::string& name, const std::string& db) {
    server_->services().well_names.Set(name, db);
}

HttpReply WellDataTest::Post(const std::string& route, const nlohmann::json& body) {
    return server_->Call("POST", "/veskora/" + route, body.dump());
}

nlohmann::json WellDataTest::PostJson(const std::string& route, const nlohmann::json& body) {
    const auto reply = Post(route, body);
    EXPECT_EQ(reply.status, 200);
    // With exceptions off, a bad body becomes a discarded value, which is still returned because
    // EXPECT does not stop the test.
    auto parsed = nlohmann::json::parse(reply.body, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << route << " answered: " << reply.body;
    return parsed;
}

std::string WellDataTest::LogText() {
    std::ifstream in(server_->folder() / "logs" / "veskora.log", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WellDataTest::Printed(const std::string& line) {
    // The leading newline lets the first line match too; the end stays open, so "ab" also matches
    // a line "abc".
    const std::string text = "\n" + server_->ConsoleText();
    return text.find("\n" + line) != std::string::npos;
}

std::string WellDataTest::DownloadedFile(const std::string& name) {
    std::ifstream in(server_->download_folder() / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string WellDataTest::Row(const std::string& time, int code, const std::string& value, int flag,
                              const std::string& depth, const std::string& precision) {
    // Depth, value and precision go in as raw SQL, so "NULL" stores a null; the closing semicolon
    // lets rows be joined with +.
    return "INSERT INTO DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311]) VALUES ('N-1'," + depth + ",'" +
           time + "'," + std::to_string(code) + "," + value + "," + precision + "," + std::to_string(flag) + ");\n";
}

}  // namespace vesk::test
