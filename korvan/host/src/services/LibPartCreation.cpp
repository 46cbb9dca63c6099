// CreateLibPart, AddLibPartSection and FinishLibPart: one transaction that writes a
// new library part file. Until FinishLibPart the library still holds the old part.
#include "services/Services.h"

#include "kvhost/library/NewPartContent.h"
#include "services/HandleContent.h"
#include "services/PartWriting.h"
#include "services/RecordFill.h"
#include "services/Serve.h"

namespace kvhost::services {

namespace {

// The record's text, else the one CreateLibPart was given.
std::string Latest(const char* recordText, size_t size, const std::string& atCreation)
{
    // A null recordText means FinishLibPart was called without a record. Null and blank fields
    // both fall back to the creation text, so a record cannot clear an ID given earlier.
    std::string text = recordText ? FieldText(recordText, size) : std::string();
    return text.empty() ? atCreation : text;
}

// The parent first, then the parent's own ancestors when the parent is loaded.
std::vector<UnID> AncestryUnder(const LoadedLibrary& library, const UnID& parent)
{
    // A parent P whose own ancestors are Q and R gives P, Q, R; a parent that is not loaded gives
    // P alone.
    std::vector<UnID> ancestors{parent};
    if (const LibraryPart* part = library.Get(library.FindByUnID(parent))) {
        for (const UnID& further : part->file.Ancestors())
            ancestors.push_back(further);
    }
    return ancestors;
}

} // namespace

int32_t CreateLibPart(int32_t token, LibPartRecord* rec)
{
    return Serve(token, kSlotCreateLibPart, [&](Host& host) -> int32_t {
        if (rec == nullptr)
            return kErrBadParameter;
        std::string path = PartPathOf(host, rec->location);
        if (path.empty())
            return kErrBadParameter;
        // Both IDs are kept as raw text. A malformed one is accepted here and reported by
        // FinishLibPart, when it is parsed.
        host.Transaction().Begin(path, FieldText(rec->unID), FieldText(rec->parentUnID));
        return kNoError;
    });
}

int32_t AddLibPartSection(int32_t token, SectionHeader* header, QBHandle content)
{
    return Serve(token, kSlotAddLibPartSection, [&](Host& host) -> int32_t {
        if (!host.Transaction().IsOpen())
            return kErrNoTransaction;
        if (header == nullptr || header->sectType == 0 || content == nullptr)
            return kErrBadParameter;
        // The content bytes go into the transaction, not to disk. A second section with the same
        // type replaces the first and keeps its position.
        host.Transaction().Add(MakeSection(header->sectType, HandleBytes(content)));
        return kNoError;
    });
}

int32_t FinishLibPart(int32_t token, LibPartRecord* rec)
{
    return Serve(token, kSlotFinishLibPart, [&](Host& host) -> int32_t {
        if (!host.Transaction().IsOpen())
            return kErrNoTransaction;
        // Take closes the transaction before anything is checked, so a refusal below ends it as
        // well. A retry has to start again at CreateLibPart and add its sections anew.
        PartTransaction::Content content = host.Transaction().Take();

        std::string unIDText = Latest(rec ? rec->unID : nullptr, kUnIDLen, content.unID);
        std::string parentText = Latest(rec ? rec->parentUnID : nullptr, kUnIDLen, content.parentUnID);
        // The fresh ID stays only when neither the record nor CreateLibPart gave one; otherwise
        // parsing overwrites it.
        UnID id = NewUnID();
        if (!unIDText.empty() && !ParseUnIDText(unIDText, &id))
            return kErrBadParameter;
        std::vector<UnID> ancestors;
        if (!parentText.empty()) {
            UnID parent;
            if (!ParseUnIDText(parentText, &parent))
                return kErrBadParameter;
            ancestors = AncestryUnder(host.Library(), parent);
        }

        // The skeleton gets the ancestry first, and the loop then puts the collected sections in.
        // Letting an ancestry section through would set the caller's bytes against the parent
        // worked out above.
        LibPartFile file = NewPartSkeleton(id, ancestors);
        for (PartSection& section : content.sections) {
            if (section.code != kSectAncestry)  // the ancestry follows the record's parent
                file.Put(std::move(section));
        }
        int32_t index = 0;
        int32_t result = WriteLibraryPart(host, content.path, file, &index);
        // The record learns its index only after a successful write; on failure its old index
        // stays.
        if (result == kNoError && rec)
            rec->index = index;
        return result;
    });
}

} // namespace kvhost::services
