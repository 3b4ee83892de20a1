/*
 * Moves a dart from the hand through an arc into its target and draws it there. PickUp ties it to
 * a bone, Launch fixes the start, target and flight time, and each Update then builds the world
 * matrix that Draw uses. Held, flying and stuck are separate flags, and m_frame drives both the
 * flight and the quiver after landing. The matrices use row vectors, with the translation in
 * elements 12 to 14.
 */
#include "src/minigame/04Darts/darts_dart.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "src/minigame/04Darts/darts_figure.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

namespace MGDarts {

DartsMatrix DartsMatrix::Identity() {
    DartsMatrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

DartsMatrix DartsMatrix::Translation(float x, float y, float z) {
    DartsMatrix r = Identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

DartsMatrix DartsMatrix::RotationX(int32_t angle) {
    const DartsMatrix identity = Identity();
    DartsMatrix r;
    vqd::MatrixRotateX16(r.Rows(), identity.Rows(), angle);
    return r;
}

DartsMatrix DartsMatrix::RotationY(int32_t angle) {
    const DartsMatrix identity = Identity();
    DartsMatrix r;
    vqd::MatrixRotateY16(r.Rows(), identity.Rows(), angle);
    return r;
}

DartsMatrix DartsMatrix::RotationZ(int32_t angle) {
    DartsMatrix r = Identity();
    const float c = vqd::angle16_cos(angle), s = vqd::angle16_sin(angle);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

// The receiver acts first and b second, so a chain reads in the order the steps are applied.
DartsMatrix DartsMatrix::Then(const DartsMatrix& b) const {
    DartsMatrix r;
    vqd::MulMatrixAffine(r.Rows(), Rows(), b.Rows());
    return r;
}

// The result is built in a local array, so in and out may be the same.
void DartsMatrix::Transform(const float in[4], float out[4]) const {
    float r[4];
    for (int32_t j = 0; j < 4; ++j) r[j] = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + in[3] * m[12 + j];
    std::memcpy(out, r, sizeof r);
}

// Holds only for a rotation with a translation: the transpose undoes no scaling. The rotation part
// must be filled first, because the translation is computed from it.
DartsMatrix DartsMatrix::Inverse() const {
    DartsMatrix r = Identity();
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) r.m[i * 4 + j] = m[j * 4 + i];
    for (int32_t j = 0; j < 3; ++j) r.m[12 + j] = -(m[12] * r.m[j] + m[13] * r.m[4 + j] + m[14] * r.m[8 + j]);
    return r;
}

void DartsDart::Reset() { *this = DartsDart{}; }

DartsMatrix DartsDart::HandMatrix() const {
    DartsMatrix hand = DartsMatrix::Identity();
    if (m_holder != nullptr) m_holder->GetBoneMatrix(m_bone, hand.m);
    return hand;
}

void DartsDart::PickUp(DartsFigure* holder) {
    m_holder = holder;
    m_bone = kHandBone;
    m_held = 1;
    m_flying = m_stuck = m_landedNow = 0;
    // Doubling the 15-bit random value spreads it over the full 16-bit turn.
    m_spin = Random15() * 2;
    m_wobblePhase = Random15() * 2;
    m_visible = 1;
    m_world = HandMatrix();
}

// Needs the holder still set, as the start point comes from the hand's present matrix.
void DartsDart::Launch(const float target[4], int32_t powerLevel) {
    // The dart leaves the hand a little behind the bone, along the hand's own y axis.
    const DartsMatrix hand = HandMatrix();
    for (int32_t i = 0; i < 3; ++i) {
        m_start[i] = hand.m[12 + i] - kDartTipOffset * hand.m[4 + i];
        m_position[i] = m_start[i];
        m_target[i] = target[i];
    }
    m_start[3] = m_position[3] = m_target[3] = 1.0f;
    m_held = 0;
    m_flying = 1;
    m_stuck = 0;
    m_frame = 0;
    // Gives a lean from -512 to 511 in angle units, which remains after the quiver has faded.
    m_wobbleX = ((Random15() >> 5) & 0x3FF) - 512;
    m_wobbleY = ((Random15() >> 5) & 0x3FF) - 512;
    // A power level outside 0 to 2 uses the middle entry.
    m_flightFrames = kFlightFrames[powerLevel >= 0 && powerLevel <= 2 ? powerLevel : 1];
}

// m_landedNow stays set for a single update. Frame T still belongs to the flight and puts the dart
// on its target; the next update makes it stick.
void DartsDart::Update() {
    m_landedNow = 0;
    if (m_held != 0) {
        m_world = HandMatrix();
        return;
    }
    if (m_flying == 0 && m_stuck == 0) return;
    const int32_t T = m_flightFrames > 0 ? m_flightFrames : 1;
    DartsMatrix base;
    if (m_frame <= T && m_stuck == 0) {
        const int32_t h = T / 2;
        const float u = float(m_frame) / float(T);
        float trail[3];
        // A parabola over the straight path. With T = 20, h is 10 and the bracket is 0 at frame 0,
        // 100 at frame 10 and 0 again at frame 20.
        const float rise = kArcHeight * float(h * h - (m_frame - h) * (m_frame - h));
        const float riseTrail = kArcHeight * float(h * h - (m_frame - h - 1) * (m_frame - h - 1));
        for (int32_t i = 0; i < 3; ++i) {
            m_position[i] = m_start[i] + (m_target[i] - m_start[i]) * u;
            trail[i] = m_start[i] + (m_target[i] - m_start[i]) * (u - 0.1f);
        }
        m_position[1] += rise;
        trail[1] += riseTrail;
        // The dart points along the line from a slightly earlier path point to the present one, so
        // its nose drops as the arc falls.
        const float dx = m_position[0] - trail[0], dy = m_position[1] - trail[1], dz = m_position[2] - trail[2];
        m_heading = vqd::math_atan2_angle16(dx, dz) - 0x8000;
        m_pitch = vqd::math_atan2_angle16(dy, std::sqrt(dx * dx + dz * dz));
        base = DartsMatrix::RotationX(0x4000)
                   .Then(DartsMatrix::RotationX(m_pitch))
                   .Then(DartsMatrix::RotationY(m_heading))
                   .Then(DartsMatrix::Translation(m_position[0], m_position[1], m_position[2]));
    } else {
        if (m_stuck == 0) {
            m_stuck = 1;
            m_landedNow = 1;
            m_flying = 0;
            // Taken once, at landing: the inverse followed by the current parent matrix leaves
            // only the wheel's turn since then.
            if (m_onRoulette != 0) m_parentInverse = m_parent.Inverse();
        }
        // The quiver fades with the square of the time left: at half the frames a quarter of the
        // swing remains.
        int32_t left = T - m_frame + kQuiverFrames;
        if (left < 0) left = 0;
        float e = float(left) / float(kQuiverFrames);
        e *= e;
        if (e > 1.0f) e = 1.0f;
        const int32_t wobbleX =
            m_wobbleX + int32_t(float(kQuiverAmplitude) * e * vqd::angle16_sin(m_frame * kQuiverStep - 0x6000));
        const int32_t wobbleY =
            m_wobbleY +
            int32_t(float(kQuiverAmplitude) * e * vqd::angle16_sin(m_wobblePhase + m_frame * kQuiverStep - 0x6000));
        base = DartsMatrix::RotationY(wobbleY)
                   .Then(DartsMatrix::RotationX(wobbleX))
                   .Then(DartsMatrix::RotationX(0x4000))
                   .Then(DartsMatrix::RotationX(m_pitch))
                   .Then(DartsMatrix::RotationY(m_heading))
                   .Then(DartsMatrix::Translation(m_position[0], m_position[1], m_position[2]));
        // On the roulette the dart turns with the wheel it stuck in.
        if (m_onRoulette != 0) base = base.Then(m_parentInverse).Then(m_parent);
    }
    // Offset and spin act along the mesh's own y axis, so they must come before base tilts and
    // places it.
    m_world = DartsMatrix::Translation(0.0f, kDartTipOffset, 0.0f).Then(DartsMatrix::RotationY(m_spin)).Then(base);
    ++m_frame;
}

void DrawMeshAt(IStagePartMesh* mesh, const DartsMatrix& world) {
    if (mesh == nullptr) return;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // A failed push draws nothing; after a good one, the pop restores the caller's matrix.
    if (stack == nullptr || !stack->push()) return;
    std::memcpy(stack->top, world.m, sizeof world.m);
    vqd::gs_set_world_from_stack();
    for (uint32_t part = 0; part < mesh->PartCount(); ++part) mesh->DrawPartItems(part);
    stack->pop();
}

void DartsDart::Draw() const {
    if (m_visible == 0 || m_mesh == nullptr) return;
    // A held dart reads the hand again here, so it follows a pose that changed after Update.
    DrawMeshAt(m_mesh, m_held != 0 ? HandMatrix() : m_world);
}

}  // namespace MGDarts
