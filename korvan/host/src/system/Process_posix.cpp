// Whole-file reads on a POSIX system, and the processes that wrote temporary files.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "kvhost/part/LibPartFile.h"
#include "part/FileFault.h"
#include "part/FileIOShared.h"

namespace kvhost {

using part::FileFault;

long ThisProcessId() { return long(::getpid()); }

bool ProcessHasEnded(long id) { return ::kill(pid_t(id), 0) != 0 && errno == ESRCH; }

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = FileFault(path, "cannot open");
        return false;
    }
    std::vector<uint8_t> read;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = FileFault(path, "cannot read");
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        read.insert(read.end(), buffer, buffer + n);
    }
    ::close(fd);
    *bytes = std::move(read);
    return true;
}

} // namespace kvhost
