/*
 * Lays a well's construction record out as a portrait report, once to count the pages and once to
 * write the PDF. Each entry point opens its own frame and runs the same Builder steps, Head, Body
 * and Close, so that the counted total fits the written file. The export takes the count after its
 * Head and before its Body. The passes differ only in the daily block, where the export also
 * echoes stored times to the console. The record has to arrive unconverted, because times and
 * temperature are put into the user's form while drawing.
 */
#include "construction/cmr_report.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <streambuf>

#include "base/console.hpp"
#include "construction/cmr.hpp"
#include "construction/daily_tables.hpp"
#include "pdf/texts.hpp"
#include "shared/display.hpp"

namespace vesk::construction {

using pdf::Frame;
using pdf::Orientation;

namespace {

using base::Lang;
using pdf::Geometry;
using pdf::Texts;

/// Which of the two layouts is drawing.
enum class Pass { kCount, kExport };

/// A stream buffer that hands each whole line to the console as one route line (the exporter's
/// echo of the depth rows' stored times is part of the route's output).
class ConsoleLineBuf final : public std::streambuf {
  public:
    // The console may be null; lines are then still collected and cleared but go nowhere.
    explicit ConsoleLineBuf(base::Console* console) : console_(console) {}
    // Text left without a closing newline is not lost: it goes out through Print, not as a route
    // line.
    ~ConsoleLineBuf() override {
        if (!line_.empty() && console_) console_->Print(line_);
    }

  protected:
    // No put area is ever set, so each character written to the stream arrives here singly.
    // Writing a, newline, b sends the line a to the console and keeps b for the next newline or
    // the destructor.
    int_type overflow(int_type c) override {
        // An end-of-file argument carries no character; not_eof returns a value that reports
        // success.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        line_ += traits_type::to_char_type(c);
        if (c == '\n') {
            // RouteLine gets the line without its newline.
            line_.pop_back();
            if (console_) console_->RouteLine(line_);
            line_.clear();
        }
        return c;
    }

  private:
    base::Console* console_;
    std::string line_;
};

/// The steps of one report on one frame, in the order they are drawn.
class Builder {
  public:
    // Frame, environment and data are kept by reference, as are the geometry and the record inside
    // them, so they must outlive the builder. Both callers keep it as a local next to its frame.
    Builder(Frame& f, const CmrReportEnv& env, Lang lang, Pass pass, const CmrReportData& data)
        : f_(f), g_(f.geo()), env_(env), lang_(lang), pass_(pass), data_(data), cmr_(data.cmr) {}

    void Head() {
        const model::Cmr& c = cmr_;
        // The clock and the lookup tables are used without a null test, so the environment must
        // supply both; only the console is optional.
        const std::string time =
            shared::DoTimeByPs(*env_.tables, base::FormatLocalDateTime(env_.context.clock->Now()), data_.ps);
        if (zh()) {
            f_.Head("施工管理报告", "报告时间：" + time, "报告编号：" + c.wellname + "+A0001");
        } else {
            f_.Head("Construction Management Report", "Report Time：" + time, "Report NO.：" + c.wellname + "+A0001");
        }
    }

    // The order is the order on paper, and both passes go through this one method. A step drawn in
    // one pass only would make the page total in the footers disagree with the file.
    void Body() {
        WellInformation();
        Instruments();
        DesignAndGeology();
        RunsInHole();
        WorkingCondition();
        DailyBlock();
        Completion();
        Reference();
    }

    // The three footer texts start at the left margin, one margin left of the page's middle, and
    // two margins in from the right edge. With a width of 600 and a margin of 40 that is 40, 260
    // and 520.
    void Close() {
        const double ml = g_.margin_left;
        f_.Close({{ml, Texts{"上传账号：", "Upload Account："}.In(lang_) + cmr_.upload_user},
                  {g_.page_width * 0.5 - ml, Texts{"打印账号：", "Print Account："}.In(lang_) + data_.opuser},
                  {g_.page_width - 2 * ml, "V1.0.0"}});
    }

