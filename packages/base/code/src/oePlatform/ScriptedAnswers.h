// Answers for message boxes and dialogs given to a program from outside: the
// variable OE_PLATFORM_ANSWERS lists them in order, separated by commas, each
// a number (a box's answer, a dialog button's command) or "close". Each box or
// dialog that no hook answers takes the next one; once they are used up,
// boxes and dialogs take their defaults again.
#pragma once

namespace OE
{
namespace Platform
{
// The next scripted answer; false when there is none.
bool TakeScriptedAnswer(int* pAnswer);
}
}
