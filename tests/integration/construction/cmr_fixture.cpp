/*
 * Sets up a test server whose main SQLite database is created during construction, and gives the
 * tests short ways to fill it and question it. Documents and well registrations go into the main
 * database as SQL text, settings go straight into the server's services, and requests go through
 * the server's own call. Rows and settings must be in place before the request that is to see
 * them.
 */
#include "integration/construction/cmr_fixture.hpp"

#include <fstream>
#include <sstream>

#include "shared/services.hpp"

namespace vesk::test {

CmrTest::CmrTest() {
    // The callback keeps the path of the new main database in main_, which the SQL helpers below
    // write to.
    server_ = std::make_unique<TestServer>([this](SqliteFolder& db) { main_ = db.CreateMain(); });
}

void CmrTest::StoreDocument(const std::string& well, const std::string& data_sql) {
    // data_sql goes in unquoted, so the caller passes either a quoted literal or a bare NULL.
    ExecSqlite(main_, "INSERT INTO analysis_es (wellname, data) VALUES (" + Quote(well) + ", " + data_sql + ");");
}

std::filesystem::path CmrTest::AddWell(const std::string& name, const std::string& db, const std::string& rows_sql) {
    // The registration maps the source name to the database name; routes are asked for the former,
    // while the file is created under the latter.
    ExecSqlite(main_, "INSERT INTO WellInformation (WELLNameSource, WELLName) VALUES (" + Quote(name) + ", " +
                          Quote(db) + ");");
    const auto file = server_->db().CreateWell(db);
    // Without rows the file is left as CreateWell made it.
    if (!rows_sql.empty()) ExecSqlite(file, rows_sql);
    return file;
}

void CmrTest::Settings(const std::string& user, const std::string& r2, const std::string& r3, bool r4) {
    model::page_setting_req ps;
    ps.opuser = user;
    ps.r1 = "1";
    ps.r2 = r2;
    ps.r3 = r3;
    ps.r4 = r4;
    server_->services().page_settings.Set(user, ps);
}

std::string CmrTest::Post(const std::string& route, const std::string& body) {
    const auto reply = server_->Call("POST", "/veskora/" + route, body);
    // A wrong status fails the test but does not stop it, so the body is still returned for the
    // caller's own checks.
    EXPECT_EQ(reply.status, 200) << route;
    return reply.body;
}

std::string CmrTest::LogText() const {
    std::ifstream in(server_->folder() / "logs" / "veskora.log", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string CmrTest::Quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        // Doubles each quote for an SQL literal: it's becomes 'it''s'.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

}  // namespace vesk::test
