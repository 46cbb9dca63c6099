// A second path to a folder that its spelling does not give away, as an office meets
// one: on a file system that folds letter case the path in capitals, elsewhere a bind
// mount (one file per target: SecondPath_posix.cpp, SecondPath_win32.cpp). The mount
// is made in a mount namespace of this test process's own, so it needs the right to
// mount (root); it goes with the object.
#pragma once

#include <string>

namespace kvtest {

class SecondPath {
public:
    // A second path to `folder`; a bind mount goes at `mountPoint`, a folder made for it.
    SecondPath(const std::string& folder, const std::string& mountPoint);
    ~SecondPath();
    SecondPath(const SecondPath&) = delete;
    SecondPath& operator=(const SecondPath&) = delete;

    // The second path; empty when none can be made here, with the reason in Why().
    const std::string& Path() const { return path_; }
    const std::string& Why() const { return why_; }

private:
    std::string path_, why_;
    bool mounted_ = false;
};

} // namespace kvtest
