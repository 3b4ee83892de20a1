// Slash trails: the ribbon of light that follows a swung or thrust blade. The weapon bones of every armed
// human are recorded each frame into short matrix histories; when the fighting code reports a slash the
// recent history is fitted with an arc (a swing) or a straight twisted ribbon (a thrust), shown whole at
// once and burnt away from its back end, each point collapsing to its centre line on its own schedule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_slash_maker.h"
#include "src/effect/effect_updater.h"
#include "src/file/tag_table.h"

class Human;

constexpr int32_t kSlashKinds = 27;  // 1 = "A" .. 26 = "Z"; 0 none
constexpr int32_t kSlashDrawGroup = 10;
constexpr uint32_t kSlashVertexFormat = 268436483u;
constexpr uint32_t kSlashVertexBytes = 32;
constexpr uint32_t kSlashMakerSamples = 64;
// Node names of the two weapon bones a tracker follows, looked up in the human's model.
constexpr const char* kSlashRightWeaponBoneName = "buki_r_n";
constexpr const char* kSlashLeftWeaponBoneName = "buki_l_n";

struct EffectSlashValues {
    float LIFE = 10.0f, LRAT = 3.0f, FADE = 20.0f, TSPD = 6.0f;
    int32_t tex0 = -1, tex1 = -1;
};

// The shape block's defaults for a kind without a row.
constexpr EffectSlashShape kSlashDefaultShape = {1.0f, 0.1f, 0.2f, 0.6f, 0.5f, 0.0f, 0.0f, 1.0f};

// The built-in slash table image (17 columns, 10 rows, 836 bytes and its strings).
const uint8_t* EffectSlashTableImage(size_t* size);

class EffectSlashParamTable {
public:
    // Made by the first load under the effect heap; true on success.
    static bool Create();
    static void Destroy();
    // Builds the view and the kind rows from an image; false when the image is refused.
    bool Build(const void* image, size_t size);

    bool HasKind(int32_t kind) const { return RowOfKind(kind) >= 0; }
    int32_t RowOfKind(int32_t kind) const { return kind >= 0 && kind < kSlashKinds ? kindRows[kind] : -1; }
    EffectSlashValues ReadSlashValues(int32_t row) const;
    EffectSlashShape ReadShape(int32_t row) const;

    TagTable view;
    int32_t cate = -1;
    int32_t valueColumns[6] = {-1, -1, -1, -1, -1, -1};                  // LIFE LRAT FADE TSPD TEX0 TEX1
    int32_t shapeColumns[8] = {-1, -1, -1, -1, -1, -1, -1, -1};          // DURA WIDT CDUR ACOF ALIM LMIN LMAX CONT
    int32_t kindRows[kSlashKinds];
};
inline EffectSlashParamTable* g_pEffectSlashParamTable = nullptr;

// The combo counter a module keeps per human: more than 60 frames since the stored frame start it again.
struct EffectSlashCombo {
    uint32_t lastFrame = 0;
    uint32_t count = 0;
};
uint32_t EffectSlashCountCombo(EffectSlashCombo& combo);
// The shape of a kind for a combo count: durations and length limits grown with the combo.
EffectSlashShape EffectSlashFillShape(int32_t kind, uint32_t combo);

struct EffectSlashRequest {
    int32_t kind = 0;
    uint32_t combo = 0;
    int32_t textureSelector = 0;  // not 0: TEX0, 0: TEX1
    const EffectMatrixTrack* track = nullptr;
    float tip[4] = {0, 0, 0, 1};
    float anchor[4] = {0, 0, 0, 1};
};

class EffectSlashMngr;

class EffectSlashTracker {
public:
    EffectSlashTracker() : managerLink(this) {}
    ~EffectSlashTracker();
    EffectSlashTracker(const EffectSlashTracker&) = delete;
    EffectSlashTracker& operator=(const EffectSlashTracker&) = delete;

    // Takes the human's two weapon bones and joins the manager (made when absent); false when a bone is
    // missing or the manager cannot be had.
    bool Attach(Human* human);
    // One sample of both weapon bones per manager update.
    void Sample(int32_t stamp, float dt);

    Human* owner = nullptr;
    float clock = 0.0f;
    int32_t stamp = 0;
    EffectMatrixTrack right;
    EffectMatrixTrack left;
    int32_t rightBone = -1;
    int32_t leftBone = -1;
    EffectListLink<EffectSlashTracker> managerLink;
};

class EffectSlashGenerator {
public:
    EffectSlashGenerator() : pendingLink(this), moduleLink(this) {}
    // Makes the trail of the request (once, in the manager update after it was filed).
    void Generate();

    EffectSlashRequest request;
    EffectListLink<EffectSlashGenerator> pendingLink;
    EffectListLink<EffectSlashGenerator> moduleLink;
};

struct EffectSlashTrailSample {
    float u;
    float life;  // -1 once dead
    float inner[4];
    float innerTangent[4];
    float outer[4];
    float outerTangent[4];
};

class EffectSlashTrail {
public:
    EffectSlashTrail() : link(this) {}
    ~EffectSlashTrail();
    EffectSlashTrail(const EffectSlashTrail&) = delete;
    EffectSlashTrail& operator=(const EffectSlashTrail&) = delete;

    // Builds the samples from a maker's ribbon; false (nothing linked) without a texture, with fewer than two
    // samples or without memory.
    bool Build(const EffectSlashLocasMakerBase& maker, const EffectSlashValues& values, int32_t texture);
    // Ages the samples; false once none is left.
    bool Update(float dt);
    void Draw() const;

    uint32_t count = 0;
    EffectSlashTrailSample* samples = nullptr;
    EffectListLink<EffectSlashTrail> link;
    float LIFE = 0.0f, LRAT = 0.0f, FADE = 0.0f, TSPD = 0.0f;
    int32_t tex0 = -1, tex1 = -1;
    int32_t texture = -1;
    float scroll = 0.0f;
    float scrollSpeed = 0.0f;
};

// The live trails, outside the manager.
EffectList<EffectSlashTrail>& EffectSlashTrails();

class EffectSlashMngr : public Singleton<EffectSlashMngr>, public EffectUpdater {
public:
    EffectSlashMngr() : drawLink(this) {}
    ~EffectSlashMngr() override;

    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    // The manager, made and registered when absent; null when it cannot be had.
    static EffectSlashMngr* Ensure();
    // A pending slash from the request; null when it cannot be made.
    static EffectSlashGenerator* AddGenerator(const EffectSlashRequest& request);

    int32_t updateStamp = 1;
    UpdaterLink drawLink;
    EffectList<EffectSlashTracker> trackers;
    EffectList<EffectSlashGenerator> pending;
};

// Files a slash of a weapon kind from the tracker's hand; true when filed or when the kind draws none.
// The generator joins `moduleList` when given.
bool EffectSlashFile(EffectSlashTracker& tracker, EffectSlashCombo& combo, int32_t kind, int32_t hand,
                     const float tip[4], int32_t textureSelector, const float anchor[4],
                     EffectList<EffectSlashGenerator>* moduleList);
// The tip of a weapon kind in the weapon bone's space: the last of its points through the kind's hand
// matrix; (0, 0, 0, 1) without points.
void EffectSlashWeaponTip(int32_t weaponKind, int32_t hand, float out[4]);
