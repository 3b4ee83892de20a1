/*
 * Keeps the table camera as an orbit of distance, heading and elevation around a look-at point,
 * and computes the eye from it on each Update. Shot picks a framing and may start a glide, which
 * Update then advances by a fixed step per call until it reaches its target. Shots given as an eye
 * position are converted to an orbit by DeriveOrbit, so both kinds move the same way. Placing a
 * shot clears the old glide, so new speeds and targets have to be set after it.
 */
#include "src/minigame/09chohan/chohan_camera.h"

#include <cmath>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/minigame/09chohan/chohan_placement.h"

namespace NameChohan {

namespace {

constexpr uint32_t kGameModeFrozenCamera = 19;


// Corrects by one range at most, so the input may lie no further than that outside; a value equal
// to kAngleRange stays as it is.
int32_t Wrap(int32_t a) {
    if (a < 0) return a + CCameraChohan::kAngleRange;
    if (a > CCameraChohan::kAngleRange) return a - CCameraChohan::kAngleRange;
    return a;
}

// One glide step, wrapped, that never passes its target.
int32_t Approach(int32_t value, int32_t speed, int32_t target) {
    value = Wrap(value + speed);
    // The sign of the speed tells which side is past the target. Intro steps by 5 towards 0x9000,
    // so from 0x8FFE it would land on 0x9003 and is set back to 0x9000.
    if (speed < 0 && value < target) value = target;
    if (speed > 0 && value > target) value = target;
    return value;
}

}  // namespace

CCameraChohan::CCameraChohan() { ShotDefault(); }

void CCameraChohan::StepElevation(CCameraChohan& c) {
    if (c.elevationSpeed == 0) return;
    // Approach compares against a wrapped value, so a target below zero, as Greeting can make by
    // subtracting 512, must be wrapped too.
    c.targetElevation = Wrap(c.targetElevation);
    c.elevation = Approach(c.elevation, c.elevationSpeed, c.targetElevation);
}

void CCameraChohan::StepHeading(CCameraChohan& c) {
    if (c.headingSpeed == 0) return;
    c.heading = Approach(c.heading, c.headingSpeed, c.targetHeading);
}

void CCameraChohan::Update() {
    // Freezing halts the glides only; the eye is still placed below, so a shot chosen meanwhile
    // takes effect. Without an action manager the camera runs.
    const bool frozen = g_pActionManager != nullptr && g_pActionManager->m_gameMode == kGameModeFrozenCamera;
    if (!frozen) {
        // A fractional count is rounded up to whole steps: 2.5 gives three.
        if (moveFramesLeft > 0.0f) {
            for (int32_t i = 0; i < 3; ++i) m_target[i] += movePerFrame[i];
            moveFramesLeft -= 1.0f;
        }
        elevationStep(*this);
        headingStep(*this);
        if (distanceSpeed != 0.0f) {
            distance += distanceSpeed;
            // The speed stays set after arrival, and this clamp then holds the distance at its
            // target on later updates.
            if (distanceSpeed < 0.0f && distance < targetDistance) distance = targetDistance;
            if (distanceSpeed > 0.0f && distance > targetDistance) distance = targetDistance;
        }
    }
    PlaceEyeFromOrbit();
}

void CCameraChohan::PlaceEyeFromOrbit() {
    // (0, 0, distance) turned about X by the elevation, then about the vertical axis by the heading.
    const float se = vqd::angle16_sin(elevation), ce = vqd::angle16_cos(elevation);
    const float sh = vqd::angle16_sin(heading), ch = vqd::angle16_cos(heading);
    // The minus makes a negative elevation, such as Intro's -0x1000, raise y above the look-at
    // point.
    const float y = -distance * se;
    const float zr = distance * ce;
    m_eye[0] = m_target[0] + zr * sh;
    m_eye[1] = m_target[1] + y;
    m_eye[2] = m_target[2] + zr * ch;
}

// The inverse of PlaceEyeFromOrbit: x goes with the sine and z with the cosine of the heading,
// hence the argument order, and the elevation is negated to match the sign of y there.
void CCameraChohan::DeriveOrbit() {
    const float dx = m_eye[0] - m_target[0], dy = m_eye[1] - m_target[1], dz = m_eye[2] - m_target[2];
    const float flat = std::sqrt(dx * dx + dz * dz);
    distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    heading = vqd::math_atan2_angle16(dx, dz);
    // With no horizontal distance the division is skipped and the elevation becomes 0.
    elevation = -vqd::math_atan_angle16(flat > 0.0f ? dy / flat : 0.0f);
}

// Leaves the orbit itself alone. movePerFrame may keep its old values, because a zero
// moveFramesLeft stops them from being used.
void CCameraChohan::ClearGlide() {
    targetHeading = targetElevation = 0;
    targetDistance = 0.0f;
    headingSpeed = elevationSpeed = 0;
    distanceSpeed = 0.0f;
    moveFramesLeft = 0.0f;
}

void CCameraChohan::PlaceLook(const float look[3]) {
    for (int32_t i = 0; i < 3; ++i) m_target[i] = look[i];
}

void CCameraChohan::PlaceEyeAndLook(const float eye[3], const float look[3]) {
    PlaceLook(look);
    for (int32_t i = 0; i < 3; ++i) m_eye[i] = eye[i];
    // Needs both points written first, as it measures the eye against the look-at point.
    DeriveOrbit();
    ClearGlide();
}

void CCameraChohan::Shot(ChohanShot s) {
    lastShot = s;
    float look[3];
    float eye[3];
    // Look-at point at a mat entry raised or moved by an offset.
    auto at = [&](int32_t entry, float x, float y, float z) {
        const ChohanPoint p = PlacementPoint(entry, x, y, z);
        look[0] = p.x;
        look[1] = p.y;
        look[2] = p.z;
    };
    // Offsets from the look-at point, so at has to run before it.
    auto eyeAt = [&](float x, float y, float z) {
        eye[0] = look[0] + x;
        eye[1] = look[1] + y;
        eye[2] = look[2] + z;
    };
    // Sets no eye; the next Update derives it from these values.
    auto orbit = [&](float d, int32_t h, int32_t e) {
        PlaceLook(look);
        ClearGlide();
        distance = d;
        heading = h;
        elevation = e;
    };
    switch (s) {
    // Only lastShot changes, and a glide under way carries on.
    case ChohanShot::None:
        break;
    case ChohanShot::Default:
        at(kPlaceShaker, 0.0f, -20.0f, 0.0f);
        PlaceLook(look);
        m_eye[0] = 0.0f;
        m_eye[1] = -10.0f;
        m_eye[2] = 0.0f;
        ClearGlide();
        break;
    case ChohanShot::Intro:
        at(kPlaceMat, 0.0f, 0.0f, 0.0f);
        orbit(4.85f, 0x7500, -0x1000);
        targetHeading = 0x9000;
        // 0x7500 to 0x9000 is 6912 units, so the turn takes 1383 updates.
        headingSpeed = 5;
        break;
    case ChohanShot::Greeting: {
        const float l[3] = {-4.93f, 0.87f, -4.38f}, e[3] = {-2.91f, 1.36f, -4.94f};
        PlaceEyeAndLook(e, l);
        targetElevation = elevation - 512;
        elevationSpeed = -2;
        break;
    }
    case ChohanShot::Shake:
        at(kPlaceShaker, 0.0f, 0.6f, 0.0f);
        eyeAt(0.86486f * 1.6f, 0.86486f * 0.1f, 0.0f);
        PlaceEyeAndLook(eye, look);
        // The offset is about 1.39 long and closes in to about 1.11, which takes some 139 updates.
        targetDistance = 0.8f * distance;
        distanceSpeed = -0.002f;
        break;
    case ChohanShot::PullBack:
        at(kPlacePullBack, 0.0f, 0.0f, 0.0f);
        eyeAt(0.55f, 0.35f, 0.0f);
        PlaceEyeAndLook(eye, look);
        // Scaling after the orbit is derived shortens the distance while keeping the viewing
        // angles.
        distance *= 0.9f;
        break;
    case ChohanShot::Close:
        at(kPlaceClosing, -0.012f, 0.0f, 0.0f);
        eyeAt(0.22f, 0.35f, 0.0f);
        PlaceEyeAndLook(eye, look);
        distance *= 0.75f;
        // Taken from the distance already cut to three quarters, so the glide runs from about 0.31
        // to 0.19.
        targetDistance = 0.6f * distance;
        distanceSpeed = -0.00035f;
        break;
    case ChohanShot::Result:
        at(kPlaceMat, 0.0f, 0.5f, 0.0f);
        orbit(4.0f, 0x7900, -1872);
        targetHeading = 0x8400;
        headingSpeed = 3;
        break;
    case ChohanShot::Hint: {
        const float l[3] = {-2.8f, 1.1f, -4.7f}, e[3] = {-4.3f, 1.0f, -3.7f};
        PlaceEyeAndLook(e, l);
        distance *= 0.95f;
        targetDistance = 0.9f * distance;
        distanceSpeed = -0.001f;
        break;
    }
    case ChohanShot::Unlock: {
        const float l[3] = {-5.5f, 0.9f, -4.3f}, e[3] = {-4.3f, 1.1f, -5.2f};
        PlaceEyeAndLook(e, l);
        // Relative to the heading just derived from the two points, so it must follow
        // PlaceEyeAndLook.
        targetHeading = heading + 4096;
        headingSpeed = 3;
        break;
    }
    case ChohanShot::Cheat: {
        const float l[3] = {-4.8f, 1.46f, -4.65f}, e[3] = {-0.1f, 1.56f, -0.2f};
        PlaceEyeAndLook(e, l);
        targetHeading = 0xFFFF;
        headingSpeed = 2;
        break;
    }
    case ChohanShot::Leave:
        at(kPlaceShaker, 0.0f, 0.73f, 0.0f);
        orbit(1.3f, 0x5A00, -336);
        targetHeading = 0x6500;
        headingSpeed = 3;
        break;
    case ChohanShot::CheatReveal:
        at(kPlaceNearRow, 0.0f, 0.7f, 0.0f);
        eyeAt(-1.0f, -0.48f, -1.2f);
        PlaceEyeAndLook(eye, look);
        targetDistance = 0.7f * distance;
        distanceSpeed = -0.002f;
        break;
    case ChohanShot::CheatZoom:
        // Keeps the framing and targetDistance of the shot before and only changes the speed.
        // After CheatReveal the rest of the approach takes at most five updates instead of
        // hundreds. It relies on a target having been set: ClearGlide leaves 0, which would draw
        // the eye right onto the look-at point.
        distanceSpeed = -0.1f;
        break;
    case ChohanShot::CheatShaker:
        at(kPlaceShaker, 0.0f, 0.45f, 0.0f);
        eyeAt(1.76f, 0.11f, 0.0f);
        PlaceEyeAndLook(eye, look);
        targetDistance = 0.9f * distance;
        distanceSpeed = -0.001f;
        break;
    }
}

}  // namespace NameChohan
