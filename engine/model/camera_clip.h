// Camera motion clips (".cmt" files, magic "CMTP"): camera paths of fixed-size 32-byte keys, one per key
// frame, in one of four layouts (look-at, orbit, packed orbit, position-rotation) and optionally two extra
// values per key. A clip wraps the caller's file data (converted in place to this byte order once) and is
// shared engine-wide by a nonzero name key; a path evaluates at a fractional key time into eye, target,
// up vector, field of view and the extra values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"
#include "engine/gs/gs_context.h"

namespace vqd {

class csl_buffer;

constexpr uint32_t kCmtMagic = 0x50544D43;  // "CMTP"
constexpr uint32_t kCmtHeaderBytes = 32;
constexpr uint32_t kCmtPathBytes = 16;
constexpr uint32_t kCmtKeyBytes = 32;
constexpr uint32_t kCmtPathCount = 16;       // header field
constexpr uint32_t kCmtVersion = 8;          // header field
constexpr uint32_t kCmtLayoutVersion = 0x20000;  // from this version on paths carry layout flags
constexpr uint32_t kCmtPackedOrbit = 1u << 0;
constexpr uint32_t kCmtOrbit = 1u << 1;
constexpr uint32_t kCmtLookAt = 1u << 2;
constexpr uint32_t kCmtExtras = 1u << 16;
constexpr uint32_t kClipBuilt = 1u << 0;
constexpr uint32_t kClipFailed = 1u << 1;

// A path: its path table entry (key rate, key count, key offset, flags) and its first key.
struct cgs_camera_path {
    const uint8_t* entry;
    const uint8_t* keys;

    int32_t key_count() const;
    uint32_t flags() const;
};

struct cgs_motion_clip {
    int32_t reference_count;
    uint32_t state;             // kClipBuilt, kClipFailed
    uint8_t* data;              // the caller's file data, which must outlive the clip
    cgs_camera_path* paths;     // path_count entries (a count word is kept before them)
    csl_buffer* buffer;         // a file buffer the clip holds, or null for the caller's data
    avl_link link;
    gs_name_key name;           // all zero for a private clip
    uint32_t path_count;
};

struct cgs_camera_sample {
    float eye[4];
    float target[4];
    float up[4];
    float field_of_view;
    float extra[2];
};

// The clip registered under a nonzero name key (one more reference; the data is then not used), or a new
// clip over the data, which is converted in place. Null for fewer than 32 bytes, a wrong magic, a path
// with no keys, or paths whose keys reach outside the data or over its header and path table. A null or
// all-zero key makes a private clip.
cgs_motion_clip* cgs_motion_clip_create(void* data, size_t size, const gs_name_key* name);
// The new count; at zero the clip leaves the registry and is freed.
int32_t cgs_motion_clip_release(cgs_motion_clip* clip);
// Fills the sample from the path at a key time (clamped to the keys; between keys i and i + 1 by the
// fraction).
void cgs_camera_motion_evaluate(const cgs_camera_path* path, cgs_camera_sample* out, float key_time);

}  // namespace vqd
