#include "kvhost/part/IdentityChange.h"

#include <set>

#include "korvan/sdk/FourCC.h"
#include "kvhost/system/FileStamp.h"
#include "kvhost/system/Folders.h"
#include "kvhost/text/TextFold.h"
#include "kvplatform/IO.h"

namespace kvhost {

namespace {

// A part file as far as the question needs it.
struct FolderPart {
    std::string name;  // its path below the folder, "/" between folders
    UnID unID;
    std::vector<UnID> ancestors;
    std::string collGuid;  // empty when it has no text coll_guid
    bool carriesCollection = false;  // coll_guid and coll_name both set
};

FolderPart Described(const LibPartFile& part, const std::string& name)
{
    FolderPart described{name, part.unID, {}, {}, false};
    std::string collName;
    for (const PartSection& section : part.sections) {
        if (section.code == kvsdk::kSectAncestry) {
            DecodeAncestry(section.content, &described.ancestors);
        } else if (section.code == kvsdk::kSectParameters) {
            ParamSection params;
            std::string error;
            if (!DecodeParamSection(section.content, &params, &error))
                continue;
            for (const PartParam& param : params.params) {
                if (param.Kind() != kParamText)
                    continue;
                if (EqualIgnoringCase(param.name, "coll_guid"))
                    described.collGuid = param.text;
                else if (EqualIgnoringCase(param.name, "coll_name"))
                    collName = param.text;
            }
        }
    }
    described.carriesCollection = !described.collGuid.empty() && !collName.empty();
    return described;
}

// `path` as a name below the folder whose real location is `realRoot`.
std::string Below(const Path& path, const Path& realRoot)
{
    const Path realPath = RealLocation(path);
    const Path relative = realPath.empty() || realRoot.empty() ? Path() : realPath.lexically_relative(realRoot);
    std::string name = IO::Utf8FromPath(relative.empty() ? path : relative);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// A file the build replaces, with its stamp as it was found.
struct ReplacedFile {
    Path path;
    bool stamped = false;  // a file without a stamp is not found under another path
    FileStamp stamp;
};

// Whether `path` is one of the `replaced` files under another path: the same name, but
// for the letter case a file system may fold, and the same file on the same volume.
bool IsReplaced(const Path& path, const std::vector<ReplacedFile>& replaced)
{
    FileStamp stamp;
    bool stamped = false, asked = false;
    for (const ReplacedFile& file : replaced) {
        if (!EqualIgnoringCase(IO::Utf8FromPath(path.filename()), IO::Utf8FromPath(file.path.filename())))
            continue;
        if (!asked) {
            stamped = StampOf(IO::Utf8FromPath(path), &stamp);
            asked = true;
        }
        if (stamped && file.stamped && stamp.volume == file.stamp.volume && stamp.file == file.stamp.file)
            return true;
    }
    return false;
}

std::string List(const std::vector<std::string>& users)
{
    std::string text;
    for (size_t i = 0; i < users.size(); ++i)
        text += (i == 0 ? "" : i + 1 == users.size() ? " and " : ", ") + users[i];
    return text;
}

} // namespace

std::vector<IdentityChange> OrphaningChanges(const std::string& folder, const std::vector<PlannedPart>& planned)
{
    std::vector<IdentityChange> changes;
    std::vector<ReplacedFile> replaced;
    for (const PlannedPart& plan : planned) {
        LibPartFile there;
        std::string error;
        if (!ReadLibPartFile(plan.path, &there, &error))
            continue;
        ReplacedFile file;
        file.path = IO::PathFromUtf8(plan.path);
        file.stamped = StampOf(plan.path, &file.stamp);
        replaced.push_back(std::move(file));
        if (!(there.unID == plan.part->unID))
            changes.push_back({plan.sourceFile, plan.path, there.unID, plan.part->unID, {}});
    }
    if (changes.empty())
        return changes;

    // The folder as the build leaves it: the files it does not replace, and what it writes.
    const Path root = IO::PathFromUtf8(folder);
    const Path realRoot = RealLocation(root);
    std::vector<FolderPart> parts;
    std::vector<FolderPart> goneParts;  // the files it replaces
    WalkFolderTree(root, [&](const FolderEntry& entry) {
        if (entry.target != EntryKind::File || entry.path.extension() != ".qbm")
            return true;
        const bool isReplaced = IsReplaced(entry.path, replaced);
        LibPartFile part;
        std::string error;
        if (ReadLibPartFile(IO::Utf8FromPath(entry.path), &part, &error))
            (isReplaced ? goneParts : parts).push_back(Described(part, Below(entry.path, realRoot)));
        return true;
    });
    for (const PlannedPart& plan : planned)
        parts.push_back(Described(*plan.part, Below(IO::PathFromUtf8(plan.path), realRoot)));

    // A part that carries coll_guid and derives from a part that carries it too (or
    // carried it, before this build) is a component: the add-on finds it by its parent,
    // whatever its coll_guid says.
    std::vector<UnID> carriers;
    for (const std::vector<FolderPart>* list : {&parts, &goneParts})
        for (const FolderPart& part : *list)
            if (part.carriesCollection)
                carriers.push_back(part.unID);
    const auto isCarrier = [&](const UnID& id) {
        for (const UnID& carrier : carriers)
            if (carrier == id)
                return true;
        return false;
    };

    std::vector<IdentityChange> orphaning;
    for (IdentityChange& change : changes) {
        const std::string oldText = UnIDText(change.inFolder);
        for (const FolderPart& part : parts) {
            bool derives = false;
            for (const UnID& ancestor : part.ancestors)
                derives = derives || ancestor == change.inFolder;
            if (derives)
                change.users.push_back("'" + part.name + "' (derives from it)");
            else if (part.carriesCollection && EqualIgnoringCase(part.collGuid, oldText) &&
                     (part.ancestors.empty() || !isCarrier(part.ancestors[0])))
                change.users.push_back("'" + part.name + "' (names it in coll_guid)");
        }
        if (!change.users.empty())
            orphaning.push_back(std::move(change));
    }
    return orphaning;
}

std::string OrphaningRefusal(const IdentityChange& change)
{
    return change.sourceFile + ": the build would replace " + change.path + " with a part of another identity, and " +
           List(change.users) + " would lose the part they find by " + UnIDText(change.inFolder) +
           "; to keep the identity that is in the folder now, write: identity " + UnIDText(change.inFolder) +
           " (or give --allow-orphans to build anyway)";
}

std::string OrphaningWarning(const IdentityChange& change)
{
    return change.sourceFile + ": " + change.path + " was replaced with a part of another identity, " +
           UnIDText(change.built) + ", and " + List(change.users) + " lost the part they found by " +
           UnIDText(change.inFolder) + "; to give it back to them, build again with: identity " +
           UnIDText(change.inFolder);
}

} // namespace kvhost
