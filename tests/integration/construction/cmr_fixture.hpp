#pragma once
// A test server over SQLite files for the construction record and daily measurement routes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/sqlite_fixture.hpp"
#include "support/test_server.hpp"

namespace vesk::test {

class CmrTest : public ::testing::Test {
  protected:
    CmrTest();

    /// Stores one construction record document of a well (SQL text, so NULL can be given).
    void StoreDocument(const std::string& well, const std::string& data_sql);
    /// Stores one document given as JSON text.
    void StoreJson(const std::string& well, const std::string& json) { StoreDocument(well, Quote(json)); }

    /// Registers a well and creates its database with the given rows (SQL run on the new file).
    std::filesystem::path AddWell(const std::string& name, const std::string& db, const std::string& rows_sql = {});

    /// Keeps display settings for a user.
    void Settings(const std::string& user, const std::string& r2, const std::string& r3, bool r4);

    /// POSTs the body to /veskora/<route> and returns the answer's body (status 200 expected).
    std::string Post(const std::string& route, const std::string& body);

    /// The log file so far.
    std::string LogText() const;

    static std::string Quote(const std::string& text);

    std::filesystem::path main_;
    std::unique_ptr<TestServer> server_;
};

}  // namespace vesk::test