  private:
    bool zh() const { return lang_ == Lang::kZh; }
    double ml() const { return g_.margin_left; }
    // The width left between an indent of 1.5 margins and the right margin. With a page of 600 and
    // a margin of 40 it is 500, and 60 + 500 ends at 560; full() is 520, from 40 to the same 560.
    double narrow() const { return g_.page_width - 2.5 * g_.margin_left; }
    double full() const { return g_.page_width - 2 * g_.margin_left; }

    // A line step without the page-break test: the first page's fixed lines cannot reach its foot.
    void FixedLine(const std::string& text) {
        // Put draws on the current base line without moving it, so the step comes first, and
        // further Put calls after this one land on the same line.
        f_.base += g_.line_step;
        f_.Put(ml(), text);
    }

    // Chinese spreads the fields over three columns on four lines, while English joins its longer
    // labels into five full lines. The two languages can therefore differ in length, and a page
    // count holds only for the language it was made with.
    void WellInformation() {
        const model::Cmr& c = cmr_;
        const double x1 = ml() + g_.column_step;
        const double x2 = ml() + 2 * g_.column_step;
        if (zh()) {
            FixedLine("工作时长：" + c.Total_work_time + "h");
            f_.Put(x1, "等待时长：" + c.Total_wait_time + "h");
            f_.Put(x2, "井队长：" + c.well_captain);
            FixedLine("安全员姓名：" + c.safety_officer_name);
            f_.Put(x1, "电话：" + c.safety_officer_phone);
            f_.Put(x2, "经纬度：" + c.lon_lat);
            FixedLine("医院电话：" + c.hosp_phone);
            f_.Put(x1, "消防电话：" + c.fire_phone);
            f_.Put(x2, "民警电话：" + c.police_phone);
            FixedLine("地理位置：" + c.gl);
        } else {
            FixedLine("Working hours：" + c.Total_work_time + "h    Waiting hours：" + c.Total_wait_time + "h");
            FixedLine("Rig crew leader：" + c.well_captain + "    Name of safety officer：" + c.safety_officer_name);
            FixedLine("Phone：" + c.safety_officer_phone + "    Latitude and longitude：" + c.lon_lat);
            FixedLine("Phone of hospital：" + c.hosp_phone + "    Phone of fire station：" + c.fire_phone);
            FixedLine("Phone of police station：" + c.police_phone + "    Location：" + c.gl);
        }
    }

    void Instruments() {
        FixedLine(Texts{"仪器管理信息：", "Instrument Management Information："}.In(lang_));
        if (cmr_.Device_data) {
            // The number of devices is open, so from here on the text goes through Paragraph and
            // Line instead of FixedLine. A null list leaves the heading standing alone.
            for (const model::Device& d : *cmr_.Device_data) {
                const std::string entry = zh() ? "仪器系列号：" + d.sid + " 仪器编码：" + d.iid + " 出厂累计工时：" +
                                                     d.Accrued_work_time + "h 所在地：" + d.Location + " 负责人：" +
                                                     d.Director
                                               : "Instrument series No.：" + d.sid + " Instrument serial No.：" +
                                                     d.iid + " Total working hours：" + d.Accrued_work_time +
                                                     "h Location：" + d.Location + " Person in charge：" + d.Director;
                f_.Paragraph(entry, narrow(), 1.5 * ml(), 1.5 * ml());
            }
        }
        f_.Line(ml(),
                Texts{"井队固控设备配备和使用情况：", "Equipment and usage of solid control equipment："}.In(lang_));
        f_.Paragraph(cmr_.well_device, full(), 1.5 * ml(), 1.5 * ml());
        f_.Separator();
    }

