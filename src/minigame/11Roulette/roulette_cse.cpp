// The roulette 2-D objects.
#include "src/minigame/11Roulette/roulette_cse.h"

#include <cstdio>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_task_wheel.h"

namespace mng_roulette {

namespace {
namespace roulette_cse {

// Written to the font's `m_z` after the node's font setup and before each print, so the texts of
// all the objects here share one depth.
constexpr float kTextPriority = 20480.0f;
// Moves the units node left when the tens node is hidden, so a lone digit sits in the middle.
constexpr float kSingleDigitShift = -32.0f;

// Gives null without a scene or for an index outside 0 and 1. Each screen asks for its layout
// once, in its constructor, so the scene and its layouts have to exist before the manager is
// built.
mng_billiard::CBilliardCSEProject* Layout(int32_t layout) {
    CRouletteScene* scene = CRouletteScene::Instance();
    return scene != nullptr && layout >= 0 && layout < 2 ? scene->layouts[layout] : nullptr;
}

void HoldWhilePaused(CSEPlayState* state) { state->m_flags &= ~kCseRunPaused; }

// The colour nodes of a history entry: red, green, black, for the newest entry and for the others.
constexpr uint32_t kNewestColourNodes[3] = {0x60001, 0x60002, 0x60003};
constexpr uint32_t kOlderColourNodes[3] = {0x60004, 0x60005, 0x60006};
constexpr uint32_t kHistoryPlaceNode = 0x60000;
// The node for entry 0; entry i takes this value minus i, so the eight entries run from 0x10308
// down to 0x10301.
constexpr uint32_t kHistoryBarNewest = 0x10308;

// The colour index of a number in the node tables: 0 red, 1 green, 2 black.
int32_t ColourSlot(int32_t number) {
    // Anything but colour 1 or 2 counts as black, so an empty entry (-1) has to be filtered out
    // before the call, as the history's Update does.
    switch (NumberColour(number)) {
    case 1: return 0;
    case 2: return 1;
    default: return 2;
    }
}

}  // namespace roulette_cse
}  // namespace

// ---- the common moves

CRouletteCSEManager::CRouletteScreen::CRouletteScreen(int32_t layout, int32_t index)
    : Scene(roulette_cse::Layout(layout), index) {}

void CRouletteCSEManager::CRouletteScreen::Open() {
    if (CSEObj* obj = GetObj()) {
        obj->SetHidden(0);
        obj->SetAnim(0, kCseAnimRawIndex);
        roulette_cse::HoldWhilePaused(obj);
    }
}

void CRouletteCSEManager::CRouletteScreen::Close() {
    // Only starts the closing animation; the hidden flag stays as it is.
    if (CSEObj* obj = GetObj()) {
        obj->SetAnim(2, kCseAnimRawIndex);
        roulette_cse::HoldWhilePaused(obj);
    }
}

void CRouletteCSEManager::CRouletteScreen::RestartHeld() {
    if (CSEObj* obj = GetObj()) {
        obj->Restart(0);
        roulette_cse::HoldWhilePaused(obj);
    }
}

void CRouletteCSEManager::CRouletteScreen::Digit(uint32_t node, int32_t digit) {
    if (CSEObj* obj = GetObj()) obj->SetNodePattern(node, float(digit));
}

void CRouletteCSEManager::CRouletteScreen::ShowNode(uint32_t node, bool shown) { SetNodeShown(node, shown); }

void CRouletteCSEManager::CRouletteScreen::Text(uint32_t node, const char* text) const {
    CSEObj* obj = GetObj();
    if (obj == nullptr || g_pFont == nullptr) return;
    obj->SetupFontFromNode(node, 0);
    g_pFont->m_z = roulette_cse::kTextPriority;
    // The text is data, never a format.
    g_pFont->Printf("%s", text);
}

// A missing object counts as finished, so a caller waiting for the end is not held up by it.
bool CRouletteCSEManager::CRouletteScreen::AnimationFinished() const {
    const CSEObj* obj = GetObj();
    return obj == nullptr || obj->IsFinished();
}

// ---- the bet bar

bool CRouletteCSEManager::CBar::IsShown() const {
    return m_owner != nullptr && m_owner->IsReady() && IsBuilt() && IsInAnimation1();
}

// Expects 0 to 99: 27 sets the tens pattern to 2 and the units to 7. Only the patterns change
// here; whether the digits are seen is decided in UpdateDigits.
void CRouletteCSEManager::CBar::SetNumber(int32_t n) {
    Digit(0x10202, n / 10);
    Digit(0x10201, n % 10);
}

void CRouletteCSEManager::CBar::UpdateDigits() {
    const bool shown = IsShown();
    ShowNode(0x10202, shown);
    ShowNode(0x10201, shown);
}

// ---- the bet frame

namespace {
namespace roulette_cse {

void Retarget(int32_t value, int32_t& target, int32_t& step, int32_t shown) {
    // An unchanged target keeps its step. Recomputing it from the shrinking distance on every call
    // would slow the roll down as it nears the end.
    if (value == target) return;
    // From 1000 to 7000 the step is 6000 / 60 = 100. From 1000 to 100000 it would be 1650 and is
    // cut to 500, so that roll takes 198 frames.
    int32_t s = (value - shown) / kBetFrameRollFrames;
    if (s > kBetFrameMaxStep) s = kBetFrameMaxStep;
    if (s < -kBetFrameMaxStep) s = -kBetFrameMaxStep;
    // A distance under 60 divides to 0 and would never move, so it rolls by 1 per frame. If the
    // shown value already equals the new target the step is -1, and the clamp in Roll puts it
    // straight back.
    if (s == 0) s = shown < value ? 1 : -1;
    step = s;
    target = value;
}

// The step is not cleared on arrival: each later frame oversteps and is clamped to the target
// again. With step 100 and target 7000, 6950 becomes 7050 and then 7000.
void Roll(int32_t& shown, int32_t step, int32_t target) {
    shown += step;
    if (step > 0 && shown > target) shown = target;
    if (step < 0 && shown < target) shown = target;
}

}  // namespace roulette_cse
}  // namespace

void CRouletteCSEManager::CBetFrame::SetValues(int32_t bet, int32_t chips) {
    roulette_cse::Retarget(bet, targetBet, stepBet, shownBet);
    roulette_cse::Retarget(chips, targetChips, stepChips, shownChips);
    // The flag starts at 1, so the first values ever set appear at once instead of rolling up from
    // 0. SnapNext asks for the same on the next call, and the jump itself happens in Update.
    if (snapNext != 0) {
        snapNow = 1;
        snapNext = 0;
    }
}

void CRouletteCSEManager::CBetFrame::Update() {
    if (snapNow != 0) {
        shownBet = targetBet;
        shownChips = targetChips;
        snapNow = 0;
        return;
    }
    roulette_cse::Roll(shownBet, stepBet, targetBet);
    roulette_cse::Roll(shownChips, stepChips, targetChips);
}

void CRouletteCSEManager::CBetFrame::DrawTexts() const {
    char text[32];
    FormatChips(text, sizeof text, shownBet, 1);
    Text(5, text);
    FormatChips(text, sizeof text, shownChips, 1);
    Text(6, text);
}

void CRouletteCSEManager::CLastBet::DrawText() const {
    char text[32];
    FormatChips(text, sizeof text, value, 1);
    Text(3, text);
}

// ---- the result numbers

void CRouletteCSEManager::CNumber::ShowDigits(int32_t n, uint32_t units, uint32_t tens) {
    // 7 hides the tens and shifts the units; 23 shows 2 and 3; 37 is turned into 0 and takes the
    // two-digit branch, giving 00.
    RestartHeld();
    CSEObj* obj = GetObj();
    if (obj == nullptr) return;
    if (n <= 9) {
        Digit(units, n);
        ShowNode(tens, false);
        obj->SetNodeOffset(units, roulette_cse::kSingleDigitShift, 0.0f);
    } else {
        const int32_t shown = n == kRouletteDoubleZero ? 0 : n;
        Digit(units, shown % 10);
        ShowNode(tens, true);
        Digit(tens, shown / 10);
        // Undoes the shift that an earlier single digit may have left on the node.
        obj->SetNodeOffset(units, 0.0f, 0.0f);
    }
    obj->Evaluate();
}

void CRouletteCSEManager::CBlackNumber::Show(int32_t n) { ShowDigits(n, 0x40004, 0x40003); }

void CRouletteCSEManager::CRedNumber::Show(int32_t n) { ShowDigits(n, 0x50004, 0x50003); }

// Sets no digit patterns: the two looks are separate node groups, one for 0 and the other for any
// other number, which is how 37 gets its 00.
void CRouletteCSEManager::CNumber0::Show(int32_t n) {
    RestartHeld();
    const bool single = n == 0;
    for (uint32_t node : {0x70008u, 0x70004u}) ShowNode(node, single);
    for (uint32_t node : {0x7000Au, 0x7000Bu, 0x70005u, 0x70006u}) ShowNode(node, !single);
}

void CRouletteCSEManager::CNumberFuchi::Show(int32_t n) {
    if (n == 0 || n == kRouletteDoubleZero) return;
    RestartHeld();
    CSEObj* obj = GetObj();
    if (obj == nullptr) return;
    const uint32_t units = 0x20002, tens = 0x20003;
    if (n <= 9) {
        Digit(units, n);
        ShowNode(tens, false);
        obj->SetNodeOffset(units, roulette_cse::kSingleDigitShift, 0.0f);
    } else {
        Digit(units, n % 10);
        ShowNode(tens, true);
        Digit(tens, n / 10);
        obj->SetNodeOffset(units, 0.0f, 0.0f);
    }
    obj->Evaluate();
}

// Skips the same numbers as Show, so the closing animation is not started for a number that was
// never shown. Pass the number that was given to Show.
void CRouletteCSEManager::CNumberFuchi::Hide(int32_t n) {
    if (n == 0 || n == kRouletteDoubleZero) return;
    Close();
}

// ---- the number history

CRouletteCSEManager::CHistoryNumber::~CHistoryNumber() {
    // The entries are allocated in Create and owned here.
    for (CSEObj*& entry : entries) {
        delete entry;
        entry = nullptr;
    }
}

void CRouletteCSEManager::CHistoryNumber::Create() {
    CCSEObjAll* project = GetProject();
    // Does nothing until the project is built, so it has to be called again later in that case.
    // Repeated calls fill only the empty slots.
    if (project == nullptr || !project->IsBuilt()) return;
    for (CSEObj*& entry : entries)
        if (entry == nullptr) entry = new CSEObj(project->GetSlot(), m_index, 0);
}

void CRouletteCSEManager::CHistoryNumber::PlayEntries(int32_t anim) {
    for (CSEObj* entry : entries) {
        if (entry == nullptr) continue;
        entry->SetHidden(0);
        entry->SetAnim(anim, 0);
        roulette_cse::HoldWhilePaused(entry);
    }
}

void CRouletteCSEManager::CHistoryNumber::ShowAll() { PlayEntries(1); }

void CRouletteCSEManager::CHistoryNumber::HideAll() {
    for (CSEObj* entry : entries) {
        if (entry == nullptr) continue;
        entry->SetAnim(3, 0);
        roulette_cse::HoldWhilePaused(entry);
    }
}

// An index out of range is ignored. -1 marks an empty place and has to be set explicitly, because
// the array starts at 0, which is a real number on the wheel.
void CRouletteCSEManager::CHistoryNumber::SetEntry(int32_t i, int32_t n) {
    if (i >= 0 && i < kRouletteHistoryEntries) numbers[i] = n;
}

void CRouletteCSEManager::CHistoryNumber::Update() {
    using namespace roulette_cse;
    CSEObj* bar = owner.bar.GetObj();
    for (int32_t i = 0; i < kRouletteHistoryEntries; ++i) {
        CSEObj* entry = entries[i];
        if (entry == nullptr) continue;
        float position[2] = {0.0f, 0.0f};
        // The places come from nodes of the bet bar, read anew each frame so that the entries
        // follow it; without a bar object the offset is 0, 0.
        if (bar != nullptr) {
            bar->AttachNodePosition(kHistoryBarNewest - uint32_t(i), position, 1);
            bar->Evaluate();
        }
        const int32_t n = numbers[i];
        const uint32_t* shownSet = i == 0 ? kNewestColourNodes : kOlderColourNodes;
        const uint32_t* hiddenSet = i == 0 ? kOlderColourNodes : kNewestColourNodes;
        // For an empty entry the index -1 matches none of the three slots, so all six colour nodes
        // end up hidden.
        const int32_t colour = n != -1 ? ColourSlot(n) : -1;
        for (int32_t c = 0; c < 3; ++c) {
            entry->SetNodeHidden(shownSet[c], c == colour ? 0 : 1);
            entry->SetNodeHidden(hiddenSet[c], 1);
        }
        entry->SetNodeOffset(kHistoryPlaceNode, position[0], position[1]);
        entry->Evaluate();
    }
}

void CRouletteCSEManager::CHistoryNumber::DrawTexts() const {
    for (int32_t i = 0; i < kRouletteHistoryEntries; ++i) {
        CSEObj* entry = entries[i];
        if (entry == nullptr || numbers[i] == -1 || g_pFont == nullptr) continue;
        char text[8];
        if (numbers[i] == kRouletteDoubleZero) std::snprintf(text, sizeof text, "00");
        else std::snprintf(text, sizeof text, "%d", numbers[i]);
        entry->SetupFontFromNode(i == 0 ? 8 : 7, 0);
        g_pFont->m_z = roulette_cse::kTextPriority;
        g_pFont->Printf("%s", text);
    }
}

// ---- the manager

bool CRouletteCSEManager::AreLayoutsReady() const {
    CRouletteScene* scene = CRouletteScene::Instance();
    if (scene == nullptr) return false;
    for (mng_billiard::CBilliardCSEProject* layout : scene->layouts)
        if (layout == nullptr || !layout->IsReady()) return false;
    return true;
}

void CRouletteCSEManager::Update() {
    // Until both layouts are ready nothing advances, so a pending snap of the bet frame is kept
    // for the first frame that runs.
    if (!AreLayoutsReady()) return;
    bar.UpdateDigits();
    betFrame.Update();
    historyNumber.Update();
}

void CRouletteCSEManager::DrawTexts() {
    if (!AreLayoutsReady()) return;
    // An overlay window stops only the texts; the counters keep rolling in Update.
    if (g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow()) return;
    betFrame.DrawTexts();
    lastBet.DrawText();
    historyNumber.DrawTexts();
}

}  // namespace mng_roulette
