/*
 * Runs one visit to the baccarat table from set-up to teardown. Initialize builds the resource
 * holder, the sequence, both hands, the bettors, the seats and a light, and only then restarts the
 * sequence; Release frees them and undoes the global changes. In each frame Update reads the pad,
 * may interrupt the sequence, steps it, and then updates the table's objects from the state it
 * left. Draw picks what to show by pass number and sequence state. Objects are allocated with
 * nothrow new, so a null pointer means "not there" and is tested before use.
 */
#include "src/minigame/30Bakara/bakara_manager.h"

#include <cmath>
#include <new>

#include "src/action/action_manager.h"
#include "src/cse/sprite.h"
#include "src/hud/press_notice.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "src/minigame/30Bakara/bakara_seq.h"
#include "src/minigame/30Bakara/squeeze.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_bakara {

namespace {

constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
// Speed gained per repeat tick. Only whole rows move, so after a fresh press the first four ticks
// (0.2 to 0.8) move nothing and the fifth (1.0) moves one row.
constexpr float kRepeatStep = 0.2f;
constexpr int32_t kChipsPass = 10;
constexpr int32_t kScreenPass = 22;
constexpr uint32_t kNoScreenGameMode = 12;
// The prompt command that shows the item button.
constexpr int32_t kItemPromptWord = 3;
constexpr int32_t kItemPromptValue = 18;
// The table light's main direction: the X axis turned by a about Z, then by b about Y.
constexpr float kLightTurnZ = -0.7139983f;
constexpr float kLightTurnY = 0.7853982f;
constexpr float kLightLevel = 0.35f;
constexpr float kDirLightIntensity = 0.85f;

template <typename T>
void FreeOwned(T*& p) {
    // Deleting null does nothing, so clearing the pointer afterwards lets Release run again, as it
    // does when the destructor follows an explicit call.
    delete p;
    p = nullptr;
}

bool Pressed(const PadButtonState* pad, uint32_t bit) { return pad != nullptr && PadTestButtons(pad, bit) != 0; }

// The rules button is read in the word the UI context reads (the buttons let go this frame) whatever the
// device mode; the item and scroll buttons switch words with the mode as Pressed does.
bool RulesPressed(const PadButtonState* pad) {
    if (pad == nullptr) return false;
    // Without a reader every bit counts as enabled, so the release word alone decides.
    const uint32_t enabled = pad->reader != nullptr ? uint32_t(pad->reader->buttons) : ~0u;
    return (pad->released & enabled & kRulesButton) != 0;
}

}  // namespace

// Both record counters read as 0 while there is no save data.
int32_t BaccaratVisits() { return g_pSaveData != nullptr ? g_pSaveData->ReadS32(kBaccaratVisitsAt) : 0; }
int32_t BaccaratPayoutTotal() { return g_pSaveData != nullptr ? g_pSaveData->ReadS32(kBaccaratPayoutTotalAt) : 0; }

CBakaraManager::~CBakaraManager() { Release(); }