    // The values are stored texts and are joined to their units unchanged, so an empty field
    // leaves just its label and unit. The English design block takes one line more than the
    // Chinese, because the planned depth moves down to the inclination.
    void DesignAndGeology() {
        const model::Cmr& c = cmr_;
        if (zh()) {
            f_.Line(ml(), "设计数据：");
            f_.Line(ml(), "井口坐标：（X）" + c.x + "；（Y）" + c.y);
            f_.Line(ml(), "地磁参数：磁偏角：" + c.declination + "°；磁倾角：" + c.DIP + "°；磁场强度：" + c.MT + "μT");
            f_.Line(ml(), "设计闭合方位(CLsA)：" + c.CLsA + " °；  设计垂深：" + c.TVD + "m；设计井深：" +
                              c.design_depth + "m");
            f_.Line(ml(), "设计最大井斜：" + c.design_deviation + " °  设计水平段长度：" + c.design_hlength + "m");
            f_.Separator();
            f_.Line(ml(), "地质信息：");
            f_.Line(ml(), "目的层：" + c.Target_stratum);
            f_.Line(ml(), "储层厚度：" + c.Reservoir_thickness);
            f_.Line(ml(), "伽马范围：" + c.Gamma_range);
            f_.Line(ml(), "地层电阻率：" + c.CHFR);
        } else {
            f_.Line(ml(), "Design Data：");
            f_.Line(ml(), "Wellhead coordinates：（X）" + c.x + "；（Y）" + c.y);
            f_.Line(ml(), "Geomagnetic parameters：Magnetic declination:" + c.declination + "°;DIP:" + c.DIP +
                              "°;MT:" + c.MT + "μT");
            f_.Line(ml(), "Planned closure azimuth(CLsA)：" + c.CLsA + " °; Planned TVD：" + c.TVD + "m");
            f_.Line(ml(), "Planned measured depth：" + c.design_depth + "m; Planned max inclination：" +
                              c.design_deviation + " ° ");
            f_.Line(ml(), "Planned horizontal section length：" + c.design_hlength + "m");
            f_.Separator();
            f_.Line(ml(), "Geological Information：");
            f_.Line(ml(), "Target layer：" + c.Target_stratum);
            f_.Line(ml(), "Reservoir thickness：" + c.Reservoir_thickness);
            f_.Line(ml(), "Range of gamma(API)：" + c.Gamma_range);
            f_.Line(ml(), "Formation resistivity：" + c.CHFR);
        }
    }

    void RunsInHole() {
        f_.Separator();
        // A null and an empty list are treated alike. The separator above still closes the geology
        // block, and leaving here skips the one at the end, so two rules do not follow each other
        // with nothing between them.
        if (!cmr_.Drilling_data || cmr_.Drilling_data->empty()) return;
        const double x1 = ml() + g_.column_step;
        const double x2 = ml() + 2 * g_.column_step;
        for (const model::Drilling& d : *cmr_.Drilling_data) {
            if (zh()) {
                f_.Line(ml(), "钻次" + d.Drilling_num);
                f_.Line(ml(), "人工：" + d.Servicer);
                f_.Paragraph("钻具组合：" + d.BHA, narrow(), ml(), 1.5 * ml());
                f_.Paragraph("仪器组合：" + d.ToolCombination, narrow(), ml(), 1.5 * ml());
                f_.Line(ml(), "等待时长：" + d.Wait_time + "h");
                // This shares the line opened just above, so a Line or Paragraph slipped in
                // between would move the hours away from their partner.
                f_.Put(x1, "入井时长：" + d.Work_time + "h");
                f_.Line(ml(), "入井井深：" + d.In_depth + "m");
                f_.Put(x1, "出井井深：" + d.Out_depth + "m");
                f_.Put(x2, "本钻次进尺：" + d.Footage + "m");
                f_.Paragraph("起钻原因：" + d.Reason, full(), ml(), ml());
                f_.Paragraph("下一步计划：" + d.Next_step, full(), ml(), ml());
            } else {
                f_.Line(ml(), "RIH Times" + d.Drilling_num);
                f_.Line(ml(), "Service staff：" + d.Servicer);
                f_.Paragraph("BHA: " + d.BHA, narrow(), ml(), 1.5 * ml());
                f_.Paragraph("Tool assembly: " + d.ToolCombination, narrow(), ml(), 1.5 * ml());
                f_.Line(ml(), "Waiting hours：" + d.Wait_time + "h    In Hole hours：" + d.Work_time + "h");
                f_.Line(ml(),
                        "Depth when tool entry：" + d.In_depth + "m    Depth when tool outlet：" + d.Out_depth + "m");
                f_.Line(ml(), "Current Total Drilled Footage：" + d.Footage + "m");
                f_.Paragraph("Reason of POOH：" + d.Reason, full(), ml(), ml());
                f_.Paragraph("Next steps plan：" + d.Next_step, full(), ml(), ml());
            }
        }
        f_.Separator();
    }

