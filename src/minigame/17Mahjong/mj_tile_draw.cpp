/*
 * Keeps a pose and a motion state for each display slot of the mahjong table, and draws the tiles
 * and sticks in those slots. Layout calls turn the table's hands, melds and rivers into target
 * poses, and a tile's id doubles as its slot index. An owner task drives the rest: its update
 * advances the slots through MjSlotsUpdate and its draw runs MjTilePass, which copies the visible
 * slots into draw records and renders them in sub-passes. MjTileDrawInit has to run once the tile
 * model and texture pack are loaded, or the tiles keep the model's own textures. Trails are child
 * tasks of the owner that fade a copied record.
 */
#include "src/minigame/17Mahjong/mj_tile_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/gs/gs_draw_state.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/model_instance.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/render_context.h"
#include "src/render_target/render_target.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/target_packets.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_mesh.h"
#include "src/minigame/17Mahjong/mj_tile_keys.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/cse/sprite_manager.h"
#include "src/util/pad_vibration.h"
#include "src/minigame/17Mahjong/mj_constants.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/wanderer/random15.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_wall.h"

namespace {
constexpr float kTdDegrees = 3.14159265358979f / 180.0f;

// Angles are 16-bit, 0x10000 to a full turn, and the int16 cast keeps the difference within half a
// turn. From 0xF000 to 0x1000 the difference is 0x2000, so at t = 0.5 the result wraps to 0
// instead of swinging back through 0x8000.
int32_t TdLerpAngle(int32_t from, int32_t to, float t) {
    const int32_t diff = int16_t(uint16_t(to - from));  // the shorter way round
    return int32_t(uint16_t(from + int32_t(float(diff) * t)));
}
float TdLerp(float a, float b, float t) { return a + (b - a) * t; }

// Assigns the pose part alone, so the slot's state, flags and timers stay as they were.
void TdSetCurrent(MjDisplaySlot& s, const MjSlotPose& p) { static_cast<MjSlotPose&>(s) = p; }

// The slot owner task: the parent of the trails its moving slots leave.
void* g_TdOwner = nullptr;
void TdOwnerInit(void* p) { g_TdOwner = p; }
// The comparison keeps a late exit of one owner from clearing the pointer that a newer owner has
// already set.
void TdOwnerExit(void* p) {
    if (g_TdOwner == p) g_TdOwner = nullptr;
}
void TdOwnerUpdate(void*) { MjSlotsUpdate(); }
void TdOwnerDraw(void*) { MjTilePass(); }
constexpr MjTaskOps kTdOwnerOps = {TdOwnerInit, TdOwnerUpdate, nullptr, TdOwnerExit, TdOwnerDraw, nullptr};
}  // namespace

// Writes place and facing but leaves tilt, scale, colour and pose flags as the slot last had them.
// Showing takes effect at once, while hiding waits for the next MjSlotsUpdate. A move in progress
// is dropped, because the state that drives it is overwritten.
void MjPlaceSlot(int32_t slot, float x, float y, float z, int32_t angle, bool visible) {
    if (!MjSlotValid(slot)) return;
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
    s.x = x;
    s.y = y;
    s.z = z;
    s.angle = angle;
    s.moving = 0;
    s.state = visible ? kMjSlotShow : kMjSlotHide;
    if (visible) s.visible = 1;
}

void MjShowSlot(int32_t slot) {
    if (!MjSlotValid(slot)) return;
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
    s.visible = 1;
    s.state = kMjSlotShow;
}

// Replaces the whole pose and stops a running move by overwriting its state. The mask keeps the
// low four flag bits and drops the trail period and lifetime, which sit in bits 8 to 23, so a tile
// that is simply shown leaves no trail.
void MjShowSlot(int32_t slot, const MjSlotPose& pose, uint32_t flags) {
    if (!MjSlotValid(slot)) return;
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
    TdSetCurrent(s, pose);
    s.poseFlags = flags & 0xF;
    s.visible = 1;
    s.state = kMjSlotShow;
}

// The slot is still drawn until the next MjSlotsUpdate clears its visible field. Showing it again
// before then cancels the hide, because both write the same state field.
void MjHideSlot(int32_t slot) {
    if (!MjSlotValid(slot)) return;
    g_MjDisplaySlots[slot].state = kMjSlotHide;
    g_MjDisplaySlots[slot].moving = 0;
}

// Answers for the pending request before the stored field. After MjHideSlot this is already false,
// while MjSlotDrawn stays true until the next update.
bool MjSlotVisible(int32_t slot) {
    if (!MjSlotValid(slot)) return false;
    const MjDisplaySlot& s = g_MjDisplaySlots[slot];
    if (s.state == kMjSlotShow) return true;
    if (s.state == kMjSlotHide) return false;
    return s.visible != 0;
}

bool MjSlotDrawn(int32_t slot) { return MjSlotValid(slot) && g_MjDisplaySlots[slot].visible != 0; }

void MjHideAll() {
    for (int32_t i = 0; i < kMjDisplaySlots; ++i) MjHideSlot(i);
}

void MjVibrate() { RequestPadVibration(6, 2, 1, 0, 0); }

// Drops moves and pending requests along with the poses. A seat layout of -1 means that no layout
// has been applied to that seat since the reset.
void MjTileSlotsReset() {
    for (MjDisplaySlot& s : g_MjDisplaySlots) s = MjDisplaySlot{};
    for (int32_t i = 0; i < 4; ++i) {
        g_MjSeatLayout[i] = -1;
        g_MjSeatLayouts[i] = 0;
    }
    g_MjHalfTurnedRow = 0;
}

// Starts a move from wherever the slot is now, so a new target given in mid-move continues without
// a jump. Unknown modes become linear, and a duration below 1 becomes 1 so that the divisions by
// it hold. The flags are kept whole here, unlike in MjShowSlot, because the trail settings are
// needed while the move lasts.
void MjMoveSlot(int32_t slot, const MjSlotPose& pose, uint32_t flags, int32_t frames, int32_t mode) {
    if (!MjSlotValid(slot)) return;
    if (mode < kMjSlotLinear || mode > kMjSlotEaseIn) mode = kMjSlotLinear;
    if (frames < 1) frames = 1;
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
    // Copies the pose part of the slot itself; it must come before anything changes the current
    // pose.
    s.start = s;
    s.end = pose;
    s.poseFlags = flags;
    s.visible = 1;
    s.moving = 1;
    s.elapsed = 0;
    s.duration = frames;
    s.inverse = 1.0f / float(frames);
    s.state = uint8_t(mode);
}

