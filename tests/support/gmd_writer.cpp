#include "tests/support/gmd_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }

}  // namespace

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

std::vector<uint8_t> gmd_build(const gmd_spec& spec) {
    std::vector<uint8_t> v(256, 0);
    std::memcpy(v.data(), "GSGM", 4);
    v[4] = 32;
    v[7] = 0xFF;
    put32(v, 8, spec.version);
    const std::vector<uint8_t> key = gmd_name_key(spec.name);
    std::memcpy(&v[16], key.data(), 32);
    for (int i = 0; i < 16; ++i) v[232 + i] = uint8_t(0xA0 + i);
    std::memcpy(&v[160], spec.bounds, sizeof spec.bounds);
    if (spec.meshes != 0) {
        const size_t at = v.size();
        v.resize(at + 64 * size_t(spec.meshes), 0);
        put32(v, 64, uint32_t(at - 64));
        put32(v, 68, spec.meshes);
    }
    if (!spec.textures.empty()) {
        const size_t at = v.size();
        for (const std::string& t : spec.textures) {
            const std::vector<uint8_t> k = gmd_name_key(t);
            v.insert(v.end(), k.begin(), k.end());
        }
        put32(v, 112, uint32_t(at - 112));
        put32(v, 116, uint32_t(spec.textures.size()));
    }
    if (!spec.materials.empty()) {
        const uint32_t n = uint32_t(spec.materials.size());
        size_t at = v.size();
        for (uint32_t i = 0; i < n; ++i) {
            std::vector<uint8_t> m(128, 0);
            std::memcpy(&m[0], &i, 4);
            std::memcpy(&m[24], &spec.materials[i].flags, 4);
            v.insert(v.end(), m.begin(), m.end());
        }
        put32(v, 72, uint32_t(at - 72));
        put32(v, 76, n);
        if (spec.extension_a) {
            at = v.size();
            for (const gmd_material& mat : spec.materials) {
                std::vector<uint8_t> a(128, 0);
                std::memcpy(&a[64], mat.groups, sizeof mat.groups);
                std::memcpy(&a[112], mat.pulse_a, sizeof mat.pulse_a);
                v.insert(v.end(), a.begin(), a.end());
            }
            put32(v, 208, uint32_t(at - 208));
            put32(v, 212, n);
        }
        if (spec.version >= 0x20004) {
            at = v.size();
            for (const gmd_material& mat : spec.materials) {
                std::vector<uint8_t> b(128, 0);
                std::memcpy(&b[0], mat.pulse_b, sizeof mat.pulse_b);
                v.insert(v.end(), b.begin(), b.end());
            }
            put32(v, 224, uint32_t(at - 224));
        }
    }
    if (!spec.effects.empty()) {
        const size_t at = v.size();
        for (const std::string& e : spec.effects) {
            const std::vector<uint8_t> k = gmd_name_key(e);
            v.insert(v.end(), k.begin(), k.end());
        }
        put32(v, 120, uint32_t(at - 120));
        put32(v, 124, uint32_t(spec.effects.size()));
    }
    if (!spec.nodes.empty()) {
        size_t at = v.size();
        for (size_t i = 0; i < spec.nodes.size(); ++i) {
            const gmd_node& n = spec.nodes[i];
            std::vector<uint8_t> e(128, 0);
            const uint32_t words[3] = {uint32_t(i), n.first_child, n.next_sibling};
            std::memcpy(&e[0], words, 12);
            e[20] = n.flags;
            std::memcpy(&e[24], &i, 4);
            std::memcpy(&e[28], &n.kind, 4);
            const float vectors[5][4] = {{float(i), 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}, {float(i), 1, 2, 3}, {4, 5, 6, 7}};
            std::memcpy(&e[32], vectors, sizeof vectors);
            v.insert(v.end(), e.begin(), e.end());
        }
        put32(v, 48, uint32_t(at - 48));
        put32(v, 52, uint32_t(spec.nodes.size()));
        at = v.size();
        v.resize(at + 64 * size_t(spec.bones), 0);
        if (spec.bones != 0) put32(v, 88, uint32_t(at - 88));
        put32(v, 92, spec.bones);
        at = v.size();
        for (const gmd_node& n : spec.nodes) {
            const std::vector<uint8_t> k = gmd_name_key(n.name);
            v.insert(v.end(), k.begin(), k.end());
        }
        put32(v, 128, uint32_t(at - 128));
        put32(v, 132, uint32_t(spec.nodes.size()));
    }
    return v;
}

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

}  // namespace zelk_test
