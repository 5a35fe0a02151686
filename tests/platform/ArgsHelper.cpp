// Started by the process-start tests: writes each argument after the first to
// the file the first one names, as "<length>:<text>\n", and exits with their count.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f)
        return 101;
    for (int i = 2; i < argc; ++i)
        std::fprintf(f, "%u:%s\n", static_cast<unsigned>(std::strlen(argv[i])), argv[i]);
    std::fclose(f);
    return argc - 2;
}
