// The protagonist's fighter (Player) and the first protagonist (Hodan). Minimal for now: each answers its
// class questions; heat, battle styles, lock-on and effects are added with the player's own code.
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
