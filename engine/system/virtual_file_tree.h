// The virtual file tree: mount points of archives by path, and the lookup that tells whether a path is
// served by a mounted archive, lies below one that lacks it, or belongs to the disk.
#pragma once

#include <cstdint>

namespace vqd {

// 0: served by an archive (its handle and the file's index are stored); 1: below a mounted archive that
// lacks it (the archive's handle is stored); -1: not in any archive. Either out pointer may be null.
int32_t vfs_find(uint32_t* archive, uint32_t* file_index, const char* path);

}  // namespace vqd
