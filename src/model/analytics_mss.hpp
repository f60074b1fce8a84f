#pragma once
// The export request of the maintenance-state views and of the overdue-maintenance export.
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// MssExportReq: the filter of the maintenance-state exports.
struct MssExportReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;       ///< part of the well name
    std::string series;         ///< part of the series number
    std::string instrument_id;  ///< part of the instrument id
    bool checked = false;       ///< only wells of service type 1
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &MssExportReq::opuser), json::F("opuser_uuid", &MssExportReq::opuser_uuid),
        json::F("wellname", &MssExportReq::wellname), json::F("series", &MssExportReq::series),
        json::F("instrument_id", &MssExportReq::instrument_id), json::F("checked", &MssExportReq::checked));
};

}  // namespace vesk::model
