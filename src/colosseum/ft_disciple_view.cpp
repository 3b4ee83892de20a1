// The disciple's status window: the change operations the week applies a training result through, and the
// display that moves from the old values to the new ones (bars, ability chart, condition and morale levels,
// arrows and flashes), with the title, name, portrait, period and equipment.
#include <algorithm>
#include <cstdio>

#include "port/letterbox.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_skills.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/ft_window_parts.h"
#include "src/cse/cse_services.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace ft_disciple_view {
constexpr int32_t kFhvHealthy = 20;
constexpr int32_t kFhvFinalStage = 49;
// Dividing these by the band gives the top levels: 119 / 20 is 5, so condition has six levels, and
// 99 / 20 is 4, so Morale has five. These are the node counts passed to ShowOnlyNode.
constexpr int32_t kFhvConditionMax = 119, kFhvMoraleMax = 99;
constexpr int32_t kFhvBand = 20;  // a level is value / 20
constexpr uint32_t kFhvFlashFlags = 0x104;
constexpr int32_t kFhvArrowsResetAnim = 3, kFhvBarAnim = 3;
constexpr float kFhvLevelSwitchFrame = 14.0f;
// The slow step takes 180 updates to run from 0 to 1, the fast one 30.
constexpr float kFhvSlowStep = 1.0f / 180.0f, kFhvFastStep = 1.0f / 30.0f;
constexpr uint16_t kFhvOrder = 20480, kFhvFlashOrder = 8192;
// Nodes of the frame object (object 14 of the frame layout) by their number there.
constexpr uint32_t kFhvFrameObj = 14;
constexpr uint32_t FrameNode(uint32_t n) { return CseNodeId(kFhvFrameObj, 0, n); }
// Values made with FrameNode address object 14 of the frame layout; the bare numbers are used on
// the panel, which is object 0 of the status layout.
constexpr uint32_t kFhvPanelAnchor = FrameNode(70), kFhvArrowsNode = 22, kFhvBarsNode = 23, kFhvConditionNode = 24, kFhvMoraleNode = 25;
constexpr uint32_t kFhvTitleNode = 26, kFhvNameNode = 27, kFhvPortraitNode = 17;
constexpr uint32_t kFhvPeriodLabelNode = FrameNode(71), kFhvPeriodNode = FrameNode(72), kFhvMoveTextNode = FrameNode(69),
                   kFhvMoveNode = FrameNode(68);
constexpr float kFhvTextDepth = 20480.0f;
constexpr float kFhvPortraitW = 116.0f, kFhvPortraitH = 152.0f;
constexpr uint32_t kFhvChartColour = 0xC000FFFFu;
constexpr int32_t kFhvChartOrder = 0x4000;
constexpr uint32_t kFhvGrey = 0x80808080u;
constexpr uint32_t kFhvNoText = 0x400000 | 0x4000000 | 0x8000000;  // states 9, 5, 4
// Arrow nodes of object 1 per ability: +1, more than +1, -1, less than -1.
constexpr uint32_t Arrow(uint32_t n) { return 0x10000u | n; }
// Together the three tables name nodes 3 to 36 in steps of 3, each once, which is the range
// ResetArrows hides.
constexpr uint32_t kFhvArrowsA[4] = {Arrow(3), Arrow(12), Arrow(21), Arrow(30)};
constexpr uint32_t kFhvArrowsB[4] = {Arrow(9), Arrow(18), Arrow(27), Arrow(36)};
constexpr uint32_t kFhvArrowsC[4] = {Arrow(6), Arrow(15), Arrow(24), Arrow(33)};
constexpr const char* kFhvTitles[5] = {"一番弟子", "二番弟子", "三番弟子", "四番弟子", "五番弟子"};

