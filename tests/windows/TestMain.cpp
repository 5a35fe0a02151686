// The test runner's main on Windows.
//
// gtest keeps per-thread test state on Windows with a helper thread that
// waits for the thread it serves; the first trace or reported failure on the
// main thread starts it. Under Wine, a process that ends while that helper is
// still starting can crash on the way out, after every test has passed. So the
// helper is started here, and the tests run once it has attached.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>

namespace
{
std::atomic<long> g_threadsAttached{0};

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH)
        ++g_threadsAttached;
}

// Threads of this process other than the calling one.
long OtherThreads()
{
    const HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return 0;
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(hSnapshot, &entry); more; more = Thread32Next(hSnapshot, &entry))
    {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId())
            ++count;
    }
    CloseHandle(hSnapshot);
    return count;
}

void StartTheTraceHelper()
{
    {
        SCOPED_TRACE("start-up");
    }
    // Bounded: a helper that never attaches costs five seconds, not the run.
    const long others = OtherThreads();
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (g_threadsAttached.load() < others && GetTickCount64() < deadline)
        Sleep(1);
}
}

// Every thread's attach reaches the executable through its TLS callbacks.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK g_pOnThreadEvent = OnThreadEvent;

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    StartTheTraceHelper();
    return RUN_ALL_TESTS();
}
