// Result codes of host services and add-on entry points. 0 is success.
#pragma once

#include <cstdint>

namespace kvsdk {

constexpr int32_t kNoError = 0;

// Produced by the add-on itself.
constexpr int32_t kErrNotInitialised = int32_t(0x81060001u);   // entry before the host call table
constexpr int32_t kErrDeleteCatalogue = int32_t(0x81060003u);  // freeing the catalogue failed
constexpr int32_t kErrMissingService = int32_t(0x81060387u);   // empty host call table slot

// Produced by the host.
constexpr int32_t kErrSamePartOtherRevision = int32_t(0x810600D2u); // 'COMP': second identity differs
constexpr int32_t kErrGeneral = int32_t(0x81060000u);                // unspecified failure
constexpr int32_t kErrBadParameter = int32_t(0x81060002u);           // an argument is null or out of range
constexpr int32_t kErrNotFound = int32_t(0x81060004u);               // no such library part or section
constexpr int32_t kErrDifferentParts = int32_t(0x810600D1u);         // 'COMP': not the same part
constexpr int32_t kErrWriteFailed = int32_t(0x81060005u);            // a file could not be written
constexpr int32_t kErrOutOfMemory = int32_t(0x81060006u);            // the memory manager gave no block
constexpr int32_t kErrUnknownRequest = int32_t(0x81060007u);         // an operation code the slot does not serve
constexpr int32_t kErrNoTransaction = int32_t(0x81060008u);          // AddLibPartSection/FinishLibPart without CreateLibPart
constexpr int32_t kErrCancelled = int32_t(0x81060009u);              // the user cancelled a host dialog

} // namespace kvsdk
