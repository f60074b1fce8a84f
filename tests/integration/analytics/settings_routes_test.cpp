// The series-merge settings routes over loopback HTTP on a SQLite main database.
#include <string>
#include <vector>

#include "integration/analytics/analytics_fixture.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;
using Table = std::vector<std::vector<std::string>>;

/// The routes of one kind of settings and what they write to.
struct Kind {
    const char* get;
    const char* post;
    const char* table;
    // The labels open the request lines on the console. They are kept apart from the routes
    // because those of the second kind differ from its route names.
    const char* get_label;
    const char* post_label;
    // Opens the error lines of the read side in the log, both for a failed query and for a row
    // that cannot be read.
    const char* reader;
};
const Kind kKinds[] = {
    {"getMsSetting", "postMsSetting", "user_ms_setting", "getMsSetting", "postMsSetting", "getMsSettingByUser"},
    {"getFrSetting", "postFrSetting", "user_fr_setting", "GetFrSetting", "UpdateFrSetting", "getFrSettingByUser"},
};

class SettingsRoutes : public AnalyticsTest {
  protected:
    json Post(const Kind& k, const json& body) { return Call(k.post, body); }
    // Reads the table directly, so the checks on writes do not depend on the get route, and a
    // change to another user's row shows up too.
    Table Stored(const Kind& k) {
        return srv_.Rows(std::string("SELECT ID, [user], old_series_num, new_series_num FROM ") + k.table +
                         " ORDER BY ID");
    }
};

TEST_F(SettingsRoutes, AddChangeDeleteOnlyTheUsersOwnRows) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        // An add ignores the id it is sent: 99 goes in and the row gets ID 1. The list is stored
        // as typed, with its blank and its last comma.
        EXPECT_EQ(
            Post(k,
                 {{"op_user", "u1"}, {"oper_type", 1}, {"id", 99}, {"series_num", "A, B,"}, {"series_num_new", "N"}}),
            json({{"r", 0}}));
        EXPECT_EQ(Post(k, {{"op_user", "u1"}, {"oper_type", 1}, {"series_num", "C"}, {"series_num_new", "M"}}),
                  json({{"r", 0}}));
        EXPECT_EQ(Post(k, {{"op_user", "u2"}, {"oper_type", 1}, {"series_num", "X"}, {"series_num_new", "Y"}}),
                  json({{"r", 0}}));
        const Table added = {{"1", "u1", "A, B,", "N"}, {"2", "u1", "C", "M"}, {"3", "u2", "X", "Y"}};
        EXPECT_EQ(Stored(k), added);
        // The body is compared as text, which fixes the order of the keys as well; row 3 is
        // missing because it belongs to u2.
        EXPECT_EQ(Raw(k.get, {{"op_user", "u1"}}), R"({"data":[{"id":1,"series_num":"A, B,","series_num_new":"N"},)"
                                                   R"({"id":2,"series_num":"C","series_num_new":"M"}]})");

        // Another user's row, an unknown ID, and no operation at all: r 0, nothing written.
        const json untouched[] = {
            {{"op_user", "u1"}, {"oper_type", 2}, {"id", 3}, {"series_num", "Q"}, {"series_num_new", "Q"}},
            {{"op_user", "u1"}, {"oper_type", 3}, {"id", 3}},
            {{"op_user", "u1"}, {"oper_type", 2}, {"id", 42}, {"series_num", "Q"}},
            {{"op_user", "u1"}, {"oper_type", 3}, {"id", 42}},
            {{"op_user", "u1"}, {"oper_type", 0}, {"id", 1}},
            {{"op_user", "u1"}, {"oper_type", 4}, {"id", 1}},
            {{"op_user", "u1"}, {"oper_type", -1}, {"id", 1}},
            {{"op_user", "u1"}, {"id", 1}, {"series_num", "Q"}},
        };
        // The answer is r 0 even when no row matched, so it cannot show whether something was
        // written. The comparison of the whole table that follows does.
        for (const json& body : untouched) EXPECT_EQ(Post(k, body), json({{"r", 0}})) << body.dump();
        EXPECT_EQ(Stored(k), added);

        // Type 2 rewrites a row in place and type 3 removes one. Row 1 keeps its ID with the new
        // texts, row 2 goes, and row 3 of the other user keeps both its ID and its texts.
        EXPECT_EQ(
            Post(k, {{"op_user", "u1"}, {"oper_type", 2}, {"id", 1}, {"series_num", "A"}, {"series_num_new", "N2"}}),
            json({{"r", 0}}));
        EXPECT_EQ(Post(k, {{"op_user", "u1"}, {"oper_type", 3}, {"id", 2}}), json({{"r", 0}}));
        EXPECT_EQ(Stored(k), (Table{{"1", "u1", "A", "N2"}, {"3", "u2", "X", "Y"}}));
    }
}

