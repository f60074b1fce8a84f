// Provisional: the ODBC pool comes with the data-access work.
#include "core/db/db.hpp"

namespace vesk::core::db {

struct Pool::Impl {};
Pool::Pool() = default;
Pool::~Pool() = default;

}  // namespace vesk::core::db
