// The confetti and banknote shower: up to 1,024 notes simulated as small plates around the camera. New
// notes enter where the downward flow crosses the sides of a slice of the view volume, fall, flutter,
// settle and rest on the ground, and the characters' moving limbs whirl them up again. The mission creates
// and releases the manager; every fighter then carries a force-generator module. Notes are drawn instanced:
// resting ones flat, flying ones bent.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"
#include "src/effect/entity_module.h"

class Human;

constexpr int32_t kConfettiPieceCount = 1024;
constexpr int32_t kConfettiGridSide = 16;
constexpr int32_t kConfettiFlatBatch = 32;
constexpr int32_t kConfettiBentBatch = 16;
constexpr int32_t kConfettiBentColumns = 8;
constexpr int32_t kConfettiMaxMatrices = 2048;
constexpr int32_t kConfettiUnseenFrames = 30;
constexpr int32_t kConfettiForceBone = 10;
constexpr int32_t kConfettiStageId = 62;
constexpr uint32_t kConfettiVertexBytes = 28;
constexpr uint32_t kConfettiFlatVertices = 8;  // per note: front quad, back quad
constexpr uint32_t kConfettiBentVertices = 2 * kConfettiBentColumns * 2 + 2;  // both passes and the join
constexpr float kConfettiSphere = 0.800902f;
constexpr const char* kConfettiTextureName = "banknote01_always";
constexpr const char* kHumanConfettiForceGenName = "HumanConfettiForceGen";

struct ConfettiSpawn {
    int32_t landed = 0;
    float plane[4] = {0, 1, 0, 0};
    float transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct ConfettiPiece {
    int32_t state = 0;  // 0 flying, 1 settling, 2 resting
    uint32_t cell = 0;
    uint32_t visible = 0;
    uint32_t unseen = 0;
    float anchor[4] = {};
    float plane[4] = {};
    float velocity[4] = {};
    float angular[4] = {};
    float spin[4] = {};
    float wind[4] = {};
    float push[4] = {};
    float transform[4][4] = {};
    EffectListLink<ConfettiPiece> link{this};
    EffectListLink<ConfettiPiece> cellLink{this};
};

struct ConfettiForceGen {
    Human* human = nullptr;
    float current[4][4] = {};
    float previous[4][4] = {};
    EffectListLink<ConfettiForceGen> link{this};
};

struct ConfettiSweep {
    float radius = 1.0f;
    float length = 0.0f;
    float gain = 0.0f;
    float direction[4] = {0, 0, 1, 0};
    float previous[4][4] = {};
    float current[4][4] = {};
    float delta[4][4] = {};
};

struct ConfettiStep {
    float dt = 0.0f;
    float spinDecay = 1.0f;    // 0.92^dt
    float gravity[4] = {};     // (0, -0.0013611112 dt, 0, 0)
    float damping[4] = {};     // (1, 1, 0.4^dt, 0)
};
ConfettiStep MakeConfettiStep(float dt);

struct ConfettiStageBox {
    float minimum[3];
    float maximum[3];
};
constexpr ConfettiStageBox kConfettiStageBoxes[4] = {
    {{-12.2f, 0.0f, -12.2f}, {12.2f, 0.0f, 12.2f}},
    {{-20.0f, -4.0f, -30.0f}, {-10.0f, 0.0f, -17.5f}},
    {{2.0f, -3.0f, -28.5f}, {11.2f, -3.0f, -17.5f}},
    {{-8.131728f, -5.0f, 16.0f}, {8.131728f, -5.0f, 22.929646f}},
};

// The camera the shower fills: its view axes, position and projection scales.
struct ConfettiCamera {
    float axisX[3], axisY[3], forward[3], position[3];
    float p00, p11;
};
// Camera 1 of the camera manager; false when there is none.
bool GetConfettiCamera(ConfettiCamera* out);
// The draw's point-light rows for a position: the two best lights of the character list, each as
// (position, 9 / range) and (colour / 255 x intensity); rows of lights not found stay zero.
void ConfettiPointLightRows(float (*rows)[4], const float* position);

// rows 0 and 1 of the transform become cos a row 0 + sin a row 1 and cos a row 1 - sin a row 0.
void RotateTransformLocalZ(float (*transform)[4], float angle);
// The grid cell of a position: 16 x 16 cells of 2 x 2 over -16..16, the border cells taking the rest.
uint32_t ConfettiCellOf(float x, float z);
// The vertex bytes of a flat batch of n notes (8 vertices each) and of a bent batch (a strip).
void BuildConfettiFlatBatch(uint8_t* out, int32_t notes);
uint32_t ConfettiBentBatchVertices(int32_t notes);
void BuildConfettiBentBatch(uint8_t* out, int32_t notes);

class EffectConfettiBanknoteMngr : public Singleton<EffectConfettiBanknoteMngr>, public EffectUpdater {
public:
    EffectConfettiBanknoteMngr();
    ~EffectConfettiBanknoteMngr() override;

    int32_t Setup() override;
    // The frame's update: the camera shower, the pushes, every note's step. Always true.
    int32_t IsActive() override;
    void RunPass(int32_t drawGroup) override;

    static EffectConfettiBanknoteMngr* Create();
    bool Init();
    static void DestroyInstance();
    static void RegisterForceGen(ConfettiForceGen* generator, Human* human);
    ConfettiPiece* Spawn(const ConfettiSpawn& request);
    int32_t GetTexture() const { return texture; }

    // The steps, public for their callers inside the shower and for tests.
    void CameraShower(const ConfettiCamera& camera, float dt);
    void PushNotes(const ConfettiSweep& sweep);
    void UpdatePiece(ConfettiPiece* piece, const ConfettiStep& step);
    void FillStageAreas();
    void Prepare();
    void ProbeGround(float* plane, const float* point) const;
    static void LinkFront(ConfettiPiece* piece, EffectList<ConfettiPiece>& list);
    ConfettiPiece* FindUnseen() const;
    static void SetShadowShaders();

    EffectListLink<EffectUpdater> drawLinks[3] = {EffectListLink<EffectUpdater>(this),
                                                 EffectListLink<EffectUpdater>(this),
                                                 EffectListLink<EffectUpdater>(this)};
    EffectList<ConfettiPiece> active;
    EffectList<ConfettiPiece> free;
    ConfettiPiece pieces[kConfettiPieceCount];
    float accumulator = 0.0f;
    int32_t texture = 0;
    uint8_t* flatBatches[kConfettiFlatBatch] = {};
    uint8_t* bentBatches[kConfettiBentBatch] = {};
    EffectList<ConfettiPiece> grid[kConfettiGridSide * kConfettiGridSide];
    uint32_t flatCount = 0;
    uint32_t instanceCount = 0;
    float matrices[kConfettiMaxMatrices][3][4] = {};

private:
    void DrawBatches(bool shadow);
    void MoveCell(ConfettiPiece* piece);
    float m_framePlane[4] = {0, 1, 0, 128};
    bool m_frameProbed = false;
};

// The fighters' module that pushes the notes.
class HumanConfettiForceGen : public EntityModule {
public:
    ConfettiForceGen generator;
};
// Ensures the module on the human and registers its generator while the manager exists; true without it.
bool AttachHumanConfettiForceGen(Human* human);

// The program-wide list of force generators.
EffectList<ConfettiForceGen>& ConfettiForceGenerators();