// Sets up the full move first, then parks its mode in nextState until the delay has run out. The
// start pose is therefore the one at the time of this call, and the slot is visible there while it
// waits.
void MjMoveSlotDelayed(int32_t slot, const MjSlotPose& pose, uint32_t flags, int32_t frames, int32_t mode, int32_t delay) {
    if (!MjSlotValid(slot)) return;
    MjMoveSlot(slot, pose, flags, frames, mode);
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
    s.nextState = s.state;
    s.state = kMjSlotDelayed;
    s.delay = delay;
}

uint8_t MjSlotMoving(int32_t slot) { return MjSlotValid(slot) ? g_MjDisplaySlots[slot].moving : 0; }

// Writes the blended pose into the slot without touching its timers or state, so it can be called
// with a chosen fraction. It reads start and end, which MjMoveSlot must have filled.
void MjSlotInterpolate(int32_t slot, float t) {
    if (!MjSlotValid(slot)) return;
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
    const MjSlotPose& a = s.start;
    const MjSlotPose& b = s.end;
    s.x = TdLerp(a.x, b.x, t);
    s.y = TdLerp(a.y, b.y, t);
    s.z = TdLerp(a.z, b.z, t);
    s.a = TdLerpAngle(a.a, b.a, t);
    s.b = TdLerpAngle(a.b, b.b, t);
    s.angle = TdLerpAngle(a.angle, b.angle, t);
    s.sx = TdLerp(a.sx, b.sx, t);
    s.sy = TdLerp(a.sy, b.sy, t);
    s.sz = TdLerp(a.sz, b.sz, t);
    s.alpha = TdLerp(a.alpha, b.alpha, t);
    s.r = TdLerp(a.r, b.r, t);
    s.g = TdLerp(a.g, b.g, t);
    s.bl = TdLerp(a.bl, b.bl, t);
}

// Maps elapsed frames to a fraction that begins at 0 and reaches 1 at elapsed == duration. Halfway
// through, linear gives 0.5, ease-out about 0.85 and ease-in about 0.07. A duration of zero or
// less counts as finished, which also avoids the division.
float MjMoveFraction(int32_t mode, int32_t elapsed, int32_t duration) {
    if (duration <= 0) return 1.0f;
    switch (mode) {
        case kMjSlotEaseOut: {
            // Here e is the part still to go, from 1 down to 0. The sine term runs from sin 360 =
            // 0 down to sin 270 = -1, so the subtracted product falls from 1 to 0.
            const float e = float(duration - elapsed) / float(duration);
            return 1.0f - (1.0f + std::sin((270.0f + 90.0f * e) * kTdDegrees)) * e;
        }
        case kMjSlotEaseIn: {
            const float e = float(elapsed) / float(duration);
            return (1.0f + std::sin((270.0f + 90.0f * e) * kTdDegrees)) * e * e;
        }
        default: return float(elapsed) / float(duration);
    }
}

// Advances the slots by one frame, and is the one place where a show or hide request settles into
// the visible field. Must run once per frame, since durations and delays are counted in calls.
void MjSlotsUpdate() {
    for (int32_t i = 0; i < kMjDisplaySlots; ++i) {
        MjDisplaySlot& s = g_MjDisplaySlots[i];
        switch (s.state) {
            case kMjSlotShow:
            case kMjSlotHide:
                s.visible = s.state == kMjSlotShow ? 1 : 0;
                s.moving = 0;
                s.state = kMjSlotIdle;
                break;
            case kMjSlotLinear:
            case kMjSlotEaseOut:
            case kMjSlotEaseIn:
                s.elapsed += 1;
                // A move of 6 frames interpolates on updates 1 to 6, reaching the end pose on the
                // sixth. The seventh update copies the exact end pose and clears moving, so code
                // that waits on MjSlotMoving sees one update more than the duration.
                if (s.elapsed > s.duration) {
                    TdSetCurrent(s, s.end);
                    s.poseFlags &= 0xF;  // the trail ends with the move
                    s.moving = 0;
                    s.elapsed = 0;
                    s.state = kMjSlotIdle;
                } else {
                    MjSlotInterpolate(i, MjMoveFraction(s.state, s.elapsed, s.duration));
                }
                break;
            case kMjSlotDelayed:
                // A delay of 3 uses up three updates, and the move takes its first step on the
                // fourth. A delay of zero or less still costs one update.
                if (--s.delay <= 0) {
                    s.state = s.nextState;
                    s.nextState = 0;
                }
                break;
            default: break;
        }
        // A moving slot with a trail leaves a copy every trail period.
        if (s.visible != 0 && s.state != kMjSlotDelayed && (s.poseFlags & kMjPoseTrail) != 0) {
            // Bits 8 to 15 hold the period in frames and bits 16 to 23 the lifetime of a copy.
            // With 0x0A03 in the bits from 8 up, a copy is left at elapsed 3, 6, 9 and so on, and
            // each lives for 10. A period of zero is tested first because it would divide by zero.
            const int32_t period = int32_t((s.poseFlags >> 8) & 0xFF);
            if (period > 0 && s.elapsed % period == 0) {
                MjDrawRecord record;
                // Takes the pose after this frame's interpolation, so the copy lies exactly where
                // the tile is drawn now.
                record.pose = s;
                record.poseFlags = s.poseFlags;
                MjStartTrail(g_TdOwner, record, i, int32_t((s.poseFlags >> 16) & 0xFF));
            }
        }
    }
}

// Kinds 0 to 26 are three suits of nine, 27 to 30 the winds and 31 to 33 the dragons. With
// `following` set the result is the tile after this one, for example 8 to 0, 30 to 27 and 33 to
// 31, and the red faces are not considered.
int32_t MjFaceOf(int32_t tile, bool following) {
    if (tile < 0 || tile >= kMjTileCount) return kMjInvalidFace;
    const int32_t kind = MjKindOf(tile);
    if (following) {
        // The dora after an indicator: 9 wraps to 1 in a suit, the winds and the dragons each in their ring.
        if (kind < 27) return kind % 9 == 8 ? kind - 8 : kind + 1;
        if (kind < 31) return kind == 30 ? 27 : kind + 1;
        return kind == 33 ? 31 : kind + 1;
    }
    // The red faces follow one another by suit, so kind / 9 picks the first, second or third from
    // the base.
    if ((g_MjTable.rules.options & kMjRuleRedFives) != 0 && MjIsRedFive(tile)) return kMjRedFaceBase + kind / 9;
    return kind;
}

