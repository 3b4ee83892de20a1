// What the regular and special menu lists show: the frame, the cursor and seven row plates on their anchors,
// a list-size icon and the label of each visible entry, the scroll bar, and for the special list the panels
// of the three training matches with their opponents; and the mouse's wheel and hover over the rows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ft_window_parts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/cse/training_icons.h"
#include "src/save_data/farm_save_block.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace ft_menus_view {

constexpr int32_t kMvSoundCategory = 18;
// With nine entries and seven rows, m_top runs from 0 to 2.
constexpr int32_t kMvEntries = 9, kMvVisible = 7;
constexpr int32_t kMvFrameObj = 15, kMvPanelObj = 16, kMvCursorObj = 17, kMvRowObj = 18;
constexpr uint16_t kMvFrameOrder = 0x5000, kMvCursorOrder = 0x3000, kMvPanelOrder = 0x4000;
// Each anchor is the first of seven consecutive nodes, one per visible row: the cursor uses
// 0xF0024 to 0xF002A, the rows 0xF002B to 0xF0031 and the panels 0xF0034 to 0xF003A, with the two
// ends of the bar in between.
constexpr uint32_t kMvRowAnchor = 0xF002B, kMvCursorAnchor = 0xF0024, kMvPanelAnchor = 0xF0034;
constexpr uint32_t kMvBarTop = 0xF0032, kMvBarBottom = 0xF0033;
constexpr uint32_t kMvRowText = 0x120002, kMvRowIcon = 0x120001, kMvPanelName = 0x100008, kMvPanelWins = 0x100007;
constexpr int32_t kMvWinsColumn = 123;  // string table 14, row 1: the wins of a match kind, "value" the count
constexpr int32_t kMvAnimClose = 2, kMvAnimCursorOut = 3;
// A height of 58 plus a gap of 1 gives a pitch of 59, so row 3 starts at 102 + 3 * 59 = 279.
constexpr int32_t kMvRowsX = 792, kMvRowsY = 102, kMvRowW = 383, kMvRowH = 58, kMvRowGap = 1;

// The entry number also selects the text in PracticeMenuTexts, the icon and the facility level, so
// the order cannot change on its own.
constexpr const char* kMvRegularLabels[kMvEntries] = {"パンチ練習", "キック練習", "グラウンド練習", "筋力トレーニング", "ロードワーク",
                                                      "ダッシュ", "講義", "調整", "休憩"};
constexpr const char* kMvSpecialLabels[kMvEntries] = {"スパーリング", "自主練習", "必殺技伝授", "ミーティング", "休憩",
                                                      "試合枠A(仮)", "試合枠B(仮)", "試合枠C(仮)", "トーナメント挑戦"};

// Where a node of a layout object stands now; (0, 0) when there is no such object or node.
void MvNodeAt(CSEObj* obj, uint32_t node, float* at) {
    // Nothing is written for a null object, so the caller has to zero the array beforehand to get
    // (0, 0).
    if (obj == nullptr) return;
    obj->AttachNodePosition(node, at, 1);
    obj->Evaluate();
}

}  // namespace ft_menus_view
}  // namespace

using namespace ft_menus_view;

// The rows and icons belong to the list; m_frame and m_cursorObj are borrowed from the layout.
CFtMenuList::~CFtMenuList() {
    for (CSEObj*& obj : m_rows) {
        delete obj;
        obj = nullptr;
    }
    for (CSEObj*& obj : m_icons) {
        delete obj;
        obj = nullptr;
    }
}

void CFtMenuList::PlayCue(uint32_t cue) {
    m_lastCue = cue;
    snd_cue::Play(cue, nullptr, 0, kMvSoundCategory);
}

// The fallback look for a list whose entries have no level; the regular list answers with its
// facility levels instead.
int32_t CFtMenuList::IconLook(int32_t /*entry*/) const { return kTrainingIconLevel0; }

// Draw never asks for the look, so a changed facility level shows on the icon only after this has
// run again. The icons are left hidden because Draw reveals those in view.
void CFtMenuList::RefreshIconLooks() {
    for (int32_t e = 0; e < kMvEntries; ++e)
        if (m_icons[e] != nullptr) {
            SetTrainingMenuIconLook(m_icons[e], IconLook(e));
            m_icons[e]->SetHidden(1);
        }
}

// Without a frame layout the earlier bindings stay as they are. PlaceRows comes last because it
// needs the frame, the rows and the cursor object.
void CFtMenuList::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* frame = layouts != nullptr ? layouts[kFtBindFrame] : nullptr;
    CCSEObjAll* icons = layouts != nullptr ? layouts[kFtBindIcon] : nullptr;
    if (frame == nullptr) return;
    m_frame = frame->GetObj(kMvFrameObj);
    m_cursorObj = frame->GetObj(kMvCursorObj);
    if (m_frame != nullptr) {
        m_frame->SetHidden(1);
        m_frame->m_priority = kMvFrameOrder;
    }
    if (m_cursorObj != nullptr) {
        m_cursorObj->SetHidden(1);
        m_cursorObj->m_priority = kMvCursorOrder;
    }
    // The template is object 18, so the layout must hold at least 19 objects. Otherwise no new
    // rows are made, and Draw skips any row that is null.
    if (frame->IsBuilt() && kMvRowObj < frame->GetObjCount()) {
        for (CSEObj*& row : m_rows) {
            delete row;
            row = new CSEObj(frame->GetSlot(), kMvRowObj, 0);
            row->m_priority = kMvFrameOrder;
        }
    }
    for (int32_t e = 0; e < kMvEntries; ++e) {
        delete m_icons[e];
        m_icons[e] = MakeTrainingMenuIcon(icons, IconKind(), e, kTrainingIconList);
    }
    RefreshIconLooks();
    BindExtras(frame);
    PlaceRows();
}

