/*
 * Builds effect data from plain descriptions, with write_effect_elements as the common core: the
 * motion file is its output with each word's bytes turned around behind a 16-byte header, and the
 * scene appends one such list per node that has one. Scene nodes are numbered first, so that links
 * can be computed from a node's index before and after the lists are added.
 */
#include "tests/support/effect_element_writer.h"

#include <cstring>
#include <functional>

namespace zelk_test {

namespace {
namespace effect_writer {

// Lowest byte first: 0x11223344 is written as 44 33 22 11.
void PutWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
}
void SetWord(std::vector<uint8_t>& out, size_t at, uint32_t w) { std::memcpy(&out[at], &w, 4); }

void PutElement(std::vector<uint8_t>& out, const effect_element& e) {
    for (uint32_t w : e.id) PutWord(out, w);
    PutWord(out, uint32_t(e.type));
    const uint32_t size = uint32_t(e.block.size() * 4);
    // The override changes only the size stated in the head; the whole block is still written
    // after it.
    PutWord(out, e.size_override >= 0 ? uint32_t(e.size_override) : size);
    PutWord(out, uint32_t(e.bone));
    PutWord(out, e.flags);
    for (uint32_t w : e.block) PutWord(out, w);
}

}  // namespace effect_writer
}  // namespace

uint32_t effect_f32(float value) {
    uint32_t w = 0;
    std::memcpy(&w, &value, 4);
    return w;
}

std::vector<uint32_t> effect_cmn_block(int32_t type, float start, float end, const std::vector<uint32_t>& kind_words,
                                       const std::vector<uint32_t>& extra) {
    // The kind size counts the type id as well as the kind words, so two kind words give 4 + 8 =
    // 12 bytes.
    std::vector<uint32_t> b = {effect_f32(start), effect_f32(end), uint32_t(4 + kind_words.size() * 4),
                               uint32_t(extra.size() * 4), uint32_t(type)};
    b.insert(b.end(), kind_words.begin(), kind_words.end());
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

effect_element effect_cmn_element(int32_t type, float start, float end, const std::vector<uint32_t>& kind_words,
                                  const std::vector<uint32_t>& extra) {
    effect_element e;
    e.type = type;
    e.block = effect_cmn_block(type, start, end, kind_words, extra);
    return e;
}

std::vector<uint8_t> write_effect_elements(const std::vector<effect_element>& elements, bool terminate) {
    std::vector<uint8_t> out;
    for (const effect_element& e : elements) effect_writer::PutElement(out, e);
    // Eight words fill exactly one 32-byte element head, so the end record can be read as a head.
    if (terminate)
        for (int i = 0; i < 8; ++i) effect_writer::PutWord(out, 0xFFFFFFFFu);
    return out;
}

std::string write_effect_mep(const std::vector<effect_element>& elements, bool terminate) {
    std::string out;
    for (int i = 0; i < 16; ++i) out.push_back(char(0x40 + i));
    const std::vector<uint8_t> le = write_effect_elements(elements, terminate);
    for (size_t at = 0; at + 4 <= le.size(); at += 4)
        for (int i = 3; i >= 0; --i) out.push_back(char(le[at + size_t(i)]));
    return out;
}

std::vector<uint8_t> write_effect_scene(const std::vector<effect_scene_node>& roots) {
    // Pre-order numbering of the nodes.
    std::vector<const effect_scene_node*> order;
    // The order holds pointers into the caller's tree, which must not change until the scene is
    // written.
    std::function<void(const std::vector<effect_scene_node>&)> number = [&](const std::vector<effect_scene_node>& level) {
        for (const effect_scene_node& n : level) {
            order.push_back(&n);
            number(n.children);
        }
    };
    number(roots);
    std::vector<uint8_t> out(order.size() * kEffectSceneNodeBytes, 0);
    auto index_of = [&](const effect_scene_node* n) {
        // Nodes are matched by address, not content, so equal nodes keep their own numbers.
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == n) return i;
        return size_t(0);
    };
    auto link = [&](size_t node, uint32_t field, size_t target) {
        const size_t at = node * kEffectSceneNodeBytes + field;
        // The offset counts from the field itself, not the node: node 0's first child at byte 120,
        // linked from byte 108, is stored as 12.
        effect_writer::SetWord(out, at, uint32_t(int32_t(int64_t(target) - int64_t(at))));
    };
    std::function<void(const std::vector<effect_scene_node>&)> links = [&](const std::vector<effect_scene_node>& level) {
        for (size_t i = 0; i < level.size(); ++i) {
            const size_t me = index_of(&level[i]);
            // Only the first child is linked from the parent; the others are reached through the
            // sibling links.
            if (!level[i].children.empty()) link(me, 108, index_of(&level[i].children[0]) * kEffectSceneNodeBytes);
            if (i + 1 < level.size()) link(me, 112, index_of(&level[i + 1]) * kEffectSceneNodeBytes);
            links(level[i].children);
        }
    };
    links(roots);
    for (size_t i = 0; i < order.size(); ++i) {
        // A skipped node keeps the 0 from the zero fill. A node with a list but no elements still
        // gets an end record.
        if (!order[i]->has_list) continue;
        const size_t list = out.size();
        const std::vector<uint8_t> records = write_effect_elements(order[i]->elements);
        out.insert(out.end(), records.begin(), records.end());
        link(i, 104, list);
    }
    return out;
}

}  // namespace zelk_test
