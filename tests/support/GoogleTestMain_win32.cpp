// The main of every Windows test program: GoogleTest's own, with GoogleTest's one
// thread started, and through its start, before the first test runs.
//
// GoogleTest watches each thread that uses its thread-local data with a thread of its
// own, which it starts at that thread's first trace, skip or failure: in a short test
// just before the program ends. Wine now and then crashes when a program ends while a
// thread of it is still starting, after every test has passed. Started here and waited
// for, the thread has long finished starting when the program ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Set by the first thread that has passed the loader's thread start.
HANDLE gThreadStarted = nullptr;

void NTAPI OnThreadAttach(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH && gThreadStarted != nullptr)
        SetEvent(gThreadStarted);
}

} // namespace

// The program's thread callback: the loader calls it in each new thread, after every
// module of the process has seen the thread attach.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK gtestWatcherStarted = OnThreadAttach;

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    gThreadStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        // The main thread's first trace makes GoogleTest start its watcher of it.
        SCOPED_TRACE("GoogleTest's watcher thread starts");
    }
    if (gThreadStarted != nullptr) {
        WaitForSingleObject(gThreadStarted, 10000);
        CloseHandle(std::exchange(gThreadStarted, nullptr));
    }
    return RUN_ALL_TESTS();
}
