#pragma once
// Nested-top paging: a page is the last rows of the first index x count rows of a filtered set,
// read by one statement and turned back into the route's order in memory.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/dialect.hpp"

namespace vesk::db {

/// The paging values of one request.
struct NestedTopPage {
    std::int64_t query_cnt = 0;  ///< index x count: the rows of the inner selection
    std::int64_t cnt = 0;        ///< the rows of this page: count, or what remains for the last page
};

/// query_cnt = index x count; cnt = count while the total reaches query_cnt, else
/// total - (index - 1) x count. Worked in 64 bits, so no product wraps.
NestedTopPage NestedTopCounts(std::int64_t index, std::int64_t count, std::int64_t total);

/// What a route fills in: its filtered set, its DISTINCT columns, its order column, its direction,
/// and the columns that break ties of the order column.
struct NestedTopQuery {
    std::string_view columns;       ///< selected DISTINCT, e.g. "[a],[b],[c]"
    std::string_view from;          ///< the table and its filter, e.g. "T WHERE [c] > ?"
    std::string_view order_column;  ///< the main sort key; one of `columns`
    bool ascending = false;         ///< the route's direction
    /// The remaining selected columns, e.g. "[a],[b]": rows of equal order column are sorted by
    /// them in the same direction, so that the pages split one total order and no row is on two
    /// pages or on none. Empty: the order column alone.
    std::string_view tie_break = {};
};

/// " ORDER BY " the order column and then each tie-break column, all in the given direction.
std::string OrderByClause(std::string_view order_column, std::string_view tie_break, bool ascending);

/// The page statement: from the DISTINCT first query_cnt rows in the route's order, the
/// DISTINCT first cnt rows in the other direction. Its rows come out in the reverse of the route's
/// order. Throws Error when cnt or query_cnt is negative (an index more than one page past the
/// last, a negative count or index), as the database refuses a negative row limit.
std::string NestedTopSql(const Dialect& dialect, const NestedTopQuery& q, const NestedTopPage& page);

}  // namespace vesk::db
