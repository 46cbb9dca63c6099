// The host's part source parser: parsing and building a readable library part source,
// printing the part it built back to a source, and the build's checks of it.
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/part/PartSource.h"
#include "kvhost/part/SourceChecks.h"

namespace {

constexpr const char kFileName[] = "fuzzed.part";

// The parts the seeds name.
bool ResolveKnownParts(const std::string& name, kvhost::UnID* unID)
{
    struct Known {
        const char* name;
        const char* unID;
    };
    static const Known kKnown[] = {
        {"Mirelo-Vorlage", "{45237781-4C89-5F9A-C9F8-D642AEB5EA59}-{329AE227-2DB2-856A-01CD-F242AEE7B026}"},
        {"Schrank-Makro", "{11111111-2222-3333-4444-555555555555}-{66666666-7777-8888-9999-AAAAAAAAAAAA}"},
        {"Regale-Sammlung", "{18758A1D-D862-A9A5-2A31-D223571A0B95}-{FD7C52AB-9B05-C607-29BE-7AECA87C27F0}"},
        {"Regal-Container", "{7E702BD3-EAF8-3090-174D-370A847AE8AF}-{7A3806D6-851C-8BA9-26EF-625DA49567D3}"},
    };
    for (const Known& known : kKnown)
        if (name == known.name)
            return kvhost::ParseUnIDText(known.unID, unID);
    return false;
}

} // namespace

MIRELO_FUZZ_TARGET(PartSource)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    kvhost::LibPartFile part;
    std::string name;
    std::string error;
    if (!kvhost::ParsePartSource(text, kFileName, ResolveKnownParts, &part, &name, &error)) {
        FUZZ_CHECK(error.rfind(kFileName, 0) == 0);  // names the source
        return 0;
    }
    std::string fault;
    FUZZ_CHECK(kvhost::CheckPartName(name, &fault));

    // What builds is a library part file that reads.
    const std::vector<uint8_t> bytes = kvhost::EncodeLibPartFile(part);
    kvhost::LibPartFile read;
    FUZZ_CHECK(kvhost::DecodeLibPartFile(bytes, "built.qbm", &read, &error));

    // Printing and building again gives the same file.
    const std::string printed = kvhost::PrintPartSource(part, name);
    kvhost::LibPartFile rebuilt;
    std::string rebuiltName;
    FUZZ_CHECK(kvhost::ParsePartSource(printed, "printed.part", nullptr, &rebuilt, &rebuiltName, &error));
    FUZZ_CHECK(rebuiltName == name);
    FUZZ_CHECK(kvhost::EncodeLibPartFile(rebuilt) == bytes);

    // Every warning of the build's checks names the source.
    kvhost::PartSource source;
    FUZZ_CHECK(kvhost::ParsePartSource(text, kFileName, &source, &error));
    for (const std::string& warning : kvhost::CollectionMacroWarnings({source}))
        FUZZ_CHECK(warning.rfind(kFileName, 0) == 0);
    return 0;
}
