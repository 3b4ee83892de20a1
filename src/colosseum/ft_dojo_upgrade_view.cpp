// The facility upgrades: the list of the nine facilities with their icons and prices, the purchase of the
// next level, its effect and the rank-up show.
#include <algorithm>
#include <cstdio>

#include "engine/input/input_mouse.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/ft_window_parts.h"
#include "src/cse/training_icons.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace {
namespace ft_dojo_upgrade_view {
// Save counter that holds the money: BuyUpgrade compares the price with it and then takes the
// price out of it.
constexpr int32_t kFuvFundsCounter = 7;
// Flag that must be set before a facility can go from stored level 1 to 2. The step from 0 to 1
// does not ask for it.
constexpr int32_t kFuvLevelLock = 1602;
constexpr int32_t kFuvLastFacility = 8;
constexpr int32_t kFuvWideFacility = 4;  // road work has the wide highlight
constexpr uint32_t kFuvDown = 0x20000000u, kFuvUp = 0x10000000u;
constexpr uint32_t kFuvCueCancel = 0x10000, kFuvCueCursor = 0x10001, kFuvCueRankUp = 0x1000C, kFuvCueBought = 0x1001F,
                   kFuvCueRankShown = 0x1000A;
enum : int32_t { kFuvPanelObj = 0, kFuvRowObj = 1, kFuvLevelIconObj = 2, kFuvCursorObj = 3, kFuvEffectObj = 4, kFuvNormalObj = 5,
                 kFuvWideObj = 6, kFuvRank1Obj = 7, kFuvRank2Obj = 8 };
constexpr uint16_t kFuvFrameOrder = 20480, kFuvRankOrder = 8192;
constexpr int32_t kFuvCursorOutAnim = 3;
constexpr uint32_t kFuvBoxFrom = 153, kFuvBoxTo = 154, kFuvTitleNode = 155;
// The row texts are nodes of the row object.
constexpr uint32_t kFuvNameNode = CseNodeId(kFuvRowObj, 0, 1), kFuvPriceNode = CseNodeId(kFuvRowObj, 0, 2);
constexpr float kFuvTitleDepth = 12288.0f;
constexpr int32_t kFuvVisibleRows = 7;
constexpr const char* kFuvMenuNames[9] = {"パンチ練習", "キック練習", "グラウンド練習", "筋力トレーニング", "ロードワーク", "ダッシュ", "講義", "調整", "休憩"};

// A facility outside 0 to 8 gives an empty string, so callers can print the result without a check
// of their own.
const char* FuvMenuName(int32_t facility) {
    return facility >= 0 && facility <= kFuvLastFacility ? ft_parts::Text(PracticeMenuTexts[facility], kFuvMenuNames[facility]) : "";
}
// The message window is looked up through the main action on each call. If either is absent, the
// message is dropped.
void FuvMessage(const CActionBase* window, int32_t type, int32_t kind, int32_t row) {
    const CActionFighterTrainingMain* main = ft_parts::MainOf(window);
    if (auto* message = main != nullptr ? main->Child<CActionFT_MessageWindow>(kFtMessageWindowActionId) : nullptr)
        message->SetMessage(type, kind, row);
}
// Fetches an object from the layout and, for a nonzero order, overwrites its priority. Order 0
// keeps the priority the object came with. The layout itself must not be null.
CSEObj* FuvTake(CCSEObjAll* layout, int32_t n, uint16_t order = 0) {
    CSEObj* o = layout->GetObj(n);
    if (o != nullptr && order != 0) o->m_priority = order;
    return o;
}
}  // namespace ft_dojo_upgrade_view
}  // namespace

using namespace ft_dojo_upgrade_view;

CActionFT_FarmUpdate::CActionFT_FarmUpdate(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x1000000, 0x1000000) {
    // The table may not be usable yet after construction, so BuyUpgrade and Draw both ask IsReady
    // before they read a price.
    m_prices = new CFileIkuseiFarmUpdate(kIkuseiFarmUpdatePath, 2, 2);
}

// The rows, the icons and the price table were created with new by this class and are deleted
// here. The objects fetched through FuvTake are left alone.
CActionFT_FarmUpdate::~CActionFT_FarmUpdate() {
    for (CSEObj*& row : m_rows) {
        delete row;
        row = nullptr;
    }
    for (int32_t i = 0; i < 9; ++i) {
        delete m_levelIcons[i];
        delete m_menuIcons[i];
        m_levelIcons[i] = m_menuIcons[i] = nullptr;
    }
    delete m_prices;
}

