// The construction management report written with the CJK system font and read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "construction/cmr_report.hpp"
#include "shared/display.hpp"
#include "support/report_fixture.hpp"
#include "support/report_fonts.hpp"

namespace vesk::construction {
namespace {

using pdf::CanvasOp;
using pdf::Frame;

namespace fs = std::filesystem;
using base::Lang;

// Drops blanks, line ends, form feeds and tabs, so that a label is found however the text
// extraction wraps or pads it. The four characters are ASCII and never occur inside a multi-byte
// UTF-8 character, so going byte by byte leaves Chinese text whole. It has to be applied to both
// the label and the page text.
std::string WithoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c != ' ' && c != '\n' && c != '\f' && c != '\t') out += c;
    }
    return out;
}

// Every label of a record whose members are empty, with one instrument, one run in hole and
// one reference run.
const std::vector<std::string> kZhLabels = {"施工管理报告",
                                            "报告时间：",
                                            "报告编号：W-1+A0001",
                                            "工作时长：h",
                                            "等待时长：h",
                                            "井队长：",
                                            "安全员姓名：",
                                            "电话：",
                                            "经纬度：",
                                            "医院电话：",
                                            "消防电话：",
                                            "民警电话：",
                                            "地理位置：",
                                            "仪器管理信息：",
                                            "仪器系列号： 仪器编码： 出厂累计工时：h 所在地： 负责人：",
                                            "井队固控设备配备和使用情况：",
                                            "设计数据：",
                                            "井口坐标：（X）；（Y）",
                                            "地磁参数：磁偏角：°；磁倾角：°；磁场强度：μT",
                                            "设计闭合方位(CLsA)： °；  设计垂深：m；设计井深：m",
                                            "设计最大井斜： °  设计水平段长度：m",
                                            "地质信息：",
                                            "目的层：",
                                            "储层厚度：",
                                            "伽马范围：",
                                            "地层电阻率：",
                                            "钻次",
                                            "人工：",
                                            "钻具组合：",
                                            "仪器组合：",
                                            "等待时长：h",
                                            "入井时长：h",
                                            "入井井深：m",
                                            "出井井深：m",
                                            "本钻次进尺：m",
                                            "起钻原因：",
                                            "下一步计划：",
                                            "工况信息：",
                                            "最大井深：m  最大垂深：m",
                                            "最高温度：0℃  最大振动：g",
                                            "每日录入信息：",
                                            "下步工况：",
                                            "完钻/完工信息：",
                                            "实际水平段长度：m 仪器总工作时间(纯钻时间)：h 累计进尺：m 钻遇率：%",
                                            "完钻总结：",
                                            "参考信息：",
                                            "IP+端口：",
                                            "地区：",
                                            "待命时长：h",
                                            "工作时长：h",
                                            "上传账号：",
                                            "打印账号：u1",
                                            "V1.0.0"};

// The same record in English. Labels are compared as bytes once blanks are gone, so the mix of
// full-width and ASCII colons must match the exporter exactly. A search for a substring proves
// presence, not number: a label that also stands inside a longer one is satisfied by that one.
const std::vector<std::string> kEnLabels = {
    "Construction Management Report",
    "Report Time：",
    "Report NO.：W-1+A0001",
    "Working hours：h    Waiting hours：h",
    "Rig crew leader：    Name of safety officer：",
    "Phone：    Latitude and longitude：",
    "Phone of hospital：    Phone of fire station：",
    "Phone of police station：    Location：",
    "Instrument Management Information：",
    "Instrument series No.： Instrument serial No.： Total working hours：h Location： Person in charge：",
    "Equipment and usage of solid control equipment：",
    "Design Data：",
    "Wellhead coordinates：（X）；（Y）",
    "Geomagnetic parameters：Magnetic declination:°;DIP:°;MT:μT",
    "Planned closure azimuth(CLsA)： °; Planned TVD：m",
    "Planned measured depth：m; Planned max inclination： ° ",
    "Planned horizontal section length：m",
    "Geological Information：",
    "Target layer：",
    "Reservoir thickness：",
    "Range of gamma(API)：",
    "Formation resistivity：",
    "RIH Times",
    "Service staff：",
    "BHA: ",
    "Tool assembly: ",
    "Waiting hours：h    In Hole hours：h",
    "Depth when tool entry：m    Depth when tool outlet：m",
    "Current Total Drilled Footage：m",
    "Reason of POOH：",
    "Next steps plan：",
    "Working Condition Information：",
    "Well Depth Max：m",
    "Max. TVD：m",
    "Max. Temperature：0℃",
    "Max. Vibration：g",
    "Daily Input Of Information：",
    "Next Working Condition：",
    "Drilling Completion Information：",
    "Length of horizontal sections：m Total working time of the instrument：h Total Footage：m Drilling Rate：%",
    "Drilling Completion Summary：",
    "Reference Information：",
    "IP+Port：",
    "area：",
    "Waiting hours：h",
    "In Hole hours：h",
    "Upload Account：",
    "Print Account：u1",
    "V1.0.0"};

