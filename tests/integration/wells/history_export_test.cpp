// The CSV history export over loopback HTTP on SQLite files.
#include <filesystem>
#include <string>

#include "integration/wells/well_data_fixture.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Checks the CSV files that the two export routes leave in the download folder. SetUp registers a
// well with three rows; Export posts a request, checks the returned file name against the fake
// clock and hands back the file's bytes for an exact comparison. Because the name comes from the
// clock, which moves only when a test moves it, a test that exports more than once advances the
// clock in between.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeaderZh = "时间,井深,参数名,解码值,单位,精度,备注\n";
// One column fewer than the Chinese header: the English file carries no remark about the warning
// flag.
const std::string kHeaderEn = "Time,Depth,Parameters,Decoding value,Unit,Accuracy\n";

class HistoryExport : public WellDataTest {
  protected:
    void SetUp() override {
        // The values sit on rounding edges, and code 999 has no name or unit, so the files print
        // the bare number and an empty unit.
        AddWell("ex", "EX",
                Row("2024-03-07 10:00:02", 1, "2.675", 1, "1234.5", "0.1") +
                    Row("2024-03-07 10:00:01", 8, "20", 2, "1", "0.125") +
                    Row("2024-03-07 10:00:00", 999, "-0.001", 0, "-2", "3"));
    }
    /// The file's bytes, after checking the answer names a file named by the request's start time.
    std::string Export(const std::string& route, const json& body) {
        const auto answer = PostJson(route, body);
        const std::string id = answer["fileId"];
        // The fake clock stands still during the request, so the name can be computed afterwards
        // and compared exactly.
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(server_->clock().Now().time_since_epoch()).count();
        EXPECT_EQ(id, std::to_string(ns) + ".csv");
        return DownloadedFile(id);
    }
};

TEST_F(HistoryExport, ChineseFileNewestFirst) {
    // Index 9 and count 1 have no effect: all three rows are written. 2.675 becomes 2.68,
    // precision 0.125 becomes 0.12, and -0.001 loses its sign. The remark appears for flag 1 but
    // not for flag 2.
    EXPECT_EQ(Export("exportWellHistory", {{"id", "ex"}, {"index", 9}, {"count", 1}}),
              kBom + kHeaderZh +
                  "2024-03-07 10:00:02,1234.500,井斜,2.68,deg,0.10,误码\n"
                  "2024-03-07 10:00:01,1.000,温度,20.00,℃,0.12,\n"
                  "2024-03-07 10:00:00,-2.000,999,0.00,,3.00,\n");
}

TEST_F(HistoryExport, EnglishFileOldestFirstInTheUsersUnits) {
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r2 = "2";
    ps.r3 = "3";
    server_->services().page_settings.Set("f", ps);
    server_->clock().Advance(std::chrono::seconds(1));  // a new file name
    // With this user's settings 20 ℃ is written as 68.00 ℉ (20 × 1.8 + 32) and the day comes first
    // in the date.
    EXPECT_EQ(Export("exportWellHistory_en", {{"id", "ex"}, {"if_asc", true}, {"opuser", "f"}}),
              kBom + kHeaderEn +
                  "07/03/2024 10:00:00,-2.000,999,0.00,,3.00\n"
                  "07/03/2024 10:00:01,1.000,TEMP,68.00,℉,0.12\n"
                  "07/03/2024 10:00:02,1234.500,INC,2.68,deg,0.10\n");
}

TEST_F(HistoryExport, RowsDifferingOnlyInTheFlag) {
    AddWell("twin", "TWIN", Row("2024-03-07 10:00:00", 1, "1", 0) + Row("2024-03-07 10:00:00", 1, "1", 1));
    const std::string zh = Export("exportWellHistory", {{"id", "twin"}});
    // Three line ends are the header and both rows, since the Chinese file shows the flag in which
    // they differ.
    EXPECT_EQ(std::count(zh.begin(), zh.end(), '\n'), 3);
    server_->clock().Advance(std::chrono::seconds(1));
    const std::string en = Export("exportWellHistory_en", {{"id", "twin"}});
    // Without the flag column the two rows are identical, and one line is left.
    EXPECT_EQ(en, kBom + kHeaderEn + "2024-03-07 10:00:00,1000.000,INC,1.00,deg,0.50\n");
}

TEST_F(HistoryExport, HeaderOnlyWhenThereIsNothingToRead) {
    // An unknown well, a registered well without a database and a window without rows all still
    // yield a file.
    EXPECT_EQ(Export("exportWellHistory", {{"id", "nowhere"}}), kBom + kHeaderZh);
    EXPECT_NE(LogText().find("exportWellHistory wellsourcename: nowhere not exist!"), std::string::npos);
    EXPECT_TRUE(Printed("exportWellHistory recv req end, use time: 0 ms"));
    server_->clock().Advance(std::chrono::seconds(1));
    AddMissingWell("ghost", "NO_SUCH_DB");
    EXPECT_EQ(Export("exportWellHistory_en", {{"id", "ghost"}}), kBom + kHeaderEn);
    server_->clock().Advance(std::chrono::seconds(1));
    EXPECT_EQ(Export("exportWellHistory", {{"id", "ex"}, {"beginTime", "2030-01-01 00:00:00"}}), kBom + kHeaderZh);
}

TEST_F(HistoryExport, NoFolderNoFile) {
    std::filesystem::remove_all(server_->download_folder());
    // With the folder gone the answer is still JSON, with an empty fileId; the failure itself
    // shows in the log.
    EXPECT_EQ(Post("exportWellHistory", {{"id", "ex"}}).body, R"({"fileId":""})");
    EXPECT_NE(LogText().find("[E] "), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
