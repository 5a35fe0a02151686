// Shared by the plug-in tests and the test plug-ins: one record of what the
// core called, whichever library made the call.
#pragma once

#if defined(_WIN32)
#  if defined(OE_TEST_RECORDER_EXPORTS)
#    define OE_TEST_RECORDER_API extern "C" __declspec(dllexport)
#  else
#    define OE_TEST_RECORDER_API extern "C" __declspec(dllimport)
#  endif
#else
#  define OE_TEST_RECORDER_API extern "C" __attribute__((visibility("default")))
#endif

// Appends an event; events are kept in call order, separated by blanks.
OE_TEST_RECORDER_API void TestRecorder_Add(const char* szEvent);
OE_TEST_RECORDER_API const char* TestRecorder_Events();
// Forgets the events and the values.
OE_TEST_RECORDER_API void TestRecorder_Reset();
// Named numbers the tests set to steer the plug-ins; 0 when never set.
OE_TEST_RECORDER_API void TestRecorder_SetValue(const char* szName, int value);
OE_TEST_RECORDER_API int TestRecorder_GetValue(const char* szName);
// Named texts likewise; null when never set.
OE_TEST_RECORDER_API void TestRecorder_SetText(const char* szName, const char* szText);
OE_TEST_RECORDER_API const char* TestRecorder_GetText(const char* szName);

// The core's library calls as the test program links them, so that a plug-in
// makes them as it would through the exports. Kept across resets.
typedef int (*TEST_RECORDER_DLL_CALL)(const char* szFileName);
OE_TEST_RECORDER_API void TestRecorder_SetDLLCalls(TEST_RECORDER_DLL_CALL pLoad, TEST_RECORDER_DLL_CALL pUnload);
// The call's result, or -1 when no call is set.
OE_TEST_RECORDER_API int TestRecorder_LoadDLL(const char* szFileName);
OE_TEST_RECORDER_API int TestRecorder_UnloadDLL(const char* szFileName);
