// Body damage: bruises that grow on the struck part of a fighter's body and settle after each blow. Every
// bone of the human's skeleton keeps a coverage direction and a drawn threshold; hits raise the thresholds of
// the bones near them, timed patterns bruise the face, and the human's skinned meshes are drawn once more
// with the bruise shader, one coverage vector per palette bone.
#pragma once

#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_updater.h"
#include "src/effect/effect_vertex_format.h"

class CHumanDraw;
class Fighter;
class Human;
class WaterMapRender;

// A hit as the fighter code passes it.
struct BodyHitInfo {
    Fighter* target = nullptr;
    float strength = 0.0f;    // 0 to 1
    uint32_t attributes = 0;  // bit 25: a face strike
    float position[4] = {0, 0, 0, 1};
    float direction[4] = {0, 0, 1, 0};

    static constexpr uint32_t kFaceStrike = 0x2000000u;
    // The unit vector from the attacker towards the target; (0, 0, 1) when the points coincide.
    void SetDirection(const float from[3], const float to[3]);
    bool HasStrength() const { return strength > 0.0f; }
    bool IsStrong() const { return strength > 0.5f; }
    bool IsFaceStrike() const { return strength > 0.0f && (attributes & kFaceStrike) != 0; }
};

// One entry of a bruise pattern; a pattern ends at bone 72.
struct BodyDamagePatternEntry {
    int32_t bone;
    float accumulatedMin, accumulatedSpan, transientMin, transientSpan;
};
constexpr int32_t kBodyPatternEnd = 72;
enum BodyDamagePattern : int32_t { kPatternFaceA, kPatternFaceB, kPatternFixed, kPatternIndexed0, kPatternIndexed1, kPatternIndexed2 };
const BodyDamagePatternEntry* GetBodyDamagePattern(int32_t pattern);

struct BodyBoneState {
    float transient = 0.0f;
    float accumulated = 0.0f;
    float rest = 0.0f;   // -1 - L: shows nothing
    float range = 0.0f;  // 2L + 1: from rest to full coverage
};

class EffectBodyDamage {
public:
    // Null (nothing kept) when the skeleton has no bones or more than 128, or the noise map, an array or the
    // manager cannot be had.
    static EffectBodyDamage* Create(int32_t style, Human* human, CHumanDraw* draw);
    // Unlinks the state, releases the noise map, frees the arrays and the state.
    void Destroy();

    void ApplyHit(const BodyHitInfo& hit);
    void ApplyStrike(const BodyHitInfo& hit);
    // Pattern index 0-2; another index does nothing.
    void ApplyIndexedPattern(int32_t index, float strength);
    void ApplyFixedPattern();

    // One frame of the decay: transient falls by t x 0.167 / 60, the drawn threshold blends towards
    // accumulated + transient by 1 - 0.9^t.
    void Decay(float t);
    // Runs a pattern at strength s with the running-sum bounds lo, hi.
    void RunPattern(const BodyDamagePatternEntry* entries, float strength, float lo, float hi);

    int32_t style = 0;
    Human* human = nullptr;
    CHumanDraw* draw = nullptr;
    uint32_t boneCount = 0;
    float (*coverage)[4] = nullptr;  // xyz direction scaled to L, w the drawn threshold
    BodyBoneState* states = nullptr;
    WaterMapRender* noiseMap = nullptr;
    EffectListLink<EffectBodyDamage> listLink{this};

private:
    EffectBodyDamage() = default;
    ~EffectBodyDamage();
    bool Init(int32_t style, Human* human, CHumanDraw* draw);
    // Steps 1 and 3 of a hit: nearness from the bone positions, then the spread at strength s.
    void Spread(const BodyHitInfo& hit, float strength, bool playerScaling);
};

class EffectBodyDamageMngr : public Singleton<EffectBodyDamageMngr>, public EffectUpdater {
public:
    EffectBodyDamageMngr() = default;
    // The states stay with their modules; they are only unlinked.
    ~EffectBodyDamageMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    EffectList<EffectBodyDamage> elements;
    UpdaterLink opaqueLink{this};  // draw group 3
    UpdaterLink fadingLink{this};  // draw group 8
    EffectVertexFormatRef adapters;
};

class EffectBodyDamageEventPlayer : public EffectEventPlayer {
public:
    // Word 2 of the kind data is the pattern index, word 3 the strength; always true.
    bool Begin(const EffectEventParams& params) override;
};

// The bruise colour constants of a style (pixel registers 208 and 209).
void BodyDamageStyleConstants(int32_t style, float rows[2][4]);
