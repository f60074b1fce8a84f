/*
 * Shares up to max_open connections between callers. Acquire hands one out as a Lease, taken from
 * the idle list or newly made, and PoolState::Release takes it back or closes it; `open` counts
 * idle and leased connections together and, like the idle list, is changed here under the mutex.
 * Pool::Impl::Run carries a statement from Acquire to the caller's step on its cursor. A
 * Transaction instead holds one Lease throughout, and after a failed statement asks the server
 * what became of the transaction before it lets another run.
 */
#include <utility>

#include "db/db.hpp"
#include "db/pool_impl.hpp"

namespace vesk::db {

void PoolState::Release(std::unique_ptr<Connection> conn, bool broken) {
    if (!broken && conn->Dead()) broken = true;
    // Declared outside the locked block, so that the connection is closed after the mutex is free.
    std::unique_ptr<Connection> to_close;
    {
        std::lock_guard lock(mu);
        if (broken || static_cast<int>(idle.size()) >= max_idle) {
            --open;
            to_close = std::move(conn);
        } else {
            idle.push_back(std::move(conn));
        }
    }
    // Either branch makes room for one waiter: an idle connection or a free place under max_open.
    cv.notify_one();
}

struct Pool::Impl {
    std::shared_ptr<PoolState> state = std::make_shared<PoolState>();

    Lease Acquire() {
        std::unique_lock lock(state->mu);
        if (!state->configured) throw Error("sql: database is not open", "08003");
        // The deadline is fixed once, so repeated wake-ups cannot stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + state->wait;
        for (;;) {
            while (!state->idle.empty()) {
                auto conn = std::move(state->idle.back());
                state->idle.pop_back();
                if (!conn->Dead()) return Lease(state, std::move(conn), true);
                // A dead connection gives up its place at once and is closed without the lock;
                // other threads may change the idle list meanwhile, which is why the loop tests it
                // afresh.
                --state->open;
                lock.unlock();
                conn.reset();
                lock.lock();
            }
            if (state->open < state->max_open) {
                // The place is taken before the lock is dropped for the slow connect; otherwise
                // two threads could both see the last free place and exceed max_open. The setup is
                // copied because Configure may replace it meanwhile.
                ++state->open;
                const ConnectionSpec setup = state->setup;
                lock.unlock();
                std::unique_ptr<Connection> conn;
                try {
                    conn = Connect(setup);
                    for (const auto& [sql, params] : setup.on_connect) conn->Execute(sql, params);
                } catch (...) {
                    conn.reset();
                    {
                        std::lock_guard relock(state->mu);
                        // The failed attempt returns its place and then wakes a waiter; otherwise
                        // the pool would shrink by one for good.
                        --state->open;
                    }
                    state->cv.notify_one();
                    throw;
                }
                return Lease(state, std::move(conn), false);
            }
            // A timed-out wait still goes round once more when something became free; it throws
            // only with no idle connection and no free place.
            if (state->cv.wait_until(lock, deadline) == std::cv_status::timeout && state->idle.empty() &&
                state->open >= state->max_open) {
                throw Error("timed out waiting for a free database connection", "HYT00");
            }
        }
    }

    // Runs the statement on a pooled connection. A statement that failed is not run again (it may
    // have changed data); a connection lost on the way is closed instead of going back to the pool.
    template <class F>
    auto Run(std::string_view sql, const Params& params, F&& then) {
        Lease lease = Acquire();
        std::unique_ptr<Cursor> cursor;
        try {
            cursor = lease.conn->Execute(sql, params);
        } catch (const Error& e) {
            if (IsConnectionState(e.sqlstate())) lease.broken = true;
            throw;
        }
        return then(std::move(lease), std::move(cursor));
    }

