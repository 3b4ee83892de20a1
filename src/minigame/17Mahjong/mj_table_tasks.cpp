#include "src/minigame/17Mahjong/mj_table_tasks.h"

#include <algorithm>

#include "src/action/action_manager.h"
#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_cutin.h"
#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_constants.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_result.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/minigame/17Mahjong/mj_wall.h"
#include "src/save_data/achievements.h"
#include "src/wanderer/random15.h"

namespace {
constexpr int32_t kSevenPairsTrophy = 35;
constexpr int32_t kBannerTailFrames = 50;
constexpr int32_t kEndless = 99999;
constexpr int32_t kOpeningBeat = 30;

MjTable& TkT() { return g_MjTable; }
MjTableTask* Payload(void* p) { return static_cast<MjTableTask*>(p); }

// Whether the table is going away: the tasks shown for it end at once.
bool TableClosing() {
    void* main = TkT().tasks[kMjSlotMain];
    return main == nullptr || MjTaskIsKilled(main) || TkT().phase == kMjPhaseIdle;
}

void TakeTicket(void* p) {
    Payload(p)->ticket = MjTicketTake();
    Payload(p)->shown = 1;  // holds a ticket until its exit
}
void ReleaseTicket(void* p) {
    if (Payload(p)->shown == 0) return;
    Payload(p)->shown = 0;
    MjTicketDone();
}
bool Serving(MjTableTask* t) { return MjTicketIsServing(t->ticket); }

void* Child(void* parent, const MjTaskOps* ops, int32_t seat, int32_t kind, int32_t variant, int32_t tile) {
    if (parent == nullptr) return nullptr;
    // Init runs inside the creation and reads none of the fields written after it.
    auto* t = Payload(MjTaskCreateChild(parent, ops, sizeof(MjTableTask)));
    if (t == nullptr) return nullptr;
    t->seat = seat;
    t->kind = kind;
    t->variant = variant;
    t->tile = tile;
    return t;
}

// ---- banners (kinds 5-14)
// The HUD's announcement object and the seat's voice for a banner; the two draw banners show nothing themselves.
void Announce(const MjTableTask* t) {
    mng_mahjong::CMjSE* se = TkT().soundPlayer;
    int32_t object = -1;
    switch (t->kind) {
        case kMjBannerPon: object = 2; MjSayPon(se, t->seat); break;
        case kMjBannerChi: object = 3; MjSayChi(se, t->seat); break;
        case kMjBannerKan:
        case kMjBannerAddedKan: object = 4; MjSayKan(se, t->seat); break;
        case kMjBannerSelfDraw: object = 1; MjSaySelfDraw(se, t->seat); break;
        case kMjBannerRon: object = 0; MjSayRon(se); break;
        case kMjBannerRiichi: object = 5; MjSayRiichi(se, t->seat); break;
        case kMjBannerDoubleRiichi: object = 5; MjSayDoubleRiichi(se, t->seat); break;
        default: return;
    }
    if (TkT().hud != nullptr) TkT().hud->Announce(object, t->seat);
}
// The player's own riichi or double riichi freezes the table for the cut-in.
void MjRiichiCutIn(int32_t kind, int32_t seat) {
    if (seat == 0) MjStartWinCutIn(kind, seat);
}

void BannerUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (TableClosing()) return MjTaskKill(p);
    if (t->state == 0) {
        if (!Serving(t)) return;
        t->state = 1;
        Announce(t);
        if (t->kind == kMjBannerSelfDraw || t->kind == kMjBannerRon) MjWinHook(t->kind, t->seat);
        if (t->kind == kMjBannerRiichi || t->kind == kMjBannerDoubleRiichi) MjRiichiCutIn(t->kind, t->seat);
        if ((t->kind >= kMjBannerPon && t->kind <= kMjBannerAddedKan) || t->kind == kMjBannerRon)
            MjStartBanner(MjTaskWord(kMjTaskHighlight, t->variant, t->tile), t->seat);
        if (t->kind == kMjBannerRiichi || t->kind == kMjBannerDoubleRiichi) MjStartStickTask(t->seat, 2);
        // The player's pad answers the player's own riichi, win or penalty.
        const MjPlayer* player = MjSeatPlayer(t->seat);
        const bool shaking = t->kind == kMjBannerRiichi || t->kind == kMjBannerDoubleRiichi || t->kind == kMjBannerSelfDraw ||
                             t->kind == kMjBannerRon || t->kind == kMjBannerPenaltyDraw;
        if (shaking && player != nullptr && player->kind == kMjSeatHuman) MjVibrate();
        t->timer0 = MjSecondsToFrames(1.0f) + kBannerTailFrames;
    }
    if (--t->timer0 <= 0) MjTaskKill(p);
}
constexpr MjTaskOps kBannerOps = {TakeTicket, BannerUpdate, nullptr, ReleaseTicket, nullptr, nullptr};

