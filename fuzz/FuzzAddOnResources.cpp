// The host's readers of an add-on's pictures and version block: bitmap and icon DIBs,
// icon groups and version blocks, and what the export makes of what they accept. The
// first byte of an input picks the reader (its value modulo 4: bitmap, icon, icon
// group, version block); the rest is the resource's data.
#include <span>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "kvhost/addon/Dib.h"
#include "kvhost/addon/IconGroup.h"
#include "kvhost/addon/Png.h"
#include "kvhost/addon/VersionInfo.h"

namespace {

using namespace kvhost::addon;
using Data = std::span<const uint8_t>;

void CheckPicture(const Picture& picture)
{
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    FUZZ_CHECK(picture.pixels.size() == size_t(picture.width) * picture.height);
    const std::vector<uint8_t> png = EncodePng(picture);
    FUZZ_CHECK(png.size() > uint64_t(picture.width) * picture.height * 4);
}

void Bitmap(Data dib)
{
    Picture picture;
    std::string error;
    if (!DecodeBitmapDib(dib, &picture, &error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    CheckPicture(picture);
    std::vector<uint8_t> file;
    FUZZ_CHECK(BitmapFile(dib, &file, &error));  // what decodes has a .bmp file
    FUZZ_CHECK(file.size() == 14 + dib.size());
}

void Icon(Data dib)
{
    Picture picture;
    std::string error;
    if (DecodeIconDib(dib, &picture, &error))
        CheckPicture(picture);
    else
        FUZZ_CHECK(!error.empty());
}

void IconGroup(Data group)
{
    std::vector<IconGroupEntry> entries;
    std::string error;
    if (!ReadIconGroup(group, &entries, &error)) {
        FUZZ_CHECK(!error.empty() && entries.empty());
        return;
    }
    FUZZ_CHECK(!entries.empty() && 6 + entries.size() * 14 <= group.size());
    // Each entry's picture: the group's own bytes stand in for them.
    const std::vector<Data> pictures(entries.size(), group);
    const std::vector<uint8_t> ico = IcoFile(entries, pictures);
    FUZZ_CHECK(ico.size() == 6 + entries.size() * (16 + group.size()));
}

void Version(Data block)
{
    VersionInfo info;
    std::string error;
    if (!ReadVersionInfo(block, &info, &error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    const std::string text = VersionInfoText(info);
    if (info.hasFixedInfo)
        FUZZ_CHECK(text.rfind("Fixed file info\n", 0) == 0);
}

} // namespace

MIRELO_FUZZ_TARGET(AddOnResources)
{
    if (size == 0)
        return 0;
    const Data resource(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: Bitmap(resource); break;
    case 1: Icon(resource); break;
    case 2: IconGroup(resource); break;
    default: Version(resource); break;
    }
    return 0;
}
