// The real `korvan` command as a child process: its input through a pipe, its output
// into files, so that a test can watch a session and change the library between two
// of its commands.
//
// Starting, feeding and reaping the child are the system's (KorvanProcess_posix.cpp,
// KorvanProcess_win32.cpp); watching its output is shared (KorvanProcess.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace e2e {

extern const std::string kKorvan;    // the built command
extern const std::string kAddOn;     // the built Mirelo.kvx
extern const std::string kTemplate;  // the add-on's template part, for `part build-folder`

class KorvanProcess {
public:
    // Starts `korvan ARGS...` (the built command, or `program`); its output and errors
    // go to files in `folder`.
    KorvanProcess(const std::vector<std::string>& args, const std::string& folder,
                  const std::string& program = kKorvan);
    ~KorvanProcess();  // kills the child if it still runs
    KorvanProcess(const KorvanProcess&) = delete;
    KorvanProcess& operator=(const KorvanProcess&) = delete;

    bool Started() const { return started_; }
    // Why it did not start: the call that failed and the system's reason.
    const std::string& StartFault() const { return startFault_; }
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
    struct Child;  // the system's handles of the child and its input

    bool Running();

    bool started_ = false;
    std::string startFault_;
    std::unique_ptr<Child> child_;
    std::string outputPath_, errorsPath_;
};

struct KorvanResult {
    int status = -1;
    std::string output, errors;
};

// `korvan ARGS...` with no input, run to its end; one that did not start has status -1
// and says why in its errors.
KorvanResult RunKorvan(const std::vector<std::string>& args, const std::string& folder,
                       const std::string& program = kKorvan);

} // namespace e2e
