// Debug output: printf-style, to standard error unless the host redirects it.
#pragma once

#include <string>

void DBPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DBSink = void (*)(const char* text, void* context);
// Sends all later debug output to `sink` (null: back to standard error).
void DBSetSink(DBSink sink, void* context);
