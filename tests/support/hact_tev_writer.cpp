/*
 * Computes every offset before writing anything: nodes, elements, timelines, boxes, sounds and
 * texts follow one another from byte 144. Texts are gathered in a first pass so that the buffer
 * can be allocated at its final size, and the filling pass looks them up again to get their
 * offsets. The sizes used while planning must therefore match what the filling pass writes.
 */
#include "tests/support/hact_tev_writer.h"

#include <cstring>
#include <map>

namespace zelk_test {
namespace {
namespace hact_tev_writer {

// Writes in place; the buffer must already cover at + 4 bytes.
void PutBe(std::string& b, size_t at, uint32_t v) {
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}
void PutBeF(std::string& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutBe(b, at, v);
}

// Gives the index of the header word that counts nodes of this kind, for example 17 for kind 3
// with subKind 5. 0 means no counter, which is unambiguous because header word 0 holds the node
// array's offset.
uint32_t CountWord(const TevNodeSpec& n) {
    switch (n.kind) {
        case 1: return 12;
        case 2: return 25;
        case 4: return 23;
        case 3:
            switch (n.subKind) {
                case 0: return 14;
                case 1: return 16;
                case 5: return 17;
                case 6: return 19;
                case 7: return 21;
                default: return 0;
            }
        default: return 0;
    }
}

}  // namespace hact_tev_writer
}  // namespace

std::string write_tev(const TevSpec& spec, TevLayout* layout) {
    using namespace hact_tev_writer;
    const uint32_t n = uint32_t(spec.nodes.size());
    uint32_t elementCount = 0;
    for (const auto& node : spec.nodes) elementCount += uint32_t(node.elements.size());
    const uint32_t nodesAt = 144;
    const uint32_t elementsAt = nodesAt + n * 384;
    // With 2 nodes and 3 elements, the elements start at 144 + 768 = 912 and the cursor at 912 +
    // 1008 = 1920.
    uint32_t cursor = elementsAt + elementCount * 336;
    // Nodes without a timeline keep 0 here, and the layout reports that 0 as well.
    std::vector<uint32_t> timelineAt(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        if (!spec.nodes[i].timeline) continue;
        timelineAt[i] = cursor;
        for (const auto& r : spec.nodes[i].records) cursor += 32 + r.payloadBytes;
        cursor += 32;  // the end record
    }
    // Listed boxes decide the count; without them, boxCount reserves that many zeroed boxes.
    const uint32_t boxCount = spec.boxes.empty() ? spec.boxCount : uint32_t(spec.boxes.size());
    const uint32_t boxesAt = boxCount != 0 ? cursor : 0;
    cursor += boxCount * 32;
    const uint32_t soundsAt = spec.sounds.empty() ? 0 : cursor;
    cursor += uint32_t(spec.sounds.size()) * 4;
    const uint32_t areaBytes = cursor - nodesAt;
    const uint32_t textsAt = cursor;

    std::string texts;
    std::map<std::string, uint32_t> textAt;
    // Returns the file offset of a text, adding it on first use, so equal texts share one copy.
    // After the buffer is allocated it must only be asked for texts already gathered: a new one
    // would get an offset past the end. A field added to the filling pass needs adding to the
    // gathering loop too.
    auto text = [&](const std::string& s) -> uint32_t {
        auto it = textAt.find(s);
        if (it != textAt.end()) return it->second;
        const uint32_t at = textsAt + uint32_t(texts.size());
        texts += s;
        texts += '\0';
        textAt[s] = at;
        return at;
    };
    // Texts first, so that the buffer size is known.
    for (const auto& node : spec.nodes) {
        if (!node.name.empty()) text(node.name);
        if (!node.model.empty()) text(node.model);
        for (const auto& e : node.elements)
            if (!e.fileName.empty()) text(e.fileName);
    }
    std::string b(textsAt + texts.size(), '\0');
    std::memcpy(&b[textsAt], texts.data(), texts.size());

    // These 32 words are written from byte 16 and end at 16 + 128 = 144, where the nodes begin.
    uint32_t header[32] = {};
    header[0] = n != 0 ? nodesAt : 0;
    header[1] = n;
    header[2] = elementCount != 0 ? elementsAt : 0;
    header[3] = elementCount;
    header[7] = boxesAt;
    header[8] = boxCount;
    header[9] = soundsAt;
    header[10] = uint32_t(spec.sounds.size());
    header[11] = areaBytes;
    for (const auto& node : spec.nodes)
        if (uint32_t w = CountWord(node); w != 0) ++header[w];
    for (const auto& node : spec.nodes)
        if (node.timeline) ++header[27];
    header[30] = spec.preloadWord;
    // Applied last, so an override replaces a computed word; indices of 32 and above are ignored.
    for (const auto& [w, v] : spec.headerOverrides)
        if (w < 32) header[w] = v;
    for (uint32_t w = 0; w < 32; ++w) PutBe(b, 16 + w * 4, header[w]);
    // A box takes 32 bytes: position at +0, size at +12, and the last 8 bytes stay zero.
    for (size_t i = 0; i < spec.boxes.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            PutBeF(b, boxesAt + i * 32 + size_t(k) * 4, spec.boxes[i].position[k]);
            PutBeF(b, boxesAt + i * 32 + 12 + size_t(k) * 4, spec.boxes[i].size[k]);
        }

    const uint32_t none = 0xFFFFFFFFu;
    // Advances across all nodes in array order, which keeps each node's elements contiguous.
    uint32_t elementCursor = elementsAt;
    for (uint32_t i = 0; i < n; ++i) {
        const TevNodeSpec& node = spec.nodes[i];
        // An absent reference is either 0 or all ones, as the node asks.
        const uint32_t none0 = node.minusOneOffsets ? none : 0;
        const size_t at = nodesAt + size_t(i) * 384;
        PutBe(b, at + 0, node.id);
        PutBe(b, at + 4, node.name.empty() ? none0 : text(node.name));
        PutBe(b, at + 8, none0);
        PutBe(b, at + 12, node.model.empty() ? none0 : text(node.model));
        PutBe(b, at + 16, none0);
        PutBe(b, at + 20, uint32_t(node.kind));
        PutBe(b, at + 24, uint32_t(node.subKind));
        PutBe(b, at + 288, uint32_t(node.boneIndex));
        for (int k = 0; k < 3; ++k) PutBeF(b, at + 292 + k * 4, node.position[k]);
        // Links: parent, first child, next sibling (same parent, later in the array).
        uint32_t parent = none0, child = none0, sibling = none0;
        // A negative or out-of-range parent is written as absent.
        if (node.parent >= 0 && uint32_t(node.parent) < n) parent = nodesAt + uint32_t(node.parent) * 384;
        for (uint32_t j = 0; j < n && child == none0; ++j)
            if (spec.nodes[j].parent == int32_t(i)) child = nodesAt + j * 384;
        // Siblings are matched by equal parent values, so nodes sharing a negative parent are
        // chained too. With parents -1, 0, 0, 0, node 0 has child 1, node 1 has sibling 2, node 2
        // has sibling 3, and node 3 has none.
        for (uint32_t j = i + 1; j < n && sibling == none0; ++j)
            if (spec.nodes[j].parent == node.parent) sibling = nodesAt + j * 384;
        PutBe(b, at + 340, parent);
        PutBe(b, at + 344, child);
        PutBe(b, at + 348, none0);
        PutBe(b, at + 352, sibling);
        // Taken before the loop below moves the cursor, so it points at this node's first element.
        PutBe(b, at + 356, node.elements.empty() ? none0 : elementCursor);
        PutBe(b, at + 360, uint32_t(node.elements.size()));
        PutBe(b, at + 364, node.timeline ? timelineAt[i] : none0);
        PutBe(b, at + 368, none0);
        PutBe(b, at + 372, none0);
        for (const TevElementSpec& e : node.elements) {
            const size_t r = elementCursor;
            PutBe(b, r + 4, e.fileName.empty() ? none0 : text(e.fileName));
            PutBe(b, r + 8, uint32_t(e.type));
            PutBe(b, r + 16, uint32_t(e.subKind));
            if (e.subKind == 1019) {
                // The name stays in file byte order: the loader swaps it back.
                const size_t len = e.effectName.size() < 251 ? e.effectName.size() : 251;
                // The cap of 251 bytes ends the name at +270 at the latest, so the byte at +271
                // stays zero as terminator before the start time at +272.
                std::memcpy(&b[r + 20], e.effectName.data(), len);
            }
            PutBeF(b, r + 272, e.start);
            PutBeF(b, r + 276, e.end);
            PutBeF(b, r + 280, e.speed);
            PutBe(b, r + 284, e.motionNo);
            elementCursor += 336;
        }
        if (node.timeline) {
            size_t r = timelineAt[i];
            for (const auto& rec : node.records) {
                for (int k = 0; k < 4; ++k) PutBe(b, r + k * 4, uint32_t(rec.words[k]));
                PutBe(b, r + 16, uint32_t(rec.type));
                PutBe(b, r + 20, rec.payloadBytes);
                PutBe(b, r + 24, uint32_t(rec.bone));
                PutBe(b, r + 28, uint32_t(rec.modeWord));
                // The window words and the repeated type fill the first 20 payload bytes. The
                // fourth window word is what remains: a payload of 36 stores 16. Shorter payloads
                // are left all zero.
                if (rec.payloadBytes >= 20) {
                    const uint32_t window[4] = {0x00000000u, 0x447A0000u, 4u, rec.payloadBytes - 20};  // 0.0, 1000.0
                    for (int k = 0; k < 4; ++k) PutBe(b, r + 32 + k * 4, window[k]);
                    PutBe(b, r + 48, uint32_t(rec.type));
                }
                r += 32 + rec.payloadBytes;
            }
            // The end record is all ones whatever minusOneOffsets says, and fills the 32 bytes
            // reserved for it during planning.
            for (int k = 0; k < 8; ++k) PutBe(b, r + k * 4, none);
        }
    }
    for (size_t k = 0; k < spec.sounds.size(); ++k) PutBe(b, soundsAt + k * 4, spec.sounds[k]);
    if (layout != nullptr) {
        layout->nodes = nodesAt;
        layout->elements = elementsAt;
        layout->areaBytes = areaBytes;
        layout->nodeTimeline = timelineAt;
        layout->texts = textsAt;
        layout->size = uint32_t(b.size());
    }
    return b;
}

// The result is a bare run of big-endian words without header or count, so an empty list gives an
// empty string.
std::string write_cutdata(const std::vector<uint32_t>& cuts) {
    std::string b(cuts.size() * 4, '\0');
    for (size_t i = 0; i < cuts.size(); ++i) hact_tev_writer::PutBe(b, i * 4, cuts[i]);
    return b;
}

}  // namespace zelk_test
