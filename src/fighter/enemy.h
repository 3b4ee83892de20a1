// The enemy fighter. Minimal for now: it answers its class questions; its thinking and group combat are added
// with the enemy AI.
#pragma once

#include "src/fighter/fighter.h"

class Enemy : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsEnemy() const override { return 1; }
    int32_t GetMapIconKind() const override { return IsNamedEnemy() ? 3 : 2; }
};