// m_lastCue keeps only the latest cue. A purchase that raises the rank plays the rank-up cue and
// then the bought cue, so the bought cue is the one remembered.
void CActionFT_FarmUpdate::PlayCue(uint32_t cue) {
    m_lastCue = cue;
    ft_parts::Cue(cue);
}

void CActionFT_FarmUpdate::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* layout = layouts != nullptr ? layouts[kFtBindShisetukyouka] : nullptr;
    if (layout == nullptr) return;
    m_panel = FuvTake(layout, kFuvPanelObj);
    m_cursorObj = FuvTake(layout, kFuvCursorObj);
    ft_parts::Hide(m_panel);
    ft_parts::Hide(m_cursorObj);
    // Each visible row needs its own object, because Draw prints a different facility into each.
    // Old rows are deleted first so that binding can be repeated.
    for (CSEObj*& row : m_rows) {
        delete row;
        row = new CSEObj(layout->GetSlot(), kFuvRowObj, 0);
    }
    for (int32_t i = 0; i < 9; ++i) {
        delete m_levelIcons[i];
        delete m_menuIcons[i];
        m_levelIcons[i] = new CSEObj(layout->GetSlot(), kFuvLevelIconObj, 0);
        m_menuIcons[i] = MakeTrainingMenuIcon(layouts[kFtBindIcon], kTrainingIconRegular, i, kTrainingIconSlot);
        ft_parts::Hide(m_menuIcons[i]);
    }
    m_buyEffect = FuvTake(layout, kFuvEffectObj);
    m_frameNormal = FuvTake(layout, kFuvNormalObj, kFuvFrameOrder);
    m_frameWide = FuvTake(layout, kFuvWideObj, kFuvFrameOrder);
    for (CSEObj* o : {m_buyEffect, m_frameNormal, m_frameWide}) ft_parts::Hide(o);
    m_rankShow2 = FuvTake(layout, kFuvRank2Obj, kFuvRankOrder);
    m_rankShow1 = FuvTake(layout, kFuvRank1Obj, kFuvRankOrder);
}

void CActionFT_FarmUpdate::OnVisibilityChanged(uint32_t /*mask*/, int32_t hidden) {
    if (hidden != 0) {
        ft_parts::PlayAnim(m_panel, ft_parts::kAnimOut);
        ft_parts::PlayAnim(m_cursorObj, kFuvCursorOutAnim);
        for (CSEObj* row : m_rows) ft_parts::Hide(row);
        for (int32_t i = 0; i < 9; ++i) {
            ft_parts::Hide(m_levelIcons[i]);
            ft_parts::Hide(m_menuIcons[i]);
        }
        // The purchase effect is hidden here but not restarted when the window is shown again;
        // only BuyUpgrade starts it.
        for (CSEObj* o : {m_buyEffect, m_frameNormal, m_frameWide}) ft_parts::Hide(o);
        return;
    }
    ft_parts::Restart(m_panel);
    ft_parts::Restart(m_cursorObj);
    for (CSEObj* row : m_rows) ft_parts::Restart(row);
    for (int32_t i = 0; i < 9; ++i) {
        ft_parts::Restart(m_levelIcons[i]);
        ft_parts::Restart(m_menuIcons[i]);
    }
    // Both highlight frames are restarted here. The next full Step hides the one that does not
    // suit the chosen facility.
    ft_parts::Restart(m_frameNormal);
    ft_parts::Restart(m_frameWide);
}

// Rows belong to screen positions: row k stays at its node and Draw fills it with facility m_top +
// k. The icons belong to facilities and take their nodes by facility number.
void CActionFT_FarmUpdate::PlaceParts() {
    for (int32_t k = 0; k < kFuvVisibleRows; ++k) ft_parts::Place(m_rows[k], m_panel, m_rowNodes[k]);
    for (int32_t i = 0; i < 9; ++i) {
        ft_parts::Place(m_levelIcons[i], m_panel, m_levelIconNodes[i]);
        ft_parts::Place(m_menuIcons[i], m_panel, m_menuIconNodes[i]);
    }
}

