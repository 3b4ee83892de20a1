#include "src/action/action_encount_preload.h"

#include <cstring>
#include <initializer_list>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/entity/entity.h"
#include "src/file/file_player_pos.h"
#include "src/fighter/fighter.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/motion/motion_manager.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_partner.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/motion/human_motion.h"
#include "src/wanderer/action_wanderer_manager.h"

namespace {
namespace encount_preload {

constexpr int32_t kStringDisposition = 3;
constexpr int32_t kStringCameraScene = 4;
constexpr int32_t kParamCaption = 7;
// The banners of two special groups play their caption in the value-100 form.
constexpr const char* kWideCaptionBanners[] = {"2d_mn_bc_han_varnel_bc", "2d_mn_bc_cea_kuroaku_bc"};
constexpr int32_t kWideCaptionValue = 100;
// The motion archives an encounter scenario brings in: the field fight's, the staged fight's and the story's.
constexpr std::initializer_list<int32_t> kEncounterArchives = {25, 5, 22};

const char* ScenarioText(int32_t parameter) {
    const CScenarioManager* m = g_pScenarioManager;
    return m != nullptr ? m->GetScenarioParamText(m->GetCurrentScenario(), parameter, 0) : nullptr;
}
bool NamedScene(const char* scene) { return scene != nullptr && std::strcmp(scene, "rnd") != 0; }

template <typename T>
T* Live(int32_t id) {
    return dynamic_cast<T*>(GetActionById(id));
}

// The battle caption of an encounter: a street encounter shows the banner of the engaged group (its caption
// record's text, when the records name one, over the banner's picture); any other shows the caption record
// its scenario names with the mode beside it.
void ShowEncounterCaption(CActionStartCaption* caption) {
    if (IsStreetEncounterScenario()) {
        auto* encounters = Live<CActionRandomEncount>(kRandomEncountActionId);
        const char* banner = encounters != nullptr ? encounters->GetEngagedBanner() : nullptr;
        if (banner == nullptr || banner[0] == '\0') return;
        int32_t value = 0;
        for (const char* wide : kWideCaptionBanners)
            if (std::strcmp(banner, wide) == 0) value = kWideCaptionValue;
        caption->ShowByName(FindCaptionText(0, banner), banner, value);
        return;
    }
    const CScenarioManager* m = g_pScenarioManager;
    if (m == nullptr) return;
    const int32_t id = m->GetCurrentScenarioParamInt(kParamCaption, 0);
    if (id == -1) return;
    caption->ShowById(uint32_t(id), m->GetCurrentScenarioParamInt(kParamCaption, 1));
}

// The talk that created the preload: its text is taken off the screen (0) while the scene loads and
// given back (1) when the preload ends.
void SetTalkShown(int32_t shown) {
    if (CMsgPlay* talk = GetCurrentMsgPlay()) {
        talk->active = shown;
        talk->SetSuspended(shown);
    }
}

}  // namespace encount_preload
}  // namespace

CActionEncountPreload::CActionEncountPreload(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    encount_preload::SetTalkShown(0);
}

CActionEncountPreload::~CActionEncountPreload() {
    using namespace encount_preload;
    SetTalkShown(1);
    // A motion-camera preload that the encounter's end has finished, and the motion camera it fed, leave
    // together with this preload rather than at the next frame.
    auto* preload = Live<CActionPreloadMotionCam>(kPreloadMotionCamId);
    if (preload == nullptr || preload->IsReleasing() == 0) return;
    if (CActionBase* motion = GetActionById(kPreBtlCamHeldId)) motion->DestroyNow();
    preload->DestroyNow();
}

bool CActionEncountPreload::IsReady() const {
    using namespace encount_preload;
    // A battle caption whose layouts are still loading holds the scene back.
    if (const CActionStartCaption* caption = FindStartCaption(); caption != nullptr && caption->IsLoading()) return false;
    if (CheckCharaGameDataFlags() == 0) return true;
    if (auto* motions = Live<MotionManager>(kMotionManagerActionId); motions != nullptr && !motions->IsIdle()) return false;
    // The partner the player talks with must have his motion in memory before the scene can take him over.
    if (auto* partner = dynamic_cast<Human*>(FindTalkEntity()); partner != nullptr && partner->m_humanDraw != nullptr &&
                                                                 partner->m_motion != nullptr && !partner->m_motion->IsMotionReady())
        return false;
    if (auto* preload = Live<CActionPreloadMotionCam>(kPreloadMotionCamId); preload != nullptr && preload->IsReady() == 0)
        return false;
    return true;
}

void CActionEncountPreload::SetUpSceneCamera() {
    // A scripted scene opens on its scenario's camera entry (a player_pos entry, named by entry 0 of the
    // scenario's parameter 0; -1 for none): when the entry's second point is switched on, the free camera
    // looks from that second point at the entry's position.
    const CScenarioManager* m = g_pScenarioManager;
    if (m == nullptr || m->GetCurrentParamArg(35, 0) != 1) return;
    const int32_t index = m->GetCurrentParamArg(0, 0);
    const PlayerPosEntry* entry = index != -1 ? m->GetPlayerPos(index) : nullptr;
    if (entry == nullptr || entry->useSecond == 0) return;
    CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->FindFreeCamera() : nullptr;
    if (camera == nullptr) return;
    // The setters take whole vectors: the points go over as points (w 0), not with the words that follow them.
    const float eye[4] = {entry->second[0], entry->second[1], entry->second[2], 0.0f};
    const float lookAt[4] = {entry->position[0], entry->position[1], entry->position[2], 0.0f};
    camera->SetEye(eye);
    camera->SetTarget(lookAt);
}

