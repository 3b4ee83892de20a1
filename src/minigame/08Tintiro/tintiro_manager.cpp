/*
 * Builds and tears down the dice table and runs its frames: Update polls the layouts, moves the
 * seats and the talk, fills the ring of recorded throws and calls RunState, while Draw plays the
 * dice forward. The order of throwers is planned in the constructor; PrepareThrows loads it into
 * the ring ahead of time and StartPlannedThrow uses it up, so plan and ring must move together.
 * player and opponents only borrow the objects that ownedPlayer and ownedOpponents hold. The
 * destructor withdraws the listener, the camera and the dice from the managers they were given to.
 */
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_result.h"

#include "port/button_assignment.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_turn_page.h"
#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/action/listed_entity_managers.h"
#include "src/cse/sprite.h"
#include "src/entity/entity_registry.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/minigame/minigame_bet.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/wanderer/random15.h"

using namespace tintiro;

namespace {

constexpr const char* kLayoutNames[2] = {"pjs_mg_chinchiro", "pjs_mg_chin02"};
constexpr uint32_t kCueSheet = 3;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kFlagTableVisited = 572;
constexpr int32_t kFlagFirstVisitDone = 604;
constexpr uint32_t kFirstVisitPauseFlags = 6;
constexpr int32_t kPromptKind = 4;
constexpr int32_t kPromptButton = 30;
constexpr uint32_t kLayoutDrawOrder = 0xB000;
// Both ends count: in a state outside 1-28 the rule pages cannot be opened.
constexpr int32_t kRulePagesFirstState = 1;
constexpr int32_t kRulePagesLastState = 28;
constexpr uint32_t kButtonRules = 1u << 2;
constexpr uint32_t kButtonPageForward = 1u << 31;
constexpr uint32_t kButtonPageBack = 1u << 30;

}  // namespace

CTintiroManager::CTintiroManager() {
    listener = new CSIXAXISListener("CTintiroManager");
    CActInputDeviceManager::AttachListener(0, listener, kListenerRow);
    if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId))) {
        auto* made = new CCameraTintiro;
        made->SetNameAndRegister("CCameraTintiro");
        // Once AddCamera has taken the camera, the camera manager holds it: it is deleted here
        // only on failure, and the destructor asks for its removal instead of deleting it.
        const uint32_t id = cameras->AddCamera(made);
        if (id == kCameraIdFailure) {
            // No free camera id: the table plays on the camera in use and asks nothing of the manager.
            delete made;
        } else {
            cameraId = id;
            cameras->RequestSwitch(int32_t(cameraId), 1, 0);
            camera = dynamic_cast<CCameraTintiro*>(cameras->FindCamera(int32_t(cameraId)));
        }
    }
    for (CDiceEntity*& d : diceEntities) {
        ++g_EntityChangeCounter;
        d = new CDiceEntity;
        d->SetFlags(d->GetFlags() | kEntityFlagActive);
        d->SetNameAndRegister("CDiceEntity");
    }
    dice.Bind(diceEntities);
    ownedPlayer = std::make_unique<CTintiroHodan>();
    ownedPlayer->seatId = kPlayerSeat;
    player = ownedPlayer.get();
    for (int32_t i = 0; i < 3; ++i) {
        ownedOpponents[i] = std::make_unique<CTintiroEnemy>();
        ownedOpponents[i]->seatId = i + 1;
        opponents[i] = ownedOpponents[i].get();
    }
    message.Reset();
    // Drawn this early because PrepareThrows reads the plan as soon as the recorded throws have
    // loaded, before anyone throws.
    FillThrowerPlan();
    SetChosen(1, 1, 1);
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    for (int32_t i = 0; i < 2; ++i) layouts[i] = new CCSEObjAll(kLayoutNames[i], 0);
    resultDelay = 1.0f;
    payoutRate = 1.0f;
    snd_cue::LoadSheet(kCueSheet, nullptr, 1, 0);
    ShowActionButton(kPromptKind, kPromptButton);
    CScenarioState::SetNamedFlag(kFlagTableVisited, 1);
    // The flag is set as soon as it is found clear, so later visits leave the pause flags alone.
    if (CScenarioState::TestNamedFlag(kFlagFirstVisitDone, 1) == 0) {
        CScenarioState::SetNamedFlag(kFlagFirstVisitDone, 1);
        SetActionPauseFlags(GetActionById(kPauseManagerId), kFirstVisitPauseFlags);
    }
    // The earlier setting is kept so that the destructor can put it back.
    savedPingPong = CRenderTarget::SetPingPong(1);
    reactionIndex = -1;
    reactionGap = DrawReactionGap();
}

