// One seat of the tintiro table: its character kind, its bet as staked and as shown, its roll and its panel label.
#pragma once

#include <cstdint>

class CTintiroEntity {
public:
    // A chip transfer takes this long, in seconds at 60 frames a second.
    static constexpr float kTransferSeconds = 0.9f;

    // minimal for now: the seat's fields the settlement reads and writes; input and panels come with the seats.
    int32_t seatId = 0;
    int32_t kind = 0;
    bool isBanker = false;
    bool isThrowing = false;
    bool isDone = false;
    int32_t holdings = 0;
    float bet = 0.0f;
    float shownBet = 0.0f;
    int32_t colour = 0;
    int32_t rollCode = 0;
    uint32_t label = 0;

    // One frame of moving the shown bet by d towards bet + d; 1 once it has arrived.
    int32_t MoveShownBet(float d);
};
