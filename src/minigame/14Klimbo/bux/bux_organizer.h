// The owner of everything the rigid-body library makes for one game: blueprints, prototypes, bodies and
// constraints. A scene only lists them.
// Minimal for now: constraints only (created, listed and destroyed); blueprints, slots and body instances
// come with the blueprint files.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_growable.h"

namespace bux {

class constraint;

class organizer {
public:
    organizer() = default;
    organizer(const organizer&) = delete;
    organizer& operator=(const organizer&) = delete;
    virtual ~organizer();

    // Kinds 1-5; null for any other.
    constraint* create_constraint(int32_t kind);
    uint32_t constraint_count() const { return constraints.count(); }
    constraint* constraint_at(uint32_t i) const { return constraints[i]; }
    void destroy_constraint(constraint* c);

    growable<constraint*> constraints;
};

}  // namespace bux
