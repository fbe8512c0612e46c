#include "oracle.h"

namespace {

// The header: 512 bytes; every number big-endian, or all of them in the
// other order when the magic 474 reads so.
struct Header {
    bool littleEndian = false;
    unsigned storage = 0, bpv = 0, dimension = 0, xsize = 0, ysize = 0, zsize = 0;
};

struct Reader {
    const std::vector<uint8_t> &bytes;
    bool littleEndian;

    bool has(uint64_t at, uint64_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    unsigned u16(uint64_t at) const {
        const unsigned a = bytes[at], b = bytes[at + 1];
        return littleEndian ? a | b << 8 : a << 8 | b;
    }
    uint32_t u32(uint64_t at) const {
        const uint32_t hi = u16(at), lo = u16(at + 2);
        return littleEndian ? lo << 16 | hi : hi << 16 | lo;
    }
};

bool readHeader(const std::vector<uint8_t> &bytes, Header &h) {
    if (bytes.size() < 512) return false;
    if (bytes[0] == 0x01 && bytes[1] == 0xDA) h.littleEndian = false;
    else if (bytes[0] == 0xDA && bytes[1] == 0x01) h.littleEndian = true;
    else return false;
    const Reader r{bytes, h.littleEndian};
    // Storage and bytes per value are one 16-bit field: storage high, bytes low.
    const unsigned type = r.u16(2);
    h.storage = type >> 8;
    h.bpv = type & 0xFF;
    h.dimension = r.u16(4);
    h.xsize = r.u16(6);
    h.ysize = r.u16(8);
    h.zsize = r.u16(10);
    return true;
}

// What a row of one channel reads as: xsize 8-bit values, or damaged.
struct Row {
    bool ok = false;
    std::vector<uint8_t> values;
};

uint8_t narrow(unsigned value, unsigned bpv) { return static_cast<uint8_t>(bpv == 2 ? value >> 8 : value); }

Row verbatimRow(const Reader &r, const Header &h, unsigned y, unsigned z) {
    uint64_t index = 0;  // the row's place among the stored rows
    if (h.dimension == 2) index = y;
    if (h.dimension == 3) index = y + uint64_t{z} * h.ysize;
    const uint64_t rowBytes = uint64_t{h.xsize} * h.bpv;
    const uint64_t at = 512 + index * rowBytes;
    Row row;
    if (!r.has(at, rowBytes)) return row;
    for (unsigned x = 0; x < h.xsize; ++x)
        row.values.push_back(narrow(h.bpv == 2 ? r.u16(at + 2 * x) : r.bytes[at + x], h.bpv));
    row.ok = true;
    return row;
}

Row packedRow(const Reader &r, const Header &h, unsigned y, unsigned z) {
    const uint64_t entries = uint64_t{h.ysize} * h.zsize;
    uint64_t entry = 0;
    if (h.dimension == 2) entry = y;
    if (h.dimension == 3) entry = y + uint64_t{z} * h.ysize;
    Row row;
    if (entry >= entries) return row;
    const uint32_t start = r.u32(512 + 4 * entry);
    const auto length = static_cast<int32_t>(r.u32(512 + 4 * entries + 4 * entry));
    // A stored row may be as long as the longest that a row of this width
    // can need, one value a packet; beyond that, or outside the file, it is damaged.
    const uint64_t longest = (uint64_t{h.xsize} + h.xsize / 64) * 4 + 8;
    if (length < 0 || uint64_t(length) > longest || !r.has(start, uint64_t(length))) return row;
    const uint64_t units = uint64_t(length) / h.bpv;
    auto unit = [&](uint64_t i) { return h.bpv == 2 ? r.u16(start + 2 * i) : r.bytes[start + i]; };
    uint64_t i = 0;
    while (true) {
        if (i >= units) {
            // Without a terminator a row is whole only if it fills its width.
            if (row.values.size() == h.xsize) break;
            return row;
        }
        const unsigned header = unit(i++);
        const unsigned count = header & 0x7F;
        if (count == 0) break;
        if (row.values.size() + count > h.xsize) return row;  // more values than the row holds
        if (header & 0x80) {
            if (i + count > units) return row;
            for (unsigned k = 0; k < count; ++k) row.values.push_back(narrow(unit(i++), h.bpv));
        } else {
            if (i >= units) return row;
            const uint8_t v = narrow(unit(i++), h.bpv);
            for (unsigned k = 0; k < count; ++k) row.values.push_back(v);
        }
    }
    row.values.resize(h.xsize, 0);  // a short row ends in zeros
    row.ok = true;
    return row;
}

}  // namespace

OracleImage decodeSgi(const std::vector<uint8_t> &file, bool matte) {
    OracleImage out;
    Header h;
    if (!readHeader(file, h)) return out;
    if (h.xsize == 0 || h.ysize == 0 || h.dimension < 1 || h.dimension > 3 || h.storage > 1 ||
        (h.bpv != 1 && h.bpv != 2))
        return out;
    const Reader r{file, h.littleEndian};
    // What must be there before any row: the tables, or all verbatim pixels.
    const uint64_t storedRows = uint64_t{h.dimension >= 2 ? h.ysize : 1} * (h.dimension >= 3 ? h.zsize : 1);
    const uint64_t needed = h.storage == 1 ? 8 * uint64_t{h.ysize} * h.zsize : storedRows * h.xsize * h.bpv;
    if (!r.has(512, needed)) return out;
    // No channels, no picture; and no photo of 2 GiB or more, which Tk cannot hold.
    if (h.zsize == 0 || uint64_t{h.xsize} * h.ysize * 4 > 0x7FFFFFFF) return out;
    out.width = static_cast<int>(h.xsize);
    out.height = static_cast<int>(h.ysize);
    if (h.zsize > 4) {
        out.verdict = OracleImage::Verdict::BadChannels;
        return out;
    }
    out.verdict = OracleImage::Verdict::Decoded;
    out.rgba.assign(size_t{h.xsize} * h.ysize * 4, 0);
    out.damage.assign(h.ysize, {});
    for (unsigned top = 0; top < h.ysize; ++top) {
        const unsigned y = h.ysize - 1 - top;  // the file's row 0 is the bottom
        std::vector<Row> channels;
        for (unsigned c = 0; c < h.zsize; ++c) {
            const unsigned ys = h.dimension >= 2 ? y : 0, zs = h.dimension >= 3 ? c : 0;
            channels.push_back(h.storage == 1 ? packedRow(r, h, ys, zs) : verbatimRow(r, h, ys, zs));
            if (!channels.back().ok) {
                out.damage[top] = {static_cast<int>(ys), static_cast<int>(zs)};
                break;
            }
        }
        if (out.damaged(static_cast<int>(top))) continue;
        for (unsigned x = 0; x < h.xsize; ++x) {
            uint8_t *px = &out.rgba[(size_t{top} * h.xsize + x) * 4];
            const bool grey = h.zsize <= 2;
            px[0] = channels[0].values[x];
            px[1] = channels[grey ? 0 : 1].values[x];
            px[2] = channels[grey ? 0 : 2].values[x];
            const bool alpha = matte && (h.zsize == 2 || h.zsize == 4);
            px[3] = alpha ? channels[h.zsize - 1].values[x] : 255;
        }
    }
    return out;
}
