/*
 * Runs a seven-item menu: it builds its rows from a layout template, moves a cursor by mouse or
 * pad and records a decision in m_decided. Until BindLayouts has supplied a frame layout there are
 * no rows, and the helpers then do nothing. Update passes the pad state to Step, which settles
 * m_choice first and only afterwards brings the row animations and the help text into line with
 * it, using m_lastChoice and m_helpHeld. Draw prints the labels over the rows and leaves the menu
 * state alone.
 */
#include "src/colosseum/ft_farm_menu.h"

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_message_window.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/save_data/farm_save_block.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace ft_farm_menu {

// State n is bit 31 - n: state 2 is 0x20000000, the byte 0x3F covers states 2 to 7 and the byte
// 0x78 covers 9 to 12.
constexpr uint32_t kFmVisibleMask = 0x3F780000;  // states 2-7 and 9-12
constexpr uint32_t kFmActiveMask = 0x20000000;   // state 2
constexpr uint32_t kFmCueCancel = 0x10000, kFmCueCursor = 0x10001, kFmCueDecide = 0x10003;
constexpr int32_t kFmSoundCategory = 18;
constexpr int32_t kFmFrame0Obj = 0, kFmFrame1Obj = 1, kFmRowObj = 3, kFmAnchorObj = 4;
constexpr uint32_t kFmLabelNode = 10;
constexpr float kFmLabelDepth = 45056.0f;
constexpr uint32_t kFmDimmedColour = 0x80808080u;
constexpr int32_t kFmMessageStay = 18;
// Chosen and Leave play as a pair when the cursor moves, Decided and Other when an item is picked.
// Out serves both the frames as the menu hides and the unselected rows as it becomes active.
enum : int32_t { kFmAnimChosen = 1, kFmAnimOut = 2, kFmAnimOther = 3, kFmAnimDecided = 5, kFmAnimLeave = 6, kFmAnimClose = 7 };

// The order is shared by DojoMenuTexts, m_rows, m_rowNodes and the help messages, and the last
// entry must stay at kFtFarmMenuQuit.
constexpr const char* kFmDefaultLabels[kFtFarmMenuItems] = {"練習メニュー設定", "道場主のコメント", "門下生のコメント", "スキル・必殺技設定",
                                                         "道場状況確認", "施設強化", "やめる"};

}  // namespace ft_farm_menu
}  // namespace

using namespace ft_farm_menu;

CActionFT_FarmMenu::CActionFT_FarmMenu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionFT_ExecBase(id, priority, heapCategory, parentId) {
    m_visibleMask = kFmVisibleMask;
    m_activeMask = kFmActiveMask;
    const FarmSaveBlock block = GetFarmSaveBlock();
    // While the first disciple has used no turns, the menu may not be left. This is worked out
    // once, at construction.
    m_mustStay = block.GetCurrentDisciple() == 0 && block.GetWord(0, kFdTurnsUsed) == 0 ? 1 : 0;
}

CActionFT_FarmMenu::~CActionFT_FarmMenu() {
    // Only the rows are owned, being copies made in BindLayouts; the frames and the anchor object
    // come from the layout and are not deleted here.
    for (CSEObj*& row : m_rows) {
        delete row;
        row = nullptr;
    }
}

const char* CActionFT_FarmMenu::GetLabel(int32_t item) {
    if (item < 0 || item >= kFtFarmMenuItems) return "";
    const char* text = DojoMenuTexts[item];
    return BoundOrBuiltIn(text, kFmDefaultLabels[item]);
}

void CActionFT_FarmMenu::PlayCue(uint32_t cue) {
    m_lastCue = cue;
    snd_cue::Play(cue, nullptr, 0, kFmSoundCategory);
}

void CActionFT_FarmMenu::PlayRow(int32_t row, int32_t anim) {
    if (row >= 0 && row < kFtFarmMenuItems && m_rows[row] != nullptr) m_rows[row]->SetAnim(anim, 0);
}