// The highlight copy of a tile over the tile itself, a little greyed.
void ShowHighlightOver(int32_t tile) {
    if (tile < 0 || tile >= kMjTileCount) return;
    MjSlotPose pose = g_MjDisplaySlots[tile];
    pose.r = pose.g = pose.bl = 0.9f;
    pose.alpha = 1.0f;
    MjShowSlot(kMjHighlightSlotBase + tile, pose, 0);
}
void HighlightShow(MjTableTask* t) {
    const MjTable& table = TkT();
    const int32_t seat = t->seat & 3;
    constexpr int32_t kAddedKan = 8, kLiftStep = 3;
    if (t->variant == kAddedKan) return MjLayoutSeat(seat, 0, 0, 0);
    const MjTileList& melds = table.seatTiles[seat].melds;
    const int32_t last = melds.count > 0 ? melds.entries[melds.count - 1] & 0xFF : -1;
    const bool closedKan = last >= 0 && last < kMjTileCount && table.tiles[last].meldKind == 3;
    if (table.winShown != 0 && seat == table.winnerSeat) {
        ShowHighlightOver(table.winningTile);
    } else if (closedKan) {
        MjLayoutSeat(seat, 0, 0, 0);
    } else {
        MjLayoutSeat(seat, 0, 0, 0);
        ShowHighlightOver(t->tile);
        if (t->tile >= 0 && t->tile < kMjTileCount) MjShowSlot(t->tile);
    }
    // The row lifts while the banner holds.
    MjLayoutSeat(seat, kLiftStep, kBannerTailFrames, 0);
}
// The seat and tile are the task's once it has been made: the first update marks the tile.
void HighlightUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (t->state == 0) {
        HighlightShow(t);
        t->timer0 = kBannerTailFrames;
        t->state = 1;
    }
    if (--t->timer0 <= 0) MjTaskKill(p);
}
constexpr MjTaskOps kHighlightOps = {nullptr, HighlightUpdate, nullptr, nullptr, nullptr, nullptr};

// What an abortive draw shows: the hands that made it are opened, or the four winds blink in the rivers.
void ShowAbortiveDraw(const MjTableTask* t) {
    MjTable& table = TkT();
    constexpr int32_t kOpenMode = 4, kOpenFrames = 30, kOpenStep = 10;
    switch (t->variant) {
        case 6:
            for (int32_t s = 0; s < kMjSeats; ++s)
                if (table.claimAnswer[s] == kMjAnswerRon) MjLayoutSeat(s, kOpenMode, kOpenFrames, kOpenStep);
            return;
        case 5:
            for (int32_t s = 0; s < kMjSeats; ++s) MjLayoutSeat(s, kOpenMode, kOpenFrames, kOpenStep);
            return;
        case 8: return MjLayoutSeat(t->seat & 3, kOpenMode, kOpenFrames, kOpenStep);
        // Four kans opens no hand: the kans that made it already lie face up beside their seats.
        case 4: return;
        case 7:
            for (int32_t s = 0; s < kMjSeats; ++s) {
                const MjTileList& river = table.seatTiles[s].discards;
                if (river.count > 0) MjStartBlinkTask(river.entries[0] & 0xFF, MjSecondsToFrames(0.25f), kEndless, 1, 0);
            }
            return;
        default: return;
    }
}

void AbortiveUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (TableClosing()) return MjTaskKill(p);
    if (t->state == 0) {
        if (!Serving(t)) return;
        t->state = 1;
        ShowAbortiveDraw(t);
        t->timer0 = MjSecondsToFrames(1.0f);
    }
    if (t->state == 1) {
        if (--t->timer0 > 0) return;
        // The result screen takes the next ticket: this one is given back first, or the two would wait on
        // each other.
        ReleaseTicket(p);
        t->child = MjOpenHandResult(p, t->variant);
        t->state = 2;
        if (t->child == nullptr) return MjTaskKill(p);
    }
    if (t->child != nullptr && MjOpenHandResultTask() == t->child) return;
    t->child = nullptr;
    MjTaskKill(p);
}
// The abortive draw holds the table until its result screen has ended: the next hand waits for it.
constexpr MjTaskOps kAbortiveOps = {TakeTicket, AbortiveUpdate, nullptr, ReleaseTicket, nullptr, nullptr};

