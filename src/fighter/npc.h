// Allies (Npc) and the training dummy (Mannequin). Minimal for now: each answers its class questions.
#pragma once

#include "src/fighter/enemy.h"

class Npc final : public Enemy {
public:
    using Enemy::Enemy;
    int32_t IsNpc() const override { return 1; }
    int32_t GetMapIconKind() const override { return 4; }
    int32_t IsOpponentRole() const override { return 0; }
};

class Mannequin final : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsOpponentRole() const override { return 0; }
};
