/*
 * Hands out a comma-separated list of answers from the environment, one to a call. The list is
 * parsed at the first call and shared by the whole program, so the order of calls decides who gets
 * which answer.
 */
#include "oePlatform/ScriptedAnswers.h"

#include "oePlatform/Dialog.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace OE
{
namespace Platform
{
namespace
{
// Read once: a program is given its answers when it starts. A word that is
// neither a number nor "close" is passed over.
std::vector<int> ReadScriptedAnswers()
{
    std::vector<int> answers;
    const char* szList = std::getenv("OE_PLATFORM_ANSWERS");
    for (const char* p = szList ? szList : ""; *p;)
    {
        const char* pEnd = std::strchr(p, ',');
        const size_t length = pEnd ? size_t(pEnd - p) : std::strlen(p);
        if (length == 5 && std::strncmp(p, "close", 5) == 0)
            answers.push_back(DIALOG_ANSWER_CLOSE);
        else if (length > 0)
        {
            char* pStop = nullptr;
            errno = 0;
            const long answer = std::strtol(p, &pStop, 10);
            // The number must fill its whole word, so "12x" is dropped. errno, cleared above,
            // tells a real limit value from an overflow.
            if (pStop == p + length && errno == 0 && answer >= -0x7FFFFFFFL && answer <= 0x7FFFFFFFL)
                answers.push_back(int(answer));
        }
        p += length;
        if (*p == ',')
            ++p;
    }
    return answers;
}

std::atomic<size_t> g_NextAnswer{0};
}

bool TakeScriptedAnswer(int* pAnswer)
{
    static const std::vector<int> s_Answers = ReadScriptedAnswers();
    // The atomic step gives each caller its own entry, and counts even when pAnswer is null.
    const size_t index = g_NextAnswer.fetch_add(1);
    if (index >= s_Answers.size())
        return false;
    if (pAnswer)
        *pAnswer = s_Answers[index];
    return true;
}
}
}