// The sum arrives in 64 bits, so a large change cannot wrap before it is clamped. The inner max
// keeps the bounds in order, as std::clamp requires: a cap of 0 with a lower bound of 1 gives 1.
int32_t FhvClamp(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, std::max(lo, hi))); }
int32_t FhvWord(int32_t w) { return GetFarmSaveBlock().GetWord(farm_block::kCurrent, w); }
CSEObj* FhvTake(CCSEObjAll* layout, int32_t n, uint16_t order) {
    CSEObj* o = layout != nullptr ? layout->GetObj(n) : nullptr;
    if (o != nullptr) o->m_priority = order;
    return o;
}
// The sign of d chooses the animation, 1 for a gain and 0 for a loss; a zero change leaves the
// flash untouched.
void FhvFlash(CSEObj* flash, int32_t d) {
    if (flash == nullptr || d == 0) return;
    flash->Restart(0);
    flash->SetAnim(d > 0 ? 1 : 0, kFhvFlashFlags);
}
void FhvOut(CSEObj* o) {
    if (o != nullptr && o->IsPlaying() && !o->IsHidden()) o->SetAnim(ft_parts::kAnimOut, 0);
}
// A skill or move word that names an entry 0-9, else -1 (empty, or a stray word read as empty).
int32_t FhvEntry(int32_t word) { return word >= 0 && word <= 9 ? word : -1; }
}  // namespace ft_disciple_view
}  // namespace

using namespace ft_disciple_view;

CActionFT_HumanWindow::CActionFT_HumanWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionFT_WindowBase(id, priority, heapCategory, parentId) {
    m_visibleMask = 0x3C580000;  // states 2-5, 9, 11, 12
    FarmSaveBlock block = GetFarmSaveBlock();
    m_disciple = block.GetCurrentDisciple();
    // A negative index means that no disciple was resolved; the record is then left alone, as in
    // the change methods below.
    const int32_t d = block.ResolveDisciple(farm_block::kCurrent);
    // The final week starts healthy: a disciple still hurt is raised to the healthy condition.
    if (d >= 0 && GetWeekStage(block.GetWord(d, kFdTurnsUsed)) == kFhvFinalStage && block.GetWord(d, kFdCondition) < kFhvHealthy)
        block.SetWord(d, kFdCondition, kFhvHealthy);
    // The HP maximum is listed twice because two bars show it, one moving with m_slowT and the
    // other with m_fastT.
    const int32_t words[kValues] = {kFdStatA, kFdStatB, kFdStatC, kFdHp, kFdHpMax, kFdHpMax};
    for (int32_t i = 0; i < kValues; ++i) m_shown[i] = m_target[i] = m_from[i] = FhvWord(words[i]);
    // This is read after the correction above, so a raised condition is the one the window shows.
    m_condition = FhvWord(kFdCondition);
    m_morale = FhvWord(kFdMorale);
    m_turns = FhvWord(kFdTurnsUsed);
}

CActionFT_HumanWindow::~CActionFT_HumanWindow() {
    // Just the two flashes are deleted, since BindLayouts creates them with new; the other objects
    // are borrowed from the layouts.
    delete m_conditionFlash;
    delete m_moraleFlash;
}

// --- the changes ---------------------------------------------------------------------------------------------

void CActionFT_HumanWindow::ChangeStat(int32_t value, int32_t d, const uint32_t* arrowNodes) {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t disciple = block.ResolveDisciple(farm_block::kCurrent);
    if (disciple < 0) return;
    static constexpr int32_t kWords[3] = {kFdStatA, kFdStatB, kFdStatC};
    static constexpr int32_t kCaps[3] = {kFdStatACap, kFdStatBCap, kFdStatCCap};
    const int32_t before = block.GetWord(disciple, kWords[value]);
    const int32_t cap = block.GetWord(disciple, kCaps[value]);
    // An ability of 98 with a change of +5 and a cap of 100 gets the target 100 and moves there
    // from 98.
    m_target[value] = FhvClamp(int64_t(before) + d, 0, cap);
    m_from[value] = before;
    block.SetWord(disciple, kWords[value], m_target[value]);
    // The slow clock is shared by all values but the second maximum bar. Restarting it lets
    // changes applied together move together, but it also replays any value whose m_from still
    // differs from its target, which SnapValues evens out.
    m_slowT = 0.0f;
    // The record is already written here, so a window without bound layouts still applies the
    // change.
    if (m_arrows == nullptr) return;
    // A change of +1 picks index 0, +4 index 1, -1 index 2 and -4 index 3; 0 gives -1 and uncovers
    // no arrow.
    const int32_t arrow = d == 1 ? 0 : d > 1 ? 1 : d == -1 ? 2 : d < -1 ? 3 : -1;
    if (arrow >= 0) m_arrows->SetNodeHidden(arrowNodes[arrow], 0);
    // At the cap no arrow is shown for the ability.
    if (m_target[value] >= cap)
        for (int32_t i = 0; i < 4; ++i) m_arrows->SetNodeHidden(arrowNodes[i], 1);
}

