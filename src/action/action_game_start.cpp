// The title-menu entries that start or load a game: new game with its difficulty list, bonus items and
// notice; load game; new game from cleared data; and the premium adventure.
#include <cstdint>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_one_sheet.h"
#include "src/action/action_title.h"
#include "src/action/action_title_cse.h"
#include "src/action/action_title_texts.h"
#include "src/action/screen_fade.h"
#include "src/file/load_game.h"
#include "src/item_inventory.h"
#include "src/main/system_message.h"
#include "src/main/system_state.h"
#include "src/menu/menu_deco_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/title_services.h"
#include "src/pause/completion_unlock.h"
#include "src/msg/language_index.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace game_start {

constexpr int32_t kCueCategory = 18;
constexpr uint32_t kCueCancel = 0x10000;
constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueDecide = 0x10003;
constexpr uint32_t kBlack = 0xFF000000u;
// 510 is 0x1FE, which does not include the notice bit 0x200, so the two waits in this code test
// separate bits.
constexpr uint32_t kPauseBits = 510;
constexpr uint32_t kNoticeBit = 0x200;
constexpr int32_t kLoadScreenActionId = 243;
constexpr int32_t kRootActionId = 0;
constexpr int32_t kStartSlot = 20;
constexpr int32_t kPremiumKind = 300;
constexpr uint32_t kHardClearFlag = 4;
// Runs parallel to kBonusMessages, both indexed by m_bonusStep. Item 15 stands twice and is
// therefore given twice, each time with its own message.
constexpr int32_t kBonusItems[4] = {928, 863, 15, 15};
constexpr int32_t kBonusMessages[4] = {8, 9, 10, 11};
constexpr int32_t kBonusProtagonist = 1;
constexpr int32_t kAllClearSlot = 1587;
constexpr uint32_t kAllClearBit = 0x20000;
constexpr int32_t kFlag8Slot = 1586;

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kCueCategory); }

void RaiseNamed(int32_t slot) {
    // A negative group means the slot names no flag, and nothing is set.
    const ScenarioFlagRef f = CScenarioState::GetNamedFlag(slot);
    if (f.group >= 0) CScenarioState::SetFlag(f.group, f.bit, 1);
}

}  // namespace game_start
}  // namespace


// Carries what the system data remembers over into the scenario flags. It only raises flags and
// never clears one, so repeating it does no harm. StartGame calls it for a clear-data game, and
// both premium routes call it after their save data is prepared.
void CActionTitle::ApplyTitleUnlocks() {
    const CSystemData* system = g_pSystemData;
    if (system == nullptr) return;
    for (const auto& pair : kCarriedCompletionEntries)
        if (system->TestCompletionBit(pair[0]) != 0) game_start::RaiseNamed(pair[1]);
    // The all-clear bit lives in the milestone word, beside the clear flags.
    if (system->TestMilestoneFlags(game_start::kAllClearBit) != 0) game_start::RaiseNamed(game_start::kAllClearSlot);
    if (system->TestMilestoneFlags(8) != 0) game_start::RaiseNamed(game_start::kFlag8Slot);
}

// ---------------------------------------------------------------------------------- difficulty

void TitleDifficultyRows(int32_t n, int32_t* top, int32_t* gap) {
    // The guard avoids a division by zero for a single row. Two rows give a gap of 48 and a top of
    // 260, three give 24 and 236, and four give 16 and 228. DifficultySelect hands these values to
    // the mouse hit test.
    const int32_t g = n >= 2 ? 48 / (n - 1) : 48;
    *gap = g;
    *top = 260 + (2 - n) * g;
}

// Rows and difficulties are different numbers: the cursor counts rows, while m_difficulties turns
// a row into the value that selects the texts. In a clear-data game row 0 holds difficulty 1. The
// caller must have filled the list and set the cursor first.
void CActionTitle::ShowDifficultyList() {
    m_layout->CreateSubItems(m_difficultyCount);
    m_layout->SelectSubItem(m_difficultyCursor);
    m_layout->OpenSubMenu();
    for (int32_t i = 0; i < m_difficultyCount; ++i)
        m_layout->AddSubCaption(title_text::Element(title_text::DifficultyNameTexts, m_difficulties[i]));
    m_layout->SetHeading(title_text::DifficultySelectTitleText);
    m_layout->SetHelpText(title_text::Element(title_text::DifficultyHelpTexts, m_difficulties[m_difficultyCursor]));
}

