// What the table hands the scene's models each frame: every ball model off, then each ball in play shows
// its model at its position in the room, turned as the ball has rolled; the cue models along the aim and the
// stroke, and the tip marker.
#include <cmath>

#include "src/camera/camera_input.h"
#include "src/minigame/05Billiard/billiard_debug_draw.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"

namespace mng_billiard {
namespace {

// Table coordinates are placed in the room by this offset.
constexpr float kPresentTableOffset[3] = {0.769f, 0.01f, -6.675f};

// Does nothing for a missing entity or geometry, so callers can pass any slot.
void HideBallModel(CBilliardEntityBall* entity) {
    if (entity != nullptr && entity->GetBilliardGeometry() != nullptr) entity->GetBilliardGeometry()->ActiveLayer().visible = 0;
}

// The cue model's origin lies this far from its tip along the cue.
constexpr float kCueModelOrigin = 1.2745099f;
// The aimed cue rests this far behind the tip point and draws back up to this much more with the power input.
constexpr float kCueRestGap = 0.035f, kCuePullBack = 0.09f, kCuePullDeadZone = 0.05f;
constexpr float kTipMarkerRadius = 0.003625f;
constexpr uint32_t kTipMarkerColour = 0xff0000ffu;
// The debug view's cue: a capsule green while the cue clears the rails and balls, red while it does not.
constexpr float kCueDebugRadius = 2.0f * kTipMarkerRadius;
constexpr uint32_t kCueDebugClear = 0xff40ff40u, kCueDebugBlocked = 0xff4040ffu;
constexpr float kSpinArrowLength = 0.2f;
constexpr uint32_t kSpinArrowColour = 0xff00ffffu;

// False when there is no current scene.
bool InDebugMode() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_debugMode != 0;
}

void RoomPoint(BVec4 p, float out[3]) {
    out[0] = p.x + kPresentTableOffset[0];
    out[1] = p.y + kPresentTableOffset[1];
    out[2] = p.z + kPresentTableOffset[2];
}
constexpr float kPresentPi = 3.14159265f;

// Shows the cue with its tip at `tip`, turned by yaw about the vertical and tilted up by the elevation.
void ShowCueModel(CBilliardEntityCue* cue, BVec4 tip, BVec4 axis, float yaw, float elevation) {
    if (cue == nullptr || cue->GetBilliardGeometry() == nullptr) return;
    BilliardDrawLayer& layer = cue->GetBilliardGeometry()->ActiveLayer();
    // The axis must be a unit vector running from the tip to the butt, or the drawn tip misses its
    // point.
    const BVec4 at = tip + axis * kCueModelOrigin;
    layer.visible = 1;
    layer.position[0] = at.x + kPresentTableOffset[0];
    layer.position[1] = at.y + kPresentTableOffset[1];
    layer.position[2] = at.z + kPresentTableOffset[2];
    layer.position[3] = 1.0f;
    // The four products below combine a tilt about z by the elevation followed by a turn about y
    // by the yaw. With no elevation, x and z are 0 and only the yaw is left.
    const float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const float se = std::sin(elevation * 0.5f), ce = std::cos(elevation * 0.5f);
    layer.rotation[0] = sy * se;
    layer.rotation[1] = sy * ce;
    layer.rotation[2] = cy * se;
    layer.rotation[3] = cy * ce;
    cue->SetHidden(1);
}

void HideCueModel(CBilliardEntityCue* cue) {
    if (cue != nullptr) cue->SetHidden(0);
}

}  // namespace

