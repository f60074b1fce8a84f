#pragma once
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// One user's display settings, also the request of the save route. Members start empty, as a
/// decoded document leaves them; the defaults of a user without settings are given by
/// shared::DefaultPageSetting.
struct page_setting_req {
    std::string opuser;       ///< login name, the key the settings are kept under
    std::string opuser_uuid;  ///< the request's session token; always empty in a kept record
    std::string r1;           ///< pressure unit: "2" psi, anything else MPa
    std::string r2;           ///< temperature unit: "2" ℉, anything else ℃
    std::string r3;           ///< date order: "2" month-day-year, "3" day/month/year, else year-month-day
    bool r4 = false;          ///< months as English names
    std::string r5;           ///< kept and returned for the front end only
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &page_setting_req::opuser),
                        json::F("opuser_uuid", &page_setting_req::opuser_uuid), json::F("r1", &page_setting_req::r1),
                        json::F("r2", &page_setting_req::r2), json::F("r3", &page_setting_req::r3),
                        json::F("r4", &page_setting_req::r4), json::F("r5", &page_setting_req::r5));
};

/// The request of get_page_setting: the user whose stored settings are read.
struct get_page_setting_req {
    std::string opuser;
    std::string opuser_uuid;
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &get_page_setting_req::opuser),
                                                  json::F("opuser_uuid", &get_page_setting_req::opuser_uuid));
};

/// The answer of get_page_setting: the stored settings over the defaults.
struct get_page_setting_resp {
    std::string r1;
    std::string r2;
    std::string r3;
    bool r4 = false;
    std::string r5;
    static constexpr auto kJson =
        std::make_tuple(json::F("r1", &get_page_setting_resp::r1), json::F("r2", &get_page_setting_resp::r2),
                        json::F("r3", &get_page_setting_resp::r3), json::F("r4", &get_page_setting_resp::r4),
                        json::F("r5", &get_page_setting_resp::r5));
};

}  // namespace vesk::model