    void WorkingCondition() {
        const model::Cmr& c = cmr_;
        // Applied to each of the four times whatever its length, without the 18-character limit
        // that ConvertCmr keeps.
        const auto time = [this](const std::string& t) { return shared::DoTimeByPs(*env_.tables, t, data_.ps); };
        const std::string t1 = time(c.t1);
        const std::string t2 = time(c.t2);
        const std::string t3 = time(c.t3);
        const std::string t4 = time(c.t4);
        // ConvertMaxTemp expects Celsius, so a record that has been through ConvertCmr must not
        // come here: with r2 set to 2, a stored 100 prints as 212, but an already converted 212
        // would print as 413.6.
        const std::string temp = FormatShortestF32(ConvertMaxTemp(c.Max_temp, data_.ps.r2));
        // The same test on r2 as in ConvertMaxTemp; the two must change together or the mark will
        // not fit the number.
        const std::string mark = data_.ps.r2 == "2" ? "℉" : "℃";
        if (zh()) {
            f_.Line(ml(), "工况信息：");
            f_.Paragraph(t1 + " 最大井深：" + c.Max_depth + "m " + t2 + " 最大垂深：" + c.Max_tvd + "m", full(), ml(),
                         ml());
            f_.Paragraph(t3 + " 最高温度：" + temp + mark + " " + t4 + " 最大振动：" + c.Max_vibrate + "g", full(),
                         ml(), ml());
        } else {
            f_.Line(ml(), "Working Condition Information：");
            f_.Line(ml(), t1 + " Well Depth Max：" + c.Max_depth + "m");
            f_.Line(ml(), t2 + " Max. TVD：" + c.Max_tvd + "m");
            f_.Line(ml(), t3 + " Max. Temperature：" + temp + mark);
            f_.Line(ml(), t4 + " Max. Vibration：" + c.Max_vibrate + "g");
        }
        f_.Separator();
    }

    // The daily block: its heading, the depth and temperature, drilling parameter and mud
    // tables, and the rule that closes it.
    void DailyBlock() {
        const DailyLists& d = data_.daily;
        // The count pass hands over no DailyTimeCells and so no echo stream. The export runs a
        // count inside itself, and the stored times are still echoed only once.
        if (pass_ == Pass::kCount) {
            DrawDailyTables(f_, d.data1, d.data2, d.data3, lang_, data_.ps);
            return;
        }
        // The buffer is declared before the stream that points at it, so it is destroyed after it.
        // Its destructor then passes on any unfinished line at the end of this block.
        ConsoleLineBuf lines(env_.console);
        std::ostream echo(&lines);
        DrawDailyTables(f_, d.data1, d.data2, d.data3, lang_, data_.ps, DailyTimeCells{env_.tables, &echo});
    }

    void Completion() {
        const model::Cmr& c = cmr_;
        f_.Line(ml(), Texts{"下步工况：", "Next Working Condition："}.In(lang_));
        f_.Paragraph(c.next_state, full(), ml(), ml());
        f_.Separator();
        f_.Line(ml(), Texts{"完钻/完工信息：", "Drilling Completion Information："}.In(lang_));
        // Joined into one text and drawn as a paragraph, so that long values wrap within the full
        // width instead of needing columns.
        const std::string completion =
            zh() ? "实际水平段长度：" + c.Hlength + "m 仪器总工作时间(纯钻时间)：" + c.Tool_work_time + "h 累计进尺：" +
                       c.Total_footage + "m 钻遇率：" + c.Rate + "%"
                 : "Length of horizontal sections：" + c.Hlength + "m Total working time of the instrument：" +
                       c.Tool_work_time + "h Total Footage：" + c.Total_footage + "m Drilling Rate：" + c.Rate + "%";
        f_.Paragraph(completion, full(), ml(), ml());
        f_.Separator();
        f_.Line(ml(), Texts{"完钻总结：", "Drilling Completion Summary："}.In(lang_));
        f_.Paragraph(c.well_report, full(), ml(), ml());
        f_.Separator();
    }

