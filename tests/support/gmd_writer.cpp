/*
 * Builds model data in one growing byte vector and can then convert it to the stored form.
 * gmd_build adds defaults to a copy of the spec, lays down the 256-byte header and appends the
 * non-empty tables, leaving self-relative offsets in the header. gmd_build_file starts from that
 * result, finds the tables through the same header fields, swaps their contents where needed and
 * makes the offsets absolute. Positions, counts and vertex formats have to be read while they are
 * still native, so the header is swapped last.
 */
#include "tests/support/gmd_writer.h"

#include <algorithm>
#include <cstring>

#include "engine/gs/gpu_buffer.h"
#include "engine/model/vertex_format.h"

namespace zelk_test {

namespace {

void put32_gmd(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }

template <typename T>
void append(std::vector<uint8_t>& v, const T* p, size_t n) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    v.insert(v.end(), b, b + n * sizeof(T));
}

uint32_t get32(const std::vector<uint8_t>& v, size_t at) {
    uint32_t x;
    std::memcpy(&x, &v[at], 4);
    return x;
}

// Appends a table at the next 16-byte boundary and points the header field at it (self-relative), with
// its count.
void table(std::vector<uint8_t>& v, size_t field, const std::vector<uint8_t>& bytes, uint32_t count, bool with_count = true) {
    // Rounds the size up to a multiple of 16 with zero bytes: 260 becomes 272, 256 stays 256.
    v.resize((v.size() + 15) & ~size_t(15), 0);
    const size_t at = v.size();
    v.insert(v.end(), bytes.begin(), bytes.end());
    // The offset counts from the header field itself: a table at 256 for field 64 is stored as
    // 192. The field is addressed by index after the growth above, so a reallocation does no harm.
    put32_gmd(v, field, uint32_t(at - field));
    if (with_count) put32_gmd(v, field + 4, count);
}

}  // namespace

// Works on the first 30 bytes of the name; a longer tail enters neither the key nor the sum, and a
// shorter name leaves zeros. For "Ab" the bytes become 97 and 98, the sum is 195, and the key
// starts 195, 0, 97, 98. The sum goes in low byte first, which gmd_build_file swaps for big-endian
// files.
std::vector<uint8_t> gmd_name_key(const std::string& name) {
    std::vector<uint8_t> key(32, 0);
    uint32_t sum = 0;
    for (size_t i = 0; i < name.size() && i < 30; ++i) {
        uint8_t c = uint8_t(name[i]);
        if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
        key[2 + i] = c;
        sum += c;
    }
    key[0] = uint8_t(sum);
    key[1] = uint8_t(sum >> 8);
    return key;
}

