#include "kvplatform/Debug.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

struct Sink {
    DBSink function = nullptr;
    void* context = nullptr;
};

Sink& CurrentSink()
{
    static Sink sink;
    return sink;
}

} // namespace

void DBPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::vector<char> text(size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);

    const Sink& sink = CurrentSink();
    if (sink.function != nullptr) {
        sink.function(text.data(), sink.context);
    } else {
        std::fputs(text.data(), stderr);
        std::fflush(stderr);
    }
}

void DBSetSink(DBSink sink, void* context)
{
    CurrentSink() = Sink{sink, sink != nullptr ? context : nullptr};
}
