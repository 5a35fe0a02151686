/*
 * An installed hook answers a message box alone; otherwise the box is written out and the next
 * scripted answer, or a default, is returned.
 */
#include "oePlatform/MessageBox.h"

#include "oePlatform/ScriptedAnswers.h"

namespace OE
{
namespace Platform
{
namespace
{
MESSAGE_BOX_HOOK g_pMessageBoxHook = nullptr;
}

// Each system writes the box its own way.
void WriteMessageBox(const char* szCaption, const char* szText);

void SetMessageBoxHook(MESSAGE_BOX_HOOK pHook)
{
    g_pMessageBoxHook = pHook;
}

int ShowMessageBox(const char* szCaption, const char* szText, MESSAGE_BOX_BUTTONS buttons)
{
    const char* szShownCaption = szCaption ? szCaption : "";
    const char* szShownText = szText ? szText : "";
    if (g_pMessageBoxHook)
        return g_pMessageBoxHook(szShownCaption, szShownText, buttons);
    WriteMessageBox(szShownCaption, szShownText);
    int answer = 0;
    // An answer of 0 or below is used up all the same, and the default for the buttons stands.
    if (TakeScriptedAnswer(&answer) && answer > 0)
        return answer;
    return buttons == MESSAGE_BOX_YES_NO ? MESSAGE_BOX_ANSWER_YES : MESSAGE_BOX_ANSWER_OK;
}
}
}