void CActionFT_FarmMenu::ShowMessage(int32_t type) {
    if (const CActionFighterTrainingMain* main = GetFighterTrainingMain())
        if (auto* message = main->Child<CActionFT_MessageWindow>(kFtMessageWindowActionId)) message->SetMessage(type, -1, -1);
}

void CActionFT_FarmMenu::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* frame = layouts != nullptr ? layouts[kFtBindFrame] : nullptr;
    if (frame == nullptr) return;
    m_frame0 = frame->GetObj(kFmFrame0Obj);
    m_frame1 = frame->GetObj(kFmFrame1Obj);
    m_anchors = frame->GetObj(kFmAnchorObj);
    CSEObj* source = frame->GetObj(kFmRowObj);
    if (source == nullptr) return;
    source->SetHidden(1);
    float positions[kFtFarmMenuItems][2] = {};
    if (m_anchors != nullptr) {
        for (int32_t i = 0; i < kFtFarmMenuItems; ++i) m_anchors->AttachNodePosition(m_rowNodes[i], positions[i], 1);
        // The node positions are requested first and read after this one evaluation. Without an
        // anchor object they stay at the zeros set above.
        m_anchors->Evaluate();
    }
    for (int32_t i = 0; i < kFtFarmMenuItems; ++i) {
        // Deleting the old copy lets the layouts be bound again without leaking rows.
        delete m_rows[i];
        m_rows[i] = new CSEObj(frame->GetSlot(), kFmRowObj, 1);
        m_rows[i]->SetPosition(positions[i][0], positions[i][1]);
        m_rows[i]->Restart(0);
    }
    PlayRow(0, kFmAnimChosen);
}

void CActionFT_FarmMenu::OnVisibilityChanged(uint32_t, int32_t hidden) {
    if (hidden != 0) {
        for (CSEObj* obj : {m_frame0, m_frame1})
            if (obj != nullptr) obj->SetAnim(kFmAnimOut, 0);
        for (int32_t i = 0; i < kFtFarmMenuItems; ++i) PlayRow(i, kFmAnimClose);
        return;
    }
    for (CSEObj* obj : {m_frame0, m_frame1})
        if (obj != nullptr) obj->Restart(0);
    for (CSEObj* row : m_rows)
        if (row != nullptr) row->Restart(0);
    // Each Step call uses up one count and returns, so 15 calls ignore input and the 16th is the
    // first to read it.
    m_inputDelay = kFtFarmMenuOpenDelay;
}

void CActionFT_FarmMenu::OnActiveChanged() {
    if (m_inactive != 0) return;
    // Replaces whatever the last decision left on the rows (Decided or Other) with the normal
    // highlight.
    for (int32_t i = 0; i < kFtFarmMenuItems; ++i) PlayRow(i, i == m_choice ? kFmAnimChosen : kFmAnimOut);
}

void CActionFT_FarmMenu::Update() {
    if (m_inactive != 0) return;
    Step(ReadFtInput(m_listener));
}

