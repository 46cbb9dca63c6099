// Linux only: folder permissions that hold for root too, for tests of closed folders.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvtest {

// Folder permissions hold for this thread while it lives, also for root: the
// capabilities that pass over them are out of effect.
class FolderRightsHold {
public:
    FolderRightsHold()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        reduced_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FolderRightsHold()
    {
        if (reduced_)
            syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool reduced_ = false;
};

} // namespace kvtest
