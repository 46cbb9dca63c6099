// Debug output: printf-style, to standard error unless the host redirects it.
#pragma once

#include <string>

void DBPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DBSink = void (*)(const char* text, void* context);
// Sends all later debug output to `sink` (null: back to standard error).
void DBSetSink(DBSink sink, void* context);

// The sink that drops every line, for a host that shows no debug output.
void DBDropLine(const char* text, void* context);
// False while DBDropLine is the sink: a module may then leave undone the work that
// only serves to explain itself in debug lines.
bool DBShown();
