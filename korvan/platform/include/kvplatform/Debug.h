// Debug output: printf-style, to standard error unless the host redirects it.
#pragma once

#include <string>

void DBPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DBSink = void (*)(const char* text, void* context);
// Sends all later debug output to `sink` (null: back to standard error).
void DBSetSink(DBSink sink, void* context);

// Drops all later debug output, until the next DBSetSink: for a host that shows none.
void DBDropAll();
// False while debug output is dropped: a module may then leave undone the work that
// only serves to explain itself in debug lines.
bool DBShown();
