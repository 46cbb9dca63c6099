// The session lock where a folder is also shown at another place by a bind mount
// (skipped where this process may not mount).
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "TestLibrary.h"
#include "kvhost/library/LibraryLock.h"

namespace {

namespace fs = std::filesystem;
using kvhost::LibraryLocks;

// `source` shown at `target` too while it lives; Fault() is why not, when it is not.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& target) : target_(target)
    {
        fs::create_directories(target);
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            fault_ = std::strerror(errno);
    }
    ~BindMount()
    {
        if (fault_.empty())
            ::umount2(target_.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    const std::string& Fault() const { return fault_; }

private:
    std::string target_, fault_;
};

// The overlap of two sessions' folders is one of folders, not of paths: a folder bound
// elsewhere is inside the folder it belongs to, a session on both of its places holds
// one lock, and a library that shows itself inside itself is walked once.
TEST(LibraryLockBindMountTest, FoldersAreTheSameOrInsideOneAnotherAsFoldersWhateverPlaceAMountShowsThemAt)
{
    kvtest::TestLibrary library, other;
    fs::create_directories(library.PathOf("Kisten"));
    fs::create_directories(library.PathOf("Regale"));
    const std::string kisten = library.PathOf("Kisten"), bound = other.PathOf("bk");
    const BindMount mount(kisten, bound);
    if (!mount.Fault().empty())
        GTEST_SKIP() << "a folder cannot be bound elsewhere here (" << mount.Fault() << ")";

    const std::string inUse = ", which is in use by another korvan session (process " +
                              std::to_string(::getpid()) + "); end that session first (its lock: ";
    const struct {
        const char* label;
        std::vector<std::string> held, second;
        std::string refusal;  // empty: the second is taken
    } cases[] = {
        {"InsideThroughTheMount", {library.Folder()}, {bound},
         "library folder '" + bound + "' lies inside " + library.Folder() + inUse + library.Folder() + "/" +
             LibraryLocks::kFileName + ")"},
        {"AboveThroughTheMount", {bound}, {library.Folder()}, "library folder '" + library.Folder() + "' holds "},
        {"TheSameThroughTheMount", {bound}, {kisten}, "library folder '" + kisten + "' is in use"},
        {"BesideThroughTheMount", {library.PathOf("Regale")}, {bound}, ""},
        {"BothPlacesInOneSession", {}, {kisten, bound}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string refusal;
        std::vector<std::string> notes, unheld;
        LibraryLocks first, second;
        ASSERT_TRUE(first.Take(c.held, &refusal, &notes, &unheld)) << refusal;
        EXPECT_EQ(second.Take(c.second, &refusal, &notes, &unheld), c.refusal.empty()) << refusal;
        if (!c.refusal.empty()) {
            EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal);
        }
        EXPECT_TRUE(unheld.empty());
    }

    const BindMount loop(library.Folder(), library.PathOf("Regale/Schleife"));
    ASSERT_EQ(loop.Fault(), "");
    std::string refusal;
    std::vector<std::string> notes, unheld;
    LibraryLocks locks;
    EXPECT_TRUE(locks.Take({library.Folder()}, &refusal, &notes, &unheld)) << refusal;
}

} // namespace
