#include "support/users_server.hpp"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

#include "core/db/sqlite.hpp"
#include "core/sessions.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

UsersServer::UsersServer(std::string_view seed)
    : server_([seed = std::string(seed)](SqliteFolder& db) { db.CreateMain(seed); }),
      main_file_(server_.db().dir() / "WellNameInformation.db") {}

void UsersServer::Exec(const std::string& sql) const { ExecSqlite(main_file_, sql); }

std::vector<std::vector<std::string>> UsersServer::Rows(const std::string& sql) const {
    core::db::sqlite::Configure();  // the server's options hold only when set before any use
    sqlite3* db = nullptr;
    if (sqlite3_open(main_file_.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open the test database");
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("bad query: ") + sqlite3_errmsg(db));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    std::vector<std::vector<std::string>> out;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(raw); ++i) {
            const auto* text = sqlite3_column_text(raw, i);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::string UsersServer::Session(const std::string& user, const std::string& role) {
    auto stat = std::make_shared<core::VeskUserStat>();
    stat->Uuid = core::GetUuid();
    stat->Username = user;
    stat->RefreshTime = clock().Now();
    stat->ExpireTime = stat->RefreshTime + services().sessions.ExpireTimeSpan();
    stat->UserRole = role;
    services().sessions.Put(stat);
    return stat->Uuid;
}

nlohmann::json UsersServer::Call(const std::string& route, const nlohmann::json& body) const {
    const auto reply = CallRaw(route, body.dump());
    if (reply.status != 200) throw std::runtime_error(route + " answered status " + std::to_string(reply.status));
    return reply.body.empty() ? nlohmann::json() : nlohmann::json::parse(reply.body);
}

HttpReply UsersServer::CallRaw(const std::string& route, const std::string& body) const {
    return server_.Call("POST", "/veskora/" + route, body);
}

std::string UsersServer::Lines() const {
    return ReadFile(server_.folder() / "logs" / "veskora.log") + server_.ConsoleText();
}

}  // namespace vesk::test
