// The real `korvan` command as a child process: its input through a pipe, its output
// into files, so that a test can watch a session and change the library between two
// of its commands.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

extern const std::string kKorvan;    // the built command
extern const std::string kAddOn;     // the built Mirelo.kvx
extern const std::string kTemplate;  // the add-on's template part, for `part build-folder`

class KorvanProcess {
public:
    // Starts `korvan ARGS...`; its output and errors go to files in `folder`.
    KorvanProcess(const std::vector<std::string>& args, const std::string& folder);
    ~KorvanProcess();  // kills the child if it still runs
    KorvanProcess(const KorvanProcess&) = delete;
    KorvanProcess& operator=(const KorvanProcess&) = delete;

    bool Started() const { return started_; }
    // To its input; false when it no longer reads.
    bool Send(const std::string& text);
    // Waits until its output holds `text` at least `count` times; false when it ended
    // first or a minute has passed.
    bool WaitForOutput(const std::string& text, size_t count);
    // Ends its input and waits for it to end: its exit status, or -1 when it was
    // killed by a signal.
    int Finish();

    std::string Output() const;
    std::string Errors() const;

private:
    bool Running();
    // waitpid for the child; once it has ended, its status is kept.
    pid_t Reap(int options);

    bool started_ = false;
    pid_t pid_ = -1;
    int exitStatus_ = -1;
    int input_ = -1;
    std::string outputPath_, errorsPath_;
};

struct KorvanResult {
    int status = -1;
    std::string output, errors;
};

// `korvan ARGS...` with no input, run to its end.
KorvanResult RunKorvan(const std::vector<std::string>& args, const std::string& folder);

} // namespace e2e
