// SGI run-length packets.  Pure byte work: no I/O, no allocation, host order.
//
// A packed row is a sequence of packets in units of one width (1 or 2 bytes,
// the image's bytes per value), then a terminator unit whose low 7 bits are 0.
//   header unit h, count k = h & 0x7F (1..127):
//     h & 0x80 set:   literal packet, the next k units are k values
//     h & 0x80 clear: repeat packet, the next unit is a value repeated k times
// In 2-byte packets the header's high byte is written 0 and ignored on reading.
// Some writers (ffmpeg) leave the terminator out of a row whose packets fill
// its width, ending it where its stored bytes end: such a row is complete.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixolt {

// Largest count the encoder writes: 126, which the shipped test card and
// the tests' expected bytes hold the encoder to; the count's 7 bits allow
// 127, which the decoder accepts.
inline constexpr unsigned kRleMaxCount = 126;

// Units a packed row of n values can take at most: the n values, a literal
// header for every 126 of them, and 3: the terminator, and the last two
// values, which the encoder puts in repeat packets of their own (2 units
// for 1 value each, one more than as literals).
inline constexpr size_t rleBoundUnits(size_t n) { return n + (n + 125) / 126 + 3; }

// Packs n values (valueWidth bytes each) into packets of packetWidth bytes:
// bytes into 1-byte packets, or 16-bit values into either (into 1-byte
// packets their low bytes), what putrow packs.  Returns the packed length,
// terminator included, in units: bytes for 1-byte packets, 16-bit units for
// 2-byte packets.  0 for any other pair of widths.
// `packed` must hold rleBoundUnits(n) units.
size_t image_rle_compact(const void *values, int valueWidth, void *packed, int packetWidth,
                         size_t n);

// The same packing for n bytes whose equal-neighbour bits are given, as a
// pixel split (pixelsplit.h) gives them: the bytes image_rle_compact packs.
size_t image_rle_compact_marked(const uint8_t *values, const uint64_t *equal, uint8_t *packed, size_t n);

// Results of image_rle_expand for a row it cannot unpack.
inline constexpr long kRleTooManyValues = -1;  // the packets state more values than fit
inline constexpr long kRleNoTerminator = -2;   // the units end, short of the capacity, before a terminator
inline constexpr long kRleBadWidth = -3;       // widths image_rle_expand does not take

// Bytes that image_rle_expand_padded may read past the packed units and
// write past the capacity.
inline constexpr size_t kRlePadding = 16;

// Unpacks one row of 1- or 2-byte packets into 16-bit values (valueWidth
// 2; bytes come from the two forms below).  Reads at most packedUnits units
// of `packed` and writes at most capacity values.  Returns the number of
// values written (a row may state fewer than capacity; one without a
// terminator must give exactly capacity), or one of the negative results
// above.
long image_rle_expand(const void *packed, size_t packedUnits, int packetWidth, void *values,
                      size_t capacity, int valueWidth);

// The same for 1-byte packets into bytes, the reader's common case, a
// packet a few wide stores: the caller guarantees kRlePadding bytes that
// may be read after the packed ones and written after the capacity (their
// contents are then unspecified).
long image_rle_expand_padded(const uint8_t *packed, size_t packedBytes, uint8_t *values, size_t capacity);

// 2-byte packets in host order into the high bytes of their values, the
// 8 bits that the photo reader keeps of a 2-byte image: no 16-bit row on
// the way.  Returns as image_rle_expand does.
long image_rle_expand_high(const uint16_t *packed, size_t packedUnits, uint8_t *values, size_t capacity);

}  // namespace pixolt