// The order matters: the listener is detached before it is deleted, and the seats go before the
// layouts they point to.
CTintiroManager::~CTintiroManager() {
    CRenderTarget::SetPingPong(savedPingPong);
    ShowActionButton(0, kPromptButton);
    // A visit left before it answered its story goal answers "not met".
    if ((roundFlags & (kRoundGoal500 | kRoundGoal1000)) != 0 && CScenarioState::TestNamedFlag(kFlagGoalMet, 1) == 0 &&
        CScenarioState::TestNamedFlag(kFlagGoalNotMet, 1) == 0)
        CScenarioState::SetNamedFlag(kFlagGoalNotMet, 1);
    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) arms->DeleteAllEntities();
    snd_cue::ReleaseSheet(kCueSheet, 0, 1);
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    listener = nullptr;
    if (camera != nullptr) {
        if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)))
            cameras->RequestRemove(int32_t(cameraId), 0, 0);
        camera = nullptr;
    }
    // These are only second pointers to the objects freed below, so they are cleared and not
    // deleted.
    player = nullptr;
    for (CTintiroEntity*& o : opponents) o = nullptr;
    ownedPlayer.reset();
    for (auto& o : ownedOpponents) o.reset();
    for (CCSEObjAll*& l : layouts) {
        delete l;
        l = nullptr;
    }
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    for (CDiceEntity*& d : diceEntities) {
        if (d == nullptr) continue;
        // Each die leaves the update and active lists before the delete, or the entity manager
        // would go on using freed memory.
        if (g_pEntityManager != nullptr) {
            g_pEntityManager->RemoveUpdate(d);
            g_pEntityManager->RemoveActive(d);
        }
        ++g_EntityChangeCounter;
        delete d;
        d = nullptr;
    }
    // A stream is left to stop only when the table is torn down before kStateLeaving has done it.
    if (ambience != -1 && snd_stream::IsPlaying(uint32_t(ambience))) snd_stream::Stop(uint32_t(ambience), 120);
    ambience = -1;
    if (auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId))) viewer->Kill();
}

// Gives 0.8 to 1.8 seconds in steps of a tenth: a draw of 15 leaves 15 % 11 = 4 and so 1.2.
float CTintiroManager::DrawReactionGap() { return 0.8f + static_cast<float>(Random15() % 11) / 10.0f; }

void CTintiroManager::SetDiceModel(TintiroDiceModel model) {
    for (CDiceEntity* d : diceEntities)
        if (d != nullptr) d->SetModel(model, diceModels[int32_t(model)]);
}

// Slot 0 is the player, who throws to draw the banker, and slot 1 is that banker. Each later slot
// repeats the seat before it or moves to the next one, at even odds, until the run is full: a plan
// that opens its banker slots with 2, 2, 2 must go on with 3.
void CTintiroManager::FillThrowerPlan() {
    throwerPlan[0] = kPlayerSeat;
    throwerPlan[1] = Random15() & 3;  // the first banker
    int32_t run = 1;
    for (int32_t i = 2; i < kPlanSlots; ++i) {
        const int32_t previous = throwerPlan[i - 1];
        if (run == 3) {
            // No seat throws more than three times in a row.
            throwerPlan[i] = (previous + 1) % 4;
            run = 1;
        } else if (Random15() % 100 < 50) {
            throwerPlan[i] = (previous + 1) % 4;
        } else {
            throwerPlan[i] = previous;
            ++run;
        }
    }
    planRead = 0;
    planFill = 0;
}

// Called once a frame by Update after loading. planFill moves only when FillSlot has taken the
// seat, so a full ring loses no place in the plan. kRoundRingFull then stops further tries until
// CanRefill reports room; RunState may clear it with the rest of roundFlags, which only causes one
// more try.
void CTintiroManager::PrepareThrows() {
    if (state == 1 || state >= 7) Random15();
    if ((roundFlags & kRoundRingFull) == 0) {
        if (dice.FillSlot(throwerPlan[planFill]) != 0) {
            dice.AdvanceFill();
            planFill = (planFill + 1) % kPlanSlots;
        } else {
            roundFlags |= kRoundRingFull;
        }
    } else if (dice.CanRefill() != 0) {
        roundFlags &= ~kRoundRingFull;
    }
}

void CTintiroManager::StartPlannedThrow() {
    // The ring fills one slot a frame but several throws can start in one frame: a throw started on an
    // empty ring would replay a spent slot and put the ring's play index past its fill index.
    if (!dice.HasPendingSlot()) {
        // A refused fill releases the variants and tries again. Ring and plan then step on
        // together, as in PrepareThrows; moving one without the other would give a seat the throw
        // planned for another.
        if (dice.FillSlot(throwerPlan[planFill]) == 0) {
            dice.ReleaseVariants();
            dice.FillSlot(throwerPlan[planFill]);
        }
        dice.AdvanceFill();
        planFill = (planFill + 1) % kPlanSlots;
    }
    PopPlannedThrower();
    dice.StartThrow();
}

void CTintiroManager::ResetPanels() {
    for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]})
        if (s != nullptr) s->ResetPanel();
}

void CTintiroManager::Draw() {
    // The dice play on in the draw, so they stand still with the table while the rule pages are up.
    if (GetActionById(kTurnPageActionId) != nullptr) return;
    // Playback goes forward here and not in Update, so a frame that is updated but not drawn does
    // not move the dice on.
    dice.UpdatePlayback();
    message.Draw();
    tintiro::DrawResult(layouts[1], state, GetThrowCode());
}

