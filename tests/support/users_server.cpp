/*
 * Gives tests a server whose main database starts from a seed, with shortcuts to query that
 * database, plant a session, post JSON to a route and read the output. Calls go through HTTP,
 * while Exec, Rows and Session reach behind it to the database file and the session store.
 */
#include "support/users_server.hpp"

#include <memory>
#include <stdexcept>

#include "shared/sessions.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Advancing by one character counts overlapping matches: "aa" occurs twice in "aaa".
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

UsersServer::UsersServer(std::string_view seed)
    : server_([seed = std::string(seed)](SqliteFolder& db) { db.CreateMain(seed); }),
      main_file_(server_.db().dir() / "WellNameInformation.db") {}

void UsersServer::Exec(const std::string& sql) const { ExecSqlite(main_file_, sql); }

std::vector<std::vector<std::string>> UsersServer::Rows(const std::string& sql) const {
    return QueryRows(main_file_, sql);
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
    // An empty body is not valid JSON and would make parse throw, so it becomes a null value.
    return reply.body.empty() ? nlohmann::json() : nlohmann::json::parse(reply.body);
}

HttpReply UsersServer::CallRaw(const std::string& route, const std::string& body) const {
    return server_.Call("POST", "/veskora/" + route, body);
}

std::string UsersServer::Lines() const {
    // The log comes first, then the console, so a text written to both is found twice here.
    return ReadFile(server_.folder() / "logs" / "veskora.log") + server_.ConsoleText();
}

}  // namespace vesk::test
