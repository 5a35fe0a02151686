#include "oePlatform/Dialog.h"

#include "oePlatform/ScriptedAnswers.h"

#include <cstdio>
#include <map>
#include <string>

namespace OE
{
namespace Platform
{
// Each system says whether the program's resources hold the template, and
// writes a box's caption and text its own way.
bool HasDialogTemplate(void* hInstance, int templateId);
void WriteMessageBox(const char* szCaption, const char* szText);

// No window is made: the dialog is its items' texts and its result.
struct DIALOG
{
    std::map<int, std::string> items;
    bool bEnded = false;
    intptr_t result = 0;
};

namespace
{
DIALOG_HOOK g_pDialogHook = nullptr;

// The dialog's texts, one to a line, in the order of their items.
std::string DialogText(const DIALOG& dialog)
{
    std::string text;
    for (const auto& item : dialog.items)
    {
        if (!text.empty())
            text += '\n';
        text += item.second;
    }
    return text;
}

int AnswerDialog(int templateId, const DIALOG& dialog)
{
    const std::string text = DialogText(dialog);
    if (g_pDialogHook)
        return g_pDialogHook(templateId, text.c_str());
    char szCaption[32];
    std::snprintf(szCaption, sizeof szCaption, "Dialog %d", templateId);
    WriteMessageBox(szCaption, text.c_str());
    int answer = DIALOG_COMMAND_OK;
    TakeScriptedAnswer(&answer);
    return answer;
}
}

void SetDialogItemText(DIALOG* pDialog, int item, const char* szText)
{
    if (pDialog)
        pDialog->items[item] = szText ? szText : "";
}

void CenterDialog(DIALOG*)
{
}

void EndDialog(DIALOG* pDialog, intptr_t result)
{
    if (!pDialog)
        return;
    pDialog->bEnded = true;
    pDialog->result = result;
}

void SetDialogHook(DIALOG_HOOK pHook)
{
    g_pDialogHook = pHook;
}

intptr_t ShowDialog(void* hInstance, int templateId, DIALOG_PROCEDURE fpProcedure, void* pContext)
{
    if (!fpProcedure || !HasDialogTemplate(hInstance, templateId))
        return -1;
    DIALOG dialog;
    fpProcedure(&dialog, DIALOG_EVENT_INIT, 0, pContext);
    if (!dialog.bEnded)
    {
        const int answer = AnswerDialog(templateId, dialog);
        if (answer == DIALOG_ANSWER_CLOSE)
            fpProcedure(&dialog, DIALOG_EVENT_CLOSE, 0, pContext);
        else
            fpProcedure(&dialog, DIALOG_EVENT_COMMAND, answer, pContext);
    }
    // A real dialog would wait for another answer; this one never blocks.
    if (!dialog.bEnded)
        fpProcedure(&dialog, DIALOG_EVENT_CLOSE, 0, pContext);
    return dialog.bEnded ? dialog.result : 0;
}
}
}
