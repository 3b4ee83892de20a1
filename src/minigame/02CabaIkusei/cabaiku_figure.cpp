/*
 * Runs a small state machine of timed, randomly chosen events and eases the gaze and head toward
 * the targets they set. Events don't move anything themselves: they write an expression, a blend
 * target, or a gaze or head preset. The gaze and head steps consume a preset in the same update
 * and put it back to -2, meaning none is waiting. Between presets both wander at random around a
 * stored base. Update must run once per frame, because all the timing counts calls.
 */
#include "src/minigame/02CabaIkusei/cabaiku_figure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/wanderer/random15.h"

namespace {

// Rows are picked by m_gazePreset. Row 0 is straight ahead, along negative z, and is also the
// starting gaze.
constexpr float kCabFaceGaze[6][4] = {{0.0f, 0.0f, -1.0f, 0.0f},   {-0.1f, -0.2f, -1.0f, 0.0f},
                                      {0.1f, -0.2f, -1.0f, 0.0f},   {0.5f, 0.25f, -1.0f, 0.0f},
                                      {0.0f, -0.2f, -1.0f, 0.0f},   {-0.55f, -0.03f, -1.83f, 0.0f}};
// Yaw and pitch in 16-bit angles, where 4096 is 22.5 degrees. Rows are picked by m_headPreset.
constexpr int16_t kCabFaceHead[7][2] = {{0, 0}, {0, -1536}, {4096, 0}, {-4096, 0}, {2048, 1536}, {-2048, 1536}, {2048, 0}};

float CabFaceUnit() { return float(Random15()) / 32767.0f; }
// Rolled once per frame, so p = 0.005 comes up on average once in 200 frames.
bool CabFaceRoll(float p) { return CabFaceUnit() < p; }

}  // namespace

// The pointer is kept and read again later, so the eye array must outlive the face. The three gaze
// arrays have no default values and are filled here, all alike, so the gaze starts at rest.
CCabaikuFace::CCabaikuFace(const float* eye) : m_eye(eye) {
    std::memcpy(m_gaze, kCabFaceGaze[0], sizeof m_gaze);
    std::memcpy(m_gazeTarget, kCabFaceGaze[0], sizeof m_gaze);
    std::memcpy(m_gazeBase, kCabFaceGaze[0], sizeof m_gaze);
}

void CCabaikuFace::Update() {
    ++m_idleFrames;
    UpdateEvent();
    // The gaze goes first because a new gaze target makes the head pick a new target as well.
    UpdateHead(UpdateGaze());
}

void CCabaikuFace::UpdateEvent() {
    if (m_event != 0) {
        m_prevTime = m_time;
        ++m_time;
    }
    if ((m_flags & kCabFaceReaction) != 0) {
        const int32_t x = Random15();
        m_flags &= ~kCabFaceReaction;
        // Event 10 raises the reaction flag again at frame 16, so this coin toss repeats until it
        // gives event 7.
        m_pendingEvent = (x & 1) == 0 ? 7 : 10;
    }
    if (m_event == 5 || (m_flags & kCabFaceHolding) != 0) {
        if ((m_flags & (kCabFacePosing | kCabFaceFullView)) != 0 || m_pendingEvent != 0) {
            // While event 5 or the holding state lasts, a waiting event is replaced by 6, which
            // clears the holding flag. A reaction raised then is lost in favour of 6.
            m_pendingEvent = 6;
        } else {
            if (CabFaceRoll(0.005f)) m_pendingEvent = 2;
            if (CabFaceRoll(0.001f)) m_pendingEvent = 3;
        }
    }
    if (m_pendingEvent != 0) {
        // Both times restart at zero and StepEvent runs later in this same call, so the new event
        // gets its frame 0 step exactly once.
        m_time = m_prevTime = 0;
        m_event = m_pendingEvent;
        m_pendingEvent = 0;
    } else if (m_event == 0 && (m_flags & kCabFaceHolding) == 0) {
        if ((m_flags & kCabFaceLively) != 0) {
            // A pick made here waits for the next update. When several rolls succeed the last one
            // wins, so the rarer events further down override the common ones.
            if (CabFaceRoll(0.005f)) m_pendingEvent = 9;
            if (CabFaceRoll(0.0025f)) m_pendingEvent = 8;
            if (CabFaceRoll(0.001f)) m_pendingEvent = 3;
            if (m_idleFrames > 3600 && CabFaceRoll(0.0025f)) m_pendingEvent = 4;
        } else if (CabFaceRoll(0.005f)) {
            m_pendingEvent = 2;
        }
        if (m_idleFrames > 36000 && (m_flags & (kCabFacePosing | kCabFaceFullView)) == 0 && CabFaceRoll(0.01f))
            m_pendingEvent = 5;
    }
    // Closes a tenth of the gap per frame: from 8 toward 32 it goes to 10.4, then 12.56. StepEvent
    // runs afterwards, so a new target counts from the next frame.
    m_blend += (m_blendTarget - m_blend) * 0.1f;
    StepEvent();
}

