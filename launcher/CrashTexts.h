// The texts of fatal errors and crashes: what the player is shown and what
// the support team gets. Plain formatting, with no part of the core.
#pragma once

#include "oeCore/oeTypes.h"
#include "oePlatform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace OE
{
// The report and fatal-text buffers; their texts are at most
// FATAL_TEXT_SIZE - 2 characters.
constexpr size_t FATAL_TEXT_SIZE = 65536;
// Frames in a native stack text.
constexpr size_t MAX_STACK_TEXT_FRAMES = 30;

constexpr oeConstStr CRITICAL_ERROR_CAPTION = "Oriel Studio: Critical Error";
constexpr oeConstStr COPY_STACK_TRACE_CAPTION = "Critical Error - Copy Stack Trace to Clipboard? ";

// The number in a revision text "$Rev: N $" (at most five digits), 0 without one.
int ReadRevisionNumber(oeConstStr szRevision);
// The build number crash dumps are named with, read once.
int CrashBuildNumber();

// The message shown for an "_error" text naming a graphics library that did
// not load, or null for any other text.
oeConstStr MissingGraphicsLibraryMessage(oeConstStr szText);

// One frame of a native stack text; null or 0 where it is not known.
struct STACK_TEXT_FRAME
{
    oeConstStr szName;
    oeConstStr szFile;
    int line;
    uintptr_t pc;
    oeConstStr szModule;
};
// Appends the frame's line to the text in szBuffer (size characters), cut at
// the buffer's end.
void AppendStackTextFrame(char* szBuffer, size_t size, const STACK_TEXT_FRAME& frame);

// The critical-error report: the message with the native stack text, or,
// without one (null), with the core's trace stack. Cut at size - 1.
void FormatCriticalReport(char* szBuffer, size_t size, oeConstStr szMessage, oeConstStr szNativeStack,
                          oeConstStr szTraceStack);
// The crash's fatal text: the core's trace stack and, when there is one, the
// native stack text. Cut at size - 1.
void FormatCrashText(char* szBuffer, size_t size, oeConstStr szTraceStack, oeConstStr szNativeStack);

// The dump's path: the folder, then the program, the build and the time of the
// crash, the process and the thread.
std::string FormatDumpPath(oeConstStr szFolder, const Platform::LOCAL_TIME& time, long processId, long threadId);
}