    Rows Open(std::string_view sql, const Params& params, bool buffer) {
        return Run(sql, params, [buffer](Lease lease, std::unique_ptr<Cursor> cursor) {
            auto rows = std::make_unique<Rows::Impl>();
            // The Rows takes the lease along with the cursor, so the connection stays away from
            // the pool for as long as the Rows holds it.
            rows->lease = std::move(lease);
            rows->cursor = std::move(cursor);
            rows->Describe();
            if (buffer) rows->Buffer();
            return Rows(std::move(rows));
        });
    }
};

Pool::Pool() : impl_(std::make_unique<Impl>()) {}

Pool::~Pool() {
    std::vector<std::unique_ptr<Connection>> idle;
    {
        std::lock_guard lock(impl_->state->mu);
        idle.swap(impl_->state->idle);
        impl_->state->open -= static_cast<int>(idle.size());
    }
}

void Pool::Configure(ConnectionSpec setup, int max_open, int max_idle, std::chrono::milliseconds wait) {
    std::vector<std::unique_ptr<Connection>> idle;
    {
        std::lock_guard lock(impl_->state->mu);
        auto& st = *impl_->state;
        st.setup = std::move(setup);
        st.max_open = max_open < 1 ? 1 : max_open;
        st.max_idle = max_idle < 0 ? 0 : max_idle;
        st.wait = wait;
        st.configured = true;
        idle.swap(st.idle);
        // Only idle connections are dropped; those on lease stay counted in `open` until they are
        // released.
        st.open -= static_cast<int>(idle.size());
    }
    // All waiters are woken since max_open may have grown by more than one; each keeps the
    // deadline worked out from the former wait.
    impl_->state->cv.notify_all();
}

void Pool::Ping() {
    Lease lease = impl_->Acquire();
    if (lease.conn->Dead()) {
        lease.broken = true;
        throw Error("the database connection is lost", "08S01");
    }
}

Rows Pool::Query(std::string_view sql, const Params& params) { return impl_->Open(sql, params, false); }

Rows Pool::QueryAll(std::string_view sql, const Params& params) { return impl_->Open(sql, params, true); }

std::int64_t Pool::Exec(std::string_view sql, const Params& params) {
    return impl_->Run(sql, params, [](Lease lease, std::unique_ptr<Cursor> cursor) {
        const std::int64_t count = cursor->RowCount();
        // The cursor is ended here so that its statement is freed before the lease gives the
        // connection back.
        cursor.reset();
        (void)lease;
        return count;
    });
}

namespace {

// Runs a statement on a held connection; a connection lost on the way is not pooled again.
std::unique_ptr<Cursor> ExecuteOn(Lease& lease, std::string_view sql, const Params& params) {
    try {
        return lease.conn->Execute(sql, params);
    } catch (const Error& e) {
        if (IsConnectionState(e.sqlstate())) lease.broken = true;
        throw;
    }
}

}  // namespace

struct Transaction::Impl {
    Lease lease;
    bool open = false;    ///< begun, and neither committed nor rolled back
    bool doomed = false;  ///< a failed statement left it able only to roll back

    void RequireOpen() const {
        if (!open) throw Error("sql: the transaction has ended", "25000");
        if (doomed) throw Error("sql: the transaction can only be rolled back", "25000");
    }

    // After a failed statement: learns whether the transaction outlived it, so that no later
    // statement runs outside it. A lost connection takes the transaction with it.
    void AfterFailure() {
        if (!lease.broken) {
            try {
                switch (lease.conn->TransactionState()) {
                    case TxState::kOpen:
                        return;
                    case TxState::kDoomed:
                        doomed = true;
                        return;
                    case TxState::kEnded:
                        break;
                }
            } catch (const Error&) {
                lease.broken = true;  // its state is unknown: never hand it to another caller
            }
        }
        // Reached when the transaction has ended or the connection is broken: RequireOpen then
        // refuses further statements and the destructor sends no rollback.
        open = false;
    }
};

Transaction::Transaction(Pool& pool) : impl_(std::make_unique<Impl>()) {
    impl_->lease = pool.impl_->Acquire();
    ExecuteOn(impl_->lease, impl_->lease.conn->BeginTransaction(), {});
    impl_->open = true;
}

Transaction::~Transaction() {
    // A doomed transaction is still open and is rolled back here, as is one whose Commit threw.
    if (!impl_->open) return;
    try {
        ExecuteOn(impl_->lease, "ROLLBACK TRANSACTION", {});
    } catch (...) {
        impl_->lease.broken = true;  // its state is unknown: never hand it to another caller
    }
}

std::int64_t Transaction::Exec(std::string_view sql, const Params& params) {
    impl_->RequireOpen();
    try {
        // The temporary cursor ends with this statement, which frees the connection for the next
        // one.
        return ExecuteOn(impl_->lease, sql, params)->RowCount();
    } catch (const Error&) {
        impl_->AfterFailure();
        throw;
    }
}

Rows Transaction::QueryAll(std::string_view sql, const Params& params) {
    impl_->RequireOpen();
    try {
        auto rows = std::make_unique<Rows::Impl>();  // no lease of its own: the connection stays here
        rows->cursor = ExecuteOn(impl_->lease, sql, params);
        rows->Describe();
        rows->Buffer();
        return Rows(std::move(rows));
    } catch (const Error&) {
        impl_->AfterFailure();  // the failed statement's cursor is gone by now
        throw;
    }
}

bool Transaction::Committable() const { return impl_->open && !impl_->doomed; }

void Transaction::Commit() {
    impl_->RequireOpen();
    ExecuteOn(impl_->lease, "COMMIT TRANSACTION", {});
    impl_->open = false;
}

}  // namespace vesk::db
