#include "KorvanProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

const std::string kKorvan = std::string(MIRELO_BINARY_DIR) + "/korvan/host/korvan";
const std::string kAddOn = std::string(MIRELO_BINARY_DIR) + "/mirelo/Mirelo.kvx";
const std::string kTemplate = std::string(MIRELO_SOURCE_DIR) + "/mirelo/resources/Mirelo-Vorlage.qbm";

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

} // namespace

KorvanProcess::KorvanProcess(const std::vector<std::string>& args, const std::string& folder)
    : outputPath_(folder + "/korvan.out"), errorsPath_(folder + "/korvan.err")
{
    // A child that ends early must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words = {kKorvan};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    started_ = posix_spawn(&pid, kKorvan.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    if (started_)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    input_ = pipeEnds[1];
}

KorvanProcess::~KorvanProcess()
{
    if (input_ >= 0)
        close(input_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool KorvanProcess::Send(const std::string& text)
{
    size_t sent = 0;
    while (input_ >= 0 && sent < text.size()) {
        const ssize_t n = write(input_, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return input_ >= 0;
}

bool KorvanProcess::WaitForOutput(const std::string& text, size_t count)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (Occurrences(Output(), text) >= count)
            return true;
        if (!Running())
            return Occurrences(Output(), text) >= count;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int KorvanProcess::Finish()
{
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    Reap(0);
    return exitStatus_;
}

bool KorvanProcess::Running()
{
    return Reap(WNOHANG) == 0;
}

pid_t KorvanProcess::Reap(int options)
{
    if (pid_ <= 0)
        return -1;
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, options);
    if (ended != 0) {
        pid_ = -1;
        exitStatus_ = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return ended;
}

std::string KorvanProcess::Output() const
{
    return ReadText(outputPath_);
}

std::string KorvanProcess::Errors() const
{
    return ReadText(errorsPath_);
}

KorvanResult RunKorvan(const std::vector<std::string>& args, const std::string& folder)
{
    KorvanProcess korvan(args, folder);
    KorvanResult result;
    result.status = korvan.Finish();
    result.output = korvan.Output();
    result.errors = korvan.Errors();
    return result;
}

} // namespace e2e
