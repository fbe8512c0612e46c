// Fuzz target: data objects and the run-length codec.  The first byte picks
// what the rest is used for:
//   0: a byte array handed to detection and, when it matches, read: its
//      bytes as the base package delivers them go through the reader on a
//      channel over memory (one input in 16 takes the data reader's own
//      way, through its temporary file)
//   1: a string (base64, characters, or neither) handed to the same; and
//      every form of the base64 codec (base64.h) decoding it, and encoding
//      its bytes, as the portable form does
//   2: a row packed and unpacked again, which must give the row back, also
//      through the padded unpacker
//   3: packed bytes unpacked into a row of a size the next byte gives
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../../base/base64.h"
#include "../../photo/guard.h"
#include "../../photo/match.h"
#include "../../photo/read.h"
#include "../../sgifile/rle.h"
#include "fake_photo.h"
#include "../helper/memory_channel.h"

using namespace pixolt;

namespace {

// The image bytes of a data object, as the base package delivers them; the
// reader never asks for more than it has, and none come after the end.
std::vector<uint8_t> bytesOf(Tcl_Obj *data) {
    DataHandle handle{};
    std::vector<uint8_t> bytes;
    if (!InitImageReader(data, &handle)) std::abort();  // detection took it
    char piece[2048];
    int n;
    while ((n = ReadBytes(&handle, piece, sizeof piece)) > 0) {
        if (n > static_cast<int>(sizeof piece)) std::abort();
        bytes.insert(bytes.end(), piece, piece + n);
    }
    if (ReadBytes(&handle, piece, sizeof piece) > 0) std::abort();
    return bytes;
}

void readDataObject(Tcl_Interp *interp, Tcl_Obj *data, bool throughTemporaryFile) {
    Tcl_IncrRefCount(data);
    int width = 0, height = 0;
    if (ObjMatch(data, nullptr, &width, &height, interp)) {
        FakePhoto photo;
        if (throughTemporaryFile) {
            ObjRead(interp, data, nullptr, photo.handle(), 0, 0, width, height, 0, 0);
        } else {
            MemoryFile file{bytesOf(data)};
            ChannelGuard chan(openMemoryFile(file));
            DataHandle handle = ChannelHandle(chan.get());
            CommonRead(interp, &handle, "data", nullptr, photo.handle(), 0, 0, width, height, 0, 0);
        }
        Tcl_ResetResult(interp);
    }
    Tcl_DecrRefCount(data);
}

void roundTrip(const uint8_t *bytes, size_t size) {
    if (size < 1) return;
    const int valueWidth = (bytes[0] & 1) + 1, packetWidth = ((bytes[0] >> 1) & 1) + 1;
    if (valueWidth == 1 && packetWidth == 2) return;  // not a pair putrow packs
    const size_t n = (size - 1) / valueWidth;
    auto values = std::make_unique<uint8_t[]>(n * valueWidth + 1);
    std::memcpy(values.get(), bytes + 1, n * valueWidth);
    auto packed = std::make_unique<uint8_t[]>(rleBoundUnits(n) * packetWidth);
    const size_t units = image_rle_compact(values.get(), valueWidth, packed.get(), packetWidth, n);
    if (units > rleBoundUnits(n)) std::abort();
    // Back into 16-bit values, as a reader unpacks.
    auto back = std::make_unique<uint16_t[]>(n + 1);
    if (image_rle_expand(packed.get(), units, packetWidth, back.get(), n, 2) != static_cast<long>(n))
        std::abort();
    for (size_t i = 0; i < n; ++i) {
        uint16_t a = values[i];
        if (valueWidth == 2) std::memcpy(&a, values.get() + 2 * i, 2);
        if (packetWidth < valueWidth) a &= 0xFF;
        if (a != back[i]) std::abort();
    }
    if (valueWidth != 1 || packetWidth != 1) return;
    // Bytes pack as the same values in 16 bits do, packet for packet.
    auto wide = std::make_unique<uint16_t[]>(n + 1);
    std::copy(values.get(), values.get() + n, wide.get());
    auto widePacked = std::make_unique<uint8_t[]>(rleBoundUnits(n));
    if (image_rle_compact(wide.get(), 2, widePacked.get(), 1, n) != units ||
        std::memcmp(widePacked.get(), packed.get(), units) != 0)
        std::abort();
    // Bytes through the padded unpacker, in buffers of exactly its padding.
    auto in = std::make_unique<uint8_t[]>(units + kRlePadding);
    std::memcpy(in.get(), packed.get(), units);
    auto padded = std::make_unique<uint8_t[]>(n + kRlePadding);
    if (image_rle_expand_padded(in.get(), units, padded.get(), n) != static_cast<long>(n) ||
        std::memcmp(padded.get(), values.get(), n) != 0)
        std::abort();
}

void expandArbitrary(const uint8_t *bytes, size_t size) {
    if (size < 2) return;
    const int packetWidth = ((bytes[0] >> 1) & 1) + 1;
    const size_t capacity = bytes[1] * 4u;
    const size_t units = (size - 2) / packetWidth;
    // Exact-size heap copies, so that any access past them is seen.
    auto packed = std::make_unique<uint8_t[]>(units * packetWidth + 1);
    std::memcpy(packed.get(), bytes + 2, units * packetWidth);
    auto values = std::make_unique<uint16_t[]>(capacity + 1);
    const long got = image_rle_expand(packed.get(), units, packetWidth, values.get(), capacity, 2);
    if (got < kRleNoTerminator || got > static_cast<long>(capacity)) std::abort();
    if (packetWidth != 1) return;
    // The padded unpacker gives the same, within exactly its padding.
    auto in = std::make_unique<uint8_t[]>(units + kRlePadding);
    std::memcpy(in.get(), packed.get(), units);
    auto padded = std::make_unique<uint8_t[]>(capacity + kRlePadding);
    if (image_rle_expand_padded(in.get(), units, padded.get(), capacity) != got) std::abort();
    if (got > 0 && !std::equal(padded.get(), padded.get() + got, values.get())) std::abort();
}

struct Base64Result {
    std::vector<unsigned char> bytes;
    bool invalid;
    bool operator==(const Base64Result &) const = default;
};

Base64Result decodedWith(const Base64Path &path, const uint8_t *text, size_t n, size_t piece) {
    Base64Decoder decoder{text, text + n};
    decoder.path = &path;
    Base64Result result{{}, false};
    std::vector<unsigned char> buffer(piece);
    size_t got;
    while ((got = decoder.read(buffer.data(), piece)) > 0) result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + static_cast<long>(got));
    result.invalid = decoder.invalid;
    return result;
}

