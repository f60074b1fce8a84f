// The T-SQL test backend's loader: portable seed text as T-SQL statements.
#include <gtest/gtest.h>

#include "support/tds.hpp"

namespace vesk::test::tds {
namespace {

// Checks the loader's two steps on short scripts. IdentityColumns reads CREATE TABLE text and maps
// each table to its identity column, and ToTsql takes such a map to see which inserts need a
// switch around them. Names come back in upper case without brackets; plain is left out because
// its key has no IDENTITY.
TEST(TdsLoader, IdentityColumnsOfBothLayouts) {
    const auto ids = IdentityColumns(
        "-- a table\nCREATE TABLE WellInformation (\n    ID INT IDENTITY(1,1) PRIMARY KEY,\n    x INT\n);\n"
        "CREATE TABLE [AUTHINFO] (a INT, [Key] INT IDENTITY(1,1) PRIMARY KEY, b INT);\n"
        "CREATE TABLE plain (ID INT NOT NULL PRIMARY KEY);\n");
    EXPECT_EQ(ids, (std::map<std::string, std::string>{{"WELLINFORMATION", "ID"}, {"AUTHINFO", "KEY"}}));
}

TEST(TdsLoader, StatementsLiteralsIdentityAndRename) {
    const std::map<std::string, std::string> ids{{"WELLINFORMATION", "ID"}};
    const auto got = ToTsql(
        "-- seed rows; with a comment\n"
        "INSERT INTO WellInformation (ID, WELLNameSource) VALUES (1, '顺北;5-1'), (2, 'it''s -- no comment');\n"
        "INSERT INTO WellInformation (WELLNameSource) VALUES (N'x');\n"
        "UPDATE [t;1] SET a = 'b' WHERE ID = 1;\n"
        "ALTER TABLE page_setting RENAME TO gone;\n",
        ids);
    // The first insert lists ID, so it is wrapped in IDENTITY_INSERT as one string; SQL Server
    // refuses explicit identity values otherwise. Semicolons inside the literal and [t;1] split
    // nothing, and N'x' gets no second N.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "SET IDENTITY_INSERT WellInformation ON;\n"
                       "INSERT INTO WellInformation (ID, WELLNameSource) VALUES (1, N'顺北;5-1'), (2, N'it''s -- no "
                       "comment');\nSET IDENTITY_INSERT WellInformation OFF",
                       "INSERT INTO WellInformation (WELLNameSource) VALUES (N'x')",
                       "UPDATE [t;1] SET a = N'b' WHERE ID = 1",
                       "EXEC sp_rename N'page_setting', N'gone', N'OBJECT'",
                   }));
}

}  // namespace
}  // namespace vesk::test::tds
