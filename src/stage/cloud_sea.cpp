#include "src/stage/cloud_sea.h"

#include "src/action/action_manager.h"
#include "src/effect/effect_cloud.h"
#include "src/effect/effect_sea.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace cloud_sea {

constexpr int32_t kCloudParentId = 1;

}  // namespace cloud_sea
}  // namespace

// ---- cloud action

CActEffectCloud::CActEffectCloud(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    Instance() = this;
}

CActEffectCloud::~CActEffectCloud() {
    if (Instance() == this) Instance() = nullptr;
}

void CActEffectCloud::Update() { EffectCloud::UpdateAll(); }

void CActEffectCloud::Draw() {
    EffectSkyScatter::DrawInstance();
    EffectCloud::DrawAll();
}

void CActEffectCloud::CreateDrawNode() {
    auto* node = new CDrawBase(this, nullptr, kCloudPassMask, 1);
    node->m_sortKeyOpaque = kCloudOpaqueSortOrder;
}

int32_t EnsureCloudAction() {
    // Without an action manager nothing could own the action.
    if (CActEffectCloud::Instance() == nullptr && g_pActionManager != nullptr)
        CreateAction(kCloudActionId, GetActionById(cloud_sea::kCloudParentId));
    return CActEffectCloud::Instance() != nullptr ? 1 : 0;
}

// ---- sea action

CActEffectSea::CActEffectSea(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    Instance() = this;
}

CActEffectSea::~CActEffectSea() {
    m_useCount = 0;
    // A sea still holding this action (its parent went first) must not give a use back to it later.
    if (EffectSea* sea = EffectSea::Instance(); sea != nullptr && sea->m_action == this) sea->m_action = nullptr;
    if (Instance() == this) Instance() = nullptr;
}

void CActEffectSea::Update() {
    if (EffectSea* sea = EffectSea::Instance()) sea->Update();
}

void CActEffectSea::CreateDrawNode() {
    m_drawNode = new CDrawBase(this, nullptr, kSeaPassMask, 1);
    m_drawNode->m_cameraDepth[0] = 0.0f;
}

void CActEffectSea::Draw() {
    EffectSea* sea = EffectSea::Instance();
    if (sea == nullptr) return;
    const int32_t pass = SceneCameras.currentPass;
    if (pass == kSeaDepthPass) {
        // The depth by which the sorted pass places the sea among the translucent draws.
        if (m_drawNode != nullptr) {
            const int32_t camera = kScenePassTable[kSeaDepthPass].camera;
            m_drawNode->m_cameraDepth[0] =
                -sea->GetViewDistance(reinterpret_cast<const float(*)[4]>(SceneCameras.view[camera]),
                                      reinterpret_cast<const float(*)[4]>(SceneCameras.projection[camera]));
        }
        return;
    }
    sea->RenderScene();
}

CActEffectSea* AcquireSeaAction() {
    if (CActEffectSea* sea = CActEffectSea::Instance()) {
        // An action on its way out (count 0, or killed and waiting for its deletion) is not handed out.
        if (sea->m_useCount == 0 || (sea->GetFlags() & kActionFlagKilled) != 0) return nullptr;
        ++sea->m_useCount;
        return sea;
    }
    if (g_pActionManager == nullptr) return nullptr;
    CreateAction(kSeaActionId, GetActionById(kStageActionId));
    return CActEffectSea::Instance();
}

void ReleaseSeaAction(CActEffectSea* action) {
    // Only the live action counts uses; one already gone (or replaced) has nothing to give back.
    if (action == nullptr || action != CActEffectSea::Instance() || action->m_useCount <= 0) return;
    // The last use takes the action down at once, so that the next sea makes a new one instead of finding
    // one that is on its way out.
    if (--action->m_useCount == 0) action->DestroyNow();
}
