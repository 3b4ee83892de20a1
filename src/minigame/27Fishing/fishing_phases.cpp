// The phases around the casts: loading, the talks and the menu, the bait choice and the tutorial, the catch's
// presentation and bookkeeping, and the closing question with the exit.
#include <cstdint>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "engine/system/file_request.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/file/file_item.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/menu/item_model_window.h"
#include "src/minigame/27Fishing/fishing_camera.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/bc_sea_trail.h"
#include "src/minigame/27Fishing/fishing_layout.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_tables.h"
#include "src/minigame/minigame_pads.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/msg_shop.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace {

// The position in this list is the sheet's bit number in sheetsRequested, so loading and waiting
// must walk it in the same order. A sheet number shifted left by 16 gives the base of its cue ids:
// 713 is 0x2C9, so 0x2C90008 is a cue of the second sheet.
constexpr uint32_t kFishingSheets[6] = {1, 713, 151, 1347, 1370, 1348};
// Scenes are asked for by row, and the rows are not in ascending order (row 16 is 28360, row 19 is
// 28330), so sorting the list would hand out the wrong archives.
constexpr int32_t kFishingSceneArchives[20] = {28010, 28020, 28190, 28200, 28210, 28220, 28230, 28240, 28250, 28260,
                                               28270, 28280, 28290, 28300, 28310, 28320, 28360, 28340, 28350, 28330};
constexpr int32_t kHActManagerId = 112;
constexpr int32_t kFishingTutorialFlag = 618;
constexpr uint32_t kGreetingCue = 0x2C90008;

// A sheet whose load was refused is not waited for: it would never become available.
bool FishingSheetsReady(uint32_t requested) {
    for (uint32_t i = 0; i < 6; ++i) {
        // With requested at 0b111101 the second sheet (bit 1) is passed over and the other five
        // must answer.
        if ((requested & (1u << i)) != 0 && snd_cue::IsCueAvailable(kFishingSheets[i] << 16) == 0) return false;
    }
    return true;
}

// The ambience is waited for only when the time of day started one.
bool FishingStreamsPlaying(const CFishingManager& m) {
    if (m.ambienceStream != snd_stream::kNoHandle && !snd_stream::IsPlaying(m.ambienceStream)) return false;
    return m.seaStream == snd_stream::kNoHandle || snd_stream::IsPlaying(m.seaStream);
}

// Kinds are counted from the top bit: kind 0 is 0x80000000, kind 1 is 0x40000000, kind 17 is
// 0x4000. A kind outside 0-31 gives 0, which adds nothing to a mask and matches nothing in a test.
// The caught mask in the game data uses the same layout, so the two must change together.
uint32_t FishingKindBit(int32_t kind) { return kind >= 0 && kind < 32 ? 1u << (31 - kind) : 0u; }

int32_t FishingCatchKind(const CFishingManager& m) { return m.fishCtrl != nullptr ? m.fishCtrl->chosen : 0; }
int32_t FishingCatchSize(const CFishingManager& m) { return m.fishCtrl != nullptr ? m.fishCtrl->CatchSize() : 0; }

// Either the confirm or the cancel button counts. Without a listener or a pad state it reads as
// not pressed, so the caller simply waits.
bool FishingDecidePressed(const CFishingManager& m) {
    const PadButtonState* pad = m.listener != nullptr ? m.listener->GetInputState() : nullptr;
    if (pad == nullptr) return false;
    return PadTestButtons(pad, (1u << (ConfirmButtonIndex & 31)) | (1u << (CancelButtonIndex & 31))) != 0;
}

// Reads the decimal number text of an item column; false when the column has no text.
bool FishingItemNumber(int32_t item, uint32_t column, int32_t& out) {
    // On a missing table, a negative item or an absent text, out keeps its old value;
    // ApplyBaitItem relies on this and ignores the result.
    const char* text = g_pFileItem != nullptr && item >= 0 ? g_pFileItem->GetText(column, uint32_t(item)) : nullptr;
    if (text == nullptr) return false;
    uint32_t v = 0;
    // Reading stops at the first character that is no digit, so "12m" gives 12, and a text that
    // starts with another character gives 0 and still counts as read.
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) v = v * 10 + uint32_t(*p - '0');
    out = int32_t(v);
    return true;
}