void CActionFT_HumanWindow::ChangeStatA(int32_t d) { ChangeStat(kStatA, d, kFhvArrowsA); }
void CActionFT_HumanWindow::ChangeStatB(int32_t d) { ChangeStat(kStatB, d, kFhvArrowsB); }
void CActionFT_HumanWindow::ChangeStatC(int32_t d) { ChangeStat(kStatC, d, kFhvArrowsC); }

void CActionFT_HumanWindow::ChangeHp(int32_t d) {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t disciple = block.ResolveDisciple(farm_block::kCurrent);
    if (disciple < 0) return;
    const int32_t before = block.GetWord(disciple, kFdHp);
    // HP is bounded by the recorded maximum, so when both rise ChangeHpMax has to come first: at
    // 300 of 300, +20 HP applied before the maximum grows is lost.
    m_target[kHp] = FhvClamp(int64_t(before) + d, 0, block.GetWord(disciple, kFdHpMax));
    m_from[kHp] = before;
    block.SetWord(disciple, kFdHp, m_target[kHp]);
    m_slowT = 0.0f;
}

void CActionFT_HumanWindow::ChangeHpMax(int32_t d) {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t disciple = block.ResolveDisciple(farm_block::kCurrent);
    if (disciple < 0) return;
    const int32_t before = block.GetWord(disciple, kFdHpMax);
    const int32_t cap = block.GetWord(disciple, kFdHpMaxCap);
    m_target[kHpMax] = FhvClamp(int64_t(before) + d, 1, cap);
    // The second bar adds to its own target, and its m_from is left as it was. After two changes
    // of +10 from a settled 300, the slow bar runs from 310 to 320 and the fast one from 300 to
    // 320.
    m_target[kHpMax2] = FhvClamp(int64_t(m_target[kHpMax2]) + d, 1, cap);
    m_from[kHpMax] = before;
    block.SetWord(disciple, kFdHpMax, m_target[kHpMax]);
    m_slowT = 0.0f;
    m_fastT = 0.0f;
}

void CActionFT_HumanWindow::ChangeLevel(bool morale, int32_t d) {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t disciple = block.ResolveDisciple(farm_block::kCurrent);
    if (disciple < 0) return;
    // The record is the truth (an injury writes it directly); the change starts from it.
    const int32_t before = block.GetWord(disciple, morale ? kFdMorale : kFdCondition);
    const int32_t after = FhvClamp(int64_t(before) + d, 0, morale ? kFhvMoraleMax : kFhvConditionMax);
    if (morale) {
        block.SetMorale(disciple, after);
        m_morale = after;
    } else {
        block.SetWord(disciple, kFdCondition, after);
        m_condition = after;
        // Reaching 20 lifts the condition out of level 0, and the three flags are cleared along
        // with it.
        if (after >= kFhvHealthy)
            for (int32_t flag : {1269, 1270, 1271}) CScenarioState::SetNamedFlag(flag, 0);
    }
    // The flash follows d and not the stored result, so a gain at the upper limit flashes too.
    FhvFlash(morale ? m_moraleFlash : m_conditionFlash, d);
    // Only a change of level goes further: 45 to 55 stays in level 2, while 55 to 62 moves to
    // level 3. RefreshLevels then swaps the node once the restarted animation has passed frame 14.
    if (before / kFhvBand == after / kFhvBand) return;
    (morale ? m_moraleRefresh : m_conditionRefresh) = 1;
    CSEObj* level = morale ? m_moraleLevel : m_conditionLevel;
    ft_parts::Restart(level);
    // The old level stays until the change effect reaches the switch frame.
    if (morale) ft_parts::ShowOnlyNode(level, m_moraleNodes, 5, before / kFhvBand);
    else ft_parts::ShowOnlyNode(level, m_conditionNodes, 6, before / kFhvBand);
}

