// Runs a fuzz harness over files instead of under libFuzzer: every file named
// on the command line, and every file of every folder named there, once each,
// in name order. The sanitizers of the build catch what goes wrong.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path given(argv[i]);
        std::error_code error;
        if (fs::is_directory(given, error))
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(given, error))
                if (entry.is_regular_file(error))
                    files.push_back(entry.path());
        }
        else if (fs::is_regular_file(given, error))
            files.push_back(given);
        else
        {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(files.begin(), files.end());

    // The empty input always runs: it is every reader's first edge case. As
    // under libFuzzer, the data pointer is never null.
    static const uint8_t s_Nothing = 0;
    LLVMFuzzerTestOneInput(&s_Nothing, 0);
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
        {
            std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
            return 2;
        }
        // A copy of its own, so that a read past the end shows.
        std::vector<uint8_t> input(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(input.empty() ? &s_Nothing : input.data(), input.size());
    }
    std::printf("replayed %u inputs\n", static_cast<unsigned>(files.size() + 1));
    return 0;
}