// Shared way out for every loading failure. Phase 28 runs PhaseEndTalk, which calls the step each
// frame, so StepFail can keep asking until the mission takes the end.
void FishingEnterFailure(CFishingManager& m, const char* why) {
    vqd::debug_print("fishing: %s; the game ends\n", why);
    m.failed = 1;
    m.SetPhase(28);
    m.step = &CFishingManager::StepFail;
}

}  // namespace

int32_t FishingSceneArchive(int32_t row) {
    // Row 19 gives 28330, while row 20 and negative rows give 0.
    return row >= 0 && row < int32_t(sizeof kFishingSceneArchives / sizeof kFishingSceneArchives[0]) ? kFishingSceneArchives[row] : 0;
}

// ---- loading
void CFishingManager::PhaseInit() {
    // Later phases use the camera, the tackle, the fish control and the layout without testing
    // them; this check is what allows that. Only the failure path reaches phase 28 with some of
    // them null.
    if (failed != 0 || camera == nullptr || tackle == nullptr || tackle->rod == nullptr || tackle->line == nullptr ||
        fishCtrl == nullptr || layout == nullptr) {
        FishingEnterFailure(*this, "a part of the game could not be made");
        return;
    }
    tackle->Setup();
    fishCtrl->Bind();
    layout->Bind();
    camera->SetDefaults(0);
    SetPhase(1);
}

void CFishingManager::PhaseLoadTables() {
    // Tested before anything is allocated, because PhaseWaitTables has no time limit of its own
    // and would have nothing else to tell it that a file is absent.
    if (!vqd::file_exists(kFishingTreasurePath) || !vqd::file_exists(kFishingFishPath)) {
        FishingEnterFailure(*this, "a table file is missing");
        return;
    }
    // The push and the pop must stay paired around both allocations, or later allocations would
    // fall under this category too.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    treasureTable = new CFishingTreasureFile(kFishingTreasurePath, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAlloc);
    fishTable = new CFishingFishFile(kFishingFishPath, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAlloc);
    vqd::heap_pop_category();
    SetPhase(2);
}

void CFishingManager::PhaseWaitTables() {
    if (!treasureTable->IsLoaded() || !fishTable->IsLoaded()) return;
    // The rejected marks are read only once both files are in. The fish control and the school
    // indicators are built from the fish table, so they must come after this test.
    if (treasureTable->rejected || fishTable->rejected) {
        FishingEnterFailure(*this, "a table does not match its data");
        return;
    }
    fishCtrl->Setup(fishTable);
    layout->BuildSchoolIndicators(fishTable);
    SetPhase(3);
}

void CFishingManager::PhaseLoadSounds() {
    sheetsRequested = 0;
    for (uint32_t i = 0; i < 6; ++i) {
        // A nonzero answer means the load was accepted. A refused sheet is reported and its bit
        // stays clear, so the game goes on without it.
        if (snd_cue::LoadSheet(kFishingSheets[i], nullptr, 0, 0) != 0) sheetsRequested |= 1u << i;
        else vqd::debug_print("fishing: cue sheet %u could not be loaded\n", kFishingSheets[i]);
    }
    if (CActionHActManager* hact = GetHActManager()) {
        // The resource manager is fetched after the reinitialisation and only then asked for the
        // twenty archives. PhaseWaitResources does not wait for them.
        hact->Reinitialize();
        if (HACT::ResourceManager* resources = hact->GetResources()) {
            for (int32_t archive : kFishingSceneArchives) resources->RequestArchive(archive);
        }
    }
    SetPhase(4);
}

