// Whole lines of a text file, of any length: the reader of configuration
// files and command files.
#pragma once

#include <cstdio>
#include <string>

namespace OE
{
// A "\r" before the line end goes, as Windows text mode drops it, so that
// files written there read the same everywhere.
class CLineReader
{
public:
    explicit CLineReader(std::FILE* pFile) : m_pFile(pFile) {}

    // False at the end of the file.
    bool next(std::string& line)
    {
        line.clear();
        int c = std::getc(m_pFile);
        if (c == EOF)
            return false;
        for (; c != EOF && c != '\n'; c = std::getc(m_pFile))
            line += static_cast<char>(c);
        if (c == '\n' && !line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

private:
    std::FILE* m_pFile;
};
}