std::vector<uint8_t> gmd_build(const gmd_spec& given) {
    gmd_spec spec = given;
    if (spec.mesh_list.empty())
        for (uint32_t i = 0; i < spec.meshes; ++i) spec.mesh_list.push_back({});
    // Meshes refer to buffer, material and node 0 by default, so each of these needs at least one
    // entry. With spec.meshes at 0 and no mesh list nothing is added, which is how gmd_skeleton
    // gets a model of nodes alone.
    if (!spec.mesh_list.empty()) {
        if (spec.vertex_buffers.empty()) spec.vertex_buffers.push_back({});
        if (spec.materials.empty()) spec.materials.push_back({});
        if (spec.nodes.empty()) spec.nodes.push_back({});
    }

    std::vector<uint8_t> v(256, 0);
    std::memcpy(v.data(), "GSGM", 4);
    v[4] = 32;
    v[7] = 0xFF;
    put32_gmd(v, 8, spec.version);
    const std::vector<uint8_t> key = gmd_name_key(spec.name);
    std::memcpy(&v[16], key.data(), 32);
    for (int i = 0; i < 16; ++i) v[232 + i] = uint8_t(0xA0 + i);
    std::memcpy(&v[160], spec.bounds, sizeof spec.bounds);
    if (spec.wide_palettes) put32_gmd(v, 252, 0x80000000u);

    if (!spec.mesh_list.empty()) {
        std::vector<uint8_t> t;
        for (const gmd_mesh& m : spec.mesh_list) {
            std::vector<uint8_t> e(64, 0);
            // Word 0 is the mesh's own index, taken from the 64-byte records already in t: with
            // 128 bytes there, this is mesh 2.
            const uint32_t words[16] = {uint32_t(t.size() / 64), m.material, m.vertex_buffer, m.vertex_count,
                                        m.list_count, m.list_first, 0, 0, m.strip_count, m.strip_first,
                                        m.palette, m.palette_offset, m.node, m.value, m.base_vertex, m.lowest_index};
            std::memcpy(e.data(), words, 64);
            t.insert(t.end(), e.begin(), e.end());
        }
        table(v, 64, t, uint32_t(spec.mesh_list.size()));
    }
    if (!spec.vertex_buffers.empty()) {
        std::vector<uint8_t> records, data;
        for (size_t i = 0; i < spec.vertex_buffers.size(); ++i) {
            const gmd_vertex_buffer& b = spec.vertex_buffers[i];
            const uint32_t stride = vqd::gs_vertex_format_stride(b.format);
            std::vector<uint8_t> bytes = b.data;
            if (bytes.empty()) bytes.assign(size_t(b.count) * stride, 0);
            std::vector<uint8_t> e(32, 0);
            const uint32_t head[2] = {uint32_t(i), b.count};
            std::memcpy(&e[0], head, 8);
            std::memcpy(&e[8], &b.format, 8);
            // The offset is relative to the start of the vertex data table, not to the file.
            // Buffers follow each other without padding: after a first one of 36 bytes the second
            // has offset 36.
            const uint32_t tail[3] = {uint32_t(data.size()), uint32_t(bytes.size()), stride};
            std::memcpy(&e[16], tail, 12);
            records.insert(records.end(), e.begin(), e.end());
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        table(v, 96, records, uint32_t(spec.vertex_buffers.size()));
        table(v, 104, data, 0, false);
    }
    if (!spec.indices.empty()) {
        std::vector<uint8_t> t;
        append(t, spec.indices.data(), spec.indices.size());
        table(v, 136, t, uint32_t(spec.indices.size()));
    }
    // This count is in bytes, also for wide palettes, which is why gmd_build_file halves it before
    // swapping 16-bit entries. The object mesh lists below are counted the same way.
    if (!spec.palettes.empty()) table(v, 152, spec.palettes, uint32_t(spec.palettes.size()));
    if (!spec.textures.empty()) {
        std::vector<uint8_t> t;
        for (const std::string& name : spec.textures) {
            const std::vector<uint8_t> k = gmd_name_key(name);
            t.insert(t.end(), k.begin(), k.end());
        }
        table(v, 112, t, uint32_t(spec.textures.size()));
    }
    if (!spec.colours.empty()) {
        std::vector<uint8_t> t;
        for (const auto& c : spec.colours) t.insert(t.end(), c.begin(), c.end());
        table(v, 80, t, uint32_t(spec.colours.size()));
    }
    if (!spec.materials.empty()) {
        const uint32_t n = uint32_t(spec.materials.size());
        std::vector<uint8_t> t;
        for (uint32_t i = 0; i < n; ++i) {
            const gmd_material& mat = spec.materials[i];
            std::vector<uint8_t> m(128, 0);
            const uint32_t words[7] = {i, mat.colour, mat.shader, mat.first_mesh, mat.mesh_count, mat.texture_slots, mat.flags};
            std::memcpy(&m[0], words, sizeof words);
            std::memcpy(&m[28], mat.p, 3);
            std::memcpy(&m[32], mat.textures, sizeof mat.textures);
            std::memcpy(&m[64], mat.constants, sizeof mat.constants);
            t.insert(t.end(), m.begin(), m.end());
        }
        table(v, 72, t, n);
        if (spec.extension_a) {
            t.clear();
            for (const gmd_material& mat : spec.materials) {
                std::vector<uint8_t> a(128, 0);
                // Bytes 32-63 stay zero. The groups fill 64-111 and the pulse halves 112-119,
                // which leaves 120 and 124 for the two floats.
                std::memcpy(&a[0], mat.factors, sizeof mat.factors);
                std::memcpy(&a[64], mat.groups, sizeof mat.groups);
                std::memcpy(&a[112], mat.pulse_a, sizeof mat.pulse_a);
                std::memcpy(&a[120], &mat.p3, 4);
                std::memcpy(&a[124], &mat.p4, 4);
                t.insert(t.end(), a.begin(), a.end());
            }
            table(v, 208, t, n);
        }
        if (spec.version >= 0x20004) {
            t.clear();
            for (const gmd_material& mat : spec.materials) {
                std::vector<uint8_t> b(128, 0);
                std::memcpy(&b[0], mat.pulse_b, sizeof mat.pulse_b);
                std::memcpy(&b[8], mat.values_b, sizeof mat.values_b);
                t.insert(t.end(), b.begin(), b.end());
            }
            table(v, 224, t, 0, false);
        }
    }
    if (!spec.effects.empty()) {
        std::vector<uint8_t> t;
        for (const std::string& e : spec.effects) {
            const std::vector<uint8_t> k = gmd_name_key(e);
            t.insert(t.end(), k.begin(), k.end());
        }
        table(v, 120, t, uint32_t(spec.effects.size()));
    }
    if (!spec.nodes.empty()) {
        std::vector<uint8_t> t;
        for (size_t i = 0; i < spec.nodes.size(); ++i) {
            const gmd_node& n = spec.nodes[i];
            std::vector<uint8_t> e(128, 0);
            const uint32_t words[3] = {uint32_t(i), n.first_child, n.next_sibling};
            std::memcpy(&e[0], words, 12);
            e[20] = n.flags;
            std::memcpy(&e[24], &i, 4);
            std::memcpy(&e[28], &n.kind, 4);
            float vectors[5][4] = {{float(i), 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}, {float(i), 1, 2, 3}, {4, 5, 6, 7}};
            // Replaces only the first three vectors (48 bytes); the last two keep the fixed values
            // above.
            if (n.custom_rest) std::memcpy(vectors, n.rest, sizeof n.rest);
            std::memcpy(&e[32], vectors, sizeof vectors);
            std::memcpy(&e[112], n.object_params.data(), 16);
            t.insert(t.end(), e.begin(), e.end());
        }
        table(v, 48, t, uint32_t(spec.nodes.size()));
        // Sized by spec.bones, so missing matrices stay zero and surplus ones are dropped by the
        // loop below. With 3 bones and 1 matrix the table has 192 bytes, the last 128 of them
        // zero.
        t.assign(64 * size_t(spec.bones), 0);
        for (size_t b = 0; b < spec.bone_matrices.size() && b < spec.bones; ++b)
            std::memcpy(&t[64 * b], spec.bone_matrices[b].data(), 64);
        if (spec.bones != 0) table(v, 88, t, spec.bones);
        put32_gmd(v, 92, spec.bones);
        t.clear();
        for (const gmd_node& n : spec.nodes) {
            const std::vector<uint8_t> k = gmd_name_key(n.name);
            t.insert(t.end(), k.begin(), k.end());
        }
        table(v, 128, t, uint32_t(spec.nodes.size()));
    }
    if (!spec.objects.empty()) {
        std::vector<uint8_t> t;
        for (const gmd_object& o : spec.objects) {
            std::vector<uint8_t> e(64, 0);
            const uint32_t words[4] = {o.id, o.node, o.attribute, o.list_offset};
            std::memcpy(&e[0], words, 16);
            std::memcpy(&e[16], o.bounds, sizeof o.bounds);
            t.insert(t.end(), e.begin(), e.end());
        }
        table(v, 56, t, uint32_t(spec.objects.size()));
    }
    if (!spec.object_mesh_lists.empty())
        table(v, 144, spec.object_mesh_lists, uint32_t(spec.object_mesh_lists.size()));
    if (!spec.values.empty()) {
        std::vector<uint8_t> t;
        append(t, spec.values.data(), spec.values.size());
        table(v, 216, t, uint32_t(spec.values.size()));
    }
    return v;
}

namespace {

void swap16(uint8_t* p) { std::swap(p[0], p[1]); }
void swap32(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}
void swap16s(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) swap16(p + 2 * i);
}
void swap32s(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) swap32(p + 4 * i);
}

