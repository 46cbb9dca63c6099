// The session lock between users: root hands the second session to a child process
// that is another user (skipped where the tests do not run as root).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ChildAsUser.h"
#include "TestLibrary.h"
#include "kvhost/library/LibraryLock.h"

namespace {

namespace fs = std::filesystem;
using kvhost::LibraryLocks;

constexpr uid_t kOtherUser = 65534;

// What a session of another user makes of `folder`.
enum class OtherSession { Refused, Taken, Unheld, NoOtherUser };

OtherSession TakeAsOtherUser(const std::string& folder, std::string* refusal)
{
    const kvtest::UserRun run = kvtest::RunAsUser(kOtherUser, kOtherUser, [&](std::string* why) {
        std::vector<std::string> notes, unheld;
        LibraryLocks locks;
        const bool taken = locks.Take({folder}, why, &notes, &unheld);
        locks.Release();
        if (taken)
            why->clear();
        return int(!taken ? OtherSession::Refused : unheld.empty() ? OtherSession::Taken : OtherSession::Unheld);
    });
    refusal->append(run.text);
    return run.ran ? OtherSession(run.code) : OtherSession::NoOtherUser;
}

class LibraryLockOtherUserTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can start a session as another user";
        fs::create_directory(library.PathOf("Kisten"));
        for (const std::string& folder : {library.Folder(), library.PathOf("Kisten")})
            ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);  // another user's session may lock it
    }

    kvtest::TestLibrary library;
    std::string refusal;
    std::vector<std::string> notes, unheld;
};

// Whatever the umask of the session that makes it, the lock file is readable to
// everyone, so that a session of another user sees that it is held; a file left
// behind unreadable is made readable as it is taken over.
TEST_F(LibraryLockOtherUserTest, ALockFileIsReadableToEveryoneWhateverTheUmaskAndRefusesAnotherUsersSession)
{
    const std::string lockFile = library.PathOf(LibraryLocks::kFileName);
    for (const bool leftBehind : {false, true}) {
        SCOPED_TRACE(leftBehind ? "LeftBehindUnreadable" : "Made");
        if (leftBehind) {
            ::close(::open(lockFile.c_str(), O_CREAT | O_WRONLY, 0600));
            ASSERT_EQ(::chmod(lockFile.c_str(), 0600), 0);
        }
        const mode_t umask = ::umask(077);
        LibraryLocks locks;
        const bool taken = locks.Take({library.Folder()}, &refusal, &notes, &unheld);
        ::umask(umask);
        ASSERT_TRUE(taken) << refusal;
        struct stat info {};
        ASSERT_EQ(::stat(lockFile.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0444, 0444u) << std::oct << info.st_mode;

        std::string otherRefusal;
        EXPECT_EQ(TakeAsOtherUser(library.PathOf("Kisten"), &otherRefusal), OtherSession::Refused);
        EXPECT_EQ(otherRefusal, "library folder '" + library.PathOf("Kisten") + "' lies inside " + library.Folder() +
                                    ", which is in use by another korvan session (process " +
                                    std::to_string(::getpid()) + "); end that session first (its lock: " + lockFile +
                                    ")");
    }
}

// A lock file that a session cannot open to ask whether it is held (another user's,
// made unreadable) counts as held: a session on a folder inside or above it is refused
// and says why it cannot tell; on the folder itself it runs without writing.
TEST_F(LibraryLockOtherUserTest, ALockFileAnotherUserCannotReadHoldsFoldersInsideAndAboveIt)
{
    const std::string outer = library.Folder(), inner = library.PathOf("Kisten");
    const std::string unreadable = " may be in use by another korvan session: its lock cannot be read (Permission "
                                   "denied); end that session first, or remove the lock if none runs (";
    const struct {
        const char* label;
        std::string held, other;
        OtherSession outcome;
        std::string refusal;
    } cases[] = {
        {"Inside", outer, inner, OtherSession::Refused,
         "library folder '" + inner + "' lies inside " + outer + ", which" + unreadable + outer + "/" +
             LibraryLocks::kFileName + ")"},
        {"Above", inner, outer, OtherSession::Refused,
         "library folder '" + outer + "' holds " + inner + ", which" + unreadable + inner + "/" +
             LibraryLocks::kFileName + ")"},
        {"TheSame", outer, outer, OtherSession::Unheld, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LibraryLocks locks;
        ASSERT_TRUE(locks.Take({c.held}, &refusal, &notes, &unheld)) << refusal;
        ASSERT_EQ(::chmod((fs::path(c.held) / LibraryLocks::kFileName).c_str(), 0600), 0);
        std::string otherRefusal;
        EXPECT_EQ(TakeAsOtherUser(c.other, &otherRefusal), c.outcome) << otherRefusal;
        EXPECT_EQ(otherRefusal, c.refusal);
    }
}

} // namespace
