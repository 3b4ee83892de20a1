// Motion resources: the motion objects of one whole motion file, registered engine-wide under the file's
// 32-byte name key so that every user of the same file shares one set. A file whose name key is all zero
// gets a private resource that is never registered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"
#include "engine/gs/gs_context.h"

namespace vqd {

struct cgs_motion;
struct cgs_name_table;

struct cgs_gmt_resource {
    int32_t reference_count;
    uint32_t motion_count;
    cgs_name_table* motion_names;  // the file's first motion_count names
    avl_link link;
    gs_name_key name;
    cgs_motion** motions;          // motion i of the file

    bool registered() const;
};

// The resource registered under the data's name key with one more reference (the data is then not used),
// or a new one built from the data, which is linked in place first (linked data passes). Null when the
// data is shorter than a header, cannot be linked, or one of its motions cannot be built.
cgs_gmt_resource* cgs_gmt_resource_acquire(void* data, size_t size);
// 1 when handed to the deferred-release thread; else the new count (at 0 the motions are released and the
// resource leaves the registry).
uint32_t cgs_gmt_resource_release(cgs_gmt_resource* resource);

}  // namespace vqd
