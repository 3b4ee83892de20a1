/*
 * Settles a finished survival tag game and prints the settlement on a layout panel. The
 * constructor turns the game's outcome into row targets, which stay in the rows even if the game's
 * state changes later. Paying out reads the total's target from those rows and adds it to a
 * save-data counter, while the text pass prints the values currently shown beside fixed labels and
 * rates. Both do nothing without the rows.
 */
#include "src/onigokko/survival_tag_result.h"

#include <cmath>
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/action/result_text_format.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/onigokko/survival_tag.h"
#include "src/save_data/save_data.h"
#include "src/util/number_text.h"

namespace {
namespace survival_tag_result {

constexpr int32_t kStrPanelObject = 2;
constexpr int32_t kStrWesternLanguage = 3;
constexpr int32_t kStrNumberOnly = 16;
constexpr uint32_t kStrMoneyOptions = 0x10000000u;
constexpr uint32_t kStrLabelNodes[7] = {0x2001F, 0x20020, 0x20021, 0x20022, 0x20023, 0x20024, 0x2002D};
// Indexed by money line, not by row constant: order reward, time bonus, complete bonus, total. The
// part nodes below likewise hold, in order, the reward rate, cleared orders, penalty factor,
// remaining seconds and bonus rate.
constexpr uint32_t kStrValueNodes[4] = {0x2002A, 0x2002B, 0x2002C, 0x2002E};
constexpr uint32_t kStrPartNodes[5] = {0x20025, 0x20026, 0x20027, 0x20028, 0x20029};
// Node visibility of the panel: shown (0) or hidden (1).
constexpr struct {
    uint32_t node;
    int32_t hidden;
} kStrVisibility[10] = {{0x20011, 0}, {0x2002F, 1}, {0x20012, 0}, {0x20030, 0}, {0x20013, 1},
                        {0x20031, 1}, {0x20014, 0}, {0x20032, 1}, {0x20015, 0}, {0x20033, 0}};
constexpr const char* kStrLabels[7] = {"指令報酬", "クリア指令数", "ゲームオーバーペナルティ", "指令残タイム(秒)", "タイムボーナス",
                                       "コンプリートボーナス", "合計獲得賞金額"};
constexpr const char* kStrMoneyFormat = "%d円";
// Story flags by name, in Shift-JIS: "COMMON_ゲームオーバー" and "COMMON_チェイス成功".
constexpr const char kStrGameOverFlag[] = "COMMON_\x83\x51\x81\x5B\x83\x80\x83\x49\x81\x5B\x83\x6F\x81\x5B";
constexpr const char kStrChaseWonFlag[] = "COMMON_\x83\x60\x83\x46\x83\x43\x83\x58\x90\xAC\x8C\xF7";

// Rounds down, so 3.7 gives 3 and -0.5 gives -1. The limits are tested before the cast because
// converting an out-of-range double to int32_t is undefined.
int32_t StrWhole(double v) {
    const double w = std::floor(v);
    return w >= 2147483647.0 ? INT32_MAX : w <= -2147483648.0 ? INT32_MIN : int32_t(w);
}

}  // namespace survival_tag_result
}  // namespace

using namespace survival_tag_result;

CActionSurvivalOnigokkoResult::CActionSurvivalOnigokkoResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionSurvivalResult(id, priority, heapCategory, parentId) {
    // The rows are allocated under this category, and the pop below must stay paired with the push
    // on every path.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    rows = new SurvivalResultRow[kRowCount]();
    // The outcome is read from the tag game once, now: without it every row stays 0.
    if (const survival_tag::CSurvivalTagManager* tag = GetSurvivalTagManager()) {
        // A failed game halves the order reward only; the time and complete bonuses keep their
        // full amount.
        const float factor = tag->IsFailed() != 0 ? 0.5f : 1.0f;
        const float cleared = float(tag->GetClearedOrderTotal());
        const float reward = cleared * 30000.0f * factor;
        const float seconds = float(tag->GetSavedTime() / 60);
        const float timeBonus = seconds * 500.0f;
        const float complete = tag->IsChaseSucceeded() != 0 ? 500000.0f : 0.0f;
        // The order must match the row constants, since the loop copies by index. With 4 orders
        // cleared, no failure, a saved time of 7200 and the chase won: reward 120000, 120 seconds,
        // time bonus 60000, complete bonus 500000, total 680000.
        const float values[kRowCount] = {cleared, reward, seconds, timeBonus, complete, timeBonus + reward + complete};
        for (int32_t r = 0; r < kRowCount; ++r) rows[r].value = values[r];
    }
    vqd::heap_pop_category();
    state = kRows;
}

