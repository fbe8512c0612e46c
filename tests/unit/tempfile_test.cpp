// Temporary files: new files of our own only, mode 0600 while they exist,
// removed when done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(TempFile, NeverOpensWhatIsPlantedAndIsPrivateWhileItExists) {
    const fs::path dir = tempPath("tmpdir");
    fs::create_directory(dir);
    const fs::path victim = tempPath("victim");
    writeFile(victim, Bytes{'k', 'e', 'e', 'p'});
    // Links and files planted under names of the pattern the files use.
    for (const char *name : {"pixoltsgi-XXXXXX", "pixoltsgi-000000", "pixoltsgi-aaaaaa"}) {
        fs::create_symlink(victim, dir / name);
    }
    writeFile(dir / "pixoltsgi-zzzzzz", Bytes{'p'});
    TmpdirSetting setting(dir);

    for (int i = 0; i < 50; ++i) {
        TempFile temp;
        ASSERT_TRUE(temp.create(testInterp()));
        const fs::path path(temp.name());
        EXPECT_EQ(path.parent_path(), dir);
        struct stat st;
        ASSERT_EQ(lstat(temp.name(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_EQ(st.st_size, 0);
        ChannelGuard chan(temp.open(testInterp()));
        ASSERT_TRUE(chan);
        ASSERT_EQ(Tcl_Write(chan.get(), "data", 4), 4);
        ASSERT_EQ(chan.close(testInterp()), TCL_OK);
        EXPECT_EQ(readFile(path), (Bytes{'d', 'a', 't', 'a'}));
    }
    EXPECT_EQ(readFile(victim), (Bytes{'k', 'e', 'e', 'p'}));
    // Only what was planted is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}

TEST(TempFile, ChannelsComeFromTheFileItselfNotItsName) {
    const fs::path dir = tempPath("tmpdir");
    fs::create_directory(dir);
    TmpdirSetting setting(dir);
    TempFile temp;
    ASSERT_TRUE(temp.create(testInterp()));
    // Someone swaps a link in under the name: the file's own channels do not follow it.
    const fs::path victim = tempPath("victim");
    writeFile(victim, Bytes{'k', 'e', 'e', 'p'});
    fs::remove(temp.name());
    fs::create_symlink(victim, temp.name());
    ChannelGuard chan(temp.open(testInterp()));
    ASSERT_TRUE(chan);
    ASSERT_EQ(Tcl_Write(chan.get(), "overwrite", 9), 9);
    ASSERT_EQ(chan.close(testInterp()), TCL_OK);
    EXPECT_EQ(readFile(victim), (Bytes{'k', 'e', 'e', 'p'}));
}
