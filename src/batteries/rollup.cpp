// The per-battery roll-up.
#include "batteries/rollup.hpp"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/decimal.hpp"
#include "batteries/records_sql.hpp"
#include "db/db.hpp"
#include "shared/services.hpp"

namespace vesk::batteries {
namespace {

/// What the roll-up keeps of one code before it writes.
struct Totals {
    std::string code;
    float uset = 0;
    std::optional<float> runs_life;  ///< the last rated life above 0 of its runs
    RatedHours rated;
};

/// The codes, ordered by their newest run start.
std::vector<Totals> ReadCodes(core::Services& s) {
    std::vector<Totals> out;
    std::unordered_set<std::string> seen;
    auto rows = s.main.QueryAll(sql::kRollupCodes);
    while (rows.Next()) {
        std::string code;
        try {
            code = rows.Text(0);
            (void)rows.Text(1);
        } catch (const core::db::Error&) {
            continue;
        }
        if (seen.insert(code).second) out.push_back(Totals{std::move(code), 0, std::nullopt, {}});
    }
    return out;
}

/// The hours used, added in 32 bits; a failed read is logged and leaves 0.
void ReadHoursUsed(core::Services& s, Totals& t) {
    try {
        auto rows = s.main.QueryAll(sql::kRollupUseT, {t.code});
        float sum = 0;
        while (rows.Next()) {
            try {
                sum += rows.Real32(0);
            } catch (const core::db::Error&) {
            }
        }
        t.uset = sum;
    } catch (const std::exception& e) {
        s.log.Error("collect_all_nb err:", e.what());
    }
}

/// The rated life of the runs; a failed read is logged and gives none.
void ReadRunsLife(core::Services& s, Totals& t) {
    try {
        auto rows = s.main.QueryAll(sql::kRollupRunLife, {t.code});
        float last = 0;
        while (rows.Next()) {
            try {
                last = rows.Real32(0);
            } catch (const core::db::Error&) {
            }
        }
        t.runs_life = last;
    } catch (const std::exception& e) {
        s.log.Error("collect_all_nb err:", e.what());
    }
}

/// The rated hours from the records of the code's parts; a failed read is logged and leaves an
/// empty text and nothing remaining.
void Rate(core::Services& s, Totals& t) {
    const auto parts = SplitCode(t.code);
    std::string statement = sql::kRatedLivesOfHead;
    core::db::Params params;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        statement += i ? ",?" : "?";
        params.emplace_back(parts[i]);
    }
    statement += ")";
    double sum = 0;
    try {
        auto rows = s.main.QueryAll(statement, params);
        while (rows.Next()) {
            if (const auto text = rows.TextOrNull(0)) sum += ParseRatedLife(*text);
        }
    } catch (const std::exception& e) {
        s.log.Error("collect_all_nb err:", e.what());
        return;
    }
    t.rated = RateBattery(sum, parts.size(), t.runs_life, t.uset);
}

/// Replaces the table by the totals in one transaction.
void Store(core::Services& s, const std::vector<Totals>& totals) {
    const char* statement = "BEGIN TRANSACTION";
    try {
        core::db::Transaction tx(s.main);
        try {
            tx.Exec(sql::kDeleteTotals);
        } catch (const core::db::Error&) {
            // The inserts follow all the same.
        }
        statement = sql::kInsertTotal;
        for (const auto& t : totals) {
            tx.Exec(statement, {std::string(), t.code, core::ShortestF32Value(t.uset),
                                core::ShortestF32Value(t.rated.remaining_t), t.rated.b_life});
        }
        statement = "COMMIT TRANSACTION";
        tx.Commit();
    } catch (const std::exception& e) {
        s.log.Error("%s err:%s", statement, e.what());
    }
}

}  // namespace

std::vector<std::string> SplitCode(std::string_view code) {
    std::vector<std::string> parts;
    for (;;) {
        const auto slash = code.find('/');
        parts.emplace_back(code.substr(0, slash));
        if (slash == std::string_view::npos) return parts;
        code.remove_prefix(slash + 1);
    }
}

double ParseRatedLife(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return 0;
    return v;
}

RatedHours RateBattery(double records_sum, std::size_t parts, std::optional<float> runs_life, float uset) {
    const double n = static_cast<double>(parts);
    double rated = records_sum;
    if (records_sum > -1 && records_sum < 1) {
        double per_battery = kFallbackRatedHours;
        if (runs_life && std::isfinite(*runs_life) && *runs_life >= 1) per_battery = *runs_life;
        rated = n * per_battery;
    }
    RatedHours out;
    out.b_life = core::FixedNearestEven(rated, 2);
    if (rated > 0) {
        constexpr float kMax = std::numeric_limits<float>::max();
        const float rated32 = rated > kMax ? kMax : static_cast<float>(rated);
        if (const float left = rated32 - uset; left > 0) out.remaining_t = left;
    }
    return out;
}

void CollectAllNb(core::Services& s) {
    std::vector<Totals> totals;
    try {
        totals = ReadCodes(s);
    } catch (const std::exception& e) {
        s.log.Error("collect_all_nb err:", e.what());
        return;
    }
    for (auto& t : totals) {
        ReadHoursUsed(s, t);
        ReadRunsLife(s, t);
        Rate(s, t);
    }
    Store(s, totals);
}

}  // namespace vesk::batteries