int32_t CBakaraManager::Initialize() {
    // Set before anything can fail, so that Release also undoes the global changes of a start that
    // only partly succeeded.
    initialized = 1;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    savedPingPong = CRenderTarget::SetPingPong(1);
    ShowActionButton(4, 30);
    // The bet action is created only if none with its id exists, so entering the table again does
    // not add a second one.
    if (GetActionById(kMinigameBetActionId) == nullptr && g_pActionManager != nullptr)
        CreateAction(kMinigameBetActionId, g_pActionManager->m_idTable[1]);
    sequence = new (std::nothrow) CBakaraSeqMng(this);
    resources = new (std::nothrow) CBakaraResourceMng;
    if (resources != nullptr) resources->Setup();
    if (resources != nullptr) {
        // The table's own parts finish their set-up once the holder has made them.
        if (resources->cpuMessage != nullptr) resources->cpuMessage->Setup();
        if (resources->gallery != nullptr) resources->gallery->Init();
        if (resources->camera != nullptr && !resources->CameraIsCurrent()) resources->camera->Enter();
    }
    const int32_t made = resources != nullptr && sequence != nullptr ? 1 : 0;
    playerSide = new (std::nothrow) CPlayer;
    bankerSide = new (std::nothrow) CBanker;
    squeeze = new (std::nothrow) CSqueeze;
    playerCustomer = new (std::nothrow) CCustomerPlayer;
    if (playerCustomer != nullptr) {
        if (resources != nullptr && resources->chips != nullptr) playerCustomer->chips = resources->chips->Take();
        // Baseline for CheckStoryWinnings, which compares the chips counter with this value; it
        // has to be taken before any stake is paid.
        playerCustomer->chipsAtStart = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kChipsCounter) : 0;
    }
    // Gives 4 to 9 CPU bettors: a random 17 leaves 5, plus 4 makes 9. Even the largest number fits
    // in the ten seats beside the protagonist's.
    cpuCount = int32_t((g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u) % 6u) + 4;
    cpuCustomers = new (std::nothrow) CCustomerCPU[size_t(cpuCount)];
    // The count must drop to 0 along with the array, because Cpu() checks an index against
    // cpuCount alone before it forms a pointer.
    if (cpuCustomers == nullptr) cpuCount = 0;
    playTable = new (std::nothrow) CPlayTable;
    if (playTable != nullptr) playTable->Setup();
    if (CActLightManager* lights = GetLightManager()) {
        SLightPointDesc desc = {};
        desc.light.kind = 1;
        for (uint8_t& c : desc.light.colour) c = 0xFF;
        desc.light.radius = 0.25f;
        desc.light.intensity = 0.8f;
        desc.light.position[0] = -0.141f;
        desc.light.position[1] = 0.03f;
        desc.light.position[2] = 0.6f;
        desc.enabled = 1;
        desc.mask = 2;
        // The table light takes a bank id of its own: an id the stage's bank already uses would take that
        // light's table entry, and removing the table light would then leave the stage light dark.
        desc.id = uint32_t(lights->FirstFreeLightId());
        // If the table entry of the chosen id is occupied after all, no light is added, and -1
        // tells Release that there is none to remove.
        lightId = lights->bankTable[desc.id] == nullptr ? lights->AddBankLight(desc) : -1;
    }
    // The sequence was given this manager in its constructor and works on the hands, bettors and
    // seats through it, so it restarts only after they have been created.
    if (sequence != nullptr) sequence->Restart();
    if (g_pSaveData != nullptr) {
        const int32_t visits = g_pSaveData->ReadS32(kBaccaratVisitsAt);
        // A negative stored count starts again at 1 and a full one stays at 999; otherwise the
        // visit adds one, so 0 becomes 1 and 998 becomes 999.
        g_pSaveData->WriteS32(kBaccaratVisitsAt, visits < 0 ? 1 : visits >= kVisitsCap ? kVisitsCap : visits + 1);
    }
    // With either goal active the visit starts out as missed. CheckStoryWinnings turns both flags
    // round once enough chips are won, so leaving early keeps the missed result.
    if (CScenarioState::TestNamedFlag(kGoalFlagA, 1) != 0 || CScenarioState::TestNamedFlag(kGoalFlagB, 1) != 0) {
        CScenarioState::SetNamedFlag(kGoalMetFlag, 0);
        CScenarioState::SetNamedFlag(kGoalMissedFlag, 1);
    }
    // Only the sequence, the resources and the two hands decide success. Without the squeeze, the
    // bettors, the seats or the light the visit still counts as started.
    return made != 0 && playerSide != nullptr && bankerSide != nullptr ? 1 : 0;
}

