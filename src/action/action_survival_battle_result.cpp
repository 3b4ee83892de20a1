/*
 * The base class runs the result screen as a small state machine: rows count up one after another,
 * the result is paid, the money board finishes and the panel closes. The derived class supplies
 * the row values, the layout nodes and the texts, and decides which rows are passed over. Its
 * constructor works out the whole result at once, so counting only reveals it. The payment goes to
 * the survival battle manager through ApplyResult.
 */
#include "src/action/action_survival_battle_result.h"

#include <cmath>
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/action/result_text_format.h"
#include "src/mission/scenario_state.h"
#include "src/action/screen_fade.h"
#include "src/action/story_screen_texts.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/hud/money_board.h"
#include "src/input_device_manager.h"
#include "src/msg/language_index.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/number_text.h"

namespace {
namespace survival_result {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kNoSound = 0xFFFFFFFFu;
constexpr uint16_t kPanelPriority = 0x2000;
constexpr float kTextPriority = 4096.0f;
constexpr int32_t kCloseAnim = 2;
constexpr int32_t kPanelObject = 1;
constexpr int32_t kWesternLanguage = 3;
constexpr int32_t kNumberOnly = 16;
// Halves both the money and the points after a defeat.
constexpr double kPenaltyFactor = 0.5;

// The battle rows' label indices; rows 0, 2 and 6 share label 0.
constexpr int32_t kLabelOfRow[CActionSurvivalBattleResult::kRowCount] = {0, 1, 0, 2, 3, 4, 0, 5};
constexpr uint32_t kLabelNodes[6] = {0x1001E, 0x1001F, 0x10020, 0x10021, 0x10022, 0x1002A};
constexpr uint32_t kValueNodes[CActionSurvivalBattleResult::kRowCount] = {0x10023, 0x10024, 0x10028, 0x10025,
                                                                          0x10026, 0x10027, 0x10029, 0x1002B};
constexpr uint32_t kPartNodes[5] = {28, 29, 30, 31, 32};

// The two factor rows; they are skipped, and not drawn, unless the penalty applies.
bool PenaltyRow(int32_t row) { return row == 1 || row == 5; }

CActionSurvivalBattleManager* Manager() {
    return dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kSurvivalBattleManagerId));
}

}  // namespace survival_result
}  // namespace

// ---- the presentation

CActionSurvivalResult::CActionSurvivalResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    layout = new CCSEObjAll(kSurvivalResultLayout, 1);
    // The listener is allocated in the instance heap category; each push needs its pop, or later
    // allocations land in the wrong category.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    padListener = new CSIXAXISListener();
    vqd::heap_pop_category();
    CActInputDeviceManager::AttachListener(0, padListener, survival_result::kListenerRow);
    RaiseMoneyBoard();
    state = kRows;
}

CActionSurvivalResult::~CActionSurvivalResult() {
    LowerMoneyBoard();
    // The derived constructor allocates this array with new[], but the base owns and frees it.
    delete[] rows;
    rows = nullptr;
    // The counting sound may still run if the screen is destroyed in the middle of a row.
    if (countSound != survival_result::kNoSound) snd_cue::Stop(countSound, 0);
    // The listener must be detached before it is deleted, or the input manager would keep a
    // dangling pointer.
    CActInputDeviceManager::DetachListener(padListener);
    delete padListener;
    padListener = nullptr;
    delete layout;
    layout = nullptr;
}

void CActionSurvivalResult::CreateDrawNode() { new CDrawBase(this, nullptr, survival_result::kUiPassMask, 1); }

void CActionSurvivalResult::ReloadCse(int32_t value) { SetCseLayoutValue(this, layout, value); }

// The part of the value revealed so far: a row worth 300 shows 150 halfway through its frames, and
// a row not yet reached shows 0.
double CActionSurvivalResult::Shown(int32_t row) const {
    return rows != nullptr ? double(rows[row].countFrames) * rows[row].value / double(kSurvivalResultRowFrames) : 0.0;
}

// On false the font has not been moved, so the caller must not print, or the text would land at
// the previous place.
bool CActionSurvivalResult::PlaceFont(uint32_t node) const {
    CSEObj* panel = GetLayout();
    if (panel == nullptr || g_pFont == nullptr) return false;
    panel->SetupFontFromNode(node, 0);
    g_pFont->m_z = survival_result::kTextPriority;
    return true;
}

