/*
 * Runs the body in a copy of the process that first takes on the given group and user. The body's
 * text returns through a pipe and its result as the exit code, where two high codes report the
 * copy's own failures. The parent reads the pipe to its end, waits for the copy and turns its end
 * into a result or a fault.
 */
#include "ChildAsUser.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ChildProcess.h"

namespace kvtest {
namespace {

// How the copy ends when it cannot do its own part around the body.
constexpr int kCannotBecomeUser = 125;
constexpr int kTextLost = 126;

} // namespace

UserRun RunAsUser(uid_t uid, gid_t gid, const std::function<int(std::string* text)>& body)
{
    UserRun run;
    int report[2];
    if (::pipe(report) != 0) {
        run.fault = std::string("no pipe to the copy: ") + std::strerror(errno);
        return run;
    }
    const long child = StartChild([&] {
        ::close(report[0]);
        // The group comes first, because the right to change it goes with the root user.
        if (::setgid(gid) != 0 || ::setuid(uid) != 0)
            return kCannotBecomeUser;
        std::string text;
        const int code = body(&text);
        if (::write(report[1], text.data(), text.size()) != ssize_t(text.size()))
            return kTextLost;
        return code;
    });
    ::close(report[1]);
    char buffer[512];
    // Reading comes before waiting: a copy with more text than the pipe holds would otherwise
    // never end.
    for (ssize_t n; child > 0 && (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        run.text.append(buffer, size_t(n));
    ::close(report[0]);
    ChildEnd end;
    if (child < 0)
        run.fault = "no copy of the test process";
    else if (!WaitForChild(child, &end) || !end.exited)
        run.fault = "the copy did not end through exit";
    else if (end.code == kCannotBecomeUser)
        run.fault = "the test cannot become user " + std::to_string(uid);
    else if (end.code == kTextLost)
        run.fault = "the copy's text did not reach the test";
    else {
        run.ran = true;
        run.code = end.code;
    }
    return run;
}

} // namespace kvtest
