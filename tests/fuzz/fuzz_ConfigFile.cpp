// Configuration files: the input loaded as a file, the table written back in
// the file syntax and loaded again gives the same table.
#include "oeCore/oeConfig.h"
#include "oeCore/system/Config.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
typedef std::vector<std::pair<std::string, std::string>> TABLE;

void AddEntry(const OE::SYSTEM_CONFIG_VAL& entry, void* pTable)
{
    static_cast<TABLE*>(pTable)->emplace_back(entry.name.c_str(), entry.value.c_str());
}

TABLE Snapshot()
{
    TABLE table;
    OE::ForEachSystemConfigVal(&AddEntry, &table);
    return table;
}

// One file for this process: fuzzing workers run side by side.
const std::string& ScratchFile(const char* szWhich)
{
    static const unsigned s_Id = std::random_device()();
    static std::string s_Paths[2];
    std::string& path = s_Paths[szWhich[0] == 'b'];
    if (path.empty())
        path = (std::filesystem::temp_directory_path() /
                ("oeFuzzConfig-" + std::to_string(s_Id) + "-" + szWhich + ".cfg"))
                   .string();
    return path;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A name, a blank and the value quoted, with every character the quotes
// cannot hold as it is escaped.
std::string Written(const TABLE& table)
{
    std::string text;
    for (const auto& entry : table)
    {
        text += entry.first + " \"";
        for (char c : entry.second)
        {
            switch (c)
            {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            default: text += c; break;
            }
        }
        text += "\"\n";
    }
    return text;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& first = ScratchFile("a");
    const std::string& second = ScratchFile("b");
    WriteFile(first, std::string(reinterpret_cast<const char*>(data), size));
    OE::FreeSystemConfig();
    FUZZ_CHECK(LoadSystemConfig(first.c_str(), true) == 0);
    const TABLE loaded = Snapshot();

    WriteFile(second, Written(loaded));
    OE::FreeSystemConfig();
    FUZZ_CHECK(LoadSystemConfig(second.c_str(), true) == 0);
    FUZZ_CHECK(Snapshot() == loaded);

    // Without override a second load changes nothing that has a value.
    FUZZ_CHECK(LoadSystemConfig(first.c_str(), false) == 0);
    for (const auto& entry : loaded)
        if (!entry.second.empty())
        {
            const char* szValue = GetSystemConfigVal(entry.first.c_str());
            FUZZ_CHECK(szValue && entry.second == szValue);
        }
    OE::FreeSystemConfig();
    return 0;
}
