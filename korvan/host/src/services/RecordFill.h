// Filling the records the services hand back.
#pragma once

#include <cstddef>
#include <string>

#include "korvan/sdk/Records.h"
#include "kvhost/library/LibraryPart.h"

namespace kvhost::services {

// Copies `text` into a field of `size` bytes, cut to fit, the rest of the field zero.
void PutText(char* field, size_t size, const std::string& text);
template <size_t N>
void PutText(char (&field)[N], const std::string& text) { PutText(field, N, text); }

// The text in a field of `size` bytes, up to its zero byte or the field's end.
std::string FieldText(const char* field, size_t size);
template <size_t N>
std::string FieldText(const char (&field)[N]) { return FieldText(field, N); }

// The part's index, name, file name, unique IDs and a new location of its file
// (null when it has none), which belongs to the caller. Other fields stay.
void FillLibPartRecord(const LibraryPart& part, kvsdk::LibPartRecord* record);

} // namespace kvhost::services
