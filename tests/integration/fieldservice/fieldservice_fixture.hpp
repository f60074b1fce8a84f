#pragma once
// A test server over SQLite files for the field service routes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/sqlite_fixture.hpp"
#include "support/test_server.hpp"

namespace vesk::test {

class FieldServiceTest : public ::testing::Test {
  protected:
    FieldServiceTest();

    /// Registers a well and creates its database with the given rows (SQL run on the new file).
    std::filesystem::path AddWell(const std::string& name, const std::string& db, const std::string& rows_sql = {});
    /// Adds a register row without a database of its own: `columns` and `values_sql` follow the
    /// well's name.
    void Register(const std::string& name, const std::string& columns, const std::string& values_sql);

    /// Keeps display settings for a user (date order r3, English months r4).
    void Settings(const std::string& user, const std::string& r3, bool r4 = false);

    /// Replaces the loaded IP-region content by a generated file with these ranges.
    void RegionFile(const std::vector<std::vector<std::string>>& ranges);

    /// POSTs the body to /veskora/<route> and returns the answer's body (status 200 expected).
    std::string Post(const std::string& route, const std::string& body);

    /// The log file so far.
    std::string LogText() const;

    static std::string Quote(const std::string& text);

    std::filesystem::path main_;
    std::unique_ptr<TestServer> server_;
};

}  // namespace vesk::test
