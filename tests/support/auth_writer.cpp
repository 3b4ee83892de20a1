/*
 * Writes the two big-endian cut-scene files for tests. The description is built in two passes: the
 * first walks the node tree and assigns every node and element array a file offset, the second
 * writes the words once all link targets are known. The resource list has a fixed layout and needs
 * one pass. Both end in a text area filled with letters unless text is given, and both can report
 * their offsets through AuthLayout.
 */
#include "tests/support/auth_writer.h"

#include <cstring>
#include <functional>

namespace zelk_test {
namespace {
namespace auth_writer {

// Stores a word high byte first and grows the string with zeros when the word would pass its end,
// so auth_set_word can lengthen a file too.
void Put(std::string& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4, '\0');
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// Every node with its elements, in the order the layout lists them; offsets are filled in afterwards.
struct Placed {
    // Points into the caller's spec, which must outlive the write. Links to other nodes are
    // indices into the placed list, with SIZE_MAX for none, since pointers would dangle when the
    // list grows.
    const AuthNodeSpec* spec;
    uint32_t at;
    uint32_t elements;
    size_t first_child = SIZE_MAX;
    size_t next = SIZE_MAX;
};

}  // namespace auth_writer
}  // namespace

uint32_t auth_word(const std::string& b, size_t at) {
    // Going through uint8_t stops bytes of 0x80 and above from sign-extending into the higher
    // bits. The four bytes must lie inside the string.
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

void auth_set_word(std::string& b, size_t at, uint32_t v) { auth_writer::Put(b, at, v); }

uint32_t auth_float_bits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

AuthElementSpec auth_clip(uint32_t kind, uint32_t resource_id, float start, float end, uint32_t flags) {
    AuthElementSpec e;
    // The word at 0 replaces the marker that the description writer puts there first.
    e.words = {{0, kind}, {4, flags}, {8, resource_id}, {24, auth_float_bits(start)}, {28, auth_float_bits(end)}};
    return e;
}

std::string auth_id(uint32_t first) {
    std::string id(16, '\0');
    // Copied in native order, unlike the big-endian id in the file, so it equals the file's id
    // word once that has been converted.
    std::memcpy(id.data(), &first, 4);
    return id;
}

std::string write_auth_description(const AuthDescriptionSpec& spec, AuthLayout* layout) {
    using namespace auth_writer;
    constexpr uint32_t kRoot = 16;
    constexpr uint32_t kRootBytes = 48;
    constexpr uint32_t kNodeBytes = 128;
    std::vector<Placed> placed;
    uint32_t cursor = kRoot + kRootBytes;
    // Depth first: a node, its children, then its next sibling.
    std::function<size_t(const std::vector<AuthNodeSpec>&)> place = [&](const std::vector<AuthNodeSpec>& list) {
        // Returns the index of the list's first node, or SIZE_MAX for an empty list, which the
        // parent then stores as having no child.
        size_t first = SIZE_MAX, previous = SIZE_MAX;
        for (const AuthNodeSpec& n : list) {
            // The index is kept instead of a reference because the recursive call below appends to
            // the same vector and may reallocate it.
            const size_t index = placed.size();
            placed.push_back({&n, cursor, 0});
            cursor += kNodeBytes;
            // Elements sit directly behind their node and ahead of its children. A node at 64 with
            // one element has that element at 192 and its first child at 320.
            if (!n.no_element_array && !n.elements.empty()) {
                placed[index].elements = cursor;
                cursor += uint32_t(n.elements.size()) * 128;
            }
            const size_t child = place(n.children);
            placed[index].first_child = child;
            if (previous != SIZE_MAX) placed[previous].next = index;
            if (first == SIZE_MAX) first = index;
            previous = index;
        }
        return first;
    };
    const size_t top = place(spec.top);
    // The section, resource and cut arrays follow the tree, and the text comes last, so the word
    // region is one unbroken range from the root to the text.
    const uint32_t sections = cursor;
    cursor += uint32_t(spec.sections.size()) * 16;
    const uint32_t resources = cursor;
    cursor += uint32_t(spec.resources.size()) * 32;
    const uint32_t cuts = cursor;
    cursor += uint32_t(spec.cuts.size()) * 16;
    const uint32_t text = cursor;
    std::string b(text + spec.text_bytes, '\0');
    // The letters repeat every 26 bytes, so a test can recognise where an offset leads: place 27
    // holds 'b'.
    for (uint32_t i = 0; i < spec.text_bytes; ++i) b[text + i] = char('a' + i % 26);
    // Zero can mean "none" because the text area starts no earlier than byte 64.
    auto target = [&](int64_t at) { return at < 0 ? 0u : text + uint32_t(at); };
    // The region size leaves out the 16-byte header and the text. One node with one element and no
    // arrays puts the text at 320 and stores 304.
    Put(b, kRoot, text - kRoot);
    Put(b, kRoot + 4, target(spec.at4));
    Put(b, kRoot + 12, top == SIZE_MAX ? 0 : placed[top].at);
    Put(b, kRoot + 16, target(spec.at16));
    Put(b, kRoot + 28, uint32_t(spec.count28));
    Put(b, kRoot + 32, target(spec.at32));
    auto putFloat = [&](uint32_t at, float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        Put(b, at, w);
    };
    putFloat(kRoot + 24, spec.end_time);
    // These blocks must run after the plain root words above, since they overwrite the same offset
    // and count when an array is given.
    if (!spec.sections.empty()) {
        Put(b, kRoot + 4, sections);
        Put(b, kRoot + 8, uint32_t(spec.sections.size()));
        for (size_t i = 0; i < spec.sections.size(); ++i) {
            putFloat(sections + uint32_t(i) * 16, spec.sections[i].start);
            putFloat(sections + uint32_t(i) * 16 + 4, spec.sections[i].end);
        }
    }
    if (!spec.resources.empty()) {
        Put(b, kRoot + 16, resources);
        Put(b, kRoot + 20, uint32_t(spec.resources.size()));
        for (size_t i = 0; i < spec.resources.size(); ++i) {
            Put(b, resources + uint32_t(i) * 32, spec.resources[i].kind);
            Put(b, resources + uint32_t(i) * 32 + 4, spec.resources[i].id);
        }
    }
    if (!spec.cuts.empty()) {
        Put(b, kRoot + 32, cuts);
        Put(b, kRoot + 28, uint32_t(spec.cuts.size()));
        for (size_t i = 0; i < spec.cuts.size(); ++i) {
            putFloat(cuts + uint32_t(i) * 16, spec.cuts[i].start);
            putFloat(cuts + uint32_t(i) * 16 + 4, spec.cuts[i].end);
        }
    }
    for (const Placed& p : placed) {
        Put(b, p.at, p.spec->kind);
        Put(b, p.at + 8, p.spec->id);
        Put(b, p.at + 16, p.spec->path_flags);
        Put(b, p.at + 96, p.elements);
        // The count is written even when the element offset is 0, which gives a test a count
        // without an array.
        Put(b, p.at + 100, uint32_t(p.spec->elements.size()));
        Put(b, p.at + 104, target(p.spec->at104));
        Put(b, p.at + 108, p.first_child == SIZE_MAX ? 0 : placed[p.first_child].at);
        Put(b, p.at + 112, p.next == SIZE_MAX ? 0 : placed[p.next].at);
        for (size_t i = 0; p.elements != 0 && i < p.spec->elements.size(); ++i) {
            const uint32_t e = p.elements + uint32_t(i) * 128;
            Put(b, e + 32, target(p.spec->elements[i].at32));
            Put(b, e + 36, target(p.spec->elements[i].at36));
            Put(b, e, 0x11110000u + uint32_t(i));  // a word that must come out swapped
            // Applied after the marker and the two offsets, so a listed word wins over them, and a
            // later entry wins over an earlier one at the same place. Words that would run past
            // the 128-byte record are skipped.
            for (const AuthWordAt& w : p.spec->elements[i].words)
                if (w.at + 4 <= 128) Put(b, e + w.at, w.value);
        }
    }
    if (layout != nullptr) {
        layout->region_bytes = text - kRoot;
        layout->text_start = text;
        // Cleared so that one layout can serve several writes; the records field is left as it
        // was.
        layout->nodes.clear();
        layout->element_arrays.clear();
        for (const Placed& p : placed) {
            layout->nodes.push_back(p.at);
            layout->element_arrays.push_back(p.elements);
        }
    }
    return b;
}

std::string write_auth_resources(const AuthResourceSpec& spec, AuthLayout* layout) {
    using namespace auth_writer;
    constexpr uint32_t kRoot = 16;
    const uint32_t records = kRoot + 16;
    const uint32_t text = records + uint32_t(spec.records.size()) * 128;
    // Longer text enlarges the area; shorter text leaves filler letters behind it, so names need
    // their own NUL. With two records the text starts at 32 + 256 = 288.
    const uint32_t text_bytes = spec.text.size() > spec.text_bytes ? uint32_t(spec.text.size()) : spec.text_bytes;
    std::string b(text + text_bytes, '\0');
    for (uint32_t i = 0; i < text_bytes; ++i) b[text + i] = char('A' + i % 26);
    if (!spec.text.empty()) b.replace(text, spec.text.size(), spec.text);
    auto target = [&](int64_t at) { return at < 0 ? 0u : text + uint32_t(at); };
    Put(b, kRoot, text - kRoot);
    // Without the array offset the records and their count are still written, so only the link to
    // them is missing.
    Put(b, kRoot + 4, spec.no_record_array ? 0 : records);
    Put(b, kRoot + 8, uint32_t(spec.records.size()));
    for (size_t i = 0; i < spec.records.size(); ++i) {
        const uint32_t r = records + uint32_t(i) * 128;
        Put(b, r, 0x22220000u + uint32_t(i));
        // Records beyond the end of the id list get id 0.
        Put(b, r + 8, i < spec.record_ids.size() ? spec.record_ids[i] : 0);
        Put(b, r + 24, target(spec.records[i].at32));
        Put(b, r + 28, target(spec.records[i].at36));
    }
    if (layout != nullptr) {
        layout->region_bytes = text - kRoot;
        layout->text_start = text;
        layout->records = records;
    }
    return b;
}

}  // namespace zelk_test
