// The per-battery roll-up.
#include "batteries/rollup.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/decimal.hpp"
#include "base/log.hpp"
#include "batteries/records_sql.hpp"
#include "batteries/runs.hpp"
#include "db/db.hpp"
#include "db/read_rows.hpp"

namespace vesk::batteries {
namespace {

/// What the roll-up keeps of one battery before it writes.
struct Totals {
    std::string code;  ///< the spelling its totals row is stored under
    float uset = 0;
    RatedHours rated;
};

/// A row of sql::RollupCodes: a run's code and start, each of which must read. Throws db::Error
/// when either is NULL or unreadable.
struct CodeStart {
    std::string code;
    std::string start;
};

CodeStart CodeStartFromRow(const db::Rows& rows) { return {rows.Text(0), rows.Text(1)}; }

/// The batteries, one per code as the runs' column compares codes (`run_code`), ordered by the
/// start of their newest run, newest first. Each is stored under the spelling of its earliest run
/// by start, then ID: the same on every pass while its runs stay. A row that cannot be read is
/// left out. Returns the keys beside the list, in its order.
std::vector<Totals> ReadCodes(db::Pool& main, const db::NameComparison& run_code, std::vector<std::string>& keys) {
    std::vector<Totals> out;
    std::vector<std::string> last_start;  // of each battery, the start of its rows read last
    std::unordered_map<std::string, std::size_t> at;
    auto rows = main.QueryAll(sql::RollupCodes());
    // Rows come newest start first; one battery's rows of one start come in ID order, since its
    // spellings tie in the order by code. So its earliest run is the first row of its last start.
    for (auto& row : db::ReadRows(rows, CodeStartFromRow, db::kSkipQuietly)) {
        auto key = run_code.Key(row.code);
        const auto [it, added] = at.try_emplace(key, out.size());
        if (added) {
            out.push_back(Totals{std::move(row.code), 0, {}});
            last_start.push_back(std::move(row.start));
            keys.push_back(std::move(key));
        } else if (row.start != last_start[it->second]) {
            out[it->second].code = std::move(row.code);
            last_start[it->second] = std::move(row.start);
        }
    }
    return out;
}

/// What the runs of one code add up to.
struct RunSums {
    float uset = 0;  ///< the hours, added in 32 bits in the order the runs were stored
    float life = 0;  ///< the last rated life above 0 that reads
};

/// A row of sql::RollupRuns: a run's code with its hours and rated life (nothing for a value that
/// is NULL or cannot be read). Throws db::Error when the code cannot be read.
struct RollupRun {
    std::string code;
    std::optional<float> uset;
    std::optional<float> life;
};

RollupRun RollupRunFromRow(db::Rows& rows) {
    RollupRun run;
    run.code = rows.Text(0);
    run.uset = Real32Of(rows, 1);
    run.life = Real32Of(rows, 2);
    return run;
}

/// The runs' sums by the key under which their column compares codes, so that a battery gets what
/// a statement of its own would have matched. A row whose hours or rated life cannot be read adds
/// nothing of it. Throws when the read fails.
std::unordered_map<std::string, RunSums> ReadRuns(db::Pool& main, const db::NameComparison& run_code) {
    std::unordered_map<std::string, RunSums> sums;
    auto rows = main.Query(sql::RollupRuns());
    for (const auto& run : db::ReadRows(rows, RollupRunFromRow, db::kSkipQuietly)) {
        RunSums& sum = sums[run_code.Key(run.code)];
        if (run.uset) sum.uset += *run.uset;
        if (run.life) sum.life = *run.life;
    }
    return sums;
}

/// The rated-life records in the order they were stored, and where the records of each code key
/// stand among them (ascending).
struct RatedLives {
    std::vector<std::optional<std::string>> texts;
    std::unordered_map<std::string, std::vector<std::size_t>> at;
};

/// The rated-life records, their codes keyed as their column compares them; nothing when the read
/// fails (logged). A record whose code cannot be read is left out, while a rated life that cannot
/// be read fails the read.
std::optional<RatedLives> ReadRatedLives(db::Pool& main, const db::NameComparison& rated_code, base::Log& log) {
    RatedLives lives;
    try {
        auto rows = main.Query(sql::kRatedLives);
        while (rows.Next()) {
            std::string code;
            try {
                code = rows.Text(0);
            } catch (const db::Error&) {
                continue;
            }
            lives.at[rated_code.Key(code)].push_back(lives.texts.size());
            lives.texts.push_back(rows.TextOrNull(1));
        }
    } catch (const std::exception& e) {
        log.Error("collect_all_nb err:", e.what());
        return std::nullopt;
    }
    return lives;
}

/// The sum of the rated lives of the records whose code equals one of the parts, each record
/// counted once and added in the order the records were stored; a text that is no number counts 0.
double PartsRatedLife(const db::NameComparison& rated_code, const RatedLives& lives,
                      const std::vector<std::string>& parts) {
    std::vector<std::string> keys;
    keys.reserve(parts.size());
    for (const auto& part : parts) keys.push_back(rated_code.Key(part));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<std::size_t> records;
    for (const auto& key : keys) {
        if (const auto it = lives.at.find(key); it != lives.at.end()) {
            records.insert(records.end(), it->second.begin(), it->second.end());
        }
    }
    std::sort(records.begin(), records.end());
    double sum = 0;
    for (const auto i : records) {
        if (lives.texts[i]) sum += ParseRatedLife(*lives.texts[i]);
    }
    return sum;
}

/// Replaces the table by the totals in one transaction, so that readers see either the last
/// totals or the new ones whole, never an empty or half-filled table. A total that cannot be
/// stored is logged and left out, and every other one is stored: an insert that the database
/// undid alone is passed over; one whose failure rolled the transaction back, or left it able only
/// to roll back, is left out of a new attempt.
void Store(db::Pool& main, base::Log& log, const std::vector<Totals>& totals) {
    std::vector<bool> left_out(totals.size(), false);
    // Every new attempt leaves out one total more, so there are at most totals.size() + 1.
    for (;;) {
        const char* statement = "BEGIN TRANSACTION";
        try {
            db::Transaction tx(main);
            // Without the delete the inserts would stand beside the last totals: a failed delete
            // fails the write, and the last totals stay for the next pass to replace.
            statement = sql::kDeleteTotals;
            tx.Exec(statement);
            statement = sql::kInsertTotal;
            bool again = false;
            for (std::size_t i = 0; i < totals.size() && !again; ++i) {
                if (left_out[i]) continue;
                const Totals& t = totals[i];
                try {
                    tx.Exec(statement, {std::string(), t.code, base::ShortestF32Value(t.uset),
                                        base::ShortestF32Value(t.rated.remaining_t), t.rated.b_life});
                } catch (const db::Error& e) {
                    log.Error("%s err:%s", statement, e.what());
                    left_out[i] = true;
                    again = !tx.Committable();
                }
            }
            if (again) continue;
            statement = "COMMIT TRANSACTION";
            tx.Commit();
            return;
        } catch (const std::exception& e) {
            log.Error("%s err:%s", statement, e.what());
            return;
        }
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
    out.b_life = base::FixedNearestEven(rated, 2);
    if (rated > 0) {
        constexpr float kMax = std::numeric_limits<float>::max();
        const float rated32 = rated > kMax ? kMax : static_cast<float>(rated);
        if (const float left = rated32 - uset; left > 0) out.remaining_t = left;
    }
    return out;
}

void RollUpTotals(db::Pool& main, const shared::BatteryNames& names, base::Log& log) {
    // The codes and the runs are read whole or not at all: without them no total can be told, so
    // a failed read ends the pass and the last totals stay.
    std::vector<Totals> totals;
    std::vector<std::string> keys;
    std::unordered_map<std::string, RunSums> runs;
    try {
        totals = ReadCodes(main, names.run_code, keys);
        runs = ReadRuns(main, names.run_code);
    } catch (const std::exception& e) {
        log.Error("collect_all_nb err:", e.what());
        return;
    }
    // Without the rated-life records every code keeps an empty rated life and nothing left.
    const auto lives = ReadRatedLives(main, names.rated_code, log);
    for (std::size_t i = 0; i < totals.size(); ++i) {
        Totals& t = totals[i];
        float runs_life = 0;
        if (const auto it = runs.find(keys[i]); it != runs.end()) {
            t.uset = it->second.uset;
            runs_life = it->second.life;
        }
        if (!lives) continue;
        const auto parts = SplitCode(t.code);
        t.rated = RateBattery(PartsRatedLife(names.rated_code, *lives, parts), parts.size(), runs_life, t.uset);
    }
    Store(main, log, totals);
}

}  // namespace vesk::batteries
