/*
 * Lays out the equipment asset report and the instrument status report as PDF. Both exporters work
 * in two passes: they split every paragraph to the text width and add up the heights to estimate
 * the page count, then draw those same split lines. The estimate has to be stored in the frame's
 * total_pages before the body is drawn. Both return an empty string when the frame cannot be
 * opened, otherwise the result of the frame's Write.
 */
#include "instruments/reports.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "base/console.hpp"
#include "pdf/texts.hpp"
#include "shared/display.hpp"

namespace vesk::instruments {
namespace {

using base::Lang;
using pdf::Frame;
using pdf::Texts;

/// The shortest decimal form that reads back as the same double.
std::string Decimal(double v) {
    // The shortest form of a double needs at most 24 characters, so the buffer always suffices and
    // the error code needs no check.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string TrimBlanks(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const auto b = s.find_first_not_of(ws);
    // An all-blank text must leave here, since substr throws when its start is npos.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

/// Opens the paragraph-form frame and draws the head; nullptr when the font cannot be loaded.
std::unique_ptr<Frame> OpenWithHead(const InstrumentReportEnv& env, Lang lang, const InstrumentReportHead& head,
                                    const Texts& title, char letter) {
    auto frame =
        Frame::Open(env.context, Frame::Output::kPdf, pdf::Orientation::kPortrait, pdf::Continuation::kCarryOver);
    if (!frame) return nullptr;
    std::string time = base::FormatLocalDateTime(env.context.clock->Now());
    // Without lookup tables the time stays in the form FormatLocalDateTime gave it.
    if (env.tables) time = shared::DoTimeByPs(*env.tables, time, head.ps);
    // The report number is the well name, '+', the report's letter and a fixed "0001": well W1 in
    // the asset report gives "W1+D0001".
    frame->Head(title.In(lang), Texts{"报告时间：", "Report Time："}.In(lang) + time,
                Texts{"报告编号：", "Report NO.："}.In(lang) + head.base.Wellname + "+" + letter + "0001");
    return frame;
}

/// The page height of the estimate: the limit less the top margin.
double PageHeight(const Frame& f) { return f.geo().max_baseline - f.geo().margin_top; }

// The console is optional in the environment; without one the line is dropped.
void RouteLine(const InstrumentReportEnv& env, const std::string& text) {
    if (env.console) env.console->RouteLine(text);
}

// Builds one instrument's fields as a single string, so that Split can wrap it anywhere in the
// width. The full-width colon separates label and value in both languages.
std::string AssetParagraph(Lang lang, const model::Dev_manage& d) {
    const bool en = lang == Lang::kEn;
    const char* colon = "：";
    auto pair = [&](const char* zh, const char* e, const std::string& v) {
        return std::string(en ? e : zh) + colon + v;
    };
    return pair("仪器编号", "Instrument", d.sid + "/" + d.iid) + " " + pair("版本号", "Version", d.ver) + " " +
           pair("出厂日期", "Production Date", d.p_date) + " " + pair("校准日期", "Calibration Date", d.cal_date) +
           " " + pair("出厂累计工作时间(h)", "Total Working Time(h)", d.total_wt) + " " +
           pair("当次累计工作时间(h)", "Current Working Time(h)", d.cur_wt) + " " +
           pair("所属区域", "Region", d.region) + " " + pair("所在地", "Location", d.location) + " " +
           pair("管理责任人", "Responsible Person", d.responsible);
}

std::string RepairParagraph(Lang lang, const model::GetLcmRespData& r) {
    if (lang == Lang::kEn) {
        return "maintenance frequency:" + r.repair_cnt + " maintenance level:" + r.repair_level +
               " maintenance personnel:" + r.applicanter + " maintenance content:" + r.note +
               " maintenance time:" + r.time;
    }
    return "维保次数:" + r.repair_cnt + " 维保等级:" + r.repair_level + " 维保人:" + r.applicanter +
           " 维保内容:" + r.note + " 维保时间:" + r.time;
}

// Takes no language: level and context arrive already worded by the source the route chose.
std::string WarningParagraph(const model::Tool_warning& w) { return w.Time + " " + w.Err_level + "：" + w.Context; }

}  // namespace

// Writes one paragraph per instrument with a separator after each, then a closing line with the
// instrument count and the accounts. With no instruments the head and a count of 0 are still
// written.
std::string ExportDevManagePdf(const InstrumentReportEnv& env, Lang lang, const InstrumentReportHead& head,
                               const std::vector<model::Dev_manage>& data) {
    auto frame = OpenWithHead(env, lang, head, Texts{"设备资产管理报告", "Equipment Asset Management Report"}, 'D');
    if (!frame) return {};
    Frame& f = *frame;
    const pdf::Geometry& g = f.geo();
    const double ml = g.margin_left;
    const double width = g.page_width - 2 * ml;

    std::vector<std::vector<std::string>> paragraphs;
    paragraphs.reserve(data.size());
    // Running height in page units, starting with a fixed allowance before the first paragraph.
    double total_page_len = 60;
    for (const model::Dev_manage& d : data) {
        paragraphs.push_back(f.Split(AssetParagraph(lang, d), width));
        // A paragraph counts its lines plus half a step for its separator, so three lines add 3.5
        // steps. A change to the drawing loop below has to be matched here.
        total_page_len += g.line_step * static_cast<double>(paragraphs.back().size()) + g.line_step * 0.5;
    }
    // One more step for the closing line.
    total_page_len += g.line_step;
    const double page_num = total_page_len / PageHeight(f);
    // Rounded up, as a started page counts whole: 1.2 becomes 2.
    f.total_pages = static_cast<int>(std::ceil(page_num));
    RouteLine(env, "仪器报告： " + Decimal(page_num) + " " + std::to_string(f.total_pages));

    for (const std::vector<std::string>& lines : paragraphs) {
        for (const std::string& line : lines) f.Line(ml, line);
        f.Separator();
    }
    const std::string count = std::to_string(data.size());
    if (lang == Lang::kEn) {
        // The English closing is one string, echoed to the console as well; the upload name is
        // trimmed so that its blanks do not widen the gaps in the line.
        const std::string close = "Number of instruments：" + count + " Upload Account：" +
                                  TrimBlanks(head.base.Uploadname) + " Print Account：" + head.opuser + " V1.0.0";
        f.Line(ml, close);
        RouteLine(env, close);
    } else {
        // The Chinese closing is placed in four pieces, at 1, 3, 6 and 9 times the left margin, so
        // a change to that margin moves all of them.
        f.Line(ml, "仪器数量：" + count);
        f.Put(3 * ml, "上传账号：" + head.base.Uploadname);
        f.Put(6 * ml, "打印账号：" + head.opuser);
        f.Put(9 * ml, "V1.0.0");
    }
    f.Footer();
    return f.Write();
}

// Writes the risk warnings first, then the repair records under their own heading, which appears
// even when there are none.
std::string ExportToolWarningPdf(const InstrumentReportEnv& env, Lang lang, const InstrumentReportHead& head,
                                 const std::vector<model::Tool_warning>& warnings,
                                 const std::vector<model::GetLcmRespData>& lcm) {
    auto frame = OpenWithHead(env, lang, head, Texts{"仪器状态报告", "Instrument Status Report"}, 'B');
    if (!frame) return {};
    Frame& f = *frame;
    const pdf::Geometry& g = f.geo();
    const double ml = g.margin_left;
    const double width = g.page_width - 2 * ml;

    std::vector<std::vector<std::string>> warning_lines;
    std::vector<std::vector<std::string>> repair_lines;
    // The same 60 plus one line step is used below to place the first text, so the two must change
    // together.
    double total_page_len = 60 + g.line_step;
    for (const model::Tool_warning& w : warnings) {
        warning_lines.push_back(f.Split(WarningParagraph(w), width));
        // No half step per paragraph here, unlike the asset report: a single separator follows the
        // whole group of warnings.
        total_page_len += g.line_step * static_cast<double>(warning_lines.back().size());
    }
    // Covers the separator and the maintenance heading; the second 1.5 steps, after the records,
    // are for the closing.
    total_page_len += 1.5 * g.line_step;
    for (const model::GetLcmRespData& r : lcm) {
        repair_lines.push_back(f.Split(RepairParagraph(lang, r), width));
        total_page_len += g.line_step * static_cast<double>(repair_lines.back().size());
    }
    total_page_len += 1.5 * g.line_step;
    const double page_num = total_page_len / PageHeight(f);
    f.total_pages = static_cast<int>(std::ceil(page_num));
    RouteLine(env, Decimal(page_num));
    RouteLine(env, std::to_string(f.total_pages));

    // Put takes only an x position, so the baseline of the first text is set by hand.
    f.base = g.margin_top + 60 + g.line_step;
    // With no warnings this sentence stands alone, as the loop after it draws nothing.
    f.Put(ml, warnings.empty()
                  ? Texts{"本口井仪器工作正常。", "The instruments in this well are working normally."}.In(lang)
                  : Texts{"风险预警：", "Risk warning："}.In(lang));
    for (const auto& lines : warning_lines) {
        for (const std::string& line : lines) f.Line(ml, line);
    }
    f.Separator();
    f.Line(ml, Texts{"维保记录：", "Maintenance records: "}.In(lang));
    for (const auto& lines : repair_lines) {
        for (const std::string& line : lines) f.Line(ml, line);
    }
    // Three columns derived from the page width: at the left margin, one margin left of the
    // middle, and two margins in from the right edge.
    f.Close({{ml, Texts{"上传账号：", "Upload Account："}.In(lang) + head.base.Uploadname},
             {g.page_width * 0.5 - ml, Texts{"打印账号：", "Print Account："}.In(lang) + head.opuser},
             {g.page_width - 2 * ml, "V1.0.0"}});
    return f.Write();
}

// One line for the console: records in braces, separated by blanks, values without names. Two
// records give "[{...} {...}]", an empty list gives "[]".
std::string FormatLcmList(const std::vector<model::GetLcmRespData>& lcm) {
    std::string out = "[";
    for (std::size_t i = 0; i < lcm.size(); ++i) {
        const model::GetLcmRespData& r = lcm[i];
        if (i > 0) out += " ";
        out += "{" + r.id + " " + r.series + " " + r.instrument_id + " " + r.repair_cnt + " " + r.repair_level + " " +
               r.applicanter + " " + r.note + " " + r.time + " " + (r.if_show_op ? "true" : "false") + "}";
    }
    return out + "]";
}

}  // namespace vesk::instruments
