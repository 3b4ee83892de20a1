// The table of prize arrangements: one placement per layout file, each a list of records naming a
// blueprint slot with a position and an orientation in 16.16 fixed point. A placement can remember the
// body standing for each record and capture the bodies' poses back into the records. Every accessor
// answers kind -1, zero vectors and null outside the lists or for an empty record.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_fixed_vector.h"
#include "src/minigame/14Klimbo/bux/bux_growable.h"
#include "src/minigame/14Klimbo/bux/bux_math.h"

namespace bux {

class node;

inline constexpr uint32_t kLayoutHeaderBytes = 32;
inline constexpr uint32_t kLayoutRecordBytes = 32;


class layout {
public:
    struct record {
        int32_t words[8] = {-1, 0, 0, 0, 0, 0, 0, 0};

        int32_t kind() const { return words[0]; }
        vec4 position() const {
            return vec4{fixed_to_float(words[1], 0), fixed_to_float(words[2], 1), fixed_to_float(words[3], 2), 0.0f};
        }
        vec4 rotation() const {
            return vec4{fixed_to_float(words[4], 0), fixed_to_float(words[5], 1), fixed_to_float(words[6], 2),
                        fixed_to_float(words[7], 3)};
        }
        void set_position(const vec4& p) {
            words[1] = float_to_fixed(p.x, 0);
            words[2] = float_to_fixed(p.y, 1);
            words[3] = float_to_fixed(p.z, 2);
        }
        void set_rotation(const vec4& q) {
            words[4] = float_to_fixed(q.x, 0);
            words[5] = float_to_fixed(q.y, 1);
            words[6] = float_to_fixed(q.z, 2);
            words[7] = float_to_fixed(q.w, 3);
        }
    };

    class placement {
    public:
        placement() = default;
        placement(const placement&) = delete;
        placement& operator=(const placement&) = delete;
        virtual ~placement() { clear(); }

        void clear();
        // Both lists emptied (records freed), then n empty entries. False when they cannot be had.
        bool resize(uint32_t n);
        bool assign(const placement& other);
        void set_header(const void* bytes32);
        const uint32_t* header() const { return header_; }
        uint32_t* header() { return header_; }
        uint32_t record_count() const { return records.count(); }
        record* record_at(uint32_t i) const { return i < records.count() ? records[i] : nullptr; }
        // Fills record i from 32 bytes of host-order words.
        void set_record(uint32_t i, const void* bytes32);

        int32_t kind(uint32_t i) const;
        vec4 position(uint32_t i) const;
        vec4 rotation(uint32_t i) const;
        node* body(uint32_t i) const { return i < record_nodes.count() ? record_nodes[i] : nullptr; }
        void set_position(uint32_t i, const vec4& p);
        void set_rotation(uint32_t i, const vec4& q);
        void set_body(uint32_t i, node* b);

        growable<record*> records;
        growable<node*> record_nodes;

    private:
        record* made(uint32_t i);
        uint32_t header_[8] = {};
    };

    layout() = default;
    layout(const layout&) = delete;
    layout& operator=(const layout&) = delete;
    virtual ~layout() { clear(); }

    // Loads a layout file into the slot (replacing what was there). False, the slot unchanged, when the
    // file is missing or shorter than its header and records.
    bool load(uint32_t slot, const char* path);
    // The same over the file's bytes (big-endian words).
    bool read(uint32_t slot, const void* data, uint32_t size);
    bool copy_placement(uint32_t to, uint32_t from);
    void clear();

    placement* placement_at(uint32_t slot) const { return slot < placements.count() ? placements[slot] : nullptr; }
    uint32_t record_count(uint32_t slot) const;
    int32_t record_kind(uint32_t slot, uint32_t i) const;
    vec4 record_position(uint32_t slot, uint32_t i) const;
    vec4 record_rotation(uint32_t slot, uint32_t i) const;
    node* record_node(uint32_t slot, uint32_t i) const;
    void set_record_node(uint32_t slot, uint32_t i, node* b);
    void set_record_position(uint32_t slot, uint32_t i, const vec4& p);
    void set_record_rotation(uint32_t slot, uint32_t i, const vec4& q);
    // The body takes the record's pose, at rest, with its derived state to be refreshed.
    void apply_record(uint32_t slot, uint32_t i, node* b) const;
    // Header word 1 cleared; every record with a body takes the body's pose.
    void capture(uint32_t slot);

    growable<placement*> placements;

private:
    bool store(uint32_t slot, placement* p);
};

}  // namespace bux