// Handles only the hiding side, so m_hidden must already hold its new value. The frame and cursor
// play their closing animation if they are still visible, while rows, icons and extras vanish at
// once.
void CFtMenuList::OnActiveChanged() {
    if (m_hidden == 0) return;
    if (m_frame != nullptr && !m_frame->IsHidden()) m_frame->SetAnim(kMvAnimClose, 0);
    if (m_cursorObj != nullptr && !m_cursorObj->IsHidden()) m_cursorObj->SetAnim(kMvAnimCursorOut, 0);
    for (CSEObj* row : m_rows)
        if (row != nullptr) row->SetHidden(1);
    for (CSEObj* icon : m_icons)
        if (icon != nullptr) icon->SetHidden(1);
    HideExtras();
}

// Returns true when the choice changed. It changes only the numbers; the cursor object follows
// when PlaceRows runs.
bool CFtMenuList::StepMouse() {
    InputMouse* mouse = ActiveMouse();
    if (mouse == nullptr) return false;
    const int32_t before = m_choice;
    // The wheel shifts the window and the choice together, so the cursor stays on the same visible
    // row: top 0, end 6, choice 3 becomes 1, 7, 4 on a step down. At either limit the test fails
    // and hovering is handled instead.
    if (mouse->WheelUp() > 0.0f && m_top > 0) {
        m_top -= 1;
        m_end -= 1;
        m_choice -= 1;
    } else if (mouse->WheelDown() > 0.0f && m_end <= kMvEntries - 2) {
        m_top += 1;
        m_end += 1;
        m_choice += 1;
    } else {
        // Starts from the current row, so the choice is unchanged if the hit test leaves it alone.
        int32_t row = m_choice - m_top;
        if (mouse->HitTestList(kMvRowsY, kMvRowsX, kMvRowW, kMvRowH, kMvRowGap, kMvVisible, &row) && row >= 0 && row < kMvVisible)
            m_choice = m_top + row;
    }
    m_choice = std::clamp(m_choice, 0, kMvEntries - 1);
    mouse->UpdateClickCommand();
    return m_choice != before;
}

void CFtMenuList::PlaceRows() {
    float rowAt[kMvVisible][2] = {}, cursorAt[kMvVisible][2] = {};
    if (m_frame == nullptr) return;
    for (int32_t i = 0; i < kMvVisible; ++i) {
        m_frame->AttachNodePosition(kMvRowAnchor + uint32_t(i), rowAt[i], 1);
        m_frame->AttachNodePosition(kMvCursorAnchor + uint32_t(i), cursorAt[i], 1);
    }
    // One evaluation fills all fourteen positions attached above, so nothing may read them before
    // this.
    m_frame->Evaluate();
    for (int32_t i = 0; i < kMvVisible; ++i)
        if (m_rows[i] != nullptr) m_rows[i]->SetPosition(rowAt[i][0], rowAt[i][1]);
    // The clamp keeps the index inside cursorAt even if the choice lies outside the window. With
    // top 2 and choice 8 it gives row 6.
    const int32_t visible = std::clamp(m_choice - m_top, 0, kMvVisible - 1);
    if (m_cursorObj != nullptr) m_cursorObj->SetPosition(cursorAt[visible][0], cursorAt[visible][1]);
}

void CFtMenuList::Draw() {
    if (m_hidden != 0) return;
    if (m_frame != nullptr) {
        float top[2] = {}, bottom[2] = {};
        MvNodeAt(m_frame, kMvBarTop, top);
        MvNodeAt(m_frame, kMvBarBottom, bottom);
        DrawSpriteBox(top[0], top[1], bottom[0], bottom[1], kMvFrameOrder, m_top, kMvVisible, kMvEntries, 1.0f,
                      ft_parts::kScrollBarPieces);
    }
    // Everything is hidden first and only what is in view is shown again, so an entry that
    // scrolled out does not leave its icon or panel behind.
    for (CSEObj* icon : m_icons)
        if (icon != nullptr) icon->SetHidden(1);
    HideExtras();
    for (int32_t i = 0; i < kMvVisible; ++i) {
        // With m_top at 2, rows 0 to 6 show entries 2 to 8.
        const int32_t e = m_top + i;
        if (e < 0 || e >= kMvEntries || m_rows[i] == nullptr) continue;
        // DrawRow returns true when it has dealt with the row itself, and the plain label is then
        // left out.
        if (!DrawRow(i, e) && g_pFont != nullptr) {
            m_rows[i]->SetupFontFromNode(kMvRowText, 0);
            g_pFont->Printf("%s", Label(e));
        }
        // Icons belong to entries, not rows, so an icon is moved each frame to the row that now
        // shows its entry.
        if (CSEObj* icon = m_icons[e]) {
            float at[2] = {};
            MvNodeAt(m_rows[i], kMvRowIcon, at);
            icon->SetPosition(at[0], at[1]);
            icon->SetHidden(0);
        }
    }
}

