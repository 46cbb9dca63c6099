// On Windows a module's instance is its HINSTANCE: its resources are found and read
// through the system's resource functions, in place, while the module stays loaded.
#include <windows.h>

#include <deque>
#include <vector>

#include "kvplatform/Debug.h"
#include "kvplatform/WideText.h"
#include "kvplatform/Resources.h"
#include "resources/ResourceModules.h"

namespace kvplatform {
namespace {

// The type as the resource functions take it: a number, or its name.
LPCSTR TypeArgument(const RSType& type)
{
    // A name is passed as its own characters, so the result is good only while type lives
    // unchanged.
    return type.name.empty() ? MAKEINTRESOURCEA(type.number) : type.name.c_str();
}

RSType TypeOf(LPCSTR type)
{
    // The system passes a numbered type as a pointer whose value fits in 16 bits; such a value
    // must not be read as text.
    return IS_INTRESOURCE(type) ? RSType::Numbered(uint16_t(reinterpret_cast<uintptr_t>(type)))
                                : RSType::Named(type);
}

// Answers lookups from the module on demand and keeps a record in read_ of each resource it has
// read. A lookup that misses read_ and the walk in ForEach both end in Read, so a resource met
// either way gets one record.
class InstanceSource : public ResourceSource {
public:
    explicit InstanceSource(HMODULE module) : module_(module) {}

    const RSResource* Find(const RSType& type, uint16_t number, uint16_t language) override
    {
        for (const RSResource& known : read_)
            if (SameType(type, known.type) && known.nameText.empty() && known.number == number &&
                (language == kRSAnyLanguage || known.language == language))
                return &known;
        // The language found here replaces kRSAnyLanguage, so the record that Read stores carries
        // the resource's real language.
        if (language == kRSAnyLanguage && !FirstLanguage(type, number, &language))
            return nullptr;
        HRSRC found = FindResourceExA(module_, TypeArgument(type), MAKEINTRESOURCEA(number), language);
        if (found == nullptr)
            return nullptr;
        return Read(found, type, std::string(), number, language);
    }

    void ForEach(const std::function<void(const RSResource&)>& visit) override
    {
        // The records are gathered first and visited after the enumeration ends, so visit never
        // runs inside a system callback. If visit calls Find, read_ may grow, but the pointers
        // gathered here stay good.
        std::vector<const RSResource*> all;
        Walk walk{this, &all, RSType()};
        EnumResourceTypesA(module_, &Walk::OnType, reinterpret_cast<LONG_PTR>(&walk));
        for (const RSResource* resource : all)
            visit(*resource);
    }

private:
    // The state of one walk through the module's resources, for the enumeration callbacks.
    struct Walk {
        InstanceSource* source;
        std::vector<const RSResource*>* all;
        RSType type;

        static BOOL CALLBACK OnType(HMODULE module, LPSTR type, LONG_PTR context)
        {
            auto* walk = reinterpret_cast<Walk*>(context);
            // Kept for OnLanguage, which runs nested inside the call below and builds its records
            // from it.
            walk->type = TypeOf(type);
            EnumResourceNamesA(module, type, &OnName, context);
            return TRUE;
        }
        static BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR context)
        {
            EnumResourceLanguagesA(module, type, name, &OnLanguage, context);
            return TRUE;
        }
        static BOOL CALLBACK OnLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR context)
        {
            auto* walk = reinterpret_cast<Walk*>(context);
            HRSRC found = FindResourceExA(module, type, name, language);
            if (found == nullptr)
                return TRUE;
            const bool numbered = IS_INTRESOURCE(name);
            // A named resource gets its name and number 0; a numbered one gets an empty name,
            // which is how Find tells the two apart.
            const RSResource* resource = walk->source->Read(
                found, walk->type, numbered ? std::string() : std::string(name),
                numbered ? uint16_t(reinterpret_cast<uintptr_t>(name)) : 0, language);
            // A resource that cannot be read is left out and the walk goes on; returning FALSE
            // would end it.
            if (resource != nullptr)
                walk->all->push_back(resource);
            return TRUE;
        }
    };

    static BOOL CALLBACK OnFirstLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR context)
    {
        *reinterpret_cast<uint32_t*>(context) = language;
        return FALSE;  // the first one is enough
    }

    bool FirstLanguage(const RSType& type, uint16_t number, uint16_t* language) const
    {
        // One past the largest 16-bit language, so a resource whose language is 0 still counts as
        // found.
        uint32_t first = 0x10000;  // none
        // The callback ends the enumeration early on purpose, so the outcome is judged from first
        // and not from the return value.
        EnumResourceLanguagesA(module_, TypeArgument(type), MAKEINTRESOURCEA(number), &OnFirstLanguage,
                               reinterpret_cast<LONG_PTR>(&first));
        if (first > 0xFFFF)
            return false;
        *language = uint16_t(first);
        return true;
    }

    // The resource's bytes where the system keeps them; read once, then remembered.
    const RSResource* Read(HRSRC found, const RSType& type, std::string name, uint16_t number, uint16_t language)
    {
        // Find reaches this point only after its own search missed, but ForEach comes straight
        // here; without this check each walk would add every record again.
        for (const RSResource& known : read_)
            if (SameType(type, known.type) && known.nameText == name && known.number == number &&
                known.language == language)
                return &known;
        HGLOBAL loaded = LoadResource(module_, found);
        const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
        const DWORD size = SizeofResource(module_, found);
        // An empty resource is kept even without a data pointer; only missing bytes with a nonzero
        // size count as a failure.
        if (data == nullptr && size != 0)
            return nullptr;
        RSResource resource;
        resource.type = type;
        resource.nameText = std::move(name);
        resource.number = number;
        resource.language = language;
        resource.data = static_cast<const uint8_t*>(data);
        resource.size = size;
        read_.push_back(std::move(resource));
        return &read_.back();
    }

    HMODULE module_;
    std::deque<RSResource> read_;  // a deque: what Find returned stays where it is
};

} // namespace
} // namespace kvplatform

// Named by its file name as the system gives it, in UTF-8.
RSModuleId RSAddModule(RSModuleInstance module)
{
    wchar_t name[MAX_PATH * 4];
    // A null module is refused before the system call, which would otherwise give the name of the
    // program itself. A length equal to the buffer size means the name was cut short, so it is
    // refused below along with 0, the sign of failure.
    const DWORD length = module != nullptr ? GetModuleFileNameW(module, name, MAX_PATH * 4) : 0;
    if (length == 0 || length >= MAX_PATH * 4) {
        DBPrintf("Resource module refused: no loaded module\n");
        return kRSNoModule;
    }
    return kvplatform::RegisterSource(std::make_unique<kvplatform::InstanceSource>(module),
                                      KVUtf8FromWide(name, length));
}
