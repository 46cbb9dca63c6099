// A library part described in a test, built into a real part file.
//
//     kvtest::PartSpec("Regale/Regal-Container.qbm")
//         .Parent(kvtest::TemplateUnID())
//         .TemplateParams(macroUnIDText, "Regale-Sammlung.qbm")
//         .Script(kvsdk::kSect2DScript, "rect2 0, 0, A, B\n");
//
// The path is relative to the library folder (UTF-8, "/" between folders). Texts are
// Windows-1252. Without Identity the part gets a fresh one; without Parent it has no
// ancestors. Parameters keep the order in which they are added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace kvtest {

class PartSpec {
public:
    explicit PartSpec(std::string relativePath);

    PartSpec& Identity(const kvhost::UnID& id);
    // The parent, followed by further ancestors if given.
    PartSpec& Parent(const kvhost::UnID& parent, std::vector<kvhost::UnID> further = {});
    PartSpec& Length(const std::string& name, double value, const std::string& description = "");
    PartSpec& Text(const std::string& name, const std::string& value, const std::string& description = "");
    PartSpec& Flag(const std::string& name, bool on, const std::string& description = "");
    // The six parameters of the add-on's template, coll_guid and coll_name set.
    PartSpec& TemplateParams(const std::string& collGuid, const std::string& collName);
    PartSpec& Script(uint32_t code, const std::string& text);

    const std::string& RelativePath() const { return path_; }
    const kvhost::UnID& Id() const { return id_; }
    std::string UnIDText() const { return kvhost::UnIDText(id_); }
    kvhost::LibPartFile Build() const;

private:
    std::string path_;
    kvhost::UnID id_;
    std::vector<kvhost::UnID> ancestors_;
    std::vector<kvhost::PartParam> params_;
    std::vector<kvhost::PartSection> scripts_;
};

} // namespace kvtest
