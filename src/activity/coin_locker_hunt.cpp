/*
 * Runs the coin-locker screen as a state machine in which a state asks for its successor through
 * m_nextState and the next Update takes it up. Entering takes over the camera, blocks talks, hides
 * the HUD and stops the wanderers; choosing a locker zooms in, opens the door and hands out the
 * item. The item goes to an inventory list, is offered to the item box, or returns to the locker,
 * and control comes back to choosing. The opened bits in the save data decide which doors count as
 * emptied. GiveBackHold undoes the takeover, on a normal exit and from the destructor alike.
 */
#include "src/activity/coin_locker_hunt.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/heap.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/action_pause.h"
#include "src/camera/camera_cliff.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/file/file_coin_locker.h"
#include "src/fighter/fighter.h"
#include "src/input_device_manager.h"
#include "src/item_inventory.h"
#include "src/menu/completion_record.h"
#include "src/menu/item_get_window.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop_windows.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/coin_locker_keys.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area_height.h"
#include "src/stage_parts/stage_parts_locker.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/action_wanderer_manager.h"

namespace coin_locker_hunt {

// The hunt also steps in modes 3 and 4 and holds still under a menu window's mode 12.
constexpr uint32_t kAddedModes = 0x18, kDroppedModes = 0x1000;
constexpr uint32_t kPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr int32_t kStageActionId = 7;
constexpr int32_t kMissionIndex = 1;
constexpr int32_t kWandererManagerId = 40;
constexpr int32_t kTalkWindowId = 75;
constexpr int32_t kItemGetWindowId = 162;
constexpr int32_t kCameraManagerId = 116;
constexpr uint32_t kModeStopsHunt = 12;
constexpr int32_t kEntrySteps = 5, kZoomSteps = 10;
constexpr int32_t kReadyFrames = 30, kDoorFrames = 60, kItemFrames = 120, kOfferFrames = 10;
constexpr int32_t kBagList = 0, kItemBoxList = 2, kValuablesList = 3;
constexpr uint32_t kItemKeepColumn = 22;
constexpr uint32_t kR1Button = 0x80;
constexpr int32_t kShopSendKind = 6;
// Talk-window commands.
constexpr int32_t kTalkOpen = 0, kTalkClose = 1, kTalkCloseForGood = 6;
constexpr float kZoomOffsetX = 0.75f;
constexpr int32_t kTextAlign = kFontAlignCentreX | kFontAlignCentreY;  // 18
constexpr int32_t kTextSize = 28;
constexpr float kTextDepth = 32768.0f;

// The states' texts come from the string table; these stand in while a table entry is empty.
constexpr const char* kChooseText =
    "開ける場所を選択して下さい。\n<Action:Button_R1@Adventure>で開錠済みのロッカーを確認できます。";
constexpr const char* kSentText = "アイテムボックスに物を送りました。";
constexpr const char* kBoxFullText = "アイテムボックスが一杯で送れませんでした。\n物をコインロッカーに戻します。";
constexpr const char* kReturnedText = "物をコインロッカーに戻しました。";

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }
CActionCameraManager* Cameras() { return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerId)); }
CActionMessage* TalkWindow() { return dynamic_cast<CActionMessage*>(GetActionById(kTalkWindowId)); }
CActionItemGetWindow* ItemWindow() { return dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowId)); }
// Take, the offer and the answer hold still while the select pause is in either of these two
// states, so their waits do not run down behind it.
bool SelectPauseUp() {
    auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    return select != nullptr && (select->m_state == 1 || select->m_state == 2);
}
// The weight is not clamped here; BlendCamera keeps its step counters within range so that w stays
// between 0 and 1.
void Lerp(float* out, const float* a, const float* b, float w) {
    for (int i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * w;
}

}  // namespace coin_locker_hunt

// ---- the two banks

