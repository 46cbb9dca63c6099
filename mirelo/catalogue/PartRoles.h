// What a library part is to the add-on: its template, a container subtype, a part the
// add-on must never write its macro calls into, or one of several files that carry a
// collection macro's identity. The scan and the save command both ask here, so that
// one rule decides which parts are the add-on's to protect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvan/sdk/Records.h"

namespace mirelo {

// The unique ID of the add-on's template as the host reports it; false when it cannot.
bool GetTemplateUnID(char (&unID)[kvsdk::kUnIDLen]);

// Whether the host takes two unique IDs for one part, in any revision.
bool SamePart(const char* a, const char* b);

// Whether library part `index` carries the parameters coll_guid and coll_name, as every
// container subtype and every component does; `unread` (when given) tells that its
// parameters could not be read.
bool CarriesCollParams(int32_t index, bool* unread = nullptr);

// The template itself, or a container subtype (a direct subtype of it).
bool IsTemplateOrContainerSubtype(const kvsdk::LibPartRecord& part, const char* templateUnID);

// What `part` (found by a coll_guid) is when the add-on must never write its macro
// calls into it; null for a part that is plainly a collection macro.
const char* PartNeverWritten(const kvsdk::LibPartRecord& part, const char* templateUnID);

// The files of the parts that carry `unID` when there is more than one, the part
// `first` (the one a search by it finds) among them; empty when `first` is the only
// one. The paths are in the debug lines' code page.
std::vector<std::string> FilesOfOneIdentity(const char* unID, int32_t first);

} // namespace mirelo
