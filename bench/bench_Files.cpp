// Disk files, text lines and folder searches through the engine's file
// classes, each against the C or C++ library doing the same work. The files
// are made once under the temporary folder and removed at exit.
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeFile.h"
#include "oeCore_Win32/CFileManager_Win32.h"
#include "oeCore_Win32/CFile_Win32.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const size_t BIG_FILE_SIZE = 50u * 1024 * 1024;
const size_t READ_SIZE = 64 * 1024;
const int LINES = 100000;
const int SEARCH_FOLDERS = 100;
const int FILES_PER_FOLDER = 100;

// Declared ahead because the two functions need each other: BenchRoot registers this one to run at
// exit, and this one asks BenchRoot for the path.
void RemoveBenchRoot();

// Never destroyed: the files go at exit, after the static objects.
const fs::path& BenchRoot()
{
    // The random number in the folder name keeps processes running at the same time out of each
    // other's files. Cleanup is registered only once the folder exists.
    static const fs::path* s_pRoot = [] {
        const fs::path* pRoot =
            new fs::path(fs::temp_directory_path() / ("oeBenchFiles_" + std::to_string(std::random_device()())));
        fs::create_directories(*pRoot);
        std::atexit(&RemoveBenchRoot);
        return pRoot;
    }();
    return *s_pRoot;
}

void RemoveBenchRoot()
{
    // The error_code overload reports failure without throwing a filesystem error, which would end
    // the process if it left an exit handler. A file that can't be removed is simply left behind.
    std::error_code error;
    fs::remove_all(BenchRoot(), error);
}

// Writes one random block of 1 MB 50 times, so only that block is held in memory. The stream
// closes as the lambda returns, before any caller gets the path and opens the file.
const std::string& BigFile()
{
    static const std::string s_Path = [] {
        const fs::path path = BenchRoot() / "big.bin";
        std::ofstream out(path, std::ios::binary);
        std::vector<char> block(1024 * 1024);
        std::mt19937 random(3);
        for (char& c : block)
            c = static_cast<char>(random());
        for (size_t done = 0; done < BIG_FILE_SIZE; done += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        return path.string();
    }();
    return s_Path;
}

// Lines of 10 to 120 characters, "\n" ends, as a script or a table might hold.
const std::string& TextFile()
{
    static const std::string s_Path = [] {
        const fs::path path = BenchRoot() / "lines.txt";
        // Binary mode keeps each '\n' as one byte. In text mode Windows would write "\r\n", and
        // both readers would meet different line ends.
        std::ofstream out(path, std::ios::binary);
        std::mt19937 random(5);
        std::string line;
        for (int i = 0; i < LINES; ++i)
        {
            // random() % 111 is 0 to 110, which gives the lengths 10 to 120. The fixed seed makes
            // the lengths and letters the same in every run.
            line.assign(10 + random() % 111, 'a');
            for (char& c : line)
                c = static_cast<char>('a' + random() % 26);
            out << line << '\n';
        }
        return path.string();
    }();
    return s_Path;
}

// 100 folders of 100 files each, every other one a match for "*.dat".
const std::string& SearchTree()
{
    static const std::string s_Path = [] {
        const fs::path root = BenchRoot() / "tree";
        for (int folder = 0; folder < SEARCH_FOLDERS; ++folder)
        {
            // Folders sit two levels below the root, ten to a group: folder 37 becomes
            // group3/folder37. A search that does not descend finds nothing.
            const fs::path dir = root / ("group" + std::to_string(folder / 10)) / ("folder" + std::to_string(folder));
            fs::create_directories(dir);
            for (int file = 0; file < FILES_PER_FOLDER; ++file)
                std::ofstream(dir / ("item" + std::to_string(file) + (file % 2 ? ".dat" : ".txt")));
        }
        return root.string();
    }();
    return s_Path;
}

void BM_FileRead64K_CFile_Win32(benchmark::State& state)
{
    // Fetched before the loop, so making the file on first use is not timed.
    const std::string& path = BigFile();
    std::vector<char> buffer(READ_SIZE);
    OE::CFile_Win32 file;
    for (auto _ : state)
    {
        if (file.open(path.c_str(), OE::FILE_OPEN_READ, nullptr) != 0)
        {
            state.SkipWithError("open failed");
            // SkipWithError only marks the run as failed. Without the break the loop body would go
            // on with a file that is not open.
            break;
        }
        oeUInt count = 0;
        size_t total = 0;
        // Any result other than 0 ends the loop, be it the end of the file or an error. 50 MB is
        // exactly 800 reads of 64 KB, so no read of data is a short one.
        while (file.read(buffer.data(), READ_SIZE, &count) == 0)
            total += count;
        file.close();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BIG_FILE_SIZE));
}
BENCHMARK(BM_FileRead64K_CFile_Win32)->Unit(benchmark::kMillisecond);