void CActionCoinLockerHazuro::GetViewEye(float out[4]) const {
    out[0] = 1.274f, out[1] = 0.9f, out[2] = 19.329f, out[3] = 0.0f;
}
void CActionCoinLockerHazuro::GetViewTarget(float out[4]) const {
    out[0] = -0.332f, out[1] = 0.9f, out[2] = 19.329f, out[3] = 0.0f;
}
// Each bank has its own named counter, 55 here and 56 for the other. It goes up by one where a
// locker's opened bit is set, so a returned item is not counted.
void CActionCoinLockerHazuro::CountEmptied() { CScenarioState::AddNamedCounter(55, 1); }
void CActionCoinLockerPellun::GetViewEye(float out[4]) const {
    out[0] = 9.0f, out[1] = -8.25f, out[2] = 177.4f, out[3] = 0.0f;
}
void CActionCoinLockerPellun::GetViewTarget(float out[4]) const {
    out[0] = 4.5f, out[1] = -8.25f, out[2] = 177.4f, out[3] = 0.0f;
}
void CActionCoinLockerPellun::CountEmptied() { CScenarioState::AddNamedCounter(56, 1); }

// Only the any-bank id is resolved, by whether the player stands below the area height; another id
// passes through unchanged. Without a stage or a player the Hazuro bank is the fallback.
int32_t ChooseCoinLockerBank(int32_t id) {
    if (id != kCoinLockerAnyBankId) return id;
    const auto* stage = dynamic_cast<CActionStage*>(GetActionById(coin_locker_hunt::kStageActionId));
    Fighter* player = GetPlayerFighter();
    if (stage == nullptr || player == nullptr) return kCoinLockerHazuroActionId;
    EntityVec4 at{};
    player->GetPosition(&at);
    const float point[4] = {at.x, at.y, at.z, 0.0f};
    return IsBelowAreaHeight(stage, point) != 0 ? kCoinLockerPellunActionId : kCoinLockerHazuroActionId;
}

// A parent index outside the id table, or a missing action manager, gives a null parent, and the
// hunt is then requested without one.
CActionBase* CreateCoinLockerHunt(int32_t id, int32_t parentIndex) {
    CActionBase* parent = g_pActionManager != nullptr && parentIndex >= 0 && parentIndex < kActionIdTableSize
                              ? g_pActionManager->m_idTable[parentIndex]
                              : nullptr;
    return CreateAction(ChooseCoinLockerBank(id), parent);
}

// ---- the hunt

CActionCoinLockerBase::CActionCoinLockerBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace coin_locker_hunt;
    // Bit n of the mask stands for mode n: 0x18 is bits 3 and 4, and 0x1000 is bit 12.
    m_modeMask = (m_modeMask | kAddedModes) & ~kDroppedModes;
    m_listener = new CSIXAXISListener();
    char path[64];
    std::snprintf(path, sizeof(path), kCoinLockerTablePath, GetLanguageSuffix());
    // The table may not be loaded when the constructor ends; kLockerReady holds the hunt until
    // IsLoaded answers yes.
    m_table = new CFileCoinLocker(path, vqd::eHEAP_CATEGORY_INSTANCE, 0, 0);
    CActInputDeviceManager::AttachListener(0, m_listener, kListenerRow);
    if (CActionCameraManager* cameras = Cameras()) {
        // The push makes the camera come from the instance heap category and must be matched by
        // the pop, or later allocations would land there too.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* camera = new CCameraCoinLocker();
        vqd::heap_pop_category();
        camera->SetNameAndRegister(kCoinLockerCameraName);
        const uint32_t cameraId = cameras->AddCamera(camera);
        // A refused camera stays ours and is deleted at once. An accepted one is reached from then
        // on through its id, with -1 meaning there is none.
        if (cameraId == kCameraIdFailure) delete camera;
        else m_cameraId = int32_t(cameraId);
        // Records the view the entry blend starts from. The hunt's own camera is excluded, since
        // it has not been given a view yet; kLockerEnter samples again just before the switch.
        if (CCameraBase* current = cameras->GetCurrentCamera(); current != nullptr && current != camera) {
            std::copy(current->GetEye(), current->GetEye() + 4, m_startEye);
            std::copy(current->GetTarget(), current->GetTarget() + 4, m_startTarget);
            m_startFov = current->GetFovDegrees();
        }
    }
    // The slot and serial are kept beside the pointer so that HeldParent can later tell whether
    // this same parent still exists before it is resumed.
    if (CActionBase* parent = GetParent()) {
        parent->SetSuspended(1, 0);
        m_suspendedParent = parent;
        m_parentSlot = parent->GetId();
        m_parentSerial = parent->GetSerial();
    }
}