constexpr MjTaskOps kIdleOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
void RoundInfoUpdate(void* p) { Payload(p)->shown = 0; }
// The round, the wall, the counters and the sticks, while the first dora indicator lies face up in a hand.
void RoundInfoDraw(void*) {
    const MjTable& t = TkT();
    if (t.hud == nullptr || t.phase != kMjPhaseHand || !MjSlotVisible(t.deadWall[0])) return;
    t.hud->DrawRoundIndicator(t.roundIndex, t.wallLeft, t.counterSticks, t.riichiSticksShown);
}
constexpr MjTaskOps kRoundInfoOps = {nullptr, RoundInfoUpdate, RoundInfoDraw, nullptr, nullptr, nullptr};
void HudFlags(uint32_t on, uint32_t off) {
    if (TkT().hud == nullptr) return;
    TkT().hud->flags = (TkT().hud->flags | on) & ~off;
    // The plates read the table's shared prompt word.
    TkT().promptFlags = (TkT().promptFlags | on) & ~off;
}
void PointsHudOn(void*) { HudFlags(0x4, 0); }
void PointsHudOff(void*) { HudFlags(0, 0x4); }
// The seat's points panel, once its shown points have been set.
void PointsDraw(void* p) {
    const MjPlayer* player = MjSeatPlayer(Payload(p)->seat & 3);
    if (TkT().hud == nullptr || player == nullptr || player->shownPoints == kMjPointsNotShown) return;
    TkT().hud->DrawSeatPlate(player->shownPoints, Payload(p)->seat & 3);
}
constexpr MjTaskOps kPointsOps = {PointsHudOn, nullptr, PointsDraw, PointsHudOff, nullptr, nullptr};
void EndPointsUpdate(void* p) {
    for (int32_t s = 0; s < kMjSeats; ++s) {
        void*& slot = TkT().tasks[kMjSlotPointsBase + s];
        if (slot != nullptr) MjTaskKill(slot);
        slot = nullptr;
    }
    MjTaskKill(p);
}
constexpr MjTaskOps kEndPointsOps = {nullptr, EndPointsUpdate, nullptr, nullptr, nullptr, nullptr};
void HudFlagsOn(void*) { HudFlags(0x11, 0); }
void HudFlagsOff(void*) { HudFlags(0, 0x15); }
constexpr MjTaskOps kHudFlagsOps = {HudFlagsOn, nullptr, nullptr, HudFlagsOff, nullptr, nullptr};

const MjTaskOps* OpsOfKind(int32_t kind) {
    static const MjTaskOps* const kTable[20] = {
        &kRoundInfoOps, &kIdleOps,   &kIdleOps,   &kPointsOps,     nullptr,       &kBannerOps, &kBannerOps,
        &kBannerOps,    &kBannerOps, &kBannerOps, &kBannerOps,     &kBannerOps,   &kBannerOps, &kBannerOps,
        &kBannerOps,    &kHighlightOps, &kAbortiveOps, nullptr,    &kEndPointsOps, &kHudFlagsOps,
    };
    return kind >= 0 && kind < 20 ? kTable[kind] : nullptr;
}

// ---- sequenced animations
void SeatDrawUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (t->state == 0) {
        if (!Serving(t)) return;
        TkT().activeSeat = uint8_t(t->seat);
        MjPlayAtSeat(kMjCueDraw, t->seat);
        const MjPlayer* player = MjSeatPlayer(t->seat);
        // A computer's tile slides in after its sound, then a short pause; the player's is laid at once, half
        // a tile apart from the row.
        const bool human = player != nullptr && player->kind == kMjSeatHuman;
        MjPlaceDrawnTile(t->tile, t->seat & 3, human ? 0 : 1);
        t->timer0 = human ? 0 : 10 + MjSecondsToFrames(0.1f);
        t->state = 1;
    }
    if (t->timer0 == MjSecondsToFrames(0.1f)) MjPlaceDrawnTile(t->tile, t->seat & 3, 3);
    if (t->timer0-- <= 0) MjTaskKill(p);
}
constexpr MjTaskOps kSeatDrawOps = {TakeTicket, SeatDrawUpdate, nullptr, ReleaseTicket, nullptr, nullptr};

void DiscardUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (t->state == 0) {
        if (!Serving(t)) return;
        MjTable& table = TkT();
        table.activeSeat = kMjNoSeat;
        // Another seat's hand is shuffled on screen when it threw from inside the hand, so the player cannot
        // tell which position it came from.
        const int32_t seat = t->seat & 3;
        const bool fromInside = t->tile >= 0 && t->tile < kMjTileCount && table.tiles[t->tile].tsumogiri == 0;
        if (seat != table.humanSeat && table.seatTiles[seat].hand.count > 1 && fromInside)
            MjLayoutSeat(seat, 7, 0, 0);
        if (MjPlayer* player = MjSeatPlayer(seat)) player->menuOpen = 0;
        MjThrowDiscard(seat, t->tile, 10);
        t->timer0 = 10 + MjSecondsToFrames(0.2f);
        t->state = 1;
    }
    if (t->timer0 == MjSecondsToFrames(0.2f)) MjPlayAtSeat(kMjCueDiscard, t->seat);  // the tile has landed
    if (t->timer0-- > 0) return;
    // The gap the tile left closes.
    MjLayoutSeat(t->seat & 3, 0, 0, 0);
    MjTaskKill(p);
}
constexpr MjTaskOps kDiscardOps = {TakeTicket, DiscardUpdate, nullptr, ReleaseTicket, nullptr, nullptr};

void RaiseUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (t->state == 0) {
        if (!Serving(t)) return;
        TkT().activeSeat = uint8_t(t->seat);
        const MjPlayer* player = MjSeatPlayer(t->seat);
        if (player == nullptr || player->uiState != kMjUiClaim) TkT().drawPending = 0;
        // The selected tile rises over the task's frames.
        MjLayoutSeat(t->seat & 3, 1, t->timer0 > 0 ? t->timer0 : 1, t->variant);
        t->state = 1;
    }
    if (t->state == 1) {
        if (t->timer0-- > 0) return;
        if (TkT().drawPending == 0) return MjTaskKill(p);
        t->state = 2;
        t->timer1 = 10;
    }
    if (t->timer1-- <= 0) MjTaskKill(p);
}
constexpr MjTaskOps kRaiseOps = {TakeTicket, RaiseUpdate, nullptr, ReleaseTicket, nullptr, nullptr};

// The dead wall lies in two rows of five: the even slots (the indicators) above, the odd slots below them.
// The stacks stand one tile step apart from the start-up template, face down.
MjSlotPose DeadWallPose(int32_t k) {
    const mng_mahjong::MjTileDrawRecord& d = mng_mahjong::g_MjDoraTemplate;
    MjSlotPose pose;
    pose.x = d.position[0] + mng_mahjong::kMjTileStep * float(k / 2);
    pose.y = d.position[1];
    pose.z = d.position[2] - ((k & 1) != 0 ? mng_mahjong::kMjDoraStackDrop : 0.0f);
    pose.a = d.rotation[0];
    pose.b = d.rotation[1];
    pose.angle = d.rotation[2];
    return pose;
}
void LayDeadWall() {
    const MjTable& table = TkT();
    for (int32_t k = 0; k < 10; ++k) {
        const int32_t tile = table.deadWall[k];
        if (tile < 0 || tile >= kMjTileCount) continue;
        MjShowSlot(tile, DeadWallPose(k), 0);
    }
}

// A tile laid in its place but not yet shown.
void HideUntilDealt(int32_t tile) {
    if (tile >= 0 && tile < kMjTileCount) MjHideSlot(tile);
}
void OpeningUpdate(void* p) {
    MjTableTask* t = Payload(p);
    MjTable& table = TkT();
    switch (t->state) {
        case 0: {
            if (!Serving(t) || table.tableReady == 0) return;
            MjTileList& hand = table.seatTiles[table.humanSeat & 3].hand;
            // A position whose tile before the swap had an odd id shows its tile turned half round: the
            // shuffled row looks dealt by hand rather than laid out.
            uint32_t halfTurned = 0;
            for (int32_t i = 0; i < hand.count; ++i) {
                const int32_t j = MjRandomIndex(hand.count);
                const int32_t a = hand.entries[i];
                if (i < 32 && (a & 1) != 0) halfTurned |= 1u << i;
                hand.entries[i] = hand.entries[j];
                hand.entries[j] = a;
            }
            MjSetHalfTurnedRow(halfTurned);
            // Every hand stands up, then rises in four groups of four, one beat of the tiles each.
            for (int32_t s = 0; s < kMjSeats; ++s) {
                MjLayoutSeat(s, 0, 0, 0);
                const MjTileList& row = table.seatTiles[s].hand;
                for (int32_t i = 0; i < row.count; ++i) HideUntilDealt(row.entries[i] & 0xFF);
            }
            t->timer0 = 4 * kOpeningBeat + MjSecondsToFrames(0.5f);
            t->timer1 = 0;
            t->state = 1;
            return;
        }
        case 1:
            if (t->timer1 < 4 * kOpeningBeat && t->timer1 % kOpeningBeat == 0) {
                MjPlayAtSeat(kMjCueDraw, kMjNoSeat);  // the whole table's tiles rise
                // Each beat brings up the next four tiles of every row (the fourth beat the rest).
                const int32_t group = t->timer1 / kOpeningBeat;
                for (int32_t s = 0; s < kMjSeats; ++s) {
                    const MjTileList& row = table.seatTiles[s].hand;
                    const int32_t end = group == 3 ? row.count : std::min(row.count, 4 * group + 4);
                    for (int32_t i = 4 * group; i < end; ++i) MjShowSlot(row.entries[i] & 0xFF);
                }
            }
            t->timer1 += 1;
            if (--t->timer0 > 0) return;
            MjListSort(&table.seatTiles[table.humanSeat & 3].hand);
            MjSetHalfTurnedRow(0);
            for (int32_t s = 0; s < kMjSeats; ++s) MjLayoutSeat(s, 0, 0, 0);
            t->timer0 = MjSecondsToFrames(1.0f);
            t->state = 2;
            return;
        default:
            if (--t->timer0 > 0) return;
            LayDeadWall();
            if (table.deadWall[0] >= 0 && table.deadWall[0] < kMjTileCount) {
                MjAddDoraFromIndicator(table.deadWall[0]);
                MjStartDoraRevealTask(table.deadWall[0], 0);
            }
            // The player's urging starts timing from the opened hand.
            MjIdleTalkReset(table.soundPlayer, 0);
            MjTaskKill(p);
            return;
    }
}
constexpr MjTaskOps kOpeningOps = {TakeTicket, OpeningUpdate, nullptr, ReleaseTicket, nullptr, nullptr};

