#include "src/minigame/17Mahjong/mj_tile_draw.h"

#include <cmath>

#include "src/minigame/17Mahjong/mj_table.h"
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
