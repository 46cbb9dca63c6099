/*
 * Derives a whole library from the part count N by index arithmetic and writes it as part files.
 * Layout alone decides which container a component belongs to, which macros are shared and which
 * names repeat; the planning function counts with it and the generating function writes with it,
 * so the two agree. Identities come from one seeded sequence, so the order of writing is part of
 * the result: macros and containers go first because later parts refer to their identities, then
 * components, then ordinary parts.
 */
#include "LibraryGenerator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "PartSpec.h"
#include "TemplatePart.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/library/BuiltInParts.h"
#include "kvhost/part/LibPartFile.h"
#include "kvplatform/IO.h"

namespace mirelo::bench {

namespace fs = std::filesystem;
using kvtest::PartSpec;

namespace {

constexpr int32_t kSharingEvery = 25;    // container i with i % 25 == 5 shares the macro of i - 1
constexpr int32_t kSharingAt = 5;
constexpr int32_t kDuplicateEvery = 50;  // component j with j % 50 == 49 repeats the name of j - 1
constexpr int32_t kPartsPerFolder = 1000;

// Where each part goes and what it is; the counts follow from N alone.
struct Layout {
    int32_t containers = 0;
    int32_t components = 0;
    int32_t large = 0;  // the first components, all of the first container subtype

    // N = 10000 gives 100 containers, 2000 components and 100 large ones. At least one container
    // exists even for tiny N, which keeps the modulo in ContainerOf valid. The initializers run in
    // declaration order, so components has to stay declared before large.
    explicit Layout(int32_t parts)
        : containers(std::max(1, parts / 100)), components(parts / 5), large(components / 20)
    {
    }
    bool SharesMacro(int32_t container) const
    {
        // Container 30 uses the macro of 29. Two sharing containers are 25 apart, so the one
        // before a sharing container has a macro of its own.
        return container > 0 && container % kSharingEvery == kSharingAt;
    }
    // The container subtype whose macro `container` names.
    int32_t MacroOwner(int32_t container) const { return SharesMacro(container) ? container - 1 : container; }
    int32_t ContainerOf(int32_t component) const
    {
        // With N = 10000, components 0 to 99 all go to container 0; from 100 on they go round, so
        // 100 lands in container 0 and 101 in container 1.
        return component < large ? 0 : component % containers;
    }
    // Repeats the file name of the component before it, which lies in another folder.
    bool DuplicatesName(int32_t component) const
    {
        // Both conditions in front keep the pair in different folders, where equal file names
        // cannot overwrite each other: the component before must also be past the large block, and
        // the round needs more than one container. With N = 10000, component 149 takes the name of
        // 148 and they lie in containers 49 and 48.
        return containers > 1 && component > large && component % kDuplicateEvery == kDuplicateEvery - 1;
    }
    int32_t NameNumber(int32_t component) const { return DuplicatesName(component) ? component - 1 : component; }
    int32_t Macros() const
    {
        // With 100 containers, 5, 30, 55 and 80 share, which leaves 96 macros.
        int32_t shared = 0;
        for (int32_t i = 0; i < containers; ++i)
            shared += SharesMacro(i) ? 1 : 0;
        return containers - shared;
    }
    // 0: a template in the 2D script, 1: in the 3D script, 2: none.
    static int TemplateKind(int32_t container) { return container % 3; }
};

// `number` with leading zeros to `width` digits.
std::string Padded(int32_t number, size_t width)
{
    const std::string digits = std::to_string(number);
    // A number wider than the width stays whole; the comparison keeps the unsigned subtraction
    // from wrapping round.
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

std::string MacroFile(int32_t container) { return "Sammlung-" + Padded(container, 5) + ".qbm"; }
std::string ContainerName(int32_t container) { return "Typ-" + Padded(container, 5); }
std::string ComponentFile(int32_t number) { return "Komp-" + Padded(number, 6) + ".qbm"; }

// Repeatable identities: the library is the same on every run.
class IdentitySource {
public:
    // The standard fixes the output of mt19937_64 for a given seed, so equal seeds repeat the same
    // identities.
    explicit IdentitySource(int32_t seed) : random_(uint64_t(seed) * 0x9E3779B97F4A7C15ull + 1) {}
    kvhost::UnID Next()
    {
        kvhost::UnID id;
        // Each draw fills eight bytes, so the size of an Identity must be a multiple of eight.
        for (kvhost::Identity* value : {&id.main, &id.revision})
            for (size_t i = 0; i < value->size(); i += 8) {
                const uint64_t r = random_();
                std::memcpy(value->data() + i, &r, 8);
            }
        return id;
    }

private:
    std::mt19937_64 random_;
};

// A few lines of drawing, different for every part, as saved selections have them.
std::string Script2D(int32_t n)
{
    std::string text = "! Grundriss\nhotspot2 0, 0\nhotspot2 A, B\n";
    // The modulo keeps the fraction at three digits: n = 998 gives 0.998, 0.999, 0.000 and 0.001.
    for (int i = 0; i < 4; ++i)
        text += "line2 0, 0." + Padded((n + i) % 1000, 3) + ", A, B\n";
    return text + "rect2 0, 0, A, B\n";
}

std::string Script3D(int32_t n)
{
    std::string text = "! Modell\nmaterial \"Holz\"\n";
    for (int i = 0; i < 4; ++i)
        text += "addz 0." + Padded((n * 7 + i) % 1000, 3) + "\nblock A, B, 0.02\ndel 1\n";
    return text + "block A, B, ZZYZX\n";
}

const char kCallTemplate[] =
    "![MACRO_CALL\n"
    "!call \"Platzhalter\" parameters A=A, B=B, ZZYZX=ZZYZX,\n"
    "!\tqb_ptype=qb_ptype\n"
    "!MACRO_CALL]\n";

// Called only for containers that own their macro. Container 0 gets the call template in its 2D
// script, container 1 in its 3D script and container 2 only the heading line, then the pattern
// repeats.
PartSpec MacroPart(int32_t container, const kvhost::UnID& id)
{
    PartSpec part("Sammlungen/" + MacroFile(container));
    part.Identity(id).Parent(kvhost::GenericObjectUnID()).Length("A", 1.0).Length("B", 1.0).Text("qb_ptype", "");
    const std::string head = "! " + MacroFile(container) + "\n";
    switch (Layout::TemplateKind(container)) {
    case 0: part.Script(kvsdk::kSect2DScript, head + kCallTemplate); break;
    case 1: part.Script(kvsdk::kSect3DScript, head + kCallTemplate); break;
    default: part.Script(kvsdk::kSect2DScript, head); break;
    }
    return part;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(IO::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the test makes a failed final flush count as an error too.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

class Writer {
public:
    explicit Writer(std::string folder) : folder_(std::move(folder)) {}

    void Write(const PartSpec& part)
    {
        const fs::path path = fs::path(folder_) / part.RelativePath();
        const std::string parent = path.parent_path().string();
        // Saves the directory call while parts go to the same folder. Components change folder
        // nearly every time, which is harmless because create_directories accepts an existing one.
        if (parent != lastFolder_) {
            fs::create_directories(parent);
            lastFolder_ = parent;
        }
        WriteFile(path.string(), kvhost::EncodeLibPartFile(part.Build()));
        ++written_;
    }
    int32_t Written() const { return written_; }

private:
    std::string folder_;
    std::string lastFolder_;
    int32_t written_ = 0;
};

} // namespace

GeneratedLibrary PlanLibrary(int32_t parts)
{
    const Layout layout(parts);
    GeneratedLibrary library;
    library.containers = layout.containers;
    library.collMacros = layout.Macros();
    library.sharedCollMacros = layout.containers - library.collMacros;
    library.components = layout.components;
    for (int32_t j = 0; j < layout.components; ++j)
        library.duplicateNames += layout.DuplicatesName(j) ? 1 : 0;
    for (int32_t i = 0; i < layout.containers; ++i)
        library.withTemplate += !layout.SharesMacro(i) && Layout::TemplateKind(i) != 2 ? 1 : 0;
    // N = 1000 gives 10 containers, 9 macros and 200 components, leaving 781 ordinary parts. For
    // tiny N the fixed minimum can exceed the request: N = 1 yields one container and one macro,
    // so parts becomes 2.
    library.ordinary = std::max(0, parts - library.containers - library.collMacros - library.components);
    library.parts = library.containers + library.collMacros + library.components + library.ordinary;

    // Starts past the large block, half a round in: N = 10000 gives component 150 in container 50.
    // Below five parts there are no components, and the sample name stays empty.
    int32_t sample = layout.large + layout.containers / 2;
    // Neither a repeated name nor one that a later component repeats.
    while (sample < layout.components && (layout.DuplicatesName(sample) || layout.DuplicatesName(sample + 1)))
        ++sample;
    library.sampleComponent = sample < layout.components ? ComponentFile(layout.NameNumber(sample)) : "";
    library.largeContainer = ContainerName(0);
    for (int32_t j = 0; j < layout.components; ++j)
        library.largeMembers += layout.ContainerOf(j) == 0 ? 1 : 0;  // the first entry keeps every name
    return library;
}

GeneratedLibrary GenerateLibrary(const std::string& folder, int32_t parts)
{
    const Layout layout(parts);
    GeneratedLibrary library = PlanLibrary(parts);
    library.folder = folder;
    // Every Next() call advances the shared sequence, so an added, dropped or moved call changes
    // the identities of all parts after it.
    IdentitySource ids(parts);
    Writer writer(folder);

    std::vector<kvhost::UnID> macroIds(size_t(layout.containers));
    std::vector<kvhost::UnID> containerIds(size_t(layout.containers));
    for (int32_t i = 0; i < layout.containers; ++i) {
        if (!layout.SharesMacro(i)) {
            macroIds[size_t(i)] = ids.Next();
            writer.Write(MacroPart(i, macroIds[size_t(i)]));
        }
        // The owner is this container or the one before it, so its identity is already drawn. The
        // slot of a sharing container in macroIds stays unset and must be read only through the
        // owner.
        const int32_t owner = layout.MacroOwner(i);
        containerIds[size_t(i)] = ids.Next();
        PartSpec container("Typen/" + ContainerName(i) + ".qbm");
        container.Identity(containerIds[size_t(i)])
            .Parent(kvtest::TemplateUnID())
            .TemplateParams(kvhost::UnIDText(macroIds[size_t(owner)]), MacroFile(owner))
            .Script(kvsdk::kSect2DScript, Script2D(i))
            .Script(kvsdk::kSect3DScript, Script3D(i));
        writer.Write(container);
    }
    for (int32_t j = 0; j < layout.components; ++j) {
        const int32_t container = layout.ContainerOf(j);
        // One folder per container lets components with a repeated file name exist side by side.
        PartSpec component("Komponenten/" + ContainerName(container) + "/" + ComponentFile(layout.NameNumber(j)));
        component.Identity(ids.Next())
            .Parent(containerIds[size_t(container)], {kvtest::TemplateUnID()})
            .TemplateParams("", "")
            .Script(kvsdk::kSect2DScript, Script2D(j))
            .Script(kvsdk::kSect3DScript, Script3D(j));
        writer.Write(component);
    }
    for (int32_t k = 0; k < library.ordinary; ++k) {
        // Part 1234 becomes Teile/G001/Teil-001234.qbm, so no folder takes more than 1000 files.
        PartSpec part("Teile/G" + Padded(k / kPartsPerFolder, 3) + "/Teil-" + Padded(k, 6) + ".qbm");
        part.Identity(ids.Next())
            .Parent(kvhost::GenericObjectUnID())
            .Length("A", 1.0, "Breite")
            .Length("B", 0.6, "Tiefe")
            .Length("ZZYZX", 0.8, "H\xF6he")
            .Text("Material", "Eiche", "Holzart")
            .Script(kvsdk::kSect2DScript, Script2D(k))
            .Script(kvsdk::kSect3DScript, Script3D(k));
        writer.Write(part);
    }
    // Catches loops that no longer match the planned counts. It counts writes, not distinct files,
    // so two parts with the same path would go unnoticed.
    if (writer.Written() != library.parts)
        throw std::runtime_error("the generator wrote " + std::to_string(writer.Written()) + " parts, not " +
                                 std::to_string(library.parts));
    return library;
}

} // namespace mirelo::bench
