/*
 * Reads a well's stored documents into one record, then converts its times and maximum temperature
 * by the user's page settings. Database errors during the read are logged and not thrown: a failed
 * statement gives an empty record, a failed fetch keeps the rows already decoded. Conversion is a
 * separate step, so a caller of ReadCmr gets the values as stored.
 */
#include "reports/cmr.hpp"

#include <exception>

#include "base/decimal.hpp"
#include "db/db.hpp"
#include "reports/cmr_sql.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"

namespace vesk::reports {
namespace {

/// Times of at most this many characters are answered as stored.
constexpr std::size_t kShortTime = 18;

template <class T>
void FillAbsent(model::List<T>& list) {
    if (!list) list.emplace();
}

// A time written as "YYYY-MM-DD hh:mm:ss" has 19 characters and is converted; a bare date has 10
// and stays.
void ConvertTime(const core::LookupTables& tables, const model::page_setting_req& ps, std::string& t) {
    if (t.size() > kShortTime) t = core::DoTimeByPs(tables, t, ps);
}

}  // namespace

CmrRead ReadCmr(core::Services& s, std::string_view wellname, std::string_view log_text,
                const std::function<void(const model::Cmr&)>& after_row) {
    CmrRead out;
    try {
        auto rows = s.main.Query(sql::kCmrDocuments, {std::string(wellname)});
        while (true) {
            try {
                if (!rows.Next()) break;
            } catch (const core::db::Error& e) {
                // A fetch that fails ends the result; what was read so far stands.
                s.log.Info(log_text, e);
                break;
            }
            std::string doc;
            try {
                doc = rows.Text(0);
            } catch (const core::db::Error& e) {
                // An unreadable row is neither counted nor passed to after_row, and the loop goes
                // on with the next one.
                s.log.Info(log_text, e);
                continue;
            }
            ++out.rows;
            model::DecodeInto(out.record, doc);
            // The callback sees the record as accumulated so far, before absent lists are filled
            // in.
            if (after_row) after_row(out.record);
        }
    } catch (const core::db::Error& e) {
        s.log.Info(log_text, e);
        return CmrRead{model::Cmr{}, 0, true};
    }
    FillAbsent(out.record.Device_data);
    FillAbsent(out.record.Drilling_data);
    FillAbsent(out.record.Refer_Drilling_data);
    return out;
}

// Rounds before and after the conversion, so 36.666 becomes 36.67 and then 98.01, where a single
// rounding at the end would give 98.00.
float ConvertMaxTemp(float celsius, std::string_view r2) {
    double v = core::RoundHalfAway(static_cast<double>(celsius), 2);
    if (r2 == "2") v = core::RoundHalfAway(core::CelsiusToFahrenheit(v), 2);
    return static_cast<float>(v);
}

// Works in place and must run once per record, as a second run would convert the temperature
// again.
void ConvertCmr(const core::LookupTables& tables, const model::page_setting_req& ps, model::Cmr& cmr) {
    ConvertTime(tables, ps, cmr.t1);
    ConvertTime(tables, ps, cmr.t2);
    ConvertTime(tables, ps, cmr.t3);
    ConvertTime(tables, ps, cmr.t4);
    cmr.Max_temp = ConvertMaxTemp(cmr.Max_temp, ps.r2);
}

model::Cmr GetCmrData(core::Services& s, std::string_view op_user, std::string_view wellname,
                      std::string_view log_text) {
    auto read = ReadCmr(s, wellname, log_text);
    // Without a row the defaults are returned unconverted and the page settings are not looked up.
    if (read.rows > 0) ConvertCmr(s.lookup, s.page_settings.Get(op_user), read.record);
    return std::move(read.record);
}

}  // namespace vesk::reports