// The two stages of the rank-up show: the first animation, then the rank shown anew as the second one starts.
// The second stage holds input only until the first animation reports its end again, so the player waits one
// frame more, not for the second animation. True while either stage runs (the frame does nothing else).
bool CActionFT_FarmUpdate::StepRankShow() {
    if (m_rankShowWait != 0) {
        // A missing animation object counts as finished, so it cannot hold up input for good.
        if (m_rankShow1 == nullptr || m_rankShow1->IsFinished()) {
            const CActionFighterTrainingMain* main = ft_parts::MainOf(this);
            // BuyUpgrade has already refreshed the rank in the money window, but ShowRank waits
            // for the end of the first animation.
            if (auto* money = main != nullptr ? main->Child<CActionFT_MoneyWindow>(kFtMoneyWindowActionId) : nullptr) money->ShowRank();
            ft_parts::Restart(m_rankShow2);
            m_rankShowPlaying = 1;
            m_rankShowWait = 0;
            PlayCue(kFuvCueRankShown);
        }
        return true;
    }
    if (m_rankShowPlaying != 0) {
        if (m_rankShow1 == nullptr || m_rankShow1->IsFinished()) m_rankShowPlaying = 0;
        return true;
    }
    return false;
}

void CActionFT_FarmUpdate::StepMouse() {
    InputMouse* mouse = ActiveMouse();
    if (mouse == nullptr) return;
    // The wheel shifts the view and the choice together, so the highlight keeps its place on
    // screen. With top 0, bottom 6 and choice 3, one step down gives 1, 7 and 4. Scrolling stops
    // at top 0 and at bottom 8.
    if (mouse->WheelUp() != 0.0f && m_top >= 1) {
        m_top -= 1;
        m_bottom -= 1;
        m_choice -= 1;
        PlayCue(kFuvCueCursor);
    } else if (mouse->WheelDown() != 0.0f && m_bottom <= 7) {
        m_top += 1;
        m_bottom += 1;
        m_choice += 1;
        PlayCue(kFuvCueCursor);
    } else {
        int32_t hovered = -1;
        if (mouse->HitTestList(222, 635, 538, 42, 1, kFuvVisibleRows, &hovered) && hovered >= 0 && hovered < kFuvVisibleRows) {
            // The hit test returns a screen row, so the top index is added: row 6 with top 2 is
            // facility 8. The cue plays only when the choice changes, which keeps a resting
            // pointer silent.
            const int32_t target = std::min(m_top + hovered, kFuvLastFacility);
            if (target != m_choice) {
                m_choice = target;
                PlayCue(kFuvCueCursor);
            }
        }
    }
    m_choice = std::clamp(m_choice, 0, kFuvLastFacility);
    mouse->UpdateClickCommand();
}

