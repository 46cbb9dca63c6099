#include "kvplatform/Debug.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

namespace {

struct Sink {
    DBSink function = nullptr;
    void* context = nullptr;
    bool dropped = false;
};

Sink& CurrentSink()
{
    static Sink sink;
    return sink;
}

} // namespace

void DBPrintf(const char* format, ...)
{
    if (CurrentSink().dropped)
        return;
    // Callers are modules of any kind, also while memory is short: a line that fits
    // the stack buffer needs no memory, a longer one that cannot get it is cut.
    char fixed[512];
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(fixed, sizeof fixed, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::vector<char> longer;
    const char* text = fixed;
    if (size_t(length) >= sizeof fixed) {
        try {
            longer.resize(size_t(length) + 1);
            std::vsnprintf(longer.data(), longer.size(), format, args);
            text = longer.data();
        } catch (const std::bad_alloc&) {
        }
    }
    va_end(args);

    const Sink& sink = CurrentSink();
    if (sink.function != nullptr) {
        sink.function(text, sink.context);
    } else {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

void DBSetSink(DBSink sink, void* context)
{
    CurrentSink() = Sink{sink, sink != nullptr ? context : nullptr};
}

// A flag rather than a sink of its own: a module compares no function addresses, which
// differ across a Windows DLL's boundary.
void DBDropAll()
{
    CurrentSink() = Sink{nullptr, nullptr, true};
}

bool DBShown()
{
    return !CurrentSink().dropped;
}
