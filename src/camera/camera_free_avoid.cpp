// The free camera's ways around the world and the fight: sliding along a wall it turns into, limiting its
// height under overhangs and over obstacles, framing the one locked-on opponent and leaning the look-at away
// from a crowd of opponents.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/action_fighter_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_collision.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_math.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"

namespace {
namespace free_avoid {

constexpr float kSlideRadius = 0.2f;
constexpr float kSlidePull = 0.19f;
constexpr int32_t kSlideTurn = 512;
constexpr float kSlideInside = 0.3f;
constexpr float kSlideStep = 0.18f;
constexpr float kProbeReach = 10.0f;
constexpr float kLowerLift = 0.25f;
constexpr float kUpperDrop = 0.25f;
constexpr int32_t kHotelStageId = 53;
constexpr float kCrowdRange = 6.0f;
constexpr float kCrowdHeightRange = 2.0f;
// Everything but the two opponent roles is left out of the crowd and the lock-on lists.
constexpr uint32_t kNonOpponentRoles = ~((1u << kRoleEnemy) | (1u << kRoleNamedEnemy));

int16_t Wrap(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

CameraVec Position(Fighter* f) {
    EntityVec4 q;
    f->GetPosition(&q);
    return {q.x, q.y, q.z, 0.0f};
}

// The 16-bit yaw of a point seen from another (the yaw an eye at `to` would have around `from`).
int32_t YawFrom(const CameraVec& from, const CameraVec& to) {
    float a[4], b[4];
    from.NoW().Store(a);
    to.NoW().Store(b);
    return CameraYawBetween(a, b);
}

float HorizontalLength(const CameraVec& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Sweeps a small sphere; the hit point, whether it hit, and the distance travelled to it.
bool Sweep(const CameraVec& from, const CameraVec& to, float radius, uint32_t mask, CameraVec* hit) {
    float a[4], b[4], out[4];
    from.NoW().Store(a);
    to.NoW().Store(b);
    const bool touched = CameraSweepSphere(out, a, b, radius, mask, nullptr, nullptr);
    if (hit != nullptr) *hit = CameraVec::Load(out).NoW();
    return touched;
}

// Sweeps the segment a-b along move; the contact point and the clearance (move length x fraction, or 10.0).
float SweepSegment(const CameraVec& a, const CameraVec& b, const CameraVec& move, float* point) {
    float pa[4], pb[4], pm[4], fraction = kCameraNoHitFraction;
    a.NoW().Store(pa);
    b.NoW().Store(pb);
    move.NoW().Store(pm);
    CameraSweepSegment(point, pa, pb, pm, kCameraMaskTarget, &fraction, nullptr);
    if (!(fraction <= 1.0f)) return kProbeReach;
    return fraction * move.Length3();
}

}  // namespace free_avoid
}  // namespace

void CCameraFree::SlideAlongWall() {
    using namespace free_avoid;
    const bool slideBits = (m_stateFlags & (kFreeSlideNegative | kFreeSlidePositive)) != 0;
    if (m_lineBlocked != 0 || (m_yawSpeed == 0 && !slideBits)) return;
    const CameraVec pivot = CameraVec::Load(m_pivot).NoW(), look = CameraVec::Load(m_target).NoW();
    const CameraVec eye = CameraVec::Load(m_eye).NoW();
    if (Sweep(pivot, eye + (look - eye).Unit3() * kSlidePull, kSlideRadius, kCameraMaskEye, nullptr))
        m_stateFlags |= kFreeSlideSweepHit;
    // The way the camera is turning: its yaw speed, else the way it last slid.
    const int32_t sign = m_yawSpeed > 0 ? 1 : m_yawSpeed < 0 ? -1 : (m_stateFlags & kFreeSlidePositive) ? 1 : -1;
    const CameraVec turned = pivot + RotateVectorY16(eye - pivot, sign * kSlideTurn);
    const CameraVec end = turned + (look - turned).Unit3() * kSlidePull;
    CameraVec hit;
    const float swept = (end - pivot).Length3();
    if (Sweep(pivot, end, kSlideRadius, kCameraMaskEye, &hit) && (hit - pivot).Length3() < swept - kSlideInside) {
        m_stateFlags |= sign > 0 ? kFreeSlidePositive : kFreeSlideNegative;
        const CameraVec toPivot = pivot - eye;
        if (HorizontalLength(toPivot) >= 1.0f) {
            float back = swept - (hit - pivot).Length3();
            if (m_centreRequest == 0) back = std::min(back, kSlideStep);
            (eye + toPivot.Unit3() * back).Store(m_eye);
            SyncOrbitFromEye();
            m_targetDistance = m_orbitDistance;
        }
        return;
    }
    if ((m_stateFlags & (kFreeSlideSweepHit | kFreeSqueezedPositive | kFreeSqueezedNegative)) == 0)
        m_stateFlags &= ~(kFreeSlideNegative | kFreeSlidePositive);
    if (m_yawSpeed == 0 && (m_stateFlags & (kFreeCloseWallNegative | kFreeCloseWallPositive)) == 0) m_centreRequest = 0;
}

void CCameraFree::LimitHeightByGeometry() {
    using namespace free_avoid;
    if (m_lineBlocked != 0) return;
    const CameraVec pivot = CameraVec::Load(m_pivot).NoW(), eye = CameraVec::Load(m_eye).NoW();
    const CameraVec forward = (pivot - eye).Unit3();
    if (forward.LengthSq3() == 0.0f) return;
    const CameraVec origin = eye + forward * 0.2f;
    // The view plane's normal: the view direction turned a quarter turn about the sideways axis, downwards.
    const CameraVec side = CameraVec{forward.z, 0.0f, -forward.x, 0.0f}.Unit3();
    CameraVec down = side.Cross3(forward).Unit3();
    if (down.y > 0.0f) down = down * -1.0f;
    if (down.LengthSq3() == 0.0f) down = {0.0f, -1.0f, 0.0f, 0.0f};
    m_lowerClearance = SweepSegment(pivot, origin, down * kProbeReach, m_lowerPoint);
    m_upperClearance = SweepSegment(pivot, origin, down * -kProbeReach, m_upperPoint);
    const float oldHeight = m_orbitHeight;
    auto heightThrough = [&](const CameraVec& point) {
        // The eye height at the orbit distance on the line from the pivot through the point.
        const CameraVec d = point - pivot;
        const float h = HorizontalLength(d);
        return h > 0.0f ? m_orbitDistance * d.y / h : 0.0f;
    };
    if (m_lowerClearance < kProbeReach) {
        const CameraVec point = CameraVec::Load(m_lowerPoint).NoW() + CameraVec{0.0f, kLowerLift, 0.0f, 0.0f};
        if ((point - pivot).Dot3(forward) < 0.0f) {
            const float highest = std::max(heightThrough(point), -1.0f);
            m_targetHeight = std::min(m_targetHeight, highest);
            const float h = std::min(m_orbitHeight, highest);
            if (h != m_orbitHeight) m_stateFlags |= kFreeHeightLimitedAbove;
            m_orbitHeight = h;
        }
    }
    if (m_orbitDistance >= 1.0f && m_upperClearance < kProbeReach) {
        const CameraVec point = CameraVec::Load(m_upperPoint).NoW() - CameraVec{0.0f, kUpperDrop, 0.0f, 0.0f};
        const float lowest = std::min(heightThrough(point), m_freeMaxHeight);
        m_targetHeight = std::max(m_targetHeight, lowest);
        const float h = std::max(m_orbitHeight, lowest);
        if (h != m_orbitHeight) m_stateFlags |= kFreeHeightLimitedBelow;
        m_orbitHeight = h;
    }
    if ((m_stateFlags & kFreeHeightLimitedAbove) && (m_stateFlags & kFreeHeightLimitedBelow))
        m_orbitHeight = m_targetHeight = (m_orbitHeight + oldHeight) * 0.5f;
}

void CCameraFree::FrameLockOnTarget() {
    using namespace free_avoid;
    CActionFighterManager* fighters = GetFighterManager();
    if (m_lockOnCounter == 0 || fighters == nullptr || std::popcount(fighters->activeOpponentMask) != 1) return;
    FighterDistanceEntry nearest[1];
    if (fighters->ListOtherFighters(fighters->playerSlot, nearest, 1, kNonOpponentRoles, 0) == 0) return;
    Fighter* player = fighters->GetPlayer();
    Fighter* opponent = fighters->GetFighter(int32_t(nearest[0].slot));
    if (player == nullptr || opponent == nullptr) return;
    const CameraVec look = CameraVec::Load(m_carriedLookAt).NoW();
    const float apart = HorizontalLength(Position(opponent) - Position(player));
    const float window = apart < 1.0f ? 6144.0f : apart < 3.0f ? (3.0f - apart) * 0.5f * 3584.0f + 2560.0f : 2560.0f;
    // Where the opponent stands relative to the view (0 straight ahead).
    const int32_t rel = Wrap(YawFrom(look, Position(opponent)) - (m_yaw + 0x8000));
    const bool behind = std::abs(rel) > 0x4000;
    const CameraVec start = CameraVec::Load(m_frameStartEye).NoW();
    const CameraVec arm = CameraVec::Load(m_eye).NoW() - look;
    bool clear[2];
    for (int side = 0; side < 2; ++side) {
        const int32_t turn = (side == 0 ? 1 : -1) * int32_t(window) + (behind ? 0x8000 : 0);
        clear[side] = !Sweep(start, look + RotateVectorY16(arm, turn), 0.01f, kCameraMaskTarget, nullptr);
    }
    // With one clear side that side is taken; with both or neither the last side stays, so it changes smoothly.
    uint8_t chosen = m_framingSide;
    if (clear[0] != clear[1]) chosen = clear[0] ? 0 : 1;
    if (chosen != m_framingSide || m_framingRamp == 0) m_framingRamp = 1;
    else if (m_framingRamp < 8) ++m_framingRamp;
    m_framingSide = chosen;
    // The window on the chosen side runs from straight ahead to `window` that way; the correction brings the
    // opponent to its nearer edge.
    const int32_t w = int32_t(window);
    const int32_t lo = chosen == 0 ? 0 : -w, hi = chosen == 0 ? w : 0;
    const float correction = float(rel - std::clamp(rel, lo, hi)) / 16.0f;
    m_yaw += int32_t(float(m_framingRamp) * 0.125f * correction);
}

void CCameraFree::AvoidCrowd(float* lookAt) {
    using namespace free_avoid;
    auto clear = [&] {
        for (float* v : {m_crowdOffset, m_crowdPush, m_crowdGoal}) std::memset(v, 0, sizeof(float) * 4);
    };
    if (IsMissionFlagBit31() != 0) {
        clear();
        return;
    }
    CActionFighterManager* fighters = GetFighterManager();
    Fighter* player = fighters != nullptr ? fighters->GetPlayer() : nullptr;
    CameraVec push{};
    if (player != nullptr) {
        FighterDistanceEntry listed[32];
        const int32_t capacity = std::clamp(std::popcount(fighters->opponentMask), 0, 32);
        const int32_t count = fighters->ListOtherFighters(fighters->playerSlot, listed, capacity, kNonOpponentRoles, 0);
        const CameraVec self = Position(player);
        const CameraVec centre{lookAt[0], self.y, lookAt[2], 0.0f};
        CameraVec sum{};
        float total = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            Fighter* f = fighters->GetFighter(int32_t(listed[i].slot));
            if (f == nullptr) continue;
            if (player->IsOpponentRole(f->GetRole()) != 0) f->RaiseCameraAttention();
            else f->LowerCameraAttention();
            const CameraVec at = Position(f);
            CameraVec toward = at - centre;
            const float reach = toward.Length3();
            const float dh = at.y - self.y;
            if (reach >= kCrowdRange || std::abs(dh) >= kCrowdHeightRange) continue;
            const float wh = dh < -1.0f ? dh + 2.0f : dh > 1.0f ? 2.0f - dh : 1.0f;
            const float wd = reach <= 3.0f ? 1.0f : 1.0f - (reach - 3.0f) / 3.0f;
            const float c = f->GetCameraAttentionWeight() * wd * float(f->GetCameraAttention()) / 60.0f * wh;
            if (reach > 3.0f) toward = toward * (3.0f / reach);
            sum += toward * c;
            total += c;
        }
        push = sum * (1.0f / (1.0f + total));
    }
    if (GetCurrentStageId() == kHotelStageId) push = {};
    push = push * (m_distance / 3.3f);
    push.NoW().Store(m_crowdPush);
    const CameraVec goal = CameraVec::Load(m_crowdGoal).NoW();
    if ((push - goal).LengthSq3() > 0.01f) (push + (goal - push).Unit3() * 0.1f).Store(m_crowdGoal);
    const CameraVec offset = CameraVec::Load(m_crowdOffset).NoW();
    (offset + (CameraVec::Load(m_crowdGoal).NoW() - offset) * (1.0f / 7.0f)).Store(m_crowdOffset);

