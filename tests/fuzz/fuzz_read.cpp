// Fuzz target: the whole read path of a file, on a channel over the input
// bytes in memory.  Detection runs on it, and when it matches the reader
// reads it into a stand-in photo, with the options, the region and the
// channel faults that the input's last byte picks.  A second decoder of
// the format (oracle.cpp) gives its own opinion of every input, and any
// disagreement ends the run:
//   - what the oracle cannot take for SGI, detection must refuse;
//   - 0 or more than 4 channels must fail the read before the photo is touched;
//   - every row the oracle reads must show its pixels; a row it finds
//     damaged must be left untouched and the read must fail, naming the
//     first such row of the region and its channel.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../photo/guard.h"
#include "../../photo/match.h"
#include "../../photo/read.h"
#include "fake_photo.h"
#include "../helper/memory_channel.h"
#include "oracle.h"

using namespace pixolt;

namespace {

struct Knobs {
    bool matte;
    bool region;     // a region from inside the image, placed off the origin
    bool failRead;   // the channel fails a read or a seek somewhere
};

Knobs knobsOf(uint8_t last) { return {(last & 1) == 0, (last & 2) != 0, (last & 0x1C) == 0x1C}; }

[[noreturn]] void disagree(const char *what) {
    std::fprintf(stderr, "fuzz_read: the reader and the oracle disagree: %s\n", what);
    std::abort();
}

struct Region {
    int destX, destY, width, height, srcX, srcY;
};

Region regionOf(const Knobs &knobs, int width, int height) {
    if (!knobs.region) return {0, 0, width, height, 0, 0};
    return {2, 1, width, height / 2 + 1, width / 3, height / 4};
}

// "... row N of channel M is damaged (...)": N and M, or -1 when not so.
void damagedRowOf(const std::string &message, int &row, int &channel) {
    row = channel = -1;
    const size_t at = message.find(": row ");
    if (at == std::string::npos || message.find(" is damaged (", at) == std::string::npos) return;
    std::sscanf(message.c_str() + at, ": row %d of channel %d", &row, &channel);
}

void checkRead(const OracleImage &oracle, const Region &r, const FakePhoto &photo, int result,
               const std::string &message, bool faultsInjected) {
    if (oracle.verdict == OracleImage::Verdict::BadChannels) {
        if (result != TCL_ERROR || photo.puts != 0 || photo.width != 0) disagree("a bad channel count was read");
        return;
    }
    if (faultsInjected && result != TCL_OK) return;  // the channel failed: any row may be gone
    if (photo.width == 0 && result == TCL_ERROR) return;  // too large for the stand-in photo
    // The region the photo got, as the reader cuts it at the image's edges;
    // rows above it are not read, so only its own damage counts.
    const int w = std::min(r.width, oracle.width - r.srcX), h = std::min(r.height, oracle.height - r.srcY);
    OracleImage::Damage first;
    for (int i = 0; i < h; ++i) {
        const int top = r.srcY + i;
        const bool damaged = oracle.damaged(top);
        if (damaged && first.row < 0) first = oracle.damage[static_cast<size_t>(top)];
        for (int x = 0; x < w; ++x) {
            const uint8_t *want = &oracle.rgba[(static_cast<size_t>(top) * oracle.width + r.srcX + x) * 4];
            const uint8_t *got = &photo.rgba[(static_cast<size_t>(r.destY + i) * photo.width + r.destX + x) * 4];
            for (int k = 0; k < 4; ++k)
                if (got[k] != (damaged ? 0 : want[k])) disagree("a pixel differs");
        }
    }
    const bool anyDamaged = first.row >= 0;
    if (anyDamaged != (result == TCL_ERROR)) disagree(anyDamaged ? "damage was not reported" : "a sound read failed");
    if (!anyDamaged || faultsInjected) return;
    int row, channel;
    damagedRowOf(message, row, channel);
    if (row != first.row || channel != first.channel) disagree("another row was named as the first damaged one");
}

void readInput(Tcl_Interp *interp, const std::vector<uint8_t> &bytes, const Knobs &knobs) {
    MemoryFile file{bytes};
    int width = 0, height = 0;
    {
        ChannelGuard chan(openMemoryFile(file));
        const int matched = ChnMatch(chan.get(), "input.sgi", nullptr, &width, &height, interp);
        const OracleImage oracle = decodeSgi(bytes, knobs.matte);
        if ((matched != 0) != (oracle.verdict != OracleImage::Verdict::NotSgi)) disagree("detection");
        if (!matched) return;
    }
    // The oracle decodes everything; the stand-in photo takes little.
    const bool small = int64_t{width} * height <= kFakePhotoMaxPixels;
    if (knobs.failRead) {
        file.failReadAt = bytes.size() > 512 ? 512 + static_cast<int64_t>(bytes.back()) * 7 % (bytes.size() - 512) : -1;
        file.failSeekAt = bytes.size() > 600 ? 600 : -1;
    }
    file.position = 0;
    Tcl_Obj *format = Tcl_NewStringObj(knobs.matte ? "sgi" : "sgi -matte 0", -1);
    Tcl_IncrRefCount(format);
    const Region r = regionOf(knobs, width, height);
    FakePhoto photo;
    int result;
    {
        ChannelGuard chan(openMemoryFile(file));
        result = ChnRead(interp, chan.get(), "input.sgi", format, photo.handle(), r.destX, r.destY, r.width,
                         r.height, r.srcX, r.srcY);
    }
    const std::string message = Tcl_GetStringResult(interp);
    Tcl_DecrRefCount(format);
    Tcl_ResetResult(interp);
    if (small) checkRead(decodeSgi(bytes, knobs.matte), r, photo, result, message, knobs.failRead);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Tcl_Interp *interp = startFuzzEnvironment();
    const std::vector<uint8_t> bytes(data, data + size);
    readInput(interp, bytes, knobsOf(size > 0 ? data[size - 1] : 0));
    return 0;
}
