#include "engine/model/motion_object.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/name_table.h"
#include "engine/gs/release_queue.h"
#include "engine/model/gmt_format.h"
#include "engine/model/motion_sample.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {
namespace motion_build {

uint32_t get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

size_t round16(size_t n) { return (n + 15) & ~size_t(15); }

// Where a channel type's value goes in the channel record: its first word and the end of the words
// its channel owns. False for channels and sub-channels that have no place (their tracks are skipped).
// Channel 6 places are bounded when sampling, by the room the caller gives.
bool output_place(uint32_t channel_type, uint32_t* slot, uint32_t* end) {
    const uint32_t channel = channel_type & 0xFFFF, sub = channel_type >> 16;
    switch (channel) {
        case kChannelRotation:
            *slot = offsetof(cgs_channel_record, rotation) / 4;
            *end = *slot + 4;
            return true;
        case kChannelTranslation:
            *slot = offsetof(cgs_channel_record, translation) / 4 + (sub == 2 ? 1 : sub == 4 ? 2 : 0);
            *end = offsetof(cgs_channel_record, translation) / 4 + 4;
            return true;
        case kChannelScale:
            *slot = offsetof(cgs_channel_record, scale) / 4 + (sub == 2 ? 1 : sub == 4 ? 2 : 0);
            *end = offsetof(cgs_channel_record, scale) / 4 + 4;
            return true;
        case kChannelPattern:
            if (sub > 3) return false;
            *slot = offsetof(cgs_channel_record, pattern) / 4 + 2 * sub;
            *end = *slot + 2;
            return true;
        case kChannelScalar5:
            if (sub > 7) return false;
            *slot = offsetof(cgs_channel_record, scalar) / 4 + sub;
            *end = offsetof(cgs_channel_record, scale) / 4;
            return true;
        case kChannelScalar6:
            if (sub >= kChannel6SubLimit) return false;
            *slot = kChannelRecordWords + sub;
            *end = 0xFFFFFFFFu;
            return true;
        default:
            return false;
    }
}

// One kept track of the motion, as checked against the motion's own data.
struct track_plan {
    uint16_t descriptor;
    uint16_t key_time;
    uint32_t key_offset;  // from the start of the motion's key data to the first key
};

// Everything a motion's block is built from, checked against the data before anything is allocated.
struct motion_plan {
    uint32_t loop, node_count, key_time_count;
    int32_t length;
    float rate;
    const uint8_t* key_time_data;
    uint32_t key_time_bytes;
    const uint8_t* key_data;
    uint32_t key_bytes;
    const gs_name_key* names;
    std::vector<uint32_t> array_offsets;      // per key-time array: its offset in the key-time data
    std::vector<uint16_t> array_counts;       // and its key count
    std::vector<uint32_t> node_track_counts;  // kept tracks per node
    std::vector<track_plan> tracks;           // all kept tracks, node by node
};

bool plan_key_times(const gmt_view& v, const uint8_t* e, motion_plan& p) {
    const uint8_t* table;
    uint32_t table_count;
    if (!v.table(kGmtKeyTimeCount, 4, &table, &table_count)) return false;
    const uint64_t first = get32(e + kGmtEntryFirstKeyTime);
    if (first + p.key_time_count > table_count) return false;
    p.array_offsets.resize(p.key_time_count);
    p.array_counts.resize(p.key_time_count);
    for (uint32_t k = 0; k < p.key_time_count; ++k) {
        const uint8_t* a;
        if (!v.resolve(table + 4 * (first + k), 2, &a) || a == nullptr) return false;
        // The array lies inside the motion's own key times, on a 16-bit boundary, with n >= 1 frames that
        // strictly increase.
        if (p.key_time_data == nullptr || a < p.key_time_data) return false;
        const size_t at = size_t(a - p.key_time_data);
        if ((at & 1) != 0 || at + 2 > p.key_time_bytes) return false;
        const uint32_t n = get16(a);
        if (n == 0 || at + 2 + 2 * size_t(n) > p.key_time_bytes) return false;
        for (uint32_t i = 1; i < n; ++i)
            if (get16(a + 2 + 2 * i) <= get16(a + 2 * i)) return false;
        p.array_offsets[k] = uint32_t(at);
        p.array_counts[k] = uint16_t(n);
    }
    return true;
}

bool plan_tracks(const gmt_view& v, const uint8_t* e, motion_plan& p) {
    const uint8_t *ranges, *records;
    uint32_t range_count, record_count;
    if (!v.table(kGmtNodeRangeCount, 4, &ranges, &range_count) ||
        !v.table(kGmtTrackCount, kGmtTrackBytes, &records, &record_count))
        return false;
    const uint64_t first_range = get32(e + kGmtEntryFirstNodeRange);
    const uint64_t total = get32(e + kGmtEntryTrackTotal);
    if (first_range + p.node_count > range_count) return false;
    // The declared total sizes the motion's block; it cannot exceed the file's own track table.
    if (total > record_count) return false;
    uint64_t seen = 0;
    p.node_track_counts.assign(p.node_count, 0);
    for (uint32_t i = 0; i < p.node_count; ++i) {
        const uint8_t* r = ranges + 4 * (first_range + i);
        const uint32_t first = get16(r), run = get16(r + 2);
        if (uint64_t(first) + run > record_count) return false;
        seen += run;
        if (seen > total) return false;  // more tracks than the motion declares
        for (uint32_t t = first; t < first + run; ++t) {
            const uint8_t* rec = records + size_t(t) * kGmtTrackBytes;
            const uint32_t key_time = get32(rec + kGmtTrackKeyTime) & 0xFFFF;
            if (key_time >= p.key_time_count) return false;
            const uint32_t kind = get32(rec + kGmtTrackKind);
            const uint32_t channel_type = get32(rec + kGmtTrackChannel);
            uint32_t slot, end;
            // Unknown channels, reserved kinds and values that would spill out of their channel's place
            // are skipped; the rest of the motion plays.
            if (kind >= kKeyKindCount || kind == 8 || !output_place(channel_type, &slot, &end)) continue;
            if (kKeyKindOutputWords[kind] > end - slot) continue;
            const uint64_t header = gmt_kind_has_range_header(kind) ? kGmtRangeHeaderBytes : 0;
            const uint64_t bytes = header + uint64_t(p.array_counts[key_time]) * kGmtKeyBytes[kind];
            const uint8_t* data;
            if (!v.resolve(rec + kGmtTrackData, bytes, &data) || data == nullptr) return false;
            if (p.key_data == nullptr || data < p.key_data || size_t(data - p.key_data) > p.key_bytes ||
                bytes > p.key_bytes - size_t(data - p.key_data))
                return false;
            const uint32_t channel = channel_type & 0xFFFF;
            p.tracks.push_back({uint16_t(slot | kind << 8 | channel << 13), uint16_t(key_time),
                                uint32_t(size_t(data - p.key_data) + header)});
            ++p.node_track_counts[i];
        }
    }
    // A motion whose tracks have no key times cannot be sampled.
    return p.key_time_count != 0 || seen == 0;
}

bool plan_motion(const void* data, size_t size, uint32_t index, motion_plan& p) {
    const gmt_view v{static_cast<const uint8_t*>(data), size};
    if (!v.valid()) return false;
    const uint8_t* e = v.motion(index);
    if (e == nullptr) return false;
    p.loop = get32(e + kGmtEntryLoop) & 0xFFFF;
    p.length = int32_t(get32(e + kGmtEntryLength));
    std::memcpy(&p.rate, e + kGmtEntryRate, 4);
    p.node_count = get32(e + kGmtEntryNodeCount) & 0xFFFF;
    p.key_time_count = get32(e + kGmtEntryKeyTimeArrays) & 0xFFFF;
    if (p.key_time_count > kMotionKeyTimeLimit) return false;
    p.key_time_bytes = get32(e + kGmtEntryKeyTimeBytes);
    p.key_bytes = get32(e + kGmtEntryKeyDataBytes);
    if (!v.resolve(e + kGmtEntryKeyTimeData, p.key_time_bytes, &p.key_time_data) ||
        !v.resolve(e + kGmtEntryKeyData, p.key_bytes, &p.key_data))
        return false;
    if (p.key_time_data == nullptr) p.key_time_bytes = 0;
    if (p.key_data == nullptr) p.key_bytes = 0;

    p.names = nullptr;
    if (p.node_count != 0) {
        const uint8_t *ranges, *names;
        uint32_t range_count, name_count;
        if (!v.table(kGmtNameRangeCount, 4, &ranges, &range_count) ||
            !v.table(kGmtNameCount, kGmtNameBytes, &names, &name_count))
            return false;
        const uint32_t range = get32(e + kGmtEntryNameRange);
        if (range >= range_count) return false;
        const uint32_t first = get16(ranges + 4 * size_t(range));
        if (uint64_t(first) + p.node_count > name_count) return false;
        p.names = reinterpret_cast<const gs_name_key*>(names + size_t(first) * kGmtNameBytes);
    }
    return plan_key_times(v, e, p) && plan_tracks(v, e, p);
}

// Lays the checked plan out in one block of the size the motion file gives for the motion (its declared
// track total and byte sizes): key-time pointers (one past the last too) and node list pointers, the node
// track lists, the copied key times and the copied key data, each on 16 bytes. The declared sizes are
// never below what the plan keeps; a block that would not hold it is refused.
void* build_block(const motion_plan& p, cgs_motion* m, size_t block_size) {
    const size_t pointers = round16(8 * (size_t(p.key_time_count) + 1 + p.node_count));
    const size_t lists = round16(8 * (size_t(p.node_count) + p.tracks.size()));
    const size_t times = round16(p.key_time_bytes);
    const size_t keys = round16(p.key_bytes);
    if (block_size < pointers + lists + times + keys) return nullptr;
    auto* block = static_cast<uint8_t*>(g_library_context->current_allocator->allocate(block_size, 16));
    if (block == nullptr) return nullptr;
    std::memset(block, 0, block_size);
    auto** key_times = reinterpret_cast<const uint16_t**>(block);
    auto** nodes = reinterpret_cast<const cgs_motion_node_tracks**>(block + 8 * (size_t(p.key_time_count) + 1));
    uint8_t* list_area = block + pointers;
    auto* time_copy = reinterpret_cast<uint16_t*>(block + pointers + lists);
    uint8_t* key_copy = block + pointers + lists + times;
    if (p.key_time_bytes != 0) std::memcpy(time_copy, p.key_time_data, p.key_time_bytes);
    if (p.key_bytes != 0) std::memcpy(key_copy, p.key_data, p.key_bytes);

    for (uint32_t k = 0; k < p.key_time_count; ++k) key_times[k] = time_copy + p.array_offsets[k] / 2;
    key_times[p.key_time_count] =
        p.key_time_count == 0 ? time_copy : key_times[p.key_time_count - 1] + 1 + p.array_counts[p.key_time_count - 1];

    size_t next_track = 0;
    for (uint32_t i = 0; i < p.node_count; ++i) {
        auto* list = reinterpret_cast<cgs_motion_node_tracks*>(list_area);
        list->node = i;
        list->track_count = p.node_track_counts[i];
        auto* out = reinterpret_cast<cgs_motion_track*>(list + 1);
        for (uint32_t t = 0; t < list->track_count; ++t, ++next_track) {
            const track_plan& tp = p.tracks[next_track];
            out[t].header = uint32_t(tp.descriptor) | uint32_t(tp.key_time) << 16;
            out[t].key_offset = int32_t((key_copy + tp.key_offset) - reinterpret_cast<uint8_t*>(&out[t].key_offset));
        }
        nodes[i] = list;
        list_area += 8 * (1 + size_t(list->track_count));
    }
    m->key_times = key_times;
    m->nodes = nodes;
    return block;
}

uint32_t* reference_lock() { return g_gs_context->lock(kGsLockMotion); }

}  // namespace motion_build
}  // namespace

