// Finding the container subtypes: the direct subtypes of the add-on's template whose
// coll_guid and coll_name name an existing collection macro.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "catalogue/CollMacroManager.h"
#include "catalogue/LibPartRecords.h"
#include "catalogue/PartRoles.h"
#include "frame/BoundedCopy.h"
#include "frame/Handles.h"
#include "frame/HostServices.h"
#include "frame/Strings.h"
#include "kvplatform/Debug.h"
#include "kvplatform/Texts.h"

using namespace mirelo;

namespace {

bool SameUnID(const char* a, const char* b)
{
    return CHCompareASCII(a, b, kCHExact) == 0;
}

// Starts a subtype search for `parent` from library index `start`.
void PrepareSubtypeSearch(kvsdk::LibPartRecord& record, const char* parent, int32_t start)
{
    ClearRecord(record);
    CopyText(record.parentUnID, parent);
    record.index = start;
}

// What the walk over a container subtype's parameters found.
struct CollParams {
    bool guidSeen = false;
    bool guidEmpty = false;
    bool nameSeen = false;
    bool nameEmpty = false;
    bool usable = false;
    bool tooLong = false;  // a value does not fit its field; the part cannot name its macro

    bool NameACollMacro() const
    {
        return guidSeen && nameSeen && !guidEmpty && !nameEmpty && !tooLong;
    }

    // Why the parameters name no collection macro, for the debug line.
    const char* Fault() const
    {
        if (!guidSeen || !nameSeen)
            return !guidSeen ? "it has no parameter coll_guid" : "it has no parameter coll_name";
        if (guidEmpty || nameEmpty)
            return guidEmpty ? "its coll_guid is empty" : "its coll_name is empty";
        return "its coll_guid is longer than 127 or its coll_name longer than 31 characters";
    }
};

// The debug line for a direct subtype of the template that is not a component type.
void PassOverContainer(const kvsdk::LibPartRecord& part, const char* why)
{
    DBPrintf("Mirelo: container subtype \"%s\" (#%d) passed over: %s\n", part.name, part.index, why);
}

bool ParamNamed(const kvsdk::ParamRecord& param, const char* name)
{
    return CHCompareTexts(param.name, FieldTextLength(param.name), name, -1, kCHIgnoreCase, 0) == 0;
}

// Takes a text value into `field`. A value held in a handle (longer than the value area)
// or longer than the field is not taken and marks the walk; returns false for an empty
// value.
template <size_t N>
bool TakeValue(const kvsdk::ParamRecord& param, char (&field)[N], CollParams& found)
{
    if (param.valueKind == kvsdk::kValueHandle) {
        found.tooLong = true;
        return true;
    }
    const size_t length = strnlen(param.value.text, sizeof param.value.text);
    if (length == 0)
        return false;
    if (length >= N)
        found.tooLong = true;
    else
        CopyText(field, param.value.text);
    return true;
}

// Walks the parameter list for coll_guid and coll_name, filling the entry's two fields.
CollParams WalkCollParams(QBHandle list, int32_t count, SCollMacroId& entry)
{
    const char* guidName = GetCachedString(kCachedCollGuid);
    const char* nameName = GetCachedString(kCachedCollName);
    CollParams found;
    const int32_t records = ParamRecordCount(list, count);
    for (int32_t i = 0; i < records; ++i) {
        const kvsdk::ParamRecord& param = ParamRecords(list)[i];
        if (ParamNamed(param, guidName)) {
            if (!TakeValue(param, entry.collGuid, found))
                found.guidEmpty = true;
            found.guidSeen = true;
        } else if (ParamNamed(param, nameName)) {
            found.nameSeen = true;
            if (!TakeValue(param, entry.collName, found))
                found.nameEmpty = true;
            else if (!found.guidEmpty)
                found.usable = true;
            if (found.guidSeen)
                break;
        }
    }
    return found;
}

// The debug line for a container subtype whose collection macro is more than one file.
void PassOverTwinnedMacro(const kvsdk::LibPartRecord& part, const std::vector<std::string>& files)
{
    std::string named;
    for (const std::string& file : files)
        named += (named.empty() ? "\"" : ", \"") + file + "\"";
    DBPrintf("Mirelo: container subtype \"%s\" (#%d) passed over: its coll_guid names %u files, %s; "
             "the add-on does not choose between them\n",
             part.name, part.index, unsigned(files.size()), named.c_str());
}

// Fills `entry` from library part `index` when it names an existing collection macro.
bool ReadContainer(int32_t index, const char* templateUnID, SCollMacroId& entry,
                   std::vector<std::string>& twinnedMacros)
{
    kvsdk::LibPartRecord part;
    bool failed = false;
    if (!ReadPartWithFile(index, part, failed)) {
        if (failed)
            DBPrintf("Mirelo: container subtype #%d passed over: the host cannot report it\n", index);
        else
            PassOverContainer(part, "it has no file in a library folder");
        return false;
    }

    double a = 0;
    double b = 0;
    int32_t count = 0;
    CollParams found;
    {
        OwnedParamList params;
        if (host::GetLibPartParams(index, &a, &b, &count, &params.handle) != 0) {
            PassOverContainer(part, "its parameters cannot be read");
            return false;
        }
        if (params.handle != nullptr)
            found = WalkCollParams(params.handle, count, entry);
    }
    if (!found.NameACollMacro()) {
        PassOverContainer(part, found.Fault());
        return false;
    }

    kvsdk::LibPartRecord macro;
    if (SearchByUnID(entry.collGuid, macro) != 0) {
        PassOverContainer(part, "its coll_guid names no loaded part");
        return false;
    }
    // Two files of one identity (a copy, a hard link) are not told apart by a search:
    // neither is written, and both stay protected as the collection macro they may be.
    try {
        const std::vector<std::string> files = FilesOfOneIdentity(entry.collGuid, macro.index);
        if (!files.empty()) {
            twinnedMacros.emplace_back(entry.collGuid);
            PassOverTwinnedMacro(part, files);
            return false;
        }
    } catch (const std::bad_alloc&) {
        PassOverContainer(part, "memory is short");
        return false;
    }
    if (CHCompareTexts(entry.collName, -1, macro.fileName, -1, kCHIgnoreCase, 0) != 0) {
        DBPrintf("Mirelo: container subtype \"%s\" (#%d) passed over: its coll_name \"%s\" is not "
                 "the file name \"%s\" of the part its coll_guid names\n",
                 part.name, index, entry.collName, macro.fileName);
        return false;
    }
    if (const char* kind = PartNeverWritten(macro, templateUnID)) {
        DBPrintf("Mirelo: container subtype \"%s\" (#%d) passed over: its coll_guid names %s, \"%s\", "
                 "not a collection macro; the add-on never writes into it\n",
                 part.name, index, kind, macro.fileName);
        return false;
    }

    entry.valid = found.usable;
    CopyText(entry.subtypeUnID, part.unID);
    CopyText(entry.typeName, part.name);
    entry.subtypeIndex = index;
    // Subtypes that name one macro are told by the part the host found, since the
    // host reads a unique ID in either letter case.
    entry.collIndex = macro.index;
    return true;
}

} // namespace

