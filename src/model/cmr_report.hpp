#pragma once
// Request and answer of the construction management report routes.
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// Request of the construction management report; only opuser and wellname are read.
struct get_cmr_pdf_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;
    std::string flag;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &get_cmr_pdf_req::opuser), json::F("opuser_uuid", &get_cmr_pdf_req::opuser_uuid),
        json::F("wellname", &get_cmr_pdf_req::wellname), json::F("flag", &get_cmr_pdf_req::flag));
};

/// The report's file name in the download folder ("<digits>.pdf"); empty when no report was
/// written.
struct get_cmr_pdf_resp {
    std::string fileId;
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &get_cmr_pdf_resp::fileId));
};

}  // namespace vesk::model
