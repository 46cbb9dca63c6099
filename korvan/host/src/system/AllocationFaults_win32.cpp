// The add-on's allocations are its imports of msvcrt.dll: once the system's loader has
// mapped the module and bound its imports, and before the module's start-up code runs,
// a loader notification swaps those entries of its import table for counting ones.
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "kvplatform/IO.h"
#include "system/AllocationFaults.h"

namespace kvhost {
namespace {

using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using StrdupFn = char*(__cdecl*)(const char*);

long long gFailAt = 0;
long long gCount = 0;
std::wstring gModule;
MallocFn gMalloc = nullptr;
CallocFn gCalloc = nullptr;
ReallocFn gRealloc = nullptr;
StrdupFn gStrdup = nullptr;

bool Fails()
{
    return ++gCount == gFailAt;
}

void* __cdecl CountedMalloc(size_t size) { return Fails() ? nullptr : gMalloc(size); }
void* __cdecl CountedCalloc(size_t count, size_t size) { return Fails() ? nullptr : gCalloc(count, size); }
void* __cdecl CountedRealloc(void* block, size_t size) { return Fails() ? nullptr : gRealloc(block, size); }
char* __cdecl CountedStrdup(const char* text) { return Fails() ? nullptr : gStrdup(text); }

template <typename Fn>
void Swap(void** entry, Fn* original, Fn counted)
{
    *original = reinterpret_cast<Fn>(*entry);
    DWORD protection;
    if (VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection)) {
        *entry = reinterpret_cast<void*>(counted);
        VirtualProtect(entry, sizeof *entry, protection, &protection);
    }
}

void SwapAllocations(BYTE* base)
{
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name != 0; ++dll) {
        if (_stricmp(reinterpret_cast<char*>(base + dll->Name), "msvcrt.dll") != 0 || dll->OriginalFirstThunk == 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* entries = reinterpret_cast<void**>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++entries) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char* name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
            if (std::strcmp(name, "malloc") == 0)
                Swap(entries, &gMalloc, &CountedMalloc);
            else if (std::strcmp(name, "calloc") == 0)
                Swap(entries, &gCalloc, &CountedCalloc);
            else if (std::strcmp(name, "realloc") == 0)
                Swap(entries, &gRealloc, &CountedRealloc);
            else if (std::strcmp(name, "_strdup") == 0)
                Swap(entries, &gStrdup, &CountedStrdup);
        }
    }
}

// The loader's notification record (the part of it this needs).
struct DllNotification {
    ULONG flags;
    const UNICODE_STRING* fullName;
    const UNICODE_STRING* baseName;
    void* base;
    ULONG size;
};
constexpr ULONG kDllLoaded = 1;
using NotificationFn = VOID(CALLBACK*)(ULONG, const DllNotification*, void*);
using RegisterFn = LONG(NTAPI*)(ULONG, NotificationFn, void*, void**);

VOID CALLBACK OnDllNotification(ULONG reason, const DllNotification* dll, void*)
{
    // By file name: the loader may spell the folders otherwise than the host did.
    if (reason != kDllLoaded || dll->baseName == nullptr)
        return;
    const std::wstring name(dll->baseName->Buffer, dll->baseName->Length / sizeof(wchar_t));
    if (_wcsicmp(name.c_str(), gModule.c_str()) == 0)
        SwapAllocations(static_cast<BYTE*>(dll->base));
}

void Report()
{
    std::fprintf(stderr, "test: add-on allocations: %lld (the %lld-th fails)\n", gCount, gFailAt);
    std::fflush(stderr);
}

} // namespace

void ArmAllocationFaults(const std::string& realPath)
{
    const char* failAt = std::getenv("KORVAN_TEST_FAIL_ADDON_ALLOCATION");
    if (failAt == nullptr || gFailAt != 0)
        return;
    gFailAt = std::atoll(failAt);
    gModule = IO::PathFromUtf8(realPath).filename().wstring();
    auto registerNotification = reinterpret_cast<RegisterFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrRegisterDllNotification")));
    void* cookie = nullptr;
    if (registerNotification == nullptr || registerNotification(0, &OnDllNotification, nullptr, &cookie) != 0) {
        std::fprintf(stderr, "test: the loader reports no module loads, add-on allocations are not counted\n");
        return;
    }
    std::atexit(&Report);
}

} // namespace kvhost