// One frame of the list. The choice is settled first, then a purchase may happen, then the view
// scrolls, and only after that are the message, highlight and level icons set, so they all reflect
// this frame's result.
void CActionFT_FarmUpdate::Step(const FtInput& in) {
    if (m_inactive != 0) return;
    if (StepRankShow()) return;
    PlaceParts();
    m_choice = std::clamp(m_choice, 0, kFuvLastFacility);
    StepMouse();
    // Repeat bits count like fresh presses, so a held key keeps moving. The chain handles one
    // command a frame, with down first, then up, decide and cancel.
    if (((in.pressed | in.repeat) & kFuvDown) != 0) {
        if (m_choice < kFuvLastFacility) {
            m_choice += 1;
            PlayCue(kFuvCueCursor);
        }
        // m_helpLocked keeps the refusal text from BuyUpgrade on screen. Down releases it even on
        // the last facility, while up does so only when the choice moves.
        m_helpLocked = 0;
    } else if (((in.pressed | in.repeat) & kFuvUp) != 0) {
        if (m_choice > 0) {
            m_choice -= 1;
            PlayCue(kFuvCueCursor);
            m_helpLocked = 0;
        }
    } else if (in.decide) {
        BuyUpgrade();
    } else if (in.cancel) {
        // Cancelling only raises a flag here; the rest of the step still runs.
        m_cancelled = 1;
        PlayCue(kFuvCueCancel);
    }
    // The view follows the choice by one row, which is enough because a key moves it by one. With
    // top 0 and bottom 6, choice 7 shifts the view to 1 and 7.
    if (m_choice > m_bottom) {
        m_top += 1;
        m_bottom += 1;
    } else if (m_choice < m_top) {
        m_top -= 1;
        m_bottom -= 1;
    }
    // The cursor node is picked by screen row, not by facility: choice 8 with top 2 uses node 6.
    // The clamp keeps the index inside the seven visible rows.
    ft_parts::Place(m_cursorObj, m_panel, m_cursorNodes[std::clamp(m_choice - m_top, 0, kFuvVisibleRows - 1)]);
    FarmSaveBlock block = GetFarmSaveBlock();
    if (m_helpLocked == 0) {
        // The help text depends on the stored level: kinds 4, 5 and 6 stand for levels 0, 1 and 2.
        // The clamp keeps an odd save value within those three.
        const int32_t level = std::clamp(block.GetFacilityLevel(m_choice), 0, 2);
        m_helpType = 28;
        FuvMessage(this, 28, 4 + level, m_choice);
    }
    const bool wide = m_choice == kFuvWideFacility;
    CSEObj* shown = wide ? m_frameWide : m_frameNormal;
    ft_parts::Hide(wide ? m_frameNormal : m_frameWide);
    // The frame is only unhidden, not restarted, since this runs every frame and a restart would
    // keep setting it back.
    if (shown != nullptr) shown->SetHidden(0);
    ft_parts::Place(shown, m_panel, m_menuIconNodes[m_choice]);
    for (int32_t i = 0; i < 9; ++i) ft_parts::ShowOnlyNode(m_levelIcons[i], m_levelNodes, 3, block.GetFacilityLevel(i));
}

// Tries to buy the next level of the chosen facility. All refusals come before the first change to
// the save data, so false means nothing was paid or raised, and true means both were done.
bool CActionFT_FarmUpdate::BuyUpgrade() {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t c = std::clamp(m_choice, 0, kFuvLastFacility);
    const int32_t t = block.GetFacilityLevel(c);
    // Stored level 1 is the second level on screen, so this lock guards the step to the third. The
    // refusal text depends on flag 1688 and stays up through m_helpLocked.
    if (t == 1 && CScenarioState::TestNamedFlag(kFuvLevelLock, 1) == 0) {
        m_helpLocked = 1;
        m_helpType = CScenarioState::TestNamedFlag(1688, 1) != 0 ? 21 : 22;
        FuvMessage(this, m_helpType, -1, -1);
        PlayCue(kFuvCueCancel);
        return false;
    }
    // Stored levels run from 0 to 2, so only 0 and 1 have a next level to sell.
    if (t < 0 || t > 1) {
        PlayCue(kFuvCueCancel);
        return false;
    }
    // Until the price table has arrived nothing is for sale.
    if (m_prices == nullptr || !m_prices->IsReady()) return false;
    const uint32_t price = m_prices->GetPrice(c, t + 1);
    // A price of 0 means not for sale, as in Draw. The upper bound must be tested before the
    // casts, because a larger value would turn negative and pass the funds check. Funds equal to
    // the price are enough.
    if (price == 0 || price > 0x7FFFFFFFu || g_pSaveData == nullptr || g_pSaveData->GetCounter(kFuvFundsCounter) < int32_t(price)) {
        PlayCue(kFuvCueCancel);
        return false;
    }
    // The old rank has to be read before the level changes, or the comparison with r1 below would
    // have nothing to compare against.
    const int32_t r0 = block.GetFarmRank();
    g_pSaveData->AddCounter(kFuvFundsCounter, -int32_t(price), 0x80000000u, 0, 4);
    block.SetFacilityLevel(c, t + 1);
    // True when a facility's stored level is greater than the given one, so above(3, 0) means at
    // least one upgrade. It reads through the block after SetFacilityLevel, so the new purchase
    // counts.
    auto above = [&block](int32_t f, int32_t level) { return block.GetFacilityLevel(f) > level; };
    // One upgrade among facilities 0 to 2 is enough for flag 1470, whereas 1471 and 1473 need
    // facilities 4 and 5 together. The conditions look at all levels, not just the one bought.
    if (above(0, 0) || above(1, 0) || above(2, 0)) CScenarioState::SetNamedFlag(1470, 1);
    if (above(4, 0) && above(5, 0)) CScenarioState::SetNamedFlag(1471, 1);
    if (above(3, 0)) CScenarioState::SetNamedFlag(1472, 1);
    if (above(3, 1)) CScenarioState::SetNamedFlag(1469, 1);
    if (above(4, 1) && above(5, 1)) CScenarioState::SetNamedFlag(1473, 1);
    const CActionFighterTrainingMain* main = ft_parts::MainOf(this);
    // The rating is brought up to date through the money window if there is one, otherwise
    // directly on the block. This must come before r1 is read.
    if (auto* money = main != nullptr ? main->Child<CActionFT_MoneyWindow>(kFtMoneyWindowActionId) : nullptr) money->RefreshRank();
    else block.ComputeFarmRating();
    const int32_t r1 = block.GetFarmRank();
    ft_parts::Place(m_buyEffect, m_panel, m_levelIconNodes[c]);
    ft_parts::Restart(m_buyEffect);
    if (r1 < r0) CScenarioState::SetNamedFlag(1706, 1);
    if (r1 > r0) {
        CScenarioState::SetNamedFlag(1705, 1);
        // Starts the first animation and sets the wait flag. From the next Step on, StepRankShow
        // takes over the frame until the show is done.
        ft_parts::Restart(m_rankShow1);
        m_rankShowWait = 1;
        PlayCue(kFuvCueRankUp);
    }
    PlayCue(kFuvCueBought);
    return true;
}

