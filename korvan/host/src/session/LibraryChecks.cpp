#include "kvhost/session/LibraryChecks.h"

#include "kvhost/part/FileNames.h"
#include "kvhost/part/PartSource.h"
#include "kvhost/part/SourceChecks.h"
#include "kvplatform/Texts.h"

namespace kvhost {

std::vector<std::string> LibraryCheckFindings(const Host& host)
{
    // The printed form parses back to the part's source, so the checks read a part file
    // as they read the source it was built from.
    std::vector<PartSource> sources;
    std::vector<std::string> unchecked;
    const LoadedLibrary& library = host.Library();
    for (int32_t index = 1; index <= library.Count(); ++index) {
        const LibraryPart* part = library.Get(index);
        if (part == nullptr || !part->HasFile())
            continue;
        // A part a dry run wrote is checked as it is on disk; one it added is not there.
        const LibPartFile* file = &part->file;
        if (const auto kept = host.KeptWrites().find(part->path); kept != host.KeptWrites().end()) {
            if (!kept->second.before)
                continue;
            file = &*kept->second.before;
        }
        PartSource source;
        std::string error;
        if (ParsePartSource(PrintPartSource(*file, CHCp1252ToUtf8(part->Name())),
                            PrintableName(part->path) + " (as `korvan part show` prints it)", &source, &error))
            sources.push_back(std::move(source));
        else
            unchecked.push_back(error + ": the part was not checked");
    }
    std::vector<std::string> findings = CollectionMacroWarnings(sources);
    findings.insert(findings.end(), unchecked.begin(), unchecked.end());
    return findings;
}

} // namespace kvhost
