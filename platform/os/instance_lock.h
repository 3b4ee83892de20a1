// The single-instance lock: a lock file that only one process can hold at a time.
#pragma once
#include <string>
#include <string_view>

namespace plat::os {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock named name (any text; it is reduced to a safe file name in the runtime folder).
    // False when another holder has it or the lock file cannot be made.
    bool acquire(std::string_view name);
    void release();
    bool held() const { return fd_ >= 0; }

    // The lock file used for name.
    static std::string lock_path(std::string_view name);

private:
    int fd_ = -1;
};

}  // namespace plat::os