constexpr int32_t kDoraRevealFrames = 45;
constexpr int32_t kDoraFaceUp = 16384;
void DoraRevealUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (t->state == 0) {
        if (!Serving(t)) return;
        MjPlayAtSeat(kMjCueDraw, kMjNoSeat);  // the dead wall belongs to no seat
        // The indicator of stack `variant` turns a quarter round, face up, where it lies.
        if (t->tile >= 0 && t->tile < kMjTileCount && t->variant >= 0 && t->variant < 5) {
            MjSlotPose up = DeadWallPose(2 * t->variant);
            up.a = kDoraFaceUp;
            MjMoveSlot(t->tile, up, 0, kDoraRevealFrames, kMjSlotLinear);
        }
        t->timer0 = kDoraRevealFrames;
        t->state = 1;
    }
    // The move ends on its 46th slot update: the task ends with it.
    if (--t->timer0 < 0) MjTaskKill(p);
}
constexpr MjTaskOps kDoraRevealOps = {TakeTicket, DoraRevealUpdate, nullptr, ReleaseTicket, nullptr, nullptr};

// The stick lies in front of its seat, across the seat's row, a quarter turn round.
void LayStick(int32_t seat) {
    constexpr float kStep[4][2] = {{1.67f, -2.3f}, {2.3f, 1.67f}, {-1.67f, 2.3f}, {-2.3f, -1.67f}};
    constexpr float kHeight = -0.785f;
    constexpr int32_t kQuarterTurn = 0x4000;
    const MjPlayer* player = MjSeatPlayer(seat);
    const int32_t pos = (player != nullptr ? player->tablePosition : seat) & 3;
    const float* step = kStep[pos];
    const bool across = pos == 0 || pos == 2;
    const float x = across ? -2.5f * step[0] : -0.8f * step[0];
    const float y = across ? -0.8f * step[1] : -2.5f * step[1];
    MjPlaceSlot(kMjStickSlotBase + seat, x, y, kHeight, kQuarterTurn, true);
}
void StickUpdate(void* p) {
    MjTableTask* t = Payload(p);
    const int32_t seat = t->seat & 3;
    if (t->variant != 0) {
        LayStick(seat);
        MjPlayAtSeat(kMjCueStick, seat);
        // The stick laid with the announcement stays while the riichi stands: a keeper takes it over and
        // removes it when the riichi ends (a computer's riichi has no keeper of its own).
        MjStartStickTask(seat, 0);
        return MjTaskKill(p);
    }
    // A riichi whose wait a closed kan changed (5) is still a riichi, its stick still on the table.
    const int32_t r = TkT().seatRound[seat].riichiState;
    if (r < 2 || r > 5) return MjTaskKill(p);
    if (!MjSlotVisible(kMjStickSlotBase + seat)) LayStick(seat);
}
void StickExit(void* p) {
    const int32_t seat = Payload(p)->seat & 3;
    void*& slot = TkT().tasks[kMjSlotStickBase + seat];
    if (slot == p) {
        slot = nullptr;
        MjHideSlot(kMjStickSlotBase + seat);
    }
}
constexpr MjTaskOps kStickOps = {nullptr, StickUpdate, nullptr, StickExit, nullptr, nullptr};