std::vector<char> encodedWith(const Base64Path &path, const uint8_t *bytes, size_t n, size_t piece) {
    Base64Encoder encoder;
    encoder.path = &path;
    std::vector<char> text;
    for (size_t at = 0; at < n; at += piece) {
        const size_t count = std::min(piece, n - at);
        std::vector<char> room(Base64Encoder::maxOutput(count));
        const size_t made = encoder.write(bytes + at, count, room.data());
        text.insert(text.end(), room.begin(), room.begin() + static_cast<long>(made));
    }
    std::vector<char> room(Base64Encoder::maxOutput(0));
    const size_t made = encoder.finish(room.data());
    text.insert(text.end(), room.begin(), room.begin() + static_cast<long>(made));
    return text;
}

void checkBase64Forms(const uint8_t *text, size_t n) {
    const auto paths = base64Paths();
    const size_t piece = 1 + n % 61;
    const Base64Result decoded = decodedWith(paths.front(), text, n, n + 1);
    const std::vector<char> encoded = encodedWith(paths.front(), text, n, std::max<size_t>(n, 1));
    for (const auto &path : paths) {
        if (decodedWith(path, text, n, piece) != decoded || decodedWith(path, text, n, 4096) != decoded) {
            std::fprintf(stderr, "fuzz_data: base64's %s form decodes otherwise\n", path.name);
            std::abort();
        }
        if (encodedWith(path, text, n, piece) != encoded) {
            std::fprintf(stderr, "fuzz_data: base64's %s form encodes otherwise\n", path.name);
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Tcl_Interp *interp = startFuzzEnvironment();
    if (size == 0) return 0;
    const uint8_t *rest = data + 1;
    const int restSize = static_cast<int>(size - 1);
    switch (data[0] % 4) {
    case 0: readDataObject(interp, Tcl_NewByteArrayObj(rest, restSize), (data[0] & 0xF0) == 0xF0); break;
    case 1:
        readDataObject(interp, Tcl_NewStringObj(reinterpret_cast<const char *>(rest), restSize),
                       (data[0] & 0xF0) == 0xF0);
        checkBase64Forms(rest, size - 1);
        break;
    case 2: roundTrip(rest, size - 1); break;
    case 3: expandArbitrary(rest, size - 1); break;
    }
    return 0;
}
