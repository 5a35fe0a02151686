// Our stand-in for the crash-report program: it records the arguments it is
// started with, one to a line, in a file beside the dump it is given (its
// second argument), named as the dump with ".args" added.
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: oecrash <root> <dump> <log file>\n");
        return 2;
    }
    // The dump's path as the system names it, as a real report program needs it.
    const std::string record = std::string(argv[2]) + ".args";
    std::FILE* pFile = std::fopen(record.c_str(), "w");
    if (!pFile)
    {
        std::fprintf(stderr, "oecrash: cannot write %s\n", record.c_str());
        return 1;
    }
    for (int i = 1; i < argc; ++i)
        std::fprintf(pFile, "%s\n", argv[i]);
    return std::fclose(pFile) == 0 ? 0 : 1;
}
