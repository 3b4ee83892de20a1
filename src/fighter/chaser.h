// The chaser fighter of chase events. Minimal for now: it answers its class questions.
#pragma once

#include "src/fighter/fighter.h"

class Chaser final : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsEnemy() const override { return 1; }
    int32_t IsChaserClass() const override { return 1; }
};
