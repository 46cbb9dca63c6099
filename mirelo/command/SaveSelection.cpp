// Saving the selection as a component: the host saves the selection as a library
// part at the chosen location, and the add-on re-creates that part as a subtype of the
// chosen container subtype, with the container subtype's parameters and the saved
// part's own scripts.
#include <string>

#include "catalogue/CollMacroManager.h"
#include "catalogue/NestedCalls.h"
#include "frame/BoundedCopy.h"
#include "frame/Handles.h"
#include "frame/HostServices.h"
#include "frame/Strings.h"
#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/ResultCodes.h"
#include "kvplatform/IO.h"
#include "kvplatform/Memory.h"
#include "kvplatform/Texts.h"

namespace {

using namespace mirelo;
using kvsdk::LibPartRecord;
using kvsdk::ParamRecord;
using kvsdk::SectionHeader;

SectionHeader Header(uint32_t sectType)
{
    SectionHeader header;
    BNClear(&header, sizeof header);
    header.sectType = sectType;
    return header;
}

bool ReadScript(int32_t index, uint32_t sectType, CHandleHolder& script)
{
    SectionHeader header = Header(sectType);
    QBHandle text = nullptr;
    const bool delivered = host::GetLibPartSection(index, &header, &text) == 0;
    if (delivered)
        TerminateHandleText(text);
    script.Reset(text);
    return delivered && script;  // memory short: the script cannot be carried over
}

bool NameIs(const ParamRecord& record, int cachedName)
{
    return CHCompareTexts(record.name, -1, GetCachedString(cachedName), -1, kCHIgnoreCase, 0) == 0;
}

// A size goes only into a length: any other kind holds its value (a text, perhaps in
// a handle) where a real would overwrite it.
bool IsLength(const ParamRecord& record)
{
    return record.valueKind == kvsdk::kValueReal;
}

// Empties a text value, whichever way the list holds it.
void EmptyText(ParamRecord& record)
{
    if (record.valueKind == kvsdk::kValueHandle) {
        BMKillHandle(&record.value.handle);
        record.valueKind = kvsdk::kValueText;
    }
    record.value.text[0] = '\0';
}

// Asks the host to save the selection at `location` as a library part.
int32_t AskHostToSave(IO::Location* location)
{
    kvsdk::SaveRequest request;
    BNClear(&request, sizeof request);
    request.type = 17;
    request.location = location;
    kvsdk::SaveOptions options;
    BNClear(&options, sizeof options);
    options.mode = 0;
    options.option1 = options.option2 = options.option3 = 1;
    return host::FileRequest(kvsdk::kOpSaveFile, reinterpret_cast<intptr_t>(&request),
                             reinterpret_cast<intptr_t>(&options));
}

// The record of the part the host stored at `location`, found by its file name. A name
// cut to fit would find some other part.
bool FindStoredPart(const IO::Location& location, LibPartRecord* record)
{
    const std::string fileName = FileNameOf(location);
    BNClear(record, sizeof *record);
    if (!FitsText(record->fileName, fileName.c_str()))
        return false;
    CopyText(record->fileName, fileName.c_str());
    return host::SearchLibPart(record) == 0;
}

// What the component keeps of the saved part's size: its a and b, and its 'ZZYZX' when
// that is a length of its own.
struct SavedSize {
    double a = 0, b = 0, zzyzx = 0;
    bool haveZzyzx = false;
};

bool ReadSavedSize(int32_t partIndex, SavedSize* size)
{
    int32_t count = 0;
    OwnedParamList saved;
    if (host::GetLibPartParams(partIndex, &size->a, &size->b, &count, &saved.handle) != 0)
        return false;
    if (!saved.handle)
        return true;
    const int32_t n = ParamRecordCount(saved.handle, count);
    for (int32_t i = 0; i < n; ++i) {
        const ParamRecord& param = ParamRecords(saved.handle)[i];
        if (NameIs(param, kCachedZzyzx) && IsLength(param)) {
            size->zzyzx = param.value.real;
            size->haveZzyzx = true;
            break;
        }
    }
    return true;
}

// Adds the container subtype's parameters as the new part's parameter section, with the
// saved part's size and without a collection macro of the component's own.
bool AddContainerParams(LibPartRecord* record, int32_t containerIndex, const SavedSize& size)
{
    double containerA = 0, containerB = 0;
    int32_t count = 0;
    OwnedParamList params;
    if (host::GetLibPartParams(containerIndex, &containerA, &containerB, &count, &params.handle) != 0 ||
        params.handle == nullptr)
        return false;
    const int32_t n = ParamRecordCount(params.handle, count);
    for (int32_t i = 0; i < n; ++i) {
        ParamRecord& param = ParamRecords(params.handle)[i];
        if (NameIs(param, kCachedZzyzx)) {
            // without a value of its own, or not a length, the container's stays
            if (size.haveZzyzx && IsLength(param))
                param.value.real = size.zzyzx;
        } else if (NameIs(param, kCachedCollGuid) || NameIs(param, kCachedCollName)) {
            EmptyText(param);
        }
    }
    QBHandle section = nullptr;
    host::BuildParamSection(record, params.handle, size.a, size.b, &section);
    const CHandleHolder built(section);
    if (!built)
        return false;
    SectionHeader header = Header(kvsdk::kSectParameters);
    return host::AddLibPartSection(&header, built.Get()) == 0;
}

bool AddScripts(const CHandleHolder& script2D, const CHandleHolder& script3D)
{
    SectionHeader header2D = Header(kvsdk::kSect2DScript);
    SectionHeader header3D = Header(kvsdk::kSect3DScript);
    return host::AddLibPartSection(&header2D, script2D.Get()) == 0 &&
           host::AddLibPartSection(&header3D, script3D.Get()) == 0;
}

} // namespace

