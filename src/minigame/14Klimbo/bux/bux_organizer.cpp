/*
 * Owns the blueprints, body instances and constraints, and hands out plain pointers to them.
 * Blueprints are reached in two steps: slot_map turns a slot number into an index in
 * blueprint_list, with kEmptySlot marking an unmapped slot. A body is made by instantiate, tied to
 * a blueprint by bind_blueprint and can then be placed. Destroyed instances and constraints leave
 * null entries, so every walk over those lists must accept null.
 */
#include "src/minigame/14Klimbo/bux/bux_organizer.h"

#include <cstring>

#include "src/file/file_base.h"
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_constraint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/bux/bux_stream.h"

namespace bux {

namespace {

constexpr uint32_t kBlueprintHeap = 4;

}  // namespace

// The position in this list is the number instantiate takes: 0 gives nothing, 1 a plain object and
// 2 a node.
organizer::organizer() {
    prototypes.push_back(nullptr);
    prototypes.push_back(new object);
    prototypes.push_back(new node);
}

organizer::~organizer() {
    for (uint32_t i = 0; i < prototypes.count(); ++i) delete prototypes[i];
    for (uint32_t i = 0; i < blueprint_list.count(); ++i) delete blueprint_list[i];
    for (uint32_t i = 0; i < instances.count(); ++i) delete instances[i];
    for (uint32_t i = 0; i < constraints.count(); ++i) delete constraints[i];
}

// Blocks until the file is loaded, then returns how many blueprints were mapped; 0 also covers a
// failed or empty load.
uint32_t organizer::load_blueprints(uint32_t first_slot, const char* path) {
    CFileBase file(path, kBlueprintHeap, kFileLoadAlloc, 0);
    file.WaitLoaded();
    if (file.result != 1 || file.buffer == nullptr || file.size == 0) return 0;
    return read_blueprints(first_slot, file.buffer, file.size);
}

uint32_t organizer::read_blueprints(uint32_t first_slot, const void* data, uint32_t size) {
    stream s(stream::kModeRead);
    s.attach(data, size);
    if (!s.begin_chunk(kTagFile)) return 0;
    // The revision chunk is optional and its content is not read.
    if (s.begin_chunk(kTagRevision)) s.end_chunk(kTagRevision);
    if (s.failed()) return 0;
    // Read everything first and map the slots only when the whole file held: a damaged file must not
    // leave some of its slots pointing at half-read blueprints.
    growable<blueprint*> read;
    bool ok = true;
    while (ok && s.has_next_chunk()) {
        // Opening whatever tag comes next lets chunks of other kinds be closed unread.
        const uint32_t tag = s.peek_tag();
        if (!s.begin_chunk(tag)) {
            ok = false;
            break;
        }
        if (tag == kTagBlueprint) {
            auto* b = new blueprint;
            const bool held = b->read(s) && read.push_back(b);
            // On failure b is not in the list yet, so the cleanup loop below would miss it.
            if (!held) {
                delete b;
                ok = false;
            }
        }
        if (!s.end_chunk(tag) || s.failed()) ok = false;
    }
    // The walk stops at a header sized 0; one that claims less than itself is damage, not an end.
    if (ok && s.chunk_remaining() >= kChunkHeaderBytes && s.peek_size() < kChunkHeaderBytes) ok = false;
    if (ok) ok = s.end_chunk(kTagFile) && !s.failed();
    // Keeps the last slot below kEmptySlot: three blueprints may start at kEmptySlot - 3 but no
    // higher. Subtracting avoids a sum that could wrap around.
    if (ok && read.count() != 0 && first_slot > kEmptySlot - read.count()) ok = false;
    uint32_t count = 0;
    // Each blueprint either passes to the organizer or is deleted here, since the temporary list
    // holds bare pointers.
    for (uint32_t i = 0; i < read.count(); ++i) {
        if (ok && map_slot(first_slot + i, read[i])) {
            read[i]->slot = first_slot + i;
            ++count;
        } else {
            delete read[i];
        }
    }
    return count;
}

// Takes ownership of b only on success; after false the caller must still delete it. Remapping a
// used slot leaves the old blueprint in blueprint_list, so bodies bound to it keep a valid
// pointer.
bool organizer::map_slot(uint32_t slot, blueprint* b) {
    if (slot == kEmptySlot) return false;
    // Skipped slots are filled as unmapped: mapping slot 5 in a map of two leaves 2 to 4 empty.
    if (slot >= slot_map.count() && !slot_map.resize(slot + 1, kEmptySlot)) return false;
    if (!blueprint_list.push_back(b)) return false;
    slot_map[slot] = blueprint_list.count() - 1;
    return true;
}

// Opens no chunk itself, so the stream must already stand at the blueprint's content.
blueprint* organizer::read_blueprint(uint32_t slot, stream& s) {
    auto* b = new blueprint;
    b->slot = slot;
    if (!b->read(s) || !map_slot(slot, b)) {
        delete b;
        return nullptr;
    }
    return b;
}

// Takes the lowest unmapped slot, so a gap is reused before the map grows.
blueprint* organizer::new_blueprint() {
    uint32_t slot = 0;
    while (slot < slot_map.count() && slot_map[slot] != kEmptySlot) ++slot;
    // No free slot: a new one past the map rather than overwriting slot 0.
    auto* b = new blueprint;
    if (!map_slot(slot, b)) {
        delete b;
        return nullptr;
    }
    b->slot = slot;
    return b;
}

blueprint* organizer::slot_blueprint(uint32_t slot) const {
    if (slot >= slot_map.count()) return nullptr;
    return blueprint_at(slot_map[slot]);
}

// The virtual clone gives the copy the prototype's own type. The organizer keeps ownership, so
// release the result through destroy_instance.
object* organizer::instantiate(uint32_t prototype) {
    if (prototype >= prototypes.count() || prototypes[prototype] == nullptr) return nullptr;
    object* o = prototypes[prototype]->clone();
    if (o == nullptr) return nullptr;
    if (!instances.push_back(o)) {
        delete o;
        return nullptr;
    }
    return o;
}

bool organizer::bind_blueprint(node* body, uint32_t slot) {
    blueprint* b = slot_blueprint(slot);
    if (body == nullptr || b == nullptr) return false;
    body->blueprint = b;
    // Flags are merged while mask and group are replaced, so binding again does not remove flags
    // the earlier blueprint set. Mass and inertia are not taken over until node::place runs.
    body->flags |= b->flags;
    body->mask = b->mask;
    body->group = b->group;
    return true;
}

// Matches a part of the name and stops at the lowest matching slot, so "box" also finds "toybox".
int32_t organizer::bind_blueprint_by_name(node* body, const char* text) {
    if (text == nullptr) return -1;
    for (uint32_t slot = 0; slot < slot_map.count(); ++slot) {
        const blueprint* b = slot_blueprint(slot);
        if (b == nullptr || b->name == nullptr || std::strstr(b->name, text) == nullptr) continue;
        return bind_blueprint(body, slot) ? int32_t(slot) : -1;
    }
    return -1;
}

// Compares the whole name of the bound blueprint, not the object's own name, and returns the first
// match.
object* organizer::find_instance(const char* name) const {
    if (name == nullptr) return nullptr;
    for (uint32_t i = 0; i < instances.count(); ++i) {
        // The cast yields null for plain objects and for entries emptied by destroy_instance.
        auto* body = dynamic_cast<node*>(instances[i]);
        if (body == nullptr || body->blueprint == nullptr || body->blueprint->name == nullptr) continue;
        if (std::strcmp(body->blueprint->name, name) == 0) return body;
    }
    return nullptr;
}

// The entry is nulled rather than removed, so other instances keep their index. An object not in
// the list is left alone, and pointers held elsewhere must be dropped by the caller.
void organizer::destroy_instance(object* o) {
    if (o == nullptr) return;
    for (uint32_t i = 0; i < instances.count(); ++i) {
        if (instances[i] == o) {
            delete o;
            instances[i] = nullptr;
            return;
        }
    }
}

// An unknown kind returns null before anything is allocated or listed.
constraint* organizer::create_constraint(int32_t kind) {
    constraint* c = nullptr;
    switch (kind) {
        case kConstraintFixed: c = new constraint_fixed; break;
        case kConstraintAnchorPoint: c = new constraint_anchor_point; break;
        case kConstraintJointPoint: c = new constraint_joint_point; break;
        case kConstraintJointDistance: c = new constraint_joint_distance; break;
        case kConstraintHingeSingle: c = new constraint_hinge_single; break;
        default: return nullptr;
    }
    c->set_owner(this);
    if (!constraints.push_back(c)) {
        delete c;
        return nullptr;
    }
    return c;
}

// Works like destroy_instance: only a listed constraint is deleted, and its entry stays as null.
void organizer::destroy_constraint(constraint* c) {
    if (c == nullptr) return;
    for (uint32_t i = 0; i < constraints.count(); ++i) {
        if (constraints[i] == c) {
            delete c;
            constraints[i] = nullptr;
            return;
        }
    }
}

}  // namespace bux
