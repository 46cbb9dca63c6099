// The registered resource modules and which one is active.
#include <memory>
#include <string>
#include <vector>

#include "kvplatform/Debug.h"
#include "kvplatform/Resources.h"
#include "kvplatform/Texts.h"

namespace {

struct Module {
    RSModuleId id = kRSNoModule;
    std::string name;
    std::vector<RSResource> resources;  // point into the module's image
};

// The smallest valid image: the empty entry alone.
constexpr uint8_t kHostImage[32] = {0, 0, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};

// Holds the modules in the order they were added, the host first, and the id of the active one.
// Lookups by id or by name scan that list.
class Registry {
public:
    // Builds the host from an image that parses to no resources, so there is an active module
    // before any caller can ask for one.
    Registry()
    {
        const RSModuleImage host{kHostImage, sizeof kHostImage, "Korvan"};
        hostId_ = Add(host);
        activeId_ = hostId_;
    }

    RSModuleId Add(const RSModuleImage& image)
    {
        auto module = std::make_unique<Module>();
        module->name = image.name != nullptr ? image.name : "";
        std::string reason;
        // Parsing comes before the id is given out, so a refused image uses up no id and leaves
        // the list unchanged.
        if (!RSParseImage(image.data, image.size, &module->resources, &reason)) {
            DBPrintf("Resource module \"%s\" refused: %s\n", module->name.c_str(), reason.c_str());
            return kRSNoModule;
        }
        module->id = nextId_++;
        modules_.push_back(std::move(module));
        return modules_.back()->id;
    }

    void Remove(RSModuleId id)
    {
        // The host stays for good, because Remove falls back on it when the active module goes.
        if (id == hostId_)
            return;
        for (auto it = modules_.begin(); it != modules_.end(); ++it)
            if ((*it)->id == id) {
                modules_.erase(it);
                if (activeId_ == id)
                    activeId_ = hostId_;
                return;
            }
    }

    const Module* Find(RSModuleId id) const
    {
        // kRSActiveModule is replaced by the current active id before the search; an id that no
        // module has gives null.
        if (id == kRSActiveModule)
            id = activeId_;
        for (const auto& module : modules_)
            if (module->id == id)
                return module.get();
        return nullptr;
    }

    RSModuleId FindByName(const char* name) const
    {
        // The match is exact, case included; among modules of the same name the one added first
        // wins.
        if (name != nullptr)
            for (const auto& module : modules_)
                if (module->name == name)
                    return module->id;
        return kRSNoModule;
    }

    RSModuleId Active() const { return activeId_; }
    RSModuleId SetActive(RSModuleId id)
    {
        // Handing back the previous id lets a caller restore it later. The new id is stored
        // without a lookup; if no module has it, lookups of the active module give null.
        const RSModuleId previous = activeId_;
        activeId_ = id;
        return previous;
    }
    RSModuleId Host() const { return hostId_; }

private:
    // Each Module is its own heap object, so growth of this list leaves its address and those of
    // its resources unchanged.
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

// A wanted name matches only named types, ignoring case; an empty name means a number is wanted. A
// type named "12" therefore does not match number 12.
bool SameType(const RSType& wanted, const RSType& type)
{
    if (!wanted.name.empty())
        return !type.name.empty() && CHCompareASCII(wanted.name.c_str(), type.name.c_str(), kCHIgnoreCase) == 0;
    return type.name.empty() && type.number == wanted.number;
}

} // namespace

RSModuleId RSAddModule(const RSModuleImage* image)
{
    if (image == nullptr) {
        DBPrintf("Resource module refused: no image\n");
        return kRSNoModule;
    }
    return Modules().Add(*image);
}

void RSRemoveModule(RSModuleId id) { Modules().Remove(id); }
RSModuleId RSFindModule(const char* name) { return Modules().FindByName(name); }
RSModuleId RSGetActiveModule() { return Modules().Active(); }
RSModuleId RSSetActiveModule(RSModuleId id) { return Modules().SetActive(id); }
RSModuleId RSHostModule() { return Modules().Host(); }

// Resources that have a name are passed over. With kRSAnyLanguage the first match in image order
// wins. The result points into the module's own list, so it is good until that module is removed.
const RSResource* RSFindResource(RSModuleId module, const RSType& type, uint16_t number, uint16_t language)
{
    const Module* found = Modules().Find(module);
    if (found == nullptr)
        return nullptr;
    for (const RSResource& resource : found->resources)
        if (SameType(type, resource.type) && resource.nameText.empty() && resource.number == number &&
            (language == kRSAnyLanguage || resource.language == language))
            return &resource;
    return nullptr;
}

void RSForEachResource(RSModuleId module, const std::function<void(const RSResource&)>& visit)
{
    if (const Module* found = Modules().Find(module))
        for (const RSResource& resource : found->resources)
            visit(resource);
}