    void Reference() {
        const model::Cmr& c = cmr_;
        f_.Line(ml(), Texts{"参考信息：", "Reference Information："}.In(lang_));
        f_.Line(ml(), Texts{"IP+端口：", "IP+Port："}.In(lang_) + c.IP);
        f_.Put(ml() + 1.5 * g_.column_step, Texts{"地区：", "area："}.In(lang_) + c.IP_addr);
        // A null list ends the report body after the address line; an empty one does the same by
        // way of the loop.
        if (!c.Refer_Drilling_data) return;
        for (const model::Drilling& d : *c.Refer_Drilling_data) {
            f_.Line(ml(), Texts{"钻次", "RIH Times"}.In(lang_) + d.Drilling_num);
            f_.Line(ml(), Texts{"人工：", "Service staff："}.In(lang_) + d.Servicer);
            f_.Line(ml(), Texts{"待命时长：", "Waiting hours："}.In(lang_) + d.Wait_time + "h");
            f_.Line(ml(), Texts{"工作时长：", "In Hole hours："}.In(lang_) + d.Work_time + "h");
        }
    }

    Frame& f_;
    const Geometry& g_;
    const CmrReportEnv& env_;
    Lang lang_;
    // Read only by DailyBlock; the other steps do not know which pass is drawing.
    Pass pass_;
    const CmrReportData& data_;
    const model::Cmr& cmr_;
};

}  // namespace

int CountCmrReportPages(const CmrReportEnv& env, Lang lang, const CmrReportData& data) {
    auto frame = Frame::Open(env.context, Frame::Output::kCount, Orientation::kPortrait);
    if (!frame) return 0;
    Builder b(*frame, env, lang, Pass::kCount, data);
    b.Head();
    b.Body();
    b.Close();
    // Taken after Close, so it is the number of the last page. The 0 returned above stands for a
    // frame that could not be opened.
    return frame->current_page;
}

std::string ExportCmrReport(const CmrReportEnv& env, Lang lang, const CmrReportData& data) {
    auto frame = Frame::Open(env.context, Frame::Output::kPdf, Orientation::kPortrait);
    if (!frame) return {};
    Builder b(*frame, env, lang, Pass::kExport, data);
    b.Head();
    // The count works on a separate frame, so the position reached by Head here is untouched. It
    // has to be set before Body, which can fill pages whose footers show the total, and it puts
    // the console's total line ahead of the echoed times.
    frame->total_pages = CountCmrReportPages(env, lang, data);
    if (env.console) env.console->RouteLine("施工管理报告总页码： " + std::to_string(frame->total_pages));
    b.Body();
    b.Close();
    return frame->Write();
}

// Gives the fewest digits that read back as the same float, in plain form for decimal exponents
// from -4 to 5 and in scientific form outside them. 98.6 stays 98.6 and 123456 stays whole, while
// 1500000 becomes 1.5e+06 and 0.00001 becomes 1e-05.
std::string FormatShortestF32(float v) {
    // Infinities and NaN have to leave early: to_chars writes them without an exponent, and the
    // search for e below relies on finding one.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    char buf[64];
    const auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string scientific(buf, sci.ptr);
    const std::size_t e = scientific.find('e');
    // The scientific form supplies the exponent: 98.6 is written 9.86e+01, and atoi reads +01 as
    // 1. Zero is written 0e+00, so it has exponent 0 and comes out as 0.
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    if (exponent < -4 || exponent >= 6) return scientific;
    // The buffer can be reused because the scientific text was already copied into its own string.
    const auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, fixed.ptr);
}

}  // namespace vesk::construction
