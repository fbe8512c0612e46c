// The base package's data writer at the edge of what a Tcl string holds.
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "../../module/dstring.h"
#include "../../module/pixolt.h"
#include "tcl_env.h"

using namespace pixolt;

namespace {

// MemAvailable from /proc/meminfo, in bytes; 0 when it cannot be told.
uint64_t availableMemory() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kB = 0;
    while (in >> key >> kB) {
        if (key == "MemAvailable:") return kB * 1024;
        in.ignore(256, '\n');
    }
    return 0;
}

}  // namespace

TEST(WriteBytes, RefusesToGrowTheStringPastWhatTclHolds) {
    if (sizeof(Tcl_Size) > 4) GTEST_SKIP() << "strings of this Tcl are not bound by 32 bits";
    // The string's storage is taken, not touched: this needs address space
    // more than memory, but a machine short of memory may refuse it.
    if (availableMemory() < (uint64_t{4} << 30)) GTEST_SKIP() << "needs 4 GB of free memory";
    Tcl_DString text;
    Tcl_DStringInit(&text);
    // All the room a Tcl string can have, in one block of address space,
    // which a 32-bit process or a bounded one may not find.
    if (!attemptDStringRoom(&text, TCL_SIZE_MAX - 1)) GTEST_SKIP() << "no 2 GiB block of address space to be had";
    DataHandle handle{};
    InitDataWriter(&text, &handle);
    const Tcl_Size nearLimit = TCL_SIZE_MAX - 3000;
    Tcl_DStringSetLength(&text, nearLimit);
    char bytes[2048] = {};
    // 1000 bytes take about 1350 characters: they fit; 2048 more do not.
    EXPECT_EQ(WriteBytes(&handle, bytes, 1000), 1000);
    const Tcl_Size grown = Tcl_DStringLength(&text);
    EXPECT_GT(grown, nearLimit);
    EXPECT_EQ(WriteBytes(&handle, bytes, 2048), -1);
    EXPECT_EQ(Tcl_DStringLength(&text), grown);
    EXPECT_EQ(PutCode(kPixoltDone, &handle), 0);
    Tcl_DStringFree(&text);
}
