// The dojo standing's layout: the level and menu icons of the nine facilities, its texts and the portraits of
// the trained disciples.
#include <cstdio>

#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/ft_window_parts.h"
#include "src/cse/training_icons.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/save_data/farm_save_block.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace {
namespace ft_dojo_status_view {
constexpr int32_t kFdvPanelObj = 0, kFdvLevelIconObj = 1;
// Portrait i sits at node 145 + i, so the five portraits use nodes 145 to 149, just below the text
// nodes that begin at 150.
constexpr uint32_t kFdvFirstPortraitNode = 145;
constexpr float kFdvPortraitW = 69.6f, kFdvPortraitH = 91.2f;
constexpr int32_t kFdvMatchKinds = 15;
constexpr int32_t kFdvDisciples = 5;
}  // namespace ft_dojo_status_view
}  // namespace

using namespace ft_dojo_status_view;

// Deletes only the icons that BindLayouts made. The panel was fetched from the layout with GetObj,
// so it is not deleted here.
CActionFT_FarmStateWindow::~CActionFT_FarmStateWindow() {
    for (int32_t i = 0; i < 9; ++i) {
        delete m_levelIcons[i];
        delete m_menuIcons[i];
        m_levelIcons[i] = m_menuIcons[i] = nullptr;
    }
}

// Gives the window its panel and builds one level icon and one menu icon per facility. Without the
// layout array or its dojo entry it returns before touching a member, and Draw stays idle for as
// long as m_panel is null.
void CActionFT_FarmStateWindow::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* dojo = layouts != nullptr ? layouts[kFtBindStatusDojo] : nullptr;
    if (dojo == nullptr) return;
    CCSEObjAll* icons = layouts[kFtBindIcon];
    m_panel = dojo->GetObj(kFdvPanelObj);
    for (int32_t i = 0; i < 9; ++i) {
        // Deleting first lets the layouts be bound again without losing the earlier icons. On the
        // first call this relies on the pointers being null, for which delete does nothing.
        delete m_levelIcons[i];
        delete m_menuIcons[i];
        m_levelIcons[i] = new CSEObj(dojo->GetSlot(), kFdvLevelIconObj, 1);
        // Both icon sets start hidden but are already placed. OnVisibilityChanged brings them out
        // together with the panel.
        m_levelIcons[i]->SetHidden(1);
        m_menuIcons[i] = MakeTrainingMenuIcon(icons, kTrainingIconRegular, i, kTrainingIconSlot);
        ft_parts::Hide(m_menuIcons[i]);
        ft_parts::Place(m_levelIcons[i], m_panel, m_levelIconNodes[i]);
        ft_parts::Place(m_menuIcons[i], m_panel, m_menuIconNodes[i]);
    }
}

void CActionFT_FarmStateWindow::Update() {
    if (m_hidden != 0) return;
    // The panel may move: the icons follow it.
    for (int32_t i = 0; i < 9; ++i) {
        ft_parts::Place(m_levelIcons[i], m_panel, m_levelIconNodes[i]);
        ft_parts::Place(m_menuIcons[i], m_panel, m_menuIconNodes[i]);
    }
}

// On hiding, the panel plays its closing animation while the icons vanish at once, because Update
// stops moving them as soon as m_hidden is set.
void CActionFT_FarmStateWindow::OnVisibilityChanged(uint32_t /*mask*/, int32_t hidden) {
    if (hidden != 0) {
        ft_parts::PlayAnim(m_panel, ft_parts::kAnimOut);
        for (int32_t i = 0; i < 9; ++i) {
            ft_parts::Hide(m_levelIcons[i]);
            ft_parts::Hide(m_menuIcons[i]);
        }
        return;
    }
    ft_parts::Restart(m_panel);
    const FarmSaveBlock block = GetFarmSaveBlock();
    for (int32_t i = 0; i < 9; ++i) {
        ft_parts::Restart(m_levelIcons[i]);
        // Levels are read here and not in Update, so an upgrade bought elsewhere appears the next
        // time this window is shown. The level selects which of the three level nodes stays
        // visible.
        ft_parts::ShowOnlyNode(m_levelIcons[i], m_levelNodes, 3, block.GetFacilityLevel(i));
        ft_parts::Restart(m_menuIcons[i]);
    }
}

void CActionFT_FarmStateWindow::Draw() {
    if (m_hidden != 0 || m_panel == nullptr) return;
    using ft_parts::Print;
    using ft_parts::Text;
    // One buffer serves all the figures, so each Print has to come before the next value is
    // formatted into it.
    char text[64];
    Print(m_panel, 150, Text(DojoFacilityStatusText, "道場施設状況"), kFontStyleShadow);
    Print(m_panel, 151, Text(PracticeLevelText, "練習レベル"), kFontStyleShadow);
    Print(m_panel, 152, Text(TotalPrizeLabelText, "総獲得賞金"));
    FormatLargeNumber(text, sizeof text, int32_t(m_totalPrize), kAmountMoney, false);
    Print(m_panel, 156, text);
    Print(m_panel, 153, Text(CareerRecordLabelText, "通算成績"));
    // The format comes from a text table, so it is passed along with a built-in format and the
    // argument pattern it has to match. With the built-in one, 12 wins and 3 losses give "12勝3敗".
    std::snprintf(text, sizeof text, FtCheckedFormat(WinLossFormatText, "%d勝%d敗", "%d %d"), int32_t(m_totalWins), int32_t(m_totalLosses));
    Print(m_panel, 157, text);
    Print(m_panel, 154, Text(TurnsUsedLabelText, "消費ターン数"));
    std::snprintf(text, sizeof text, FtCheckedFormat(TurnCountFormatText, "%dターン", "%d"), int32_t(m_totalTurns));
    Print(m_panel, 158, text);
    Print(m_panel, 155, Text(ConqueredMatchLabelText, "制覇マッチ"));
    std::snprintf(text, sizeof text, "%d / %d", int32_t(m_conquered), kFdvMatchKinds);
    Print(m_panel, 159, text);
    Print(m_panel, 160, Text(TrainedDisciplesLabelText, "育成済門下生"));
    std::snprintf(text, sizeof text, "%d/%d", int32_t(m_trained), kFdvDisciples);
    Print(m_panel, 161, text);
    const CActionFighterTrainingMain* main = ft_parts::MainOf(this);
    // The texts are already drawn at this point, so a missing main action costs only the
    // portraits.
    if (main == nullptr) return;
    // The portraits go in order from disciple 0, whichever disciples the flags belong to.
    for (int32_t i = 0; i < int32_t(m_trained) && i < kFdvDisciples; ++i) {
        // With m_trained at 3, portraits 0 to 2 go to nodes 145 to 147. The second loop limit
        // stops at five even if the count is larger, so the text nodes are never used as anchors.
        float p[2];
        ft_parts::NodePosition(m_panel, kFdvFirstPortraitNode + uint32_t(i), p);
        ft_parts::DrawPortrait(main->GetPortrait(i), p[0], p[1], kFdvPortraitW, kFdvPortraitH);
    }
}