void CActionSurvivalResult::Update() {
    using namespace survival_result;
    if (layout == nullptr) return;
    // The textures, priority and opening animation are set on the update in which Setup reports 1;
    // until the layout is built nothing below runs.
    if (layout->Setup(0) == 1) {
        const int32_t common = CseGetCommonTextureId();
        for (int32_t i = 0; i < layout->GetObjCount(); ++i) layout->GetObj(i)->SetTextureOverride(common);
        if (CSEObj* panel = GetLayout()) {
            panel->Stop();
            panel->SetHidden(0);
            panel->SetTextureOverride(common);
            panel->m_priority = kPanelPriority;
            panel->SetAnim(0, 0);
        }
    }
    if (!layout->IsBuilt()) return;
    // Read once per update, so the same press serves both tests in the rows state.
    const bool confirm = ListenerButton(padListener, ConfirmButtonIndex) != 0;
    switch (state) {
        case kRows: {
            if (!ScreenFadeIsDone()) return;
            // With no rows there is nothing to count or pay, so the screen goes straight to
            // closing.
            if (rows == nullptr) {
                state = kClosing;
                return;
            }
            const int32_t count = GetRowCount();
            if (currentRow < count) {
                // A zero means AdvanceStep has already moved past the row, so counting resumes
                // with the next row on the next update.
                if (AdvanceStep() == 0) return;
                SurvivalResultRow& row = rows[currentRow];
                // Any value below 1 counts as zero here. A penalty factor of 0.5 therefore makes
                // no counting sound and is shown in full at once.
                const bool zero = std::floor(row.value) == 0.0;
                if (std::floor(row.countFrames) == 0.0f && !zero)
                    snd_cue::Play(kSurvivalResultCountCue, &countSound, 0, kSoundCategory);
                // The exact comparison holds because the frames go up from 0 in steps of 1, so
                // kSurvivalResultRowFrames must be a whole number. Confirm ends the row early at
                // its full value.
                if (row.countFrames == kSurvivalResultRowFrames || confirm) {
                    row.countFrames = kSurvivalResultRowFrames;
                    snd_cue::Play(kSurvivalResultRowCue, nullptr, 0, kSoundCategory);
                    // The handle is cleared after the stop, so the destructor does not stop a
                    // sound that belongs to a finished row.
                    if (countSound != kNoSound && snd_cue::IsPlaying(&countSound) != 0) snd_cue::Stop(countSound, 0);
                    countSound = kNoSound;
                    ++currentRow;
                } else if (!zero || currentRow == count - 1) {
                    // The last row, the total, runs its full time even when it is zero.
                    row.countFrames += 1.0f;
                } else {
                    row.countFrames = kSurvivalResultRowFrames;  // a zero row ends on the next frame
                }
            }
            // Tested after the row step and not as its alternative, so a press that completes the
            // last row also pays the result in the same update.
            if (currentRow == count && confirm) {
                ApplyResult();
                state = kPayment;
            }
            break;
        }
        case kPayment:
            // The panel stays open until the money board has stopped moving.
            if (IsMoneyBoardAnimating()) return;
            if (CSEObj* panel = GetLayout()) panel->SetAnim(kCloseAnim, 0);
            state = kClosing;
            break;
        case kClosing: {
            const CSEObj* panel = GetLayout();
            // Without a panel there is no animation to wait for, so the action ends at once.
            if (panel == nullptr || panel->HasReachedEnd()) Kill();
            break;
        }
        default: break;
    }
}

