// libFuzzer target: the IP-region searcher. Inputs shorter than a file's header and vector index
// are too short for a whole file, so the input describes one: its first 48 bytes set six vector
// index entries (pair of leading octets u16, block start and end u16 counted from the end of the
// index, a flag u16 that puts the end far past the content), the rest follows the index as the
// file's segments and region texts. Each entry's block is searched at a few addresses. The whole
// input is also made into a searcher as it is (refused unless empty), and searched as an address
// text. Every search answers a text no longer than the content or throws IpRegionError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/ipregion.hpp"

namespace {

using vesk::base::IpRegionError;
using vesk::base::IpRegionSearcher;

constexpr std::size_t kIndexEnd = IpRegionSearcher::kHeaderSize + IpRegionSearcher::kVectorIndexSize;
constexpr std::size_t kEntries = 6;
constexpr std::size_t kEntrySize = 8;

std::uint32_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

void Put32(std::string& buf, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) buf[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

void Check(const IpRegionSearcher& searcher, std::uint32_t ip, std::size_t content_size) {
    try {
        if (searcher.Search(ip).size() > content_size) std::abort();
    } catch (const IpRegionError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input as it is: too short for a file unless empty.
    try {
        const IpRegionSearcher whole(input);
        if (!input.empty()) std::abort();
        if (!whole.Search(0x0A000001u).empty()) std::abort();
    } catch (const IpRegionError&) {
        if (input.empty()) std::abort();
    }
    // The input as an address text.
    try {
        if (!IpRegionSearcher(std::string_view()).Search(input).empty()) std::abort();
    } catch (const IpRegionError&) {
    }

    if (size < kEntries * kEntrySize) return 0;
    std::string content(kIndexEnd, '\0');
    content.append(input.substr(kEntries * kEntrySize));
    std::uint32_t pairs[kEntries];
    for (std::size_t e = 0; e < kEntries; ++e) {
        const std::uint8_t* p = data + e * kEntrySize;
        pairs[e] = Get16(p);
        const std::uint32_t start = static_cast<std::uint32_t>(kIndexEnd) + Get16(p + 2);
        std::uint32_t end = static_cast<std::uint32_t>(kIndexEnd) + Get16(p + 4);
        if (Get16(p + 6) & 1) end = 0xFFFFFFFFu - Get16(p + 4);
        const std::size_t at = IpRegionSearcher::kHeaderSize + pairs[e] * 8;
        Put32(content, at, start);
        Put32(content, at + 4, end);
    }
    const IpRegionSearcher searcher(content);
    for (std::size_t e = 0; e < kEntries; ++e) {
        for (const std::uint32_t low : {0u, 1u, 0x7FFFu, 0xFFFFu, Get16(data + e * kEntrySize + 6)}) {
            Check(searcher, pairs[e] << 16 | low, content.size());
        }
    }
    return 0;
}
