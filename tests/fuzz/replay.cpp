// Runs a fuzz target over files and folders of files, without libFuzzer, so
// that the seeds, every finding and the must-fail files are part of the
// ordinary test suite.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

// Notes and the scripts that made the files live beside them.
static bool isInput(const fs::path &path) {
    const std::string name = path.filename().string();
    const std::string ext = path.extension().string();
    return fs::is_regular_file(path) && name[0] != '.' && ext != ".md" && ext != ".tcl";
}

static void runFile(const fs::path &path, int &count) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++count;
}

int main(int argc, char **argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (fs::is_directory(path)) {
            for (const auto &entry : fs::directory_iterator(path))
                if (isInput(entry.path())) runFile(entry.path(), count);
        } else if (fs::exists(path)) {
            runFile(path, count);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