CActionCoinLockerBase::~CActionCoinLockerBase() {
    using namespace coin_locker_hunt;
    // The id is already -1 after a normal exit, because kLockerLeave has asked for the removal
    // itself; this covers a hunt destroyed before that.
    if (m_cameraId != -1)
        if (CActionCameraManager* cameras = Cameras()) cameras->RequestRemove(m_cameraId, 0, 0);
    if (CActionMessage* talk = TalkWindow(); talk != nullptr && talk->IsOpen() != 0) talk->Control(kTalkClose);
    // A hunt ended early (the stage unloading, a mission ending it) must not leave talks blocked, the HUD
    // hidden or its parent suspended.
    GiveBackHold(false);
    // The listener is detached before it is deleted, so the input device manager is not left with
    // a pointer to freed memory.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    delete m_table;
}

bool CActionCoinLockerBase::HasStage() const { return GetActionById(coin_locker_hunt::kStageActionId) != nullptr; }

// Eye and target differ only by 0.75 along x, so the zoomed camera looks straight down the
// negative x axis, the same direction as both banks' overall views.
void CActionCoinLockerBase::SetZoomPoint(const float point[4]) {
    for (int i = 0; i < 4; ++i) m_zoomEye[i] = m_zoomTarget[i] = point[i];
    m_zoomEye[0] += coin_locker_hunt::kZoomOffsetX;
}

void CActionCoinLockerBase::CreateDrawNode() { new CDrawBase(this, nullptr, coin_locker_hunt::kPassMask, 1); }

// Without save data a locker reads as unopened, and SetOpenedBit then changes nothing.
bool CActionCoinLockerBase::OpenedBit(int32_t locker) const {
    return g_pSaveData != nullptr && g_pSaveData->TestBit(locker) != 0;
}

void CActionCoinLockerBase::SetOpenedBit(int32_t locker, bool on) {
    if (g_pSaveData != nullptr) g_pSaveData->SetCoinLockerBit(locker, 1, on);
}

void CActionCoinLockerBase::OpenTalkWindow() {
    if (CActionMessage* talk = coin_locker_hunt::TalkWindow()) talk->Control(coin_locker_hunt::kTalkOpen);
}

void CActionCoinLockerBase::CloseTalkWindow(int32_t command) {
    if (CActionMessage* talk = coin_locker_hunt::TalkWindow()) talk->Control(command);
}

void CActionCoinLockerBase::CloseDoorOfLocker() {
    if (!HasStage()) return;
    LockerPlayDoorSound(0);
    LockerCloseDoor(GetDistrict(), LocalDoor());
}

// The opened bit takes precedence over the key flag, so an emptied locker shows no key even if the
// protagonist still has the flag. Doors with neither are left as they are.
void CActionCoinLockerBase::RefreshDoors() {
    const int32_t owner = GetCoinLockerKeyOwner();
    for (int32_t door = 0; door < kCoinLockerDoorsPerBank; ++door) {
        const int32_t locker = GetIndexBase() + door;
        if (OpenedBit(locker)) {
            LockerSetBlink(GetDistrict(), door);
            LockerHideKey(GetDistrict(), door);
        } else if (g_pSaveData != nullptr && g_pSaveData->TestProtagonistFlag(locker, owner) != 0) {
            LockerShowKey(GetDistrict(), door);
        }
    }
}

// Only starts the zoom; BlendCamera moves it one position per step. The zoom stays active at
// position 10, which holds the close view until FinishTake reverses the direction.
void CActionCoinLockerBase::FocusDoor() {
    float point[4];
    LockerGetKeyPoint(GetDistrict(), LocalDoor(), point);
    SetZoomPoint(point);
    m_zoomStep = 1;
    m_zoomActive = 1;
}

