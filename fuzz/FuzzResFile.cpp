// The platform's reading of compiled resource files (.res), and what reads the
// resources of a registered one: its string lists and the embedded file list that
// the host's loader takes from an add-on.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "kvhost/loader/AddOnLoader.h"
#include "kvplatform/Resources.h"

namespace {

// Every string of a string list, through the same call the add-on uses.
void ReadStringList(RSModuleId module, uint16_t number)
{
    // A string is copied whole, and none is longer than its list: the one the call
    // finds, the first of its number in any language.
    const RSResource* list = RSFindResource(module, RSType::Named("STRS"), number);
    FUZZ_CHECK(list != nullptr);
    std::vector<char> buffer(size_t(list->size) + 1);
    constexpr int16_t kMostStrings = 512;  // enough to pass the end of any seed's list
    for (int16_t index = 1; index <= kMostStrings; ++index) {
        if (!RSGetIndString(buffer.data(), int16_t(number), index, int16_t(module), 0))
            break;
        FUZZ_CHECK(std::memchr(buffer.data(), 0, buffer.size()) != nullptr);
    }
}

} // namespace

MIRELO_FUZZ_TARGET(ResFile)
{
    std::vector<RSResource> resources;
    std::string error;
    if (!RSParseResFile(data, uint32_t(size), &resources, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const RSResource& resource : resources) {
        FUZZ_CHECK(resource.data >= data);
        FUZZ_CHECK(resource.size <= size - size_t(resource.data - data));
    }

    const RSResFile resFile{data, uint32_t(size), "fuzzed"};
    const RSModuleId module = RSAddResFileModule(&resFile);
    FUZZ_CHECK(module != kRSNoModule);  // what parses registers
    for (const RSResource& resource : resources)
        if (resource.type.name == "STRS" && resource.nameText.empty())
            ReadStringList(module, resource.number);
    std::vector<kvhost::EmbeddedFile> files;
    if (!kvhost::ReadEmbeddedFiles(module, &files, &error))
        FUZZ_CHECK(!error.empty());
    RSRemoveModule(module);
    return 0;
}
