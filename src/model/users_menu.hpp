#pragma once
// Records of the role menus.
#include <string>
#include <tuple>
#include <vector>

#include "model/json.hpp"

namespace vesk::model {

struct GetMenuReq {
    std::string username;
    static constexpr auto kJson = std::make_tuple(json::F("username", &GetMenuReq::username));
};

/// A group's icon: SVG path data, `second` empty for a one-path icon.
struct Svg {
    std::string first;
    std::string second;
    static constexpr auto kJson = std::make_tuple(json::F("first", &Svg::first), json::F("second", &Svg::second));
};

/// One entry: a page of the front end named by its path.
struct menuItem {
    std::string title;
    std::string index;  ///< the page path
    std::string key;    ///< the same path
    static constexpr auto kJson = std::make_tuple(json::F("title", &menuItem::title),
                                                  json::F("index", &menuItem::index), json::F("key", &menuItem::key));
};

/// One group of entries.
struct GetMenuRespData {
    std::string title;
    std::string classname;
    Svg svg;
    std::string index;  ///< the group's number, "1" to "6"
    std::string key;    ///< the same number
    std::vector<menuItem> items;
    static constexpr auto kJson =
        std::make_tuple(json::F("title", &GetMenuRespData::title), json::F("classname", &GetMenuRespData::classname),
                        json::F("svg", &GetMenuRespData::svg), json::F("index", &GetMenuRespData::index),
                        json::F("key", &GetMenuRespData::key), json::F("items", &GetMenuRespData::items));
};

/// The menu: null when the user gets none.
struct GetMenuResp {
    List<GetMenuRespData> data;
    static constexpr auto kJson = std::make_tuple(json::F("data", &GetMenuResp::data));
};

}  // namespace vesk::model
