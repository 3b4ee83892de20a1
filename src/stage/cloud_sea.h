// The actions that give the cloud layers, the sky scattering and the sea a place in the frame: the cloud
// action (56) advances every cloud layer and draws the sky scattering and the layers in an opaque pass; the
// sea action (55) advances the sea and draws it in the depth-sorted pass, sorted by the depth it writes in
// pass 1. The effects create them on first use; the cloud action then stays until its parent goes, the sea
// action until its last sea gives back its use (or the stage action takes it with it).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/effect_updater.h"

constexpr int32_t kSeaActionId = 55;
constexpr int32_t kCloudActionId = 56;
constexpr uint32_t kCloudPassMask = 0x400;    // pass 10
constexpr int32_t kCloudOpaqueSortOrder = 2;
constexpr uint32_t kSeaPassMask = 0x1002;     // pass 1 (sort depth) and pass 12 (drawn)
constexpr int32_t kSeaDepthPass = 1;

class CActEffectCloud : public Singleton<CActEffectCloud>, public CActionBase {
public:
    CActEffectCloud(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActEffectCloud() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
};

class CActEffectSea : public Singleton<CActEffectSea>, public CActionBase {
public:
    CActEffectSea(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActEffectSea() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    int32_t UseCount() const { return m_useCount; }
    CDrawBase* DrawNode() const { return m_drawNode; }

private:
    friend CActEffectSea* AcquireSeaAction();
    friend void ReleaseSeaAction(CActEffectSea* action);
    int32_t m_useCount = 1;
    CDrawBase* m_drawNode = nullptr;
};

// 1 when the cloud action exists afterwards (made under action 1 when missing), else 0.
int32_t EnsureCloudAction();
// The sea action with one more use, made under the stage action when missing; null when it cannot be made
// or is being destroyed.
CActEffectSea* AcquireSeaAction();
// Gives back one use taken by AcquireSeaAction; the last one destroys the action at once. Nothing for an
// action that is no longer the live one.
void ReleaseSeaAction(CActEffectSea* action);