namespace {
// Where each table position's hand row begins, which way it runs and how its tiles lean (art data: a square
// table seen from the player's seat; the player's row leans toward the camera, an opened row lies back).
// Two seat-placement tables: on a 16:9 or wider screen the rows begin where the start-up placement templates
// put each side's first tile; a narrower screen cuts the sides of the picture off, so there the side seats'
// rows and rivers come in toward the centre (their along-row positions stay, so every row keeps its length).
constexpr float kTdNarrowHand[4][3] = {{-12.0f, -15.99f, 5.0f}, {17.6f, -13.0f, 0.0f}, {12.0f, 15.9f, 0.0f}, {-17.6f, 13.0f, 0.0f}};
constexpr float kTdNarrowRiver[4][3] = {{-5.01f, -5.9f, 0.0f}, {9.1f, -6.01f, 0.0f}, {5.01f, 5.9f, 0.0f}, {-9.1f, 6.01f, 0.0f}};
bool TdNarrowScreen() {
    const CSpriteManager* sprites = GetSpriteManager();
    return sprites != nullptr && !sprites->IsWideScreenLayout();
}
const float* TdHandOrigin(int32_t position) {
    return TdNarrowScreen() ? kTdNarrowHand[position & 3] : mng_mahjong::g_MjHandTemplates[position & 3].position;
}
// Signed world distance from one hand tile to the next. Positions 0 and 2 run along x and
// positions 1 and 3 along y, and the sign turns the row round for the far half of the table.
constexpr float kTdHandStep[4] = {1.57f, 1.57f, -1.57f, -1.57f};
constexpr int32_t kTdHandTilt[4] = {0x0C00, 0x3000, 0x3000, 0x3000};
// Measured in row steps from the start of the hand row. The first meld begins at 13.51 and each
// later one 3.8376 steps closer to the hand. Two upright tiles and a turned one take 1 + 1 +
// 1.3376 = 3.3376 steps, which leaves half a step between melds.
constexpr float kTdMeldFirst = 13.512738f, kTdMeldWidth = 3.8375795f, kTdTurnedWidth = 1.3375795f;
// Tile centres for a kan, in steps from the meld's start. The last centre of 2.8376 plus half a
// tile ends at 3.3376, so four tiles take the same room as a three-tile meld.
constexpr float kTdClosedKan[4] = {0.5f, 1.1687897f, 2.1687899f, 2.8375795f};
constexpr float kTdClosedKanShift[4] = {-0.1325f, 0.0f, 0.0f, 0.1325f};
constexpr float kTdClosedKanHeight[4] = {0.0f, 0.01f, 0.01f, 0.0f};
constexpr float kTdOpenKan[4] = {0.5f, 1.2791932f, 2.0583863f, 2.8375795f};
// The row is the index of the turned tile and the column the tile being placed. Tiles before the
// turned one shift back by 0.1325 and those after it shift forward.
constexpr float kTdOpenKanShift[4][4] = {{0.1325f, 0.1325f, 0.1325f, 0.1325f}, {-0.1325f, 0.0f, 0.1325f, 0.1325f},
                                         {-0.1325f, -0.1325f, 0.0f, 0.1325f}, {-0.1325f, -0.1325f, -0.1325f, -0.1325f}};

// The pose `steps` row steps (plus `shift` world units) along a position's hand row.
MjSlotPose TdRowPose(int32_t position, float steps, float shift, int32_t tilt) {
    MjSlotPose pose;
    const float* origin = TdHandOrigin(position);
    pose.x = origin[0];
    pose.y = origin[1];
    pose.z = origin[2];
    const float along = steps * kTdHandStep[position] + shift * (kTdHandStep[position] < 0 ? -1.0f : 1.0f);
    if (position == 0 || position == 2) pose.x += along;
    else pose.y += along;
    pose.a = tilt;
    pose.angle = position * 0x4000;
    return pose;
}

// Lays one tile: at once, over `frames`, or after `delay` frames.
void TdLay(int32_t tile, const MjSlotPose& pose, int32_t mode, int32_t frames, int32_t delay) {
    if (tile < 0 || tile >= kMjTileCount) return;
    const bool moving = mode == 1 || mode == 2 || mode == 3 || mode == 4 || mode == 5 || mode == 6;
    if (!moving || frames <= 0) return MjShowSlot(tile, pose, 0);
    MjShowSlot(tile);
    if (delay > 0) MjMoveSlotDelayed(tile, pose, 0, frames, kMjSlotLinear, delay);
    else MjMoveSlot(tile, pose, 0, frames, kMjSlotLinear);
}

// How far a raised hand tile stands up out of its row: the player's own row by 0.525, the others' less, their
// rows standing edge-on to the camera.
constexpr float kTdRaiseHuman = 0.525f, kTdRaiseOther = 0.25f;
// Marks the hand positions that layout 1 raises: the selected one and, while the seat's player chooses a chi
// or kan option, the option's other tiles (two for a chi, four for a closed kan, one for an added kan).
void TdRaisedTiles(int32_t seat, int32_t selected, int32_t count, bool* raised) {
    // Drops positions outside the hand, so a selection of -1 or an option that no longer matches
    // the hand raises nothing.
    auto mark = [&](int32_t i) {
        if (i >= 0 && i < count) raised[i] = true;
    };
    mark(selected);
    const MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || p->cursorOption < 0) return;
    // In kan selection one index runs over the closed kans and then the added ones. With one
    // closed kan, option 0 is that kan and option 1 is the first added kan.
    const int32_t option = p->cursorOption;
    if (p->selectMode == 1 && option < p->chiCount && option < 3) {
        for (int32_t i : p->chiOptions[option]) mark(i);
    } else if (p->selectMode == 2 && option < p->closedKanCount && option < 3) {
        for (int32_t i : p->closedKanOptions[option]) mark(i);
    } else if (p->selectMode == 2 && option >= p->closedKanCount && option - p->closedKanCount < p->addedKanCount && option - p->closedKanCount < 3) {
        mark(p->addedKanOptions[option - p->closedKanCount][0]);
    }
}