// Clears the old menu, builds the list of difficulties on offer and places the cursor before
// anything is shown, because ShowDifficultyList reads all of these.
void CActionTitle::DifficultySetup() {
    if (m_layout->IsReady()) {
        m_layout->ClearMenu();
        m_layout->CloseMenuPanel();
        m_layout->ClearSubCaptions();
        m_layout->DeleteSubItems();
    }
    m_difficultyCount = 0;
    // A clear-data game leaves out difficulty 0, so its list is {1, 2}, while the other entries
    // get {0, 1, 2}. Difficulty 3 is added to either when the clear flag is set.
    if (m_flowEntry != eTitleClearDataGame) m_difficulties[m_difficultyCount++] = 0;
    m_difficulties[m_difficultyCount++] = 1;
    m_difficulties[m_difficultyCount++] = 2;
    if (g_pSystemData != nullptr && g_pSystemData->TestMilestoneFlags(game_start::kHardClearFlag) != 0)
        m_difficulties[m_difficultyCount++] = 3;
    // Both starting rows land on difficulty 1, since the clear-data list begins one value later.
    m_difficultyCursor = m_flowEntry == eTitleClearDataGame ? 0 : 1;
    if (m_layout->IsReady()) ShowDifficultyList();
    SwitchMain(&CActionTitle::DifficultySelect);
}

// Takes mouse, confirm, cancel and list movement in that order. Confirm and cancel return at once,
// so the cursor cannot move in the same call that leaves the list.
void CActionTitle::DifficultySelect() {
    const int32_t n = m_difficultyCount;
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0 && n >= 2) {
        int32_t top = 0, gap = 0;
        TitleDifficultyRows(n, &top, &gap);
        int32_t index = m_difficultyCursor;
        // The comparison with the cursor keeps the cue from sounding on each call while the
        // pointer rests on the selected row.
        if (mouse->HitTestList(top, 350, 580, 40, gap, n, &index) && index != m_difficultyCursor) {
            game_start::Cue(game_start::kCueCursor);
            if (m_layout->IsReady()) {
                m_difficultyCursor = index;
                m_layout->SelectSubItem(index);
                m_layout->SetHelpText(title_text::Element(title_text::DifficultyHelpTexts, m_difficulties[index]));
            }
        }
        mouse->UpdateClickCommand();
    }
    if (Confirm()) {
        game_start::Cue(game_start::kCueDecide);
        m_layout->PlaySubItemDecide();
        if (g_pSaveData != nullptr) {
            // The carry-over runs before the difficulty is written, so the player's choice is put
            // into the image it leaves and not into the one it works on.
            if (m_flowEntry == eTitleClearDataGame) g_pSaveData->CarryOverForNewGame();
            const auto d = static_cast<uint8_t>(m_difficulties[m_difficultyCursor]);
            g_pSaveData->m_image[game_data::kDifficultyAt] = d;
            g_pSaveData->m_image[game_data::kStartDifficultyAt] = d;
            // Only a plain new game receives the starting money; a clear-data game keeps what the
            // carry-over left.
            if (m_flowEntry == eTitleNewGame) g_pSaveData->SetStartMoney();
        }
        // BonusItems counts its steps from here, so the reset must come before the fade that leads
        // to it.
        m_bonusStep = 0;
        StartFade(30, game_start::kBlack, &CActionTitle::BonusItems, true, 10);
        return;
    }
    if (Cancel()) {
        game_start::Cue(game_start::kCueCancel);
        SwitchMain(&CActionTitle::CloseDifficulty);
        return;
    }
    const int32_t next = MoveInList(m_difficultyCursor, n, false);
    if (next != m_difficultyCursor) {
        m_difficultyCursor = next;
        m_layout->SelectSubItem(next);
        m_layout->SetHelpText(title_text::Element(title_text::DifficultyHelpTexts, m_difficulties[next]));
    }
}

