/*
 * Exports a module's resources as ordinary files in one folder: bitmaps as .bmp and .png, icons as
 * .png, icon groups as .ico, version and string list resources as .txt. One Exporter serves one
 * run: it makes the folder, then takes each resource the module lists through decoding, naming and
 * writing. Successes and failures gather in the same report, so a resource that cannot be decoded
 * is noted there and the next one follows. The base names handed out so far are shared by the
 * different kinds and decide when a file name also carries the language.
 */
#include "kvhost/addon/AddOnExport.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <set>

#include "kvhost/addon/Dib.h"
#include "kvhost/addon/IconGroup.h"
#include "kvhost/addon/Png.h"
#include "kvhost/addon/ResourceListing.h"
#include "kvhost/addon/StringList.h"
#include "kvhost/addon/VersionInfo.h"
#include "kvhost/bytes/ByteReader.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/Texts.h"
#include "kvplatform/IO.h"

namespace kvhost::addon {
namespace {

using bytes::ByteSpan;

ByteSpan DataOf(const RSResource& resource) { return ByteSpan(resource.data, resource.size); }

// The number, or a name text reduced to letters, digits, '-' and '_', so that a
// resource name can never lead a file name out of the folder.
std::string FileNamePart(const RSResource& resource)
{
    // A resource without a name text goes by its number, so number 101 gives "101".
    if (resource.nameText.empty())
        return std::to_string(resource.number);
    std::string part;
    for (char c : resource.nameText) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        // Each other byte becomes one '_', so "MAIN.ICO" gives "MAIN_ICO", and "..\" gives "___".
        part += plain ? c : '_';
    }
    return part;
}

bool IsPngFile(ByteSpan data)
{
    // The size comes first, because std::equal reads the signature's full length from the data
    // without a bound of its own.
    return data.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

// State of a single export. Run moves the report out at its end, so an Exporter is good for one
// call.
class Exporter {
public:
    Exporter(RSModuleId module, std::string folder) : module_(module), folder_(std::move(folder)) {}

    ExportReport Run()
    {
        std::string error;
        // Without the folder no file could be written, so the report holds this one problem and
        // the resources are not visited.
        if (!MakeFolders(IO::PathFromUtf8(folder_), &error)) {
            report_.problems.push_back(error);
            // report_ is a member, which a plain return would copy; the move hands its lists over.
            return std::move(report_);
        }
        RSForEachResource(module_, [this](const RSResource& resource) { Export(resource); });
        return std::move(report_);
    }

private:
    void Export(const RSResource& resource)
    {
        // A picture within its limits may still not fit a 32-bit process's memory.
        try {
            ExportOne(resource);
        } catch (const std::bad_alloc&) {
            // Files written before the memory ran out stay in the report: a bitmap can have its
            // .bmp listed and still get this problem for its .png.
            Problem(resource, "not enough memory to export it");
        }
    }

    void ExportOne(const RSResource& resource)
    {
        // An empty type name means the type is given by number. Types with no case here, and names
        // other than "STRS", are passed over without a problem in the report.
        if (resource.type.name.empty()) {
            switch (resource.type.number) {
            case kRTBitmap: return ExportBitmap(resource);
            case kRTIcon: return ExportIcon(resource);
            case kRTGroupIcon: return ExportIconGroup(resource);
            case kRTVersion: return ExportVersion(resource);
            default: return;
            }
        }
        if (resource.type.name == "STRS")
            ExportStringList(resource);
    }

    void ExportBitmap(const RSResource& resource)
    {
        Picture picture;
        std::vector<uint8_t> bmp;
        std::string error;
        // Both conversions run before a name is taken or a file written, so a DIB that either one
        // refuses leaves neither file behind.
        if (!DecodeBitmapDib(DataOf(resource), &picture, &error) || !BitmapFile(DataOf(resource), &bmp, &error))
            return Problem(resource, error);
        const std::string base = BaseName(resource, "bitmap-" + FileNamePart(resource));
        Write(base + ".bmp", bmp);
        Write(base + ".png", EncodePng(picture));
    }

    void ExportIcon(const RSResource& resource)
    {
        const std::string name = BaseName(resource, "icon-" + FileNamePart(resource)) + ".png";
        // An icon picture may be a PNG file itself.
        const ByteSpan data = DataOf(resource);
        // Such a picture is written byte for byte. DecodeIconDib would take the PNG signature for
        // a header size and refuse it.
        if (IsPngFile(data))
            return Write(name, std::vector<uint8_t>(data.begin(), data.end()));
        Picture picture;
        std::string error;
        if (!DecodeIconDib(data, &picture, &error))
            return Problem(resource, error);
        Write(name, EncodePng(picture));
    }

    void ExportIconGroup(const RSResource& resource)
    {
        std::vector<IconGroupEntry> entries;
        std::string error;
        if (!ReadIconGroup(DataOf(resource), &entries, &error))
            return Problem(resource, error);
        std::vector<ByteSpan> pictures;
        for (const IconGroupEntry& entry : entries) {
            // The icon in the group's own language is preferred; only when there is none does a
            // lookup without a language follow.
            const RSResource* icon =
                RSFindResource(module_, RSType::Numbered(kRTIcon), entry.iconNumber, resource.language);
            if (icon == nullptr)
                icon = RSFindResource(module_, RSType::Numbered(kRTIcon), entry.iconNumber);
            // One missing picture gives up the whole group, since IcoFile pairs entries and
            // pictures by position.
            if (icon == nullptr)
                return Problem(resource, "lists icon " + std::to_string(entry.iconNumber) +
                                             ", which the module does not hold");
            // The span refers to the resource's bytes without copying them; they must stay in
            // place until IcoFile has read them.
            pictures.push_back(DataOf(*icon));
        }
        Write(BaseName(resource, "icon-group-" + FileNamePart(resource)) + ".ico", IcoFile(entries, pictures));
    }

    void ExportVersion(const RSResource& resource)
    {
        VersionInfo info;
        std::string error;
        if (!ReadVersionInfo(DataOf(resource), &info, &error))
            return Problem(resource, error);
        const std::string text = VersionInfoText(info);
        // Number 1 becomes "version.txt"; number 2 becomes "version-2.txt".
        const bool first = resource.nameText.empty() && resource.number == 1;
        Write(BaseName(resource, first ? "version" : "version-" + FileNamePart(resource)) + ".txt", text);
        // The text goes into the report whether or not its file could be written, with a line
        // break between the texts of several version resources.
        report_.versionText += (report_.versionText.empty() ? "" : "\n") + text;
    }

    void ExportStringList(const RSResource& resource)
    {
        std::vector<std::string> texts;
        std::string error;
        if (!ReadStringList(DataOf(resource), &texts, &error))
            return Problem(resource, error);
        Write(BaseName(resource, "strings-" + FileNamePart(resource)) + ".txt", StringListText(texts));
    }

    // `base`, or `base` and the language when a resource of another language took it.
    std::string BaseName(const RSResource& resource, const std::string& base)
    {
        // The insertion itself tells whether the base is new: the first "bitmap-101" keeps its
        // name, and one in language 0x0409 after it becomes "bitmap-101-0409".
        if (bases_.insert(base).second)
            return base;
        // A dash, four hex digits and the closing null take six of the eight bytes.
        char language[8];
        std::snprintf(language, sizeof language, "-%04X", unsigned(resource.language));
        // The longer name is recorded too, because '-' and digits are allowed in name texts: a
        // bitmap named "101-0409" would ask for the same base.
        bases_.insert(base + language);
        return base + language;
    }

    void Write(const std::string& name, const std::string& text)
    {
        Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string error;
        if (WriteFileAtomically(folder_ + "/" + name, bytes, &error))
            report_.written.push_back(name);
        else
            report_.problems.push_back(error);
    }

    void Problem(const RSResource& resource, const std::string& what)
    {
        // The message shows the name text in full, converted to UTF-8, not the reduced form used
        // in file names.
        const std::string name =
            resource.nameText.empty() ? std::to_string(resource.number) : CHCp1252ToUtf8(resource.nameText);
        report_.problems.push_back(ResourceTypeName(resource.type) + " " + name + ": " + what);
    }

    RSModuleId module_;
    std::string folder_;
    // Kept without extension, so the .bmp and .png of one bitmap share one entry.
    std::set<std::string> bases_;
    ExportReport report_;
};

} // namespace

ExportReport ExportResources(RSModuleId module, const std::string& folder)
{
    return Exporter(module, folder).Run();
}

} // namespace kvhost::addon
