/*
 * Builds the SQL for one page as two nested selections: the inner one takes the first index x
 * count rows in the route's order, and the outer one sorts these the other way and keeps the
 * page's rows from the top.
 */
#include "db/nested_top.hpp"

namespace vesk::db {

NestedTopPage NestedTopCounts(std::int64_t index, std::int64_t count, std::int64_t total) {
    NestedTopPage p;
    p.query_cnt = index * count;
    // With index 3, count 10 and total 25, query_cnt is 30, which is 5 past the total, so cnt is
    // 10 - 5 = 5.
    p.cnt = total >= p.query_cnt ? count : count - (p.query_cnt - total);
    return p;
}

std::string OrderByClause(std::string_view order_column, std::string_view tie_break, bool ascending) {
    const std::string_view dir = ascending ? " ASC" : " DESC";
    std::string out = " ORDER BY ";
    out.append(order_column).append(dir);
    while (!tie_break.empty()) {
        const auto comma = tie_break.find(',');
        out.append(", ").append(tie_break.substr(0, comma)).append(dir);
        tie_break = comma == std::string_view::npos ? std::string_view{} : tie_break.substr(comma + 1);
    }
    return out;
}

std::string NestedTopSql(const Dialect& dialect, const NestedTopQuery& q, const NestedTopPage& page) {
    std::string inner = "SELECT DISTINCT " + dialect.Top(page.query_cnt);
    inner.append(q.columns).append(" FROM ").append(q.from);
    inner += OrderByClause(q.order_column, q.tie_break, q.ascending) + dialect.Limit(page.query_cnt);

    std::string sql = "SELECT DISTINCT " + dialect.Top(page.cnt) + "* FROM (" + inner + ") AS paged";
    sql += OrderByClause(q.order_column, q.tie_break, !q.ascending) + dialect.Limit(page.cnt);
    return sql;
}

}  // namespace vesk::db