void CFishingManager::PhaseWaitResources() {
    // Called again on every frame of this phase until the layout reports ready, so it has to bear
    // repeated calls.
    layout->Setup();
    if (!layout->IsReady() || !FishingSheetsReady(sheetsRequested) || !FishingStreamsPlaying(*this)) return;
    layoutTick = 1;
    if (ambienceStream != snd_stream::kNoHandle) snd_stream::SetVolume(ambienceStream, 80, 180);
    if (seaStream != snd_stream::kNoHandle) snd_stream::SetVolume(seaStream, 25, 180);
    layout->Arrange();
    // The index is kept for the whole visit: the fish control gets a copy, the scenes get the
    // matching model name, and RecordCatch stores it as the catcher.
    character = FishingCharacterOfProtagonist(GetCurrentProtagonist());
    fishCtrl->protagonist = character;
    if (CActionHActManager* hact = GetHActManager()) hact->SetNameSlot(FishingCharacterModel(character), 0);
    // On this branch greeted stays 0, so the rules talk leads on to the greeting. On the other it
    // is raised at once, the greeting comes first, and rules asked for later from the menu lead
    // back to the menu.
    if (CScenarioState::TestNamedFlag(kFishingTutorialFlag, 0) != 0) {
        CScenarioState::SetNamedFlag(kFishingTutorialFlag, 1);
        SetPhase(5);
    } else {
        greeted = 1;
        SetPhase(7);
    }
}

// ---- talks and menu
void CFishingManager::PhaseRulesTalk() {
    layout->HidePart(0);
    layout->HidePart(2);
    // The parts are hidden again each frame until the request gets through. A missing talk also
    // moves on, and the next phase then finds nothing running and passes straight through.
    if (RequestFishingTalk(fishingTalkId, 1) != 0) SetPhase(6);
}

void CFishingManager::PhaseWaitRulesTalk() {
    if (FishingTalkRunning()) return;
    // Tells the two ways in apart: rules reopened from the menu put both HUD parts back and return
    // there, while the first showing leaves that to the greeting phases.
    if (greeted != 0) {
        layout->ShowPart(0);
        layout->ShowPart(2);
        SetPhase(10);
    } else {
        SetPhase(7);
    }
    greeted = 1;
}

void CFishingManager::PhaseGreetingTalk() {
    layout->ShowPart(0);
    if (RequestFishingTalk(fishingTalkId, 2) == 0) return;
    frameCounter = 0;
    SetPhase(8);
}

void CFishingManager::PhaseGreetingCue() {
    // The counter starts at 0 and is raised before the test, so the first 31 frames return and the
    // 32nd plays the animation and the cue, whether or not the greeting talk is still running.
    if (++frameCounter <= 31) return;
    layout->PlayIndicatorAnimation(3, 0x100);
    snd_cue::Play(kGreetingCue, nullptr, 0, 18);
    frameCounter = 0;
    SetPhase(9);
}

void CFishingManager::PhaseWaitGreeting() {
    if (FishingTalkRunning()) return;
    // Part 2 is held back until the greeting has ended; part 0 was already shown when the talk was
    // asked for.
    layout->ShowPart(2);
    SetPhase(10);
}

void CFishingManager::PhaseMenuTalk() {
    const int32_t asked = RequestFishingTalk(fishingTalkId, 3);
    if (asked == kFishingTalkMissing) {
        // A menu that never opens gives no choice to wait for: the player is shown out.
        SetPhase(28);
        step = &CFishingManager::StepQuit;
    } else if (asked != kFishingTalkNotYet) {
        SetPhase(11);
    }
}

void CFishingManager::PhaseMenuChoice() {
    if (FishingTalkRunning()) return;
    // Choice 0 goes on to the bait, 1 replays the rules (which come back to the menu since greeted
    // is set by now), and 2 leaves the game.
    switch (FishingLastChoice()) {
        case 0: SetPhase(12); break;
        case 1: SetPhase(5); break;
        case 2:
            SetPhase(28);
            step = &CFishingManager::StepQuit;
            break;
        default:
            // No choice yet. With nobody at the spot to ask, no choice ever comes: the player is shown out
            // rather than left before a menu that never opens.
            if (!FishingTalkerPresent(fishingTalkId)) {
                vqd::debug_print("fishing: nobody at the spot to ask the menu; the game ends\n");
                SetPhase(28);
                step = &CFishingManager::StepQuit;
            }
            break;
    }
}

// ---- bait and tutorial
void CFishingManager::PhaseBaitTalk() {
    // If the bait talk is missing and no bait has been looked at, the next phase finds no talk
    // running and baitChosen at 0, and shows the player out.
    if (RequestFishingTalk(baitTalkId, 0) != 0) SetPhase(13);
}