void CBakaraManager::Update() {
    if (resources == nullptr || sequence == nullptr) return;
    CBakaraResourceMng& r = *resources;
    const PadButtonState* pad = r.listener != nullptr ? r.listener->GetInputState() : nullptr;
    // A missing card set counts as idle. Only the rules shortcut waits for the cards; the item
    // shortcut below does not.
    const bool cardsIdle = r.cards == nullptr || r.cards->IsIdle();
    if (cardsIdle && sequence->CanInterrupt() && RulesPressed(pad)) {
        sequence->Interrupt(kSeqRules);
    } else if (sequence->CanInterrupt() && rigMode == kRigNone && sequence->State() == kSeqPlaceBet) {
        // The rules shortcut is tested first and wins when both buttons arrive in one frame. The
        // item is offered only during betting and only while no rig is set, so a second item
        // cannot replace a rig already chosen.
        CSpriteCommand prompt;
        prompt.SetParam(kItemPromptWord, kItemPromptValue);
        prompt.Submit();
        ++itemPromptFrames;
        if (Pressed(pad, kItemButton)) sequence->Interrupt(kSeqUseItem);
    }
    // Stepped ahead of the objects, so that positions and animations the sequence sets now are
    // picked up by their updates in the same frame.
    sequence->Step();
    if (r.human != nullptr) r.human->Update();
    if (r.cards != nullptr) r.cards->Update();
    if (r.gallery != nullptr) r.gallery->Update();
    if (r.cpuMessage != nullptr) r.cpuMessage->Update();
    // Has to follow the cards' Update, or they would be drawn where they stood a frame earlier.
    if (r.cards != nullptr) r.cards->BuildMatrices();
    if (r.shoe != nullptr) r.shoe->UpdateDrawMatrix();
    if (r.cursor != nullptr) r.cursor->Update();
    if (r.camera != nullptr && !r.CameraIsCurrent()) r.camera->Update();
    // ScrollSheet uses the HUD without a null test of its own, so this condition is its
    // precondition.
    if (r.hud != nullptr && r.hud->IsLoaded()) ScrollSheet(pad);
    LightTable();
    if (playerCustomer != nullptr && playerCustomer->paidTotal != 0 && g_pSaveData != nullptr) {
        // Added in 64 bits so that the sum cannot overflow before it is capped: 99999000 plus 5000
        // gives 100004000 and is stored as 99999999.
        const int64_t total = int64_t(g_pSaveData->ReadS32(kBaccaratPayoutTotalAt)) + playerCustomer->paidTotal;
        g_pSaveData->WriteS32(kBaccaratPayoutTotalAt, int32_t(total > kPayoutCap ? kPayoutCap : total < 0 ? 0 : total));
        // Cleared once recorded, or the same payout would be added again next frame. Without save
        // data this block is skipped and the amount waits.
        playerCustomer->paidTotal = 0;
    }
}

// Moves the first visible row of the score sheet. A press moves one row and resets the speed;
// holding the button adds speed at each repeat, so the list runs faster the longer it is held.
// With 25 coups the offset ranges from 0 to 15.
void CBakaraManager::ScrollSheet(const PadButtonState* pad) {
    if (playerCustomer == nullptr || !resources->hud->IsObjectAnim(kHudScoreList, 1)) return;
    const int32_t n = playerCustomer->sheet.Count();
    // An offset left over from a longer sheet would point past the end, so it returns to the top.
    if (sheetScroll >= n) sheetScroll = 0;
    if (n <= kSheetRows) return;
    // The sheet never holds more than 999 coups, so the last page always starts at n - 10.
    const int32_t max = n - kSheetRows;
    if (sheetScroll < max) {
        if (Pressed(pad, kScrollDownButton)) {
            sheetScroll += 1;
            sheetScrollSpeed = 0;
        } else if (pad != nullptr && pad->GetRepeat(kScrollDownButton, kRepeatDelay, kRepeatInterval) != 0) {
            sheetScrollSpeed += kRepeatStep;
            sheetScroll += int32_t(sheetScrollSpeed);
        }
    }
    if (sheetScroll > 0) {
        if (Pressed(pad, kScrollUpButton)) {
            sheetScroll -= 1;
            sheetScrollSpeed = 0;
        } else if (pad != nullptr && pad->GetRepeat(kScrollUpButton, kRepeatDelay, kRepeatInterval) != 0) {
            sheetScrollSpeed += kRepeatStep;
            sheetScroll -= int32_t(sheetScrollSpeed);
        }
    }
    // A fast repeat can overshoot either end, so the offset is clamped here before Draw uses it.
    // Reaching an end also drops the speed, and the next held scroll starts slowly.
    if (sheetScroll <= 0) {
        sheetScroll = 0;
        sheetScrollSpeed = 0;
    } else if (sheetScroll >= max) {
        sheetScroll = max;
        sheetScrollSpeed = 0;
    }
}

void CBakaraManager::LightTable() {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    // Works out to about (0.534, -0.655, -0.534): a unit vector pointing down, since y is
    // negative.
    const float direction[4] = {std::cos(kLightTurnZ) * std::cos(kLightTurnY), std::sin(kLightTurnZ),
                                -std::cos(kLightTurnZ) * std::sin(kLightTurnY), 0.0f};
    lights->SetShadowDirection(direction);
    lights->SetShadowDensity(0, kLightLevel);
    lights->SetShadowDensity(1, kLightLevel);
    const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    lights->SetDirLightDir(1, 0, down);
    lights->SetDirLightIntensity(1, 0, kDirLightIntensity);
}

