/*
 * Pages through a table with two nested row limits: the inner query takes all rows up to the
 * page's end, the outer reverses the order and keeps the page's own rows.
 */
#include "core/db/nested_top.hpp"

namespace vesk::core::db {

NestedTopPage NestedTopCounts(std::int64_t index, std::int64_t count, std::int64_t total) {
    NestedTopPage p;
    p.query_cnt = index * count;
    // Shortens the last page: index 3, count 10, total 25 gives query_cnt 30 and cnt 10 - 5 = 5.
    p.cnt = total >= p.query_cnt ? count : count - (p.query_cnt - total);
    return p;
}

std::string NestedTopSql(const Dialect& dialect, const NestedTopQuery& q, const NestedTopPage& page) {
    const std::string inner_dir = q.ascending ? " ASC" : " DESC";
    const std::string outer_dir = q.ascending ? " DESC" : " ASC";
    std::string inner = "SELECT DISTINCT " + dialect.Top(page.query_cnt);
    inner.append(q.columns).append(" FROM ").append(q.from).append(" ORDER BY ").append(q.order_column);
    inner += inner_dir + dialect.Limit(page.query_cnt);

    std::string sql = "SELECT DISTINCT " + dialect.Top(page.cnt) + "* FROM (" + inner + ") AS paged ORDER BY ";
    sql.append(q.order_column);
    sql += outer_dir + dialect.Limit(page.cnt);
    return sql;
}

}  // namespace vesk::core::db
