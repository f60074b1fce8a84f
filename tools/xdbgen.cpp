// veskora-xdbgen: writes a small IP-region file in the published xdb layout, for tests and the
// demo folder.
//
//   veskora-xdbgen OUT [FIRST_IP LAST_IP REGION]...
//
// Each triple maps the inclusive range FIRST_IP..LAST_IP to REGION ("country|region|province|
// city|isp"). Ranges must not overlap; addresses outside every range find nothing.
//
// Layout (little-endian): a 256-byte header (version 2, index policy 1 = vector index, creation
// time, offsets of the first and the last segment); the vector index of 256 x 256 entries of
// 8 bytes, one per pair of leading octets, holding the offset of the block's first segment and
// the offset just past its last one ((0, 0) for a pair without ranges); the region texts; then
// the 14-byte segments (first IP, last IP, text length u16, text offset u32), sorted and split
// so that no segment crosses a change of the two leading octets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kHeaderSize = 256;
constexpr std::uint32_t kVectorSize = 256 * 256 * 8;
constexpr std::uint32_t kSegmentSize = 14;

struct Range {
    std::uint32_t first;
    std::uint32_t last;
    std::string region;
};

std::optional<std::uint32_t> ParseIp(const std::string& text) {
    std::uint32_t ip = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        std::size_t j = i;
        std::uint32_t part = 0;
        while (j < text.size() && j - i < 3 && text[j] >= '0' && text[j] <= '9') part = part * 10 + (text[j++] - '0');
        if (j == i || part > 255) return std::nullopt;
        ip = ip << 8 | part;
        ++parts;
        if (parts < 4) {
            if (j >= text.size() || text[j] != '.') return std::nullopt;
            ++j;
        }
        i = j;
    }
    if (i != text.size()) return std::nullopt;
    return ip;
}

void Put16(std::string& buf, std::size_t at, std::uint16_t v) {
    buf[at] = static_cast<char>(v & 0xFF);
    buf[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& buf, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) buf[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

int Usage() {
    std::fprintf(stderr, "usage: veskora-xdbgen OUT [FIRST_IP LAST_IP REGION]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc - 2) % 3 != 0) return Usage();
    std::vector<Range> ranges;
    for (int a = 2; a < argc; a += 3) {
        const auto first = ParseIp(argv[a]);
        const auto last = ParseIp(argv[a + 1]);
        if (!first || !last || *first > *last) {
            std::fprintf(stderr, "veskora-xdbgen: bad range %s %s\n", argv[a], argv[a + 1]);
            return 2;
        }
        ranges.push_back({*first, *last, argv[a + 2]});
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& x, const Range& y) { return x.first < y.first; });
    for (std::size_t k = 1; k < ranges.size(); ++k) {
        if (ranges[k].first <= ranges[k - 1].last) {
            std::fprintf(stderr, "veskora-xdbgen: overlapping ranges\n");
            return 2;
        }
    }

    std::string out(kHeaderSize + kVectorSize, '\0');
    std::map<std::string, std::uint32_t> text_offsets;
    for (const auto& r : ranges) {
        if (r.region.size() > 0xFFFF) {
            std::fprintf(stderr, "veskora-xdbgen: region text too long\n");
            return 2;
        }
        if (text_offsets.count(r.region)) continue;
        text_offsets[r.region] = static_cast<std::uint32_t>(out.size());
        out += r.region;
    }

    struct Segment {
        std::uint32_t first, last;
        const std::string* region;
    };
    std::vector<Segment> segments;
    for (const auto& r : ranges) {
        std::uint64_t start = r.first;
        while (start <= r.last) {
            const std::uint64_t block_end = start | 0xFFFF;
            const std::uint64_t end = std::min<std::uint64_t>(r.last, block_end);
            segments.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), &r.region});
            start = end + 1;
        }
    }

    const auto segments_at = static_cast<std::uint32_t>(out.size());
    out.resize(out.size() + segments.size() * kSegmentSize, '\0');
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const auto& seg = segments[k];
        const auto at = static_cast<std::uint32_t>(segments_at + k * kSegmentSize);
        Put32(out, at, seg.first);
        Put32(out, at + 4, seg.last);
        Put16(out, at + 8, static_cast<std::uint16_t>(seg.region->size()));
        Put32(out, at + 10, text_offsets[*seg.region]);
        const std::size_t entry = kHeaderSize + (seg.first >> 16) * 8;
        const std::uint32_t block_start = static_cast<unsigned char>(out[entry]) |
                                          static_cast<unsigned char>(out[entry + 1]) << 8 |
                                          static_cast<unsigned char>(out[entry + 2]) << 16 |
                                          static_cast<std::uint32_t>(static_cast<unsigned char>(out[entry + 3])) << 24;
        if (block_start == 0) Put32(out, entry, at);
        Put32(out, entry + 4, at + kSegmentSize);
    }

    Put16(out, 0, 2);
    Put16(out, 2, 1);
    Put32(out, 4, static_cast<std::uint32_t>(std::time(nullptr)));
    if (!segments.empty()) {
        Put32(out, 8, segments_at);
        Put32(out, 12, static_cast<std::uint32_t>(segments_at + (segments.size() - 1) * kSegmentSize));
    }

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "veskora-xdbgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
