#include "FatalErrors.h"

#include "CrashTexts.h"
#include "Launcher.h"
#include "NativeStack.h"

#include "oeCore/oeApplication.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTrace.h"
#include "oeCore/oeWindow.h"
#include "oePlatform/Clipboard.h"
#include "oePlatform/MessageBox.h"
#include "oePlatform/Process.h"
#include "oePlatform/Window.h"

namespace OE
{
namespace
{
// Logging is serialised and these end the process, so one pair of buffers
// serves every thread; they stay off stacks that may be small.
char g_szNativeStack[FATAL_TEXT_SIZE];
char g_szReport[FATAL_TEXT_SIZE];
}

void EndIfGraphicsLibraryMissing(oeConstStr szText)
{
    const oeConstStr szMessage = MissingGraphicsLibraryMessage(szText);
    if (!szMessage)
        return;
    Platform::HideWindow(Win32_GetHWnd());
    Platform::ShowMessageBox(CRITICAL_ERROR_CAPTION, szMessage, Platform::MESSAGE_BOX_OK);
    Platform::EndProcess(LAUNCHER_EXIT_FATAL_MESSAGE);
}

void EndWithCriticalError(oeConstStr szText)
{
    const bool bNativeStack = FormatNativeStack(g_szNativeStack, FATAL_TEXT_SIZE - 1, nullptr);
    FormatCriticalReport(g_szReport, FATAL_TEXT_SIZE - 1, szText, bNativeStack ? g_szNativeStack : nullptr,
                         bNativeStack ? nullptr : GetStackTrace());

    // Releasing the application takes its window down.
    if (IRuntimeApplication* pApp = GetRuntimeApp())
    {
        try
        {
            pApp->release();
        }
        catch (...)
        {
            // The application's own failure changes nothing now.
        }
    }
    else
        Platform::HideWindow(Win32_GetHWnd());
    Platform::ShowCursor();

    if (Platform::ShowMessageBox(COPY_STACK_TRACE_CAPTION, g_szReport, Platform::MESSAGE_BOX_YES_NO) ==
            Platform::MESSAGE_BOX_ANSWER_YES &&
        g_szReport[0])
        Platform::SetClipboardText(Win32_GetHWnd(), g_szReport);
    Platform::EndProcess(LAUNCHER_EXIT_FATAL_MESSAGE);
}
}
