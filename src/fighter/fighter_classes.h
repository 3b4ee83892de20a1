// The concrete fighter classes, chosen by the creation record's role: Player (and Hodan, the first
// protagonist), Enemy (and Npc, allies), Chaser and Mannequin. Minimal for now: each answers its class
// questions; their own behaviour (heat, enemy AI, chase, training dummy) is added with those parts.
#pragma once

#include "src/fighter/fighter.h"

class Player : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsProtagonist() const override { return 1; }
    int32_t GetMapIconKind() const override { return 1; }
    int32_t IsOpponentRole() const override { return 0; }
};

class Hodan final : public Player {
public:
    using Player::Player;
};

class Enemy : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsEnemy() const override { return 1; }
    int32_t GetMapIconKind() const override { return IsNamedEnemy() ? 3 : 2; }
};

class Npc final : public Enemy {
public:
    using Enemy::Enemy;
    int32_t IsNpc() const override { return 1; }
    int32_t GetMapIconKind() const override { return 4; }
    int32_t IsOpponentRole() const override { return 0; }
};

class Chaser final : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsEnemy() const override { return 1; }
    int32_t IsChaserClass() const override { return 1; }
};

class Mannequin final : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsOpponentRole() const override { return 0; }
};
