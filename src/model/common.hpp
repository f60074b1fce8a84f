#pragma once
#include <cstdint>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// The answer of most write routes: 0 done; -1 failure or no live session / no right;
/// 1 refused by a rule of the route.
struct CommonResp {
    std::int32_t r = -1;
    static constexpr auto kJson = std::make_tuple(json::F("r", &CommonResp::r));
};

}  // namespace vesk::model
