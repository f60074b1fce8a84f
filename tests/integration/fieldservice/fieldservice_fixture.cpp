/*
 * Runs a test server over SQLite files and fills what its routes read. Register rows and well data
 * are written straight into the database files, while display settings and IP-region content are
 * set on the running server's services. The main database path is filled in by the callback during
 * server construction, so the helpers can be used as soon as the constructor is done.
 */
#include "integration/fieldservice/fieldservice_fixture.hpp"

#include "shared/services.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {

FieldServiceTest::FieldServiceTest() {
    server_ = std::make_unique<TestServer>([this](SqliteFolder& db) { main_ = db.CreateMain(); });
}

std::filesystem::path FieldServiceTest::AddWell(const std::string& name, const std::string& db,
                                                const std::string& rows_sql) {
    // A repeated name adds another register row and replaces none, which tests use to check which
    // row wins.
    Register(name, "WELLName", Quote(db));
    const auto file = server_->db().CreateWell(db);
    if (!rows_sql.empty()) ExecSqlite(file, rows_sql);
    return file;
}

void FieldServiceTest::Register(const std::string& name, const std::string& columns, const std::string& values_sql) {
    ExecSqlite(main_, "INSERT INTO WellInformation (WELLNameSource, " + columns + ") VALUES (" + Quote(name) + ", " +
                          values_sql + ");");
}

void FieldServiceTest::Settings(const std::string& user, const std::string& r3, bool r4) {
    model::page_setting_req ps;
    ps.opuser = user;
    ps.r1 = "1";
    ps.r2 = "1";
    ps.r3 = r3;
    ps.r4 = r4;
    server_->services().page_settings.Set(user, ps);
}

void FieldServiceTest::RegionFile(const std::vector<std::vector<std::string>>& ranges) {
    const auto file = server_->folder() / "fixture.xdb";
    WriteXdb(file, ranges);
    server_->services().ip_region = ReadFile(file);
}

std::string FieldServiceTest::Post(const std::string& route, const std::string& body) {
    const auto reply = server_->Call("POST", "/veskora/" + route, body);
    EXPECT_EQ(reply.status, 200) << route;
    return reply.body;
}

std::string FieldServiceTest::LogText() const { return ReadFile(server_->folder() / "logs" / "veskora.log"); }

std::string FieldServiceTest::Quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        // SQL writes a quote inside a literal twice, so it's becomes 'it''s'.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

}  // namespace vesk::test