// The meld list is flat, so the walk finds where each meld ends from its first tile's kind: kinds
// 3 and 4 take four entries, the others three. The low byte of an entry is the tile id. The index
// checks against the count let a short last meld end early.
void TdLayMelds(int32_t seat, int32_t position, int32_t mode, int32_t frames, int32_t tilt) {
    const MjTileList& melds = g_MjTable.seatTiles[seat].melds;
    int32_t i = 0;
    for (int32_t k = 0; i < melds.count; ++k) {
        const int32_t first = melds.entries[i] & 0xFF;
        const int32_t kind = first < kMjTileCount ? g_MjTable.tiles[first].meldKind : 1;
        const int32_t size = kind == 3 || kind == 4 ? 4 : 3;
        const float start = kTdMeldFirst - kTdMeldWidth * float(k);
        // Has to be known before a tile of the meld is placed, since the tiles in front of the
        // turned one shift as well. Without a turned tile it stays 0.
        int32_t turnedAt = 0;
        for (int32_t j = 0; j < size && i + j < melds.count; ++j) {
            const int32_t id = melds.entries[i + j] & 0xFF;
            if (id < kMjTileCount && g_MjTable.tiles[id].turned != 0) turnedAt = j;
        }
        float offset = 0.0f, height = 0.0f;
        for (int32_t j = 0; j < size && i < melds.count; ++j, ++i) {
            const int32_t id = melds.entries[i] & 0xFF;
            const bool turned = id < kMjTileCount && g_MjTable.tiles[id].turned != 0;
            MjSlotPose pose;
            if (kind == 3) {
                pose = TdRowPose(position, start + kTdClosedKan[j], kTdClosedKanShift[j], turned ? -tilt : tilt);
                pose.z += kTdClosedKanHeight[j];
            } else if (kind == 4) {
                pose = TdRowPose(position, start + kTdOpenKan[j], kTdOpenKanShift[turnedAt][j], tilt);
                pose.z += 0.01f * float(j);
                if (turned) pose.angle = (pose.angle + 0x4000) & 0xFFFF;
            } else {
                // A turned tile is wider: it is centred half its width after the tile before.
                const float width = turned ? kTdTurnedWidth : 1.0f;
                pose = TdRowPose(position, start + offset + width * 0.5f, 0.0f, tilt);
                pose.z += height;
                if (turned) pose.angle = (pose.angle + 0x4000) & 0xFFFF;
                offset += width;
                height += 0.01f;
            }
            TdLay(id, pose, mode == 3 || mode == 6 ? 3 : 0, frames, 0);
        }
    }
}
}  // namespace

// Builds the row of a seat's hand, and in modes 0, 2, 3 and 6 its melds too. The meaning of `step`
// depends on the mode: the selected hand index in mode 1, a shared delay in mode 2, and a delay
// per tile in modes 4 and 5. The layout counter rises on each valid call, even when the mode is
// the same as before.
void MjLayoutSeat(int32_t seat, int32_t mode, int32_t frames, int32_t step) {
    if (seat < 0 || seat > 3) return;
    g_MjSeatLayout[seat] = mode;
    g_MjSeatLayouts[seat] += 1;
    const MjPlayer* player = MjSeatPlayer(seat);
    // The seat number stands in for the table position when the seat has no player.
    const int32_t position = (player != nullptr ? player->tablePosition : seat) & 3;
    // Only the player sees the faces of its own row, unless the hand is opened.
    const bool opened = mode == 4 || mode == 6;
    const int32_t tilt = opened || seat == g_MjTable.humanSeat ? kTdHandTilt[position] : 0;
    const MjTileList& hand = g_MjTable.seatTiles[seat].hand;
    // One entry longer than the hand, to hold the gap that mode 7 adds.
    int32_t order[kMjListCapacity + 1];
    const int32_t count = hand.count < kMjListCapacity ? hand.count : kMjListCapacity;
    int32_t places = count;
    if (mode == 7) {
        // A gap and the tiles, shuffled on screen so that the position a tile was thrown from is not told.
        places = count + 1;
        order[0] = -1;
        for (int32_t i = 0; i < count; ++i) order[i + 1] = hand.entries[i] & 0xFF;
        // With fewer than two tiles the modulo by count - 1 would be a division by zero.
        if (count >= 2)
            for (int32_t k = 0; k < count; ++k) std::swap(order[k], order[(Random15() >> 1) % (count - 1)]);
    } else {
        for (int32_t i = 0; i < count; ++i) order[i] = hand.entries[i] & 0xFF;
    }
    bool raised[kMjListCapacity + 1] = {};
    if (mode == 1) TdRaisedTiles(seat, step, count, raised);
    const float lift = seat == g_MjTable.humanSeat ? kTdRaiseHuman : kTdRaiseOther;
    for (int32_t i = 0; i < places; ++i) {
        MjSlotPose pose = TdRowPose(position, float(i), 0.0f, tilt);
        if (raised[i]) pose.z += lift;
        // While the dealt row is being shuffled some of the player's tiles stand turned half round.
        if (mode != 7 && seat == g_MjTable.humanSeat && i < 32 && (g_MjHalfTurnedRow >> i & 1u) != 0)
            pose.angle = (pose.angle + 0x8000) & 0xFFFF;
        // With a step of 3 in mode 4 or 5, tile 0 starts at once and tile 4 after 12 frames, so
        // the row moves as a wave. In mode 2 the whole row waits for the same time.
        const int32_t delay = mode == 2 ? step : mode == 4 || mode == 5 ? i * step : 0;
        TdLay(order[i], pose, mode == 7 || mode == 8 ? 0 : mode, frames, delay);
    }
    if (mode == 0 || mode == 2 || mode == 3 || mode == 6) TdLayMelds(seat, position, mode, frames, tilt);
}

// The owner has to exist before a move with a trail runs, because MjStartTrail makes nothing under
// a null parent.
void MjTileSlotsCreate(void* rootPayload) {
    if (rootPayload != nullptr) MjTaskCreateChild(rootPayload, &kTdOwnerOps, sizeof(int32_t));
}

namespace {
// Where each table position's river begins (art data: a square table seen from the player's seat) and its
// steps along a row (column) and from row to row.
const float* TdRiverOrigin(int32_t position) {
    return TdNarrowScreen() ? kTdNarrowRiver[position & 3] : mng_mahjong::g_MjDiscardTemplates[position & 3].position;
}
// Holds x and y for each position. At positions 0 and 2 the x value is the step between tiles and
// the y value the step between rows; at 1 and 3 the two swap roles.
constexpr float kTdRiverStep[4][2] = {{1.67f, -2.3f}, {2.3f, 1.67f}, {-1.67f, 2.3f}, {-2.3f, -1.67f}};
constexpr float kTdUprightStart[4][3] = {{0, -1, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}};
constexpr float kTdSidewaysStart[4][3] = {{1, 0, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}, {0, -1, 0.5f}};
constexpr int32_t kTdRiverRowTiles = 6, kTdRiverRows = 3;
// Flag in a river entry, above the low byte that holds the tile id, for a tile laid sideways.
constexpr uint32_t kTdSideways = 0x100;

// Moves a pose `along` the river row and `across` it at a table position.
void TdRiverShift(MjSlotPose& pose, int32_t position, float along, float across) {
    const float* step = kTdRiverStep[position];
    if (position == 0 || position == 2) {
        pose.x += along * (step[0] < 0 ? -1.0f : 1.0f);
        pose.y += across * (step[1] < 0 ? -1.0f : 1.0f);
    } else {
        pose.y += along * (step[1] < 0 ? -1.0f : 1.0f);
        pose.x += across * (step[0] < 0 ? -1.0f : 1.0f);
    }
}
float TdUnitOffset() { return float(Random15()) * 32769.0f / 1073741824.0f - 0.5f; }
}  // namespace

