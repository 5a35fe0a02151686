// Scalar types and the export scheme shared by the core and its plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t oeResult;
typedef int32_t oeInt;
typedef uint32_t oeUInt;
typedef char* oeStr;
typedef const char* oeConstStr;

// OE_API marks what Oriel exports: plain functions (with OE_C_API) and the few
// member functions that plug-ins call across the library boundary.
// ORIEL_EXPORTS is set while building Oriel; ORIEL_STATIC by code that links
// the core's objects directly (the unit tests).
#if defined(_WIN32)
#  if defined(ORIEL_STATIC)
#    define OE_API
#  elif defined(ORIEL_EXPORTS)
#    define OE_API __declspec(dllexport)
#  else
#    define OE_API __declspec(dllimport)
#  endif
#else
#  define OE_API __attribute__((visibility("default")))
#endif

#define OE_C_API extern "C" OE_API

#define OE_SUCCEEDED(r) (static_cast<oeResult>(r) >= 0)
#define OE_FAILED(r) (static_cast<oeResult>(r) < 0)
