// Temporary files: new files of our own, that nobody else can reach and
// that leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "../../photo/tempfile.h"
#include "tcl_env.h"

using namespace pixolt;

namespace fs = std::filesystem;

namespace {

// Points $TMPDIR at a folder for the life of the object, through Tcl's env
// array as a script would.
class TmpdirSetting {
public:
    explicit TmpdirSetting(const fs::path &dir) {
        if (const char *old = Tcl_GetVar2(testInterp(), "env", "TMPDIR", TCL_GLOBAL_ONLY)) saved_ = old, had_ = true;
        Tcl_SetVar2(testInterp(), "env", "TMPDIR", dir.string().c_str(), TCL_GLOBAL_ONLY);
    }
    ~TmpdirSetting() {
        if (had_) Tcl_SetVar2(testInterp(), "env", "TMPDIR", saved_.c_str(), TCL_GLOBAL_ONLY);
        else Tcl_UnsetVar2(testInterp(), "env", "TMPDIR", TCL_GLOBAL_ONLY);
    }

private:
    std::string saved_;
    bool had_ = false;
};

// What nobody but the file's own handle may do, checked while it lives.
void expectPrivate(TempFile &temp, Tcl_Channel chan, const fs::path &dir) {
#ifdef _WIN32
    // The name is there until the last handle closes, but no one may open it.
    (void)chan;
    (void)dir;
    EXPECT_TRUE(fs::exists(temp.name()));
    EXPECT_EQ(Tcl_OpenFileChannel(nullptr, temp.name(), "r", 0), nullptr);
#else
    // Named for messages, but already gone from the folder: a process
    // killed now leaves nothing there.
    (void)temp;
    EXPECT_TRUE(fs::is_empty(dir));
    ClientData handle = nullptr;
    ASSERT_EQ(Tcl_GetChannelHandle(chan, TCL_READABLE, &handle), TCL_OK);
    struct stat st;
    ASSERT_EQ(fstat(static_cast<int>(reinterpret_cast<intptr_t>(handle)), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_nlink, 0u);
#endif
}

}  // namespace

TEST(TempFile, LeavesNoNameBehindAndIsPrivate) {
    const fs::path dir = tempPath("tmpdir");
    fs::create_directory(dir);
    TmpdirSetting setting(dir);
    for (int i = 0; i < 20; ++i) {
        TempFile temp;
        ASSERT_TRUE(temp.create(testInterp()));
        const fs::path path(temp.name());
        EXPECT_EQ(path.parent_path(), dir);
        EXPECT_EQ(path.filename().string().rfind("pixoltsgi-", 0), 0u);
        ChannelGuard out(temp.open(testInterp()));
        ASSERT_TRUE(out);
        expectPrivate(temp, out.get(), dir);
        ASSERT_EQ(Tcl_Write(out.get(), "data", 4), 4);
        ASSERT_EQ(out.close(testInterp()), TCL_OK);
        // A second channel reads what the first wrote, from the start.
        ChannelGuard in(temp.open(testInterp()));
        ASSERT_TRUE(in);
        char back[8] = {};
        EXPECT_EQ(Tcl_Read(in.get(), back, 8), 4);
        EXPECT_STREQ(back, "data");
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

#ifndef _WIN32
// On Windows nothing can be planted at the name while the file lives.
TEST(TempFile, ChannelsComeFromTheFileItselfNotItsName) {
    const fs::path dir = tempPath("tmpdir");
    fs::create_directory(dir);
    TmpdirSetting setting(dir);
    TempFile temp;
    ASSERT_TRUE(temp.create(testInterp()));
    // Someone plants a link under the name the file had: its channels do not follow it.
    const fs::path victim = tempPath("victim");
    writeFile(victim, Bytes{'k', 'e', 'e', 'p'});
    fs::create_symlink(victim, temp.name());
    ChannelGuard chan(temp.open(testInterp()));
    ASSERT_TRUE(chan);
    ASSERT_EQ(Tcl_Write(chan.get(), "overwrite", 9), 9);
    ASSERT_EQ(chan.close(testInterp()), TCL_OK);
    EXPECT_EQ(readFile(victim), (Bytes{'k', 'e', 'e', 'p'}));
}
#endif
