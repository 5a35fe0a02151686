// Dialog boxes from the program's resources, run by a procedure of the
// program's own. As message boxes, they never block: the text the procedure
// gives its items goes to standard error and the dialog is answered at once,
// by the hook, a scripted answer (oePlatform/ScriptedAnswers.h) or its
// default button, OK, whose command the procedure then handles.
#pragma once

#include <cstdint>

namespace OE
{
namespace Platform
{
struct DIALOG;

enum DIALOG_EVENT
{
    DIALOG_EVENT_INIT,
    DIALOG_EVENT_COMMAND,
    DIALOG_EVENT_CLOSE,
};

// The commands of the standard buttons.
constexpr int DIALOG_COMMAND_OK = 1;
constexpr int DIALOG_COMMAND_CANCEL = 2;
// The answer that closes the dialog instead of pressing a button.
constexpr int DIALOG_ANSWER_CLOSE = -1;

// Handles one event; command is the button's for DIALOG_EVENT_COMMAND.
typedef void (*DIALOG_PROCEDURE)(DIALOG* pDialog, DIALOG_EVENT event, int command, void* pContext);

void SetDialogItemText(DIALOG* pDialog, int item, const char* szText);
// Centres it on the screen without activating it or changing its Z order.
void CenterDialog(DIALOG* pDialog);
// ShowDialog then returns result.
void EndDialog(DIALOG* pDialog, intptr_t result);

// Sees every dialog with its template and the texts of its items (one to a
// line) and answers with a button's command or DIALOG_ANSWER_CLOSE. Null
// restores the scripted or default answer.
typedef int (*DIALOG_HOOK)(int templateId, const char* szText);
void SetDialogHook(DIALOG_HOOK pHook);

// Runs the dialog of template templateId in hInstance's resources (null: the
// program's). -1 when there is no such template. A dialog that its
// procedure does not end on the answer is closed; one still not ended gives 0.
intptr_t ShowDialog(void* hInstance, int templateId, DIALOG_PROCEDURE fpProcedure, void* pContext);
}
}
