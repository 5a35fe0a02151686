// String handles: short texts interned once for the whole process and named by
// a 32-bit handle, the text's byte offset in the table. Handles stay valid
// until shut-down; read a text back by copying it out with GetStringValue.
#pragma once

#include "oeCore/oeTypes.h"

// What every call returns for a text that is not, or cannot be, interned.
constexpr oeUInt OE_INVALID_HSTRING = 0xFFFFFFFFu;

// Makes the configuration lock, the string lock and the table, each only when
// it is missing: the launcher calls this first and CreateSystem calls it again.
OE_C_API void InitializeStringHandles();

// The handle of the text, adding it when new; the same bytes always give the
// same handle. OE_INVALID_HSTRING for a null text, one of 256 characters or
// more, or before InitializeStringHandles.
OE_C_API oeUInt GetStringHandle(oeConstStr szText);
// As GetStringHandle for the text in lower case; the caller's text is untouched.
OE_C_API oeUInt GetStringHandleLowerCase(oeConstStr szText);

// Copies the text of a handle with its terminator into szBuffer of bufferSize
// bytes. OE_F_FAIL before InitializeStringHandles; OE_F_INVALID_HSTRING for a
// handle the table never gave (*pLength 0); otherwise *pLength receives the
// length first, so a null buffer asks for it (OE_F_NULL_DESTINATION_BUFFER),
// and a buffer not longer than the text gives OE_F_DESTINATION_BUFFER_TOO_SMALL.
OE_C_API oeResult GetStringValue(oeUInt hString, oeStr szBuffer, oeUInt bufferSize, oeUInt* pLength);

// Texts are kept until shut-down: these do nothing. ReleaseString returns 0.
OE_C_API oeResult ReleaseString(oeUInt hString);
OE_C_API void ReleaseAllStrings();
