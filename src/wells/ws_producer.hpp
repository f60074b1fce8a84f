#pragma once
// The producer of a live subscription: polls the well's DECODETABLE for rows newer than the last
// one it queued.
#include <cstddef>
#include <string>

#include "shared/lookup_tables.hpp"

namespace vesk::wells {

struct Deps;
class Subscription;

/// wsGetWellRealTimeData: refreshes the well-name table when it is more than 60 seconds old,
/// resolves `id`, opens the well pool, takes the newest stored time and then, at every poll beat
/// until the stop signal, queues the rows stored after it, oldest first: at most `poll_rows` rows
/// a poll (with the rest of the last one's time), polling again at once while a poll fills that.
/// Closes the pool and then the queue on every path.
void RunProducer(const Deps& d, const std::string& id, base::Lang lang, std::size_t poll_rows, Subscription& sub);

}  // namespace vesk::wells
