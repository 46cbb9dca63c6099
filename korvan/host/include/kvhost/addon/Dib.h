// The device-independent bitmaps (DIBs) of bitmap and icon resources: a
// BITMAPINFOHEADER, a palette, then the pixel rows, bottom row first unless the height
// is negative. An icon's DIB gives twice the icon's height: its colour rows are followed
// by a 1-bit AND mask whose set bits are transparent.
//
// Uncompressed DIBs of 1, 4, 8, 24 and 32 bits per pixel are read. Every read is
// checked against the data; a malformed DIB is refused with the reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kvhost/addon/Picture.h"

namespace kvhost::addon {

bool DecodeBitmapDib(std::span<const uint8_t> dib, Picture* picture, std::string* error);
bool DecodeIconDib(std::span<const uint8_t> dib, Picture* picture, std::string* error);

// A .bmp file of a bitmap resource: BITMAPFILEHEADER, then the DIB unchanged.
bool BitmapFile(std::span<const uint8_t> dib, std::vector<uint8_t>* file, std::string* error);

} // namespace kvhost::addon