void CActionCoinLockerBase::FinishTake() {
    // While the opened lockers are on display, this door stays open with the others; otherwise it
    // shuts.
    if (m_showOpened == 0) CloseDoorOfLocker();
    m_zoomStep = -1;
    // The 60 frames are spent in kLockerBack and cover the zoom out, which needs ten steps from
    // the full close view.
    m_timer = coin_locker_hunt::kDoorFrames;
    m_nextState = kLockerBack;
}

// The pending state is applied first, then run, and the camera moves last, so a zoom started by a
// state takes its first step in the same frame. In mode 12 the early return freezes states, timers
// and camera together.
void CActionCoinLockerBase::Update() {
    // What the player holds stays out of the picture of the bank (both hands, every frame).
    if (Fighter* player = GetPlayerFighter()) player->FlagHeldObjectsSkipped(3);
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == coin_locker_hunt::kModeStopsHunt) return;
    // Zero means that nothing is pending, so state 0 cannot be requested this way.
    if (m_nextState != 0) {
        m_state = m_nextState;
        m_nextState = 0;
    }
    RunState();
    BlendCamera();
}

void CActionCoinLockerBase::BlendCamera() {
    using namespace coin_locker_hunt;
    CActionCameraManager* cameras = Cameras();
    CCameraBase* current = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    CCameraBase* own = cameras != nullptr && m_cameraId != -1 ? cameras->FindCamera(m_cameraId) : nullptr;
    float viewEye[4], viewTarget[4];
    GetViewEye(viewEye);
    GetViewTarget(viewTarget);
    if (m_entryBlend != 0) {
        // The view is written only once our own camera is the current one; until the switch has
        // happened another camera would be moved. The step advances either way.
        if (current != nullptr && current == own) {
            const float w = (m_entryStep / kEntrySteps) * (m_entryStep / kEntrySteps);
            float eye[4], target[4];
            Lerp(eye, m_startEye, viewEye, w);
            Lerp(target, m_startTarget, viewTarget, w);
            current->SetEye(eye);
            current->SetTarget(target);
            current->SetFovDegrees(m_startFov + (GetViewFov() - m_startFov) * w);
        }
        // Tested before the step is advanced, so the pose at step 5, with weight 1, is applied
        // before the blend ends.
        if (m_entryStep >= float(kEntrySteps)) m_entryBlend = 0;
        m_entryStep = std::min(float(kEntrySteps), std::max(0.0f, m_entryStep + 1.0f));
    } else if (m_zoomActive != 0) {
        if (current != nullptr) {
            const float w = (float(m_zoomPosition) / kZoomSteps) * (float(m_zoomPosition) / kZoomSteps);
            float eye[4], target[4];
            Lerp(eye, viewEye, m_zoomEye, w);
            Lerp(target, viewTarget, m_zoomTarget, w);
            current->SetEye(eye);
            current->SetTarget(target);
        }
        // Clamping lets the direction stay at 1 or -1 without overshooting. Returning to 0
        // switches the zoom off, while resting at 10 keeps it on.
        m_zoomPosition = std::min(kZoomSteps, std::max(0, m_zoomPosition + m_zoomStep));
        if (m_zoomPosition == 0) {
            m_zoomStep = 0;
            m_zoomActive = 0;
        }
    }
}

