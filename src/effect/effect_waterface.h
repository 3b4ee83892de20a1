// The water-surface effect: the masks that particles draw into the 3-D work target in passes 16 and 17 and
// the water surface that reads them. Minimal for now: one instance made with the ripple manager, which keeps
// the flag, the mask steps and the ripple manager's notice; the flag's clear of the bound target is real.
#pragma once

#include <cstdint>

#include "engine/gs/target_packets.h"

class EffectWaterface {
public:
    // Before pass 16 (mask 0) or 17 (mask 1): a set flag clears the bound target's colour to 0; the
    // mask-drawn flag starts again.
    void SetMaskFlag(int32_t flag) {
        maskFlag = flag;
        maskDrawn = 0;
        if (flag != 0) vqd::gs_clear(1, 0);
    }
    // After pass 16 (index 0) or 17 (index 1).
    void MaskStep(int32_t index) {
        if (index == 0 || index == 1) ++maskSteps[index];
    }
    // The ripple manager is going away.
    void OnRippleManagerDestroyed() { ++rippleNotices; }

    int32_t maskFlag = 0;
    int32_t maskDrawn = 0;
    uint32_t maskSteps[2] = {};
    uint32_t rippleNotices = 0;
};

inline EffectWaterface*& EffectWaterfaceSlot() {
    static EffectWaterface* instance = nullptr;
    return instance;
}
inline EffectWaterface* GetWaterfaceEffect() { return EffectWaterfaceSlot(); }
// Made when the ripple manager is made, unless it exists.
inline EffectWaterface* CreateWaterfaceEffect() {
    if (EffectWaterfaceSlot() == nullptr) EffectWaterfaceSlot() = new EffectWaterface;
    return EffectWaterfaceSlot();
}
inline void DestroyWaterfaceEffect() {
    delete EffectWaterfaceSlot();
    EffectWaterfaceSlot() = nullptr;
}

// ---- the water-surface splash particles: a generator per human, stepped by their manager (update group 2,
// no draw groups). Minimal for now (weather and environment effects: the water-surface splashes): the
// generator keeps its started flag and its link; nothing is sampled or emitted.
#include "src/effect/effect_updater.h"

class Human;

class EffectWaterfacePtcTypes {
public:
    virtual ~EffectWaterfacePtcTypes() = default;
};

struct EffectWaterfacePtcGen {
    Human* owner = nullptr;
    int32_t started = 0;
    EffectListLink<EffectWaterfacePtcGen> link{this};
};

// What a water face answers at a position: status 0 on the sea, 3 no status from the face (the ground
// material decides), 4 no water here; the water plane (n, w) there; and the lift added to every splash.
constexpr int32_t kWaterfaceOnSea = 0;
constexpr int32_t kWaterfaceNoStatus = 3;
constexpr int32_t kWaterfaceNoWater = 4;
struct WaterfaceAnswer {
    int32_t status = kWaterfaceNoStatus;
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float lift[4] = {};
};

class EffectWaterfacePtcMngr : public Singleton<EffectWaterfacePtcMngr>,
                               public EffectWaterfacePtcTypes,
                               public EffectUpdater {
public:
    // A water surface. All faces form one program-wide list, newest first; only the first is asked. A face
    // leaves the list when destroyed.
    class Waterface {
    public:
        Waterface() = default;
        virtual ~Waterface() { Unlink(); }
        Waterface(const Waterface&) = delete;
        Waterface& operator=(const Waterface&) = delete;
        virtual void Query(WaterfaceAnswer* out, const float* position) = 0;
        void Unlink() { link.unlink(); }
        otl::link<Waterface> link{this};
    };

    static constexpr int32_t kUpdateGroup = 2;
    ~EffectWaterfacePtcMngr() override {
        while (EffectWaterfacePtcGen* g = generators.next_owner()) g->link.unlink();
    }
    int32_t IsActive() override { return generators.empty() ? 0 : 1; }
    EffectList<EffectWaterfacePtcGen> generators;
};

// A generator for the human linked into the manager (made on demand); null when either cannot be had.
EffectWaterfacePtcGen* CreateWaterfacePtcGen(Human* human);

// Pushes a face at the front of the water-face list.
void LinkWaterface(EffectWaterfacePtcMngr::Waterface* face);
// The front face: the sea's while a sea exists, else the stage's (whose answer is the stage water level).
EffectWaterfacePtcMngr::Waterface* GetFirstWaterface();
