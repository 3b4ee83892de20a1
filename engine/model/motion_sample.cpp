/*
 * Turns a motion's key times and tracks into channel values at one time. The position search
 * reduces a time to a key index and a factor within one key-time array; the node sampler fetches
 * that position by the track's key-time index and hands it to the decoder of the track's key kind.
 * Positions are either all filled beforehand or searched on demand through the cache's marks, so
 * tracks that share an array share one search.
 */
#include "engine/model/motion_sample.h"

#include <cstring>

#include "engine/model/motion_object.h"

namespace vqd {

const uint8_t kKeyKindOutputWords[kKeyFormatCount] = {
    1, 4, 4, 4, 1, 2, 3, 4, 1, 4, 4, 4, 1, 2, 3, 4,  // 0-15
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 1, 4, 4,  // 16-31
};

cgs_key_sample cgs_key_position(const uint16_t* key_times, float time) {
    const uint32_t n = key_times[0];
    const uint16_t* f = key_times + 1;
    if (n <= 1) return {0, 0.0f};
    // Frames are 16-bit: any time past the last possible frame searches as that frame (and a NaN as 0).
    const float t = time > 0.0f ? (time < 65536.0f ? time : 65536.0f) : 0.0f;
    const uint32_t frame = uint32_t(t);
    const uint32_t first = f[0];
    // Unsigned wrap-around lets one comparison catch both ends. With keys 10, 20, 30, frame 5
    // wraps to a huge difference and gives key 0, while frame 30 gives 20 >= 20 and so key 2.
    if (frame - first >= uint32_t(f[n - 1]) - first) return {frame >= first ? n - 1 : 0, 0.0f};
    uint32_t lo = 0, hi = n - 1;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const uint32_t span = uint32_t(f[mid + 1]) - f[mid];
        // The same wrap rejects frames before the key at mid. For keys 0, 10, 20 and time 12.5,
        // mid is 1, 12 - 10 is below the span 10, and the factor is 2.5 / 10 = 0.25.
        if (frame - f[mid] < span) return {mid, (t - float(f[mid])) / float(span)};
        if (frame >= f[mid])
            lo = mid + 1;
        else
            hi = mid;
    }
    return {lo, 0.0f};  // only for frames that do not increase, which motion objects refuse
}

cgs_key_sample* cgs_motion_find_keys(const cgs_motion* motion, float time, cgs_key_sample* out) {
    for (uint32_t k = 0; k < motion->key_time_count; ++k) out[k] = cgs_key_position(motion->key_times[k], time);
    return out;
}

void cgs_sample_node_cached(const cgs_key_cache& keys, uint32_t node, uint32_t mask, cgs_channel_record* record,
                            uint32_t channel6_room) {
    std::memset(record, 0, sizeof *record);
    const cgs_motion* motion = keys.motion;
    if (node >= motion->node_count) return;
    const cgs_motion_node_tracks* list = motion->nodes[node];
    const cgs_motion_track* tracks = list->tracks();
    const uint32_t count = list->track_count;
    // Must finish before the decoding loop, which reads positions without looking at the marks.
    if (keys.searched != nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
            if (((mask >> cgs_track_channel(tracks[i])) & 1) == 0) continue;
            const uint32_t k = cgs_track_key_time(tracks[i]);
            if (keys.searched[k]) continue;
            keys.searched[k] = 1;
            keys.positions[k] = cgs_key_position(motion->key_times[k], keys.time);
        }
    }
    auto* words = reinterpret_cast<uint32_t*>(record);
    for (uint32_t i = 0; i < count; ++i) {
        const cgs_motion_track& t = tracks[i];
        const uint32_t channel = cgs_track_channel(t);
        if (((mask >> channel) & 1) == 0) continue;
        const uint32_t slot = cgs_track_slot(t), kind = cgs_track_kind(t);
        if (channel == 6) {
            // Slots count words from the record's start, so slot 34 is sub-channel 2, and a
            // one-word kind there needs a room of at least 3.
            const uint32_t sub = slot - kChannelRecordWords;
            if (sub + kKeyKindOutputWords[kind] > channel6_room) continue;
            record->channel6_present |= uint64_t(1) << (sub & 63);
        }
        record->channels |= 1u << channel;
        cgs_key_decoders[kind](&t, words + slot, &keys.positions[cgs_track_key_time(t)]);
    }
}

void cgs_anim_track_sample(const cgs_motion* motion, uint32_t node, float time, uint32_t mask,
                           cgs_channel_record* record, uint32_t channel6_room) {
    cgs_key_sample positions[kMotionKeyTimeLimit];
    uint8_t searched[kMotionKeyTimeLimit];
    // The positions stay uninitialised: each one is filled before a track reads it.
    std::memset(searched, 0, motion->key_time_count);
    cgs_sample_node_cached(cgs_key_cache{motion, time, positions, searched}, node, mask, record, channel6_room);
}

}  // namespace vqd