// Undoes the difficulty list and goes back to the main menu. The count is zeroed even when the
// layout is not ready, and m_rebuild is set before BuildMenu takes over.
void CActionTitle::CloseDifficulty() {
    m_difficultyCount = 0;
    if (m_layout->IsReady()) {
        m_layout->OpenMenuPanel();
        m_layout->CloseSubMenu();
        m_layout->ClearSubCaptions();
        m_layout->SetHeading(nullptr);
        m_layout->DeleteSubItems();
    }
    m_rebuild = 1;
    SwitchMain(&CActionTitle::BuildMenu);
}

// ---------------------------------------------------------------------------------- new game

void CActionTitle::BonusItems() {
    // Each call handles one step and returns, and no step runs while the notice bit is set. A
    // clear-data game walks through the same four steps without receiving items or messages.
    if (m_bonusStep < 4) {
        if (TestSystemStateFlags(game_start::kNoticeBit) != 0) return;
        if (m_flowEntry == eTitleNewGame) {
            // The bonus items belong to the new game's first protagonist, whoever was played before the title;
            // they arrive whole and loaded (a and b 0 ask for the full values). A full list takes no bonus item
            // rather than an item in no slot.
            const int32_t slot = FindEmptyInventorySlot(0, game_start::kBonusProtagonist);
            if (slot >= 0)
                AddInventoryItem(0, slot, static_cast<uint16_t>(game_start::kBonusItems[m_bonusStep]), 0, 0, 1,
                                 game_start::kBonusProtagonist);
            ShowSystemMessage(game_start::kBonusMessages[m_bonusStep]);
            if (g_pSaveData != nullptr) g_pSaveData->m_playTime = 0;
        }
        ++m_bonusStep;
        return;
    }
    // Only a new game in language 3 passes through the one-sheet steps; everything else goes
    // straight to StartGame.
    if (GetLanguageIndex() == 3 && m_flowEntry == eTitleNewGame) {
        StartFade(30, game_start::kBlack, &CActionTitle::ShowOneSheet, true);
        return;
    }
    SwitchMain(&CActionTitle::StartGame);
}

void CActionTitle::ShowOneSheet() {
    // The menu is taken down only once the fade has finished, so the player does not see it
    // disappear piece by piece.
    if (!ScreenFadeIsDone()) return;
    if (m_layout->IsReady()) {
        m_layout->CloseMenuPanels();
        m_layout->StopMenuFrame();
        m_layout->CloseSubMenu();
        m_layout->ClearSubCaptions();
        m_layout->SetHeading(nullptr);
        m_layout->DeleteSubItems();
        m_layout->SetButtonGuide(0);
    }
    if (auto* deco = dynamic_cast<CActionMenuDecoManager*>(GetActionById(kMenuDecoManagerActionId))) deco->RestoreMode(0);
    // Cleared before the sheet is created, since WaitOneSheetClosed takes a set flag to mean that
    // its closing fade has already been requested.
    m_oneSheetFlag = 0;
    if (auto* sheet = dynamic_cast<CActionOneSheet*>(CreateAction(kOneSheetActionId, this))) sheet->Start();
    SwitchMain(&CActionTitle::WaitOneSheetShown);
}

void CActionTitle::WaitOneSheetShown() {
    auto* sheet = dynamic_cast<CActionOneSheet*>(GetActionById(kOneSheetActionId));
    // Without the notice there is nothing to wait for.
    if (sheet != nullptr && !sheet->IsReadyToShow()) return;
    // The fade leads on to WaitOneSheetClosed, and the sheet is opened only after that fade has
    // been requested.
    StartFade(30, game_start::kBlack, &CActionTitle::WaitOneSheetClosed, false);
    if (sheet != nullptr) sheet->Open();
}

