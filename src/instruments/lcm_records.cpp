/*
 * Turns stored life-cycle rows into answer records and picks the servicer of a well's runs.
 * ReadRepairRecord passes the stored time through ShowRecordTime, which gets the edit flag from
 * EditFlag, so text and flag come from one value and one `now`.
 */
#include "instruments/lcm_records.hpp"

#include <chrono>

#include "instruments/numbers.hpp"
#include "shared/display.hpp"

namespace vesk::instruments {

namespace {
constexpr double kEditHours = 12;
}  // namespace

bool EditFlag(std::string_view stored, base::SysTime now) {
    const base::SysTime t = shared::Convert2Time(stored);
    if (t == shared::kZeroTime) return false;
    // In floating point, so that no difference between two clamped extremes can overflow.
    using Hours = std::chrono::duration<double, std::ratio<3600>>;
    const double hours = std::chrono::duration_cast<Hours>(now.time_since_epoch()).count() -
                         std::chrono::duration_cast<Hours>(t.time_since_epoch()).count();
    // Strictly less: 11 h 59 min gives true, exactly 12 h gives false, and a future time gives a
    // negative difference, hence true.
    return hours < kEditHours;
}

ShownRecordTime ShowRecordTime(const shared::LookupTables& tables, const std::string& stored,
                               const model::page_setting_req& ps, base::SysTime now) {
    // A full "YYYY-MM-DD hh:mm:ss" has 19 characters, so it takes the normalising path below.
    if (stored.size() <= 18) return {stored, EditFlag(stored, now)};
    const std::string normalised = shared::NormalizeTime(stored);
    return {shared::DoTimeByPs(tables, normalised, ps), EditFlag(normalised, now)};
}

// Indexes follow the order of kRepairColumns; moving a column there means moving it here.
model::GetLcmRespData ReadRepairRecord(const db::Rows& rows, const shared::LookupTables& tables,
                                       const model::page_setting_req& ps, base::SysTime now) {
    model::GetLcmRespData d;
    d.id = std::to_string(rows.Int(0));
    d.series = rows.Text(1);
    d.instrument_id = rows.Text(2);
    d.repair_cnt = std::to_string(rows.Int(3));
    d.repair_level = std::to_string(rows.Int(4));
    d.note = rows.Text(5);
    const std::string stored = rows.DateTime(6);
    d.applicanter = rows.Text(7);
    const ShownRecordTime shown = ShowRecordTime(tables, stored, ps, now);
    d.time = shown.time;
    d.if_show_op = shown.if_show_op;
    return d;
}

std::optional<std::string> LatestServicer(const model::List<model::Drilling>& runs) {
    if (!runs || runs->empty()) return std::nullopt;
    const model::Drilling* latest = &runs->front();
    std::int64_t largest = WholeOrZero(latest->Drilling_num);
    for (const auto& run : *runs) {
        const std::int64_t n = WholeOrZero(run.Drilling_num);
        // Strict comparison keeps the earlier run on a tie: of 2, 5, 5 the second run wins.
        if (n > largest) {
            largest = n;
            latest = &run;
        }
    }
    return latest->Servicer;
}

}  // namespace vesk::instruments