int32_t FindNextSubtype(const char* parentUnID, int32_t start, bool* failed)
{
    bool unanswered = false;
    if (failed == nullptr)
        failed = &unanswered;
    *failed = false;
    int32_t count = 0;
    if (host::GetLibPartCount(&count) != 0) {
        *failed = true;
        return 0;
    }
    if (start > count)
        return 0;
    kvsdk::LibPartRecord record;
    PrepareSubtypeSearch(record, parentUnID, start);
    for (;;) {
        // Any result but 0 ends the search, whatever code a host gives for it. The
        // request is put once more first, so that a one-off failure is not taken for
        // the end and the subtypes after it for missing.
        const kvsdk::LibPartRecord request = record;
        if (host::SearchLibPart(&record) != 0) {
            DeleteLocation(record);
            record = request;
            if (host::SearchLibPart(&record) != 0) {
                DeleteLocation(record);
                return 0;
            }
        }
        DeleteLocation(record);
        EndRecordTexts(record);
        if (record.index > count)
            return 0;
        if (!SameUnID(record.parentUnID, parentUnID)) {
            // A part further down the line of descent: search on after it.
            if (record.index >= count)
                return 0;
            PrepareSubtypeSearch(record, parentUnID, record.index + 1);
            continue;
        }
        if (!SameUnID(record.unID, parentUnID))
            return record.index;
        // The host reported the parent itself; the same request moves past it.
    }
}

int16_t CCollMacroManager::ScanContainers()
{
    collMacros.Clear();
    containerCount = 0;
    parentEntries.clear();
    twinnedMacros.clear();

    int32_t count = 0;
    if (host::GetLibPartCount(&count) != 0 || count < 1)
        return 0;
    char templateUnID[kvsdk::kUnIDLen] = {};
    if (!GetTemplateUnID(templateUnID))
        return 0;

    int32_t last = 0;
    int32_t start = 0;
    for (;;) {
        const int32_t index = FindNextSubtype(templateUnID, start);
        if (index > count || index <= last)
            break;
        start = index + 1;
        last = index;
        SCollMacroId entry;
        if (!ReadContainer(index, templateUnID, entry, twinnedMacros))
            continue;
        if (collMacros.Append(entry)) {
            ++containerCount;
            if (entry.valid)
                DBPrintf("Mirelo: container subtype \"%s\" (#%d) offered: its collection macro \"%s\" (#%d)\n",
                         entry.typeName, index, entry.collName, entry.collIndex);
        } else
            DBPrintf("Mirelo: container subtype \"%s\" (#%d) passed over: memory is short\n", entry.typeName,
                     index);
    }
    return int16_t(containerCount);
}
