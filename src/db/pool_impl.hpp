#pragma once
// Internals shared by the pool and the result sets (db/ only).
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/db.hpp"

namespace vesk::db {

/// The shared state of one pool; result sets keep it alive until their connection is back.
struct PoolState {
    std::mutex mu;
    std::condition_variable cv;
    bool configured = false;
    ConnectionSpec setup;
    int max_open = 0;
    int max_idle = 0;
    std::chrono::milliseconds wait{0};
    int open = 0;
    std::vector<std::unique_ptr<Connection>> idle;

    /// Takes back a connection: kept idle when there is room and it is sound, else closed.
    void Release(std::unique_ptr<Connection> conn, bool broken);
};

/// One pooled connection on loan; returned to its pool on destruction.
struct Lease {
    Lease() = default;
    Lease(std::shared_ptr<PoolState> p, std::unique_ptr<Connection> c, bool r)
        : pool(std::move(p)), conn(std::move(c)), reused(r) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&& other) noexcept {
        Return();
        pool = std::move(other.pool);
        conn = std::move(other.conn);
        reused = other.reused;
        broken = other.broken;
        return *this;
    }
    ~Lease() { Return(); }
    void Return() {
        if (conn) pool->Release(std::move(conn), broken);
    }

    std::shared_ptr<PoolState> pool;
    std::unique_ptr<Connection> conn;
    bool reused = false;  ///< taken from the idle list
    bool broken = false;
};

struct Rows::Impl {
    Lease lease;  // first member: released after the statement is freed
    std::unique_ptr<Cursor> cursor;
    std::vector<std::string> columns;
    std::vector<Cell> row;
    bool has_row = false;
    bool done = false;
    bool buffered = false;
    std::deque<std::vector<Cell>> rows;

    /// Reads the result's column descriptions.
    void Describe();
    /// Fetches the next row from the statement into `out`; false at the end. Throws Error.
    bool Fetch(std::vector<Cell>& out);
    /// Frees the statement and gives the connection back.
    void Finish();
    /// Reads every remaining row into memory and gives the connection back.
    void Buffer();
};

}  // namespace vesk::db
