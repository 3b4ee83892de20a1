#include "platform/os/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/os/known_folder.h"

namespace plat::os {

InstanceLock::~InstanceLock() { release(); }

std::string InstanceLock::lock_path(std::string_view name) {
    // The name comes from the program, but keep it from naming any other place: letters, digits, '-' and '.'
    // stay, everything else (separators included) becomes '_'.
    std::string file;
    for (char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    (c == '.' && !file.empty());
        file += keep ? c : '_';
    }
    if (file.empty()) file.push_back('_');
    std::string path = known_folder_path(KnownFolder::Runtime);
    path.append("/").append(file).append(".lock");
    return path;
}

bool InstanceLock::acquire(std::string_view name) {
    if (fd_ >= 0) return true;
    int fd = ::open(lock_path(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // flock belongs to the open file description, so a second holder in this process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace plat::os
