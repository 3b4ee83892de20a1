// One dart: held in a figure's hand, flying on its arc to the board, then stuck and quivering. The game
// owns six (two players by three darts), the award cut-in one.
#pragma once

#include <cstdint>

class IStagePartMesh;

namespace MGDarts {

class DartsFigure;

constexpr int32_t kHandBone = 78;
constexpr int32_t kFlightFrames[3] = {28, 20, 12};
constexpr float kArcHeight = 0.0027225f;
constexpr int32_t kQuiverFrames = 15;
constexpr int32_t kQuiverAmplitude = 1536;
constexpr int32_t kQuiverStep = 20480;
constexpr float kDartTipOffset = 0.05f;

// Row-major 4x4 affine matrices with row vectors (the translation in the last row), over the engine's
// affine helpers.
struct DartsMatrix {
    float m[16];
    static DartsMatrix Identity();
    static DartsMatrix Translation(float x, float y, float z);
    static DartsMatrix RotationX(int32_t angle);
    static DartsMatrix RotationY(int32_t angle);
    // About the z axis (the board's own axis).
    static DartsMatrix RotationZ(int32_t angle);
    // this then b (a point is moved by this first); both affine.
    DartsMatrix Then(const DartsMatrix& b) const;
    float (*Rows())[4] { return reinterpret_cast<float (*)[4]>(m); }
    const float (*Rows() const)[4] { return reinterpret_cast<const float (*)[4]>(m); }
    void Transform(const float in[4], float out[4]) const;
    DartsMatrix Inverse() const;  // of a rigid matrix (rotation and translation)
};

// Draws every part of a stage mesh at a world matrix (nothing for a null mesh or a full matrix stack).
void DrawMeshAt(IStagePartMesh* mesh, const DartsMatrix& world);

class DartsDart {
public:
    // Everything cleared, the matrices identity.
    void Reset();
    // Into the figure's hand with a new spin and quiver phase.
    void PickUp(DartsFigure* holder);
    // Leaves the hand towards a world target at a power level.
    void Launch(const float target[4], int32_t powerLevel);
    void Update();
    void Draw() const;

    DartsMatrix m_world = DartsMatrix::Identity();
    float m_position[4] = {};
    float m_start[4] = {};
    float m_target[4] = {};
    int32_t m_heading = 0;
    int32_t m_pitch = 0;
    int32_t m_spin = 0;
    int32_t m_wobbleX = 0;
    int32_t m_wobbleY = 0;
    int32_t m_wobblePhase = 0;
    int32_t m_held = 0;
    int32_t m_flying = 0;
    int32_t m_frame = 0;
    int32_t m_flightFrames = 20;
    int32_t m_stuck = 0;
    int32_t m_landedNow = 0;
    int32_t m_onRoulette = 0;
    int32_t m_visible = 0;
    DartsMatrix m_parent = DartsMatrix::Identity();
    DartsMatrix m_parentInverse = DartsMatrix::Identity();
    DartsFigure* m_holder = nullptr;
    int32_t m_bone = kHandBone;
    IStagePartMesh* m_mesh = nullptr;

private:
    DartsMatrix HandMatrix() const;
};

}  // namespace MGDarts