void CFishingManager::ApplyBaitItem(int32_t item) {
    // A column without text leaves the previous bound standing, whereas the kind flags below are
    // always rebuilt from nothing.
    FishingItemNumber(item, 51, baitRangeLow);
    FishingItemNumber(item, 52, baitRangeHigh);
    layout->ShowBaitRange(baitRangeLow, baitRangeHigh);
    const char* kinds = g_pFileItem != nullptr && item >= 0 ? g_pFileItem->GetText(57, uint32_t(item)) : nullptr;
    ParseFishingBaitKinds(kinds, baitKindFlags);
}

void ParseFishingBaitKinds(const char* text, int32_t flags[18]) {
    // The size is spelled out because flags is a pointer here and sizeof flags would clear only a
    // few bytes. The caller's array must hold all 18 entries.
    std::memset(flags, 0, sizeof(int32_t) * kFishingKindCount);
    if (text == nullptr) return;
    const char* p = text;
    while (*p != '\0') {
        const char c = *p;
        // Traced on "A3,B17,20": A is skipped and 3 is marked, B is skipped and 17 is marked, and
        // 20 is read but dropped as out of range.
        if (c == ',' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            ++p;
            continue;
        }
        uint32_t n = 0;
        bool digits = false;
        for (; *p >= '0' && *p <= '9'; ++p) {
            digits = true;
            // Digits past the seventh are read but not added, so n stays at 9999999 or less and a
            // long number cannot wrap round to a valid kind.
            if (n < 1000000) n = n * 10 + uint32_t(*p - '0');
        }
        // Without the digits test, an entry that starts with some other sign, such as a space,
        // would leave n at 0 and mark kind 0.
        if (digits && n < kFishingKindCount) flags[n] = 1;
        // Whatever follows a number up to the next comma is dropped: "3x5,7" marks 3 and 7 but not
        // 5. The jump also guarantees progress on characters that neither loop takes.
        const char* comma = std::strchr(p, ',');
        if (comma == nullptr) break;
        p = comma + 1;
    }
}

void CFishingManager::PhaseChooseBait() {
    if (FishingTalkRunning()) {
        if (CMsgShopBase* window = FishingItemWindow()) {
            // The window calls it once its file has arrived, before it builds its rows and texts.
            window->onLoaded = &CFishingManager::GetBaitWindowText;
            SetShopOffsetA(0.0f, -50.0f);
            SetShopOffsetB(0.0f, 20.0f);
            // The bait under the cursor is applied on every frame, so the range gauge follows the
            // cursor. When the window closes, the last row seen is what stays in force; confirming
            // does not read the item again.
            const int32_t item = FishingItemWindowCursorItem();
            if (item < 0) {
                layout->ShowPart(1);
            } else {
                // Means that a row has been under the cursor at least once, not that a bait was
                // confirmed; that is asked separately after the talk.
                baitChosen = 1;
                ApplyBaitItem(item);
            }
        } else if (baitChosen == 0) {
            layout->HidePart(1);
        }
        return;
    }
    // The talk ended without any row ever having been under the cursor, so there is no bait to
    // fish with and the game closes.
    if (baitChosen == 0) {
        SetPhase(28);
        step = &CFishingManager::StepQuit;
        return;
    }
    if (FishingItemChoiceConfirmed() == 0) {
        layout->HidePart(1);
        // Backing out of the list returns to the menu before the first cast has been finished, and
        // to the question about going on afterwards.
        if (hasFished != 0) {
            SetPhase(28);
            step = &CFishingManager::StepAskContinue;
        } else {
            SetPhase(10);
        }
        return;
    }
    tackle->state = kFishingTackleReady;
    SetPhase(14);
}

void CFishingManager::PhaseTutorial() {
    // stepFlag splits this phase in two: 0 decides whether to show the tutorial and opens it, 1
    // waits for it to end. A raised tutorialPending shows it even when the flag test passes.
    if (stepFlag == 0 && CScenarioState::TestNamedFlag(kFishingTutorialFlag, 1) != 0 && tutorialPending == 0) {
        SetPhase(15);
        return;
    }
    if (stepFlag == 0) {
        if (CActionBase* pause = GetActionById(kPauseManagerId)) SetActionPauseFlags(pause, 2);
        CScenarioState::SetNamedFlag(kFishingTutorialFlag, 1);
        tutorialPending = 0;
        stepFlag = 1;
        // The wait starts on the next frame, so the pause just asked for is not taken for one that
        // has already ended.
        return;
    }
    if (g_pActionManager != nullptr && g_pActionManager->IsPauseMode(3) != 0) return;
    // Other phases and steps use stepFlag as well and expect to find it at 0, so it has to be put
    // back before leaving.
    stepFlag = 0;
    SetPhase(15);
}

