// A copy of the test process that becomes another user and runs a piece of the test
// as that user, for tests of what another user's session meets; POSIX systems alone
// (ChildAsUser_posix.cpp), whose users a root process can become. Built on the copies
// of ChildProcess.h.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace kvtest {

// How a copy run as another user ended.
struct UserRun {
    bool ran = false;   // it became the user, ran the body and ended through exit
    int code = -1;      // the body's return value, when it ran
    std::string text;   // what the body gave back
    std::string fault;  // why it did not run; empty when it ran
};

// Runs `body` in a copy of this process that has become user `uid` of group `gid`;
// the body returns its exit code (below 125, the codes above are the copy's own) and
// may set the text handed back.
UserRun RunAsUser(uid_t uid, gid_t gid, const std::function<int(std::string* text)>& body);

} // namespace kvtest