    const CameraVec eye = CameraVec::Load(m_eye).NoW();
    const float t = HorizontalLength(CameraVec::Load(m_pivot).NoW() - eye);
    CameraVec u = CameraVec::Load(lookAt).NoW() + CameraVec::Load(m_crowdOffset).NoW() * std::min(t / 3.0f, 1.0f);
    // The height follows the eye's line of sight; an eye on the pivot keeps the height as it is.
    if (t > 0.0f) u.y = eye.y + (u.y - eye.y) * HorizontalLength(u - eye) / t;
    u.NoW().Store(lookAt);
}

bool CCameraFree::IsOpenAroundPivot() const {
    using namespace free_avoid;
    const CameraVec pivot = CameraVec::Load(m_pivot).NoW();
    const CameraVec xs{1.5f, 0.0f, 0.0f, 0.0f}, zs{0.0f, 0.0f, 1.5f, 0.0f};
    const CameraVec moves[4] = {{0, 0, 3, 0}, {0, 0, -3, 0}, {3, 0, 0, 0}, {-3, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const CameraVec across = i < 2 ? xs : zs;  // the segment lies across its move
        float a[4], b[4], m[4];
        (pivot - across).Store(a);
        (pivot + across).Store(b);
        moves[i].Store(m);
        CameraSegmentHit hit;
        if (CameraSweepSegmentTest(a, b, m, kCameraMaskEye, &hit)) return false;
    }
    return true;
}
