// Temporary files: new files of our own, mode 0600, without a name in their
// folder from the moment they exist.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "../../photo/tempfile.h"
#include "tcl_env.h"

namespace fs = std::filesystem;

namespace {

// Points $TMPDIR at a folder for the life of the object.
class TmpdirSetting {
public:
    explicit TmpdirSetting(const std::string &dir) {
        if (const char *old = std::getenv("TMPDIR")) saved_ = old, had_ = true;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TmpdirSetting() {
        if (had_) setenv("TMPDIR", saved_.c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace

// The descriptor under a channel, to look at the file itself.
int descriptorOf(Tcl_Channel chan) {
    ClientData handle = nullptr;
    EXPECT_EQ(Tcl_GetChannelHandle(chan, TCL_READABLE, &handle), TCL_OK);
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

TEST(TempFile, LeavesNoNameBehindAndIsPrivate) {
    const fs::path dir = tempPath("tmpdir");
    fs::create_directory(dir);
    TmpdirSetting setting(dir);
    for (int i = 0; i < 20; ++i) {
        TempFile temp;
        ASSERT_TRUE(temp.create(testInterp()));
        // Named for messages, but already gone from the folder: a process
        // killed now leaves nothing there.
        const fs::path path(temp.name());
        EXPECT_EQ(path.parent_path(), dir);
        EXPECT_EQ(path.filename().string().rfind("pixoltsgi-", 0), 0u);
        EXPECT_TRUE(fs::is_empty(dir));
        ChannelGuard out(temp.open(testInterp()));
        ASSERT_TRUE(out);
        struct stat st;
        ASSERT_EQ(fstat(descriptorOf(out.get()), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_EQ(st.st_nlink, 0u);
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
