/*
 * Finds the region text of an IPv4 address in xdb content. The address is parsed to a number, its
 * upper 16 bits pick an entry of the vector index, and that entry bounds a block of segments
 * searched for the one holding the address. Empty content, or an address that no segment covers,
 * gives an empty string; a malformed address or an offset beyond the content throws IpRegionError.
 */
#include "base/ipregion.hpp"

namespace vesk::base {
namespace {

std::uint32_t Get16(std::string_view b, std::size_t at) {
    // The low byte comes first. Going through unsigned char keeps bytes from 0x80 up from being
    // sign-extended into the higher bits.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t Get32(std::string_view b, std::size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

}  // namespace

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
    std::uint32_t ip = 0;
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.') return std::nullopt;
            ++i;
        }
        const std::size_t first = i;
        std::uint32_t value = 0;
        // At most three digits are read, so value cannot overflow; a fourth digit then fails the
        // test for a dot or the end of the text.
        while (i < text.size() && i - first < 3 && text[i] >= '0' && text[i] <= '9')
            value = value * 10 + (text[i++] - '0');
        if (i == first || value > 255) return std::nullopt;
        ip = ip << 8 | value;
    }
    if (i != text.size()) return std::nullopt;
    return ip;
}

IpRegionSearcher::IpRegionSearcher(std::string_view content) : content_(content) {
    // Search reads its index entry without a bounds check and relies on this one.
    if (!content.empty() && content.size() < kHeaderSize + kVectorIndexSize) {
        throw IpRegionError("xdb content of " + std::to_string(content.size()) +
                            " bytes is too short for its header and vector index");
    }
}

std::string IpRegionSearcher::Search(std::string_view ip) const {
    const auto parsed = ParseIpv4(ip);
    if (!parsed) throw IpRegionError("invalid ip address `" + std::string(ip) + "`");
    return Search(*parsed);
}

std::string IpRegionSearcher::Search(std::uint32_t ip) const {
    if (content_.empty()) return {};
    const std::size_t entry = kHeaderSize + static_cast<std::size_t>(ip >> 16) * 8;
    const std::size_t block_start = Get32(content_, entry);
    const std::size_t block_end = Get32(content_, entry + 4);
    if (block_start == 0 && block_end == 0) return {};
    if (block_start > block_end || block_end > content_.size()) {
        throw IpRegionError("xdb index entry out of range");
    }

    // Binary search of the block's segments, which are sorted and do not overlap.
    std::size_t low = 0;
    std::size_t high = (block_end - block_start) / kSegmentSize;  // one past the last segment
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const std::size_t at = block_start + mid * kSegmentSize;
        const std::uint32_t first = Get32(content_, at);
        const std::uint32_t last = Get32(content_, at + 4);
        if (ip < first) {
            high = mid;
        } else if (ip > last) {
            low = mid + 1;
        } else {
            const std::size_t length = Get16(content_, at + 8);
            const std::size_t offset = Get32(content_, at + 10);
            // offset is tested first so that the subtraction cannot wrap below zero.
            if (offset > content_.size() || length > content_.size() - offset) {
                throw IpRegionError("xdb region text out of range");
            }
            return std::string(content_.substr(offset, length));
        }
    }
    return {};
}

}  // namespace vesk::base