void CActionTitle::WaitOneSheetClosed() {
    const auto* sheet = dynamic_cast<CActionOneSheet*>(GetActionById(kOneSheetActionId));
    // The flag lets the fade to StartGame be requested once, even if this step runs again before
    // StartGame takes over. A missing sheet counts as dismissed, so the flow cannot hang on it.
    if (m_oneSheetFlag != 0 || (sheet != nullptr && !sheet->IsDismissed())) return;
    m_oneSheetFlag = 1;
    StartFade(30, game_start::kBlack, &CActionTitle::StartGame, true);
}

// Starts the scenario, but first gets rid of a one-sheet that still exists: it kills the sheet and
// schedules itself again with a delay of 60. The start therefore happens only on a call that finds
// no sheet.
void CActionTitle::StartGame() {
    if (CActionBase* sheet = GetActionById(kOneSheetActionId)) {
        sheet->Kill();
        SwitchMain(&CActionTitle::StartGame, 60);
        return;
    }
    // The unlock flags are raised before the scenario slot is started, so they are already set
    // when it begins.
    if (m_flowEntry == eTitleClearDataGame) {
        ApplyTitleUnlocks();
        ScenarioResumeFlag = 0;
    }
    CScenarioState::SetNamedFlag(game_start::kStartSlot, 1);
    StartScenarioSlot(game_start::kStartSlot);
    SwitchMain(nullptr);
}

// ---------------------------------------------------------------------------------- loading

void CActionTitle::LoadClearData() {
    // Asks AfterLoadScreen to open the menu panels again after a choice, because LoadGame closes
    // them.
    m_reopen = 1;
    m_loadMode = 1;
    SwitchMain(&CActionTitle::LoadGame);
}

void CActionTitle::LoadGame() {
    if (m_layout->IsReady()) {
        m_layout->SetButtonGuide(0);
        m_layout->ClearMenu();
        m_layout->CloseMenuPanels();
        // Only the premium route comes here with a sub-menu open, so only then is there one to
        // close.
        if (m_premiumLoad != 0) {
            m_layout->CloseSubMenu();
            m_layout->SetHeading(nullptr);
            m_layout->DeleteSubItems();
        }
    }
    // If the screen cannot be created or has another type, the pointer is null. WaitLoadScreen
    // then falls through, and the flow returns as if the player had backed out.
    m_loadScreen = dynamic_cast<CActionLoadGame*>(CreateAction(game_start::kLoadScreenActionId, GetActionById(game_start::kRootActionId)));
    if (m_loadScreen != nullptr) m_loadScreen->Begin(0, 0, 0, 0, m_loadMode, 0);
    SwitchMain(&CActionTitle::WaitLoadScreen);
}

void CActionTitle::WaitLoadScreen() {
    // A load screen that went away by itself counts as closed without a choice.
    if (m_loadScreen != nullptr && GetActionById(game_start::kLoadScreenActionId) != m_loadScreen) m_loadScreen = nullptr;
    if (m_loadScreen != nullptr && !m_loadScreen->IsFinished()) return;
    // The switch comes before the direct call because AfterLoadScreen makes a switch or fade of
    // its own, which must be the last word. Calling it directly handles the result without waiting
    // for another update.
    SwitchMain(&CActionTitle::AfterLoadScreen);
    AfterLoadScreen();
}

// Rebuilds the two-row premium list after a load that led nowhere. Loading is offered on row 0, so
// that row is selected again. Unlike PremiumSetup it adds no captions, and LoadGame does not call
// ClearSubCaptions beforehand.
void CActionTitle::OpenPremiumSubMenu() {
    m_layout->OpenMenuPanels();
    m_layout->ClearMenu();
    m_layout->CloseMenuPanel();
    m_layout->CreateSubItems(2);
    m_layout->SelectSubItem(0);
    m_layout->OpenSubMenu();
    m_layout->SetHeading(title_text::PremiumAdventureTitleText);
    m_layout->SetHelpText(title_text::Element(title_text::PremiumStartChoiceHelpTexts, m_premiumCursor));
}

