// Body wetness: humans out in the rain get wet from the top down and dry again under shelter; timelines may
// set a character's wetness outright. Each bone has a wetness level that the drawn threshold follows, and the
// skinned meshes (without face, eye, mouth and skin textures) are drawn again with grey constants.
#pragma once

#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_updater.h"
#include "src/effect/effect_vertex_format.h"

class CHumanDraw;
class Human;

// Whether rain falls at a world position; the default asks the stage's range checks. Tests may install
// their own weather.
bool BodyWetRainQuery(const float position[3]);
inline bool (*g_BodyWetRaining)(const float position[3]) = BodyWetRainQuery;

struct BodyWetBoneState {
    float level = 0.0f;
    float rest = 0.0f;
    float range = 0.0f;
};

class EffectBodyWet {
public:
    struct UpperEntry {
        int32_t bone;
        float scale;
        float cap;
    };
    struct LegEntry {
        int32_t bone;
        float scale;
    };

    // A live human's wetness, linked into the manager (made on demand); null on any failure.
    static EffectBodyWet* Create(Human* human, CHumanDraw* draw);
    virtual ~EffectBodyWet();
    EffectBodyWet(const EffectBodyWet&) = delete;
    EffectBodyWet& operator=(const EffectBodyWet&) = delete;

    // Wets (in the rain) or dries the levels by the time step t.
    virtual void Update(float t);
    virtual bool IsDrawable() const;
    virtual float GetDrawAlpha() const;
    // 0 dry, 1 soaked: the fourteen table bones at once, level and threshold.
    void SetLevel(float value);

    Human* human = nullptr;
    CHumanDraw* draw = nullptr;
    uint32_t boneCount = 0;
    float (*coverage)[4] = nullptr;
    BodyWetBoneState* states = nullptr;
    uint8_t* mask = nullptr;
    uint32_t maskCount = 0;
    const UpperEntry* upper = nullptr;  // ten entries
    const LegEntry* legs = nullptr;     // four entries
    EffectListLink<EffectBodyWet> listLink{this};

protected:
    EffectBodyWet() = default;
    bool Init(Human* human, CHumanDraw* draw);
};

// The shared wetness of a cut-scene character's draw, counted by reference; only timelines set it.
class EffectBodyWetHumanDraw : public EffectBodyWet {
public:
    ~EffectBodyWetHumanDraw() override;
    void Update(float) override {}
    bool IsDrawable() const override;
    float GetDrawAlpha() const override { return 1.0f; }

    // The registered object of the draw with one more reference, or a new one; null when it cannot be made.
    static EffectBodyWetHumanDraw* Acquire(CHumanDraw* draw);
    // Drops a reference; the last deletes the object.
    static void Release(EffectBodyWetHumanDraw* object);

    int32_t references = 1;
    EffectListLink<EffectBodyWetHumanDraw> registryLink{this};
};

class EffectBodyWetMngr : public Singleton<EffectBodyWetMngr>, public EffectUpdater {
public:
    EffectBodyWetMngr() = default;
    ~EffectBodyWetMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    EffectList<EffectBodyWet> elements;
    UpdaterLink opaqueLink{this};
    UpdaterLink fadingLink{this};
    EffectVertexFormatRef adapters;
};

class EffectBodyWetEventPlayer : public EffectEventPlayer {
public:
    EffectBodyWetEventPlayer() = default;
    ~EffectBodyWetEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;

    EffectBodyWetHumanDraw* held = nullptr;
};

extern const char* const kBodyWetSkippedSuffixes[4];
// The model-type number of a draw (41 when it has none).
int32_t BodyWetModelType(const CHumanDraw* draw);