void CActionFT_HumanWindow::ChangeCondition(int32_t d) { ChangeLevel(false, d); }
void CActionFT_HumanWindow::ChangeMorale(int32_t d) { ChangeLevel(true, d); }

void CActionFT_HumanWindow::SnapValues() {
    // m_from is levelled too, so a later change that restarts a clock cannot replay an old move.
    for (int32_t i = 0; i < kValues; ++i) m_shown[i] = m_from[i] = m_target[i];
    m_slowT = m_fastT = 1.0f;
    ft_parts::ShowOnlyNode(m_conditionLevel, m_conditionNodes, 6, m_condition / kFhvBand);
    ft_parts::ShowOnlyNode(m_moraleLevel, m_moraleNodes, 5, m_morale / kFhvBand);
}

void CActionFT_HumanWindow::ResetArrows() {
    // This belongs before a round of changes: below the cap ChangeStat uncovers arrows and hides
    // none, so those of the round before would stay visible.
    if (m_arrows != nullptr) {
        m_arrows->Restart(0);
        m_arrows->SetAnim(kFhvArrowsResetAnim, kFhvFlashFlags);
        for (uint32_t n = 3; n <= 36; n += 3) m_arrows->SetNodeHidden(Arrow(n), 1);
    }
    ft_parts::Hide(m_conditionFlash);
    ft_parts::Hide(m_moraleFlash);
    m_conditionRefresh = 0;
}

void CActionFT_HumanWindow::PulseCondition() {
    // This serves a condition written straight to the record: the value is read again, and
    // RefreshLevels shows its level once the replayed animation is past frame 14.
    ft_parts::Restart(m_conditionLevel);
    m_condition = FhvWord(kFdCondition);
    m_conditionRefresh = 1;
}

// --- the display ---------------------------------------------------------------------------------------------

void CActionFT_HumanWindow::StepAnimation() {
    // Whole steps land on 1 although the float sum of 1/180 or 1/30 may fall just short of it.
    auto step = [](float t, float by) { return t + by >= 1.0f - 1e-4f ? 1.0f : t + by; };
    m_slowT = step(m_slowT, kFhvSlowStep);
    m_fastT = step(m_fastT, kFhvFastStep);
    for (int32_t i = 0; i < kValues; ++i) {
        const float t = i == kHpMax2 ? m_fastT : m_slowT;
        // The cast drops the fraction: from 40 to 50, a t of 0.25 shows 42. A rising value reaches
        // its target only when t is exactly 1.
        m_shown[i] = m_from[i] + int32_t(float(m_target[i] - m_from[i]) * t);
    }
}

void CActionFT_HumanWindow::RefreshLevels() {
    if (m_conditionRefresh != 0 && m_conditionLevel != nullptr && m_conditionLevel->m_time > kFhvLevelSwitchFrame) {
        m_conditionRefresh = 0;
        ft_parts::ShowOnlyNode(m_conditionLevel, m_conditionNodes, 6, m_condition / kFhvBand);
    }
    if (m_moraleRefresh != 0 && m_moraleLevel != nullptr && m_moraleLevel->m_time > kFhvLevelSwitchFrame) {
        m_moraleRefresh = 0;
        ft_parts::ShowOnlyNode(m_moraleLevel, m_moraleNodes, 5, m_morale / kFhvBand);
    }
}

void CActionFT_HumanWindow::Update() {
    // The clocks stand still while the window is hidden, so changes made then are played once it
    // is shown.
    if (m_hidden != 0) return;
    StepAnimation();
    RefreshLevels();
}

void CActionFT_HumanWindow::MoveTo(float x, float y) {
    if (m_panel == nullptr) return;
    // The panel goes first, because every other object here is placed on one of its nodes.
    m_panel->SetPosition(x, y);
    ft_parts::Place(m_arrows, m_panel, kFhvArrowsNode);
    for (CSEObj* bar : {m_hpMaxBar, m_hpBar, m_hpMaxBar2}) ft_parts::Place(bar, m_panel, kFhvBarsNode);
    ft_parts::Place(m_conditionLevel, m_panel, kFhvConditionNode);
    ft_parts::Place(m_moraleLevel, m_panel, kFhvMoraleNode);
    ft_parts::Place(m_conditionFlash, m_panel, kFhvConditionNode);
    ft_parts::Place(m_moraleFlash, m_panel, kFhvMoraleNode);
}