void CActionFT_FarmUpdate::Draw() {
    if (m_hidden != 0 || m_panel == nullptr) return;
    float a[2], b[2];
    ft_parts::NodePosition(m_panel, kFuvBoxFrom, a);
    ft_parts::NodePosition(m_panel, kFuvBoxTo, b);
    // The list position: seven of the nine rows in view from the top one.
    DrawSpriteBox(a[0], a[1], b[0], b[1], 0, m_top, kFuvVisibleRows, 9, 1.0f, ft_parts::kScrollBarPieces);
    ft_parts::Print(m_panel, kFuvTitleNode, ft_parts::Text(FacilityUpgradeMenuText, "施設強化メニュー"), kFontStyleShadow, kFuvTitleDepth);
    // Until the prices arrive, only the scroll bar and the title are drawn and the rows stay
    // without text.
    if (m_prices == nullptr || !m_prices->IsReady()) return;
    const FarmSaveBlock block = GetFarmSaveBlock();
    const char* levelFormat = FtCheckedFormat(LevelFormatText, "Lv.%d", "%d");
    char text[256], level[32];
    for (int32_t k = 0; k < kFuvVisibleRows; ++k) {
        const int32_t h = m_top + k;
        if (h > m_bottom || h > kFuvLastFacility) break;
        CSEObj* row = m_rows[k];
        const int32_t t = block.GetFacilityLevel(h);
        // A price is looked up only for levels 0 and 1. At the top level it stays 0, which leads
        // to the same branch as a table price of 0.
        const uint32_t price = t == 0 || t == 1 ? m_prices->GetPrice(h, t + 1) : 0;
        if (price != 0) {
            // Stored levels start at 0 but are shown from 1, and the row offers the next one,
            // hence t + 2: a facility at stored level 0 is listed as "Lv.2" with the built-in
            // format.
            std::snprintf(level, sizeof level, levelFormat, t + 2);
            std::snprintf(text, sizeof text, "%s %s", FuvMenuName(h), level);
            ft_parts::Print(row, kFuvNameNode, text);
            // The price is capped before the cast so that a huge table value cannot print as a
            // negative amount.
            FormatLargeNumber(text, sizeof text, int32_t(std::min<uint32_t>(price, 0x7FFFFFFFu)), kAmountMoney, false);
            ft_parts::Print(row, kFuvPriceNode, text);
        } else {
            // With nothing to sell, the name is set into a message template through its "title"
            // parameter, and a fixed text takes the place of the price.
            MsgParamList params;
            params.Set("title", FuvMenuName(h));
            FormatMsgParams(text, sizeof text, GetStrTbl14Text(1, 134), params);
            ft_parts::Print(row, kFuvNameNode, text);
            ft_parts::Print(row, kFuvPriceNode, GetStrTbl14Text(1, 135));
        }
    }
}
