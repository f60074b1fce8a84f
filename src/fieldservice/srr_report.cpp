#include "fieldservice/srr_report.hpp"

#include <string>
#include <utility>

#include "base/console.hpp"
#include "pdf/frame_table.hpp"
#include "pdf/texts.hpp"
#include "shared/display.hpp"

namespace vesk::fieldservice {
namespace {

using base::Lang;
using pdf::DrawTable;
using pdf::Frame;
using pdf::TableColumn;
using pdf::TableLayout;
using pdf::TableRow;
using pdf::Texts;

/// Row text size of both tables; headers and every other text are in the body size.
constexpr double kRowSize = 12;

/// The crew's state periods: five columns, the servicer's wrapping at 130 points into 20-point
/// lines while the other cells fill the whole row; the last column is wider in English, so the
/// table reaches past the right margin there.
TableLayout StateTable(Lang lang) {
    const bool en = lang == Lang::kEn;
    TableLayout t;
    t.columns = {
        {.x = 0, .width = 120, .header = Texts{"开始时间", "Start Time"}.In(lang), .header_lower = {}},
        {.x = 120, .width = 120, .header = Texts{"结束时间", "End Time"}.In(lang), .header_lower = {}},
        {.x = 240, .width = 130, .header = Texts{"姓名", "Service staff"}.In(lang), .header_lower = {}, .wrap = true},
        {.x = 370, .width = 100, .header = Texts{"状态", "State"}.In(lang), .header_lower = {}},
        {.x = 470, .width = en ? 65.0 : 45.0, .header = Texts{"钻次", "RIH Times"}.In(lang), .header_lower = {}},
    };
    t.right_edge = en ? 535 : 515;
    t.plain_cells = pdf::PlainCells::kWholeRow;
    t.header_size = pdf::kBodySize;
    t.row_size = kRowSize;
    return t;
}

/// The pump events: three columns, one line per row, started only when the gap, the header and
/// a row fit on the page.
TableLayout EventTable(Lang lang) {
    TableLayout t;
    t.columns = {
        {.x = 0, .width = 120, .header = Texts{"开始时间", "Start Time"}.In(lang), .header_lower = {}},
        {.x = 120, .width = 120, .header = Texts{"结束时间", "End Time"}.In(lang), .header_lower = {}},
        {.x = 240, .width = 120, .header = Texts{"事件", "Event"}.In(lang), .header_lower = {}},
    };
    t.right_edge = 360;
    t.lead = 2;
    t.header_size = pdf::kBodySize;
    t.row_size = kRowSize;
    return t;
}

/// The report's steps on one frame, in the order they are drawn (the same for both passes).
class Builder {
  public:
    Builder(Frame& f, const SrrReportEnv& env, Lang lang, const SrrReportData& data)
        : f_(f), g_(f.geo()), env_(env), lang_(lang), data_(data) {}

    void Head() {
        const std::string time =
            shared::DoTimeByPs(*env_.tables, base::FormatLocalDateTime(env_.context.clock->Now()), data_.ps);
        const std::string& well = data_.base.Wellname;
        f_.Head(Texts{"现场人员记录报告", "On Site Personnel Record Report"}.In(lang_),
                Texts{"报告时间：", "Report Time："}.In(lang_) + time,
                Texts{"报告编号：", "Report NO.："}.In(lang_) + well + "+C0001");
        // The first page's own lines, below the head rule: they cannot reach its foot.
        FixedLine(Texts{"井号：", "Well name："}.In(lang_) + well);
        FixedLine(Texts{"登录上传账号：", "Upload user："}.In(lang_) + data_.base.Uploadname);
        f_.base += g_.line_step * 0.5;
        f_.canvas().SetLineWidth(pdf::kRuleWidth);
        f_.canvas().Line(ml(), f_.base, g_.page_width - ml(), f_.base);
        FixedLine(Texts{"施工人员填报信息：", "Construction personnel filling in information："}.In(lang_));
    }

    void Body() {
        std::vector<TableRow> states;
        states.reserve(data_.states.size());
        for (const model::Srr_state& s : data_.states) {
            states.push_back({s.bt, s.et, s.servicer, s.state, s.drilling_time});
        }
        DrawTable(f_, StateTable(lang_), states);

        f_.canvas().SetFontSize(pdf::kBodySize);
        f_.Separator();
        f_.Line(ml(), Texts{"参考信息：", "Reference Information："}.In(lang_));
        f_.Line(ml(), Texts{"IP+端口：", "IP+Port："}.In(lang_) + data_.base.Ip);
        f_.Put(ml() + 1.5 * g_.column_step, Texts{"地区：", "area："}.In(lang_) + data_.base.Location);

        std::vector<TableRow> events;
        events.reserve(data_.events.size());
        for (const model::Srr_event& e : data_.events) events.push_back({e.bt, e.et, e.ename});
        DrawTable(f_, EventTable(lang_), events);
    }

    void Close() {
        f_.canvas().SetFontSize(pdf::kBodySize);
        f_.Close({{ml(), Texts{"上传账号：", "Upload Account："}.In(lang_) + data_.base.Uploadname},
                  {g_.page_width * 0.5 - ml(), Texts{"打印账号：", "Print Account："}.In(lang_) + data_.opuser},
                  {g_.page_width - 2 * ml(), "V1.0.0"}});
    }

  private:
    double ml() const { return g_.margin_left; }

    // A line step without the page-break test.
    void FixedLine(const std::string& text) {
        f_.base += g_.line_step;
        f_.Put(ml(), text);
    }

    Frame& f_;
    const pdf::Geometry& g_;
    const SrrReportEnv& env_;
    Lang lang_;
    const SrrReportData& data_;
};

}  // namespace

int GetSrrPdfPageCnt(const SrrReportEnv& env, Lang lang, const SrrReportData& data) {
    auto frame = Frame::Open(env.context, Frame::Output::kCount, pdf::Orientation::kPortrait);
    if (!frame) return 0;
    Builder b(*frame, env, lang, data);
    b.Head();
    b.Body();
    b.Close();
    return frame->current_page;
}

std::string ExportSrrPdf(const SrrReportEnv& env, Lang lang, const SrrReportData& data) {
    const int total = GetSrrPdfPageCnt(env, lang, data);
    if (env.console) env.console->RouteLine("现场人员记录报告： " + std::to_string(total));
    auto frame = Frame::Open(env.context, Frame::Output::kPdf, pdf::Orientation::kPortrait);
    if (!frame) return {};
    Builder b(*frame, env, lang, data);
    b.Head();
    frame->total_pages = total;
    b.Body();
    b.Close();
    return frame->Write();
}

}  // namespace vesk::fieldservice
