#pragma once
// The two messages of the live push: the subscribe command a client sends once, and the heartbeats
// and row batches the server sends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "model/json.hpp"
#include "wells/ws_rows.hpp"

namespace vesk::wells {

/// The subscribe command.
struct wsSubscribeCmd {
    std::string ID;    ///< the well's name as users know it
    std::string User;  ///< not read
    std::string Lang;  ///< exactly "en" selects the English parameter tables
};

/// Decodes the command's payload. Keys match without regard to case and unknown keys are ignored;
/// a payload that is not JSON, is not an object (or null), or holds a non-text value under one of
/// the three keys is refused with the reason. An escaped lone surrogate reads as U+FFFD.
std::optional<wsSubscribeCmd> DecodeSubscribeCmd(std::string_view payload, std::string& error);

/// A server message: a heartbeat (type 1) or a batch of rows (type 0).
struct wsMsg {
    std::string id;  ///< always empty
    std::int32_t type = 0;
    model::List<LiveRow> msg;  ///< the rows of a batch; null in a heartbeat and an empty batch
    static constexpr auto kJson = std::make_tuple(
        model::json::F("id", &wsMsg::id), model::json::F("type", &wsMsg::type), model::json::F("msg", &wsMsg::msg));
};

inline constexpr std::int32_t kBatchMsg = 0;
inline constexpr std::int32_t kHeartbeatMsg = 1;

}  // namespace vesk::wells