void CCabaikuFace::StepEvent() {
    auto target = [this](float t) { m_blendTarget = t; };
    auto end = [this] { m_event = 0; };
    switch (m_event) {
        case 2:
            // The comma joins both assignments under the one if; a semicolon there would make the
            // second run every frame.
            if (At(0)) target(32.0f), m_expression = 4;
            if (At(32) || At(64)) {
                const uint32_t frame = g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0;
                m_expression = (frame & 1) == 0 ? 4 : 5;
            }
            if (At(96)) m_expression = 5, end();
            break;
        case 3:
            if (At(0)) target(64.0f), m_expression = 2;
            if (At(64)) end();
            break;
        case 4:
            if (At(0)) target(128.0f), m_expression = 1;
            if (m_time >= 1 && m_time <= 63 && CabFaceRoll(0.005f)) m_pendingEvent = 2;
            if (At(64)) m_expression = 5, end();
            break;
        case 5:
            if (At(0)) target(128.0f), m_expression = 1;
            if (At(64)) target(32.0f), m_expression = 5;
            if (At(96)) target(96.0f), m_expression = 1;
            // Event 5 doesn't end itself. The holding flag keeps the ordinary idle rolls off, even
            // after a glance from event 2 or 3 has ended.
            if (At(160)) m_expression = 5, m_flags |= kCabFaceHolding;
            if (At(224)) m_gazePreset = CabFaceRoll(0.5f) ? 1 : 2;
            break;
        case 6:
            if (At(0)) m_flags &= ~kCabFaceHolding, target(16.0f), m_gazePreset = 0;
            if (At(16)) m_expression = 3;
            if (At(32)) target(32.0f), m_expression = 5, end();
            break;
        case 7:
            if (At(0)) m_headPreset = 0;
            if (At(8)) target(32.0f), m_expression = 4;
            if (At(40)) m_expression = 5, end();
            break;
        case 8:
        case 9:
            if (At(0)) m_headPreset = 0;
            if (At(8)) target(32.0f), m_expression = m_event == 8 ? 0 : 2;
            if (At(40)) m_headPreset = m_event == 8 ? 2 : 4;
            if (At(72)) m_expression = 5, end();
            break;
        case 10:
            if (At(0)) m_headPreset = 0;
            if (At(8)) target(32.0f), m_expression = 5;
            if (At(16)) m_flags |= kCabFaceReaction;
            break;
        case 11:
            // Events 11 to 13 aren't picked by the idle rolls and don't call end, so each stays
            // until another pending event replaces it.
            if (At(0)) m_flags |= kCabFacePosing, target(32.0f), m_expression = 1, m_gazePreset = 4;
            break;
        case 12:
        case 13:
            if (At(0)) m_gazePreset = 0;
            if (At(16)) m_expression = 3;
            if (At(48)) m_expression = m_event == 12 ? 4 : 2, m_gazePreset = 5;
            if (At(80)) m_headPreset = 6;
            break;
        default: break;
    }
}

