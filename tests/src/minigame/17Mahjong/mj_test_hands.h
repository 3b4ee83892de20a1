// Hands written the way players write them: digits followed by their suit letter (m characters, s bamboo,
// p circles, z honours 1-7 = East South West North white green red). Each tile takes the next free copy of
// its kind, so a hand never holds one tile id twice.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"

namespace mj_test {

inline std::vector<int32_t> Tiles(const std::string& text, int32_t copiesUsed[34]) {
    std::vector<int32_t> out;
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
            continue;
        }
        const int32_t base = c == 'm' ? 0 : c == 's' ? 9 : c == 'p' ? 18 : 27;
        for (char d : digits) {
            const int32_t kind = base + (d - '1');
            out.push_back(kind * 4 + copiesUsed[kind]++);
        }
        digits.clear();
    }
    return out;
}

inline std::vector<int32_t> Tiles(const std::string& text) {
    int32_t used[34] = {};
    return Tiles(text, used);
}

// A fresh table with the default rules and each seat's wind by seat number, and no hand evaluated yet (the
// payment reads the last evaluation's seven-pairs mark).
inline void FreshTable() {
    MjDeletePlayers();  // the reset forgets the seated players: they are freed first
    MjTableReset();
    MjTileSlotsReset();  // the display slots are the table's too: no test starts on another's turned tiles
    g_MjEval = MjEvalContext{};
    for (int32_t s = 0; s < 5; ++s) g_MjTable.seatRound[s].seatWind = s & 3;
    g_MjTable.wallLeft = 50;
}

// Puts the hand (in the order written: the winning tile last) and optional called melds, all of one meld kind
// (1 pon, 2 chi), into seat `seat`; a called meld opens the hand.
inline void SetHand(int32_t seat, const std::string& hand, const std::string& melds = "", int32_t meldKind = 1) {
    int32_t used[34] = {};
    MjSeatTiles& t = g_MjTable.seatTiles[seat];
    MjSeatTilesClear(&t);
    g_MjTable.seatRound[seat].riichiState = 0;
    for (int32_t id : Tiles(hand, used)) {
        MjListPush(&t.hand, id);
        g_MjTable.tiles[id].place = kMjInHand;
    }
    if (!melds.empty()) {
        for (int32_t id : Tiles(melds, used)) MjMeldPush(&t, id, meldKind);
        g_MjTable.seatRound[seat].riichiState = 1;
    }
}

// Four seats of the given kinds (0 human, 1 computer with opponent entry 0, 2 passive) around the table in
// seat order, seat 0 dealing, a hand in play with seat 0 to discard. No table main task exists, so nothing waits
// for animations.
inline void SeatPlayers(std::initializer_list<int32_t> kinds) {
    MjDeletePlayers();
    int32_t s = 0;
    for (int32_t kind : kinds) {
        MjPlayer* p = MjAllocPlayer();
        if (kind == kMjSeatHuman) MjCreateHumanPlayer(p, s);
        else if (kind == kMjSeatCpu) MjCreateCpuPlayer(p, s, &MjOpponentTable[0]);
        else MjCreatePassivePlayer(p, s);
        g_MjTable.players[s++] = p;
    }
    MjTable& t = g_MjTable;
    for (int32_t i = 0; i < 4; ++i) t.seatOrder[i] = i;
    MjRotateSeats(0);
    t.dealerSeat = t.firstDealerSeat = 0;
    t.phase = kMjPhaseHand;
    t.step = kMjStepDiscard;
    t.turnSeat = 0;
    t.resultAckPending = 0xF;
    for (int32_t i = 0; i < 4; ++i) t.savedPoints[i][0] = 25000;
}

}  // namespace mj_test
