/*
 * Writes a motion file into one growing byte vector, after first counting what it will hold.
 * gmt_build reserves the tables whose sizes follow from those counts, with the key-time pool
 * between them, then visits the motions again to fill the records while key data is appended at
 * the end. The header's table counts and offsets go in last, once the positions are known. The
 * out_file setters put the values passed to them in the file's byte order, while put_keys swaps
 * the caller's little-endian key bytes in place.
 */
#include "tests/support/gmt_writer.h"

#include <cstring>

#include "tests/support/gmd_writer.h"

namespace zelk_test {

namespace {
namespace gmt_writer_detail {

// The file under construction, written in one byte order.
struct out_file {
    std::vector<uint8_t> b;
    bool big_endian;

    void align(size_t a) {
        while (b.size() % a != 0) b.push_back(0);
    }
    // Returns an offset, not a pointer, because later growth can move the buffer. With n = 0 it
    // still returns an aligned position, so the header has to test for empty tables itself.
    size_t reserve(size_t n) {
        align(16);
        const size_t at = b.size();
        b.resize(at + n, 0);
        return at;
    }
    void u32(size_t at, uint32_t v) {
        if (big_endian) v = __builtin_bswap32(v);
        std::memcpy(&b[at], &v, 4);
    }
    void u16(size_t at, uint16_t v) {
        if (big_endian) v = __builtin_bswap16(v);
        std::memcpy(&b[at], &v, 2);
    }
};

// Bytes of one component of each key kind's layout (1: nothing to swap).
uint32_t component_bytes(uint32_t kind) {
    // Indexed by kind; a kind of 32 or more gets 1 from the return below, so its keys are copied
    // unswapped.
    static const uint8_t widths[32] = {1, 4, 2, 4, 4, 4, 4, 4, 1, 4, 2, 4, 2, 2, 2, 2,
                                       4, 4, 4, 2, 2, 2, 4, 4, 4, 2, 2, 2, 2, 1, 4, 4};
    return kind < 32 ? widths[kind] : 1;
}

void put_keys(out_file& f, size_t at, const gmt_track& t) {
    std::memcpy(&f.b[at], t.keys.data(), t.keys.size());
    if (!f.big_endian) return;
    size_t i = 0;
    // The 16-byte range header of these kinds is swapped as 16-bit values; i then stands at 16,
    // and the loop below goes on from there with the kind's own width.
    if (t.kind == 30 || t.kind == 31)
        for (; i < 16 && i + 2 <= t.keys.size(); i += 2) std::swap(f.b[at + i], f.b[at + i + 1]);
    const uint32_t w = component_bytes(t.kind);
    if (w == 1) return;
    // For w = 4 the inner loop swaps bytes 0 and 3, then 1 and 2. A remainder shorter than w at
    // the end stays as given.
    for (; i + w <= t.keys.size(); i += w)
        for (uint32_t k = 0; k < w / 2; ++k) std::swap(f.b[at + i + k], f.b[at + i + w - 1 - k]);
}

template <typename T>
std::vector<uint8_t> raw(std::initializer_list<T> values) {
    std::vector<uint8_t> out(values.size() * sizeof(T));
    size_t at = 0;
    for (T v : values) {
        std::memcpy(&out[at], &v, sizeof v);
        at += sizeof v;
    }
    return out;
}

}  // namespace gmt_writer_detail
}  // namespace

std::vector<uint8_t> gmt_floats(std::initializer_list<float> values) { return gmt_writer_detail::raw(values); }
std::vector<uint8_t> gmt_shorts(std::initializer_list<int16_t> values) { return gmt_writer_detail::raw(values); }
std::vector<uint8_t> gmt_words(std::initializer_list<uint32_t> values) { return gmt_writer_detail::raw(values); }
std::vector<uint8_t> gmt_bytes(std::initializer_list<uint8_t> values) { return std::vector<uint8_t>(values); }

// A track of kind 30 or 31 needs eight values here, since put_keys treats its first 16 bytes as
// the header.
std::vector<uint8_t> gmt_range_header(std::initializer_list<int16_t> minima, std::initializer_list<uint16_t> ranges) {
    return gmt_join({gmt_writer_detail::raw(minima), gmt_writer_detail::raw(ranges)});
}

std::vector<uint8_t> gmt_join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> gmt_build(const gmt_spec& spec, bool big_endian, gmt_layout* layout) {
    using gmt_writer_detail::out_file;
    out_file f{std::vector<uint8_t>(128, 0), big_endian};
    std::memcpy(f.b.data(), "GSGT", 4);
    f.b[4] = big_endian ? 2 : 1;
    f.b[5] = big_endian ? 1 : 0;
    const std::vector<uint8_t> file_key = gmd_name_key(spec.name);
    std::memcpy(&f.b[16], file_key.data(), 32);
    // The key was copied with its sum low byte first; this writes the sum again in the file's
    // order.
    f.u16(16, uint16_t(file_key[0] | file_key[1] << 8));
    f.u32(8, 0x10001);
    f.u32(12, 0x20002);
    f.u32(104, 7);

    const uint32_t motions = uint32_t(spec.motions.size());
    // The name count starts at motions because the motions' own names precede the node names: two
    // motions with 3 and 1 nodes give 6 names and 4 node ranges.
    uint32_t key_times = 0, names = motions, node_ranges = 0, tracks = 0;
    for (const gmt_motion& m : spec.motions) {
        key_times += uint32_t(m.key_times.size());
        names += uint32_t(m.nodes.size());
        node_ranges += uint32_t(m.nodes.size());
        for (const gmt_node& n : m.nodes) tracks += uint32_t(n.tracks.size());
    }
    gmt_layout l;
    l.motion_table = f.reserve(64 * size_t(motions));
    l.key_time_table = f.reserve(4 * size_t(key_times));
    // The pool: every motion's arrays, one motion after the other.
    std::vector<size_t> pool_start(motions), pool_bytes(motions);
    std::vector<std::vector<size_t>> arrays(motions);
    f.align(16);
    l.pool = f.b.size();
    for (uint32_t i = 0; i < motions; ++i) {
        pool_start[i] = f.b.size();
        for (const std::vector<uint16_t>& a : spec.motions[i].key_times) {
            const size_t at = f.b.size();
            // A 16-bit length, then the frames, packed without padding: frames 0, 10 and 20 take 8
            // bytes. The offset is kept for the key-time table, which is filled further down.
            f.b.resize(at + 2 + 2 * a.size(), 0);
            f.u16(at, uint16_t(a.size()));
            for (size_t k = 0; k < a.size(); ++k) f.u16(at + 2 + 2 * k, a[k]);
            arrays[i].push_back(at);
        }
        pool_bytes[i] = f.b.size() - pool_start[i];
    }
    const size_t pool_total = f.b.size() - l.pool;
    l.name_table = f.reserve(32 * size_t(names));
    const size_t name_ranges_at = f.reserve(4 * size_t(motions));
    l.node_ranges = f.reserve(4 * size_t(node_ranges));
    l.track_table = f.reserve(16 * size_t(tracks));

    // Running positions across all motions. Node names follow the motion names, hence the start at
    // motions.
    uint32_t next_array = 0, next_name = motions, next_range = 0, next_track = 0;
    for (uint32_t i = 0; i < motions; ++i) {
        const gmt_motion& m = spec.motions[i];
        const std::vector<uint8_t> key = gmd_name_key(m.name);
        std::memcpy(&f.b[l.name_table + 32 * i], key.data(), 32);
        f.u16(l.name_table + 32 * i, uint16_t(key[0] | key[1] << 8));
        f.u16(name_ranges_at + 4 * i, uint16_t(next_name));
        f.u16(name_ranges_at + 4 * i + 2, uint16_t(m.nodes.size()));
        // Key data of the motion, each track's keys on a 4-byte boundary.
        f.align(16);
        const size_t key_data = f.b.size();
        l.key_data.push_back(key_data);
        const uint32_t first_range = next_range, first_array = next_array;
        uint32_t motion_tracks = 0;
        for (const gmt_node& n : m.nodes) {
            const std::vector<uint8_t> nk = gmd_name_key(n.name);
            std::memcpy(&f.b[l.name_table + 32 * size_t(next_name)], nk.data(), 32);
            f.u16(l.name_table + 32 * size_t(next_name), uint16_t(nk[0] | nk[1] << 8));
            ++next_name;
            f.u16(l.node_ranges + 4 * size_t(next_range), uint16_t(next_track));
            f.u16(l.node_ranges + 4 * size_t(next_range) + 2, uint16_t(n.tracks.size()));
            ++next_range;
            for (const gmt_track& t : n.tracks) {
                f.align(4);
                const size_t at = f.b.size();
                f.b.resize(at + t.keys.size(), 0);
                gmt_writer_detail::put_keys(f, at, t);
                const size_t rec = l.track_table + 16 * size_t(next_track);
                f.u32(rec, t.key_time);
                // An offset from the start of the file, not from the motion's key data.
                f.u32(rec + 4, uint32_t(at));
                f.u32(rec + 8, t.kind);
                // Channel and sub share one word, swapped as a whole; channel must stay below
                // 65536 to leave the upper half to sub.
                f.u32(rec + 12, t.channel | t.sub << 16);
                ++next_track;
                ++motion_tracks;
            }
        }
        // Padding between tracks is included: keys of 6 and 4 bytes lie at 0 and 8 and give 12.
        const size_t key_bytes = f.b.size() - key_data;
        for (size_t k = 0; k < m.key_times.size(); ++k) f.u32(l.key_time_table + 4 * (first_array + k), uint32_t(arrays[i][k]));
        next_array += uint32_t(m.key_times.size());
        const size_t e = l.motion_table + 64 * size_t(i);
        f.u32(e + 0, m.loop);
        f.u32(e + 4, m.length);
        uint32_t rate;
        // Takes the float's bits so that u32 can put them in the file's order.
        std::memcpy(&rate, &m.rate, 4);
        f.u32(e + 12, rate);
        f.u32(e + 20, i);
        f.u32(e + 24, first_range);
        f.u32(e + 28, uint32_t(m.nodes.size()));
        f.u32(e + 32, motion_tracks);
        f.u32(e + 36, first_array);
        f.u32(e + 40, uint32_t(m.key_times.size()));
        f.u32(e + 44, uint32_t(key_bytes));
        f.u32(e + 48, key_bytes != 0 ? uint32_t(key_data) : 0);
        f.u32(e + 52, uint32_t(pool_bytes[i]));
        f.u32(e + 56, pool_bytes[i] != 0 ? uint32_t(pool_start[i]) : 0);
    }
    f.align(16);

    // Pairs of header offset and value. The offset field of an empty table gets 0, although
    // reserve gave it a position.
    const uint32_t header[][2] = {
        {48, motions}, {52, motions ? uint32_t(l.motion_table) : 0},
        {56, key_times}, {60, key_times ? uint32_t(l.key_time_table) : 0},
        {64, uint32_t(pool_total)}, {68, pool_total ? uint32_t(l.pool) : 0},
        {72, names}, {76, names ? uint32_t(l.name_table) : 0},
        {80, motions}, {84, motions ? uint32_t(name_ranges_at) : 0},
        {88, node_ranges}, {92, node_ranges ? uint32_t(l.node_ranges) : 0},
        {96, tracks}, {100, tracks ? uint32_t(l.track_table) : 0},
        {108, uint32_t(l.name_table)},
    };
    for (const auto& h : header) f.u32(h[0], h[1]);
    if (layout != nullptr) *layout = l;
    return f.b;
}

}  // namespace zelk_test