void CActionFT_HumanWindow::BindLayouts(CCSEObjAll* const* layouts) {
    if (layouts == nullptr) return;
    CCSEObjAll* status = layouts[kFtBindStatus];
    m_frameObj = layouts[kFtBindFrame] != nullptr ? layouts[kFtBindFrame]->GetObj(int32_t(kFhvFrameObj)) : nullptr;
    if (status == nullptr) return;
    m_panel = FhvTake(status, 0, kFhvOrder);
    m_arrows = FhvTake(status, 1, kFhvOrder);
    m_hpMaxBar = FhvTake(status, 3, kFhvOrder);
    m_hpBar = FhvTake(status, 4, kFhvOrder);
    m_hpMaxBar2 = FhvTake(status, 2, kFhvOrder);
    for (CSEObj* bar : {m_hpMaxBar, m_hpBar, m_hpMaxBar2}) ft_parts::PlayAnim(bar, kFhvBarAnim);
    m_conditionLevel = FhvTake(status, 6, kFhvOrder);
    m_moraleLevel = FhvTake(status, 5, kFhvOrder);
    // Binding again replaces the flashes, so the earlier pair is deleted first; on the first
    // binding the pointers may be null, which delete accepts.
    delete m_conditionFlash;
    delete m_moraleFlash;
    // Both flashes are built from object 7 as separate instances, so condition and Morale can
    // flash at the same time in different places.
    m_conditionFlash = new CSEObj(status->GetSlot(), 7, 0);
    m_moraleFlash = new CSEObj(status->GetSlot(), 7, 0);
    for (CSEObj* flash : {m_conditionFlash, m_moraleFlash}) flash->m_priority = kFhvFlashOrder;
    float p[2];
    ft_parts::NodePosition(m_frameObj, kFhvPanelAnchor, p);
    // Without the frame object p is not used; the panel keeps its own position and its parts are
    // aligned to it.
    if (m_frameObj != nullptr) MoveTo(p[0], p[1]);
    else MoveTo(m_panel != nullptr ? m_panel->m_x : 0.0f, m_panel != nullptr ? m_panel->m_y : 0.0f);
    ft_parts::ShowOnlyNode(m_conditionLevel, m_conditionNodes, 6, m_condition / kFhvBand);
    ft_parts::ShowOnlyNode(m_moraleLevel, m_moraleNodes, 5, m_morale / kFhvBand);
}

void CActionFT_HumanWindow::OnVisibilityChanged(uint32_t /*mask*/, int32_t hidden) {
    if (hidden != 0) {
        for (CSEObj* o : {m_frameObj, m_panel, m_arrows, m_conditionLevel, m_moraleLevel, m_hpMaxBar, m_hpBar, m_hpMaxBar2}) FhvOut(o);
        ft_parts::Hide(m_conditionFlash);
        ft_parts::Hide(m_moraleFlash);
        return;
    }
    for (CSEObj* o : {m_frameObj, m_panel, m_arrows, m_conditionLevel, m_moraleLevel}) ft_parts::Restart(o);
    for (CSEObj* bar : {m_hpMaxBar, m_hpBar, m_hpMaxBar2}) ft_parts::PlayAnim(bar, kFhvBarAnim);
}

void CActionFT_HumanWindow::DrawChart() {
    if (m_arrows == nullptr) return;
    float p[4][2];
    for (int32_t i = 0; i < 4; ++i) ft_parts::NodePosition(m_arrows, m_chartNodes[i], p[i]);
    // Three corners and the centre (the primitive takes four vertices; the centre closes the triangle).
    float v[12] = {};
    for (int32_t k = 0; k < 3; ++k) {
        // Index 3 is the chart's centre. An ability of 50 puts its corner halfway out: with the
        // centre at x 200 and the full corner at 300, it lands at 250.
        const float s = float(m_shown[k]) * 0.01f;
        v[3 * k] = p[3][0] + (p[k][0] - p[3][0]) * s;
        v[3 * k + 1] = p[3][1] + (p[k][1] - p[3][1]) * s;
    }
    // The fourth vertex repeats the first corner, so the shape stays a triangle; the z values keep
    // their initial 0.
    v[9] = v[0];
    v[10] = v[1];
    const Brix::im2d_descriptor shape{int32_t(kFhvChartColour), 0, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}};
    Brix::im2d_queue(&shape, v, kFhvChartOrder, Brix::kIm2dFourVertices);
}

