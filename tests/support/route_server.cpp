/*
 * Gives route tests one in-process server and three ways to reach its state. Exec and Rows work on
 * the main database from outside the server, Session puts an entry straight into the server's
 * session store, and Call sends a request. Call builds on CallRaw, which hands back a reply of
 * whatever status unchecked.
 */
#include "support/route_server.hpp"

#include <memory>
#include <stdexcept>

#include "shared/sessions.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// The lambda owns a copy of the seed. server_ is initialised before main_file_, whose path needs
// the server's folder.
RouteServer::RouteServer(std::string_view seed)
    : server_([seed = std::string(seed)](SqliteFolder& db) { db.CreateMain(seed); }),
      main_file_(server_.db().dir() / "WellNameInformation.db") {}

void RouteServer::Exec(const std::string& sql) const { ExecSqlite(main_file_, sql); }

std::vector<std::vector<std::string>> RouteServer::Rows(const std::string& sql) const {
    return QueryRows(main_file_, sql);
}

std::string RouteServer::Session(const std::string& user, const std::string& role) {
    auto stat = std::make_shared<shared::VeskUserStat>();
    stat->Uuid = shared::GetUuid();
    stat->Username = user;
    stat->RefreshTime = clock().Now();
    stat->ExpireTime = stat->RefreshTime + services().sessions.ExpireTimeSpan();
    stat->UserRole = role;
    services().sessions.Put(stat);
    return stat->Uuid;
}

nlohmann::json RouteServer::Call(const std::string& route, const nlohmann::json& body) const {
    const auto reply = CallRaw(route, body.dump());
    if (reply.status != 200) throw std::runtime_error(route + " answered status " + std::to_string(reply.status));
    return reply.body.empty() ? nlohmann::json() : nlohmann::json::parse(reply.body);
}

HttpReply RouteServer::CallRaw(const std::string& route, const std::string& body) const {
    return server_.Call("POST", "/veskora/" + route, body);
}

// The log's text comes first and the console's after it, whatever order the lines were written in.
std::string RouteServer::Lines() const {
    return ReadFile(server_.folder() / "logs" / "veskora.log") + server_.ConsoleText();
}

}  // namespace vesk::test
