// Parameters between 'PARD' and the ParamRecord lists the host services exchange.
#pragma once

#include <cstdint>

#include "korvan/sdk/Records.h"
#include "kvhost/part/LibPartFile.h"

namespace kvhost {

// A new handle holding one ParamRecord per parameter (texts longer than the value
// area go into a handle of value kind 2 that belongs to the list). Null when memory
// is short.
QBHandle ParamsToRecords(const ParamSection& params, int32_t* count);

// Takes the records of `list` back into `params`, keeping the prefix and the raw bytes
// of kinds the host does not interpret from `base`.
bool RecordsToParams(QBHandle list, const ParamSection& base, ParamSection* params, std::string* error);

} // namespace kvhost
