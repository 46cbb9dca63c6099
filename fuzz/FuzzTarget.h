// One fuzz target per source file of this folder, Fuzz<Name>.cpp, written as
//
//   MIRELO_FUZZ_TARGET(ResFile) { ...the body, with `data` and `size`... }
//
// Built as a fuzzer, the body is libFuzzer's LLVMFuzzerTestOneInput. Built into the
// corpus replay test (MIRELO_FUZZ_REPLAY) it registers under its name instead, and the
// test runs every file of corpus/<name>/ through the same function.
//
// FUZZ_CHECK states what must hold for any input. A failed check aborts with the
// condition, which libFuzzer reports as a crash (keeping the input) and which fails
// the replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace mirelo::fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;
    Entry entry;
};

inline std::vector<Target>& Targets()
{
    static std::vector<Target> targets;
    return targets;
}

inline bool RegisterTarget(const char* name, Entry entry)
{
    Targets().push_back({name, entry});
    return true;
}

[[noreturn]] inline void CheckFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace mirelo::fuzz

#define FUZZ_CHECK(condition)                                                      \
    do {                                                                           \
        if (!(condition))                                                          \
            ::mirelo::fuzz::CheckFailed(#condition, __FILE__, __LINE__);           \
    } while (0)

#ifdef MIRELO_FUZZ_REPLAY
#define MIRELO_FUZZ_TARGET(name)                                                   \
    static int FuzzOne(const uint8_t* data, size_t size);                          \
    [[maybe_unused]] static const bool kRegistered##name =                         \
        ::mirelo::fuzz::RegisterTarget(#name, &FuzzOne);                           \
    static int FuzzOne(const uint8_t* data, size_t size)
#else
#define MIRELO_FUZZ_TARGET(name)                                                   \
    static int FuzzOne(const uint8_t* data, size_t size);                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)        \
    {                                                                              \
        return FuzzOne(data, size);                                                \
    }                                                                              \
    static int FuzzOne(const uint8_t* data, size_t size)
#endif