// While aiming, the cue in slot 0 is placed from the aim and the power input; at other times each
// slot follows its own stroke record, or is hidden.
void CBilliardTaskTable::PlaceCueModels() {
    // The table's own entities come first, with the shared set as the fallback.
    CBilliardSceneEntities* entities = m_entities != nullptr ? m_entities : GetBilliardSceneEntities();
    if (entities == nullptr) return;
    if (IsInStrokePhase()) {
        float elevation = 0.0f;
        BVec4 butt;
        // Gives the butt position and elevation for this tip and yaw; the result and the butt are
        // stored in members, and CueClear picks the debug colour below.
        CueClear = FindCueElevation(TipPoint, AimYaw, &elevation, &butt);
        CueButt = butt;
        float pull = 0.0f;
        // A planned shot takes no power input, so the cue stays at its rest gap.
        if (Turn.PlannedShot == nullptr) {
            CBilliardInputBase* in = PlayerInput();
            // The mouse power also stands in when the player has no input object.
            const float q = CameraKeyboardMouseActive() != 0 || in == nullptr ? MousePower : in->GetRightYAverage();
            // Negative input and values under 0.05 give no pull. An input of 0.5 gives 0.045, and
            // with the rest gap the tip stands 0.08 behind its point.
            pull = q < 0.0f || std::fabs(q) < kCuePullDeadZone ? 0.0f : kCuePullBack * q;
        }
        BVec4 axis = butt - TipPointEnlarged;
        const float length = Length3(axis);
        // If the butt falls on the tip there is no direction to normalise, so a level axis from
        // the aim yaw is used instead.
        axis = length > 1e-6f ? axis * (1.0f / length) : BVec4{-std::cos(AimYaw), 0.0f, std::sin(AimYaw), 0.0f};
        const BVec4 back = axis * (pull + kCueRestGap);
        // Debug mode draws the capsule in place of the model and returns, so the model's layer is
        // not updated.
        if (InDebugMode()) {
            float tip[3], end[3];
            RoomPoint(TipPointEnlarged + back, tip);
            RoomPoint(butt + back, end);
            BilliardSetDrawColour(CueClear ? kCueDebugClear : kCueDebugBlocked);
            BilliardDrawDebugCapsule(tip, end, kCueDebugRadius);
            return;
        }
        ShowCueModel(entities->cues[0], TipPointEnlarged + back, axis, AimYaw, elevation);
        return;
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        const BilliardCueStroke& stroke = Live.shot.strokes[slot];
        const ShotRecord* shot = StrokeShots[slot];
        // The stroke is shown only with a shot record and bit 0x02 set; StepSimulation drops that
        // bit when the balls settle, which hides the cue on the next call.
        if (shot == nullptr || (stroke.CueFlags & 0x02) == 0) {
            HideCueModel(entities->cues[slot]);
            continue;
        }
        BVec4 tip, axis;
        GetCueAxis(stroke, *shot, &tip, &axis);
        // The record's yaw needs a half turn here, while the aiming branch passes AimYaw as it is.
        ShowCueModel(entities->cues[slot], tip, axis, shot->yaw + kPresentPi, shot->elevation);
    }
}

void CBilliardTaskTable::HideCueModels() {
    // The bits are cleared before the entities are looked up, so the strokes stay hidden in later
    // PlaceCueModels calls even if no entities exist now.
    for (BilliardCueStroke& c : Live.shot.strokes) c.CueFlags = uint8_t(c.CueFlags & ~0x02);
    CBilliardSceneEntities* entities = m_entities != nullptr ? m_entities : GetBilliardSceneEntities();
    if (entities == nullptr) return;
    for (CBilliardEntityCue* cue : entities->cues) HideCueModel(cue);
}

// Marks the tip point itself, without the rest gap or pull added to the cue. It is skipped in the
// top view and outside the stroke phase.
void CBilliardTaskTable::TipDebugDraw() {
    const bool topView = Turn.ViewMode != nullptr && *Turn.ViewMode == 1;
    if (topView || !IsInStrokePhase()) return;
    BilliardSetDrawColour(kTipMarkerColour);
    const float at[3] = {TipPointEnlarged.x + kPresentTableOffset[0], TipPointEnlarged.y + kPresentTableOffset[1],
                         TipPointEnlarged.z + kPresentTableOffset[2]};
    BilliardDrawDebugSphere(at, kTipMarkerRadius);
}