void CActionCoinLockerBase::RunState() {
    using namespace coin_locker_hunt;
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    const bool decide = pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    switch (m_state) {
        case kLockerEnter: {
            CActionCameraManager* cameras = Cameras();
            auto* own = cameras != nullptr && m_cameraId != -1
                            ? dynamic_cast<CCameraCoinLocker*>(cameras->FindCamera(m_cameraId))
                            : nullptr;
            // The start view is taken again because the game's camera may have moved since the
            // constructor. Giving our camera the same eye, target and angle keeps the picture from
            // jumping at the switch.
            if (CCameraBase* current = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr) {
                std::copy(current->GetEye(), current->GetEye() + 4, m_startEye);
                std::copy(current->GetTarget(), current->GetTarget() + 4, m_startTarget);
                m_startFov = current->GetFovDegrees();
                if (own != nullptr && own != current) {
                    own->SetEye(m_startEye);
                    own->SetTarget(m_startTarget);
                    own->SetFovAngle16(current->GetFovAngle16());
                }
            }
            if (own != nullptr) own->SetBlendParams(0.0f, 1.0f);
            if (cameras != nullptr && m_cameraId != -1) cameras->RequestSwitch(m_cameraId, 1, 0);
            m_entryBlend = 1;
            m_entryStep = 0.0f;
            // This block and the HUD hide below are each undone by one opposite call in
            // GiveBackHold. m_holdsGame records that they are owed, so they are given back exactly
            // once.
            AddTalkBlock(0);
            if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(1);
            m_holdsGame = true;
            // GiveBackHold uses these copies because it also runs from the base destructor, where
            // a derived bank's overrides can no longer be reached.
            m_heldDistrict = GetDistrict();
            m_heldIndexBase = GetIndexBase();
            if (auto* walkers = dynamic_cast<CActionWandererManager*>(GetActionById(kWandererManagerId)))
                walkers->SetAllActive(0);
            LockerSelect(GetDistrict(), LocalDoor());
            m_timer = kReadyFrames;
            m_nextState = kLockerReady;
            break;
        }
        case kLockerReady:
            // The 30-frame countdown begins only after the entry blend has ended and the table is
            // loaded, so a slow load adds to the wait instead of using it up.
            if (m_entryBlend != 0 || m_table == nullptr || !m_table->IsLoaded()) break;
            if (m_timer > 0) {
                --m_timer;
                break;
            }
            LockerClearSelection(GetDistrict());
            LockerSelect(GetDistrict(), LocalDoor());
            RefreshDoors();
            OpenTalkWindow();
            m_nextState = kLockerChoose;
            break;
        case kLockerChoose: Choose(); break;
        case kLockerOpen:
            // The door waits for the full zoom, but the timer runs from the start. The first step
            // here sees position 1 and the tenth sees 10, so the door starts on step 10 and has
            // about 50 of the 60 frames to swing.
            if (m_zoomPosition >= kZoomSteps && m_doorStarted == 0) {
                m_doorStarted = 1;
                if (HasStage()) {
                    LockerPlayDoorSound(1);
                    LockerOpenDoor(GetDistrict(), LocalDoor());
                }
            }
            if (m_timer > 0) --m_timer;
            if (m_timer > 0) break;
            // The item is looked up by locker number, not by door. The result stays in m_item for
            // Take and for the offer.
            m_item = m_table != nullptr ? m_table->GetItem(uint32_t(Locker())) : kCoinLockerNoItem;
            m_wait = kItemFrames;
            m_nextState = kLockerTake;
            if (auto* window = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowId, this)))
                window->Open(uint16_t(m_item), 0, 0, 0);
            break;
        case kLockerBack:
            if (m_timer > 0) --m_timer;
            if (m_timer > 0) break;
            if (CActionMessage* talk = TalkWindow(); talk != nullptr && talk->IsClosed() != 0) OpenTalkWindow();
            if (g_pSaveData != nullptr) {
                int32_t opened = 0;
                // All 100 lockers are counted on each return to choosing, including after a
                // returned item, so the unlock is requested again on later passes once the count
                // is reached.
                for (int32_t n = 0; n < 100; ++n) opened += OpenedBit(n) ? 1 : 0;
                if (opened >= kCoinLockerAchievementLockers) UnlockTrophy(kCoinLockerAchievement);
            }
            m_nextState = kLockerChoose;
            break;
        case kLockerTake: Take(); break;
        case kLockerOffer:
            if (CActionItemGetWindow* window = ItemWindow()) window->Kill();
            if (SelectPauseUp()) break;
            // The send window takes the locker's item as its incoming row, and is quiet at once: the player
            // may cancel it and keep the item in the locker.
            if (CCCC* talk = GetMsgConversation()) {
                // The table's item number is translated through its name into the id that the
                // inventory and the shop window use. If no id or no window results, the answer
                // state still runs and looks at the result slot.
                const uint16_t item = FindItemIdByName(GetItemName(uint16_t(m_item)));
                if (item != kItemIdNone && talk->OpenShop(kShopSendKind, item) != nullptr) SetShopWindowQuiet(1);
            }
            m_wait = kOfferFrames;
            m_nextState = kLockerAnswer;
            break;
        case kLockerAnswer: {
            if (SelectPauseUp()) break;
            // Ten steps pass before the result is looked at, and the mode test below keeps waiting
            // while a menu window holds the game in mode 12.
            if (m_wait > 0) {
                --m_wait;
                break;
            }
            if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == kModeStopsHunt) break;
            m_wait = kItemFrames;
            const CCCC* talk = GetMsgConversation();
            // A nonzero first result slot means that the item was sent. Zero, or no conversation
            // at all, counts as a refusal, and the door closes on the item.
            if (talk != nullptr && talk->resultSlots[0] != 0) {
                m_nextState = kLockerSent;
            } else {
                CloseDoorOfLocker();
                m_nextState = kLockerReturned;
            }
            OpenTalkWindow();
            break;
        }
        case kLockerSent:
            // The confirm button ends the message early; without it the text stays for 120 steps.
            // The opened bit is set only after that, and not when the answer arrives.
            if (!decide && --m_wait > 0) break;
            SetOpenedBit(Locker(), true);
            CountEmptied();
            FinishTake();
            break;
        case kLockerReturned:
            if (!decide && --m_wait > 0) break;
            // Takes back what Choose did when the door was picked: the blink goes and the key
            // shows again, so the locker can be chosen once more.
            LockerClearBlink(GetDistrict(), LocalDoor());
            LockerShowKey(GetDistrict(), LocalDoor());
            // The key stays with the player; the locker counts as unopened.
            SetOpenedBit(Locker(), false);
            // Cleared only when the message is over, since StateText reads it in this state to
            // pick between the two texts.
            m_boxFull = false;
            FinishTake();
            break;
        case kLockerLeave:
            CloseTalkWindow(kTalkCloseForGood);
            if (m_cameraId != -1) {
                if (CActionCameraManager* cameras = Cameras()) {
                    // The switch back has to be requested while our camera can still be found,
                    // because it holds the id of the previous one; the removal follows.
                    if (CCameraBase* own = cameras->FindCamera(m_cameraId))
                        cameras->RequestSwitch(own->GetPreviousCameraId(), 1, 0);
                    cameras->RequestRemove(m_cameraId, 0, 0);
                }
                // Keeps the destructor from asking for the same removal again, and BlendCamera
                // from looking the camera up.
                m_cameraId = -1;
            }
            m_nextState = kLockerEnd;
            break;
        case kLockerEnd:
            GiveBackHold(true);
            m_nextState = 1;
            Kill();
            break;
        default: break;
    }
}

