// Minimal for now: nothing is mounted, so every path belongs to the disk.
#include "engine/system/virtual_file_tree.h"

namespace vqd {

int32_t vfs_find(uint32_t*, uint32_t*, const char*) { return -1; }

}  // namespace vqd
