// UpdateLibPartSection: one section of a part's file written again.
#include "services/Services.h"

#include "kvhost/library/NewPartContent.h"
#include "kvhost/part/LibPartFile.h"
#include "kvplatform/Texts.h"
#include "services/HandleContent.h"
#include "services/PartWriting.h"
#include "services/Serve.h"

namespace kvhost::services {

int32_t UpdateLibPartSection(int32_t token, int32_t index, SectionHeader* header, QBHandle content)
{
    return Serve(token, kSlotUpdateLibPartSection, [&](Host& host) -> int32_t {
        if (header == nullptr || header->sectType == 0 || content == nullptr)
            return kErrBadParameter;
        const LibraryPart* part = host.Library().Get(index);
        if (part == nullptr)
            return kErrNotFound;
        if (!part->HasFile())
            return RefuseWrite(host, CHCp1252ToUtf8(part->fileName) + ": has no file of its own", kErrWriteFailed);
        std::string path = part->path;

        // The file as it is now on disk (in a dry run, as last written), so that nothing
        // else in it changes; the write refuses it when that is no longer the file the
        // session read.
        LibPartFile file;
        std::string error;
        if (!ReadPartFileToUpdate(host, path, &file, &error))
            return RefuseWrite(host, error, kErrWriteFailed);
        PartSection section = MakeSection(header->sectType, HandleBytes(content));
        if (const PartSection* old = file.Find(section.code)) {
            section.version = old->version;
            section.tailWord = old->tailWord;
        }
        file.Put(std::move(section));
        return WriteLibraryPart(host, path, file, nullptr);
    });
}

} // namespace kvhost::services