// Where a prepared table lies (0 when absent) and its count word.
struct placed {
    size_t at = 0;
    uint32_t count = 0;
};
placed where(const std::vector<uint8_t>& v, size_t field) {
    placed p;
    // Read as signed and relative to the field. Zero means the table was left out; at then stays
    // 0, which no table can have because the header lies there.
    const int32_t rel = int32_t(get32(v, field));
    if (rel != 0) p.at = size_t(int64_t(field) + rel);
    p.count = get32(v, field + 4);
    return p;
}

}  // namespace

std::vector<uint8_t> gmd_build_file(const gmd_spec& spec, const gmd_file_options& options) {
    std::vector<uint8_t> v = gmd_build(spec);
    const uint32_t version = get32(v, 8);
    std::vector<size_t> fields = {48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128, 136, 144, 152, 208, 216};
    if (version >= 0x20004) fields.push_back(224);
    // All positions are taken up front, while the header fields are native and self-relative; the
    // steps below rely on them after the records have changed.
    const placed nodes = where(v, 48), objects = where(v, 56), meshes = where(v, 64), materials = where(v, 72),
                 colours = where(v, 80), bones = where(v, 88), buffers = where(v, 96), vertex_data = where(v, 104),
                 textures = where(v, 112), shaders = where(v, 120), names = where(v, 128), indices = where(v, 136),
                 lists = where(v, 144), palettes = where(v, 152), ext_a = where(v, 208), values = where(v, 216),
                 ext_b = version >= 0x20004 ? where(v, 224) : placed{};
    const bool wide = (get32(v, 252) & 0x80000000u) != 0;

    // Vertex data in the platform's order, while the records still read natively.
    if (vqd::vertex_platform_big_endian(options.platform))
        for (uint32_t i = 0; i < buffers.count; ++i) {
            // The platform alone decides this step, so a little-endian file with platform 2 still
            // gets big-endian vertices. The record's offset is added to the start of the vertex
            // data.
            const size_t rec = buffers.at + 32 * size_t(i);
            uint64_t format;
            std::memcpy(&format, &v[rec + 8], 8);
            vqd::vertex_format_swap(&v[vertex_data.at + get32(v, rec + 16)], format, get32(v, rec + 4), 32,
                                    options.platform);
        }
    if (options.big_endian) {
        auto each = [&](const placed& t, size_t record, auto&& fn) {
            for (uint32_t i = 0; t.at != 0 && i < t.count; ++i) fn(&v[t.at + record * i]);
        };
        // All 128 bytes are swapped as words, including the one holding the flags at byte 20: in
        // the swapped record they sit at byte 23.
        each(nodes, 128, [](uint8_t* p) { swap32s(p, 32); });
        each(objects, 64, [](uint8_t* p) { swap32s(p, 16); });
        each(meshes, 64, [](uint8_t* p) { swap32s(p, 16); });
        each(materials, 128, [](uint8_t* p) {
            swap32s(p, 7);  // the parameter bytes at 28 stay as they are
            swap32s(p + 32, 24);
        });
        each(ext_a, 128, [](uint8_t* p) {
            swap32s(p, 16);
            // 24 group halves, 4 pulse halves and the two halves of the parameter at 120 make 30:
            // 64 + 60 = 124, where the last float begins.
            swap16s(p + 64, 30);
            swap32(p + 124);
        });
        // Extension B has no count word, so the number of records comes from extension A.
        for (uint32_t i = 0; ext_b.at != 0 && i < ext_a.count; ++i) {
            swap16s(&v[ext_b.at + 128 * i], 8);
            swap32(&v[ext_b.at + 128 * i + 16]);
        }
        each(colours, 16, [](uint8_t* p) { swap16s(p, 2); });
        each(bones, 64, [](uint8_t* p) { swap32s(p, 16); });
        // Only the 16-bit sum of a name key depends on byte order; the characters are single
        // bytes.
        for (const placed& t : {textures, shaders, names}) each(t, 32, [](uint8_t* p) { swap16(p); });
        each(buffers, 32, [](uint8_t* p) {
            swap32s(p, 2);
            // The format is one 64-bit value, so its eight bytes are reversed as a whole, not as
            // two words.
            std::reverse(p + 8, p + 16);
            swap32s(p + 16, 3);
        });
        if (indices.at != 0) swap16s(&v[indices.at], indices.count);
        if (values.at != 0) swap16s(&v[values.at], values.count);
        if (lists.at != 0) swap16s(&v[lists.at], lists.count / 2);
        if (wide && palettes.at != 0) swap16s(&v[palettes.at], palettes.count / 2);
    }
    // File offsets from the start, then the header in the file's order.
    for (size_t f : fields) {
        // Turns 192 in field 64 into 256; an absent table keeps 0. where() reads native order, so
        // this comes before the header swap.
        const placed p = where(v, f);
        put32_gmd(v, f, uint32_t(p.at));
    }
    v[4] = options.platform;
    v[5] = options.big_endian ? 1 : 0;
    v[7] = 0;
    if (options.big_endian) {
        // The version and the word at 12, then the sum of the name key. The characters up to byte
        // 47 stay, and 52 words from 48 run to the header's end at 256.
        swap32s(&v[8], 2);
        swap16(&v[16]);
        swap32s(&v[48], 52);
    }
    return v;
}

// An 18-byte header for type 2 (uncompressed true colour), with width and height 2 at bytes 12 and
// 14, 24 bits per pixel and, through 0x20, rows from the top. The pixels need 2 x 2 x 3 = 12
// bytes, each 0x40, a uniform dark grey.
std::string tga_2x2() {
    std::string s(18, '\0');
    s[2] = 2;
    s[12] = 2;
    s[14] = 2;
    s[16] = 24;
    s[17] = 0x20;
    s.append(12, '\x40');
    return s;
}

gmd_spec gmd_skeleton(const std::string& name, const std::vector<std::string>& bones, bool chain) {
    gmd_spec spec;
    spec.name = name;
    spec.meshes = 0;
    for (size_t i = 0; i < bones.size(); ++i) {
        gmd_node node;
        node.name = bones[i];
        // The last bone keeps 0xFFFF: for three bones node 0 points to 1, 1 to 2, and 2 to
        // nothing.
        if (chain && i + 1 < bones.size()) node.first_child = static_cast<uint16_t>(i + 1);
        spec.nodes.push_back(node);
    }
    spec.bones = static_cast<uint32_t>(bones.size());
    return spec;
}

}  // namespace zelk_test
