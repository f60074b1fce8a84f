/*
 * Folds a well's stored documents into one record and turns its times and temperature into a
 * user's form. GetCmrData reads with ReadCmr and applies ConvertCmr only when at least one row was
 * read. The conversion works in place and must run once per record: with ℉ chosen, a second run
 * would turn 100 into 212 and then into 413.6.
 */
#include "construction/cmr.hpp"

#include <exception>

#include "base/decimal.hpp"
#include "construction/cmr_sql.hpp"
#include "db/db.hpp"
#include "db/read_rows.hpp"
#include "shared/display.hpp"

namespace vesk::construction {
namespace {

/// Times of at most this many characters are answered as stored.
constexpr std::size_t kShortTime = 18;

template <class T>
void FillAbsent(model::List<T>& list) {
    if (!list) list.emplace();
}

// 2024-01-02 03:04 has 16 characters and stays as it is; with seconds it has 19 and is converted.
void ConvertTime(const shared::LookupTables& tables, const model::page_setting_req& ps, std::string& t) {
    if (t.size() > kShortTime) t = shared::DoTimeByPs(tables, t, ps);
}

}  // namespace

CmrRead ReadCmr(db::Pool& main, base::Log& log, std::string_view wellname, std::string_view log_text,
                const std::function<void(const model::Cmr&)>& after_row) {
    CmrRead out;
    try {
        auto rows = main.Query(sql::kCmrDocuments, {std::string(wellname)});
        const auto skip_logged = db::LogAndSkip(log, base::Log::Level::kInfo, log_text);
        try {
            for (const std::string& doc : db::ReadRows(rows, db::FirstText, skip_logged)) {
                ++out.rows;
                model::DecodeInto(out.record, doc);
                // The callback runs before FillAbsent, so it can still see null lists.
                if (after_row) after_row(out.record);
            }
        } catch (const db::Error& e) {
            skip_logged(e);  // a fetch that fails ends the result; what was read so far stands
        }
    } catch (const db::Error& e) {
        log.Info(log_text, e);
        // Returning here passes over FillAbsent, which keeps the lists null and so tells a failed
        // query from a well without rows.
        return CmrRead{model::Cmr{}, 0, true};
    }
    FillAbsent(out.record.Device_data);
    FillAbsent(out.record.Drilling_data);
    FillAbsent(out.record.Refer_Drilling_data);
    return out;
}

float ConvertMaxTemp(float celsius, std::string_view r2) {
    // Rounding before the conversion shows in the result: 100.456 becomes 100.46 and then 212.83,
    // where converting it directly would give 212.82.
    double v = base::RoundHalfAway(static_cast<double>(celsius), 2);
    if (r2 == "2") v = base::RoundHalfAway(shared::CelsiusToFahrenheit(v), 2);
    return static_cast<float>(v);
}

void ConvertCmr(const shared::LookupTables& tables, const model::page_setting_req& ps, model::Cmr& cmr) {
    ConvertTime(tables, ps, cmr.t1);
    ConvertTime(tables, ps, cmr.t2);
    ConvertTime(tables, ps, cmr.t3);
    ConvertTime(tables, ps, cmr.t4);
    cmr.Max_temp = ConvertMaxTemp(cmr.Max_temp, ps.r2);
}

model::Cmr GetCmrData(db::Pool& main, base::Log& log, const shared::LookupTables& lookup,
                      const shared::PageSettings& page_settings, std::string_view op_user, std::string_view wellname,
                      std::string_view log_text) {
    auto read = ReadCmr(main, log, wellname, log_text);
    if (read.rows > 0) ConvertCmr(lookup, page_settings.Get(op_user), read.record);
    // A member of a local is not moved implicitly on return; without std::move the record would be
    // copied.
    return std::move(read.record);
}

}  // namespace vesk::construction
