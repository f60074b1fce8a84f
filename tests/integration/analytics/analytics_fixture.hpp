#pragma once
// The server on a fresh main database, for the analytics routes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/route_server.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {

class AnalyticsTest : public ::testing::Test {
  protected:
    /// POSTs to /veskora/<route> and parses the answer (null for an empty body).
    nlohmann::json Call(const std::string& route, const nlohmann::json& body) { return srv_.Call(route, body); }
    /// The answer's body as the server wrote it (member order kept).
    std::string Raw(const std::string& route, const nlohmann::json& body) {
        return srv_.CallRaw(route, body.dump()).body;
    }
    /// The log file so far.
    std::string LogText() { return ReadFile(srv_.server().folder() / "logs" / "veskora.log"); }
    /// Standard output so far.
    std::string Console() { return srv_.server().ConsoleText(); }
    /// A file of the download folder.
    std::string Downloaded(const std::string& name) { return ReadFile(srv_.server().download_folder() / name); }
    /// The export's file, after checking that the answer names one.
    std::string Export(const std::string& route, const nlohmann::json& body) {
        const nlohmann::json answer = Call(route, body);
        const std::string id = answer.value("fileId", "");
        EXPECT_TRUE(id.ends_with(".csv")) << route << ": " << answer.dump();
        return id.empty() ? std::string() : Downloaded(id);
    }

    RouteServer srv_;
};

inline const std::string kBom = "\xEF\xBB\xBF";

}  // namespace vesk::test
