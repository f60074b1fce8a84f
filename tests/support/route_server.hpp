#pragma once
// The server fixture of every area's route tests: the in-process server (TestServer) started on a
// fresh SQLite main database, with helpers to seed rows, read them back, open sessions and call
// JSON routes.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "support/sqlite_fixture.hpp"
#include "support/test_server.hpp"

namespace vesk::test {

/// How many times `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part);

class RouteServer {
  public:
    /// `seed`: tests/data/<seed>.sql laid over the main schema, when given.
    explicit RouteServer(std::string_view seed = {});

    TestServer& server() { return server_; }
    shared::Services& services() { return server_.services(); }
    FakeClock& clock() { return server_.clock(); }

    /// Runs SQL on the main database file.
    void Exec(const std::string& sql) const;
    /// The rows of a query on the main database file; NULL reads as "NULL".
    std::vector<std::vector<std::string>> Rows(const std::string& sql) const;

    /// A live session of `user` with `role`, refreshed now; returns its token.
    std::string Session(const std::string& user, const std::string& role);

    /// POSTs a JSON body to /veskora/<route> and parses the answer (null for an empty body).
    nlohmann::json Call(const std::string& route, const nlohmann::json& body) const;
    /// The answer's raw reply.
    HttpReply CallRaw(const std::string& route, const std::string& body) const;

    /// Everything written to the log file and the console so far.
    std::string Lines() const;

  private:
    TestServer server_;
    std::filesystem::path main_file_;
};

}  // namespace vesk::test