void CActionFT_FarmMenu::Step(const FtInput& in) {
    if (m_inactive != 0) return;
    if (m_inputDelay > 0) {
        --m_inputDelay;
        return;
    }
    if (InputMouse* mouse = ActiveMouse()) {
        // Rows 0-5 are a list; "quit" sits apart on the right.
        if (mouse->IsCursorInRect(112, 92, 274, 324)) {
            int32_t hovered = m_choice;
            // Six rows of 48 with gaps of 7 span 6 * 48 + 5 * 7 = 323, which fits the 324 of the
            // rectangle tested above.
            if (mouse->HitTestList(112, 92, 274, 48, 7, 6, &hovered) && hovered != m_choice && hovered >= 0 && hovered < kFtFarmMenuQuit) {
                m_choice = hovered;
                PlayCue(kFmCueCursor);
            }
        } else if (mouse->IsCursorInRect(468, 92, 274, 48) && m_choice != kFtFarmMenuQuit) {
            m_choice = kFtFarmMenuQuit;
            PlayCue(kFmCueCursor);
        }
        mouse->UpdateClickCommand();
    }
    // A held direction stops at the ends, while a fresh press wraps: on item 6, a repeat of down
    // stays on 6 but a new press goes to 0. A frame that reports both counts as a press.
    const bool downRepeat = (in.repeat & kPadMenuDown) != 0 && (in.pressed & kPadMenuDown) == 0;
    const bool upRepeat = (in.repeat & kPadMenuUp) != 0 && (in.pressed & kPadMenuUp) == 0;
    bool moved = true;
    if (downRepeat) m_choice = m_choice < kFtFarmMenuQuit ? m_choice + 1 : kFtFarmMenuQuit;
    else if (upRepeat) m_choice = m_choice > 0 ? m_choice - 1 : 0;
    else if ((in.pressed & kPadMenuDown) != 0) m_choice = m_choice < kFtFarmMenuQuit ? m_choice + 1 : 0;
    else if ((in.pressed & kPadMenuUp) != 0) m_choice = m_choice > 0 ? m_choice - 1 : kFtFarmMenuQuit;
    else moved = false;
    if (moved) {
        PlayCue(kFmCueCursor);
        m_helpHeld = 0;
    } else if (in.decide) {
        // Quit is the one item that can be refused; every other choice is accepted even while
        // m_mustStay is set.
        if (m_mustStay == 0 || m_choice != kFtFarmMenuQuit) {
            m_decided = 1;
            for (int32_t i = 0; i < kFtFarmMenuItems; ++i) PlayRow(i, i == m_choice ? kFmAnimDecided : kFmAnimOther);
            PlayCue(kFmCueDecide);
        } else {
            ShowMessage(kFmMessageStay);
            m_helpHeld = 1;
            PlayCue(kFmCueCancel);
        }
    } else if (in.cancel) {
        if (m_mustStay == 0) {
            // Cancel does not leave the menu. It puts the cursor on quit, which still has to be
            // decided.
            m_choice = kFtFarmMenuQuit;
            m_helpHeld = 0;
        } else {
            ShowMessage(kFmMessageStay);
            m_helpHeld = 1;
        }
        PlayCue(kFmCueCancel);
    }
    // Comparing with the last animated choice catches a change from any source (mouse, pad or
    // cancel) in one place. Going from 2 to 3 plays Chosen on row 3 and Leave on row 2.
    if (m_choice != m_lastChoice) {
        PlayRow(m_choice, kFmAnimChosen);
        PlayRow(m_lastChoice, kFmAnimLeave);
        m_lastChoice = m_choice;
    }
    // Sent on every frame that gets this far, so a refusal message would be overwritten at once if
    // m_helpHeld did not block it. Items 0 to 6 map to message types 1 to 7.
    if (m_helpHeld == 0) ShowMessage(m_choice + 1);
}

void CActionFT_FarmMenu::Draw() {
    if (m_hidden != 0 || g_pFont == nullptr) return;
    const CActionFighterTrainingMain* main = GetFighterTrainingMain();
    const bool inMenu = main != nullptr && main->GetState() == kFtStateFarmMenu;
    for (int32_t i = 0; i < kFtFarmMenuItems; ++i) {
        if (m_rows[i] == nullptr) continue;
        m_rows[i]->SetupFontFromNode(kFmLabelNode, 0);
        g_pFont->m_z = kFmLabelDepth;
        // In the other visible states only the chosen label keeps its normal colour, which shows
        // where the player came from.
        if (!inMenu && i != m_choice) {
            g_pFont->m_colour = kFmDimmedColour;
            g_pFont->m_alpha = -1;
        }
        g_pFont->Printf("%s", GetLabel(i));
    }
}
