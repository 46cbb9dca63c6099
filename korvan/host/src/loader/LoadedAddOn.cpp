#include <algorithm>
#include <cstdio>

#include "korvan/sdk/ResultCodes.h"
#include "kvhost/loader/AddOnLoader.h"
#include "kvhost/system/SystemLoader.h"
#include "loader/ModuleFileCheck.h"

namespace kvhost {
namespace {

using namespace kvsdk;

// Every add-on that is open, so that a registration slot can find the add-on it serves.
std::vector<LoadedAddOn*> gOpenAddOns;
// The add-on whose entry point the loader is calling, for slots 10 and 17, which
// receive no token.
LoadedAddOn* gServing = nullptr;

// Marks `addOn` as the one being served while an entry point of it runs.
class Serving {
public:
    explicit Serving(LoadedAddOn* addOn) : previous_(gServing) { gServing = addOn; }
    ~Serving() { gServing = previous_; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

private:
    LoadedAddOn* previous_;
};

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

// The loader's own services for the registration slots.
struct RegistrationSlots {
    static LoadedAddOn* ByToken(int32_t token)
    {
        auto found = std::find_if(gOpenAddOns.begin(), gOpenAddOns.end(),
                                  [token](const LoadedAddOn* a) { return a->token_ == token; });
        return token != 0 && found != gOpenAddOns.end() ? *found : nullptr;
    }

    static int32_t RegisterMenu(MenuRegistration* registration)
    {
        if (gServing == nullptr || registration == nullptr)
            return kErrBadParameter;
        gServing->menus_.push_back(*registration);
        return kNoError;
    }

    static int32_t FinishRegistration(int32_t value)
    {
        if (gServing == nullptr)
            return kErrBadParameter;
        gServing->finishedRegistrations_.push_back(value);
        return kNoError;
    }

    static int32_t InstallMenuHandler(int32_t token, int32_t menuListId, MenuHandlerProc handler)
    {
        LoadedAddOn* addOn = ByToken(token);
        if (addOn == nullptr || handler == nullptr)
            return kErrBadParameter;
        addOn->menuHandler_ = handler;
        addOn->menuHandlerListId_ = menuListId;
        return kNoError;
    }

    static int32_t InstallNotificationHandler(int32_t token, int32_t mask,
                                              NotificationHandlerProc handler)
    {
        LoadedAddOn* addOn = ByToken(token);
        if (addOn == nullptr || handler == nullptr)
            return kErrBadParameter;
        addOn->notificationHandler_ = handler;
        addOn->notificationMask_ = mask;
        return kNoError;
    }
};

std::unique_ptr<LoadedAddOn> LoadedAddOn::Open(const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& message) {
        if (error != nullptr)
            *error = path + ": " + message;
        return nullptr;
    };

    // The add-on registers its resources under the name it was loaded by, so it is
    // opened by its one real path.
    std::string real;
    std::string reason;
    if (!RealModulePath(path, &real, &reason))
        return fail(reason);

    // The loader would end the process on a file whose tables or segments lie
    // outside it.
    const std::string fault = loader::ModuleFileFault(real);
    if (!fault.empty())
        return fail(fault);

    void* library = OpenModule(real, &reason);
    if (library == nullptr)
        return fail("not a loadable module: " + reason);

    std::unique_ptr<LoadedAddOn> addOn(new LoadedAddOn());
    addOn->path_ = real;
    addOn->library_ = library;  // from here on the destructor closes it

    auto getExported = reinterpret_cast<GetExportedFuncAddrsProc>(ModuleFunction(library, kGetExportedFuncAddrsName));
    addOn->setImported_ = reinterpret_cast<SetImportedFuncAddrsProc>(ModuleFunction(library, kSetImportedFuncAddrsName));
    if (getExported == nullptr)
        return fail(std::string("not an add-on: it does not export ") + kGetExportedFuncAddrsName);
    if (addOn->setImported_ == nullptr)
        return fail(std::string("not an add-on: it does not export ") + kSetImportedFuncAddrsName);

    getExported(&addOn->entries_);
    const ExportedEntryRecord& entries = addOn->entries_;
    if (entries.version != kInterfaceVersion)
        return fail("reports interface version " + Hex(entries.version) + ", this host serves " +
                    Hex(kInterfaceVersion));
    if (entries.queryAddOn == nullptr || entries.registerMenus == nullptr ||
        entries.startAddOn == nullptr || entries.stopAddOn == nullptr)
        return fail("not an add-on: it reports no address for a lifecycle entry point");

    // Without its resource module the add-on would run without any of its texts.
    addOn->resModule_ = ModuleResources(library, real);
    if (addOn->resModule_ == kRSNoModule)
        return fail("it registered no resource module under its path when it was loaded "
                    "(a refused resource image is named in the debug output)");
    gOpenAddOns.push_back(addOn.get());
    return addOn;
}

LoadedAddOn::~LoadedAddOn()
{
    gOpenAddOns.erase(std::remove(gOpenAddOns.begin(), gOpenAddOns.end(), this), gOpenAddOns.end());
    if (library_ != nullptr)
        CloseModule(library_);
}

int32_t LoadedAddOn::SetImportedFuncAddrs(HostCallTable table)
{
    table.slots[kSlotRegisterMenu] = reinterpret_cast<HostEntry>(&RegistrationSlots::RegisterMenu);
    table.slots[kSlotFinishRegistration] = reinterpret_cast<HostEntry>(&RegistrationSlots::FinishRegistration);
    table.slots[kSlotInstallMenuHandler] = reinterpret_cast<HostEntry>(&RegistrationSlots::InstallMenuHandler);
    table.slots[kSlotInstallNotificationHandler] =
        reinterpret_cast<HostEntry>(&RegistrationSlots::InstallNotificationHandler);
    Serving serving(this);
    return setImported_(&table);
}

int32_t LoadedAddOn::QueryAddOn(AddOnInfoRecord* info)
{
    Serving serving(this);
    return entries_.queryAddOn(info);
}

int32_t LoadedAddOn::RegisterMenus()
{
    Serving serving(this);
    return entries_.registerMenus();
}

int32_t LoadedAddOn::StartAddOn(int32_t token)
{
    token_ = token;  // before the call: the add-on installs its handlers with it
    Serving serving(this);
    return entries_.startAddOn(token);
}

int32_t LoadedAddOn::StopAddOn()
{
    int32_t result;
    {
        Serving serving(this);
        result = entries_.stopAddOn();
    }
    // A stopped add-on is not called back.
    token_ = 0;
    menuHandler_ = nullptr;
    menuHandlerListId_ = 0;
    notificationHandler_ = nullptr;
    notificationMask_ = 0;
    return result;
}

bool LoadedAddOn::EmbeddedFiles(std::vector<EmbeddedFile>* files, std::string* error) const
{
    return ReadEmbeddedFiles(resModule_, files, error);
}

} // namespace kvhost
