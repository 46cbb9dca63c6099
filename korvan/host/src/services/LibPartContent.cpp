// GetLibPartParams, GetLibPartSection and BuildParamSection.
#include "services/Services.h"

#include "kvhost/library/NewPartContent.h"
#include "kvhost/text/TextFold.h"
#include "kvhost/part/ParamRecords.h"
#include "services/HandleContent.h"
#include "services/Serve.h"

namespace kvhost::services {

namespace {

// Kind and name must both match, so a parameter called A of another kind is passed over. The
// result points into the section's own vector: it can be written through, and holds only until
// params changes.
PartParam* FindLength(ParamSection& section, const char* name)
{
    for (PartParam& param : section.params) {
        if (param.Kind() == kParamLength && EqualIgnoringCase(param.name, name))
            return &param;
    }
    return nullptr;
}

// The part's parameters; an empty section when it has none. False when its 'PARD'
// cannot be read.
bool ReadParams(const LibraryPart& part, ParamSection* section)
{
    const PartSection* pard = part.file.Find(kSectParameters);
    if (pard == nullptr) {
        *section = ParamSection();
        return true;
    }
    std::string error;
    return DecodeParamSection(pard->content, section, &error);
}

} // namespace

// count and params are required, while a and b may each be null. A part without parameters gives
// kNoError with a null handle and a count of 0, so a caller has to test the handle as well as the
// code.
int32_t GetLibPartParams(int32_t token, int32_t index, double* a, double* b, int32_t* count,
                         QBHandle* params)
{
    return Serve(token, kSlotGetLibPartParams, [&](Host& host) -> int32_t {
        if (count == nullptr || params == nullptr)
            return kErrBadParameter;
        *params = nullptr;
        *count = 0;
        const LibraryPart* part = host.Library().Get(index);
        if (part == nullptr)
            return kErrNotFound;
        ParamSection section;
        if (!ReadParams(*part, &section))
            return kErrGeneral;
        // A and B are read from the decoded parameters, and a missing one gives 0.0, the same
        // answer as a stored length of zero.
        PartParam* paramA = FindLength(section, "A");
        PartParam* paramB = FindLength(section, "B");
        if (a)
            *a = paramA ? paramA->length : 0.0;
        if (b)
            *b = paramB ? paramB->length : 0.0;
        if (section.params.empty())
            return kNoError;  // nothing to list: no handle
        int32_t n = 0;
        // The count goes through a local, so a failed conversion leaves the caller with the null
        // handle and 0 set above.
        QBHandle list = ParamsToRecords(section, &n);
        if (list == nullptr)
            return kErrOutOfMemory;
        *count = n;
        *params = list;
        return kNoError;
    });
}

int32_t GetLibPartSection(int32_t token, int32_t index, SectionHeader* header, QBHandle* content)
{
    return Serve(token, kSlotGetLibPartSection, [&](Host& host) -> int32_t {
        if (header == nullptr || content == nullptr)
            return kErrBadParameter;
        *content = nullptr;
        const LibraryPart* part = host.Library().Get(index);
        if (part == nullptr)
            return kErrNotFound;
        // Noted before the section is looked up, so the journal also shows reads of sections the
        // part lacks. A read with an unknown index is not noted.
        host.Journal().sectionReads.push_back(SectionRead{host.Journal().NextSequence(), index});
        const PartSection* section = part->file.Find(header->sectType);
        if (section == nullptr)
            return kErrNotFound;
        *content = NewHandleWith(section->content);
        return *content ? kNoError : kErrOutOfMemory;
    });
}

int32_t BuildParamSection(int32_t token, LibPartRecord* rec, QBHandle params, double a, double b,
                          int32_t, QBHandle* content)
{
    return Serve(token, kSlotBuildParamSection, [&](Host& host) -> int32_t {
        if (params == nullptr || content == nullptr)
            return kErrBadParameter;
        *content = nullptr;
        // The section's layout words come from the record's part.
        ParamSection base;
        // Without a record, or with an index the library does not know, base stays a default
        // section and the build goes on.
        const LibraryPart* part = rec ? host.Library().Get(rec->index) : nullptr;
        // An unreadable section counts as none here, unlike in GetLibPartParams, which fails on
        // it. The reset keeps whatever a failed decode left behind out of the new section.
        if (part && !ReadParams(*part, &base))
            base = ParamSection();
        ParamSection built;
        std::string error;
        if (!RecordsToParams(params, base, &built, &error))
            return kErrBadParameter;
        // The arguments win over the records: a record list with A = 1.0 and an argument a = 0.6
        // encodes A as 0.6. A list without a length parameter of that name gets none added, and
        // the argument is dropped.
        if (PartParam* paramA = FindLength(built, "A"))
            paramA->length = a;
        if (PartParam* paramB = FindLength(built, "B"))
            paramB->length = b;
        *content = NewHandleWith(EncodeParamSection(built));
        return *content ? kNoError : kErrOutOfMemory;
    });
}

} // namespace kvhost::services
