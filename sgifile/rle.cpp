#include "rle.h"

#include <bit>
#include <cstring>

#include "pixelsplit.h"

namespace pixolt {

namespace {

// Smallest p >= pos that starts three equal values; when there is none,
// n - 2 (so that a row's last two values end up in repeat packets), but
// never less than pos.
template <class V> size_t nextTripleRun(const V *v, size_t pos, size_t n) {
    size_t p = pos;
    // Where runs are frequent the next one is close: try a few places alone.
    for (const size_t nearEnd = pos + 4; p < nearEnd && p + 2 < n; ++p) {
        if (v[p] == v[p + 1] && v[p + 1] == v[p + 2]) return p;
    }
    // Then eight places at a time without a branch each: in noise the test
    // of every place alone is a coin the processor keeps guessing wrong.
    for (; p + 10 <= n; p += 8) {
        unsigned found = 0;
        for (unsigned k = 0; k < 8; ++k)
            found |= static_cast<unsigned>((v[p + k] == v[p + k + 1]) & (v[p + k + 1] == v[p + k + 2])) << k;
        if (found != 0) return p + static_cast<size_t>(std::countr_zero(found));
    }
    for (; p + 2 < n; ++p) {
        if (v[p] == v[p + 1] && v[p + 1] == v[p + 2]) return p;
    }
    return n >= pos + 2 ? n - 2 : pos;
}


// How many values from v[p] on equal v[p] (at least 1).
template <class V> size_t runLength(const V *v, size_t p, size_t n) {
    const V value = v[p];
    size_t q = p + 1;
    // Most runs are short; only long ones are worth comparing eight at a time.
    for (const size_t shortEnd = p + 16 < n ? p + 16 : n; q < shortEnd; ++q)
        if (v[q] != value) return q - p;
    for (; q + 8 <= n; q += 8) {
        unsigned differ = 0;
        for (unsigned k = 0; k < 8; ++k) differ |= static_cast<unsigned>(v[q + k] != value) << k;
        if (differ != 0) return q + static_cast<size_t>(std::countr_zero(differ)) - p;
    }
    while (q < n && v[q] == value) ++q;
    return q - p;
}

template <class V, class P> size_t compact(const V *v, P *out, size_t n) {
    P *o = out;
    size_t pos = 0;
    while (pos < n) {
        const size_t p = nextTripleRun(v, pos, n);
        while (p > pos) {
            const size_t left = p - pos;
            const size_t k = left <= kRleMaxCount ? left : kRleMaxCount;
            *o++ = static_cast<P>(0x80 | k);
            for (size_t i = 0; i < k; ++i) *o++ = static_cast<P>(v[pos + i]);
            pos += k;
        }
        const size_t run = runLength(v, p, n);
        for (size_t left = run; left > 0;) {
            const size_t k = left <= kRleMaxCount ? left : kRleMaxCount;
            *o++ = static_cast<P>(k);
            *o++ = static_cast<P>(v[p]);
            left -= k;
        }
        pos = p + run;
    }
    *o++ = 0;
    return static_cast<size_t>(o - out);
}

// The packed units ran out before a terminator: a row that other writers
// (ffmpeg) end as soon as its width is filled is complete, any other is cut.
long endOfUnits(size_t written, size_t capacity) {
    return written == capacity ? static_cast<long>(written) : kRleNoTerminator;
}

// Shift: how far each unit is shifted before it becomes a value (8: the
// high byte of a 2-byte unit, as the photo reader keeps it).
template <class P, class V, unsigned Shift = 0>
long expand(const P *in, size_t units, V *out, size_t capacity) {
    const P *const inEnd = in + units;
    V *const outStart = out;
    V *const outEnd = out + capacity;
    while (in < inEnd) {
        const unsigned header = *in++;
        const size_t count = header & 0x7F;
        if (count == 0) return static_cast<long>(out - outStart);
        if (count > static_cast<size_t>(outEnd - out)) return kRleTooManyValues;
        if (header & 0x80) {
            if (count > static_cast<size_t>(inEnd - in)) return kRleNoTerminator;
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<V>(in[i] >> Shift);
            in += count;
        } else {
            if (in == inEnd) return kRleNoTerminator;
            const V value = static_cast<V>(*in++ >> Shift);
            for (size_t i = 0; i < count; ++i) out[i] = value;
        }
        out += count;
    }
    return endOfUnits(static_cast<size_t>(out - outStart), capacity);
}

// Bytes into 1-byte packets, the photo writer's own case, by the same rules
// as compact() but with the row's comparisons made beforehand, many at a
// time: bit i of the equal words says v[i] == v[i + 1] (pixelsplit.h), and
// a run of three starts at i where bits i and i + 1 are both set.  The
// packets then come from the runs' starts, taken a word of them at a time,
// with no search between two packets, which is what made packing bytes
// several times faster than compact() (the figures are bench/codec_bench's).
class ByteRuns {
public:
    ByteRuns(const uint64_t *equal, size_t n) : equal_(equal), words_(n / 64 + 1) {}
    // Calls f(p, length), in order, for each run of three or more equal
    // values: p its start (p - 1 not part of it), length as long as it
    // goes.  Runs are the blocks of set triple bits: a block from p to t
    // is a run from p to t + 2.  Starts and ends are taken from words of
    // them, each a bit at a time, in step: no search for either.
    template <class F> void forEachRun(F &&f) const {
        uint64_t carry = 0;  // the last triple bit of the word before
        size_t endWord = 0;
        uint64_t ends = runEnds(0);
        for (size_t w = 0; w < words_; ++w) {
            const uint64_t triple = tripleBits(w);
            uint64_t starts = triple & ~((triple << 1) | carry);
            carry = triple >> 63;
            while (starts != 0) {
                const size_t p = w * 64 + static_cast<size_t>(std::countr_zero(starts));
                starts &= starts - 1;
                while (ends == 0) ends = runEnds(++endWord);
                const size_t t = endWord * 64 + static_cast<size_t>(std::countr_zero(ends));
                ends &= ends - 1;
                f(p, t + 3 - p);
            }
        }
    }
    // How many values from v[p] on equal v[p] (at least 1).
    size_t run(size_t p) const { return nextClear(p) - p + 1; }

private:
    // Bit i: a run of three starts at i (v[i] == v[i + 1] == v[i + 2]).
    uint64_t tripleBits(size_t w) const {
        return w < words_ ? equal_[w] & ((equal_[w] >> 1) | (equal_[w + 1] << 63)) : 0;
    }
    // Bit i: the last triple bit of a block of them.
    uint64_t runEnds(size_t w) const { return tripleBits(w) & ~((tripleBits(w) >> 1) | (tripleBits(w + 1) << 63)); }
    // First index >= from with its bit clear; bits past n - 2 are clear.
    size_t nextClear(size_t from) const {
        size_t w = from / 64;
        uint64_t word = ~equal_[w] & (~uint64_t{0} << (from % 64));
        while (word == 0) word = ~equal_[++w];
        return w * 64 + static_cast<size_t>(std::countr_zero(word));
    }

