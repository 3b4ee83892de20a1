// Human flash: a coloured rim glow on a human's silhouette edges (body and cloth) that fades in, holds and
// fades out. Fighters start the built-in blue flash by themselves; timelines start and end flashes of their
// own. Every flash is drawn twice: the rim glow, and a second layer weighted apart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_updater.h"

class CHumanDraw;
class Human;
class EffectHumanFlash;

constexpr size_t kHumanFlashDataWords = 13;
constexpr int32_t kHumanFlashVersion = 2;
constexpr int32_t kHumanFlashSkill = 52;

// A flash description of thirteen 32-bit words.
struct HumanFlashData {
    int32_t version = kHumanFlashVersion;
    float edge = 0.0f;       // t
    float edgeStart = 0.0f;  // l
    float edgeEnd = 0.0f;    // m
    float glowScale = 0.0f;  // o
    float tint[3] = {};
    float secondWeight = 0.0f;
    float fadeIn = 0.0f;   // frames
    float fadeOut = 0.0f;  // frames
    int32_t holdMode = 0;        // 1: the player's hold time applies when the timeline ends the flash
    int32_t startCondition = 0;  // 0 always; 1 with skill 52; 2 without a fighter or without skill 52
};
static_assert(sizeof(HumanFlashData) == kHumanFlashDataWords * 4);

// The built-in flash block of that index (only 0 exists), kept big-endian and converted on first use; null
// for another index.
const HumanFlashData* GetHumanFlashData(int32_t index);
// Words 1-13 of an element's kind data as flash data brought to version 2 (version 0: words 11 and 12
// cleared; version 1: word 12 cleared). False when the data is too short.
bool ReadHumanFlashData(const uint8_t* kind, size_t size, HumanFlashData* out);

// The weak handle of an event player on its flash; the flash clears it when it goes.
class HumanFlashHandle {
public:
    HumanFlashHandle() = default;
    ~HumanFlashHandle() { Untie(); }
    HumanFlashHandle(const HumanFlashHandle&) = delete;
    HumanFlashHandle& operator=(const HumanFlashHandle&) = delete;
    EffectHumanFlash* Get() const { return flash; }
    void TieTo(EffectHumanFlash* f);
    void Untie();
    EffectHumanFlash* flash = nullptr;
    EffectListLink<HumanFlashHandle> link{this};
};

// What initialisation takes (32 bytes): auto mode (1: the flash fades in and out by itself), the human and its
// draw, and the flash data that the flash copies. InitHumanFlashRequest clears it and points it at the
// program's default flash data; the caller fills in the rest.
struct HumanFlashRequest {
    int32_t autoMode = 0;
    Human* human = nullptr;
    CHumanDraw* draw = nullptr;
    const HumanFlashData* data = nullptr;
};
static_assert(sizeof(HumanFlashRequest) == 32);

class EffectHumanFlash {
public:
    EffectHumanFlash() = default;
    // Clears its handles, then leaves the manager's list.
    virtual ~EffectHumanFlash();
    EffectHumanFlash(const EffectHumanFlash&) = delete;
    EffectHumanFlash& operator=(const EffectHumanFlash&) = delete;

    // Copies the request and its flash data, links the flash first in the manager (made on demand); false
    // when the request has no flash data or the manager cannot be had (the caller deletes the flash).
    bool Init(const HumanFlashRequest& request);
    // Hold a frames, then fade over b; both 0 or less deletes the flash at once. A second end never
    // lengthens the first.
    void End(float holdFrames, float fadeFrames);
    // One frame step of t; false when the flash has died (the manager deletes it).
    bool Step(float t);
    // Draws the flash with the given colour (tint, 0) and blend preset.
    void Draw(const float colour[4], uint32_t blendPreset);

    float intensity = 0.0f;
    float hold = -1.0f;
    float fade = -1.0f;
    float elapsed = 0.0f;
    int32_t autoMode = 0;
    Human* human = nullptr;
    CHumanDraw* draw = nullptr;
    HumanFlashData data;
    EffectListLink<EffectHumanFlash> listLink{this};
    EffectList<HumanFlashHandle> handles;
};

class EffectHumanFlashMngr : public Singleton<EffectHumanFlashMngr>, public EffectUpdater {
public:
    EffectHumanFlashMngr() = default;
    ~EffectHumanFlashMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    UpdaterLink rimLink{this};     // draw group 7
    UpdaterLink secondLink{this};  // draw group 5
    EffectList<EffectHumanFlash> flashes;
};

class EffectHumanFlashEventPlayer : public EffectEventPlayer {
public:
    EffectHumanFlashEventPlayer() = default;
    ~EffectHumanFlashEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;
    void Update(const EffectEventParams& params) override;

    float holdTime = 0.0f;
    HumanFlashHandle handle;
};

