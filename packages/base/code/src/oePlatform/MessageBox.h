// Message boxes. They never block: the caption and text go to standard error
// and the box gives a scripted answer (oePlatform/ScriptedAnswers.h) or its
// default, unless a hook answers instead.
#pragma once

namespace OE
{
namespace Platform
{
enum MESSAGE_BOX_BUTTONS
{
    MESSAGE_BOX_OK = 0,
    MESSAGE_BOX_YES_NO = 4,
};

// The answers, numbered as the Windows dialog results.
enum MESSAGE_BOX_ANSWER
{
    MESSAGE_BOX_ANSWER_OK = 1,
    MESSAGE_BOX_ANSWER_YES = 6,
    MESSAGE_BOX_ANSWER_NO = 7,
};

// Sees every box, and its answer is the box's. Tests capture and script boxes
// with it; null restores the default answer.
typedef int (*MESSAGE_BOX_HOOK)(const char* szCaption, const char* szText, MESSAGE_BOX_BUTTONS buttons);
void SetMessageBoxHook(MESSAGE_BOX_HOOK pHook);

// The first button is the default: OK, or Yes. Null texts are shown as "".
int ShowMessageBox(const char* szCaption, const char* szText, MESSAGE_BOX_BUTTONS buttons);
}
}