// ---- the regular list

const char* CActionFT_RegularMenu::Label(int32_t entry) const {
    if (entry < 0 || entry >= kMvEntries) return "";
    return BoundOrBuiltIn(PracticeMenuTexts[entry], kMvRegularLabels[entry]);
}
int32_t CActionFT_RegularMenu::IconKind() const { return kTrainingIconRegular; }
// The entry number doubles as the facility index.
int32_t CActionFT_RegularMenu::IconLook(int32_t entry) const { return TrainingIconLevelLook(GetFarmSaveBlock().GetFacilityLevel(entry)); }

// ---- the special list

CActionFT_SpecialMenu::~CActionFT_SpecialMenu() {
    for (CSEObj*& panel : m_matchPanels) {
        delete panel;
        panel = nullptr;
    }
}

const char* CActionFT_SpecialMenu::Label(int32_t entry) const {
    if (entry < 0 || entry >= kMvEntries) return "";
    return BoundOrBuiltIn(TrainingScheduleTexts[entry], kMvSpecialLabels[entry]);
}
int32_t CActionFT_SpecialMenu::IconKind() const { return kTrainingIconSpecial; }

void CActionFT_SpecialMenu::BindExtras(CCSEObjAll* frame) {
    // A layout without the panel template leaves the panels as they were; the other entries work
    // without them.
    if (frame == nullptr || !frame->IsBuilt() || kMvPanelObj >= frame->GetObjCount()) return;
    for (CSEObj*& panel : m_matchPanels) {
        delete panel;
        panel = new CSEObj(frame->GetSlot(), kMvPanelObj, 0);
        panel->m_priority = kMvPanelOrder;
    }
}

void CActionFT_SpecialMenu::HideExtras() {
    for (CSEObj* panel : m_matchPanels)
        if (panel != nullptr) panel->SetHidden(1);
}

// Takes over the three match entries and returns false for the rest, which makes Draw print their
// label.
bool CActionFT_SpecialMenu::DrawRow(int32_t row, int32_t entry) {
    if (entry < kFarmSpecialMatchA || entry > kFarmSpecialMatchC) return false;
    CSEObj* panel = m_matchPanels[entry - kFarmSpecialMatchA];
    // Still true without a panel, so the built-in placeholder label is not printed for a match.
    if (panel == nullptr) return true;
    float at[2] = {};
    // The panel is picked by entry but placed by visible row, so it moves up one row for each step
    // of m_top.
    MvNodeAt(m_frame, kMvPanelAnchor + uint32_t(row), at);
    panel->SetPosition(at[0], at[1]);
    if (panel->IsHidden()) panel->Restart(0);
    const CActionFighterTrainingMain* main = GetFighterTrainingMain();
    const auto* message = main != nullptr ? main->Child<CActionFT_MessageWindow>(kFtMessageWindowActionId) : nullptr;
    // The match kind serves as the message row here and as the win counter in MatchWinsText; both
    // take 13 to 27. Without the message window the name is left out, but the wins are still
    // printed.
    const char* name = message != nullptr ? message->GetOpponentText(m_matchKinds[entry - kFarmSpecialMatchA]) : nullptr;
    if (g_pFont != nullptr && name != nullptr) {
        panel->SetupFontFromNode(kMvPanelName, 0);
        g_pFont->Printf("%s", name);
    }
    if (g_pFont != nullptr) {
        panel->SetupFontFromNode(kMvPanelWins, 0);
        g_pFont->Printf("%s", MatchWinsText(m_matchKinds[entry - kFarmSpecialMatchA]).c_str());
    }
    return true;
}

// Adds up the wins of all disciples against one opponent. Kind 13 reads the word kFdOpponentWins0
// and kind 27 the one 14 further on; any other kind gives 0 wins.
std::string CActionFT_SpecialMenu::MatchWinsText(int32_t kind) {
    const FarmSaveBlock block = GetFarmSaveBlock();
    int64_t wins = 0;
    if (kind >= 13 && kind <= 27)
        for (int32_t d = 0; d < farm_block::kDisciples; ++d) wins += block.GetWord(d, kFdOpponentWins0 + kind - 13);
    // The longest 64-bit value takes 20 characters with its sign, so 24 bytes hold it and the
    // terminator.
    char value[24];
    std::snprintf(value, sizeof value, "%lld", static_cast<long long>(wins));
    MsgParamList params;
    params.Set("value", value);
    char text[256];
    FormatMsgParams(text, sizeof text, GetStrTbl14Text(1, kMvWinsColumn), params);
    // Returned as a std::string, so the text outlives the local buffer.
    return text;
}