// Reads the result of the load screen and then disposes of it. The chosen slot has to be copied
// before the Kill at the end, and the pointer is nulled so that no later step uses the dead
// screen.
void CActionTitle::AfterLoadScreen() {
    if (m_loadScreen != nullptr && m_loadScreen->IsChosen()) {
        if (m_reopen != 0) {
            m_reopen = 0;
            m_layout->OpenMenuPanels();
        }
        m_loadedSlot = m_loadScreen->GetChosenSlot();
        StartFade(1, game_start::kBlack, &CActionTitle::LoadSlot, true);
    } else {
        // This test must come before m_premiumLoad is reset below, or the premium sub-menu would
        // not come back.
        if (m_layout->IsReady() && m_premiumLoad != 0) OpenPremiumSubMenu();
        m_loadMode = 0;
        m_premiumLoad = 0;
        m_reopen = 0;
        m_loadedSlot = 0;
        SwitchMain(&CActionTitle::ReturnFromLoad);
    }
    if (m_loadScreen != nullptr) m_loadScreen->Kill();
    m_loadScreen = nullptr;
}

void CActionTitle::ReturnFromLoad() {
    // The premium route returns to its own menu and the others to the main one, matching where
    // LoadGame was entered.
    StartFade(1, game_start::kBlack, m_flowEntry == eTitlePremium ? &CActionTitle::PremiumMenu : &CActionTitle::BuildMenu, false);
}

void CActionTitle::LoadSlot() {
    if (g_pSaveData != nullptr) {
        // A pending request overrides the slot picked on the load screen and uses kind 0.
        // Otherwise only the load-game entry uses kind 0; the clear-data and premium entries use
        // kind 1.
        if (s_loadRequestPending != 0) {
            g_pSaveData->LoadSlot(0, 0, s_loadRequestSlot);
        } else {
            const int32_t kind = m_flowEntry == eTitleLoadGame ? 0 : 1;
            g_pSaveData->LoadSlot(kind, 0, m_loadedSlot);
        }
    }
    SwitchMain(&CActionTitle::AfterLoadSlot, 10);
}

void CActionTitle::AfterLoadSlot() {
    // Waits while any of these state bits is set, so the loaded data is not applied before they
    // are all clear.
    if (TestSystemStateFlags(game_start::kPauseBits) != 0) return;
    const bool cleared = m_flowEntry == eTitleClearDataGame || m_flowEntry == eTitlePremium;
    m_missionValue = ApplyLoadedGame(GetCurrentMission(), cleared ? 1 : 0);
    // The pending request is dropped here as well, or the next LoadSlot would repeat it in place
    // of the player's choice.
    if (m_missionValue == 0) {
        // Nothing resumable: back to where the load was asked for, the premium sub-menu rebuilt.
        if (m_flowEntry == eTitlePremium) {
            m_premiumLoad = 0;
            if (m_layout->IsReady()) OpenPremiumSubMenu();
        }
        s_loadRequestPending = 0;
        s_loadRequestSlot = kTitleNoLoadSlot;
        SwitchMain(&CActionTitle::ReturnFromLoad);
        return;
    }
    // A clear-data game does not resume the loaded save: it goes on to choose a difficulty, and
    // DifficultySelect then carries the data over.
    if (m_flowEntry == eTitleClearDataGame) {
        m_layout->ClearMenu();
        StartFade(1, game_start::kBlack, &CActionTitle::DifficultySetup, false);
        return;
    }
    if (m_flowEntry == eTitlePremium) {
        // False marks premium play from a loaded save; NewPremium passes true for a fresh one.
        if (g_pSaveData != nullptr) g_pSaveData->PreparePremiumAdventure(false);
        ApplyTitleUnlocks();
        if (g_pScenarioManager != nullptr) g_pScenarioManager->SetCurrentScenario(FindStartedScenario());
        m_missionValue = game_start::kPremiumKind;
        CMissionStack::SetMissionType(game_start::kPremiumKind);
        ScenarioResumeFlag = 0;
    }
    // Releases the request once it has been served, so a later visit to the title starts without
    // one.
    s_loadRequestPending = 0;
    s_loadRequestSlot = kTitleNoLoadSlot;
    SwitchMain(&CActionTitle::HandOver);
}

