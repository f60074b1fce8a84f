/*
 * Draws a list of battery runs as one landscape table, either to count its pages or to write the
 * PDF. Both entry points open a frame of their own and drive a Builder through Head, Body and
 * Close in that order. The export runs the whole count between its own Head and Body, because the
 * footers need the total before the table starts to fill pages. The Builder holds only references
 * and the language; the drawing position and page number live in the frame.
 */
#include "batteries/usage_report.hpp"

#include <cstdio>
#include <string>

#include "base/console.hpp"
#include "pdf/frame_table.hpp"
#include "pdf/texts.hpp"
#include "shared/display.hpp"

namespace vesk::batteries {
namespace {

using base::Lang;
using pdf::Frame;
using pdf::TableLayout;
using pdf::TableRow;
using pdf::Texts;

/// Five columns, 700 wide; the instrument's numbers and the battery code wrap in their columns
/// (narrower in English for the code), the period and hours stand in a row's first line.
TableLayout RunTable(Lang lang) {
    const bool en = lang == Lang::kEn;
    TableLayout t;
    // Each x is the sum of the widths before it, so changing a width means moving the columns to
    // its right: English has 120 + 120 + 160 = 400, Chinese 100 + 100 + 200 = 400, and both go on
    // with 400 + 180 = 580 and 580 + 120 = 700, the right edge.
    t.columns = {
        {.x = 0,
         .width = en ? 120.0 : 100.0,
         .header = Texts{"设备系列号", "Device Series No"}.In(lang),
         .header_lower = {},
         .wrap = true},
        {.x = en ? 120.0 : 100.0,
         .width = en ? 120.0 : 100.0,
         .header = Texts{"设备序列号", "Device Serial No"}.In(lang),
         .header_lower = {},
         .wrap = true},
        {.x = en ? 240.0 : 200.0,
         .width = en ? 160.0 : 200.0,
         .header = Texts{"电池序列号 ", "BAT Serial No"}.In(lang),
         .header_lower = {},
         .wrap = true},
        {.x = 400, .width = 180, .header = Texts{"使用区间", "PERIOD"}.In(lang), .header_lower = {}},
        {.x = 580, .width = 120, .header = Texts{"有效时长(小时)", "ACTIVE(h)"}.In(lang), .header_lower = {}},
    };
    t.right_edge = 700;
    t.lead = 2;
    t.header_without_rows = true;
    t.plain_cells = pdf::PlainCells::kFirstLine;
    return t;
}

/// The report's steps on one frame, in the order they are drawn (the same for both passes).
class Builder {
  public:
    Builder(Frame& f, const UsageReportEnv& env, Lang lang, const UsageReportData& data)
        : f_(f), env_(env), lang_(lang), data_(data) {}

    /// The head; `wellname` set draws the one-well report's number.
    void Head(const std::optional<std::string>& wellname) {
        const std::string time =
            shared::DoTimeByPs(*env_.tables, base::FormatLocalDateTime(env_.context.clock->Now()), data_.ps);
        // A well W7 gives W7+E0001. The test is for presence, so a name that is set but empty
        // still gives +E0001.
        const std::string number = wellname ? *wellname + "+E0001" : std::string("E0001");
        f_.Head(Texts{"电池使用报告", "Battery Usage Report"}.In(lang_),
                Texts{"报告时间：", "Report Time："}.In(lang_) + time,
                Texts{"报告编号：", "Report NO.："}.In(lang_) + number);
    }

    void Body() {
        std::vector<TableRow> rows;
        rows.reserve(data_.runs.size());
        for (const model::Well_battery_info& run : data_.runs) {
            // The largest float has 39 digits before the point, so with sign, point, two decimals
            // and terminator it fits in 64 bytes; 12.5 hours print as 12.50.
            char hours[64];
            std::snprintf(hours, sizeof hours, "%0.2f", static_cast<double>(run.uset));
            rows.push_back({run.sid, run.iid, run.b_code,
                            shared::DoDateTimeByPs(*env_.tables, run.bt, data_.ps) + "～" +
                                shared::DoDateTimeByPs(*env_.tables, run.et, data_.ps),
                            hours});
        }
        DrawTable(f_, RunTable(lang_), rows);
    }

    void Close() {
        f_.Close({{f_.geo().margin_left, Texts{"打印账号：", "Print Account："}.In(lang_) + data_.opuser}});
    }

  private:
    Frame& f_;
    const UsageReportEnv& env_;
    Lang lang_;
    const UsageReportData& data_;
};

}  // namespace

int CountUsageReportPages(const UsageReportEnv& env, Lang lang, const UsageReportData& data) {
    auto frame = Frame::Open(env.context, Frame::Output::kCount, pdf::Orientation::kLandscape);
    if (!frame) return 0;
    Builder b(*frame, env, lang, data);
    // The number is drawn without a well name whatever data.wellname holds, so both kinds of
    // report are counted alike.
    b.Head(std::nullopt);
    b.Body();
    b.Close();
    // Read after Close, when the frame stands on its last page, so the page number is the count.
    return frame->current_page;
}

std::string ExportUsageReport(const UsageReportEnv& env, Lang lang, const UsageReportData& data) {
    auto frame = Frame::Open(env.context, Frame::Output::kPdf, pdf::Orientation::kLandscape);
    if (!frame) return {};
    Builder b(*frame, env, lang, data);
    b.Head(data.wellname);
    frame->total_pages = CountUsageReportPages(env, lang, data);
    if (env.console) env.console->RouteLine("电池使用报告总页码： " + std::to_string(frame->total_pages));
    b.Body();
    b.Close();
    return frame->Write();
}

}  // namespace vesk::batteries
