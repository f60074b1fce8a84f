/*
 * Turns the text of the subscribe command into a wsSubscribeCmd, matching keys by ASCII case
 * folding and reporting a refusal through the error text, which HandleSubscribe logs.
 */
#include "wells/ws_messages.hpp"

#include <nlohmann/json.hpp>

namespace vesk::wells {
namespace {

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<wsSubscribeCmd> DecodeSubscribeCmd(std::string_view payload, std::string& error) {
    std::string rewritten;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    const nlohmann::ordered_json doc =
        nlohmann::ordered_json::parse(model::ReplaceLoneSurrogateEscapes(payload, rewritten), nullptr, false);
    if (doc.is_discarded()) {
        error = "the command is not JSON";
        return std::nullopt;
    }
    wsSubscribeCmd cmd;
    // A JSON null counts as a command with three empty fields, not as a failure.
    if (doc.is_null()) return cmd;
    if (!doc.is_object()) {
        error = std::string("cannot decode a JSON ") + doc.type_name() + " into the command";
        return std::nullopt;
    }
    struct Key {
        const char* name;
        std::string wsSubscribeCmd::* member;
    };
    static constexpr Key kKeys[] = {
        {"id", &wsSubscribeCmd::ID}, {"User", &wsSubscribeCmd::User}, {"lang", &wsSubscribeCmd::Lang}};
    // Keys that differ in case are visited in document order and the last text wins:
    // {"id":"a","ID":"b"} gives "b". A null leaves the earlier value.
    for (const auto& [key, value] : doc.items()) {
        for (const Key& k : kKeys) {
            if (!IEquals(key, k.name)) continue;
            if (value.is_string()) {
                cmd.*k.member = value.get<std::string>();
            } else if (!value.is_null()) {
                error = std::string("cannot decode a JSON ") + value.type_name() + " into the text key " + k.name;
                return std::nullopt;
            }
        }
    }
    return cmd;
}

}  // namespace vesk::wells