// The report fixture supplies the export environment, the output folder and the captured console
// text that the test below reads.
class CmrReportPdf : public ::testing::Test, protected pdf::test::ReportFixture {
  protected:
    // The Chinese labels need a font that has their glyphs, otherwise they could not be read back
    // from the pages.
    CmrReportPdf() : ReportFixture({.font = pdf::test::ReportFont::kSystemCjk, .log = false}) {}
};

// Exports the same nearly empty record once in each language and checks the file with the poppler
// command line tools, which must be installed where the test runs.
TEST_F(CmrReportPdf, LabelsOfBothLanguagesReadBack) {
    CmrReportData data;
    data.opuser = "u1";
    data.ps = shared::DefaultPageSetting();
    // The well name and the user are the two texts given here; they come back in the report
    // number, as W-1+A0001, and in the print account line.
    data.cmr.wellname = "W-1";
    // Each emplace(1) creates the optional list with one default element. The lines that belong to
    // an instrument or a run are then printed with empty values, which is what the label lists
    // expect.
    data.cmr.Device_data.emplace(1);
    data.cmr.Drilling_data.emplace(1);
    data.cmr.Refer_Drilling_data.emplace(1);

    // The lists are passed by pointer, so the pairs do not copy them.
    for (const auto& [lang, labels] : {std::pair{Lang::kZh, &kZhLabels}, std::pair{Lang::kEn, &kEnLabels}}) {
        // The captured text has to start empty for each language, because the page total below is
        // compared with the whole of it and the first export's line would otherwise still be
        // there.
        printed_.clear();
        const std::string name = ExportCmrReport(env_, lang, data);
        // The exporter returns the bare digits of the name, and the extension is added below. A
        // result of another form ends the test here, since the commands that follow need an
        // existing file.
        ASSERT_THAT(name, ::testing::MatchesRegex("[0-9]+"));
        const fs::path pdf = folder_.path() / (name + ".pdf");
        // The counted pages are the reference for three independent places: the file itself, the
        // console line and the page numbers printed on the pages.
        const int pages = CountCmrReportPages(env_, lang, data);
        // pdfinfo pads its values to a fixed column, hence the run of blanks. The line end closes
        // the number, so an expected 1 does not match a count of 12.
        EXPECT_THAT(pdf::test::RunCommand("pdfinfo '" + pdf.string() + "'"),
                    ::testing::HasSubstr("Pages:           " + std::to_string(pages) + "\n"));
        // The console line is Chinese for the English report too. Comparing for equality also
        // shows that this export prints nothing else.
        EXPECT_EQ(printed_, "施工管理报告总页码： " + std::to_string(pages) + "\n");
        const std::string text = WithoutBlanks(pdf::test::RunCommand("pdftotext '" + pdf.string() + "' -"));
        // Expectations rather than assertions, so one run reports every missing label.
        for (const std::string& label : *labels) EXPECT_THAT(text, ::testing::HasSubstr(WithoutBlanks(label)));
        // Each page carries its number and the total, so a report of two pages must contain 1/2
        // and 2/2. The search does not tell which page a number stands on.
        for (int k = 1; k <= pages; ++k) {
            EXPECT_THAT(text, ::testing::HasSubstr(std::to_string(k) + "/" + std::to_string(pages)));
        }
    }
}

}  // namespace
}  // namespace vesk::construction