bool CCabaikuFace::UpdateGaze() {
    bool fresh = false;
    if (m_gazePreset != -2) {
        float v[4];
        if (m_gazePreset == -1) {
            // Vector from the figure's head, at height 1.7 and z -25, to the eye. An eye at (0,
            // 1.7, -20) gives (0, 0, 5) and so the gaze (0, 0, -1), the same as row 0.
            const float d[3] = {m_eye != nullptr ? m_eye[0] : 0.0f, (m_eye != nullptr ? m_eye[1] : 0.0f) - 1.7f,
                                (m_eye != nullptr ? m_eye[2] : 0.0f) + 25.0f};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float k = len > 0.0f ? 1.0f / len : 0.0f;
            v[0] = -d[0] * k;
            v[1] = d[1] * k;
            v[2] = -d[2] * k;
            v[3] = 1.0f;
        } else {
            std::memcpy(v, kCabFaceGaze[std::clamp(m_gazePreset, 0, 5)], sizeof v);
        }
        std::memcpy(m_gazeTarget, v, sizeof v);
        std::memcpy(m_gazeBase, v, sizeof v);
        m_gazePreset = -2;
        // Starting at 1 and not 0 keeps the wander below from replacing the preset at once.
        m_gazeTimer = 1;
        m_gazeRate = 0.0f;
        fresh = true;
    }
    if ((m_flags & kCabFacePosing) == 0) {
        if (m_gazeTimer == 0) {
            const float u1 = CabFaceUnit();
            const float u2 = CabFaceUnit();
            // Offsets of up to 0.05 are taken from the base, not from the last target, so the
            // wander can't drift away.
            m_gazeTarget[0] = m_gazeBase[0] + (u2 - 0.5f) * 0.1f;
            m_gazeTarget[1] = m_gazeBase[1] + (u1 - 0.5f) * 0.1f;
            m_gazeTarget[2] = m_gazeBase[2];
            m_gazeTarget[3] = m_gazeBase[3];
            m_gazeRate = 0.0f;
            fresh = true;
        }
        if (++m_gazeTimer > 60 && CabFaceRoll(0.01f)) m_gazeTimer = 0;
    }
    // The rate climbs from 0 over about 20 frames, so each new target is approached with a soft
    // start.
    if (m_gazeRate < 0.05f) m_gazeRate += 0.0025f;
    for (int32_t i = 0; i < 4; ++i) m_gaze[i] += m_gazeRate * (m_gazeTarget[i] - m_gaze[i]);
    return fresh;
}

void CCabaikuFace::UpdateHead(bool newGazeTarget) {
    if (m_headPreset != -2) {
        int32_t yaw, pitch;
        if (m_headPreset == -1) {
            const float dx = m_eye != nullptr ? m_eye[0] : 0.0f;
            const float dy = (m_eye != nullptr ? m_eye[1] : 0.0f) - 1.75f;
            const float dz = (m_eye != nullptr ? m_eye[2] : 0.0f) + 25.0f;
            // The signed cast turns angles past a half turn into negative ones. The head takes
            // three quarters of the yaw and leaves the rest to the eyes: 8192 becomes 6144.
            yaw = int32_t(float(int16_t(vqd::math_atan2_angle16(dx, dz))) * 0.75f);
            pitch = -int32_t(int16_t(vqd::math_atan2_angle16(dy, std::sqrt(dx * dx + dz * dz))));
        } else {
            const int32_t row = std::clamp(m_headPreset, 0, 6);
            yaw = kCabFaceHead[row][0];
            pitch = kCabFaceHead[row][1];
        }
        m_headYawTarget = m_headYawBase = int16_t(yaw);
        m_headPitchTarget = m_headPitchBase = int16_t(pitch);
        m_headPreset = -2;
        m_headTimer = 1;
    }
    if (m_headTimer == 0 || newGazeTarget) {
        const int32_t x1 = Random15();
        const int32_t x2 = Random15();
        // The yaw offset runs from -2048 to 2047 and the pitch offset from -1024 to 1023.
        m_headYawTarget = int16_t(m_headYawBase + (x1 >> 3) - 2048);
        m_headPitchTarget = int16_t(m_headPitchBase + (x2 >> 4) - 1024);
        m_flags |= kCabFaceHeadJitter;
    }
    if (++m_headTimer > 60) {
        const float u = CabFaceUnit();
        if ((m_flags & kCabFaceHeadJitter) != 0) {
            if (u < 0.1f) {
                m_flags &= ~kCabFaceHeadJitter;
                m_headTimer = 0;
                // After a jitter the head returns to row 0, which also resets the base. The next
                // update handles this preset and sets the timer to 1, so another jitter has to
                // wait.
                m_headPreset = 0;
            }
        } else if (u < 0.075f) {
            m_headTimer = 0;
        }
    }
    // Limits the turn to 45 degrees of yaw and 11.25 of pitch, whatever base and jitter add up to.
    m_headYawTarget = int16_t(std::clamp<int32_t>(m_headYawTarget, -8192, 8192));
    m_headPitchTarget = int16_t(std::clamp<int32_t>(m_headPitchTarget, -2048, 2048));
    // The step is truncated, so a gap of 4096 moves 409 and a gap below 10 moves nothing; the head
    // may rest slightly off its target.
    m_headYaw = int16_t(m_headYaw + int32_t(float(m_headYawTarget - m_headYaw) * 0.1f));
    m_headPitch = int16_t(m_headPitch + int32_t(float(m_headPitchTarget - m_headPitch) * 0.1f));
}