cgs_motion* cgs_motion_create(const void* data, size_t size, uint32_t index) {
    if (data == nullptr || g_gs_context == nullptr) return nullptr;
    cgs_motion_releases_install();
    motion_build::motion_plan plan;
    if (!motion_build::plan_motion(data, size, index, plan)) return nullptr;
    isl_allocator* allocator = g_library_context->current_allocator;
    auto* m = static_cast<cgs_motion*>(allocator->allocate(sizeof(cgs_motion), 16));
    if (m == nullptr) return nullptr;
    new (m) cgs_motion{};
    m->reference_count = 1;
    m->flags = plan.loop;
    m->key_time_count = plan.key_time_count;
    m->node_count = plan.node_count;
    m->length = plan.length;
    m->rate = plan.rate;
    m->node_names = cgs_name_table_acquire(plan.names, plan.node_count);
    m->block = m->node_names != nullptr
                   ? motion_build::build_block(plan, m, cgs_gmt_motion_block_size(data, size, index))
                   : nullptr;
    if (m->block == nullptr) {
        if (m->node_names != nullptr) cgs_name_table_release(m->node_names);
        allocator->free(m);
        return nullptr;
    }
    return m;
}

int32_t cgs_motion_addref(cgs_motion* m) {
    uint32_t* lock = motion_build::reference_lock();
    spin_lock_shared(lock);
    const int32_t n = std::atomic_ref<int32_t>(m->reference_count).fetch_add(1) + 1;
    spin_unlock_read(lock);
    return n;
}

uint32_t cgs_motion_release(cgs_motion* m) {
    if (m == nullptr) return 0;
    if (gs_defer_release(kGsReleaseMotion, m)) return 1;
    uint32_t* lock = motion_build::reference_lock();
    spin_lock_recursive(lock);
    const int32_t n = std::atomic_ref<int32_t>(m->reference_count).fetch_sub(1) - 1;
    if (n == 0) {
        cgs_name_table_release(m->node_names);
        g_library_context->current_allocator->free(m->block);
        g_library_context->current_allocator->free(m);
    }
    spin_unlock_recursive(lock);
    return uint32_t(n);
}

}  // namespace vqd