// ---- a catch
int32_t CFishingManager::ChooseTreasureItem() {
    FishingTreasureRow eligible[kFishingTreasureRowLimit];
    uint32_t count = 0;
    float total = 0.0f;
    const uint32_t rows = treasureTable != nullptr ? treasureTable->rowCount : 0;
    for (uint32_t i = 0; i < rows && count < kFishingTreasureRowLimit; ++i) {
        const FishingTreasureRow* row = GetTreasureRow(i);
        // A weight of 100 takes a row out of the draw altogether. The line below also drops rows
        // whose gate names a story flag that does not pass the test.
        if (row == nullptr || row->weight == 100) continue;
        if (row->gate != kFishingTreasureAlways && CScenarioState::TestNamedFlag(int32_t(row->gate), 1) == 0) continue;
        eligible[count++] = *row;
        total += float(row->weight);
    }
    int32_t item = -1;
    if (count > 0 && total > 0.0f && g_pMtRandom != nullptr) {
        // Scales a 32-bit number by 1 / 2^32. The very largest values round up to 1.0 as a float;
        // no share covers that, so the fallback item is given.
        const float r = float(g_pMtRandom->Next()) * 2.3283064e-10f;
        float c = 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            // With weights 30, 50 and 20 the shares are 0.3, 0.5 and 0.2. For r = 0.45 the first
            // row covers 0 to 0.3 and misses, the second covers 0.3 to 0.8 and is drawn.
            const float share = float(eligible[i].weight) / total;
            if (c <= r && r < c + share) {
                item = int32_t(eligible[i].item);
                break;
            }
            c += share;
        }
    }
    // The no-treasure number must never come out of here: treasureItem uses it for "not drawn
    // yet", and PhaseAfterCatch would then treat the case as an ordinary catch.
    return item == -1 || item == kFishingNoTreasure ? kFishingTreasureFallback : item;
}

void CFishingManager::PhaseShowCatch() {
    const int32_t kind = FishingCatchKind(*this);
    kindsCaught |= FishingKindBit(kind);
    auto* window = dynamic_cast<CActionItemModelWindow*>(CreateAction(kItemModelWindowActionId, nullptr));
    if (window != nullptr) {
        if (kind == kFishingCaseKind) {
            // The item is drawn once and kept until RecordCatch clears it, so the window, the
            // message and the item handed over all agree.
            if (treasureItem == kFishingNoTreasure) treasureItem = ChooseTreasureItem();
            window->ShowFish(kFishingCaseKind, 1, 0);
        } else if (request1Pending != 0) {
            // Tests everything caught this visit, not just this fish. While this request is
            // pending the second one is not looked at, even on the catch that settles the first.
            const bool requested = (kindsCaught & FishingKindBit(17)) != 0;
            window->ShowFish(kind, 1, requested ? 1 : 0);
            if (requested) request1Pending = 0;
        } else if (request2Pending != 0) {
            const bool requested = (kindsCaught & FishingKindBit(1)) != 0;
            window->ShowFish(kind, 1, requested ? 1 : 0);
            if (requested) request2Pending = 0;
        } else {
            window->ShowFish(kind, 1, 0);
        }
    }
    // Must run before RecordCatch overwrites the old best. A kind's first catch is no new record,
    // and neither is an equal size: against a best of 40, 41 raises the mark and 40 does not.
    if ((fishing_record::CaughtMask() & FishingKindBit(kind)) != 0 &&
        FishingCatchSize(*this) > int32_t(fishing_record::BestSize(kind)))
        newRecord = 1;
    overlay = &CFishingManager::DrawCatchMessage;
    SetPhase(25);
}

