// Light flashes: particle light elements that carry the flash flag show a soft coloured glow at the particle
// instance instead of lighting the scene. Each flash fades out linearly over its life and is drawn into the
// flash target from a copy of the scene. The caller keeps a weak handle per light element, which reads null
// once the flash has died.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"

class EffectFlash;

// What a particle instance passes for one light element.
struct FlashRequest {
    float life = 0.0f;  // frames
    float size = 0.0f;  // world units
    float position[4] = {0, 0, 0, 1};
    float colour[4] = {};
};

// The caller's weak handle on a flash. Tying it to a flash unties it from the one it held; the handle unties
// itself when it goes.
class FlashHandle {
public:
    FlashHandle() = default;
    ~FlashHandle() { Untie(); }
    FlashHandle(const FlashHandle&) = delete;
    FlashHandle& operator=(const FlashHandle&) = delete;

    EffectFlash* Get() const { return flash; }
    void TieTo(EffectFlash* f);
    void Untie();

    EffectFlash* flash = nullptr;
    EffectListLink<FlashHandle> link{this};
};

class EffectFlash {
public:
    EffectFlash() = default;
    // Clears every handle on it, then leaves the manager's list.
    ~EffectFlash();
    EffectFlash(const EffectFlash&) = delete;
    EffectFlash& operator=(const EffectFlash&) = delete;

    // Ages the flash by t frames; false once it has died.
    bool Update(float t);

    float life = 0.0f;
    float size = 0.0f;
    float position[4] = {0, 0, 0, 1};
    float colour[4] = {};
    EffectListLink<EffectFlash> listLink{this};
    EffectList<FlashHandle> handles;
};

class EffectFlashMngr : public Singleton<EffectFlashMngr>, public EffectUpdater {
public:
    EffectFlashMngr() = default;
    // Destroys every flash still in the list.
    ~EffectFlashMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    // Makes a flash from the request and ties the handle to it, creating the manager on demand; null (the
    // handle untouched) when the manager or the flash cannot be had, or when the request could never show or
    // end: a size that is not above 0, or a life that is not above 0 or not finite.
    static EffectFlash* AddFlash(FlashHandle* handle, const FlashRequest& request);

    UpdaterLink drawLink{this};
    EffectList<EffectFlash> flashes;
};

// The flash of one light element as the particle instance describes it: life |intensity / fade rate|, the
// element's size, the instance position and the colour bytes / 255 times the intensity.
EffectFlash* AddLightElementFlash(FlashHandle* handle, float intensity, float fadeRate, float size,
                                  const float position[3], const uint8_t colourBytes[4]);

constexpr int32_t kFlashTarget = 12;
constexpr int32_t kFlashSceneCopyTarget = 11;
constexpr int32_t kFlashDepthTarget = 3;
