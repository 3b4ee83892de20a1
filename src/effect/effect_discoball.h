// Disco balls: a slowly turning field of light spots thrown onto the surrounding surfaces and light shafts
// through the air, both screen-space passes over the scene's normal and depth images. Each ball belongs to
// a disco-ball stage part; one manager (draw group 9, pass 18) updates and draws them all. Override factors
// (a cut-scene player, the arena screens) scale every ball's intensity together, and two stage commands
// switch all disco drawing off and on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_updater.h"

class CFileBase;
struct StagePartRecord;
namespace vqd {
struct cgs_model;
struct cgs_vertex_buffer;
}

constexpr int32_t kDiscoballDrawGroup = 9;
constexpr int32_t kDiscoballUpdateGroup = 1;
constexpr size_t kDiscoballFileMinSize = 80;
constexpr size_t kDiscoballPathChars = 260;
constexpr const char* kDiscoballPathFormat = "data/effect/discoball/%s%03d";
constexpr uint32_t kDiscoballPoolTargets = 11;

// 20 words; field 0 an integer, the rest floats.
struct DiscoballParams {
    int32_t ScaleValid;
    float SpinSpeed[3];
    float SpotLevel, SpotIntensity;
    float reserved6;
    float LightAxis[3];
    float Light1Scale;
    float ShaftA, ShaftB, ShaftC, ShaftBlur, ShaftD, ShaftE, ShaftF;
    float Light2Scale;
    float IntensityScale;
};
static_assert(sizeof(DiscoballParams) == 80);
extern const DiscoballParams kDiscoballDefaultParams;

// Reads the first 80 bytes of a ball parameter file (big-endian words); false when the file is shorter.
// Field 0 of 0 makes IntensityScale 1.0 and field 0 1.
bool ReadDiscoballParams(DiscoballParams* out, const void* data, size_t size);

// The stages whose balls have a parameter file: (stage id, ball number).
struct DiscoballFileEntry {
    int32_t stage;
    int32_t ball;
};
constexpr DiscoballFileEntry kDiscoballFileTable[4] = {{93, 1}, {94, 1}, {102, 1}, {2, 2}};

struct DiscoballDesc {
    int32_t texture = 0;
    float position[4] = {};
    char path[kDiscoballPathChars] = {};
};

struct DiscoballFactor {
    uint32_t word = 0;
    float factor = 1.0f;
    EffectListLink<DiscoballFactor> link{this};
    // An override record counts while active; clearing it leaves the record listed but without effect.
    int32_t active = 1;
};

void ResetDiscoballDesc(DiscoballDesc* desc);
// With the current stage: writes the path and answers true when (stage, ball) is in the table.
bool SetDiscoballFilePath(DiscoballDesc* desc, int32_t ball);
// The path for a stage without the table test (lower case, no extension); false when it does not fit or
// the stage has no name.
bool SetDiscoballFilePathForStage(DiscoballDesc* desc, int32_t stage, int32_t ball);
bool IsDiscoballFileStage(int32_t stage, int32_t ball);
// The texture id of the first texture of the part's model (the desc keeps its texture without one).
void SetDiscoballTexture(DiscoballDesc* desc, const vqd::cgs_model* model);

// Factors: a 64-bit value whose second 32-bit word is the factor.
DiscoballFactor* AddDiscoballFactor(uint64_t value);
DiscoballFactor* AddDiscoballUnitFactor();
void RemoveDiscoballFactor(DiscoballFactor* factor);
// An override record of the arena screens: active, with the intensity as its factor; releasing it unlinks
// and frees it (null does nothing).
DiscoballFactor* CreateDiscoballOverride(float intensity);
void ReleaseDiscoballOverride(DiscoballFactor* record);
// The product of the listed active factors; 1 without any.
float DiscoballFactorProduct(bool* any);

void DiscoballSwitchOff();
void DiscoballSwitchOn();
int32_t DiscoballSwitch();

class EffectDiscoball {
public:
    EffectDiscoball();
    // Deletes a pending loader and leaves the manager's list.
    virtual ~EffectDiscoball();
    EffectDiscoball(const EffectDiscoball&) = delete;
    EffectDiscoball& operator=(const EffectDiscoball&) = delete;

    static EffectDiscoball* Create(const DiscoballDesc& desc);
    // The effective parameters from the base ones and the factors, then spin and light vectors.
    void ApplyParams();
    // One frame: the pending file, the effective parameters, the angles and the rotation.
    void Update(float dt);
    bool TakesPart() const { return loader == nullptr && enabled != 0; }

    int32_t enabled = 1;
    float position[4] = {};
    float angles[4] = {};
    float spin[4] = {};
    float light1[4] = {};
    float light2[4] = {};
    float rotation[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    CFileBase* loader = nullptr;
    DiscoballParams base;
    DiscoballParams effective;
    int32_t spotTexture = -1;
    int32_t shaftTexture = -1;
    EffectListLink<EffectDiscoball> link{this};
};

class EffectDiscoballMngr : public Singleton<EffectDiscoballMngr>, public EffectUpdater {
public:
    EffectDiscoballMngr();
    // Unlinks every ball it still lists: their stage parts own them.
    ~EffectDiscoballMngr() override;

    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawGroup) override;
    void DestroyAllBalls();

    EffectList<EffectDiscoball> balls;
    UpdaterLink drawLink{this};
    EffectRenderTargetPool pool;
    vqd::cgs_vertex_buffer* quad = nullptr;

private:
    struct Image {
        uint32_t slot = kEffectNoTarget;
        int32_t texture = -1;
        float scale[4] = {0, 0, 1, 1};
        float width = 0.0f, height = 0.0f;
    };
    Image Blur(int32_t sourceTexture, float sourceWidth, float sourceHeight, float width, float height);
    void SpotPass(const EffectDiscoball& ball, const Image& normals);
    void ShaftPass(const EffectDiscoball& ball, const Image& scene);
    void BallConstants(const EffectDiscoball& ball, float (*rows)[4]) const;
    void DrawQuad();

    uint32_t m_sizes[kDiscoballPoolTargets][2] = {};
    uint8_t m_uses[kDiscoballPoolTargets] = {};
};

// The cut-scene player that scales every ball while its clip runs: the factor is the float at byte 8 of
// its parameter block.
class EffectDiscoballOverrideEventPlayer : public EffectEventPlayer {
public:
    ~EffectDiscoballOverrideEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;

    DiscoballFactor* factor = nullptr;
};