// Closes the books on one catch. Besides the record it resets what the next cast must find clear,
// and it does so even for a kind outside the table, which is not recorded.
void CFishingManager::RecordCatch(int32_t kind, int32_t size) {
    overlay = &CFishingManager::DrawCloseMessage;
    layout->ShowPart(0);
    layout->ShowPart(2);
    treasureItem = kFishingNoTreasure;
    newRecord = 0;
    stepFlag = 0;
    // Read by StepAskContinue, which counts the finished cast once and clears the mark.
    castFinished = 1;
    if (kind >= 0 && kind < int32_t(kFishingKindCount)) {
        const uint32_t mask = fishing_record::CaughtMask();
        if ((mask & FishingKindBit(kind)) == 0) {
            fishing_record::SetCaughtMask(mask | FishingKindBit(kind));
            fishing_record::SetKindRecord(kind, uint16_t(size), uint16_t(character));
        } else if (size > int32_t(fishing_record::BestSize(kind))) {
            fishing_record::SetKindRecord(kind, uint16_t(size), uint16_t(character));
        }
    }
    // Every catch booked here moves the counter while flag 1099 passes and character 1 is fishing,
    // whatever the kind. PhaseAfterCatch compares the same counter with 2.
    if (CScenarioState::TestNamedFlag(1099, 1) != 0 && character == 1) CScenarioState::AddNamedCounter(43, 1);
}

void CFishingManager::PhaseAfterCatch() {
    // Holds the phase while the model window exists. If it could not be made, the catch is handled
    // at once.
    if (GetActionById(kItemModelWindowActionId) != nullptr) return;
    const int32_t kind = FishingCatchKind(*this);
    // The treasure is drawn only when the model window could be made, so a case without an item is
    // booked like a fish instead of opening an item window for nothing.
    if (kind == kFishingCaseKind && treasureItem != kFishingNoTreasure) {
        if (CScenarioState::TestNamedFlag(1099, 1) != 0 && CScenarioState::GetNamedCounter(43) == 2 && character == 1) {
            // Moves the counter on to 3, so this story branch does not match again at that value.
            // It leaves by the quit step, without the item window and without RecordCatch.
            CScenarioState::AddNamedCounter(43, 1);
            CScenarioState::SetNamedFlag(1100, 1);
            overlay = &CFishingManager::DrawCloseMessage;
            SetPhase(28);
            step = &CFishingManager::StepQuit;
            return;
        }
        if (auto* get = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowActionId, nullptr)))
            get->Open(uint16_t(treasureItem), 0, 0, 0);
        overlay = &CFishingManager::DrawTreasureMessage;
        SetPhase(26);
        return;
    }
    RecordCatch(kind, FishingCatchSize(*this));
    SetPhase(28);
    step = &CFishingManager::StepAskContinue;
}

void CFishingManager::PhaseTreasureGet() {
    auto* get = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    // stepFlag lets the item be added only once, though the closing window may still be there and
    // the button still down on the next frames.
    if (stepFlag == 0 && get != nullptr && get->IsLayoutReady() && FishingDecidePressed(*this)) {
        get->Close();
        ChangeItemCount(uint16_t(treasureItem), 1, 0, 0, 0);
        stepFlag = 1;
        overlay = &CFishingManager::DrawNothing;
    }
    // Only a window still on screen holds the catch back: one that never opened (or went by other means)
    // must not keep the game here for ever.
    if (GetActionById(kItemGetWindowActionId) != nullptr || FishingItemWindow() != nullptr) return;
    // Comes after the item has been handed over because it clears treasureItem. It also puts
    // stepFlag back to 0, which StepAskContinue needs in order to ask its question.
    RecordCatch(FishingCatchKind(*this), FishingCatchSize(*this));
    SetPhase(28);
    step = &CFishingManager::StepAskContinue;
}

// ---- closing and exit
void CFishingManager::PhaseEndTalk() {
    // The null tests serve the failure path, which can arrive here from PhaseInit without a layout
    // or a camera.
    if (layout != nullptr) layout->ObeyPauseOnBand();
    if (camera != nullptr) {
        camera->BlendToPreset(0, 0.3f);
        camera->ZoomOut();
    }
    // Whoever enters phase 28 picks the step, and the step may replace itself while it runs; the
    // new one is called from the next frame on.
    if (step != nullptr) step(*this);
}

