#include "src/minigame/17Mahjong/mj_tile_draw.h"

#include <cmath>

#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/wanderer/random15.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_wall.h"

namespace {
constexpr float kTdDegrees = 3.14159265358979f / 180.0f;

int32_t TdLerpAngle(int32_t from, int32_t to, float t) {
    const int32_t diff = int16_t(uint16_t(to - from));  // the shorter way round
    return int32_t(uint16_t(from + int32_t(float(diff) * t)));
}
float TdLerp(float a, float b, float t) { return a + (b - a) * t; }

void TdSetCurrent(MjDisplaySlot& s, const MjSlotPose& p) { static_cast<MjSlotPose&>(s) = p; }

void TdOwnerUpdate(void*) { MjSlotsUpdate(); }
constexpr MjTaskOps kTdOwnerOps = {nullptr, TdOwnerUpdate, nullptr, nullptr, nullptr, nullptr};
}  // namespace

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

void MjShowSlotAt(int32_t slot, const MjSlotPose& pose, uint32_t flags) {
    if (!MjSlotValid(slot)) return;
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
    TdSetCurrent(s, pose);
    s.poseFlags = flags & 0xF;
    s.visible = 1;
    s.state = kMjSlotShow;
}

void MjHideSlot(int32_t slot) {
    if (!MjSlotValid(slot)) return;
    g_MjDisplaySlots[slot].state = kMjSlotHide;
    g_MjDisplaySlots[slot].moving = 0;
}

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

void MjTileSlotsReset() {
    for (MjDisplaySlot& s : g_MjDisplaySlots) s = MjDisplaySlot{};
    for (int32_t i = 0; i < 4; ++i) {
        g_MjSeatLayout[i] = -1;
        g_MjSeatLayouts[i] = 0;
    }
    g_MjHalfTurnedRow = 0;
}

void MjMoveSlot(int32_t slot, const MjSlotPose& pose, uint32_t flags, int32_t frames, int32_t mode) {
    if (!MjSlotValid(slot)) return;
    if (mode < kMjSlotLinear || mode > kMjSlotEaseIn) mode = kMjSlotLinear;
    if (frames < 1) frames = 1;
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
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

void MjMoveSlotDelayed(int32_t slot, const MjSlotPose& pose, uint32_t flags, int32_t frames, int32_t mode, int32_t delay) {
    if (!MjSlotValid(slot)) return;
    MjMoveSlot(slot, pose, flags, frames, mode);
    MjDisplaySlot& s = g_MjDisplaySlots[slot];
    s.nextState = s.state;
    s.state = kMjSlotDelayed;
    s.delay = delay;
}

uint8_t MjSlotMoving(int32_t slot) { return MjSlotValid(slot) ? g_MjDisplaySlots[slot].moving : 0; }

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

float MjMoveFraction(int32_t mode, int32_t elapsed, int32_t duration) {
    if (duration <= 0) return 1.0f;
    switch (mode) {
        case kMjSlotEaseOut: {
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
                if (--s.delay <= 0) {
                    s.state = s.nextState;
                    s.nextState = 0;
                }
                break;
            default: break;
        }
    }
}

int32_t MjFaceOf(int32_t tile, bool following) {
    if (tile < 0 || tile >= kMjTileCount) return kMjInvalidFace;
    const int32_t kind = MjKindOf(tile);
    if (following) {
        // The dora after an indicator: 9 wraps to 1 in a suit, the winds and the dragons each in their ring.
        if (kind < 27) return kind % 9 == 8 ? kind - 8 : kind + 1;
        if (kind < 31) return kind == 30 ? 27 : kind + 1;
        return kind == 33 ? 31 : kind + 1;
    }
    if ((g_MjTable.rules.options & kMjRuleRedFives) != 0 && MjIsRedFive(tile)) return kMjRedFaceBase + kind / 9;
    return kind;
}

void MjLayoutSeat(int32_t seat, int32_t mode, int32_t /*frames*/, int32_t /*step*/) {
    if (seat < 0 || seat > 3) return;
    g_MjSeatLayout[seat] = mode;
    g_MjSeatLayouts[seat] += 1;
}

void MjTileObjectsSetup(void* rootPayload) {
    if (rootPayload != nullptr) MjTaskCreateChild(rootPayload, &kTdOwnerOps, sizeof(int32_t));
}

namespace {
// Where each table position's river begins (art data: a square table seen from the player's seat) and its
// steps along a row (column) and from row to row.
constexpr float kTdRiverOrigin[4][3] = {{-4.2f, -3.6f, 0.0f}, {3.6f, -4.2f, 0.0f}, {4.2f, 3.6f, 0.0f}, {-3.6f, 4.2f, 0.0f}};
constexpr float kTdRiverStep[4][2] = {{1.67f, -2.3f}, {2.3f, 1.67f}, {-1.67f, 2.3f}, {-2.3f, -1.67f}};
constexpr float kTdUprightStart[4][3] = {{0, -1, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}};
constexpr float kTdSidewaysStart[4][3] = {{1, 0, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}, {0, -1, 0.5f}};
constexpr int32_t kTdRiverRowTiles = 6, kTdRiverRows = 3;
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

MjSlotPose MjRiverPose(int32_t position, const int32_t* river, int32_t count, int32_t n) {
    position &= 3;
    MjSlotPose pose;
    const int32_t row = n < kTdRiverRowTiles * kTdRiverRows ? n / kTdRiverRowTiles : kTdRiverRows;
    const int32_t column = n < kTdRiverRowTiles * kTdRiverRows ? n % kTdRiverRowTiles : n - kTdRiverRowTiles * kTdRiverRows;
    const float* step = kTdRiverStep[position];
    pose.x = kTdRiverOrigin[position][0];
    pose.y = kTdRiverOrigin[position][1];
    pose.z = kTdRiverOrigin[position][2];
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
    const float r1 = TdUnitOffset(), r2 = TdUnitOffset();
    TdRiverShift(pose, position, r1 * 0.08f, r2 * 0.16f);
    const bool sideways = (uint32_t(river.entries[n]) & kTdSideways) != 0;
    const float* from = sideways ? kTdSidewaysStart[position] : kTdUprightStart[position];
    MjSlotPose start = pose;
    start.x += from[0];
    start.y += from[1];
    start.z += from[2];
    MjShowSlotAt(tile, start, 0);
    MjMoveSlot(tile, pose, 0, frames, kMjSlotLinear);
}
