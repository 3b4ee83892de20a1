// Sampling motions: the key position of each key-time array at a time (the key interval that holds it
// and the factor into it), and the decoding of one node's tracks into a channel record, each track's
// value written to the place of its channel.
#pragma once

#include <cstdint>

#include "engine/model/keyframe_decode.h"

namespace vqd {

struct cgs_motion;

// What one node's sampling fills. The fixed part is cleared by every sampling call; channel 6 values
// (one float per sub-channel) follow it in room the caller provides.
struct cgs_channel_record {
    uint32_t channels;          // bit c: a track of channel c was decoded
    uint32_t unused;
    uint64_t channel6_present;  // bit (sub-channel mod 64) for every channel 6 track decoded
    float translation[4];       // channel 1 (x, y, z; the fourth stays 0)
    float rotation[4];          // channel 0 quaternion (x, y, z, w)
    cgs_key_pair_weight pattern[4];  // channel 4, sub-channels 0-3
    float scalar[8];            // channel 5, sub-channels 0-7
    float scale[4];             // channel 2 (x, y, z; the fourth stays 0), the scale of a track
};
static_assert(sizeof(cgs_channel_record) == 128);

constexpr uint32_t kChannelRecordWords = sizeof(cgs_channel_record) / 4;
// Channel 6 sub-channels that an output slot (8 bits, in words) can reach.
constexpr uint32_t kChannel6SubLimit = 256 - kChannelRecordWords;
// The channel mask of pose evaluation: rotation and translation.
constexpr uint32_t kChannelMaskPose = 0x3;
constexpr uint32_t kChannelMaskAll = 0x7F;

// 32-bit words the decoder of each key kind writes (kind 8, reserved in the motion files, which the
// motion objects leave out, writes the first float of its key).
extern const uint8_t kKeyKindOutputWords[kKeyFormatCount];

// The key position of one key-time array (u16 count n >= 1, then n increasing frames) at a time: times
// before the first key give key 0, times at or after the last key the last key, both with factor 0;
// otherwise the key that starts the interval holding the whole frame, and the fractional time's factor.
cgs_key_sample cgs_key_position(const uint16_t* key_times, float time);

// One key position for every key-time array of the motion, in array order; returns out.
cgs_key_sample* cgs_motion_find_keys(const cgs_motion* motion, float time, cgs_key_sample* out);

// Clears the record's fixed part and decodes the node's tracks whose channel bit is in the mask, in track
// order (a later track of the same place overwrites an earlier one). channel6_room is the number of floats
// after the fixed part: a channel 6 track whose value would not fit there is skipped. A node beyond the
// motion's nodes leaves the record cleared.
void cgs_anim_track_sample(const cgs_motion* motion, uint32_t node, float time, uint32_t mask,
                           cgs_channel_record* record, uint32_t channel6_room = 0);

// Key positions shared by several sampling calls at one time: with `searched` set, each array is searched
// the first time a track needs it (searched[k] marks it); without, every position is already filled.
struct cgs_key_cache {
    const cgs_motion* motion;
    float time;
    cgs_key_sample* positions;  // one per key-time array
    uint8_t* searched;
};
void cgs_sample_node_cached(const cgs_key_cache& keys, uint32_t node, uint32_t mask, cgs_channel_record* record,
                            uint32_t channel6_room = 0);

}  // namespace vqd