// state 0 waits for the tile to be shown, 1 holds it 1 s, 2 toggles it every period; `shown` counts the period.
void BlinkUpdate(void* p) {
    MjTableTask* t = Payload(p);
    // A blink belongs to its hand: an endless one (the four winds' first discards) ends with it rather than
    // blink the same tile in the next hand.
    if (t->hand != TkT().handsPlayed) return MjTaskKill(p);
    t->timer1 += 1;
    if (t->variant != kEndless && t->timer1 >= t->variant) return MjTaskKill(p);
    switch (t->state) {
        case 0:
            if (!MjSlotVisible(t->tile)) return;
            t->state = 1;
            t->shown = MjSecondsToFrames(1.0f);
            return;
        case 1:
            if (--t->shown > 0) return;
            t->state = 2;
            t->shown = t->timer0;
            return;
        default:
            if (--t->shown > 0) return;
            t->shown = t->timer0 > 0 ? t->timer0 : 1;
            if (MjSlotVisible(t->tile)) MjHideSlot(t->tile);
            else MjShowSlot(t->tile);
            return;
    }
}
void BlinkExit(void* p) {
    if (TkT().claimPromptTask == p) TkT().claimPromptTask = nullptr;
}
constexpr MjTaskOps kBlinkOps = {nullptr, BlinkUpdate, nullptr, BlinkExit, nullptr, nullptr};

void AutoDiscardUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (t->state == 0) {
        if (!Serving(t)) return;
        t->state = 1;
        t->timer0 = 20;
    }
    if (--t->timer0 > 0) return;
    MjPlayer* player = MjSeatPlayer(t->seat);
    if (player != nullptr) MjOps(player).SendDiscard(player, TkT().seatTiles[t->seat & 3].hand.count - 1);
    MjTaskKill(p);
}
constexpr MjTaskOps kAutoDiscardOps = {TakeTicket, AutoDiscardUpdate, nullptr, ReleaseTicket, nullptr, nullptr};

// The action menu: the requests a menu item sends, in the order the menu lists them.
struct MenuItem {
    int32_t request;
    int32_t bit;
};
constexpr MenuItem kTurnItems[] = {{6, 0x40}, {4, 0x10}, {3, 0x8}};
constexpr MenuItem kClaimItems[] = {{5, 0x20}, {1, 0x2}, {2, 0x4}, {3, 0x8}};

int32_t MenuItems(const MjPlayer* p, int32_t* requests) {
    int32_t n = 0;
    if (p->uiState == kMjUiClaim) {
        for (const MenuItem& m : kClaimItems)
            if ((p->menuBits & m.bit) != 0) requests[n++] = m.request;
    } else {
        for (const MenuItem& m : kTurnItems)
            if ((p->menuBits & m.bit) != 0) requests[n++] = m.request;
    }
    return n;
}

constexpr const char* kStopQuestionText = "あがりやめしますか？";
constexpr const char* kNineTerminalsText = "九種九牌として手牌をたおしますか？";
// The stop question after the last round: "no" is selected first; left and right toggle, confirm answers,
// cancel answers no; button 4 hides the question so that the table can be looked at, and shows it again.
void StopQuestion(MjTableTask* t) {
    MjTable& table = TkT();
    const int32_t asked = table.resultSeat < kMjSeats ? table.resultSeat : 0;
    if (t->state != 2) {
        t->state = 2;
        t->timer1 = 0;  // 0 no, 1 yes
        t->timer0 = 0;  // 1 while button 4 has hidden the question
    }
    if (MjPadTest(kMjPadMenu) != 0) t->timer0 ^= 1;
    if (t->timer0 != 0) return;
    if (MjPadRepeat(kMjPadNext | kMjPadPrevious) != 0) t->timer1 ^= 1;
    const bool confirm = MjPadTest(kMjPadConfirm) != 0;
    const bool cancel = !confirm && MjPadTest(kMjPadCancel) != 0;
    if (!confirm && !cancel) return;
    const bool yes = confirm && t->timer1 == 1;
    table.askStopMatch = 0;
    if (MjPlayer* p = MjSeatPlayer(asked)) p->menuOpen = 0;
    t->state = 0;
    if (yes) return MjHumanRequest(asked, 13);
    for (int32_t s = 0; s < kMjSeats; ++s) MjHumanRequest(s, 10);
}

// The nine-terminals question on the first draw: "no" first; yes lays the hand down (request 9).
void NineTerminalsQuestion(MjTableTask* t, MjPlayer* player) {
    if (t->state != 3) {
        t->state = 3;
        t->timer1 = 0;
        t->timer0 = 0;  // 1 while button 4 has hidden the question
        MjPlaySE(kMjCueMenu);
    }
    if (MjPadTest(kMjPadMenu) != 0) t->timer0 ^= 1;
    if (t->timer0 != 0) return;
    if (MjPadRepeat(kMjPadNext | kMjPadPrevious) != 0) {
        t->timer1 ^= 1;
        MjPlaySE(kMjCueCursor);
    }
    const bool confirm = MjPadTest(kMjPadConfirm) != 0;
    const bool cancel = !confirm && MjPadTest(kMjPadCancel) != 0;
    if (!confirm && !cancel) return;
    const bool yes = confirm && t->timer1 == 1;
    player->menuBits &= ~kMjMenuNineTerminals;
    player->menuOpen = 0;
    TkT().askStopMatch = 0;
    t->state = 0;
    if (yes) MjHumanRequest(t->seat, 9);
}

