/*
 * Turns the three daily lists into one list of display lines. Each row is given the user's time
 * form and poured into a line format of the chosen language, and the line is held together with
 * its stored time until the order is settled. ReadDailyLists supplies the rows, and its failure
 * flag decides whether the merged lines are sorted at all.
 */
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/decimal.hpp"
#include "construction/cmr_number.hpp"
#include "construction/daily.hpp"
#include "shared/display.hpp"

namespace vesk::construction {
namespace {

// Initialised by position, so the order must follow the fields of DailyLogTexts: the register row,
// the three statements, then the two unreadable-row texts.
constexpr DailyLogTexts kLineTexts{
    "get_cmr_record_data scan database err:",
    "get_cmr_record_data Query Error",
    "get_cmr_record_data Query Error",
    "get_cmr_record_data Query Error",
    "get_cmr Query Error",
    "get_cmr Query Error",
};

/// The line formats of one language: "%s" takes the time and the four values in turn.
struct LineFormats {
    const char* depth_celsius;
    const char* depth_fahrenheit;
    const char* drilling;
    const char* mud;
};

constexpr LineFormats kZh{
    "%s 当前测深: %sm 当前垂深: %sm 当前井斜: %s° 当前循环温度: %s℃",
    "%s 当前测深: %sm 当前垂深: %sm 当前井斜: %s° 当前循环温度: %s℉",
    "%s 振动值: %sg 钻压值: %skN 钻速值: %sr/min 水平段长度: %sm",
    "%s 泥浆密度: %sg/cm^3 泥浆粘度: %ss 排量: %sL/s 泥浆含沙量: %s%%",
};

constexpr LineFormats kEn{
    "%s Current measured depth: %sm Current TVD: %sm Current INC: %s° Current circulation temperature: %s℃",
    "%s Current measured depth: %sm Current TVD: %sm Current INC: %s° Current circulation temperature: %s℉",
    "%s Vibration: %sg WOB: %skN ROP: %sr/min Length of horizontal section: %sm",
    "%s Mud density: %sg/cm^3 Mud viscosity: %ss Flow rate: %sL/s Sand content: %s%%",
};

/// Fills the "%s" places of a line format in order; "%%" writes one "%".
std::string FormatLine(std::string_view format, const std::array<std::string_view, 5>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                // A "%s" beyond the fifth writes nothing. With arguments T, 1, 2, 3, 4 the format
                // "%s a: %s%%" gives "T a: 1%".
                if (next < args.size()) out.append(args[next++]);
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
        }
        // Ordinary characters land here, and so does a "%" that starts neither "%s" nor "%%",
        // which is copied as it stands.
        out.push_back(format[i]);
    }
    return out;
}

/// A line with the stored time it sorts by.
struct KeyedLine {
    std::string key;
    model::Cmr_input_record line;
};

}  // namespace

std::vector<model::Cmr_input_record> GetCmrRecordData(const Deps& d, std::string_view user, std::string_view wellname,
                                                      base::Lang lang) {
    const auto ps = d.page_settings.Get(user);
    const auto read = ReadDailyLists(d.main.pool, d.wells, d.log, wellname, kLineTexts);
    const LineFormats& formats = lang == base::Lang::kEn ? kEn : kZh;
    const bool fahrenheit = ps.r2 == "2";

    std::vector<KeyedLine> lines;
    const auto add = [&](const model::Cmr_input_record_ex& row, const char* format, std::string_view v4) {
        // A stored time shorter than 19 characters is shown unchanged instead of being passed to
        // DoTimeByPs.
        std::string time = row.time.size() >= 19 ? shared::DoTimeByPs(d.lookup, row.time, ps) : row.time;
        // FormatLine reads the time through a view, so the context has to be complete before the
        // time is moved into the record below.
        std::string context = FormatLine(format, {time, row.v1, row.v2, row.v3, v4});
        // The key is the stored time, not the displayed one, so the sort does not depend on the
        // date form the user chose.
        lines.push_back(KeyedLine{row.time, model::Cmr_input_record{std::move(time), std::move(context)}});
    };
    for (const auto& row : read.lists.data1) {
        if (fahrenheit) {
            // Converted without rounding first, then written with two decimals: "100" becomes
            // "212.00", and a text that is not a number counts as 0 and becomes "32.00". The
            // Celsius branch prints the stored text untouched.
            const auto f = base::FixedNearestEven(shared::CelsiusToFahrenheit(ParseNumberOrZero(row.v4)), 2);
            add(row, formats.depth_fahrenheit, f);
        } else {
            add(row, formats.depth_celsius, row.v4);
        }
    }
    for (const auto& row : read.lists.data2) add(row, formats.drilling, row.v4);
    for (const auto& row : read.lists.data3) add(row, formats.mud, row.v4);

    // After a failed statement the lines stay grouped by list, in the order they were added above.
    if (!read.failed) {
        // Lines of equal time keep their order: depth, drilling, then mud, each as read.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const KeyedLine& a, const KeyedLine& b) { return a.key > b.key; });
    }
    std::vector<model::Cmr_input_record> out;
    out.reserve(lines.size());
    for (auto& l : lines) out.push_back(std::move(l.line));
    return out;
}

}  // namespace vesk::construction
