#pragma once
// The files that the upload system registered for a well.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "model/json.hpp"

namespace vesk::model {

/// Request of get_well_files.
struct get_well_files_req {
    std::string opuser;       ///< not read
    std::string opuser_uuid;  ///< not read
    std::string wellname;     ///< the well, matched exactly
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &get_well_files_req::opuser),
                                                  json::F("opuser_uuid", &get_well_files_req::opuser_uuid),
                                                  json::F("wellname", &get_well_files_req::wellname));
};

/// One registered file: its record number (the `id` of download_file) and its name.
struct Well_file {
    std::int64_t id = 0;
    std::string filename;
    static constexpr auto kJson =
        std::make_tuple(json::F("id", &Well_file::id), json::F("filename", &Well_file::filename));
};

struct get_well_files_resp {
    std::vector<Well_file> data;  ///< [] when there is none, never null
    static constexpr auto kJson = std::make_tuple(json::F("data", &get_well_files_resp::data));
};

}  // namespace vesk::model