// Numbers the current throw from 1, or gives -1 when there is none to number. For an opponent
// throws counts misses, so the first try is 0 + 1; for the player it is already 1 when the dice
// leave the hand.
int32_t CTintiroManager::PanelThrowNumber() const {
    switch (state) {
    case 10: case 11: return banker != player ? throws + 1 : throws;
    case 14: case 15: return throws + (players[currentPlayer] != nullptr && players[currentPlayer] != player ? 1 : 0);
    case 20: return throws;
    default: return -1;
    }
}

void CTintiroManager::DrawPanels() {
    if (state == kStateStart || state == 2 || !layoutsBuilt[0]) return;
    const int32_t n = PanelThrowNumber();
    for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]})
        if (s != nullptr) s->DrawTexts(layouts[0], n);
}

namespace {

uint32_t Pressed(CSIXAXISListener* listener, uint32_t mask) { return ListenerPressed(listener, mask); }

// The talk's window stays out of the way of the rule pages.
void SetTalkShown(int32_t shown) {
    // Without a talk action or a talk player this does nothing, so callers need not test for them.
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk != nullptr && talk->talkPlayer != nullptr) talk->talkPlayer->visible = shown;
}

}  // namespace

// RunState comes near the end so that it sees this frame's layouts, talk and loaded throws. The
// item prompt in step 1 therefore goes by the kRoundPrompt that an earlier frame's RunState left
// behind.
void CTintiroManager::Update() {
    // 1. The item prompt beside the throw prompt, while an item may still be used.
    if ((itemFlags & kItemUsed) == 0 && (roundFlags & kRoundPrompt) != 0 && !message.HasItemChoice()) {
        CSpriteCommand command;
        command.SetParam(3, 18);
        command.Submit();
    }
    // 2. The layouts, hidden until the table shows them.
    for (int32_t i = 0; i < 2; ++i) {
        if (layoutsBuilt[i] || layouts[i] == nullptr) continue;
        // Setup is asked again every frame until the layout is built. The objects are hidden just
        // once, so whatever is shown later stays shown.
        if (layouts[i]->Setup(0) == 1 || layouts[i]->IsBuilt()) {
            layoutsBuilt[i] = true;
            for (int32_t n = 0; n < layouts[i]->GetObjCount(); ++n) {
                if (CSEObj* obj = layouts[i]->GetObj(n)) {
                    obj->m_priority = static_cast<uint16_t>(kLayoutDrawOrder);
                    obj->SetHidden(1);
                }
            }
        }
    }
    if (!layoutsBuilt[0] || !layoutsBuilt[1]) {
        // A layout that cannot be read would hold the table in its first state for ever.
        if (state == kStateStart) LeaveIfLoadFailed();
        // Without this call the fade begun by LeaveIfLoadFailed would never move on, since the
        // return below skips the usual RunState.
        if (state == kStateFadingOut) RunState();
        return;
    }
    // 3. The seats.
    for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]}) {
        if (s == nullptr) continue;
        // SetupVisit gives the seats their layout at the end of kStateStart, so TableUpdate is
        // held back until that state is over.
        if (state == kStateStart) s->IdleUpdate();
        else s->TableUpdate();
    }
    // 4. The talk.
    message.Update();
    // 5. The recorded throws: the ring is filled one slot a frame once they have loaded.
    if (dice.PollLoad() == CTintiroDice::kLoaded) {
        PrepareThrows();
        throwsPrepared = true;
    }
    // 6. The rule pages freeze the table while they are up.
    if (state >= kRulePagesFirstState && state <= kRulePagesLastState) {
        // The viewer action itself is the sign that the pages are open; no flag is kept that could
        // disagree with it.
        auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
        if (viewer == nullptr && Pressed(listener, kButtonRules) != 0) {
            viewer = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, GetActionById(0)));
            if (viewer != nullptr) {
                viewer->Setup(1, 0, 640.0f, 360.0f, 1024.0f, 512.0f, "data/2d/picture/rule_chinchiro", 5, 0, 1, 0);
                SetTalkShown(0);
            }
        }
        if (viewer != nullptr) {
            if (viewer->IsLoaded()) {
                if (Pressed(listener, kButtonPageForward) != 0) viewer->TurnForward();
                else if (Pressed(listener, kButtonPageBack) != 0) viewer->TurnBack();
                else if (Pressed(listener, 1u << (CancelButtonIndex & 31)) != 0) viewer->Kill();
            }
            // Also taken while the viewer is still loading. Steps 1 to 5 have run by now; what is
            // held back is RunState, and with it the table's state and timer.
            return;
        }
        // Reached on every frame without a viewer in these states, which brings the talk window
        // back however the pages were closed.
        SetTalkShown(1);
    }
    // 7. The state.
    RunState();
    // 8. The stake window stays available to the seats.
    if (g_pActionManager != nullptr && GetActionById(kMinigameBetActionId) == nullptr)
        CreateAction(kMinigameBetActionId, GetActionById(1));
}
