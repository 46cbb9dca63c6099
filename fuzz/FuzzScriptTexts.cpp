// The add-on's script text operations on arbitrary script texts and names: reading the
// call template between the markers, replacing quoted strings, building the call block
// and the value list, the header comment, and the test whether a section holds a text.
//
// An input is a flags byte, then texts separated by zero bytes: the script (a section's
// content), a name, and the file names of up to kMostMembers members.
//   flags bit 0   the section ends with a zero byte, as the update makes sure it does;
//                 clear: the section is the bare bytes the host handed out
//   flags bit 1   members are raw records: their fields hold the name's bytes unended
//   flags 4 - 7   spare room of the quoted string replacement's area, 16 bytes a step
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "catalogue/CollMacroManager.h"
#include "frame/AddOnState.h"
#include "frame/Handles.h"
#include "kvplatform/Memory.h"
#include "kvplatform/Resources.h"
#include "kvplatform/TestHooks.h"
#include "resources/ResourceModule.h"
#include "scripts/TextBlocks.h"
#include "AddOnResources.h"

namespace {

using Members = TypVektor<LibPartMainData, StdAllokator>;
using mirelo::scripts::kTemplateAreaLen;

constexpr size_t kMostMembers = 64;

struct Input {
    bool terminated = false;
    bool rawMembers = false;
    int32_t spareRoom = 0;
    std::string script;
    std::string name;
    std::vector<std::string> members;
};

Input Split(const uint8_t* data, size_t size)
{
    Input input;
    if (size == 0)
        return input;
    input.terminated = (data[0] & 1) != 0;
    input.rawMembers = (data[0] & 2) != 0;
    input.spareRoom = (data[0] >> 4) * 16;
    std::vector<std::string> texts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back() += char(data[i]);
    }
    input.script = texts[0];
    if (texts.size() > 1)
        input.name = texts[1];
    for (size_t i = 2; i < texts.size() && input.members.size() < kMostMembers; ++i)
        input.members.push_back(texts[i]);
    return input;
}

void RegisterResources()
{
    FUZZ_CHECK(kvtest::RegisterAddOnResources());
}

bool EndsWithin(const char* area, size_t size) { return std::memchr(area, 0, size) != nullptr; }

// A section text as the host hands it out.
QBHandle Section(const Input& input)
{
    QBHandle section = BMAllocateHandle(BMSize(input.script.size()), 0);
    FUZZ_CHECK(section != nullptr);
    std::memcpy(*section, input.script.data(), input.script.size());
    if (input.terminated)
        mirelo::TerminateHandleText(section);
    return section;
}

void AddMembers(const Input& input, Members* members)
{
    for (const std::string& name : input.members) {
        LibPartMainData member{};
        if (input.rawMembers) {
            member.libIndex = int32_t(members->Count() + 1);
            std::memcpy(member.fileName, name.data(), std::min(name.size(), sizeof member.fileName));
            std::memcpy(member.shortName, name.data(), std::min(name.size(), sizeof member.shortName));
        } else {
            member.Set(int32_t(members->Count() + 1), name.c_str());
        }
        FUZZ_CHECK(members->Append(member));
    }
}

// A block built for the section: ended, and asked about as the update asks.
void CheckBlock(CCollMacroManager& manager, char* block, QBHandle section)
{
    FUZZ_CHECK(block != nullptr);
    (void)manager.SectionLacksText(block, section);
    BMKillPtr(&block);
}

void ReplaceInArea(CCollMacroManager& manager, const Input& input, const char* text)
{
    const int32_t size = int32_t(std::strlen(text)) + 1 + input.spareRoom;
    std::vector<char> area(size_t(size), '\0');
    std::memcpy(area.data(), text, std::strlen(text));
    const std::string before(area.data());
    manager.ReplaceQuotedStrings(area.data(), size, input.name.c_str());
    FUZZ_CHECK(EndsWithin(area.data(), area.size()));
    // Only what stands between the quotes changes.
    if (input.name.find('"') == std::string::npos)
        FUZZ_CHECK(std::count(before.begin(), before.end(), '"') ==
                   std::count(area.data(), area.data() + std::strlen(area.data()), '"'));
}

} // namespace

MIRELO_FUZZ_TARGET(ScriptTexts)
{
    RegisterResources();
    const Input input = Split(data, size);
    const int64_t liveBlocks = KVMemLiveBlocks();
    {
        const mirelo::CActiveAddOnResources resources;
        CCollMacroManager manager;
        mirelo::CHandleHolder section(Section(input));

        mirelo::scripts::CTextBlock markerBlock;
        char callTemplate[kTemplateAreaLen] = {};
        manager.ExtractMacroCall(markerBlock, callTemplate, section.Get());
        FUZZ_CHECK(EndsWithin(callTemplate, sizeof callTemplate));

        Members members(10, 10);
        AddMembers(input, &members);
        CheckBlock(manager, manager.BuildMacroCallBlock(callTemplate, members), section.Get());
        CheckBlock(manager, manager.BuildValueList(members), section.Get());

        // The script itself as a call template, cut to the template's area.
        char scriptTemplate[kTemplateAreaLen] = {};
        std::memcpy(scriptTemplate, input.script.data(), std::min(input.script.size(), sizeof scriptTemplate - 1));
        CheckBlock(manager, manager.BuildMacroCallBlock(scriptTemplate, members), section.Get());

        ReplaceInArea(manager, input, callTemplate);
        ReplaceInArea(manager, input, input.script.c_str());

        char header[mirelo::scripts::kHeaderAreaLen] = {};
        manager.BuildHeaderComment(header, input.name.c_str());
        FUZZ_CHECK(EndsWithin(header, sizeof header));
        (void)manager.SectionLacksText(header, section.Get());
        (void)manager.SectionLacksText(input.name.c_str(), section.Get());
        (void)manager.SectionLacksText(markerBlock.Get(), section.Get());
    }
    FUZZ_CHECK(KVMemLiveBlocks() == liveBlocks);  // every block and handle given back
    return 0;
}