// Works out where the n-th discard lies, with six to a row. From the 19th on the tiles stay in the
// fourth row however long it grows: n = 8 is row 1, column 2, and n = 20 is row 3, column 2. An n
// at or past the count gives the place where the next tile would lie.
MjSlotPose MjRiverPose(int32_t position, const int32_t* river, int32_t count, int32_t n) {
    position &= 3;
    MjSlotPose pose;
    const int32_t row = n < kTdRiverRowTiles * kTdRiverRows ? n / kTdRiverRowTiles : kTdRiverRows;
    const int32_t column = n < kTdRiverRowTiles * kTdRiverRows ? n % kTdRiverRowTiles : n - kTdRiverRowTiles * kTdRiverRows;
    const float* step = kTdRiverStep[position];
    const float* origin = TdRiverOrigin(position);
    pose.x = origin[0];
    pose.y = origin[1];
    pose.z = origin[2];
    if (position == 0 || position == 2) {
        pose.x += float(column) * step[0];
        pose.y += float(row) * step[1];
    } else {
        pose.y += float(column) * step[1];
        pose.x += float(row) * step[0];
    }
    pose.angle = position * 0x4000;
    // A riichi tile earlier in the same row pushes the later ones half a tile on.
    const int32_t rowStart = row * kTdRiverRowTiles;
    for (int32_t k = rowStart; k < n && k < count; ++k)
        if ((uint32_t(river[k]) & kTdSideways) != 0) TdRiverShift(pose, position, 0.5f, 0.0f);
    if (n < count && (uint32_t(river[n]) & kTdSideways) != 0) {
        pose.angle = (pose.angle + 0x4000) & 0xFFFF;
        TdRiverShift(pose, position, 0.25f, 0.0f);
        pose.z += 0.01f;
    }
    return pose;
}

// The tile must already be in the seat's river, since its place there decides the target;
// otherwise nothing happens. The last matching entry counts.
void MjThrowDiscard(int32_t seat, int32_t tile, int32_t frames) {
    if (seat < 0 || seat >= kMjSeats || tile < 0 || tile >= kMjTileCount) return;
    const MjTileList& river = g_MjTable.seatTiles[seat].discards;
    int32_t n = -1;
    for (int32_t i = 0; i < river.count; ++i)
        if ((river.entries[i] & 0xFF) == tile) n = i;
    if (n < 0) return;
    const MjPlayer* player = MjSeatPlayer(seat);
    const int32_t position = (player != nullptr ? player->tablePosition : seat) & 3;
    MjSlotPose pose = MjRiverPose(position, river.entries, river.count, n);
    // A small scatter of up to 0.04 along the row and 0.08 across it. It is part of the target
    // pose, so the tile comes to rest slightly off the exact place that MjRiverPose gives.
    const float r1 = TdUnitOffset(), r2 = TdUnitOffset();
    TdRiverShift(pose, position, r1 * 0.08f, r2 * 0.16f);
    const bool sideways = (uint32_t(river.entries[n]) & kTdSideways) != 0;
    const float* from = sideways ? kTdSidewaysStart[position] : kTdUprightStart[position];
    MjSlotPose start = pose;
    start.x += from[0];
    start.y += from[1];
    start.z += from[2];
    // Sets the current pose first, because MjMoveSlot takes its start from there.
    MjShowSlot(tile, start, 0);
    MjMoveSlot(tile, pose, 0, frames, kMjSlotLinear);
}

// Places a tile relative to the last index of the hand. With 14 tiles, `how` 0 puts it at step
// 13.5 and 1 at 14.5, both at once, while 2 glides to 14 and 3 glides into the row at 13. The
// glides start from the pose the slot already has.
void MjPlaceDrawnTile(int32_t tile, int32_t seat, int32_t how) {
    constexpr float kOut[4] = {0.5f, 1.5f, 1.0f, 0.0f};
    if (seat < 0 || seat > 3 || tile < 0 || tile >= kMjTileCount) return;
    const MjPlayer* player = MjSeatPlayer(seat);
    const int32_t position = (player != nullptr ? player->tablePosition : seat) & 3;
    const int32_t tilt = seat == g_MjTable.humanSeat ? kTdHandTilt[position] : 0;
    const int32_t count = g_MjTable.seatTiles[seat].hand.count;
    const MjSlotPose pose = TdRowPose(position, float(count - 1) + kOut[how & 3], 0.0f, tilt);
    if ((how & 3) >= 2) {
        MjShowSlot(tile);
        MjMoveSlot(tile, pose, 0, 6, kMjSlotLinear);
    } else {
        MjShowSlot(tile, pose, 0);
    }
}

