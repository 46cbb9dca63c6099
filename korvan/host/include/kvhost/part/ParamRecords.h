// Parameters between 'PARD' and the ParamRecord lists the host services exchange.
//
// A record carries everything the host needs to write its parameter back, so a list
// can travel to another part (the add-on builds a component's parameters from its
// container subtype's list):
//   paramType    the type code's low 16 bits: 2 length, 12 text, 13 flag, others
//   paramFlags   the type code's high 16 bits (0x8000 for a code 0x8000000D)
//   hostUse2     bytes 0-7: record bytes 4-11 of the part file; bytes 8-11: the record
//                word at +12
//   valueKind    kValueReal (length), kValueFlag (flag), kValueText (a text of at most
//                255 bytes) or kValueHandle: a handle of the list holding a longer text
//                with its zero byte, or, for the kinds the host does not interpret, the
//                part file's 64-byte record followed by its bytes in the text values area
// Names are cut to 31 characters and descriptions to 255, the sizes of their fields (a
// part read or built holds none longer: kMaxParamDescription).
#pragma once

#include <cstdint>
#include <string>

#include "korvan/sdk/Records.h"
#include "kvhost/part/LibPartFile.h"

namespace kvhost {

constexpr size_t kParamRecordSize = sizeof(kvsdk::ParamRecord);

// A new handle holding one ParamRecord per parameter. Null (and every handle it made
// freed) when memory is short.
QBHandle ParamsToRecords(const ParamSection& params, int32_t* count);

// Takes the records of `list` back into `params`; the prefix and the list word come
// from `base`, everything else from the records. False with a message when the list is
// not a whole number of records or a record does not hold a value of its kind.
bool RecordsToParams(QBHandle list, const ParamSection& base, ParamSection* params, std::string* error);

// Frees the value handles of the kValueHandle records, then the list; nulls `list`.
void ReleaseParamRecords(QBHandle* list);

} // namespace kvhost