void CBilliardTaskTable::InvokeHandler(int32_t binding) {
    // The base class handles the binding first, so the debug balls are drawn after its work.
    CBilliardTask<CBilliardTaskTable>::InvokeHandler(binding);
    if (binding == kBindDraw10) DrawBallsDebug();
}

void CBilliardTaskTable::DrawBallsDebug() {
    if (!InDebugMode()) return;
    // While a layout from before the shot is held, that one is drawn instead of the live balls.
    const CBilliardBall* balls = HasBallsBeforeShot != 0 ? BallsBeforeShot : Live.balls;
    for (int32_t i = 0; i < 16; ++i) {
        const CBilliardBall& ball = balls[i];
        if (!ball.Has(CBilliardBall::kInPlay)) continue;
        float at[3];
        RoomPoint(ball.position, at);
        BilliardSetDrawColour(GetDebugColor(ball.Number));
        BilliardDrawDebugSphere(at, kBallRadius);
        if (!ball.Has(CBilliardBall::kCueBall)) continue;
        // Scaled to a fixed length, so the arrow shows the direction of the spin and not its
        // strength.
        const BVec4 spin = Unit(ball.Spin) * kSpinArrowLength;
        const float along[3] = {spin.x, spin.y, spin.z};
        BilliardDrawDebugArrow(at, along, kSpinArrowColour);
    }
}

void CBilliardTaskTable::PresentBalls() {
    CBilliardSceneEntities* entities = m_entities != nullptr ? m_entities : GetBilliardSceneEntities();
    if (entities == nullptr) return;
    // Everything is hidden before anything is shown, so a ball that has left play, or now uses
    // another model, leaves no stale one on screen.
    for (CBilliardEntityBall* b : entities->balls) HideBallModel(b);
    for (CBilliardEntityBall* b : entities->fourBall) HideBallModel(b);
    HideBallModel(entities->extraBall);
    const bool carom = IsCaromTable();
    for (uint32_t i = 0; i < 16; ++i) {
        const CBilliardBall& ball = Live.balls[i];
        if (!ball.Has(CBilliardBall::kInPlay)) continue;
        CBilliardEntityBall* entity = entities->balls[ball.Number & 15];
        // On a carom table numbers 0 to 3 use the four-ball set. On other tables ball 1 uses the
        // extra model while it is a cue ball, and its ordinary model otherwise.
        if (carom && ball.Number < 4)
            entity = entities->fourBall[ball.Number];
        else if (!carom && ball.Number == 1 && ball.Has(CBilliardBall::kCueBall))
            entity = entities->extraBall;
        if (entity == nullptr || entity->GetBilliardGeometry() == nullptr) continue;
        BilliardDrawLayer& layer = entity->GetBilliardGeometry()->ActiveLayer();
        layer.visible = 1;
        layer.position[0] = ball.position.x + kPresentTableOffset[0];
        layer.position[1] = ball.position.y + kPresentTableOffset[1];
        layer.position[2] = ball.position.z + kPresentTableOffset[2];
        layer.position[3] = 1.0f;
        // The orientation RunSubsteps builds up as the ball rolls.
        layer.rotation[0] = ball.Orientation.x;
        layer.rotation[1] = ball.Orientation.y;
        layer.rotation[2] = ball.Orientation.z;
        layer.rotation[3] = ball.Orientation.w;
    }
    // Every model's trail moves on by a frame.
    const auto advance = [](CBilliardEntityStageParts* entity) {
        // Hidden models advance too. Each call of PresentBalls moves the trails on once, so
        // calling it twice in a frame would run them at double pace.
        if (entity != nullptr && entity->GetBilliardGeometry() != nullptr) entity->GetBilliardGeometry()->AdvanceHistory();
    };
    for (CBilliardEntityCue* c : entities->cues) advance(c);
    advance(entities->extraBall);
    for (CBilliardEntityBall* b : entities->balls) advance(b);
    for (CBilliardEntityBall* b : entities->fourBall) advance(b);
}

}  // namespace mng_billiard
