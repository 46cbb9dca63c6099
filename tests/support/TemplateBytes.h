// The add-on's template library part, assembled byte by byte from its published
// tables, independently of the reader and writer under test.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> TemplateBytes();
