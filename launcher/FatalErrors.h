// The ends of the program on fatal messages logged while the system is created.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// A graphics library did not load: the main window goes, a box says what to
// install, and the program ends with 1. Any other "_error" text returns.
void EndIfGraphicsLibraryMissing(oeConstStr szText);

// A critical error: the report (the message and a stack), the application
// released, the cursor shown, a box that offers to copy the report to the
// clipboard, and the program ends with 1.
[[noreturn]] void EndWithCriticalError(oeConstStr szText);
}