namespace {
using TdMat = float[16];
void TdIdentity(TdMat& m) {
    std::memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}
// out := a then b (row vectors: a x b).
void TdMul(const TdMat& a, const TdMat& b, TdMat& out) {
    // The result is built apart from the inputs, so `out` may be the same matrix as `a` or `b`, as
    // TdRotate relies on.
    TdMat r;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) {
            float v = 0.0f;
            for (int32_t k = 0; k < 4; ++k) v += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = v;
        }
    std::memcpy(out, r, sizeof r);
}
// Axis 0 turns about x and other values about y. Masking the angle makes negative ones valid, such
// as the negated tilt of a closed kan.
void TdRotate(TdMat& m, int32_t axis, int32_t angle16) {
    const float t = float(angle16 & 0xFFFF) * (6.28318531f / 65536.0f);
    const float c = std::cos(t), s = std::sin(t);
    TdMat r;
    TdIdentity(r);
    if (axis == 0) r[5] = c, r[6] = s, r[9] = -s, r[10] = c;
    else r[0] = c, r[2] = -s, r[8] = s, r[10] = c;
    TdMul(r, m, m);  // the newest rotation applies first, as on a matrix stack
}
constexpr int32_t kTdMaxNodes = 32;
// The face lists and the model they were made for.
struct TdFaceTable {
    const vqd::cgs_model* model = nullptr;
    std::vector<uint32_t> lists[kMjFaces];
};
TdFaceTable g_TdFaces;
// Draws the model with every node at the record's world matrix, wearing the record's face.
void TdDrawModel(const MjDrawRecord& r, const TdMat& world) {
    if (g_MjTileDrawSeen != nullptr) g_MjTileDrawSeen(r, world);
    CMesh* m = r.model;
    if (m == nullptr || m->model == nullptr) return;
    // Static, so the matrices are overwritten by the next call and the function must not be
    // entered twice at the same time.
    static float nodes[kTdMaxNodes][16];
    const uint32_t count = std::min<uint32_t>(m->model->node_count, kTdMaxNodes);
    for (uint32_t i = 0; i < count; ++i) std::memcpy(nodes[i], world, sizeof nodes[i]);
    const float(*palette)[16] = vqd::gs_model_calc_node_matrices(m->model, nullptr, nodes);
    uint32_t* own = m->model->texture_handles;
    const bool faced = r.face >= 0 && r.face < kMjFaces && g_TdFaces.model == m->model &&
                       g_TdFaces.lists[r.face].size() == m->model->texture_count;
    if (faced) m->model->texture_handles = g_TdFaces.lists[r.face].data();
    m->Draw(~0u, 0, 0, palette, 0, m->MaterialCount());
    m->model->texture_handles = own;
}
// A lit tile takes the table's light: light set 1's ambient from the pose colour and the stage's
// directional light, everything put back after the draw; an unlit one draws as it is.
void MjDrawTileMesh(const MjDrawRecord& r, const TdMat& world) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr || r.lit == 0) return TdDrawModel(r, world);
    constexpr int32_t kSet = 1;
    // Saved before the stage light is bound, because the set's colours and intensities are
    // restored from these after the draw.
    uint32_t colours[2];
    float intensities[2];
    for (int32_t l = 0; l < 2; ++l) {
        colours[l] = lights->GetDirLightColor(kSet, l);
        intensities[l] = lights->GetDirLightIntensity(kSet, l);
    }
    const uint32_t ambient = lights->GetAmbientColor(kSet);
    // Clamps before scaling, so a colour outside 0 to 1 cannot spill into the neighbouring byte.
    // 0.5 becomes 127.
    auto channel = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f) & 0xFFu; };
    const MjSlotPose& c = r.pose;
    g_MjTileAmbient = channel(c.alpha) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.bl);
    lights->SetAmbientColor(kSet, g_MjTileAmbient);
    lights->BindStageDirLight();
    TdDrawModel(r, world);
    lights->SetAmbientColor(kSet, ambient);
    for (int32_t l = 0; l < 2; ++l) {
        lights->SetDirLightColor(kSet, l, colours[l]);
        lights->SetDirLightIntensity(kSet, l, intensities[l]);
    }
}
// Writes only depth, so the translucent tiles drawn next sort against every tile.
void TdDrawDepth(const MjDrawRecord& r, const TdMat& world) {
    const vqd::gs_depth_only_scope depthOnly;
    TdDrawModel(r, world);
}
// The last three sub-passes for one record on its own (a trail copy, a tile on the screen): opaque, depth,
// then translucent under its alpha.
void TdDrawOneRecord(const MjDrawRecord& r, bool lit) {
    auto draw = [&](const MjDrawRecord& rec) { lit ? MjDrawTileMesh(rec, rec.matrix) : TdDrawModel(rec, rec.matrix); };
    if (MjTileInPass(r, kMjPassOpaque)) draw(r);
    if (MjTileInPass(r, kMjPassDepth)) TdDrawDepth(r, r.matrix);
    if (MjTileInPass(r, kMjPassTranslucent)) {
        vqd::gs_set_color_alpha(std::clamp(r.pose.alpha, 0.0f, 1.0f));
        draw(r);
        vqd::gs_set_color_alpha(1.0f);
    }
}
int32_t TdFindInPack(const void* context, const uint8_t* key) {
    return static_cast<const CFileArchiveTex*>(context)->FindTextureByKey(key);
}
CMesh* TdMeshOf(CFileMeshT<CMesh>* loader) { return loader != nullptr ? loader->GetMesh() : nullptr; }
}  // namespace

static_assert(kMjFaceTextureCount == mng_mahjong::kMjFaceKeys);

// The result holds two entries for each face: the diffuse texture at 2 * face and the normal
// texture at 2 * face + 1. A negative entry means no texture, and the caller keeps the model's
// handle there.
void MjLookUpFaceTextures(MjFindTexture find, const void* context, int32_t (&out)[kMjFaceTextureCount]) {
    for (int32_t i = 0; i < kMjFaceTextureCount; ++i)
        out[i] = find != nullptr ? find(context, mng_mahjong::g_MjFaceKeys[size_t(i)].bytes) : -1;
}

// Starts from a copy of the model's handles and replaces those whose 32-byte key equals a
// placeholder key. `out` needs room for `count` handles. It is filled even when the face is
// invalid or the keys are missing, and the return value is the number of handles replaced.
int32_t MjFaceTextureList(int32_t face, const uint8_t (*keys)[32], const uint32_t* handles, uint32_t count,
                          const int32_t (&faceTextures)[kMjFaceTextureCount], uint32_t* out) {
    if (out == nullptr || handles == nullptr) return 0;
    for (uint32_t i = 0; i < count; ++i) out[i] = handles[i];
    if (keys == nullptr || face < 0 || face >= kMjFaces) return 0;
    int32_t swapped = 0;
    for (int32_t normal = 0; normal < 2; ++normal) {
        const mng_mahjong::MjNameKey& placeholder =
            normal != 0 ? mng_mahjong::g_MjPlaceholderNormalKey : mng_mahjong::g_MjPlaceholderDiffuseKey;
        const int32_t texture = faceTextures[2 * face + normal];
        if (texture < 0) continue;
        for (uint32_t i = 0; i < count; ++i)
            if (std::memcmp(keys[i], placeholder.bytes, sizeof placeholder.bytes) == 0) {
                out[i] = uint32_t(texture);
                ++swapped;
            }
    }
    return swapped;
}

// Releases first, so a second call rebuilds the lists cleanly. When the mesh or the pack is
// missing it leaves no model set, and TdDrawModel falls back to the model's own textures. The
// handles are copied, so they must be final on the model by now.
void MjTileDrawInit() {
    MjTileDrawRelease();
    const CMesh* mesh = TdMeshOf(g_MjVisit.tileModel);
    const CFileArchiveTex* pack = g_MjVisit.pack;
    if (mesh == nullptr || mesh->model == nullptr || pack == nullptr) return;
    const vqd::cgs_model* model = mesh->model;
    const auto* keys = model->texture_keys != nullptr ? reinterpret_cast<const uint8_t(*)[32]>(model->texture_keys) : nullptr;
    // The pack's face textures once, by key in table order; each face's list then takes its pair.
    int32_t faceTextures[kMjFaceTextureCount];
    MjLookUpFaceTextures(TdFindInPack, pack, faceTextures);
    for (int32_t f = 0; f < kMjFaces; ++f) {
        std::vector<uint32_t>& list = g_TdFaces.lists[f];
        list.assign(model->texture_count, 0u);
        MjFaceTextureList(f, keys, model->texture_handles, model->texture_count, faceTextures, list.data());
    }
    // Set last, so the table counts as usable only once its lists are complete.
    g_TdFaces.model = model;
}

