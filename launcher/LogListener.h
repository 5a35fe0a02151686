// The launcher's log listener, registered while the system is created.
#pragma once

#include "oeCore/oeLog.h"

namespace OE
{
// Keeps the last fatal message ("_criticalError", else "_error") so that a
// failed start-up can be told about. A critical error, or an error naming a
// graphics library that did not load, ends the program (FatalErrors.h). It stays
// registered after a failed start-up, so it holds nothing that is destroyed
// at exit.
class CLauncherLogListener final : public ILogListener
{
public:
    oeResult logString(oeConstStr szChannel, oeConstStr szText) override;

    // "" until a fatal message arrived; a long text is cut.
    oeConstStr lastFatalChannel() const { return m_szLastChannel; }
    oeConstStr lastFatalText() const { return m_szLastText; }

private:
    char m_szLastChannel[32] = "";
    char m_szLastText[1024] = "";
};
}