CActionBase* CActionCoinLockerBase::HeldParent() const {
    if (m_suspendedParent == nullptr) return nullptr;
    if (CActionBase* parent = GetParent(); parent == m_suspendedParent) return parent;
    // Unlinked (being destroyed): the parent counts only while its slot still holds it, alive.
    CActionBase* slot = GetActionById(m_parentSlot);
    // Comparing the address alone is not enough, since a new action could sit in the same slot at
    // the same address. The serial tells the two apart.
    return slot == m_suspendedParent && slot->GetSerial() == m_parentSerial ? slot : nullptr;
}

// Can be called twice without harm, as happens when kLockerEnd is followed by the destructor: the
// first call clears both m_holdsGame and m_suspendedParent. The leaving flag only decides whether
// the closing sound may play.
void CActionCoinLockerBase::GiveBackHold(bool leaving) {
    using namespace coin_locker_hunt;
    if (m_holdsGame) {
        m_holdsGame = false;
        AddTalkBlock(1);
        if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(0);
        if (auto* walkers = dynamic_cast<CActionWandererManager*>(GetActionById(kWandererManagerId)))
            walkers->SetAllActive(1);
        bool closed = false;
        const bool stage = CActionCoinLockerBase::HasStage();  // not the override: the destructor calls this too
        for (int32_t door = 0; door < kCoinLockerDoorsPerBank; ++door) {
            // Only doors that report a change count, so the sound below plays once for the whole
            // bank, and not at all if none was standing open.
            if (stage && OpenedBit(m_heldIndexBase + door) && LockerCloseDoor(m_heldDistrict, door) != 0)
                closed = true;
            LockerHideKey(m_heldDistrict, door);
        }
        if (leaving && closed && m_showOpened != 0) LockerPlayDoorSound(0);
        LockerClearSelection(m_heldDistrict);
    }
    // Outside the m_holdsGame block on purpose: the constructor suspends the parent before
    // kLockerEnter takes the rest, so a hunt destroyed in between still has to resume it.
    if (CActionBase* parent = HeldParent()) parent->SetSuspended(0, 0);
    m_suspendedParent = nullptr;
}

