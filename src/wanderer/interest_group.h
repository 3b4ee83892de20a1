// InterestGroup: the interest-group entity of the wanderer AI, built from placement records of its
// kind; its constructor takes the pending placement record. Minimal for now: a plain entity.
#pragma once

#include "src/entity/entity.h"

class InterestGroup : public Entity {
public:
    InterestGroup() = default;
};
