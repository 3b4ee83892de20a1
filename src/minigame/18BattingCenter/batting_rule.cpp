/*
 * Scores targets as they are hit and restocks the field from pitch to pitch. A rule registers
 * itself in g_Batting when built, sets its course up in Start, refreshes the field in OnNewPitch
 * and pays in OnTargetHit. Home-run and bingo courses share the refresh, but bingo also pays for
 * finished lines and has to forget them when the card comes back. Field, score and sound are
 * reached through g_Batting, and each may be null.
 */
#include "src/minigame/18BattingCenter/batting_rule.h"

#include <new>

#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_sound.h"

// Indexed by game kind 0-3; the rules keep pointers into it. The home-run rows have 0 for a line
// because those courses never pay one.
const MGBattingRulePoints kBattingRulePoints[4] = {{50, 0, 300}, {30, 0, 300}, {20, 50, 400}, {20, 50, 500}};

MGBattingRule::MGBattingRule() { g_Batting.rule = this; }

MGBattingRule::~MGBattingRule() {
    // A newer rule may already have registered itself, and its entry must survive the end of the
    // older one.
    if (g_Batting.rule == this) g_Batting.rule = nullptr;
}

MGBattingRule* MGBattingRule::Instance() { return g_Batting.rule; }

// The constructor registers the new rule, so Instance() changes as soon as this succeeds. The free
// rule keeps kind 6 and a null row.
MGBattingRule* MGBattingRule::Create(int32_t kind) {
    switch (kind) {
        case 0: return new (std::nothrow) MGBattingRuleEasy();
        case 1: return new (std::nothrow) MGBattingRuleNormal();
        case 2: return new (std::nothrow) MGBattingRuleHard();
        case 3: return new (std::nothrow) MGBattingRuleUltraHard();
        default: {
            auto* rule = new (std::nothrow) MGBattingRuleFree();
            // No hit movie plays in the free games.
            if (rule != nullptr && g_Batting.field != nullptr) g_Batting.field->flags &= ~4;
            return rule;
        }
    }
}

// The amount arrives already multiplied; the multiplier is handed on beside it. Without a score
// the points are dropped.
void MGBattingRule::AddPoints(int32_t amount, int32_t multiplier) {
    if (g_Batting.score != nullptr) g_Batting.score->AddPoints(amount, multiplier);
}

// ---- home-run courses

MGBattingRuleHomerun::MGBattingRuleHomerun(int32_t k, const MGBattingRulePoints* r) {
    kind = k;
    row = r;
}

int32_t MGBattingRuleHomerun::SetUpLayout(int32_t layout) {
    MGBattingField* field = g_Batting.field;
    if (field == nullptr) return 1;
    field->Clear();
    field->BuildLayout(layout, g_Batting.coursePlacement);
    field->KnockDownBonus();
    field->ReviveClass(kTargetBillboard);
    field->ReviveClass(kTargetMain);
    return 1;
}

namespace {

// The refresh before a pitch shared by both course families: true when every main target had gone down
// and the field was brought back.
bool BattingRefreshField() {
    MGBattingField* field = g_Batting.field;
    if (field == nullptr) return false;
    // Bonus targets go down before the main targets are checked, so a bonus raised below lasts
    // until the next refresh.
    field->KnockDownBonus();
    field->ReviveClass(kTargetBillboard);
    if (field->AnyStanding(kTargetMain)) return false;
    field->ReviveClass(kTargetMain);
    field->RaiseRandomBonus(1);
    field->ResetDisplays();
    return true;
}

}  // namespace

void MGBattingRuleHomerun::OnNewPitch() { BattingRefreshField(); }

void MGBattingRuleHomerun::OnTargetHit(const MGBattingTargetHit& hit) {
    MGBattingTarget* target = hit.target;
    // A target that is already down pays nothing, so one reached twice scores once.
    if (hit.skip != 0 || target == nullptr || target->standing == 0) return;
    const int32_t c = target->Class();
    if (c == kTargetBonus) AddPoints(row->bonus * hit.multiplier, hit.multiplier);
    if (c == kTargetMain) AddPoints(row->main * hit.multiplier, hit.multiplier);
    target->standing = 0;
    target->OnHit(hit.position);
    if (c != kTargetBillboard && g_Batting.sound != nullptr) g_Batting.sound->QueueHomerunJingle();
}

// ---- bingo courses

MGBattingRuleBingo::MGBattingRuleBingo(int32_t k, const MGBattingRulePoints* r, int32_t size) : cardSize(size) {
    kind = k;
    row = r;
}

