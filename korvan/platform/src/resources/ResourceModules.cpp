// The registered resource modules and which one is active.
#include <memory>
#include <string>
#include <vector>

#include "kvplatform/Debug.h"
#include "kvplatform/Resources.h"
#include "kvplatform/Texts.h"
#include "resources/ResourceModules.h"

namespace kvplatform {
namespace {

// A .res file in memory; the resources point into it.
class ResFileSource : public ResourceSource {
public:
    explicit ResFileSource(std::vector<RSResource> resources) : resources_(std::move(resources)) {}

    const RSResource* Find(const RSType& type, uint16_t number, uint16_t language) override
    {
        // Image order decides: with kRSAnyLanguage the first record of that type and number is
        // returned. Named resources are passed over.
        for (const RSResource& resource : resources_)
            if (SameType(type, resource.type) && resource.nameText.empty() && resource.number == number &&
                (language == kRSAnyLanguage || resource.language == language))
                return &resource;
        return nullptr;
    }

    void ForEach(const std::function<void(const RSResource&)>& visit) override
    {
        for (const RSResource& resource : resources_)
            visit(resource);
    }

private:
    std::vector<RSResource> resources_;
};

struct Module {
    RSModuleId id = kRSNoModule;
    std::string name;
    std::unique_ptr<ResourceSource> source;
};

// The smallest valid resource file: the empty entry alone.
constexpr uint8_t kHostResFile[32] = {0, 0, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};

class Registry {
public:
    Registry()
    {
        std::vector<RSResource> none;
        RSParseResFile(kHostResFile, sizeof kHostResFile, &none, nullptr);
        hostId_ = Add(std::make_unique<ResFileSource>(std::move(none)), "Korvan");
        activeId_ = hostId_;
    }

    // Has no refusal of its own: a source is checked by whoever builds it, and each call gives out
    // a new id. Equal names are accepted.
    RSModuleId Add(std::unique_ptr<ResourceSource> source, std::string name)
    {
        auto module = std::make_unique<Module>();
        module->id = nextId_++;
        module->name = std::move(name);
        module->source = std::move(source);
        modules_.push_back(std::move(module));
        return modules_.back()->id;
    }

    void Remove(RSModuleId id)
    {
        if (id == hostId_)
            return;
        for (auto it = modules_.begin(); it != modules_.end(); ++it)
            if ((*it)->id == id) {
                modules_.erase(it);
                // Without this, kRSActiveModule would go on resolving to the removed id and find
                // nothing.
                if (activeId_ == id)
                    activeId_ = hostId_;
                return;
            }
    }

    ResourceSource* Find(RSModuleId id) const
    {
        // Resolved here once, so that RSFindResource and RSForEachResource both accept
        // kRSActiveModule as well as a real id.
        if (id == kRSActiveModule)
            id = activeId_;
        for (const auto& module : modules_)
            if (module->id == id)
                return module->source.get();
        return nullptr;
    }

    RSModuleId FindByName(const char* name) const
    {
        if (name != nullptr)
            for (const auto& module : modules_)
                if (module->name == name)
                    return module->id;
        return kRSNoModule;
    }

    RSModuleId Active() const { return activeId_; }
    RSModuleId SetActive(RSModuleId id)
    {
        const RSModuleId previous = activeId_;
        activeId_ = id;
        return previous;
    }
    RSModuleId Host() const { return hostId_; }

private:
    std::vector<std::unique_ptr<Module>> modules_;
    RSModuleId nextId_ = 1;  // ids are never reused, so a stale id finds nothing
    RSModuleId hostId_ = kRSNoModule;
    RSModuleId activeId_ = kRSNoModule;
};

Registry& Modules()
{
    static Registry registry;
    return registry;
}

} // namespace

// Lets a source of another kind than an image join the same list, which takes ownership of it.
RSModuleId RegisterSource(std::unique_ptr<ResourceSource> source, std::string name)
{
    return Modules().Add(std::move(source), std::move(name));
}

bool SameType(const RSType& wanted, const RSType& type)
{
    // The two kinds never cross: a wanted name needs a named type, compared without regard to
    // case, and a wanted number needs an unnamed one.
    if (!wanted.name.empty())
        return !type.name.empty() && CHCompareASCII(wanted.name.c_str(), type.name.c_str(), kCHIgnoreCase) == 0;
    return type.name.empty() && type.number == wanted.number;
}

} // namespace kvplatform

using kvplatform::Modules;

RSModuleId RSAddResFileModule(const RSResFile* resFile)
{
    if (resFile == nullptr) {
        DBPrintf("Resource module refused: no image\n");
        return kRSNoModule;
    }
    const std::string name = resFile->name != nullptr ? resFile->name : "";
    std::vector<RSResource> resources;
    std::string reason;
    if (!RSParseResFile(resFile->data, resFile->size, &resources, &reason)) {
        DBPrintf("Resource module \"%s\" refused: %s\n", name.c_str(), reason.c_str());
        return kRSNoModule;
    }
    return Modules().Add(std::make_unique<kvplatform::ResFileSource>(std::move(resources)), name);
}

void RSRemoveModule(RSModuleId id) { Modules().Remove(id); }
RSModuleId RSFindModule(const char* name) { return Modules().FindByName(name); }
RSModuleId RSGetActiveModule() { return Modules().Active(); }
RSModuleId RSSetActiveModule(RSModuleId id) { return Modules().SetActive(id); }
RSModuleId RSHostModule() { return Modules().Host(); }

const RSResource* RSFindResource(RSModuleId module, const RSType& type, uint16_t number, uint16_t language)
{
    kvplatform::ResourceSource* found = Modules().Find(module);
    // An unknown id and a missing resource both give null. The record belongs to the source, so
    // the pointer is good only until the module is removed.
    return found != nullptr ? found->Find(type, number, language) : nullptr;
}

void RSForEachResource(RSModuleId module, const std::function<void(const RSResource&)>& visit)
{
    // An unknown id visits nothing. The visitor must not remove this module, whose source is still
    // being walked.
    if (kvplatform::ResourceSource* found = Modules().Find(module))
        found->ForEach(visit);
}