void MjTileDrawRelease() {
    g_TdFaces.model = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() need not do. Pointers
    // handed out by MjFaceTextures are invalid afterwards.
    for (std::vector<uint32_t>& list : g_TdFaces.lists) std::vector<uint32_t>().swap(list);
}

const uint32_t* MjFaceTextures(int32_t face) {
    if (g_TdFaces.model == nullptr || face < 0 || face >= kMjFaces) return nullptr;
    return g_TdFaces.lists[face].data();
}

// Fills a record's model, face, matrix and pass flags from its pose and pose flags, which must be
// set beforehand. Slots above 271 are sticks and have no face; for the others the slot number
// modulo the tile count gives the tile.
void MjSlotMatrix(int32_t slot, bool following, MjDrawRecord* record, float tableScale) {
    if (record == nullptr) return;
    const bool stick = slot > 271;
    record->model = TdMeshOf(stick ? g_MjVisit.stickModel : g_MjVisit.tileModel);
    record->face = stick ? -1 : MjFaceOf(slot % kMjTileCount, following) % kMjFaces;
    const MjSlotPose& p = record->pose;
    TdMat m;
    TdIdentity(m);
    // The model's own orientation, then the pose's angles, then its place; the table stands its z axis up.
    m[0] = p.sx, m[5] = p.sy, m[10] = p.sz;
    // These two half turns together equal one half turn about z.
    TdRotate(m, 1, 0x8000);
    TdRotate(m, 0, 0x8000);
    TdMat turned;
    std::memcpy(turned, m, sizeof m);
    TdMat rot;
    TdIdentity(rot);
    // The facing about the vertical is outermost, so that the tilt turns about the tile's own axis
    // whichever way its seat faces.
    TdRotate(rot, 1, p.angle);
    TdRotate(rot, 1, p.b);
    TdRotate(rot, 0, p.a);
    TdMul(turned, rot, m);
    // A scale of 0 or 1 means that the pose is already in the units of the view: nothing is
    // divided and the axes stay as they are. Otherwise the position is divided by the scale, but
    // not the size of the tile.
    const float scale = tableScale != 1.0f && tableScale != 0.0f ? tableScale : 1.0f;
    m[12] = p.x / scale;
    m[13] = p.y / scale;
    m[14] = p.z / scale;
    if (scale != 1.0f) {
        TdMat up;
        TdIdentity(up);
        // Three quarters of a turn about x send the table's z to +y. This matches the shadow plane
        // in MjTilePass, whose normal is +y.
        TdRotate(up, 0, 0xC000);
        TdMul(m, up, m);
    }
    std::memcpy(record->matrix, m, sizeof m);
    record->ready = 1;
    record->translucent = (record->poseFlags & 3) == 2 ? 1 : 0;
    record->lit = (record->poseFlags & kMjPoseUnlit) == 0 ? 1 : 0;
}

// With plane (0, 1, 0, 0) and light (0.2, 1, 0.3, 0) the dot product is 1, and a point (x, y, z)
// becomes (x - 0.2y, 0, z - 0.3y). A point at (0, 2, 0) thus lands at (-0.4, 0, -0.6). A light
// whose fourth component is 0 is a direction, not a place.
void MjShadowMatrix(const float (&plane)[4], const float (&light)[4], float (&out)[16]) {
    // out = (plane . light) I - light (x) plane, for row vectors.
    const float dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) out[i * 4 + j] = (i == j ? dot : 0.0f) - plane[i] * light[j];
}

// A translucent record at alpha 1 is drawn as opaque, and at alpha 0 it is left out of both the
// colour and depth passes. At 0.3 it goes through depth and then translucent. A record without the
// translucent flag is opaque whatever its alpha.
bool MjTileInPass(const MjDrawRecord& r, int32_t pass) {
    const float alpha = r.pose.alpha;
    switch (pass) {
        case kMjPassShadowOpaque: return r.ready != 0 && r.translucent == 0;
        case kMjPassShadowTranslucent: return r.ready != 0 && r.translucent != 0;
        case kMjPassOpaque: return r.translucent == 0 || alpha == 1.0f;
        case kMjPassDepth: return !(r.translucent != 0 && alpha == 0.0f);
        case kMjPassTranslucent: return r.translucent != 0 && alpha != 0.0f && alpha != 1.0f;
        default: return false;
    }
}

constexpr uint32_t kTdShadowColour = 0x303030u;
constexpr float kTdShadowBias = -1.0f / 512.0f;
// Gathers the visible slots into records once and then goes over them pass by pass. The order
// matters: shadows lie under the tiles, and the depth of the whole set is written before the first
// translucent tile is blended.
void MjTilePass() {
    static MjDrawRecord records[kMjDisplaySlots];
    int32_t n = 0;
    for (int32_t i = 0; i < kMjDisplaySlots; ++i) {
        const MjDisplaySlot& s = g_MjDisplaySlots[i];
        if (s.visible == 0) continue;
        // Records are packed from the front of a static array, so each one is reset before use to
        // lose what the last frame left there.
        MjDrawRecord& r = records[n++];
        r = MjDrawRecord{};
        r.pose = s;
        r.poseFlags = s.poseFlags;
        MjSlotMatrix(i, false, &r, kMjTableScale);
    }
    // A fixed table plane and light: the shadows fall straight onto the cloth, a little toward the player.
    static const float kPlane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    static const float kLight[4] = {0.2f, 1.0f, 0.3f, 0.0f};
    float shadow[16];
    MjShadowMatrix(kPlane, kLight, shadow);
    for (int32_t pass : {kMjPassShadowOpaque, kMjPassShadowTranslucent}) {
        for (int32_t i = 0; i < n; ++i) {
            const MjDrawRecord& r = records[i];
            if (!MjTileInPass(r, pass)) continue;
            float world[16];
            // The shadow projection comes after the tile's own matrix, so it flattens the tile
            // where it already stands on the table.
            TdMul(r.matrix, shadow, world);
            vqd::gs_set_blend_mode(1);
            if (pass == kMjPassShadowTranslucent) vqd::gs_set_color_alpha(std::clamp(r.pose.alpha, 0.0f, 1.0f));
            // The flattened tile in the shadow colour, then again pulled toward the eye so that it wins
            // against the cloth it lies on.
            vqd::gs_set_color_rgb(kTdShadowColour);
            TdDrawModel(r, world);
            vqd::gs_set_depth_bias(kTdShadowBias, 0.0f);
            TdDrawModel(r, world);
            // Bias, colour and alpha are shared draw state, so they go back to neutral before the
            // next record and the tile passes.
            vqd::gs_set_depth_bias(0.0f, 0.0f);
            vqd::gs_set_color_rgb(0xFFFFFFu);
            vqd::gs_set_color_alpha(1.0f);
        }
    }
    vqd::gs_set_blend_mode(0);
    vqd::gs_clear(6, 0);
    for (int32_t i = 0; i < n; ++i)
        if (MjTileInPass(records[i], kMjPassOpaque)) MjDrawTileMesh(records[i], records[i].matrix);
    for (int32_t i = 0; i < n; ++i)
        if (MjTileInPass(records[i], kMjPassDepth)) TdDrawDepth(records[i], records[i].matrix);
    for (int32_t i = 0; i < n; ++i) {
        if (!MjTileInPass(records[i], kMjPassTranslucent)) continue;
        vqd::gs_set_color_alpha(std::clamp(records[i].pose.alpha, 0.0f, 1.0f));
        MjDrawTileMesh(records[i], records[i].matrix);
        vqd::gs_set_color_alpha(1.0f);
    }
}

