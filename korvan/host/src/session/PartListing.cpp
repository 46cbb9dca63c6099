#include "kvhost/session/PartListing.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "kvplatform/Texts.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace fs = std::filesystem;

std::string PartParentName(const Host& host, const LibraryPart& part)
{
    auto parent = part.Parent();
    if (!parent)
        return "-";
    const LibraryPart* found = host.Library().Get(host.Library().FindByUnID(*parent));
    return found ? CHCp1252ToUtf8(found->Name()) : UnIDText(*parent);
}

namespace {

std::string Padded(const std::string& utf8, size_t width)
{
    size_t characters = 0;
    for (unsigned char c : utf8)
        characters += (c & 0xC0) != 0x80;
    return characters >= width ? utf8 + " " : utf8 + std::string(width - characters, ' ');
}

} // namespace

std::string PartWhereabouts(const Host& host, const LibraryPart& part)
{
    switch (part.origin) {
    case LibraryPart::Origin::BuiltIn: return "(built into the host)";
    case LibraryPart::Origin::Embedded: return "(embedded in the add-on, FILE " + std::to_string(part.embeddedNumber) + ")";
    case LibraryPart::Origin::File: break;
    }
    for (const std::string& folder : host.Library().Folders()) {
        fs::path relative = IO::PathFromUtf8(part.path).lexically_relative(IO::PathFromUtf8(NormalPartPath(folder)));
        if (!relative.empty() && *relative.begin() != "..")
            return IO::Utf8FromPath(relative);
    }
    return part.path;
}

void ListParts(const Host& host, std::ostream& out)
{
    const LoadedLibrary& library = host.Library();
    out << "  " << Padded("#", 5) << Padded("name", 32) << Padded("parent", 32) << "file\n";
    for (int32_t index = 1; index <= library.Count(); ++index) {
        const LibraryPart* part = library.Get(index);
        if (part == nullptr)
            continue;
        out << "  " << Padded(std::to_string(index), 5) << Padded(CHCp1252ToUtf8(part->Name()), 32)
            << Padded(PartParentName(host, *part), 32) << PartWhereabouts(host, *part) << "\n";
    }
}

int32_t FindPartForUser(const Host& host, const std::string& which)
{
    if (!which.empty() && which[0] == '#') {
        int32_t index = 0;
        auto [ptr, ec] = std::from_chars(which.data() + 1, which.data() + which.size(), index);
        bool whole = ec == std::errc() && ptr == which.data() + which.size();
        return whole && host.Library().Get(index) ? index : 0;
    }
    std::string name = CHUtf8ToCp1252(which);
    int32_t index = host.Library().FindByFileName(name);
    return index ? index : host.Library().FindByFileName(name + ".qbm");
}

} // namespace kvhost
