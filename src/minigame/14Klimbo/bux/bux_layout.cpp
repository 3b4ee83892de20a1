/*
 * Keeps numbered sets of body poses, read from big-endian files or copied between slots. load
 * waits for the file and hands its bytes to read, which checks them, builds a placement and passes
 * it to store. Each slot owns its placement and each placement owns its records, while the bodies
 * attached to records are only borrowed. Once bodies are attached, capture writes their present
 * poses into the records, and apply_record puts a stored pose onto a body.
 */
#include "src/minigame/14Klimbo/bux/bux_layout.h"

#include <cmath>
#include <cstring>

#include "src/file/file_base.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"

namespace bux {

namespace {

constexpr uint32_t kLayoutHeap = 2;

uint32_t layout_load_be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

// The records are deleted, but the bodies belong to others and only their pointers are dropped.
void layout::placement::clear() {
    for (uint32_t i = 0; i < records.count(); ++i) delete records[i];
    records.release();
    record_nodes.release();
}

bool layout::placement::resize(uint32_t n) {
    for (uint32_t i = 0; i < records.count(); ++i) delete records[i];
    // Setting the count to zero first makes the resize below fill every entry with null. Otherwise
    // the pointers just deleted would survive in the kept storage.
    records.clear();
    record_nodes.clear();
    if (!records.resize(n, nullptr) || !record_nodes.resize(n, nullptr)) {
        clear();
        return false;
    }
    return true;
}

// Records are copied one by one, body pointers are shared, and empty records stay empty. The
// source must be another placement, since resizing deletes the records held here.
bool layout::placement::assign(const placement& other) {
    std::memcpy(header_, other.header_, sizeof header_);
    if (!resize(other.record_count())) return false;
    for (uint32_t i = 0; i < other.record_count(); ++i) {
        if (other.records[i] != nullptr) *made(i) = *other.records[i];
        record_nodes[i] = other.body(i);
    }
    return true;
}

void layout::placement::set_header(const void* bytes32) { std::memcpy(header_, bytes32, sizeof header_); }

// Records come into being on first write. An index out of range gives null, which makes the
// setters ignore the call.
layout::record* layout::placement::made(uint32_t i) {
    if (i >= records.count()) return nullptr;
    if (records[i] == nullptr) records[i] = new record;
    return records[i];
}

void layout::placement::set_record(uint32_t i, const void* bytes32) {
    if (record* r = made(i)) std::memcpy(r->words, bytes32, sizeof r->words);
}

int32_t layout::placement::kind(uint32_t i) const {
    const record* r = record_at(i);
    return r != nullptr ? r->kind() : -1;
}

vec4 layout::placement::position(uint32_t i) const {
    const record* r = record_at(i);
    return r != nullptr ? r->position() : zero4();
}

vec4 layout::placement::rotation(uint32_t i) const {
    const record* r = record_at(i);
    return r != nullptr ? r->rotation() : zero4();
}

void layout::placement::set_position(uint32_t i, const vec4& p) {
    if (record* r = made(i)) r->set_position(p);
}

void layout::placement::set_rotation(uint32_t i, const vec4& q) {
    if (record* r = made(i)) r->set_rotation(q);
}

void layout::placement::set_body(uint32_t i, node* b) {
    if (i < record_nodes.count()) record_nodes[i] = b;
}

bool layout::load(uint32_t slot, const char* path) {
    CFileBase file(path, kLayoutHeap, kFileLoadAlloc, 0);
    file.WaitLoaded();
    if (file.result != 1 || file.buffer == nullptr) return false;
    // read copies every word it needs, so nothing refers to the file's buffer after this function
    // returns.
    return read(slot, file.buffer, file.size);
}

bool layout::read(uint32_t slot, const void* data, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The size check has to come before the subtraction further down, which is unsigned and would
    // wrap for a file shorter than the header.
    if (bytes == nullptr || size < kLayoutHeaderBytes) return false;
    uint32_t header[8];
    for (uint32_t w = 0; w < 8; ++w) header[w] = layout_load_be32(bytes + 4 * w);
    const uint32_t n = header[2];
    // The count is believed only when its records are all in the file.
    if (uint64_t(n) * kLayoutRecordBytes > size - kLayoutHeaderBytes) return false;
    auto* p = new placement;
    if (!p->resize(n)) {
        delete p;
        return false;
    }
    p->set_header(header);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t words[8];
        const uint8_t* r = bytes + kLayoutHeaderBytes + uint64_t(i) * kLayoutRecordBytes;
        for (uint32_t w = 0; w < 8; ++w) words[w] = layout_load_be32(r + 4 * w);
        p->set_record(i, words);
    }
    return store(slot, p);
}

// Takes ownership of p in every case, also on failure, so callers must not touch p afterwards.
// Storing in slot 5 of an empty layout makes six entries, with 0 to 4 null. The largest slot
// number is refused because adding 1 would wrap to 0.
bool layout::store(uint32_t slot, placement* p) {
    if (slot == UINT32_MAX || (slot >= placements.count() && !placements.resize(slot + 1, nullptr))) {
        delete p;
        return false;
    }
    delete placements[slot];
    placements[slot] = p;
    return true;
}

bool layout::copy_placement(uint32_t to, uint32_t from) {
    const placement* source = placement_at(from);
    if (source == nullptr) return false;
    auto* p = new placement;
    // The copy is finished before store deletes what the target slot held, so copying a slot onto
    // itself works and a failed copy leaves the target as it was.
    if (!p->assign(*source)) {
        delete p;
        return false;
    }
    return store(to, p);
}

void layout::clear() {
    for (uint32_t i = 0; i < placements.count(); ++i) delete placements[i];
    placements.release();
}

uint32_t layout::record_count(uint32_t slot) const {
    const placement* p = placement_at(slot);
    return p != nullptr ? p->record_count() : 0;
}

int32_t layout::record_kind(uint32_t slot, uint32_t i) const {
    const placement* p = placement_at(slot);
    return p != nullptr ? p->kind(i) : -1;
}

vec4 layout::record_position(uint32_t slot, uint32_t i) const {
    const placement* p = placement_at(slot);
    return p != nullptr ? p->position(i) : zero4();
}

vec4 layout::record_rotation(uint32_t slot, uint32_t i) const {
    const placement* p = placement_at(slot);
    return p != nullptr ? p->rotation(i) : zero4();
}

node* layout::record_node(uint32_t slot, uint32_t i) const {
    const placement* p = placement_at(slot);
    return p != nullptr ? p->body(i) : nullptr;
}

// The body is not owned, and capture reads through this pointer. Set it to null before the body is
// destroyed.
void layout::set_record_node(uint32_t slot, uint32_t i, node* b) {
    if (placement* p = placement_at(slot)) p->set_body(i, b);
}

void layout::set_record_position(uint32_t slot, uint32_t i, const vec4& v) {
    if (placement* p = placement_at(slot)) p->set_position(i, v);
}

void layout::set_record_rotation(uint32_t slot, uint32_t i, const vec4& q) {
    if (placement* p = placement_at(slot)) p->set_rotation(i, q);
}

// The record should exist: a missing one reads as all zeros, which is not a valid rotation. The
// body comes to rest, and stale makes its derived matrices follow the new pose.
void layout::apply_record(uint32_t slot, uint32_t i, node* b) const {
    if (b == nullptr) return;
    b->position = record_position(slot, i);
    b->orientation = record_rotation(slot, i);
    b->linear_velocity = zero4();
    b->angular_velocity = zero4();
    b->stale = 1;
}

void layout::capture(uint32_t slot) {
    placement* p = placement_at(slot);
    if (p == nullptr) return;
    p->header()[1] = 0;
    for (uint32_t i = 0; i < p->record_count(); ++i) {
        const node* b = p->body(i);
        // A record without a body keeps the pose it had. Velocities are not stored, so a captured
        // scene is restored at rest.
        if (b == nullptr) continue;
        p->set_position(i, b->position);
        p->set_rotation(i, b->orientation);
    }
}

}  // namespace bux
