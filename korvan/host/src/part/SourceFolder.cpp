// Building a folder of part sources.
#include <algorithm>
#include <map>

#include "kvhost/part/IdentityAdvice.h"
#include "kvhost/part/IdentityChange.h"
#include "kvhost/part/PartSource.h"
#include "kvhost/part/PartSourceFolder.h"
#include "kvhost/part/SourceChecks.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace {

// Folds A to Z only, so "Door" and "DOOR" give the same key while the bytes of non-ASCII UTF-8
// letters stay as they are.
std::string Folded(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

// The files below `dir` with `extension`, relative to it, in byte order of their paths.
bool FilesBelow(const std::string& dir, const std::string& extension, std::vector<Path>* files, std::string* error)
{
    const Path root = IO::PathFromUtf8(dir);
    if (!IsFolder(root)) {
        *error = dir + ": not a folder";
        return false;
    }
    const bool listed = WalkFolderTree(root, [&](const FolderEntry& entry) {
        if (entry.target == EntryKind::File && entry.path.extension() == extension)
            files->push_back(entry.path.lexically_relative(root));
        return true;
    }, error);
    if (!listed)
        return false;
    std::sort(files->begin(), files->end(), [](const Path& a, const Path& b) { return IO::Utf8FromPath(a) < IO::Utf8FromPath(b); });
    return true;
}

bool KnownPartOf(const std::string& path, std::vector<KnownPart>* known, std::string* error)
{
    LibPartFile part;
    if (!ReadLibPartFile(path, &part, error))
        return false;
    known->push_back({IO::Utf8FromPath(IO::PathFromUtf8(path).stem()), part.unID});
    return true;
}

void AddFault(std::string* faults, const std::string& fault)
{
    if (!faults->empty())
        *faults += "\n";
    *faults += fault;
}

// A folder's sources as the build reads them, each with the subfolder it lies in and
// whether this build gave it its identity.
struct FolderSources {
    std::vector<PartSource> sources;
    std::vector<Path> subfolders;
    std::vector<bool> fresh;
    std::map<std::string, size_t> byName;  // folded name -> source
};

// Reads the source `files` below `sourceDir`; what is wrong with them goes to `faults`.
FolderSources ReadSources(const std::string& sourceDir, const std::vector<Path>& files, std::string* faults)
{
    FolderSources read;
    for (const Path& file : files) {
        const std::string path = IO::Utf8FromPath(IO::PathFromUtf8(sourceDir) / file);
        std::vector<uint8_t> bytes;
        PartSource source;
        std::string fault;
        if (!ReadWholeFile(path, &bytes, &fault) ||
            !ParsePartSource(std::string(bytes.begin(), bytes.end()), path, &source, &fault)) {
            AddFault(faults, fault);
            continue;
        }
        const auto [it, added] = read.byName.emplace(Folded(source.name), read.sources.size());
        if (!added) {
            AddFault(faults, path + ": the name '" + source.name + "' is taken by " + read.sources[it->second].fileName);
            continue;
        }
        read.fresh.push_back(!source.identity);
        if (!source.identity)
            source.identity = NewUnID();
        read.sources.push_back(std::move(source));
        read.subfolders.push_back(file.parent_path());
    }
    const std::vector<PartSource>& sources = read.sources;
    for (size_t i = 0; i < sources.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (*sources[i].identity == *sources[k].identity)
                AddFault(faults, sources[i].fileName + ": the identity is also that of " + sources[k].fileName);
    return read;
}

// Builds every source, a part it names found among the sources first, then among the
// `known` parts; a name found in neither goes to the notes.
std::vector<LibPartFile> BuildSources(const FolderSources& read, const std::vector<KnownPart>& known,
                                      SourceBuildNotes* notes, std::string* faults)
{
    const PartNameResolver resolve = [&](const std::string& name, UnID* id) {
        const std::string folded = Folded(name);
        if (const auto it = read.byName.find(folded); it != read.byName.end()) {
            *id = *read.sources[it->second].identity;
            return true;
        }
        if (FindKnownPart(known, name, id))
            return true;
        const auto same = [&](const std::string& other) { return Folded(other) == folded; };
        if (notes && std::none_of(notes->unknownParts.begin(), notes->unknownParts.end(), same))
            notes->unknownParts.push_back(name);
        return false;
    };
    std::vector<LibPartFile> built;
    for (const PartSource& source : read.sources) {
        LibPartFile part;
        std::string fault;
        if (!BuildPartSource(source, resolve, &part, &fault))
            AddFault(faults, fault);
        built.push_back(std::move(part));
    }
    return built;
}

bool WriteParts(const std::vector<PlannedPart>& plan, std::vector<std::string>* written, std::string* error)
{
    for (const PlannedPart& planned : plan) {
        if (!MakeFolders(IO::PathFromUtf8(planned.path).parent_path(), error) ||
            !WriteFileAtomically(planned.path, EncodeLibPartFile(*planned.part), error))
            return false;
        if (written)
            written->push_back(planned.path);
    }
    return true;
}

} // namespace

// Names are compared folded; when several entries fold to the same name, the first one in the list
// wins.
bool FindKnownPart(const std::vector<KnownPart>& known, const std::string& name, UnID* unID)
{
    const std::string folded = Folded(name);
    const auto it = std::find_if(known.begin(), known.end(), [&](const KnownPart& k) { return Folded(k.name) == folded; });
    if (it == known.end())
        return false;
    *unID = it->unID;
    return true;
}

bool CollectKnownParts(const std::string& path, std::vector<KnownPart>* known, std::string* error)
{
    if (!IsFolder(IO::PathFromUtf8(path)))
        return KnownPartOf(path, known, error);
    std::vector<Path> files;
    if (!FilesBelow(path, ".qbm", &files, error))
        return false;
    for (const Path& file : files)
        if (!KnownPartOf(IO::Utf8FromPath(IO::PathFromUtf8(path) / file), known, error))
            return false;
    return true;
}

bool BuildSourceFolder(const std::string& sourceDir, const std::string& outDir, const std::vector<KnownPart>& known,
                       std::vector<std::string>* written, std::string* error, SourceBuildNotes* notes,
                       bool allowOrphans)
{
    std::vector<Path> files;
    if (!FilesBelow(sourceDir, kPartSourceExtension, &files, error))
        return false;
    std::string faults;
    FolderSources read = ReadSources(sourceDir, files, &faults);
    const std::vector<PartSource>& sources = read.sources;
    const std::vector<LibPartFile> built = BuildSources(read, known, notes, &faults);
    if (!faults.empty()) {
        *error = faults;
        return false;
    }

    std::vector<PlannedPart> planned;
    for (size_t i = 0; i < sources.size(); ++i) {
        const Path path = IO::PathFromUtf8(outDir) / read.subfolders[i] / IO::PathFromUtf8(sources[i].name + ".qbm");
        planned.push_back({sources[i].fileName, IO::Utf8FromPath(path), &built[i]});
    }
    std::vector<std::string> warnings;
    for (const IdentityChange& change : OrphaningChanges(outDir, planned)) {
        AddFault(&faults, OrphaningRefusal(change));
        warnings.push_back(OrphaningWarning(change));
        // Its advice to keep the identity just given would keep the parts cut off.
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i].fileName == change.sourceFile)
                read.fresh[i] = false;
    }
    if (!faults.empty() && !allowOrphans) {
        *error = faults;
        return false;
    }
    if (notes) {
        for (std::string& warning : FreshIdentityWarnings(sources, read.fresh))
            warnings.push_back(std::move(warning));
        for (std::string& warning : CollectionMacroWarnings(sources))
            warnings.push_back(std::move(warning));
        notes->warnings = std::move(warnings);
    }
    return WriteParts(planned, written, error);
}

} // namespace kvhost
