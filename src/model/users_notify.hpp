#pragma once
// Records of the notification routes.
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

struct getNotifyReq {
    std::string username;
    static constexpr auto kJson = std::make_tuple(json::F("username", &getNotifyReq::username));
};

/// The notification texts, each followed by two blanks.
struct getNotifyResp {
    std::string data;
    static constexpr auto kJson = std::make_tuple(json::F("data", &getNotifyResp::data));
};

}  // namespace vesk::model