void CFishingManager::StepAskContinue(CFishingManager& m) {
    if (!FishingTalkSystemPresent()) return;
    if (m.stepFlag == 0) {
        const int32_t asked = RequestFishingTalk(m.fishingTalkId, 8);
        if (asked == kFishingTalkNotYet) return;
        // Without the question there is no choice to go on: the game ends as if the player had quit.
        if (asked == kFishingTalkMissing) m.step = &CFishingManager::StepQuit;
        m.stepFlag = 1;
        m.hasFished = 1;
        // Leaving the bait list also leads to this question; as castFinished is cleared below,
        // that does not count the same cast twice.
        if (m.castFinished != 0) {
            const uint8_t casts = fishing_record::CastCounter();
            if (casts < fishing_record::kCastCounterLimit) {
                fishing_record::SetCastCounter(uint8_t(casts + 1));
                // The fifth finished cast is the fishing half of the outdoor trophy (golf gives the other).
                if (casts + 1 == 5) SetOutdoorGroupFlag(967);
            }
        }
        m.castFinished = 0;
        delete m.wakeTrail;
        m.wakeTrail = nullptr;
        return;
    }
    if (FishingTalkRunning()) return;
    const int32_t choice = FishingLastChoice();
    if (choice == 0) {
        // Back to the bait with everything that belongs to one cast cleared. The kinds caught, the
        // pending requests and hasFished are left alone, since they belong to the whole visit.
        m.tackle->ResetForCast();
        m.fishCtrl->Reset(m.fishTable);
        m.layout->ResetGauges();
        m.baitRangeLow = 0;
        m.baitRangeHigh = 0;
        std::memset(m.baitKindFlags, 0, sizeof m.baitKindFlags);
        m.lureDistanceUsed = 0;
        m.indicatorShown = -1;
        m.tensionZoneShown = 6;
        m.biteStarted = 0;
        // Left at 1, it would let PhaseChooseBait take the previous bait for one looked at in the
        // new list.
        m.baitChosen = 0;
        m.step = nullptr;
        // The question left this at 1, which PhaseTutorial would read as a tutorial already open.
        m.stepFlag = 0;
        m.SetPhase(12);
    } else if (choice == 1) {
        m.step = &CFishingManager::StepQuit;
    }
}

// Runs for one frame: it starts the screen fade and the stream stops with the same 180 frames,
// then hands over to the step that counts them.
void CFishingManager::StepQuit(CFishingManager& m) {
    if (m.layout != nullptr) {
        m.layout->HidePart(0);
        m.layout->HidePart(2);
    }
    if (CMission* mission = GetCurrentMission(); mission != nullptr && mission->m_command != nullptr)
        mission->m_command->FadeScreen(1, float(kFishingQuitFadeFrames), 0, 0);
    snd_stream::Stop(m.ambienceStream, kFishingQuitFadeFrames);
    snd_stream::Stop(m.seaStream, kFishingQuitFadeFrames);
    m.frameCounter = 0;
    m.step = &CFishingManager::StepWaitFadeOut;
}

void FinishFishingMission(int32_t& finished) {
    if (finished != 0) return;
    // A game that ends while its mission still starts (a table file missing, no manager) waits until the
    // mission can take the end: asked during the switch, the request for the field would be dropped and the
    // player left at a game that has ended.
    if (!CanRequestMission()) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    // Raised even when there is no current mission, so the request is never repeated.
    finished = 1;
}

void CFishingManager::StepWaitFadeOut(CFishingManager& m) {
    if (m.missionFinished != 0) return;
    // The counter stops at 181, so once the fade time is over each further frame goes straight to
    // the request, which may have to be repeated until the mission can take it.
    if (m.frameCounter <= uint32_t(kFishingQuitFadeFrames)) ++m.frameCounter;
    if (m.frameCounter <= uint32_t(kFishingQuitFadeFrames)) return;
    FinishFishingMission(m.missionFinished);
}

// Skips the fade and the talks. PhaseEndTalk calls it every frame, and missionFinished turns the
// later calls into nothing.
void CFishingManager::StepFail(CFishingManager& m) { FinishFishingMission(m.missionFinished); }
