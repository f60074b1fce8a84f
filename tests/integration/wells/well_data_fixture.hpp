#pragma once
// A test server over SQLite files with wells whose DECODETABLE rows a test writes itself.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "support/sqlite_fixture.hpp"
#include "support/test_server.hpp"

namespace vesk::test {

class WellDataTest : public ::testing::Test {
  protected:
    WellDataTest();

    /// Creates the well's database with the given DECODETABLE rows (SQL run on the new file) and
    /// enters it into the well-name table under `name`.
    void AddWell(const std::string& name, const std::string& db, const std::string& rows_sql = {});
    /// Enters a well whose database file does not exist.
    void AddMissingWell(const std::string& name, const std::string& db);

    /// POSTs the body to /veskora/<route>; the reply as it came.
    HttpReply Post(const std::string& route, const nlohmann::json& body);
    /// POSTs and parses the answer.
    nlohmann::json PostJson(const std::string& route, const nlohmann::json& body);

    /// The log file's text so far.
    std::string LogText();
    /// Whether the console shows the line (without its line end).
    bool Printed(const std::string& line);

    /// The bytes of a file in the download folder.
    std::string DownloadedFile(const std::string& name);

    /// Rows inserted: (wellnum, depth, time, code, value, precision, flag).
    static std::string Row(const std::string& time, int code, const std::string& value, int flag = 0,
                           const std::string& depth = "1000", const std::string& precision = "0.5");

    std::unique_ptr<TestServer> server_;
};

}  // namespace vesk::test