void BM_FileRead64K_fread(benchmark::State& state)
{
    const std::string& path = BigFile();
    std::vector<char> buffer(READ_SIZE);
    for (auto _ : state)
    {
        std::FILE* pFile = std::fopen(path.c_str(), "rb");
        if (!pFile)
        {
            state.SkipWithError("open failed");
            break;
        }
        size_t total = 0;
        size_t count;
        // fread returns 0 both at the end of the file and on an error, so either one ends the
        // loop.
        while ((count = std::fread(buffer.data(), 1, READ_SIZE, pFile)) > 0)
            total += count;
        std::fclose(pFile);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BIG_FILE_SIZE));
}
BENCHMARK(BM_FileRead64K_fread)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("file: read 50 MB in 64 KB reads", "BM_FileRead64K_CFile_Win32", "BM_FileRead64K_fread", 1.1);

void BM_ReadLine100k_CTextStream(benchmark::State& state)
{
    const std::string& path = TextFile();
    // Far longer than the longest line of 120 characters, so no line has to be split and each
    // successful read counts one line.
    char szLine[1024];
    OE::CFile_Win32 file;
    for (auto _ : state)
    {
        OE::ITextStream* pStream = nullptr;
        if (file.openText(path.c_str(), OE::FILE_OPEN_READ, &pStream) != 0)
        {
            state.SkipWithError("open failed");
            break;
        }
        oeUInt count = 0;
        size_t lines = 0;
        while (pStream->readLine(szLine, sizeof szLine - 1, &count) == 0)
            ++lines;
        // The same file object is opened again in the next iteration, so the stream it gave out is
        // closed first.
        pStream->close();
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LINES);
}
BENCHMARK(BM_ReadLine100k_CTextStream)->Unit(benchmark::kMillisecond);

void BM_ReadLine100k_StdGetline(benchmark::State& state)
{
    const std::string& path = TextFile();
    // Kept outside the loop so that getline can reuse its buffer from line to line and from one
    // iteration to the next.
    std::string line;
    for (auto _ : state)
    {
        std::ifstream in(path, std::ios::binary);
        size_t lines = 0;
        while (std::getline(in, line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LINES);
}
BENCHMARK(BM_ReadLine100k_StdGetline)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("text stream: readLine of 100,000 lines", "BM_ReadLine100k_CTextStream", "BM_ReadLine100k_StdGetline", 1.5);

void BM_WildcardSearch10k_CFileManager_Win32(benchmark::State& state)
{
    const std::string& root = SearchTree();
    OE::CFileManager_Win32* const pManager = new OE::CFileManager_Win32();
    pManager->setUp();
    for (auto _ : state)
    {
        // The first find fills in this handle, the later finds continue from it, and endFind gives
        // it back before the next iteration starts a new search.
        uint16_t hFind = 0;
        size_t found = 0;
        for (oeConstStr szName = pManager->findFirstFile(true, "*.dat", root.c_str(), nullptr, &hFind); szName;
             szName = pManager->findNextFile(hFind))
            ++found;
        pManager->endFind(hFind);
        // 100 folders of 100 files, half of them matching, make 5,000. Any other count means the
        // search did not do the work being timed.
        if (found != SEARCH_FOLDERS * FILES_PER_FOLDER / 2)
            state.SkipWithError("wrong count");
    }
    pManager->release();
    // Counts the 10,000 files looked through, not the 5,000 names found. The peer below counts the
    // same way.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SEARCH_FOLDERS * FILES_PER_FOLDER);
}
BENCHMARK(BM_WildcardSearch10k_CFileManager_Win32)->Unit(benchmark::kMillisecond);

void BM_WildcardSearch10k_StdFilesystem(benchmark::State& state)
{
    const fs::path root = SearchTree();
    for (auto _ : state)
    {
        std::vector<std::string> names;
        // The iterator also yields the folders, so these are filtered out. The pattern is matched
        // against the file name alone, while the full path is what gets stored.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && OE::MatchWildcard(entry.path().filename().string().c_str(), "*.dat"))
                names.push_back(entry.path().string());
        if (names.size() != SEARCH_FOLDERS * FILES_PER_FOLDER / 2)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SEARCH_FOLDERS * FILES_PER_FOLDER);
}
BENCHMARK(BM_WildcardSearch10k_StdFilesystem)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("file manager: wildcard search of 10,000 files", "BM_WildcardSearch10k_CFileManager_Win32",
                 "BM_WildcardSearch10k_StdFilesystem", 1.5);
}