// ---------------------------------------------------------------------------------- premium adventure

void CActionTitle::PremiumSetup() {
    // Matches the row selected below. PremiumMenu compares against this cursor, so the two must
    // start out equal.
    m_premiumCursor = 0;
    if (m_layout->IsReady()) {
        m_layout->ClearMenu();
        m_layout->CloseMenuPanel();
        m_layout->ClearSubCaptions();
        m_layout->DeleteSubItems();
        m_layout->CreateSubItems(2);
        m_layout->SelectSubItem(0);
        m_layout->OpenSubMenu();
        m_layout->SetHeading(title_text::PremiumAdventureTitleText);
        m_layout->AddSubCaption(title_text::PremiumStartChoiceTexts[0]);
        m_layout->AddSubCaption(title_text::PremiumStartChoiceTexts[1]);
        m_layout->SetHelpText(title_text::PremiumStartChoiceHelpTexts[0]);
    }
    SwitchMain(&CActionTitle::PremiumMenu);
}

// Serves the two-row premium list, with row 0 loading a save and row 1 starting fresh. Input is
// taken in the same order as in DifficultySelect.
void CActionTitle::PremiumMenu() {
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        int32_t index = m_premiumCursor;
        if (mouse->HitTestRegion(2, &index, 0) && index != m_premiumCursor) {
            game_start::Cue(game_start::kCueCursor);
            m_premiumCursor = index;
            m_layout->SelectSubItem(index);
            m_layout->SetHelpText(title_text::Element(title_text::PremiumStartChoiceHelpTexts, index));
        }
        mouse->UpdateClickCommand();
    }
    if (Confirm()) {
        game_start::Cue(game_start::kCueDecide);
        m_layout->PlaySubItemDecide();
        if (m_premiumCursor == 0) {
            // Tells LoadGame to take down the sub-menu and AfterLoadScreen to build it again if
            // nothing is chosen.
            m_premiumLoad = 1;
            m_loadMode = 1;
            SwitchMain(&CActionTitle::LoadGame, 10);
        } else {
            // The mission value is set before the fade, since NewPremium does not set it.
            m_missionValue = game_start::kPremiumKind;
            StartFade(60, game_start::kBlack, &CActionTitle::NewPremium, true, 10);
        }
        return;
    }
    if (Cancel()) {
        game_start::Cue(game_start::kCueCancel);
        SwitchMain(&CActionTitle::ClosePremium);
        return;
    }
    const int32_t next = MoveInList(m_premiumCursor, 2, false);
    if (next != m_premiumCursor) {
        m_premiumCursor = next;
        m_layout->SelectSubItem(next);
        m_layout->SetHelpText(title_text::Element(title_text::PremiumStartChoiceHelpTexts, next));
    }
}

// Takes the premium list down and has BuildMenu make the main menu again, as CloseDifficulty does
// for its list.
void CActionTitle::ClosePremium() {
    if (m_layout->IsReady()) {
        m_layout->OpenMenuPanel();
        m_layout->ClearMenu();
        m_layout->CloseSubMenu();
        m_layout->SetHeading(nullptr);
        m_layout->DeleteSubItems();
    }
    m_rebuild = 1;
    SwitchMain(&CActionTitle::BuildMenu);
}

// Prepares the save data first and raises the unlock flags afterwards, the same order as the
// premium branch of AfterLoadSlot. The null switch at the end leaves the title with no further
// step.
void CActionTitle::NewPremium() {
    if (g_pSaveData != nullptr) g_pSaveData->PreparePremiumAdventure(true);
    ApplyTitleUnlocks();
    if (g_pScenarioManager != nullptr) g_pScenarioManager->SelectScenario(static_cast<int32_t>(CMissionStack::GetScenarioId()));
    SwitchMain(nullptr);
}
