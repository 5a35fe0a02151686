// The trace stack: the qualified names of the traced methods now running, one
// stack for the whole process, so a fatal report can say where the program was.
#pragma once

#include "oeCore/oeTypes.h"

// The name is borrowed, not copied: pass a string literal.
OE_C_API void PushTraceMethod(oeConstStr szMethod);
// Removes the newest name, whoever pushed it; nothing on an empty stack.
OE_C_API void PopTraceMethod();
// The names, oldest first, joined by "->\r\n"; "" for an empty stack. The text
// belongs to the library and stays valid until this thread calls again.
OE_C_API oeConstStr GetStackTrace();

namespace OE
{
// Placed first in a traced method: pushes its name, and pops on every way out,
// an exception included.
class CTraceScope
{
public:
    explicit CTraceScope(oeConstStr szMethod) { PushTraceMethod(szMethod); }
    ~CTraceScope() { PopTraceMethod(); }

    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;
};
}
