#include "src/msg/msg_shop_craft_production.h"

#include "engine/base/heap.h"
#include "engine/gs/transform_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/menu/item_get_window.h"
#include "src/msg/msg_shop_arms.h"
#include "src/msg/msg_shop_craft_record.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace craft_production {

struct Flight {
    float eyeFrom[3], eyeTo[3], targetFrom[3], targetTo[3];
};
constexpr Flight kFlights[2] = {
    {{6.055f, 2.385f, -0.133f}, {7.122f, 2.165f, -0.188f}, {8.206f, -0.489f, -2.305f}, {8.206f, -0.489f, -2.305f}},
    {{7.758f, 2.160f, 7.777f}, {8.156f, 2.127f, 7.777f}, {11.084f, 1.885f, 7.772f}, {11.083f, 1.885f, 7.756f}},
};
constexpr float kFlightSeconds[2] = {6.0f, 3.0f};
constexpr float kSecondFlightStateSeconds = 4.0f;

float FramesPerSecond() { return 60.0f * g_FrameRateRatio; }

CActionCameraManager* Cameras() { return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)); }

}  // namespace craft_production
}  // namespace

CraftFlightPose CraftFlight(int32_t flight, float fraction) {
    const craft_production::Flight& f = craft_production::kFlights[flight == 2 ? 1 : 0];
    const float t = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    CraftFlightPose pose{};
    for (int i = 0; i < 3; ++i) {
        pose.eye[i] = f.eyeFrom[i] + (f.eyeTo[i] - f.eyeFrom[i]) * t;
        pose.target[i] = f.targetFrom[i] + (f.targetTo[i] - f.targetFrom[i]) * t;
    }
    return pose;
}

CMsgBlacksmithCamera::CMsgBlacksmithCamera() {
    m_kind = kCameraKindTalk;
    for (int i = 0; i < 4; ++i) {
        storedEye[i] = m_eye[i];
        storedTarget[i] = m_target[i];
    }
}

void CMsgBlacksmithCamera::Update() {
    for (int i = 0; i < 4; ++i) {
        m_eye[i] = storedEye[i];
        m_target[i] = storedTarget[i];
    }
    vqd::gs_set_view_look_at(m_eye, m_target, m_up);
    vqd::gs_set_perspective(GetFovAngle16(), m_near, m_far, kCameraViewAspect);
    // The camera keeps the matrices it set.
    CCameraBase::UpdateView();
}

CMsgBlacksmithProduction::CMsgBlacksmithProduction(int32_t kindArg, uint16_t itemArg, uint16_t productArg)
    : kind(kindArg), item(itemArg), product(productArg) {
    if (kind == kProductionCraftedGoods || kind == kProductionCraftedWeapon) RecordItemCrafted(product);
    ScreenFadeStart(60, 1.0f, 0xFFFF);
    ScreenFadeSetColor(0, 0, 0, 0);
    COwnedSIXAXISListener::Attach(&m_listener, 0, 6);
}

CMsgBlacksmithProduction::~CMsgBlacksmithProduction() {
    COwnedSIXAXISListener::Release(&m_listener);
    if (CActionBase* window = GetActionById(kItemGetWindowActionId)) window->DestroyNow();
    if (cameraId >= 0)
        if (CActionCameraManager* cameras = craft_production::Cameras()) cameras->RequestRemove(cameraId, 0, 0);
    if (sound >= 0) snd_cue::Stop(m_soundHandle, 1);
    ScreenFadeStart(60, 0.0f, 0xFFFF);
}

void CMsgBlacksmithProduction::PlaceCamera(int32_t flight, float seconds) {
    CActionCameraManager* cameras = craft_production::Cameras();
    auto* camera = cameras != nullptr && cameraId >= 0 ? dynamic_cast<CMsgBlacksmithCamera*>(cameras->FindCamera(cameraId))
                                                       : nullptr;
    if (camera == nullptr) return;
    const CraftFlightPose pose = CraftFlight(flight, timer / (seconds * craft_production::FramesPerSecond()));
    for (int i = 0; i < 4; ++i) {
        camera->storedEye[i] = pose.eye[i];
        camera->storedTarget[i] = pose.target[i];
    }
}

void OpenItemGetWindow(uint16_t item, const char* caption) {
    g_LastItemGetWindowRequest = ItemGetWindowRequest{item, caption != nullptr ? caption : ""};
    ++g_ItemGetWindowRequests;
    auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    if (window == nullptr) window = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowActionId, nullptr));
    if (window == nullptr) return;
    if (caption == nullptr || caption[0] == '\0') window->Open(item, 1, 0, 0);
    else window->OpenWithCaption(item, caption);
}

void CMsgBlacksmithProduction::OpenResultWindow() {
    if (kind == kProductionRepaired) OpenItemGetWindow(product, GetMsgShopText(kShopTextRepaired));
    else if (kind == kProductionReloaded) OpenItemGetWindow(product, GetMsgShopText(kShopTextReloaded));
    else OpenItemGetWindow(product, nullptr);
}

void CMsgBlacksmithProduction::Update() {
    timer += 1.0f;
    const int32_t confirmBit = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 0;
    const bool confirm = m_listener != nullptr && PadTestButtons(m_listener->GetInputState(), 1u << confirmBit) != 0;
    const float fps = craft_production::FramesPerSecond();
    switch (state) {
    case 0: {
        SetState(1);
        ++g_EntityChangeCounter;
        CActionCameraManager* cameras = craft_production::Cameras();
        if (cameras == nullptr) break;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* camera = new CMsgBlacksmithCamera();
        vqd::heap_pop_category();
        camera->SetNameAndRegister("CMsgBlacksmithCamera");
        const uint32_t id = cameras->AddCamera(camera);
        if (id == kCameraIdFailure) {
            delete camera;  // refused: the scene plays without its camera
            break;
        }
        cameraId = int32_t(id);
        break;
    }
    case 1:
        PlaceCamera(1, craft_production::kFlightSeconds[0]);
        if (soundStarted == 0 && (sound < 0 || snd_cue::IsPlaying(&m_soundHandle) == 0) && ScreenFadeIsDone()) {
            snd_cue::Play(kProductionCue, &m_soundHandle, 16, 18);
            sound = 0;
            soundStarted = 1;
        }
        if (timer > craft_production::kFlightSeconds[0] * fps || confirm) {
            SetState(2);
            if (sound >= 0 && snd_cue::IsPlaying(&m_soundHandle) != 0) snd_cue::Stop(m_soundHandle, 1);
            sound = -1;
            OpenResultWindow();
        }
        break;
    case 2:
        PlaceCamera(2, craft_production::kFlightSeconds[1]);
        if (timer > craft_production::kSecondFlightStateSeconds * fps || confirm) SetState(3);
        break;
    default: break;
    }
}