void MGBattingRuleBingo::ClearLineFlags() {
    for (int32_t i = 0; i < 5; ++i) columnDone[i] = rowDone[i] = 0;
    diagonalDone = antiDiagonalDone = 0;
}

void MGBattingRuleBingo::Start() {
    SetUpTargets();
    ClearLineFlags();
}

int32_t MGBattingRuleBingo::SetUpCard(int32_t layout) {
    MGBattingField* field = g_Batting.field;
    if (field == nullptr) return 1;
    field->Clear();
    field->BuildLayout(layout, g_Batting.coursePlacement);
    // Cell i is target number i, row by row, so the lookup has to follow BuildLayout. A number the
    // layout lacks leaves null, which the line and cell checks accept.
    for (int32_t i = 0; i < cardSize * cardSize; ++i) cells[i] = field->FindByNumber(i);
    field->KnockDownBonus();
    field->ReviveClass(kTargetBillboard);
    field->ReviveClass(kTargetMain);
    return 1;
}

void MGBattingRuleBingo::OnNewPitch() {
    // The flags are cleared only with a fresh card. Cleared earlier, a line still lying down would
    // be paid again at the next hit.
    if (BattingRefreshField()) ClearLineFlags();
}

uint32_t MGBattingRuleBingo::CountStandingCells() const {
    uint32_t n = 0;
    for (int32_t i = 0; i < cardSize * cardSize; ++i)
        if (cells[i] != nullptr && cells[i]->standing != 0) ++n;
    return n;
}

// The order matters: the cells are counted while the target still stands, and the lines are
// checked after it is down. On the 3x3 card with multiplier 2, a cell that completes a row pays 20
// * 2 = 40 and then 50 * 2 = 100.
void MGBattingRuleBingo::OnTargetHit(const MGBattingTargetHit& hit) {
    MGBattingTarget* target = hit.target;
    if (hit.skip != 0 || target == nullptr || target->standing == 0) return;
    MGBattingSound* sound = g_Batting.sound;
    const int32_t c = target->Class();
    if (c == kTargetMain) {
        AddPoints(row->main * hit.multiplier, hit.multiplier);
        // The hit cell still stands here: one standing cell left means this was the card's last.
        const uint32_t standing = CountStandingCells();
        if (sound != nullptr) sound->QueuePanelJingle(standing <= 1);
    } else if (c == kTargetBonus) {
        AddPoints(row->bonus * hit.multiplier, hit.multiplier);
        if (sound != nullptr) sound->QueueHomerunJingle();
    }
    target->standing = 0;
    target->OnHit(hit.position);
    CheckLines(hit.batter, hit.multiplier);
}

void MGBattingRuleBingo::CheckLines(int32_t, int32_t m) {
    const int32_t n = cardSize;
    // A cell without a target never stands, so it counts as down in its lines.
    const auto down = [&](int32_t cell) { return cells[cell] == nullptr || cells[cell]->standing == 0; };
    // Each line pays once per card; one hit may complete several lines, and each of them pays.
    const auto pay = [&](int32_t& flag, bool complete) {
        if (!complete || flag != 0) return;
        AddPoints(row->line * m, m);
        flag = 1;
    };
    for (int32_t col = 0; col < n; ++col) {
        bool all = true;
        for (int32_t r = 0; r < n; ++r) all = all && down(col + r * n);
        pay(columnDone[col], all);
    }
    for (int32_t r = 0; r < n; ++r) {
        bool all = true;
        for (int32_t col = 0; col < n; ++col) all = all && down(r * n + col);
        pay(rowDone[r], all);
    }
    bool diagonal = true, anti = true;
    for (int32_t i = 0; i < n; ++i) {
        diagonal = diagonal && down(i * (n + 1));
        // The steps run from the top right cell to the bottom left: cells 2, 4, 6 for n = 3 and 4,
        // 8, 12, 16, 20 for n = 5.
        anti = anti && down((i + 1) * (n - 1));
    }
    pay(diagonalDone, diagonal);
    pay(antiDiagonalDone, anti);
}

// Has to be asked before the next OnNewPitch, which raises the main targets again once none
// stands.
bool MGBattingRuleUltraHard::IsCourseCleared() {
    return g_Batting.field != nullptr && !g_Batting.field->AnyStanding(kTargetMain);
}

// Compares with the targets standing now, so it belongs before OnTargetHit takes them down: with 2
// left, a swing that reaches 2 clears the course.
bool MGBattingRuleUltraHard::IsClearingSwing(int32_t hitMainCount) {
    return g_Batting.field != nullptr && static_cast<uint32_t>(hitMainCount) == g_Batting.field->CountStanding(kTargetMain);
}