void ActionMenuUpdate(void* p) {
    MjTableTask* t = Payload(p);
    if (TkT().askStopMatch != 0 && TkT().phase == kMjPhaseResult) return StopQuestion(t);
    MjPlayer* player = MjSeatPlayer(t->seat);
    if (player == nullptr || player->kind != kMjSeatHuman || TkT().phase != kMjPhaseHand) return;
    if (player->uiState == kMjUiOwnTurn && (player->menuBits & kMjMenuNineTerminals) != 0 &&
        TkT().seatRound[t->seat & 3].firstDrawPending != 0)
        return NineTerminalsQuestion(t, player);
    const bool claim = player->uiState == kMjUiClaim && player->selectMode == 0 && !MjTicketsBusy();
    const bool turn = player->uiState == kMjUiOwnTurn && player->menuOpen != 0;
    if (!claim && !turn) {
        t->state = 0;
        return;
    }
    int32_t requests[4];
    const int32_t n = MenuItems(player, requests);
    if (t->state == 0) {
        t->state = 1;
        player->menuChoice = 0;
        if (turn) MjPlaySE(kMjCueMenu);
    }
    if (n > 0) {
        const int32_t before = player->menuChoice;
        if (MjPadRepeat(kMjPadNext) != 0) player->menuChoice = (player->menuChoice + 1) % n;
        else if (MjPadRepeat(kMjPadPrevious) != 0) player->menuChoice = (player->menuChoice + n - 1) % n;
        if (player->menuChoice != before) MjPlaySE(kMjCueCursor);
    }
    if (MjPadTest(kMjPadConfirm) != 0 && n > 0) {
        player->menuOpen = 0;
        t->state = 0;
        return MjHumanRequest(t->seat, requests[player->menuChoice % n]);
    }
    const bool cancel = MjPadTest(kMjPadCancel) != 0;
    if (claim && cancel) {
        t->state = 0;
        return MjHumanRequest(t->seat, 0);
    }
    if (turn && (cancel || MjPadTest(kMjPadMenu) != 0)) {
        player->menuOpen = 0;
        t->state = 0;
    }
}
void ActionMenuExit(void* p) {
    if (TkT().tasks[kMjSlotActionMenu] == p) TkT().tasks[kMjSlotActionMenu] = nullptr;
}
// What the menu and its questions show: the requests' names, or the question with yes and no ("no" first).
const char* RequestLabel(int32_t request) {
    constexpr const char* kLabels[7] = {nullptr, "チー", "ポン", "カン", "リーチ", "ロン", "ツモ"};
    return request >= 1 && request <= 6 ? kLabels[request] : nullptr;
}
void ActionMenuDraw(void* p) {
    const MjTableTask* t = Payload(p);
    mng_mahjong::CMj2D* hud = TkT().hud;
    if (hud == nullptr) return;
    // The questions keep "yes" in timer1; the dialog lists yes, then no.
    if (t->state == 2 || t->state == 3) {
        if (t->timer0 != 0) return;  // hidden to look at the table
        return hud->DrawDialog(t->state == 2 ? kStopQuestionText : kNineTerminalsText, t->timer1 == 1 ? 0 : 1);
    }
    const MjPlayer* player = MjSeatPlayer(t->seat);
    if (t->state != 1 || player == nullptr) return;
    int32_t requests[4];
    const int32_t n = MenuItems(player, requests);
    const char* labels[4] = {};
    for (int32_t i = 0; i < n; ++i) labels[i] = RequestLabel(requests[i]);
    if (n > 0) hud->DrawMenu(labels, n, player->menuChoice % n, false);
}
constexpr MjTaskOps kActionMenuOps = {nullptr, ActionMenuUpdate, ActionMenuDraw, ActionMenuExit, nullptr, nullptr};
}  // namespace

int32_t MjTicketTake() { return TkT().ticketNext++; }
bool MjTicketIsServing(int32_t ticket) { return TkT().ticketServing == ticket; }
bool MjTicketsBusy() { return TkT().ticketNext != TkT().ticketServing; }
void MjTicketDone() {
    // An exit without a ticket outstanding would run the serving counter past the tickets handed out.
    if (TkT().ticketServing != TkT().ticketNext) TkT().ticketServing += 1;
}