CCollMacroManager::SaveResult CCollMacroManager::SaveSelectionAsComponent(IO::Location* location, int32_t index,
                                                                       char* nameBuffer)
{
    // A catalogue index from a popup without entries must not reach past the catalogue,
    // nor choose an entry the last refresh could not complete: its collection macro
    // would be written without the members it missed.
    if (index < 0 || index >= containerCount || !collMacros[uint32_t(index)].valid)
        return kSaveFailed;
    try {
        int32_t stored = 0;
        {
            const CSaveInProgress saving(*this);
            stored = AskHostToSave(location);
        }
        // A save the host did not store (a session that writes nothing, a file it
        // cannot write) leaves at most the old part at the location, which must not be
        // taken for the selection.
        if (stored == kvsdk::kErrWriteFailed)
            return kNotStored;

        LibPartRecord record;
        if (!FindStoredPart(*location, &record))
            return kSaveFailed;
        const CRecordLocation savedLocation(record);

        CHandleHolder script2D, script3D;
        if (!ReadScript(record.index, kvsdk::kSect2DScript, script2D) ||
            !ReadScript(record.index, kvsdk::kSect3DScript, script3D))
            return kSaveFailed;

        const SCollMacroId& container = collMacros[uint32_t(index)];
        CopyText(record.parentUnID, container.subtypeUnID);
        record.fileName[35] = '\0';  // the host re-creates at most 35 characters of it

        // From here on the save ends before FinishLibPart, leaving the part as 'SAVE'
        // wrote it, when anything the component is made of cannot be carried over: the
        // saved part's parameters and scripts, or the container subtype's parameters
        // and their section. A component without them would replace the saved part
        // with no size at all, or with none of its container subtype's parameters.
        host::ApplicationRequest(kvsdk::kOpOverwriteLibPart, 1, 0);
        host::CreateLibPart(&record);
        DeleteLocation(record);

        SavedSize size;
        if (!ReadSavedSize(record.index, &size) || !AddContainerParams(&record, container.subtypeIndex, size) ||
            !AddScripts(script2D, script3D))
            return kSaveFailed;

        CopyText(nameBuffer, 32, record.fileName);
        if (host::FinishLibPart(&record) != 0)
            return kSaveFailed;
        libraryModified = true;
        return kSaved;  // savedLocation deletes whatever location FinishLibPart left
    } catch (...) {
        return kSaveFailed;
    }
}
