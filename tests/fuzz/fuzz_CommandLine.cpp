// The command line: ParseCommandLine of the input, checked against a plain
// reading of the grammar, then GetCommandLineVal of every word of the input.
#include "oeCore/oeCommandLine.h"
#include "oeCore/system/CommandLine.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
typedef std::pair<std::string, std::string> PAIR;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Options after '-', values with quoted parts and doubled quotes; words without
// a name are dropped.
std::vector<PAIR> ReadGrammar(const std::string& line)
{
    std::vector<PAIR> pairs;
    size_t i = 0;
    const size_t n = line.size();
    while (true)
    {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::string name;
        if (line[i] == '-')
        {
            ++i;
            while (i < n && !IsBlank(line[i]))
                name += line[i++];
            while (i < n && IsBlank(line[i]))
                ++i;
        }
        std::string value;
        bool bQuoted = false;
        while (i < n && (bQuoted || !IsBlank(line[i])))
        {
            if (line[i] != '"')
                value += line[i++];
            else if (bQuoted && i + 1 < n && line[i + 1] == '"')
            {
                value += '"';
                i += 2;
            }
            else
            {
                bQuoted = !bQuoted;
                ++i;
            }
        }
        if (!name.empty())
            pairs.emplace_back(name, value);
    }
    return pairs;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A caller hands over a C text: it ends at the first NUL.
    std::string line(reinterpret_cast<const char*>(data), size);
    line.resize(line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
    FUZZ_CHECK(ParseCommandLine(line.c_str()) == 0);

    std::vector<PAIR> expected = ReadGrammar(line);
    const OE::COMMAND_LINE_TABLE& table = OE::GetCommandLineTable();
    std::vector<PAIR> parsed;
    for (const OE::COMMAND_LINE_VAL& entry : table)
        parsed.emplace_back(entry.name, entry.value);
    // The table is in byte order of the names, and holds what the grammar reads.
    for (size_t i = 1; i < parsed.size(); ++i)
        FUZZ_CHECK(parsed[i - 1].first.compare(parsed[i].first) <= 0);
    std::sort(expected.begin(), expected.end());
    std::sort(parsed.begin(), parsed.end());
    FUZZ_CHECK(parsed == expected);

    // Names from the input: every option finds one of its values, any other
    // word finds nothing.
    std::vector<std::string> words;
    std::string word;
    for (char c : line + " ")
    {
        if (!IsBlank(c))
            word += c;
        else if (!word.empty())
        {
            words.push_back(word);
            words.push_back(word.substr(1));
            word.clear();
        }
    }
    for (const std::string& name : words)
    {
        const char* szValue = GetCommandLineVal(name.c_str());
        // expected is sorted: the pairs of that name lie together.
        const auto first = std::lower_bound(expected.begin(), expected.end(), PAIR(name, std::string()));
        const bool bNamed = first != expected.end() && first->first == name;
        FUZZ_CHECK(bNamed == (szValue != nullptr));
        if (bNamed)
            FUZZ_CHECK(std::binary_search(first, expected.end(), PAIR(name, szValue)));
    }
    return 0;
}
