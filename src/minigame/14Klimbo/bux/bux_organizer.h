// The owner of everything the rigid-body library makes for one game: blueprints in numbered slots, the
// prototypes bodies are cloned from, the bodies (instances) and the constraints. A scene only lists them.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_growable.h"

namespace bux {

class blueprint;
class constraint;
class node;
class object;
class stream;

inline constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

class organizer {
public:
    organizer();
    organizer(const organizer&) = delete;
    organizer& operator=(const organizer&) = delete;
    virtual ~organizer();

    // Loads a blueprint file whole; its i-th blueprint goes to slot first_slot + i. A file that is missing
    // or damaged anywhere gives 0 and maps no slot.
    uint32_t load_blueprints(uint32_t first_slot, const char* path);
    // The same over bytes already in memory.
    uint32_t read_blueprints(uint32_t first_slot, const void* data, uint32_t size);
    // One open blueprint chunk into a new blueprint in the slot. Null (nothing mapped) when it is damaged.
    blueprint* read_blueprint(uint32_t slot, stream& s);
    blueprint* new_blueprint();
    uint32_t blueprint_count() const { return blueprint_list.count(); }
    blueprint* blueprint_at(uint32_t i) const { return i < blueprint_list.count() ? blueprint_list[i] : nullptr; }
    // The blueprint a slot names, or null.
    blueprint* slot_blueprint(uint32_t slot) const;

    object* instantiate(uint32_t prototype);
    bool bind_blueprint(node* body, uint32_t slot);
    int32_t bind_blueprint_by_name(node* body, const char* text);
    object* find_instance(const char* name) const;
    void destroy_instance(object* o);

    // Kinds 1-5; null for any other.
    constraint* create_constraint(int32_t kind);
    uint32_t constraint_count() const { return constraints.count(); }
    constraint* constraint_at(uint32_t i) const { return constraints[i]; }
    void destroy_constraint(constraint* c);

    growable<blueprint*> blueprint_list;
    growable<uint32_t> slot_map;
    growable<object*> prototypes;
    growable<object*> instances;
    growable<constraint*> constraints;

private:
    bool map_slot(uint32_t slot, blueprint* b);
};

}  // namespace bux