void CBakaraManager::Draw(int32_t pass) {
    if (resources == nullptr) return;
    CBakaraResourceMng& r = *resources;
    if (pass == kChipsPass && r.chips != nullptr) r.chips->Draw();
    // Without an action manager neither the game mode nor an overlay window can hold the screens
    // back, so they are drawn.
    const bool screens = g_pActionManager == nullptr || g_pActionManager->m_gameMode != kNoScreenGameMode;
    if (pass == kScreenPass && screens && (g_pActionManager == nullptr || !g_pActionManager->HasOverlayWindow())) {
        if (r.menu != nullptr) r.menu->Draw();
        if (r.hud != nullptr && r.hud->IsLoaded() && sequence != nullptr) {
            CBakaraHud& hud = *r.hud;
            hud.DrawLimits(kMinimumStake, kMaximumStake);
            hud.DrawPlayerPanel(playerCustomer);
            // The panel tells the protagonist's own bet won or lost, not which side the coup went to.
            if (sequence->State() == kSeqSettle && playerCustomer != nullptr)
                hud.DrawResultPanel(playerCustomer->result, playerCustomer);
            hud.DrawScoreList(sheetScroll, playerCustomer != nullptr ? &playerCustomer->sheet : nullptr);
            for (int32_t seat = 0; seat < kSeatCount; ++seat) {
                // The protagonist's seat is left out because DrawPlayerPanel has already shown
                // that bettor; empty seats give null and are skipped.
                CCustomer* c = seat != kProtagonistSeat && playTable != nullptr ? playTable->GetOccupant(seat) : nullptr;
                if (c != nullptr) hud.DrawSeatPanel(c);
            }
            if (sequence->State() == kSeqSqueeze) hud.DrawPrompt();
        }
        if (r.gallery != nullptr) r.gallery->Draw();
        if (r.cpuMessage != nullptr) r.cpuMessage->Draw();
    }
    // Called outside the pass tests, so it receives every pass number, even while the screens are
    // held back.
    if (r.human != nullptr) r.human->DrawSqueezeCard(pass);
}

void CBakaraManager::Release() {
    // The sequence goes first because it holds a pointer to this manager, whose objects are freed
    // below.
    FreeOwned(sequence);
    if (resources != nullptr) resources->Release();
    FreeOwned(resources);
    const bool released = initialized != 0;
    // Without this test, destroying a manager that never ran Initialize would push a clear request
    // and set the ping-pong mode to the field's default of 2.
    if (released) {
        if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        CRenderTarget::SetPingPong(savedPingPong);
        ShowActionButton(0, 30);
    }
    FreeOwned(playerSide);
    FreeOwned(bankerSide);
    FreeOwned(squeeze);
    FreeOwned(playerCustomer);
    delete[] cpuCustomers;
    cpuCustomers = nullptr;
    cpuCount = 0;
    // The seats still point at bettors deleted above. That does no harm, because releasing the
    // table frees the seat array without touching the occupants.
    if (playTable != nullptr) playTable->Release();
    FreeOwned(playTable);
    if (released && lightId >= 0) {
        if (CActLightManager* lights = GetLightManager()) lights->RemoveBankLight(uint32_t(lightId));
    }
    initialized = 0;
}

// Judges the change of the whole chips counter since Initialize, not the payouts alone. From 5000
// to 6200 is a gain of 1200: enough for goal A (1000) but not for goal B (1500). One active goal
// reached is sufficient, and nothing here sets the result back to missed.
void CBakaraManager::CheckStoryWinnings() {
    if (playerCustomer == nullptr || g_pSaveData == nullptr) return;
    // Subtracting as unsigned avoids signed overflow; the cast back gives a negative gain after a
    // loss.
    const int32_t gain = int32_t(uint32_t(g_pSaveData->GetCounter(kChipsCounter)) - uint32_t(playerCustomer->chipsAtStart));
    const bool b = CScenarioState::TestNamedFlag(kGoalFlagB, 1) != 0 && gain >= kGoalGainB;
    const bool a = CScenarioState::TestNamedFlag(kGoalFlagA, 1) != 0 && gain >= kGoalGainA;
    if (a || b) {
        CScenarioState::SetNamedFlag(kGoalMetFlag, 1);
        CScenarioState::SetNamedFlag(kGoalMissedFlag, 0);
    }
}

}  // namespace mng_bakara