void CActionEncountPreload::SetUpCamera() {
    using namespace encount_preload;
    if (mode == 0) {
        SetUpSceneCamera();
        return;
    }
    if (mode != 1 || CheckCharaGameDataFlags() == 0) return;
    auto* preload = Live<CActionPreloadMotionCam>(kPreloadMotionCamId);
    auto* motion = Live<CActionPreBtlCamMotion>(kPreBtlCamHeldId);
    if (preload != nullptr && preload->IsReady() != 0) {
        if (motion == nullptr) return;
        const char* scene = ScenarioText(kStringCameraScene);
        // "a_" and at least one more character names a camera scene placed in world coordinates; anything
        // else starts at the player.
        if (scene != nullptr && std::strlen(scene) > 2 && std::strncmp(scene, "a_", 2) == 0) {
            motion->LockPlacement();
        } else {
            float position[4];
            GetPlayerPosition(position);
            motion->SetPlacement(position, GetPlayerFacing());
        }
        // The camera motion is switched to and held on its first frame until the opening plays.
        motion->StartFromPreload();
        motion->Start();
        motion->Pause();
        return;
    }
    CreateAction(kPreBtlCamConnectId, GetActionById(0));
}

void CActionEncountPreload::Update() {
    using namespace encount_preload;
    if ((state & kEncountPreloadReady) == 0) {
        if (!IsReady()) return;
        state |= kEncountPreloadReady;
        setupFrames = 1;
    }
    if (setupFrames > 0) {
        SetUpCamera();
        --setupFrames;
        return;
    }
    if (Fighter* player = GetPlayerFighter(); player != nullptr && mode == 1) {
        const int32_t c = CheckCharaGameDataFlags() != 0 ? 1 : (IsMissionFlagBit30() == 0 ? 1 : 0);
        // A street fight keeps the player moving as he is; any other scene brings him back to standing.
        if (IsStreetEncounterScenario() && c == 1)
            player->ResetMoveset();
        else
            player->RequestNeutralMode4(c);
    }
    // A scene with a camera scene of its own plays without passers-by.
    if (g_pScenarioManager != nullptr && g_pScenarioManager->GetCurrentScenarioParamInt(35, 0) == 1 &&
        NamedScene(ScenarioText(kStringCameraScene))) {
        if (auto* wanderers = Live<CActionWandererManager>(kWandererManagerActionId)) wanderers->SetAllActive(0);
    }
    state &= ~kEncountPreloadReady;
    if (g_pScenarioManager != nullptr) g_pScenarioManager->StartCurrentScenario(mode);
    Kill();
}

void EncounterScenarioStartHook() {
    using namespace encount_preload;
    if (IsMissionFlagBit30() != 0) return;
    if (auto* dispose = Live<CActionDisposeManager>(kDisposeManagerActionId))
        dispose->PreloadDisposition(ScenarioText(kStringDisposition), IsStreetEncounterScenario() ? 1 : 0);
    if (CActionStartCaption* caption = FindStartCaption()) ShowEncounterCaption(caption);
    if (CheckCharaGameDataFlags() != 0) {
        if (auto* motions = Live<MotionManager>(kMotionManagerActionId)) motions->RequestModeArchives(1);
        if (NamedScene(ScenarioText(kStringCameraScene))) {
            CActionBase* root = GetActionById(0);
            if (GetActionById(kPreBtlCamHeldId) == nullptr) CreateAction(kPreBtlCamHeldId, root);
            if (GetActionById(kPreloadMotionCamId) == nullptr) CreateAction(kPreloadMotionCamId, root);
        }
    }
    // A street encounter clears the street: the placed passers-by fade out, the walkers look on.
    if (IsStreetEncounterScenario()) {
        if (auto* wanderers = Live<CActionWandererManager>(kWandererManagerActionId)) wanderers->FadeOutPlaced();
    }
}

void EncounterScenarioEndHook() {
    using namespace encount_preload;
    if (auto* dispose = Live<CActionDisposeManager>(kDisposeManagerActionId)) dispose->ReleasePending();
    if (CActionStartCaption* caption = FindStartCaption()) caption->Hide();
    if (CheckCharaGameDataFlags() != 0) {
        if (auto* motions = Live<MotionManager>(kMotionManagerActionId)) motions->ReleaseArchives(kEncounterArchives);
        if (CActionBase* motion = GetActionById(kPreBtlCamHeldId)) motion->Kill();
    }
    if (auto* preload = Live<CActionPreloadMotionCam>(kPreloadMotionCamId)) preload->RequestRelease();
    if (g_pScenarioManager != nullptr) g_pScenarioManager->SetCurrentScenario(-1);
}
