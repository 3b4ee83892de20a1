/*
 * Sets up one lane with its pins and balls, a collision world, a camera controller and a capture
 * buffer, and lets button handlers alter the first pin. Start creates the resources first, because
 * the pins, balls and camera the other parts point to come from them. Stop frees everything and is
 * also run by the destructor. The handlers write straight to the pin's fields and do nothing while
 * pin0 is null, as it is before Start, after Stop or when there is no lane.
 */
#include "src/minigame/07Bowling/bowling_test_physics.h"

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/minigame/07Bowling/bowling_camera.h"
#include "src/minigame/07Bowling/bowling_collision.h"
#include "src/minigame/07Bowling/bowling_game_parts.h"
#include "src/minigame/07Bowling/bowling_pin.h"
#include "src/minigame/07Bowling/bowling_sandbox.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"
#include "src/sixaxis_slot.h"

namespace mng_bowling {

namespace {

constexpr float kNudge = 0.01f;
constexpr float kPush = 10.0f;
constexpr int32_t kTurnHalfAngle = 36;  // sine-table entry: 0.396 degrees of turn
constexpr uint32_t kModifier = 0x10;

// q turned about a unit axis by the turn whose half angle is the 16-bit angle h (the turn on the left).
Float4 TurnAbout(Float4 q, Float4 axis, int32_t h) {
    // The turn t = (axis * sin h, cos h) is multiplied onto the left of q. With a unit axis and a
    // unit q the result keeps unit length up to rounding, so it is not normalised here.
    const float s = vqd::angle16_sin(h), c = vqd::angle16_cos(h);
    const Float4 t{axis.x * s, axis.y * s, axis.z * s, c};
    return {t.w * q.x + t.x * q.w + t.y * q.z - t.z * q.y, t.w * q.y - t.x * q.z + t.y * q.w + t.z * q.x,
            t.w * q.z + t.x * q.y - t.y * q.x + t.z * q.w, t.w * q.w - t.x * q.x - t.y * q.y - t.z * q.z};
}

// Pressed this frame, or held and repeating (first after 30 frames, then every 2).
uint32_t Pressed(const PadButtonState& input, uint32_t bits) { return input.GetRepeat(bits, 30, 2); }

}  // namespace

// The body is pointed to, not owned, and Start passes null when there is no lane.
void CBowlingTestCameraController::LookAt(CObject* body) {
    target = body;
    if (camera != nullptr) camera->SetLookTarget(body, 0, 1, 0);
}

CBowlingTestPhysics::~CBowlingTestPhysics() { Stop(); }

// Expects empty members, as after construction or Stop, since the pointers are overwritten without
// being freed.
int32_t CBowlingTestPhysics::Start() {
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    // The lone lane is shown without the scene's shadows, on ping-pong targets as the capturing mode is.
    CRenderTarget::SetPingPong(1);
    CShadowMap::SetMode(0);
    resources = new CBowlingResourceMng;
    resources->Initialize();
    CLane* lane = resources->GetLane(CBowlingResourceMng::kPlayerLane);
    if (lane != nullptr) {
        // The casts give the setter and the rake, two different types, one base pointer for the
        // loop.
        for (CGeometryObject* machine : {static_cast<CGeometryObject*>(&lane->setter), static_cast<CGeometryObject*>(&lane->rake)}) {
            machine->SetGeometryEnabled(0);
            machine->SetGeometryShown(0);
        }
        pin0 = lane->pinSet.pins[0];
        pin1 = lane->pinSet.pins[1];
    }
    garden = new CMiniatureGarden;
    cameraController = new CBowlingTestCameraController(resources->camera);
    world = new CCollision_Object;
    if (lane != nullptr) {
        world->pins = &lane->pinSet;
        world->balls = &lane->ballSet;
    }
    world->garden = garden;
    world->cameraController = cameraController;
    cameraController->LookAt(pin0);
    capture = new CTestCaptureBuffer;
    capture->Init();
    capture->Create();
    capture->subject = pin0;
    return 1;
}

void CBowlingTestPhysics::Stop() {
    // Read before the pointers are cleared below; afterwards a first stop would look like a
    // repeated one and the shadows would stay off.
    const bool started = resources != nullptr || world != nullptr || garden != nullptr;
    if (capture != nullptr) capture->Release();
    delete capture;
    capture = nullptr;
    if (resources != nullptr) resources->Release();
    delete resources;
    resources = nullptr;
    delete world;
    world = nullptr;
    delete garden;
    garden = nullptr;
    delete cameraController;
    cameraController = nullptr;
    // The pins belong to the lane's pin set, so the pointers are dropped, not deleted.
    pin0 = pin1 = nullptr;
    // The shadows come back (once, not again for a second stop); the ping-pong request stays as the harness
    // left it.
    if (started) CShadowMap::SetMode(1);
}

// Moves the pin 0.01 along one axis per press or repeat; with several buttons down the first
// matching branch wins. The velocity is left alone.
void CBowlingTestPhysics::NudgePosition(const PadButtonState& input) {
    if (pin0 == nullptr) return;
    const uint32_t b = Pressed(input, 0x8000 | 0x4000 | 0x1000 | 0x2000);
    // With the modifier held, 0x1000 and 0x2000 move along z. Those tests stand before the plain
    // ones, which would otherwise take the same bits for y.
    const bool modifier = (input.held & kModifier) != 0;
    Float4 p = pin0->GetPosition();
    if (b & 0x8000) {
        p.x += kNudge;
    } else if (modifier && (b & 0x1000)) {
        p.z -= kNudge;
    } else if (modifier && (b & 0x2000)) {
        p.z += kNudge;
    } else if (b & 0x4000) {
        p.x -= kNudge;
    } else if (b & 0x1000) {
        p.y += kNudge;
    } else if (b & 0x2000) {
        p.y -= kNudge;
    } else {
        return;
    }
    pin0->position = p;
}

void CBowlingTestPhysics::TurnPin(const PadButtonState& input) {
    if (pin0 == nullptr) return;
    const uint32_t b = Pressed(input, 0x10000 | 0x20000 | 0x40000 | 0x80000);
    Float4 axis;
    if (b & 0x10000) {
        axis = {-1, 0, 0, 0};
    } else if (b & 0x20000) {
        axis = {1, 0, 0, 0};
    } else if (b & 0x80000) {
        axis = {0, 0, -1, 0};
    } else if (b & 0x40000) {
        axis = {0, 0, 1, 0};
    } else {
        return;
    }
    pin0->orientation = TurnAbout(pin0->orientation, axis, kTurnHalfAngle);
}

void CBowlingTestPhysics::NudgeVelocity(const PadButtonState& input) {
    if (pin0 == nullptr) return;
    // Uses the held bits instead of the repeat, so the push adds up at each call: three calls with
    // 0x8000 down raise v.x by 30.
    const uint32_t b = input.held;
    Float4 v = pin0->velocity;
    if (b & 0x8000) {
        v.x += kPush;
    } else if (b & 0x4000) {
        v.x -= kPush;
    } else if (b & 0x1000) {
        v.y += kPush;
    } else if (b & 0x2000) {
        v.y -= kPush;
    }
    pin0->velocity = v;
}

void CBowlingTestPhysics::TipOver() {
    if (pin0 == nullptr) return;
    pin0->ResetMotion();
    // A half angle of 8192 out of 65536 is 45 degrees, so this is a quarter turn about x, roughly
    // (0.707, 0, 0, 0.707). It starts from the identity and so discards earlier turns.
    pin0->orientation = TurnAbout({0, 0, 0, 1}, {1, 0, 0, 0}, 8192);
}

}  // namespace mng_bowling
