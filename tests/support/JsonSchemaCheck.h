// A JSON text checked against a JSON Schema, for the subset of the schema keywords the
// repository's schemas use: type (one or a list), properties, required,
// additionalProperties false, items, const and enum (of numbers and strings), minimum.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The faults, each "<where>: <what>" ("$.writes[0].added: not a boolean"); the text's
// own syntax faults too. Empty when the text is valid against the schema.
std::vector<std::string> JsonSchemaFaults(const std::string& json, const std::string& schema);

} // namespace testsupport
