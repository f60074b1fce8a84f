/*
 * Parses a whole text as a double by taking the sign off first and leaving the rest to from_chars,
 * which accepts no leading plus.
 */
#include "construction/cmr_number.hpp"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace vesk::construction {

double ParseNumberOrZero(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // from_chars takes a minus itself, so without this test +-5 would read as -5.
    if (body.empty() || body.front() == '+' || body.front() == '-') return 0;
    double v = 0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    // Leftover characters reject the text: 12m gives 0, not 12.
    if (res.ptr != body.data() + body.size()) return 0;
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone on a range error; strtod gives the infinity or the zero.
        v = std::strtod(std::string(body).c_str(), nullptr);
    } else if (res.ec != std::errc()) {
        return 0;
    }
    return negative ? -v : v;
}

}  // namespace vesk::construction
