#include "KorvanProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace e2e {

struct KorvanProcess::Child {
    pid_t pid = -1;
    int exitStatus = -1;
    int input = -1;

    // waitpid for the child; once it has ended, its status is kept.
    pid_t Reap(int options)
    {
        if (pid <= 0)
            return -1;
        int status = 0;
        const pid_t ended = waitpid(pid, &status, options);
        if (ended != 0) {
            pid = -1;
            exitStatus = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return ended;
    }
};

KorvanProcess::KorvanProcess(const std::vector<std::string>& args, const std::string& folder,
                             const std::string& program)
    : child_(std::make_unique<Child>()), outputPath_(folder + "/korvan.out"), errorsPath_(folder + "/korvan.err")
{
    // A child that ends early must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        startFault_ = std::string("pipe2 (") + std::strerror(errno) + ")";
        return;
    }
    // The output files are emptied here, before the child exists: where posix_spawn
    // returns before the child has run its file actions (under user-mode emulation it
    // does), a test would otherwise read the output of the child before.
    const int output = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errors = open(errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int openFault = output < 0 || errors < 0 ? errno : 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (openFault != 0) {
        startFault_ = "its output files in " + folder + " (" + std::strerror(openFault) + ")";
    } else if (const int fault = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)) {
        startFault_ = "posix_spawn " + program + " (" + std::strerror(fault) + ")";
    } else {
        started_ = true;
        child_->pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    for (const int fd : {output, errors})
        if (fd >= 0)
            close(fd);
    close(pipeEnds[0]);
    child_->input = pipeEnds[1];
}

KorvanProcess::~KorvanProcess()
{
    // Killed before its input ends: the end of input would let it end its session
    // cleanly first, and a test of a killed session would test a clean one.
    if (child_->pid > 0) {
        kill(child_->pid, SIGKILL);
        waitpid(child_->pid, nullptr, 0);
    }
    if (child_->input >= 0)
        close(child_->input);
}

bool KorvanProcess::Send(const std::string& text)
{
    size_t sent = 0;
    while (child_->input >= 0 && sent < text.size()) {
        const ssize_t n = write(child_->input, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return child_->input >= 0;
}

int KorvanProcess::Finish()
{
    if (child_->input >= 0) {
        close(child_->input);
        child_->input = -1;
    }
    child_->Reap(0);
    return child_->exitStatus;
}

bool KorvanProcess::Running()
{
    return child_->Reap(WNOHANG) == 0;
}

} // namespace e2e