// Draws one tile at a pixel position under an orthographic view of its own. `screen` gives width
// and height, or the current render target does when it is null. A tile id out of range shows a
// tile's back.
void MjDrawTileOnScreen(const float* screen, int32_t tile, float x, float y, bool following, int32_t angle, float size) {
    const float w = screen != nullptr ? screen[0] : CRenderTarget::GetCurrentWidth();
    const float h = screen != nullptr ? screen[1] : CRenderTarget::GetCurrentHeight();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(w > 0.0f) || !(h > 0.0f) || !(size > 0.0f)) return;
    // Whatever view the caller draws under (the table camera, a render texture's own) comes back as it was.
    vqd::render_context* c = vqd::gs_current_render_context();
    vqd::matrix4 view{}, projection{}, world{};
    if (c != nullptr) {
        view = c->transform.view;
        projection = c->transform.projection;
        world = c->transform.world;
    }
    // The table's stage lights must not light a tile on the screen.
    if (CActLightManager* lights = GetLightManager()) lights->UnbindStageLights();
    // World units per pixel. A larger `size` makes the view smaller and so the tile bigger. At
    // size 1 on a 1280 wide screen, x = 740 gives (740 - 640) * 0.0225 = 2.25 units right of the
    // centre.
    const float l = 0.0225f / size;
    vqd::gs_set_world_default();
    // The up vector points along -y, so y grows downward as pixel rows do.
    const float eye[3] = {0.0f, 0.0f, 0.0f}, look[3] = {0.0f, 0.0f, -1.0f}, up[3] = {0.0f, -1.0f, 0.0f};
    vqd::gs_set_view_look_at(eye, look, up);
    vqd::gs_set_orthographic(h * l, 0.1f, 65535.0f, w / h);
    MjDrawRecord r;
    r.pose.x = (x - w / 2.0f) * l;
    r.pose.y = (y - h / 2.0f) * l;
    // In front of the eye, which looks along -z, and beyond the near distance of 0.1.
    r.pose.z = -1.0f;
    const bool back = tile < 0 || tile >= kMjTileCount;
    r.pose.a = back ? 0x8000 : 0;
    r.pose.b = (0x8000 - angle) & 0xFFFF;
    r.pose.angle = 0;
    // The back uses slot 0 merely to get a tile model and a valid face; the half turn in `a` hides
    // that face. Scale 1 leaves the pose in view units.
    MjSlotMatrix(back ? 0 : tile, following, &r, 1.0f);
    vqd::gs_set_blend_mode(0);
    TdDrawOneRecord(r, false);
    g_MjLastScreenTile = r;
    ++g_MjScreenTiles;
    if (c != nullptr) {
        vqd::gs_set_view_matrix(&view.m[0][0]);
        vqd::gs_set_projection_matrix(&projection.m[0][0]);
        vqd::gs_set_world_matrix(&world.m[0][0]);
    }
}

namespace {
MjTrailTask* TdTrail(void* p) { return static_cast<MjTrailTask*>(p); }
}  // namespace

// Fades in equal steps and ends one step short of zero. With a lifetime of 10, the ninth update
// sets alpha to a tenth of its start and ends the task.
void MjTrailUpdate(void* p) {
    MjTrailTask* t = TdTrail(p);
    t->age += 1;
    // Bit 0 has to be clear for MjSlotMatrix to mark the record translucent; otherwise it would be
    // drawn opaque and ignore the fade.
    t->record.poseFlags = (t->record.poseFlags & ~1u) | kMjPoseTranslucent;
    t->record.pose.alpha = t->startAlpha * (1.0f - float(t->age) * t->fadeStep);
    if (t->age + 1 >= t->lifetime) MjTaskKill(p);
}

void MjTrailDraw(void* p) {
    MjTrailTask* t = TdTrail(p);
    // Built at draw time, because MjSlotsUpdate hands over a record with just its pose and flags,
    // and the translucent mark must follow the flags set by the update.
    MjSlotMatrix(t->slot, false, &t->record, kMjTableScale);
    TdDrawOneRecord(t->record, true);
}

namespace {
constexpr MjTaskOps kTdTrailOps = {nullptr, MjTrailUpdate, nullptr, nullptr, MjTrailDraw, nullptr};
}  // namespace

// Returns null and starts nothing without a parent, with a lifetime of zero or less, or when no
// task could be made. The record is copied into the task, so the trail stays where it was left
// while the slot moves on.
MjTrailTask* MjStartTrail(void* parent, const MjDrawRecord& record, int32_t slot, int32_t lifetime) {
    if (parent == nullptr || lifetime <= 0) return nullptr;
    auto* t = TdTrail(MjTaskCreateChild(parent, &kTdTrailOps, sizeof(MjTrailTask)));
    if (t == nullptr) return nullptr;
    t->record = record;
    t->slot = slot;
    t->startAlpha = record.pose.alpha;
    t->age = 0;
    t->lifetime = lifetime;
    t->fadeStep = 1.0f / float(lifetime);
    ++g_MjTrailsStarted;
    return t;
}