void CActionCoinLockerBase::Choose() {
    using namespace coin_locker_hunt;
    if (g_pSaveData != nullptr) {
        bool all = true;
        // Stops at the first unopened locker; the completion is recorded only when all 100 bits
        // are set.
        for (int32_t n = 0; n < 100 && all; ++n) all = OpenedBit(n);
        if (all) RecordCompletionUnlock(kCoinLockerCompletionId);
    }
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    const auto repeat = [pad](uint32_t mask) { return pad != nullptr && pad->GetRepeat(mask, 30, 2) != 0; };
    const bool decide = pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    const bool cancel = pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    // One input is handled per step, in the order confirm, cancel, left, right, up, down, R1, so
    // confirm wins if several arrive together.
    if (decide) {
        LockerHideKey(GetDistrict(), LocalDoor());
        const int32_t locker = Locker();
        // The protagonist must have this locker's key and the locker must be unopened. Otherwise
        // the press has no sound and no change of state.
        if (g_pSaveData != nullptr && g_pSaveData->TestProtagonistFlag(locker, GetCoinLockerKeyOwner()) != 0 &&
            !OpenedBit(locker)) {
            Cue(0x10003);
            m_timer = kDoorFrames;
            if (CActionMessage* talk = TalkWindow(); talk != nullptr && talk->IsOpen() != 0) talk->Control(kTalkClose);
            FocusDoor();
            LockerSetBlink(GetDistrict(), LocalDoor());
            m_doorStarted = 0;
            m_nextState = kLockerOpen;
        }
    } else if (cancel) {
        Cue(0x10000);
        m_nextState = kLockerLeave;
    } else if (repeat(kPadMenuLeft)) {
        // Adding 9 modulo 10 steps one column left and wraps, so 0 goes to 9 without a negative
        // remainder. Adding 4 modulo 5 does the same for the rows.
        m_column = (m_column + 9) % 10;
        Cue(0x10001);
    } else if (repeat(kPadMenuRight)) {
        m_column = (m_column + 1) % 10;
        Cue(0x10001);
    } else if (repeat(kPadMenuUp)) {
        m_row = (m_row + 4) % 5;
        Cue(0x10001);
    } else if (repeat(kPadMenuDown)) {
        m_row = (m_row + 1) % 5;
        Cue(0x10001);
    } else if (pad != nullptr && (pad->pressed & kR1Button) != 0) {
        // The flags gather the result over the whole bank, so one sound plays however many doors
        // move. Doors that are not yet emptied are skipped.
        bool opened = false, closed = false;
        if (HasStage())
            for (int32_t door = 0; door < kCoinLockerDoorsPerBank; ++door) {
                if (!OpenedBit(GetIndexBase() + door)) continue;
                if (m_showOpened != 0) closed |= LockerCloseDoor(GetDistrict(), door) != 0;
                else opened |= LockerOpenDoor(GetDistrict(), door) != 0;
            }
        if (opened) LockerPlayDoorSound(1);
        else if (closed) LockerPlayDoorSound(0);
        // Flips even when no door moved, so with nothing emptied yet R1 changes the display mode
        // silently.
        m_showOpened = m_showOpened != 0 ? 0 : 1;
    }
    LockerClearSelection(GetDistrict());
    LockerSelect(GetDistrict(), LocalDoor());
}

