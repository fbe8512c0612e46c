// This file starts Tcl and Tk, so it calls them directly; the code under
// test calls them through the stub tables, which Pixoltsgi_Init binds.
#undef USE_TCL_STUBS
#undef USE_TK_STUBS
#include <gtest/gtest.h>

#include "tcl_env.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <utility>

#include "../../module/pixolt.h"
#include "../helper/memory_channel.h"

using namespace pixolt;

extern "C" int Pixoltsgi_Init(Tcl_Interp *interp);

namespace {

Tcl_Interp *theInterp = nullptr;
std::string theFolder;
int pathCounter = 0;

[[noreturn]] void giveUp(const char *what) {
    std::fprintf(stderr, "%s: %s\n", what, Tcl_GetStringResult(theInterp));
    std::exit(1);
}

// A virtual display that many test processes reach at once, on a busy
// machine, may turn a connection away; a person would try again.
bool startTk(Tcl_Interp *interp) {
    constexpr int kTries = 20;
    for (int i = 0; i < kTries; ++i) {
        if (Tk_Init(interp) == TCL_OK) return true;
        if (std::strstr(Tcl_GetStringResult(interp), "couldn't connect to display") == nullptr) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// The build's packages, whatever else is installed or on TCLLIBPATH: Tk's
// start may have scanned auto_path already, so the build's index scripts
// are what registers them, and the base package must be the build's own.
constexpr const char *kLoadFromBuild = R"(
    package forget pixolt::sgi pixolt::base
    foreach index [glob [file join $libDir * pkgIndex.tcl]] {
        set dir [file dirname $index]
        source $index
    }
    package require pixolt::base
    set loaded [lindex [lsearch -inline -index 1 [info loaded] Pixoltbase] 0]
    if {[string first [file normalize $libDir]/ [file normalize $loaded]] != 0} {
        error "pixolt::base came from \"$loaded\", not from the build in \"$libDir\""
    }
)";

// An interpreter with Tk and the build's pixolt::base, ready for Pixoltsgi_Init.
bool prepareInterp(Tcl_Interp *interp) {
    if (Tcl_Init(interp) != TCL_OK || !startTk(interp)) return false;
    Tcl_SetVar(interp, "libDir", PIXOLT_LIB_DIR, 0);
    return Tcl_Eval(interp, kLoadFromBuild) == TCL_OK;
}

void setUpInterp(const char *argv0) {
    Tcl_FindExecutable(argv0);
    theInterp = Tcl_CreateInterp();
    if (!prepareInterp(theInterp) || Pixoltsgi_Init(theInterp) != TCL_OK) giveUp("cannot load the sgi format");
    Tcl_ResetResult(theInterp);
}

// A new folder of this run's own in the system's temporary folder.
void setUpFolder() {
    namespace fs = std::filesystem;
    std::random_device random;
    for (;;) {
        const fs::path folder = fs::temp_directory_path() / ("pixolt-unit-" + std::to_string(random()));
        if (fs::create_directory(folder)) {
            theFolder = folder.generic_string();
            return;
        }
    }
}

}  // namespace

Tcl_Interp *testInterp() { return theInterp; }

Tcl_Interp *newInterpWithTk() {
    Tcl_Interp *interp = Tcl_CreateInterp();
    if (prepareInterp(interp)) return interp;
    ADD_FAILURE() << "cannot start another interpreter: " << Tcl_GetStringResult(interp);
    Tcl_DeleteInterp(interp);
    return nullptr;
}

std::string evalOk(const std::string &script) {
    const int code = Tcl_Eval(theInterp, script.c_str());
    std::string result = Tcl_GetStringResult(theInterp);
    EXPECT_EQ(code, TCL_OK) << script << "\n" << result;
    return result;
}

std::string errorCodeOf(int code) {
    Tcl_Obj *options = Tcl_GetReturnOptions(theInterp, code);
    Tcl_IncrRefCount(options);
    Tcl_Obj *key = Tcl_NewStringObj("-errorcode", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj *value = nullptr;
    Tcl_DictObjGet(nullptr, options, key, &value);
    const std::string result = value ? Tcl_GetString(value) : "";
    Tcl_DecrRefCount(key);
    Tcl_DecrRefCount(options);
    return result;
}

std::string tempPath(const std::string &name) {
    return theFolder + "/" + std::to_string(++pathCounter) + "-" + name;
}

void writeFile(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static Tcl_Channel openBinary(const std::string &path, const char *mode) {
    Tcl_Channel chan = Tcl_OpenFileChannel(theInterp, path.c_str(), mode, 0644);
    if (chan != nullptr) Tcl_SetChannelOption(nullptr, chan, "-translation", "binary");
    return chan;
}

Tcl_Channel channelOver(const Bytes &bytes) {
    const std::string path = tempPath("in.sgi");
    writeFile(path, bytes);
    return openBinary(path, "r");
}

Tcl_Channel channelForWriting(const std::string &path) { return openBinary(path, "w+"); }

namespace {

// The one in-memory channel of the tests, shared with the fuzz targets.
MemoryFile theMemoryFile;

}  // namespace

Tcl_Channel memoryChannel(const Bytes &bytes) {
    theMemoryFile.bytes = bytes;
    theMemoryFile.position = 0;
    theMemoryFile.reads = 0;
    return openMemoryFile(theMemoryFile);
}

void failMemoryChannelAt(int64_t readAt, int64_t writeAt) {
    theMemoryFile.failReadAt = readAt;
    theMemoryFile.failWriteAt = writeAt;
}

int memoryChannelReads() { return theMemoryFile.reads; }

Bytes memoryChannelBytes() { return theMemoryFile.bytes; }

std::string captureStdout(const std::function<void()> &action) {
    const std::string path = tempPath("stdout.txt");
    Tcl_Channel saved = Tcl_GetStdChannel(TCL_STDOUT);
    Tcl_Channel file = openBinary(path, "w");
    Tcl_RegisterChannel(nullptr, file);
    Tcl_SetStdChannel(file, TCL_STDOUT);
    action();
    Tcl_SetStdChannel(saved, TCL_STDOUT);
    Tcl_UnregisterChannel(nullptr, file);
    const Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void put16(Bytes &b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

void put32(Bytes &b, size_t at, uint32_t v) {
    put16(b, at, static_cast<uint16_t>(v >> 16));
    put16(b, at + 2, static_cast<uint16_t>(v));
}

uint16_t get16(const Bytes &b, size_t at) { return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1)); }
uint32_t get32(const Bytes &b, size_t at) { return uint32_t{get16(b, at)} << 16 | get16(b, at + 2); }

Bytes sgiHeader(const HeaderFields &f) {
    Bytes b(512, 0);
    put16(b, 0, f.magic);
    b[2] = f.storage;
    b[3] = f.bpv;
    put16(b, 4, f.dimension);
    put16(b, 6, f.xsize);
    put16(b, 8, f.ysize);
    put16(b, 10, f.zsize);
    if (f.littleEndian) {
        // The six 16-bit fields the other way round, the bytes of the type too:
        // the same bytes on every host, whichever order is the host's own.
        for (size_t i = 0; i < 12; i += 2) std::swap(b[i], b[i + 1]);
    }
    return b;
}

Bytes verbatimFile(const HeaderFields &f, Bytes pixels) {
    Bytes b = sgiHeader(f);
    if (pixels.empty()) {
        const size_t rows = (f.dimension >= 2 ? f.ysize : 1) * size_t{f.dimension >= 3 ? f.zsize : 1u};
        pixels.resize(rows * f.xsize * f.bpv, 0x55);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

size_t rowStartAt(const HeaderFields &, size_t e) { return 512 + 4 * e; }
size_t rowLengthAt(const HeaderFields &f, size_t e) { return 512 + 4 * (size_t{f.ysize} * f.zsize + e); }

Bytes runLengthFile(HeaderFields f, const std::vector<Bytes> &rows) {
    f.storage = 1;
    Bytes b = sgiHeader(f);
    const size_t n = size_t{f.ysize} * f.zsize;
    b.resize(512 + 8 * n, 0);
    uint32_t at = static_cast<uint32_t>(b.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        put32(b, rowStartAt(f, i), at);
        put32(b, rowLengthAt(f, i), static_cast<uint32_t>(rows[i].size()));
        at += static_cast<uint32_t>(rows[i].size());
    }
    for (const Bytes &row : rows) b.insert(b.end(), row.begin(), row.end());
    return b;
}

namespace {

// Every test starts with an empty interpreter result, whichever ran before
// it in the same process: messages are appended to what is there.
class FreshResult : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { Tcl_ResetResult(theInterp); }
};

// Tk on X11 needs a display: the one the ctest fixture "display" wrote
// into its file, else $DISPLAY.  False where the fixture found none (it
// was told to skip then, and is told of this program's skip).
bool haveDisplay(const char *program) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)program;
    return true;
#else
    const char *file = std::getenv("PIXOLT_DISPLAY_FILE");
    std::ifstream fixture(file != nullptr ? file : "");
    if (!fixture) return std::getenv("DISPLAY") != nullptr;
    std::string display;
    if (fixture >> display) return setenv("DISPLAY", display.c_str(), 1) == 0;
    std::ofstream(std::string(file) + ".skipped", std::ios::app)
        << std::filesystem::path(program).filename().string() << ' '
        << testing::GTEST_FLAG(filter) << '\n';
    return false;
#endif
}

}  // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (!haveDisplay(argv[0])) {
        // GoogleTest's own marker, which ctest takes for a skipped test.
        std::printf("[  SKIPPED ] no X display (the fixture found none and PIXOLT_TESTS_WITHOUT_DISPLAY=1 asks for skips)\n");
        return 0;
    }
    setUpFolder();
    setUpInterp(argv[0]);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshResult);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(theFolder, ignored);
    return result;
}