// Replaces one target and leaves the total as it was, so a caller changing a part must set the
// total too. An index outside the rows is ignored.
void CActionSurvivalOnigokkoResult::SetRowValue(int32_t row, double value) {
    if (rows != nullptr && row >= 0 && row < kRowCount) rows[row].value = value;
}

void CActionSurvivalOnigokkoResult::ApplyResult() {
    // The prize paid is the total's target, not the value counted up so far.
    if (rows == nullptr || g_pSaveData == nullptr) return;
    g_pSaveData->AddCounter(0, StrWhole(rows[kTotalPrize].value), kStrMoneyOptions, 0, 4);
}

CSEObj* CActionSurvivalOnigokkoResult::GetLayout() const { return layout != nullptr ? layout->GetObj(kStrPanelObject) : nullptr; }
uint32_t CActionSurvivalOnigokkoResult::GetRowLabel(int32_t index) const { return index >= 0 && index < 7 ? kStrLabelNodes[index] : 0; }
uint32_t CActionSurvivalOnigokkoResult::GetRowValue(int32_t row) const { return row >= 0 && row < 4 ? kStrValueNodes[row] : 0; }
uint32_t CActionSurvivalOnigokkoResult::GetRowPart(int32_t row) const { return row >= 0 && row < 5 ? kStrPartNodes[row] : 0; }

void CActionSurvivalOnigokkoResult::BuildTexts() {
    // The tag action must still exist for anything to be printed, although the numbers come from
    // the rows.
    if (GetSurvivalTagAction() == nullptr || rows == nullptr || g_pFont == nullptr) return;
    CSEObj* panel = GetLayout();
    if (panel == nullptr) return;
    // Applied first on each call, so the penalty nodes are hidden again before the game-over test
    // may reveal them.
    for (const auto& v : kStrVisibility) panel->SetNodeHidden(v.node, v.hidden);
    // The penalty frame marks a game over; the penalty label stays off a run whose chase was won.
    if (CScenarioState::IsFlagSetByName(kStrGameOverFlag) != 0) {
        panel->SetNodeHidden(0x20013, 0);
        panel->SetNodeHidden(0x20031, 0);
    }
    const bool western = GetLanguageIndex() == kStrWesternLanguage;
    auto print = [&](uint32_t node, const char* text) {
        if (PlaceFont(node)) g_pFont->Printf("%s", text);
    };
    auto money = [&](uint32_t node, double value) {
        char text[64];
        const int32_t amount = StrWhole(value);
        if (western) {
            char number[16];
            // The number is already text here and cannot pass through the template's %d, hence the
            // helper. Sixteen bytes hold even -2,147,483,648 with its terminator.
            FormatLargeNumberWestern(number, sizeof number, amount, kStrNumberOnly, false);
            FormatTextIntoIntegerTemplate(text, sizeof text, kStrMoneyFormat, number);
        } else {
            std::snprintf(text, sizeof text, kStrMoneyFormat, amount);
        }
        print(node, text);
    };
    char text[32];
    print(kStrLabelNodes[0], kStrLabels[0]);
    // The printed rates 30000, 0.5 and 500 are separate literals from the constructor's factors;
    // change both together.
    print(kStrPartNodes[0], western ? "30,000" : "30000");
    print(kStrLabelNodes[1], kStrLabels[1]);
    std::snprintf(text, sizeof text, "%d", StrWhole(Shown(kClearedOrders)));
    print(kStrPartNodes[1], text);
    if (CScenarioState::IsFlagSetByName(kStrChaseWonFlag) == 0) print(kStrLabelNodes[2], kStrLabels[2]);
    print(kStrPartNodes[2], "0.5");
    money(kStrValueNodes[0], Shown(kOrderReward));
    print(kStrLabelNodes[3], kStrLabels[3]);
    std::snprintf(text, sizeof text, "%d", StrWhole(Shown(kRemainingSeconds)));
    print(kStrPartNodes[3], text);
    print(kStrLabelNodes[4], kStrLabels[4]);
    print(kStrPartNodes[4], "500");
    money(kStrValueNodes[1], Shown(kTimeBonus));
    print(kStrLabelNodes[5], kStrLabels[5]);
    money(kStrValueNodes[2], Shown(kCompleteBonus));
    print(kStrLabelNodes[6], kStrLabels[6]);
    money(kStrValueNodes[3], Shown(kTotalPrize));
}