// Runs once the item window has had its time, and decides where the item ends up. The valuables
// and bag paths finish here; a full bag leads to the offer, or straight back into the locker when
// the box is full too.
void CActionCoinLockerBase::Take() {
    using namespace coin_locker_hunt;
    if (SelectPauseUp()) return;
    // With m_wait at 120 the first 119 steps return and the 120th goes on. A count that is already
    // 0 passes straight through.
    if (m_wait > 0 && --m_wait > 0) return;
    if (CActionItemGetWindow* window = ItemWindow()) window->Close();
    const int32_t locker = Locker();
    const uint16_t n = FindItemIdByName(GetItemName(uint16_t(m_item)));
    if (n == kItemIdNone) {
        // An item the table cannot name stays in the locker, as a returned one does.
        CloseDoorOfLocker();
        OpenTalkWindow();
        m_wait = kItemFrames;
        m_nextState = kLockerReturned;
        return;
    }
    // Items with this attribute go to the valuables list and bypass the bag test, so a full bag
    // does not hold them back.
    if (ItemHasAttr16(n) != 0) {
        AddInventoryItem(kValuablesList, FindEmptyInventorySlot(kValuablesList, 4), n, 0, 0, 1, 4);
        SetOpenedBit(locker, true);
    } else {
        const char* keep = GetItemText(kItemKeepColumn, n);
        // The item is turned away from the bag only if no slot is free and its text in column 22
        // is missing or empty.
        if (FindEmptyInventorySlot(kBagList, 4) < 0 && (keep == nullptr || keep[0] == '\0')) {
            m_freeBoxSlots = CountEmptyInventorySlots(kItemBoxList);
            if (m_freeBoxSlots > 0) {
                m_nextState = kLockerOffer;
            } else {
                // Without a free box slot the offer is skipped. The flag makes the returned
                // message give the full box as the reason.
                m_boxFull = true;
                CloseDoorOfLocker();
                OpenTalkWindow();
                m_wait = kItemFrames;
                m_nextState = kLockerReturned;
            }
            return;
        }
        SetOpenedBit(locker, true);
        AddInventoryItem(kBagList, FindEmptyInventorySlot(kBagList, 4), n, 0, 0, 1, 4);
        OpenTalkWindow();
    }
    if (m_table != nullptr && m_table->IsLoaded()) m_table->ApplyFlag(uint32_t(locker));
    CountEmptied();
    LockerHideKey(GetDistrict(), LocalDoor());
    FinishTake();
}

const char* CActionCoinLockerBase::StateText() const {
    using namespace coin_locker_hunt;
    switch (m_state) {
        case kLockerChoose: return BoundOrBuiltIn(ChooseLockerText, kChooseText);
        case kLockerSent: return BoundOrBuiltIn(SentToItemBoxText, kSentText);
        case kLockerReturned:
            return m_boxFull ? BoundOrBuiltIn(ItemBoxFullText, kBoxFullText)
                             : BoundOrBuiltIn(ReturnedToLockerText, kReturnedText);
        // States without a message give an empty string, so Draw needs no test for them.
        default: return "";
    }
}

void CActionCoinLockerBase::Draw() {
    using namespace coin_locker_hunt;
    // Relies on the order of the state values: entering and getting ready lie below kLockerChoose
    // and draw nothing.
    if (m_state < kLockerChoose || m_state == kLockerTake || g_pFont == nullptr) return;
    CActionMessage* talk = TalkWindow();
    if (talk == nullptr) return;
    float x = 0.0f, y = 0.0f, width = 0.0f, ratio = 0.0f;
    talk->GetTextArea(&x, &y, &width, &ratio);
    CFont* font = g_pFont;
    font->m_x = int32_t(x);
    font->m_y = int32_t(y);
    font->m_align = kTextAlign;
    font->SetSize(kTextSize);
    font->m_z = kTextDepth;
    font->Printf("%s", StateText());
    // The font object is shared, so the depth is put back to 0; otherwise text drawn later could
    // inherit the message's depth.
    font->m_z = 0.0f;
}
