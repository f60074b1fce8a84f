#pragma once
// Small pieces that the analytics views share: 32-bit reads and sums, reading rows to their end or
// first failure, and in-memory paging.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/db.hpp"
#include "db/read_rows.hpp"
#include "model/json.hpp"

namespace vesk::analytics {

/// A whole-number column as a 32-bit signed value. Throws db::Error when it is NULL, not a whole
/// number, or outside the 32-bit range, as a scan into a 32-bit variable fails.
std::int32_t ReadInt32(const db::Rows& rows, int col);

/// a + b in 32 bits, wrapping around on overflow.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b);
/// a / b (b not 0) in 32 bits, truncated toward zero; the one overflow, INT32_MIN / -1, wraps to INT32_MIN.
std::int32_t WrapDiv(std::int32_t a, std::int32_t b);

/// Hands `each` every record of `rows` as db::ReadRows reads them with `from_row`, a row that
/// cannot be read going to `on_row_error` (db::LogAndSkip(...) or db::kSkipQuietly),
/// until the rows end or fetching fails: an error that ends the reading early leaves the records
/// handed on until then.
template <class FromRow, db::RowErrorRule OnRowError, class Each>
void EachRowUntilFailure(db::Rows& rows, FromRow from_row, OnRowError on_row_error, Each&& each) {
    try {
        for (auto& record : db::ReadRows(rows, std::move(from_row), std::move(on_row_error))) each(record);
    } catch (const db::Error&) {
        // A failed fetch ends the reading; what was handed on stands.
    }
}

/// The rows at positions (index - 1) x count up to index x count - 1 (positions computed in 64
/// bits), as far as they exist; null when that page holds none (index below 1, count 0 or less,
/// or past the end).
template <class T>
model::List<T> PageInMemory(std::vector<T>&& rows, std::int32_t index, std::int32_t count) {
    const std::int64_t first = (static_cast<std::int64_t>(index) - 1) * count;
    const std::int64_t end = std::min(static_cast<std::int64_t>(index) * count, static_cast<std::int64_t>(rows.size()));
    if (first < 0 || first >= end) return std::nullopt;
    return std::vector<T>(std::make_move_iterator(rows.begin() + first), std::make_move_iterator(rows.begin() + end));
}

}  // namespace vesk::analytics
