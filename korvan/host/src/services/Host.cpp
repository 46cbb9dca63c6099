/*
 * Keeps the state behind one host token: the loaded library, the writes a dry run keeps, the
 * handlers of the add-on and the journal. Constructing a host registers it under its token, and
 * destroying it ends the lookup. Calls into add-on code are counted in addOnCalls_, and parts
 * whose files changed wait in readAgain_ until that count is back at zero. Writes ask WriteRefusal
 * first, and report a stored part through NotifyPartWritten.
 */
#include "kvhost/services/Host.h"

#include <algorithm>
#include <unordered_map>

#include "kvhost/library/BuiltInParts.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/part/LibPartFile.h"
#include "services/CallTable.h"
#include "services/PartWriting.h"

namespace kvhost {

namespace {

// Built on first use, so a host constructed during static initialization still finds the map
// ready.
std::unordered_map<int32_t, Host*>& Hosts()
{
    static std::unordered_map<int32_t, Host*> hosts;
    return hosts;
}

int32_t NextToken()
{
    static int32_t next = 0x4B560001;  // "KV", then a running number
    return next++;
}

} // namespace

Host::Host() : token_(NextToken())
{
    Hosts()[token_] = this;
    library_.Put(GenericObjectPart());
}

Host::~Host()
{
    Hosts().erase(token_);
}

Host* Host::FromToken(int32_t token)
{
    auto found = Hosts().find(token);
    return found == Hosts().end() ? nullptr : found->second;
}

std::vector<std::string> Host::LoadLibraryFolders(const std::vector<std::string>& folders,
                                                  std::vector<std::string>* notes)
{
    std::vector<std::string> problems;
    library_.LoadFolders(folders, &problems, notes);
    return problems;
}

// Returns the library index, or 0 with `error` filled when the bytes do not decode; the library is
// then unchanged.
int32_t Host::AddEmbeddedFile(const EmbeddedFile& file, std::string* error)
{
    LibraryPart part;
    if (!DecodeLibPartFile(file.bytes, file.name, &part.file, error))
        return 0;
    part.origin = LibraryPart::Origin::Embedded;
    part.fileName = file.name;
    part.embeddedNumber = file.number;
    return library_.Put(std::move(part));
}

std::vector<std::string> Host::ReloadLibrary(std::vector<std::string>* notes)
{
    std::vector<std::string> problems;
    transaction_.TakeHeld();  // the reload reads the file, which still holds the old part
    library_.Reload(&problems, notes);
    // A dry run's writes stand over the files, which still hold what the session read.
    for (const auto& [path, kept] : kept_) {
        LibraryPart part = kept.part;
        const LibraryPart* reread = library_.Get(library_.FindByPath(path));
        // The stamp comes from the file just reread, so a later write is compared with the file as
        // it is now. A file that is gone leaves no stamp to compare.
        part.stamp = reread ? reread->stamp : std::nullopt;
        library_.Put(std::move(part));
    }
    NotifyWholeLibrary();
    return problems;
}

// Only the first write at a path records `before`: after writes A and then B over X, the entry
// holds X as `before` and B as `part`.
void Host::Keep(const LibraryPart& part, const LibraryPart* before)
{
    auto [at, added] = kept_.try_emplace(part.path);
    if (added && before != nullptr)
        at->second.before = before->file;
    at->second.part = part;
}

std::string Host::WriteRefusal()
{
    // Once a reason is stored, writeCheck_ is not asked again. An incompletely read library is
    // reported only when no such reason exists.
    if (writesRefused_.empty() && writeCheck_) {
        const std::string lost = writeCheck_();
        if (!lost.empty())
            RefuseWrites(lost);
    }
    return writesRefused_.empty() ? NotReadWhole() : writesRefused_;
}

std::string Host::NotReadWhole() const
{
    const std::vector<UnreadPath>& unread = library_.UnreadPaths();
    if (unread.empty())
        return std::string();
    return "the library was not read whole ('" + PrintableName(unread.front().path) + "' " + unread.front().why + ")";
}

kvsdk::HostCallTable Host::CallTable() const
{
    return services::BuildCallTable();
}

void Host::SetNotificationHandler(kvsdk::NotificationHandlerProc handler, int32_t mask)
{
    notificationHandler_ = handler;
    notificationMask_ = mask;
}

void Host::SetMenuHandler(int32_t menuListId, kvsdk::MenuHandlerProc handler)
{
    menuListId_ = menuListId;
    menuHandler_ = handler;
}

int32_t Host::RunMenuCommand(kvsdk::MenuParams* params)
{
    ++addOnCalls_;
    const int32_t result = menuHandler_ ? menuHandler_(params) : 0;
    --addOnCalls_;
    // A 'SAVE' still held when the command ends had no write after it, so the old part returns
    // before changed files are reread.
    services::TakeBackHeldSave(*this);
    ReadChangedPartsAgain();
    return result;
}

void Host::ReadAgainLater(const std::string& libraryPath)
{
    if (std::find(readAgain_.begin(), readAgain_.end(), libraryPath) == readAgain_.end())
        readAgain_.push_back(libraryPath);
    ReadChangedPartsAgain();
}

void Host::ReadChangedPartsAgain()
{
    // A notification inside a menu command raises the count to 2; on its return the count is 1, so
    // rereading waits for the command to end.
    if (addOnCalls_ > 0)
        return;
    std::vector<std::string> paths;
    // Emptied before the loop, since a handler notified below may queue more paths.
    paths.swap(readAgain_);
    for (const std::string& path : paths) {
        const int32_t index = library_.FindByPath(path);
        const LibraryPart* known = library_.Get(index);
        if (known == nullptr)
            continue;
        LibraryPart part;
        part.fileName = known->fileName;
        std::string error;
        // An unreadable or unstamped file leaves the loaded part as it is, and its path is not
        // queued again.
        if (!part.ReadFile(known->path, &error) || !part.stamp)
            continue;
        library_.Put(std::move(part));
        kept_.erase(path);  // what a dry run kept is no longer what the library holds
        NotifyPart(index);
    }
}

void Host::NotifyPartWritten(int32_t index)
{
    NotifyPart(index);
    if (wholeLibraryInWrites_)
        NotifyWholeLibrary();
}

void Host::Notify(int32_t param)
{
    if (notificationHandler_ == nullptr || (notificationMask_ & kvsdk::kLibraryNotification) == 0)
        return;
    // Journalled before the handler runs, so its number precedes those of entries made by the
    // handler's own calls.
    journal_.notifications.push_back(NotificationSent{journal_.NextSequence(), param, gate_.CurrentSlot()});
    ++addOnCalls_;
    notificationHandler_(kvsdk::kLibraryNotification, param);
    --addOnCalls_;
    ReadChangedPartsAgain();
}

} // namespace kvhost