    const uint64_t *equal_;
    size_t words_;
};

// Fills and copies in whole pieces of 16 bytes, which compilers make one
// wide load and store each: packets are short, and a call to memset or
// memcpy per packet costs more than the bytes it moves.
void fillPadded(uint8_t *dst, uint8_t value, size_t n) {
    const uint64_t pattern = value * uint64_t{0x0101010101010101};
    for (size_t i = 0; i < n; i += 16) {
        std::memcpy(dst + i, &pattern, 8);
        std::memcpy(dst + i + 8, &pattern, 8);
    }
}

void copyPadded(uint8_t *dst, const uint8_t *src, size_t n) {
    for (size_t i = 0; i < n; i += 16) std::memcpy(dst + i, src + i, 16);
}

// Literal packets for v[from, to), at most kRleMaxCount values each,
// copied in whole pieces of 16 where both the row and the packed bytes
// have room for them.
uint8_t *putLiterals(const uint8_t *v, size_t n, size_t from, size_t to, uint8_t *o, const uint8_t *outEnd) {
    while (from < to) {
        const size_t k = to - from <= kRleMaxCount ? to - from : kRleMaxCount;
        *o++ = static_cast<uint8_t>(0x80 | k);
        const size_t whole = (k + 15) & ~size_t{15};
        if (from + whole <= n && o + whole <= outEnd) {
            copyPadded(o, v + from, k);
        } else {
            std::memcpy(o, v + from, k);
        }
        o += k;
        from += k;
    }
    return o;
}

// Repeat packets for `count` copies of value.
uint8_t *putRepeats(uint8_t value, size_t count, uint8_t *o) {
    for (; count > kRleMaxCount; count -= kRleMaxCount) {
        *o++ = static_cast<uint8_t>(kRleMaxCount);
        *o++ = value;
    }
    *o++ = static_cast<uint8_t>(count);
    *o++ = value;
    return o;
}

// The packets of compact(), found from the starts of the row's runs of
// three or more: between two of them literals, at each a repeat to the
// run's end.  The last two values, as compact() has them, in repeat
// packets of their own unless a run takes them.
size_t compactMarked(const uint8_t *v, const uint64_t *equal, uint8_t *out, size_t n) {
    const ByteRuns runs(equal, n);
    const uint8_t *const outEnd = out + rleBoundUnits(n);
    uint8_t *o = out;
    size_t pos = 0;
    runs.forEachRun([&](size_t start, size_t run) {
        o = putLiterals(v, n, pos, start, o, outEnd);
        o = putRepeats(v[start], run, o);
        pos = start + run;
    });
    if (pos < n) {
        const size_t last = n >= pos + 2 ? n - 2 : pos;
        o = putLiterals(v, n, pos, last, o, outEnd);
        for (pos = last; pos < n;) {
            const size_t run = runs.run(pos);
            o = putRepeats(v[pos], run, o);
            pos += run;
        }
    }
    *o++ = 0;
    return static_cast<size_t>(o - out);
}

// The longest row the bits are marked for on the stack: an SGI row's most.
constexpr size_t kMaxMarkedValues = 65535;

size_t compactBytes(const uint8_t *v, uint8_t *out, size_t n) {
    uint64_t equal[equalWords(kMaxMarkedValues)];
    ByteRange unused;
    bestPixelSplitPath().mark(v, n, equal, unused);
    return compactMarked(v, equal, out, n);
}

// 1-byte packets into bytes: a run is a fill, a literal a copy, each in
// whole pieces of 16 (the caller gives the room).
long expandPadded(const uint8_t *in, size_t units, uint8_t *out, size_t capacity) {
    const uint8_t *const inEnd = in + units;
    size_t written = 0;
    while (in < inEnd) {
        const unsigned header = *in++;
        const size_t count = header & 0x7F;
        if (count == 0) return static_cast<long>(written);
        if (count > capacity - written) return kRleTooManyValues;
        if (header & 0x80) {
            if (count > static_cast<size_t>(inEnd - in)) return kRleNoTerminator;
            copyPadded(out + written, in, count);
            in += count;
        } else {
            if (in == inEnd) return kRleNoTerminator;
            fillPadded(out + written, *in, count);
            ++in;
        }
        written += count;
    }
    return endOfUnits(written, capacity);
}

}  // namespace

size_t image_rle_compact(const void *values, int valueWidth, void *packed, int packetWidth,
                         size_t n) {
    auto *v16 = static_cast<const uint16_t *>(values);
    auto *p8 = static_cast<uint8_t *>(packed);
    // What putrow packs: bytes of a 1-byte image, 16-bit values of either.
    switch (valueWidth * 10 + packetWidth) {
    case 11: {
        auto *v8 = static_cast<const uint8_t *>(values);
        return n <= kMaxMarkedValues ? compactBytes(v8, p8, n) : compact(v8, p8, n);
    }
    case 21: return compact(v16, p8, n);
    case 22: return compact(v16, static_cast<uint16_t *>(packed), n);
    default: return 0;
    }
}

size_t image_rle_compact_marked(const uint8_t *values, const uint64_t *equal, uint8_t *packed, size_t n) {
    return compactMarked(values, equal, packed, n);
}

long image_rle_expand(const void *packed, size_t packedUnits, int packetWidth, void *values,
                      size_t capacity, int valueWidth) {
    auto *v16 = static_cast<uint16_t *>(values);
    if (valueWidth != 2) return kRleBadWidth;  // bytes come from the two forms below
    switch (packetWidth) {
    case 1: return expand(static_cast<const uint8_t *>(packed), packedUnits, v16, capacity);
    case 2: return expand(static_cast<const uint16_t *>(packed), packedUnits, v16, capacity);
    default: return kRleBadWidth;
    }
}

long image_rle_expand_padded(const uint8_t *packed, size_t packedBytes, uint8_t *values, size_t capacity) {
    return expandPadded(packed, packedBytes, values, capacity);
}

long image_rle_expand_high(const uint16_t *packed, size_t packedUnits, uint8_t *values, size_t capacity) {
    return expand<uint16_t, uint8_t, 8>(packed, packedUnits, values, capacity);
}

}  // namespace pixolt
