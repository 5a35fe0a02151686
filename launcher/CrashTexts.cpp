/*
 * Builds the messages, stack lines and dump file names used when the program fails. The text
 * builders write into a buffer the caller owns and cut what does not fit, while the dump path
 * comes back as a string sized to its content. Null texts are replaced before formatting, since
 * null for printf's %s is undefined. Frame lines accumulate in one buffer, which must hold a
 * NUL-terminated text before the first append.
 */
#include "CrashTexts.h"

#include <cstdio>
#include <cstring>

namespace OE
{
namespace
{
constexpr oeConstStr REVISION = "$Rev: 2183 $";
constexpr oeConstStr DUMP_PROGRAM_NAME = "OrielRuntime";

// Appends printf's text to the NUL-terminated text in szBuffer, cut at its end.
template <typename... ARGS>
void AppendFormat(char* szBuffer, size_t size, oeConstStr szFormat, ARGS... args)
{
    // strnlen stops at size, so a full buffer or a size of 0 leads to the return below: with size
    // 10, nine characters leave room only for the terminator.
    const size_t length = strnlen(szBuffer, size);
    if (length + 1 >= size)
        return;
    std::snprintf(szBuffer + length, size - length, szFormat, args...);
}
}

int ReadRevisionNumber(oeConstStr szRevision)
{
    static const char PREFIX[] = "$Rev: ";
    const char* p = szRevision ? std::strstr(szRevision, PREFIX) : nullptr;
    if (!p)
        return 0;
    p += sizeof PREFIX - 1;
    int number = 0;
    // The five-digit cap keeps number far from int overflow; "$Rev: 2183 $" stops at the blank
    // with 2183.
    for (int digits = 0; digits < 5 && *p >= '0' && *p <= '9'; ++digits, ++p)
        number = number * 10 + (*p - '0');
    return number;
}

int CrashBuildNumber()
{
    static const int s_Build = ReadRevisionNumber(REVISION);
    return s_Build;
}

// The search is case-sensitive and finds the library name anywhere in the text. The messages are
// string literals, so the caller frees nothing.
oeConstStr MissingGraphicsLibraryMessage(oeConstStr szText)
{
    if (!szText)
        return nullptr;
    if (std::strstr(szText, "oeGraphicsD3D9.dll"))
        return "Error loading oeGraphicsD3D9.dll, please install the latest Direct X runtime";
    if (std::strstr(szText, "oeGraphicsD3D11.dll"))
        return "Error loading oeGraphicsD3D11.dll, please install the latest Direct X runtime";
    return nullptr;
}

void AppendStackTextFrame(char* szBuffer, size_t size, const STACK_TEXT_FRAME& frame)
{
    if (frame.szName && *frame.szName)
        AppendFormat(szBuffer, size, "%s()  ", frame.szName);
    else
        AppendFormat(szBuffer, size, "<Unknown>  ");
    // As on the 32-bit target, the program counter shows its low 32 bits.
    const unsigned pc = static_cast<unsigned>(frame.pc & 0xFFFFFFFFu);
    if (frame.szFile && *frame.szFile)
        AppendFormat(szBuffer, size, "(File %s, Line %d, PC %08x, ", frame.szFile, frame.line, pc);
    else
        AppendFormat(szBuffer, size, "(File ??, Line ??, PC %08x, ", pc);
    if (frame.szModule && *frame.szModule)
        AppendFormat(szBuffer, size, "Module %s)\r\n", frame.szModule);
    else
        AppendFormat(szBuffer, size, "Module ]\r\n");
}

void FormatCriticalReport(char* szBuffer, size_t size, oeConstStr szMessage, oeConstStr szNativeStack,
                          oeConstStr szTraceStack)
{
    if (size == 0)
        return;
    const char* szShown = szMessage ? szMessage : "";
    // A native stack replaces the trace stack here, heading and braces included; FormatCrashText
    // keeps both.
    if (szNativeStack)
        std::snprintf(szBuffer, size, "%s\n\n%s", szShown, szNativeStack);
    else
        std::snprintf(szBuffer, size, "%s\n\nOriel Studio: Critical Error\n\nStack Trace\n{\n%s\n}", szShown,
                      szTraceStack ? szTraceStack : "");
}

void FormatCrashText(char* szBuffer, size_t size, oeConstStr szTraceStack, oeConstStr szNativeStack)
{
    if (size == 0)
        return;
    const char* szTrace = szTraceStack ? szTraceStack : "";
    if (szNativeStack)
        std::snprintf(szBuffer, size, "Error in:\r\n[%s]\r\n[%s]", szTrace, szNativeStack);
    else
        std::snprintf(szBuffer, size, "Error in:\r\n[%s]", szTrace);
}

std::string FormatDumpPath(oeConstStr szFolder, const Platform::LOCAL_TIME& time, long processId, long threadId)
{
    static const char FORMAT[] = "%s%s-b%d-%02d%02d-%02d%02d%02d-%ld-%ld.dmp";
    const char* szShownFolder = szFolder ? szFolder : "";
    // This pass only measures. Its length leaves out the terminator, hence the extra character
    // that the last resize drops. Build 2183, 7 March, 14:05:09, process 120 and thread 88 give
    // "OrielRuntime-b2183-0307-140509-120-88.dmp" after the folder.
    const int length = std::snprintf(nullptr, 0, FORMAT, szShownFolder, DUMP_PROGRAM_NAME, CrashBuildNumber(),
                                     time.month, time.day, time.hour, time.minute, time.second, processId, threadId);
    if (length <= 0)
        return std::string();
    std::string path(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&path[0], path.size(), FORMAT, szShownFolder, DUMP_PROGRAM_NAME, CrashBuildNumber(), time.month,
                  time.day, time.hour, time.minute, time.second, processId, threadId);
    path.resize(static_cast<size_t>(length));
    return path;
}
}
