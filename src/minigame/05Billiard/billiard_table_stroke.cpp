// The cue stroke: where the tip meets the ball, the elevation at which a straight cue clears the balls and
// the rails, the stroke that moves the cue during a shot, and the strike that turns it into ball motion.
#include <cmath>

#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_table_sounds.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/util/pad_vibration.h"

namespace mng_billiard {
namespace {

constexpr float kStrokePi = 3.14159265358979f;
constexpr float kCueRadius = 0.0058f;
constexpr float kCueLength = 1.5f;
constexpr BVec4 kUp{0.0f, 1.0f, 0.0f, 0.0f};

// Without a scene every player counts as human.
bool PlayerIsHuman(int32_t player) {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene == nullptr || scene->m_matchSettings.isCpu[player & 1] == 0;
}

}  // namespace

BVec4 CBilliardTaskTable::GetTipContactPoint(BVec4 centre, float yaw, float tipX, float tipY, bool enlarged) {
    float x = tipX, y = tipY;
    const float l = std::sqrt(x * x + y * y);
    if (l > 1.0f) {
        x /= l;
        y /= l;
    }
    const float h = y > 0.0f ? 0.9f * y : 0.65f * y;
    const float s = 0.75f * x;
    // What remains of the unit length goes along yaw, so the point lies on a sphere of radius R.
    const float g = std::fmax(1.0f - (h * h + s * s), 0.0f);
    const float R = enlarged ? 0.032625f : kBallRadius;
    return centre + (Dir(yaw) * std::sqrt(g) + Dir(yaw + kStrokePi / 2.0f) * s + kUp * h) * R;
}

BVec4 CBilliardTaskTable::GetStrikePoint(int32_t ball, float yaw, float tipX, float tipY) const {
    return GetTipContactPoint(Live.balls[ball & 15].position, yaw, tipX, tipY, false);
}

// Run again after the cue ball, AimYaw or the current tip changes, or both points go stale.
void CBilliardTaskTable::UpdateTipPoints() {
    const BVec4 centre = Live.balls[CueIndex & 15].position;
    TipPoint = GetTipContactPoint(centre, AimYaw, Stroke.currentTip[0], Stroke.currentTip[1], false);
    TipPointEnlarged = GetTipContactPoint(centre, AimYaw, Stroke.currentTip[0], Stroke.currentTip[1], true);
}

// Tries 16 elevations from 1 to 13 degrees in steps of 0.8 and takes the first clear one, so the
// answer is the lowest that fits. yaw runs from the tip back towards the butt. On failure the
// outputs are left untouched, and either pointer may be null.
bool CBilliardTaskTable::FindCueElevation(BVec4 tip, float yaw, float* elevation, BVec4* butt) const {
    const CBilliardModel* model = Model();
    for (int32_t i = 0; i < 16; ++i) {
        const float e = (float(i) * 12.0f / 15.0f + 1.0f) * kStrokePi / 180.0f;
        const BVec4 B = tip + (Dir(yaw) * std::cos(e) + kUp * std::sin(e)) * kCueLength;
        bool blocked = false;
        BVec4 a = tip;
        // The w component carries the radius into SegmentHitsBall, for the cue here and for the
        // ball below.
        a.w = kCueRadius;
        for (const CBilliardBall& ball : Live.balls) {
            // The tip rests against the cue ball, which would block every angle.
            if (!ball.Has(CBilliardBall::kInPlay) || ball.Has(CBilliardBall::kCueBall)) continue;
            BVec4 c = ball.position;
            c.w = kBallRadius;
            if (SegmentHitsBall(nullptr, a, B, c)) {
                blocked = true;
                break;
            }
        }
        if (!blocked && model != nullptr) {
            CBilliardCollision::CSegment cue;
            // The rails are tested against the underside of the cue, so the segment is lowered by
            // the cue's radius.
            cue.a = tip - kUp * kCueRadius;
            cue.b = B - kUp * kCueRadius;
            for (const CBilliardCollision::CShape* face : model->faces)
                if (face->kind == CBilliardCollision::kShapeQuadrangle &&
                    CBilliardCollision::SegmentCrossesQuadrangle(*static_cast<const CBilliardCollision::CQuadrangle*>(face), cue)) {
                    blocked = true;
                    break;
                }
        }
        if (blocked) continue;
        if (elevation != nullptr) *elevation = e;
        if (butt != nullptr) *butt = B;
        return true;
    }
    return false;
}

// The axis points from the tip back up the cue. The tip starts ContactDistance behind the target
// and reaches it when Travel equals that distance; with 0.2 and 0.15 it is 0.05 short.
void CBilliardTaskTable::GetCueAxis(const BilliardCueStroke& stroke, const ShotRecord& shot, BVec4* tip,
                                    BVec4* axis) const {
    const BVec4 u = Dir(shot.yaw + kStrokePi) * std::cos(shot.elevation) + kUp * std::sin(shot.elevation);
    if (axis != nullptr) *axis = u;
    if (tip != nullptr) *tip = stroke.StrikeTarget + u * (stroke.ContactDistance - stroke.Travel);
}

bool CBilliardTaskTable::CueTouchesBall(const BilliardCueStroke& stroke, const ShotRecord& shot, float extra) const {
    BVec4 tip, axis;
    GetCueAxis(stroke, shot, &tip, &axis);
    // Samples the front of the cue at five points 0.0116 apart, two cue radii, so that no gap is
    // left between them. extra moves the samples back from the tip.
    for (int32_t k = 0; k < 5; ++k) {
        const BVec4 p = tip + axis * (extra + kCueRadius + 0.0116f * float(k));
        for (const CBilliardBall& ball : Live.balls)
            if (ball.Has(CBilliardBall::kInPlay) && Length3(ball.position - p) <= 0.0348f) return true;
    }
    return false;
}

// Each call advances one state: 0 sets up, 1 waits, 2 swings until contact, 3 follows through, 4
// holds and 5 is done. It returns true from state 4 on, or at once when the slot has no shot.
bool CBilliardTaskTable::UpdateCueStroke(int32_t slot) {
    const ShotRecord* shot = StrokeShots[slot & 1];
    if (shot == nullptr) return true;
    BilliardCueStroke& c = Live.shot.strokes[slot & 1];
    bool finished = false;
    switch (c.StrokeState) {
        case 0:
            // The cue's path uses the earlier tip and the plain yaw, while Strike uses tipX, tipY
            // and yaw plus yawOffset.
            c.StrikeTarget = GetTipContactPoint(Live.balls[shot->ballIndex & 15].position, shot->yaw + kStrokePi,
                                                shot->earlierTipX, shot->earlierTipY, false);
            c.StrokeSpeed = GetStrokeSpeed(shot->kind, shot->power);
            c.Travel = 0.0f;
            c.StrokeTimer = 120;
            c.CueFlags = 0x02;
            c.StrokeState = 1;
            break;
        case 1:
            if (c.StrokeTimer > 0) --c.StrokeTimer;
            if (c.StrokeTimer == 0) {
                BilliardPlayCueReadySound(shot->playerSound);
                c.StrokeState = 2;
            }
            break;
        case 2:
            // StrokeSpeed is the distance per call, walked in 32 parts so that contact is met to
            // within one part: a speed of 0.064 gives steps of 0.002.
            for (int32_t k = 0; k < 32; ++k) {
                const float step = c.StrokeSpeed * 0.03125f;
                c.Travel += step;
                if (c.Travel < c.ContactDistance) continue;
                Live.shot.StrikeSubstepGroup = Live.shot.SubstepGroupCount;
                // Slows only the follow-through; Strike works out its own speed from the shot.
                c.StrokeSpeed *= 0.5f;
                Strike(*shot);
                c.StrokeTimer = 120;
                c.StrokeState = 3;
                if (CueTouchesBall(c, *shot, 0.0f)) c.Travel -= step;
                break;
            }
            break;
        case 3: {
            if (c.StrokeTimer > 0) --c.StrokeTimer;
            const float end = c.ContactDistance + 0.087f;
            for (int32_t k = 0; k < 32; ++k) {
                const float step = 0.03125f * c.StrokeSpeed;
                c.Travel += step;
                // The ball is still in front, so the cue steps back and tries again on the next
                // call instead of passing through it.
                if (CueTouchesBall(c, *shot, 0.0f)) {
                    c.Travel -= step;
                    break;
                }
                if (c.Travel >= end) {
                    c.Travel = end;
                    c.StrokeState = 4;
                    c.StrokeTimer = 120;
                    break;
                }
            }
            // Ends the follow-through after 120 calls if a ball keeps blocking it. The timer is
            // then already 0, so state 4 lasts a single call.
            if (c.StrokeState == 3 && c.StrokeTimer == 0) c.StrokeState = 4;
            break;
        }
        case 4:
            finished = true;
            if (c.StrokeTimer > 0) --c.StrokeTimer;
            if (c.StrokeTimer == 0) {
                c.CueFlags &= 0x01;
                c.StrokeState = 5;
            }
            break;
        default:
            finished = true;
            break;
    }
    // Removes the 0x02 set in state 0 once a ball comes within reach of the cue after the strike.
    if (c.StrokeState >= 3 && CueTouchesBall(c, *shot, kCueRadius)) c.CueFlags &= 0x01;
    return finished;
}

void CBilliardTaskTable::Strike(const ShotRecord& S) {
    const int32_t player = Turn.PlayerIndex;
    if (Turn.PlannedShot == nullptr && PlayerIsHuman(player) && (TableFlags & 0x04) == 0) {
        const uint8_t pad = GetPlayerPadNumber(player);
        if (pad == 0 || pad == 1)
            RequestPadVibration(S.power > 0.66f ? 6 : S.power > 0.33f ? 3 : 0, 1, 1, 0, pad);
    }
    const float a = S.yaw + S.yawOffset;
    BilliardPlayStrikeSound(S.power, S.earlierTipY);
    const float g = GetStrokeSpeed(S.kind, S.power);

    CBilliardBall& ball = Live.balls[S.ballIndex & 15];
    // The cue tip is modelled as a small moving ball so that the ordinary ball contact gives the
    // push. It is discarded afterwards; only the struck ball keeps the result.
    CBilliardBall cue;
    cue.radius = BVec4::Splat(0.01f);
    cue.position = GetStrikePoint(S.ballIndex, a + kStrokePi, S.tipX, S.tipY);
    cue.Velocity = Dir(a) * g;
    ResolveBallContact(ball, cue);

    // Only kinds 1 and 2 lift the ball. Kind 2 with power 0.8 and tip (0, -0.5) gives u = 0.3 and
    // t = 0.3 + 0.16 = 0.46, so Velocity.y is about 0.0039. This must follow the contact, which
    // sets the velocity.
    if (S.kind == 1 || S.kind == 2) {
        const float u = S.kind == 1 ? S.power
                        : S.tipY >= 0.0f ? S.power * 0.35f * std::fabs(S.tipY)
                                         : S.power * 0.75f * std::fabs(S.tipY);
        float t = (1.0f - std::fabs(S.tipX)) * u + 0.2f * S.power;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        ball.Velocity.y = 0.0085f * t;
    }
    const float u2 = S.power * 0.000025f * S.tipY;
    // The sideways part needs both tip offsets and vanishes at tipY 0.
    const float v2 = std::fabs(S.tipY) * (S.power * -0.000025f * S.tipX);
    ball.Spin = Dir(a) * u2 + Dir(a + kStrokePi / 2.0f) * v2;
    ball.SpinMagnitude = Length3(ball.Spin);
    ball.SpinDecaySteps = 2240;
    // English grows with tipX alone; power plays no part.
    ball.English = BVec4{std::sin(a), 0.0f, std::cos(a), 0.0f} * (0.0546875f * S.tipX);
    ball.EnglishMagnitude = Length3(ball.English);
    ball.EnglishDecaySteps = 2240;
}

// Strikes at once without the stroke states or a change to Shot. yawOffset and elevation keep the
// defaults of a new ShotRecord.
void CBilliardTaskTable::StrikeBall(int32_t ball, float power, float yaw, float tipX, float tipY, float earlierTipX,
                                    float earlierTipY, int32_t kind) {
    ShotRecord s;
    s.ballIndex = ball;
    s.power = power;
    s.yaw = yaw;
    s.tipX = tipX;
    s.tipY = tipY;
    s.earlierTipX = earlierTipX;
    s.earlierTipY = earlierTipY;
    s.kind = kind;
    s.playerSound = Turn.PlayerSound;
    Strike(s);
}

void CBilliardTaskTable::StrikeBallToward(int32_t ball, float power, BVec4 direction, float tipX, float tipY,
                                          float earlierTipX, float earlierTipY, int32_t kind) {
    StrikeBall(ball, power, GetYaw(direction), tipX, tipY, earlierTipX, earlierTipY, kind);
}

}  // namespace mng_billiard