TEST_F(SettingsRoutes, TheTwoKindsAreIndependent) {
    // Only the first kind is written, so a row that showed up under the second would mean that the
    // two share a table.
    Post(kKinds[0], {{"op_user", "u1"}, {"oper_type", 1}, {"series_num", "A"}, {"series_num_new", "N"}});
    EXPECT_EQ(Call("getMsSetting", {{"op_user", "u1"}})["data"].size(), 1u);
    // A user without rows gets null, not an empty array.
    EXPECT_EQ(Raw("getFrSetting", {{"op_user", "u1"}}), R"({"data":null})");
    EXPECT_EQ(Raw("getMsSetting", {{"op_user", "nobody"}}), R"({"data":null})");
}

TEST_F(SettingsRoutes, LinesOnStandardOutputUnderTheirLabels) {
    for (const Kind& k : kKinds) {
        Call(k.get, {{"op_user", "u1"}});
        // Type 4 writes nothing, yet the request must still leave its begin and end lines.
        Post(k, {{"op_user", "u1"}, {"oper_type", 4}});
        for (const std::string label : {k.get_label, k.post_label}) {
            // The count of one per label shows that neither route writes its line twice or under
            // the label of the other kind.
            EXPECT_EQ(Occurrences(Console(), label + " recv req begin "), 1u) << label;
            EXPECT_EQ(Occurrences(Console(), label + " recv req end, use time: 0 ms\n"), 1u) << label;
        }
    }
    // The request lines belong to the console only; the log must stay free of them.
    EXPECT_EQ(LogText().find("recv req"), std::string::npos);
}

TEST_F(SettingsRoutes, UnreadableRowsAndFailedStatements) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        // The first row has a NULL list and gets ID 1. It is skipped with a line in the log, and
        // the reading goes on to row 2, which is still returned.
        srv_.Exec(std::string("INSERT INTO ") + k.table +
                  " ([user], old_series_num, new_series_num) VALUES ('u1', NULL, 'N'), ('u1', 'B', 'M');");
        EXPECT_EQ(Raw(k.get, {{"op_user", "u1"}}), R"({"data":[{"id":2,"series_num":"B","series_num_new":"M"}]})");
        EXPECT_NE(LogText().find(std::string(k.reader) + " scan err: "), std::string::npos);

        // The table goes last, as the scan check above needs its rows. From here a write answers r
        // -1, while a read answers the same null as for a user without rows and tells of the
        // failure only in the log.
        srv_.Exec(std::string("DROP TABLE ") + k.table + ";");
        EXPECT_EQ(Post(k, {{"op_user", "u1"}, {"oper_type", 1}, {"series_num", "A"}}), json({{"r", -1}}));
        EXPECT_NE(LogText().find("[E]"), std::string::npos);
        EXPECT_NE(LogText().find(std::string(k.post_label) + " err: "), std::string::npos);
        EXPECT_EQ(Raw(k.get, {{"op_user", "u1"}}), R"({"data":null})");
        EXPECT_NE(LogText().find(std::string(k.reader) + " query err: "), std::string::npos);
    }
}

}  // namespace
}  // namespace vesk::test
