/*
 * Writes the tables by appending to a string buffer whose byte order is fixed at construction.
 * Where a word must point at something written later, its place is filled first and patched with
 * PutU32 once the target's offset is known. In the property file the pointer arrays come first,
 * then the names, then the records with their lists. Offsets in the header and arrays count from
 * the file start, those inside a record from that record.
 */
#include "tests/support/motion_table_writer.h"

#include <cstring>

namespace zelk_test {
namespace {
namespace motion_writer {

class Out {
public:
    explicit Out(bool big) : big_(big) {}
    std::string bytes;
    uint32_t size() const { return uint32_t(bytes.size()); }
    void U8(uint8_t v) { bytes.push_back(char(v)); }
    void U16(uint16_t v) {
        if (big_) {
            U8(uint8_t(v >> 8));
            U8(uint8_t(v));
        } else {
            U8(uint8_t(v));
            U8(uint8_t(v >> 8));
        }
    }
    void U32(uint32_t v) {
        if (big_) {
            U16(uint16_t(v >> 16));
            U16(uint16_t(v));
        } else {
            U16(uint16_t(v));
            U16(uint16_t(v >> 16));
        }
    }
    // Encodes through a temporary Out so that a patched word gets the same byte order as appended
    // ones. The four bytes at `at` must already exist, since memcpy does not grow the string.
    void PutU32(uint32_t at, uint32_t v) {
        Out o(big_);
        o.U32(v);
        std::memcpy(&bytes[at], o.bytes.data(), 4);
    }
    void Str(const std::string& s) {
        bytes += s;
        U8(0);
    }
    void Align4() {
        while (bytes.size() % 4) U8(0);
    }

private:
    bool big_;
};

// Writes a list; the payload offsets are relative to the list start.
uint32_t WriteList(Out& o, const std::vector<motion_list_entry>& list) {
    o.Align4();
    const uint32_t at = o.size();
    o.U32(uint32_t(list.size()));
    std::vector<uint32_t> slots;
    for (const motion_list_entry& e : list) {
        o.U16(e.start);
        o.U16(e.end);
        o.U16(e.value);
        o.U16(e.kind);
        o.U32(e.flags);
        // Remembers where the entry's last word sits; if there is a payload, its offset replaces
        // `last` there.
        slots.push_back(o.size());
        o.U32(uint32_t(e.last));
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const motion_list_entry& e = list[i];
        if (e.payload.empty()) continue;
        o.Align4();
        // With two 16-byte entries the first payload starts at 4 + 2 * 16 = 36. If that is a kind
        // 5 payload of 6 bytes, the next one moves from 42 to 44.
        o.PutU32(slots[i], o.size() - at);
        if (e.kind == 5) {
            o.U32(e.payload[0]);
            o.U16(uint16_t(e.payload.size() > 1 ? e.payload[1] : 0));
        } else {
            for (uint32_t w : e.payload) o.U32(w);
        }
    }
    return at;
}

}  // namespace motion_writer
}  // namespace

std::string write_motion_property(const motion_property_spec& spec, bool big, motion_property_layout* layout) {
    motion_writer::Out o(big);
    const uint32_t n = uint32_t(spec.motions.size()), g = uint32_t(spec.data_names.size()), c = spec.third_count;
    for (int i = 0; i < 16; ++i) o.U8(0);
    o.bytes[5] = big ? 1 : 0;
    const uint32_t header = 16;
    o.PutU32(12, header + 28);
    // With n = 2, g = 1 and c = 1 the arrays start at 44, 52, 60 and 64, and the 24 zero bytes
    // appended below end them at 68.
    const uint32_t names = header + 28, records = names + 4 * n, dataNames = records + 4 * n, third = dataNames + 4 * g;
    o.U32(n);
    // An empty array gets offset 0, not the place where it would have started.
    o.U32(n ? names : 0);
    o.U32(n ? records : 0);
    o.U32(g);
    o.U32(g ? dataNames : 0);
    o.U32(c);
    o.U32(c ? third : 0);
    for (uint32_t i = 0; i < 4 * (2 * n + g + c); ++i) o.U8(0);
    for (uint32_t i = 0; i < n; ++i) {
        o.PutU32(names + 4 * i, o.size());
        o.Str(spec.motions[i].name);
    }
    for (uint32_t i = 0; i < g; ++i) {
        o.PutU32(dataNames + 4 * i, o.size());
        o.Str(spec.data_names[i]);
    }
    for (uint32_t i = 0; i < c; ++i) o.PutU32(third + 4 * i, 0);
    if (layout != nullptr) {
        *layout = {};
        layout->table_header = header;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const motion_property_motion& m = spec.motions[i];
        if (m.no_record) {
            if (layout) {
                // The zeros keep the layout vectors in step with the motion index.
                layout->record_offsets.push_back(0);
                layout->alternative_lists.push_back(0);
                layout->event_lists.push_back(0);
                layout->attribute_blocks.push_back(0);
            }
            continue;
        }
        o.Align4();
        const uint32_t rec = o.size();
        o.PutU32(records + 4 * i, rec);
        // Reserves four words (alternatives, effect, attributes, events) because the blocks they
        // point to are written after the record.
        for (int k = 0; k < 16; ++k) o.U8(0);
        o.PutU32(rec + 4, uint32_t(m.effect));
        const uint32_t alt = motion_writer::WriteList(o, m.alternatives);
        o.PutU32(rec, alt - rec);
        o.Align4();
        const uint32_t attr = o.size();
        for (uint8_t b : m.attributes) o.U8(b);
        o.U16(m.attribute_word);
        // 8 attribute bytes, the 2-byte word and 6 zeros make 16, which puts the speed at offset
        // 16.
        if (m.speed != 0) {
            for (int k = 0; k < 6; ++k) o.U8(0);
            o.U16(m.speed);
        }
        o.PutU32(rec + 8, attr - rec);
        const uint32_t ev = motion_writer::WriteList(o, m.events);
        o.PutU32(rec + 12, ev - rec);
        if (layout) {
            layout->record_offsets.push_back(rec);
            layout->alternative_lists.push_back(alt);
            layout->event_lists.push_back(ev);
            layout->attribute_blocks.push_back(attr);
        }
    }
    return o.bytes;
}

motion_property_motion motion_playing(const std::string& name, uint16_t index, uint8_t attr0) {
    motion_property_motion m;
    m.name = name;
    motion_list_entry e;
    // Kind 0 without a payload, so the entry's last word is written as the plain `last`, here 0.
    e.end = 100;
    e.value = index;
    m.alternatives.push_back(e);
    m.attributes[0] = attr0;
    return m;
}

std::string write_action_set(const action_set_spec& spec, bool big) {
    motion_writer::Out o(big);
    for (int i = 0; i < 16; ++i) o.U8(0);
    o.bytes[5] = big ? 1 : 0;
    for (const std::string& s : spec.sets) o.Str(s);
    // 0xFF where another string would start closes the list. The pad byte further down puts the
    // 16-bit numbers on an even offset.
    o.U8(0xFF);
    for (const std::string& k : spec.keys) o.Str(k);
    o.U8(0xFF);
    if (o.size() & 1) o.U8(0);
    for (uint16_t e : spec.ends) o.U16(e);
    for (const auto& entry : spec.entries) o.Str(entry.first);
    o.U8(0xFF);
    if (o.size() & 1) o.U8(0);
    for (const auto& entry : spec.entries) o.U16(entry.second);
    return o.bytes;
}

std::string write_mep(const std::vector<mep_element>& elements, bool terminate) {
    motion_writer::Out o(true);
    for (int i = 0; i < 16; ++i) o.U8(uint8_t(0xA0 + i));
    for (const mep_element& e : elements) {
        for (uint32_t w : e.words) o.U32(w);
        o.U32(e.type);
        o.U32(uint32_t(e.payload.size()));
        o.U32(e.parameter);
        o.U32(e.flags);
        // The payload follows its 32-byte element head without padding, so the next element can
        // start at an unaligned offset.
        for (uint8_t b : e.payload) o.U8(b);
    }
    if (terminate)
        for (int i = 0; i < 8; ++i) o.U32(0xFFFFFFFFu);
    return o.bytes;
}

}  // namespace zelk_test