void MjTableTasksReset() {
    MjTable& t = TkT();
    t.ticketNext = t.ticketServing = 0;
    for (int32_t i = 1; i < kMjTableTasks; ++i) {
        if (t.tasks[i] != nullptr) MjTaskKill(t.tasks[i]);
        t.tasks[i] = nullptr;
    }
    t.claimPromptTask = nullptr;
}

int32_t MjSecondsToFrames(float seconds) {
    float step = g_pActionManager != nullptr ? g_pActionManager->m_frameLength * 60.0f : 1.0f;
    if (step <= 0.0f) step = 1.0f;
    return int32_t(60.0f / step * seconds);
}

void* MjTableTaskParent() {
    void* main = TkT().tasks[kMjSlotMain];
    return main != nullptr && !MjTaskIsKilled(main) ? main : nullptr;
}

void* MjCreateTableTask(void* parent, int32_t word, int32_t seat) {
    const int32_t kind = word & 0xFF;
    const MjTaskOps* ops = OpsOfKind(kind);
    if (ops == nullptr) return nullptr;
    return Child(parent, ops, seat & 0xFF, kind, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
}

void* MjStartBanner(int32_t word, int32_t seat) { return MjCreateTableTask(MjTableTaskParent(), word, seat); }

void* MjStartDrawTask(int32_t tile, int32_t seat) { return Child(MjTableTaskParent(), &kSeatDrawOps, seat, -1, 0, tile); }
void* MjStartDiscardTask(int32_t seat, int32_t tile) {
    return Child(MjTableTaskParent(), &kDiscardOps, seat, -1, 0, tile);
}
void* MjStartRaiseTask(int32_t seat, int32_t handIndex, int32_t frames) {
    if ((handIndex & 0x80) != 0) return nullptr;
    auto* t = Payload(Child(MjTableTaskParent(), &kRaiseOps, seat, -1, handIndex, 0));
    if (t != nullptr) t->timer0 = frames;
    return t;
}
void* MjStartOpeningTask() { return Child(MjTableTaskParent(), &kOpeningOps, TkT().humanSeat, -1, 0, 0); }
void* MjStartDoraRevealTask(int32_t tile, int32_t slot) {
    return Child(MjTableTaskParent(), &kDoraRevealOps, 0, -1, slot, tile);
}

void* MjStartStickTask(int32_t seat, int32_t mode) {
    void*& slot = TkT().tasks[kMjSlotStickBase + (seat & 3)];
    if (mode == 0 && slot != nullptr && !MjTaskIsKilled(slot)) return slot;  // one is already lying there
    if (slot != nullptr) MjTaskKill(slot);
    slot = nullptr;
    if (mode == 1) return nullptr;
    void* t = Child(MjTableTaskParent(), &kStickOps, seat & 3, -1, mode == 2 ? 1 : 0, 0);
    if (mode == 0) slot = t;
    return t;
}

void* MjStartBlinkTask(int32_t tile, int32_t period, int32_t frames, int32_t visibleFirst, int32_t flag) {
    auto* t = Payload(Child(MjTableTaskParent(), &kBlinkOps, 0, -1, frames, tile));
    if (t != nullptr) {
        t->timer0 = period;
        t->state = 0;
        t->child = nullptr;
        t->hand = TkT().handsPlayed;
        // A tile asked to start hidden goes at once and its blink starts from there: it comes back a period
        // later and keeps toggling.
        if (visibleFirst == 0) {
            MjHideSlot(tile);
            t->state = 2;
            t->shown = period > 0 ? period : 1;
        }
        (void)flag;
    }
    return t;
}

void* MjStartActionMenu(int32_t seat) {
    void*& slot = TkT().tasks[kMjSlotActionMenu];
    if (slot != nullptr && !MjTaskIsKilled(slot)) return slot;
    slot = Child(MjTableTaskParent(), &kActionMenuOps, seat, -1, 0, 0);
    return slot;
}

void* MjStartAutoDiscardTask(MjPlayer* player) {
    return player != nullptr ? Child(MjTableTaskParent(), &kAutoDiscardOps, player->seat, -1, 0, 0) : nullptr;
}

void MjWinHook(int32_t kind, int32_t seat) {
    constexpr int32_t kMjResultManganAtDraw = 4;
    // Any ron freezes the table for the cut-in; a self-draw only when the player won it, not the mangan at the draw.
    if (kind == kMjBannerRon || (kind == kMjBannerSelfDraw && seat == 0 && TkT().resultKind != kMjResultManganAtDraw))
        MjStartWinCutIn(kind, seat);
    if (seat != 0 || (kind != kMjBannerSelfDraw && kind != kMjBannerRon)) return;
    if (TkT().winSevenPairs != 0) UnlockTrophy(kSevenPairsTrophy);
}
