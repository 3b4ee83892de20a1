// Key-frame value decoders: one decoder per 5-bit value format of a motion track, reached through a
// table of 32 entries. A decoder reads key k (and key k + 1 when the fraction is not 0) from the track's
// key array and writes the decoded or blended value.
#pragma once

#include <cstdint>

namespace vqd {

// The start of a track record as the decoders read it: the second word is a signed offset, counted
// from its own address, to the key array. Formats 30 and 31 keep a 16-byte range header right before
// the keys: four signed 16-bit minimums, then four unsigned 16-bit ranges, both scaled by 2^-15.
struct cgs_motion_track {
    uint32_t header;
    int32_t key_offset;

    const uint8_t* keys() const {
        return reinterpret_cast<const uint8_t*>(&key_offset) + key_offset;
    }
};

// Where to sample: key index and the fraction towards the next key (exactly 0 means key k alone).
struct cgs_key_sample {
    uint32_t index;
    float fraction;
};

// Output of format 28: the two 16-bit values of key k and a weight (0 when they are equal).
struct cgs_key_pair_weight {
    uint16_t p;
    uint16_t q;
    float weight;
};

constexpr uint32_t kKeyFormatCount = 32;

using cgs_key_decoder = void (*)(const cgs_motion_track* track, void* output, const cgs_key_sample* sample);

// Indexed by the track's format code (0-31).
extern const cgs_key_decoder cgs_key_decoders[kKeyFormatCount];

// Decodes through the table; nothing for a code of 32 or more.
void cgs_decode_key(uint32_t format, const cgs_motion_track* track, void* output, const cgs_key_sample& sample);

}  // namespace vqd
