// The host's reading of library part files (.qbm), and what it does with a file it
// accepted: writing it back, handing its parameters out as ParamRecord lists and
// taking them back, and showing it as a readable source.
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "korvan/sdk/FourCC.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/part/ParamRecords.h"
#include "kvhost/part/PartSource.h"

namespace {

constexpr const char kFileName[] = "fuzzed.qbm";

// A ParamRecord keeps descriptions of at most 255 characters; longer ones are cut.
bool RecordsKeepEverything(const kvhost::ParamSection& params)
{
    for (const kvhost::PartParam& param : params.params)
        if (param.description.size() >= sizeof(kvsdk::ParamRecord{}.description))
            return false;
    return true;
}

void CheckParameters(const kvhost::PartSection& section)
{
    std::string error;
    kvhost::ParamSection params;
    FUZZ_CHECK(kvhost::DecodeParamSection(section.content, &params, &error));  // the reader checked it

    // Encoding is canonical: what it writes decodes to parameters that encode the same.
    const std::vector<uint8_t> encoded = kvhost::EncodeParamSection(params);
    kvhost::ParamSection decoded;
    FUZZ_CHECK(kvhost::DecodeParamSection(encoded, &decoded, &error));
    FUZZ_CHECK(kvhost::EncodeParamSection(decoded) == encoded);

    // GetLibPartParams and BuildParamSection: the parameters travel through a record
    // list and come back as they were.
    int32_t count = 0;
    QBHandle list = kvhost::ParamsToRecords(params, &count);
    FUZZ_CHECK(list != nullptr);
    FUZZ_CHECK(size_t(count) == params.params.size());
    kvhost::ParamSection back;
    const bool taken = kvhost::RecordsToParams(list, params, &back, &error);
    kvhost::ReleaseParamRecords(&list);
    FUZZ_CHECK(list == nullptr);
    FUZZ_CHECK(taken);
    if (RecordsKeepEverything(params))
        FUZZ_CHECK(kvhost::EncodeParamSection(back) == encoded);
}

} // namespace

MIRELO_FUZZ_TARGET(LibPartFile)
{
    const std::vector<uint8_t> bytes(data, data + size);
    kvhost::LibPartFile part;
    std::string error;
    if (!kvhost::DecodeLibPartFile(bytes, kFileName, &part, &error)) {
        FUZZ_CHECK(error.rfind(std::string(kFileName) + ": ", 0) == 0);  // names the file
        return 0;
    }
    (void)part.ParentUnID();

    // What the host writes reads back, and writes again byte for byte.
    const std::vector<uint8_t> written = kvhost::EncodeLibPartFile(part);
    kvhost::LibPartFile again;
    FUZZ_CHECK(kvhost::DecodeLibPartFile(written, kFileName, &again, &error));
    FUZZ_CHECK(again.unID == part.unID);
    FUZZ_CHECK(again.Ancestors() == part.Ancestors());
    FUZZ_CHECK(kvhost::EncodeLibPartFile(again) == written);

    if (const kvhost::PartSection* params = part.Find(kvsdk::kSectParameters))
        CheckParameters(*params);

    // Its readable source builds the same file.
    const std::string printed = kvhost::PrintPartSource(part, "Teil");
    kvhost::LibPartFile rebuilt;
    FUZZ_CHECK(kvhost::ParsePartSource(printed, "printed.part", nullptr, &rebuilt, nullptr, &error));
    FUZZ_CHECK(kvhost::EncodeLibPartFile(rebuilt) == written);
    return 0;
}