void CActionSurvivalResult::Draw() {
    if (layout == nullptr || !layout->IsBuilt() || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    // A missing text prints as empty, because a null pointer must not reach %s.
    if (PlaceFont(GetTitleNode())) g_pFont->Printf("%s", SurvivalResultTitleText != nullptr ? SurvivalResultTitleText : "");
    BuildTexts();
}

// ---- the survival battle's rows

CActionSurvivalBattleResult::CActionSurvivalBattleResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionSurvivalResult(id, priority, heapCategory, parentId) {
    using namespace survival_result;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // The trailing parentheses zero the array; countFrames has to start at 0 for the counting and
    // its sound to begin properly.
    rows = new SurvivalResultRow[kRowCount]();
    vqd::heap_pop_category();
    const CActionSurvivalBattleManager* manager = Manager();
    // Kept as a copy, because ApplyResult can make the manager clear its defeat mark while the
    // rows are still being drawn.
    penalty = manager != nullptr && manager->defeated != 0 ? 1 : 0;
    const double m = penalty != 0 ? kPenaltyFactor : 1.0;
    const int32_t protagonist = GetCurrentProtagonist();
    const CProtagonistRecord* record = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
    // The money of the run, as the manager keeps it (the counter its reward is paid into).
    rows[0].value = g_pSaveData != nullptr ? double(g_pSaveData->GetCounter(protagonist, 0)) : 0.0;
    rows[1].value = m;
    // After a defeat with the run flag up, 1000 money gives 1000 * 0.5 = 500, and 300 experience
    // gives 1 * 300 * 0.5 = 150, a total of 650. After a win the same figures give 1000 + 2 * 300
    // = 1600.
    rows[2].value = rows[1].value * rows[0].value;
    rows[3].value = record != nullptr ? double(record->GetExperience()) : 0.0;
    // Without a manager the battle had no boss: the factor leaves the points as they are.
    rows[4].value = manager != nullptr ? double(manager->GetResultRank()) : 1.0;
    rows[5].value = m;
    rows[6].value = rows[4].value * rows[3].value * rows[5].value;
    rows[7].value = rows[6].value + rows[2].value;
    state = kRows;
}

int32_t CActionSurvivalBattleResult::AdvanceStep() {
    // Moves currentRow itself, so the caller only has to return. The last row is not a penalty
    // row, so a skip cannot run past the end.
    if (penalty == 0 && survival_result::PenaltyRow(currentRow)) {
        ++currentRow;
        return 0;
    }
    return 1;
}

void CActionSurvivalBattleResult::ApplyResult() {
    if (rows == nullptr) return;
    if (CActionSurvivalBattleManager* manager = survival_result::Manager()) {
        const double prize = std::trunc(rows[7].value);
        // Limited first, because converting a double outside the int32_t range is undefined. The
        // fraction is dropped, so 650.5 pays 650.
        manager->SetCounter0(prize >= 2147483647.0 ? 2147483647 : int32_t(prize));
        // While the run goes on (its flag up) the paid result spends the battle's marks: the next battle of
        // the run starts neither won nor lost.
        if (CScenarioState::TestNamedFlag(kSurvivalRunFlag, 1) != 0) manager->UpdateFlags();
    }
}

CSEObj* CActionSurvivalBattleResult::GetLayout() const {
    return layout != nullptr ? layout->GetObj(survival_result::kPanelObject) : nullptr;
}
CSEPlayState* CActionSurvivalBattleResult::GetLayoutNode() const { return GetLayout(); }
// Takes a label index from kLabelOfRow, not a row number; 0 stands for no node.
uint32_t CActionSurvivalBattleResult::GetRowLabel(int32_t index) const {
    return index >= 0 && index < 6 ? survival_result::kLabelNodes[index] : 0;
}
uint32_t CActionSurvivalBattleResult::GetRowValue(int32_t row) const {
    return row >= 0 && row < kRowCount ? survival_result::kValueNodes[row] : 0;
}
uint32_t CActionSurvivalBattleResult::GetRowPart(int32_t row) const {
    return row >= 0 && row < 5 ? survival_result::kPartNodes[row] : 0;
}

void CActionSurvivalBattleResult::BuildTexts() {
    using namespace survival_result;
    if (g_pFont == nullptr || rows == nullptr) return;
    for (int32_t i = 0; i < kRowCount; ++i) {
        if (penalty == 0 && PenaltyRow(i)) continue;
        const int32_t label = kLabelOfRow[i];
        if (PlaceFont(GetRowLabel(label))) g_pFont->Printf("%s", BattleResultLabelTexts[label] != nullptr ? BattleResultLabelTexts[label] : "");
    }
    // Index into the value formats, which exist for rows 0, 1, 3, 4 and 5 only. Rows 2, 6 and 7
    // are money amounts and do not advance it.
    int32_t k = 0;
    for (int32_t j = 0; j < kRowCount; ++j) {
        const double v = Shown(j);
        const double whole = std::floor(v);
        // Limits the value to the int32_t range before the conversion.
        const int32_t integer = whole >= 2147483647.0 ? 2147483647 : (whole <= -2147483648.0 ? INT32_MIN : int32_t(whole));
        char text[128] = {};
        if (PenaltyRow(j) && penalty == 0) {
            // A hidden factor row still uses up its format; without this step row 3 would be
            // printed with the format of row 1.
            ++k;
            continue;
        }
        const char* format = k < 5 && BattleResultValueFormatTexts[k] != nullptr ? BattleResultValueFormatTexts[k] : "";
        if (j == 2 || j == 6 || j == 7) {
            FormatLargeNumber(text, sizeof text, integer, kAmountMoney, false);
        } else if (PenaltyRow(j)) {
            // The factor is passed as a double, since the integer form of 0.5 would show as 0.
            FormatDoubleTemplate(text, sizeof text, format, v);
            ++k;
        } else {
            char number[64];
            // One language groups the digits in its own way; the others get a plain number. Either
            // is then put into the row's template as text.
            if (GetLanguageIndex() == kWesternLanguage) FormatLargeNumberWestern(number, sizeof number, integer, kNumberOnly, false);
            else std::snprintf(number, sizeof number, "%d", integer);
            FormatTextIntoIntegerTemplate(text, sizeof text, format, number);
            ++k;
        }
        if (PlaceFont(GetRowValue(j))) g_pFont->Printf("%s", text);
    }
}