void CActionFT_HumanWindow::DrawDetails() {
    using ft_parts::SetupText;
    char text[64];
    ft_parts::Print(m_frameObj, kFhvPeriodLabelNode, ft_parts::Text(TrainingPeriodTexts[0], "育成期間"), kFontStyleShadow, kFhvTextDepth);
    // m_turns counts the turns used, so the current one is one higher: 0 is shown as 1. The
    // display stops at 999.
    std::snprintf(text, sizeof text, FtCheckedFormat(TrainingPeriodTexts[1], "%dターン目", "%d"), std::min(m_turns + 1, 999));
    ft_parts::Print(m_frameObj, kFhvPeriodNode, text, kFontStyleShadow, kFhvTextDepth);
    const CActionFighterTrainingMain* main = ft_parts::MainOf(this);
    const FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t d = block.ResolveDisciple(main != nullptr ? main->m_startDisciple : farm_block::kCurrent);
    // An empty slot hides its text node and shows a grey "--" there.
    auto slot = [&](uint32_t textNode, uint32_t node, int32_t entry, const char* name) {
        if (m_frameObj == nullptr) return;
        // For a skill both nodes are the same; the special move hides kFhvMoveNode and prints its
        // "--" at kFhvMoveTextNode.
        m_frameObj->SetNodeHidden(node, entry < 0 ? 1 : 0);
        if (!SetupText(m_frameObj, textNode, kFontStyleEdge)) return;
        if (entry < 0) {
            g_pFont->m_colour = kFhvGrey;
            g_pFont->m_alpha = -1;
        }
        g_pFont->Printf("%s", entry < 0 ? "--" : name);
    };
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t e = d < 0 ? -1 : FhvEntry(block.GetEquippedSkill(d, k));
        slot(m_skillNodes[k], m_skillNodes[k], e, FtSkillName(e));
    }
    const int32_t move = d < 0 ? -1 : FhvEntry(block.GetEquippedSpecialMove(d));
    slot(kFhvMoveTextNode, kFhvMoveNode, move, FtSpecialMoveName(move));
}

void CActionFT_HumanWindow::Draw() {
    if (m_hidden != 0) return;
    // One frame stands for 10 points, with the rest dropped by integer division: 345 shows frame
    // 34.
    if (m_hpMaxBar != nullptr) m_hpMaxBar->m_time = float(m_shown[kHpMax] / 10);
    if (m_hpBar != nullptr) m_hpBar->m_time = float(m_shown[kHp] / 10);
    if (m_hpMaxBar2 != nullptr) m_hpMaxBar2->m_time = float(m_shown[kHpMax2] / 10);
    DrawChart();
    // m_disciple indexes the title and name tables below, hence the range check.
    const bool known = m_disciple >= 0 && m_disciple < farm_block::kDisciples;
    if (known) {
        ft_parts::Print(m_panel, kFhvTitleNode, ft_parts::Text(DiscipleRankTexts[m_disciple], kFhvTitles[m_disciple]), 0, kFhvTextDepth);
        ft_parts::Print(m_panel, kFhvNameNode, CameoNameTexts[m_disciple], kFontStyleShadow);
        const CActionFighterTrainingMain* main = ft_parts::MainOf(this);
        if (main != nullptr && m_panel != nullptr) {
            float p[2];
            ft_parts::NodePosition(m_panel, kFhvPortraitNode, p);
            ft_parts::DrawPortrait(main->GetPortrait(m_disciple), p[0], p[1], kFhvPortraitW, kFhvPortraitH);
        }
    }
    const CActionFighterTrainingMain* main = ft_parts::MainOf(this);
    // In states 4, 5 and 9 the bars, chart, name and portrait are still drawn, but the period and
    // equipment texts are left out.
    if (main != nullptr && (main->GetStateMask() & kFhvNoText) != 0) return;
    DrawDetails();
}
