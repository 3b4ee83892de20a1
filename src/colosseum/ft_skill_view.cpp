// What the skill and special-move equipment window shows: the three skill slots and the move slot with their
// names or the empty mark, the list of the slot kind under the cursor with the learned, equipped and unknown
// entries told apart, its title and scroll bar, the free-slot counts and the remove prompt.
#include <algorithm>
#include <cstdio>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_skills.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/ft_window_parts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/save_data/farm_save_block.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace ft_skill_view {

constexpr int32_t kKvSoundCategory = 18;
constexpr int32_t kKvSkillPanelObj = 0, kKvMovePanelObj = 1, kKvSkillHighlightObj = 2, kKvMoveHighlightObj = 3, kKvListPanelObj = 4,
                  kKvListCursorObj = 5;
// These arrays are indexed by skill slot 0 to 2. Slot 3 is the special move and uses the separate
// nodes below.
constexpr uint32_t kKvSkillText[3] = {30, 31, 32}, kKvSkillEmpty[3] = {27, 28, 29}, kKvSkillAnchor[3] = {35, 36, 37};
constexpr uint32_t kKvMoveText = 0x1001F, kKvMoveEmpty = 0x1001D, kKvMoveAnchor = 0x1001E;
constexpr uint32_t kKvListTitle = 0x4001F, kKvListRow = 0x40020, kKvBarTop = 0x40028, kKvBarBottom = 0x40029;
constexpr uint32_t kKvPrompt = 0x4002A, kKvPromptText = 0x4002F, kKvListCursorAnchor = 0x40017;
constexpr uint32_t kKvSkillFree = 33, kKvMoveFree = 0x10020;
constexpr uint32_t kKvGrey = 0x80808080u, kKvEquipped = 0xFF00FFFFu, kKvUnknown = 0xFF808080u;
// Ten entries with eight rows leave two scroll steps, so the first visible entry is 0, 1 or 2.
constexpr int32_t kKvEntries = 10, kKvVisible = 8;
constexpr const char* kKvUnknownText = "？？？？？";
constexpr const char* kKvFreeFormat = "(あと<Color:230,64,48,255>%d<Color:Default>つ装備可能)";
constexpr const char* kKvTitles[2] = {"スキル一覧", "必殺技一覧"};

// Without an object the caller's position is left alone, which is why callers fill it with the
// current position beforehand.
void KvNodeAt(CSEObj* obj, uint32_t node, float* at) {
    if (obj == nullptr) return;
    obj->AttachNodePosition(node, at, 1);
    obj->Evaluate();
}
// The valid numbers 0 to 9 match the ten list entries; any other value marks a free slot.
bool KvEmpty(int32_t v) { return v < 0 || v > 9; }

}  // namespace ft_skill_view
}  // namespace

using namespace ft_skill_view;

void CActionFT_SkillWindow::PlayCue(uint32_t cue) {
    m_lastCue = cue;
    snd_cue::Play(cue, nullptr, 0, kKvSoundCategory);
}

// Fetches the six pictures and hides them all, along with the prompt node, until other methods
// show them. Without the layout set nothing is changed.
void CActionFT_SkillWindow::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* set = layouts != nullptr ? layouts[kFtBindSkillSet] : nullptr;
    if (set == nullptr) return;
    m_skillPanel = set->GetObj(kKvSkillPanelObj);
    m_movePanel = set->GetObj(kKvMovePanelObj);
    m_listPanel = set->GetObj(kKvListPanelObj);
    m_skillHighlight = set->GetObj(kKvSkillHighlightObj);
    m_moveHighlight = set->GetObj(kKvMoveHighlightObj);
    m_listCursor = set->GetObj(kKvListCursorObj);
    for (CSEObj* obj : {m_skillPanel, m_movePanel, m_listPanel, m_skillHighlight, m_moveHighlight, m_listCursor})
        if (obj != nullptr) obj->SetHidden(1);
    if (m_listPanel != nullptr) m_listPanel->SetNodeHidden(kKvPrompt, 1);
}

void CActionFT_SkillWindow::ShowListPrompt(bool shown) {
    if (m_listPanel != nullptr) m_listPanel->SetNodeHidden(kKvPrompt, shown ? 0 : 1);
    // Taking the prompt away also restarts the highlight of the slot the player is on, the move's
    // for slot 3 and the skills' otherwise.
    if (!shown)
        if (CSEObj* highlight = m_slot == 3 ? m_moveHighlight : m_skillHighlight) highlight->Restart(0);
}

void CActionFT_SkillWindow::StepMouse() {
    InputMouse* mouse = ActiveMouse();
    if (mouse == nullptr) return;
    // In mode 0 the mouse picks one of the four slots; in other modes it works the list, where a
    // wheel step takes precedence over hovering in the same call.
    if (m_mode == 0) {
        // Slot 3 is not a row of the three-row skill list, so the starting row is limited to 0 to
        // 2.
        int32_t row = std::clamp(m_slot, 0, 2);
        if (mouse->IsCursorInRect(400, 392, 380, 57)) m_slot = 3;
        else if (mouse->HitTestList(207, 392, 380, 42, 4, 3, &row) && row >= 0 && row < 3) m_slot = row;
    } else if (mouse->WheelUp() > 0.0f && m_listTop > 0) {
        // The window and the selected entry move together, so the cursor keeps its screen row: top
        // 1 with entry 4 becomes top 0 with entry 3, still row 3.
        m_listTop -= 1;
        m_listEnd -= 1;
        m_list = std::max(0, m_list - 1);
    } else if (mouse->WheelDown() > 0.0f && m_listEnd < kKvEntries - 1) {
        // Scrolling down stops once m_listEnd reaches the last entry, 9.
        m_listTop += 1;
        m_listEnd += 1;
        m_list = std::min(kKvEntries - 1, m_list + 1);
    } else {
        int32_t row = m_list - m_listTop;
        // The hit is a screen row, so the first visible entry is added: row 3 with top 2 is entry
        // 5.
        if (mouse->HitTestList(212, 800, 375, 37, 1, kKvVisible, &row) && row >= 0 && row < kKvVisible) m_list = m_listTop + row;
    }
}

// Keeps only the highlight of the current slot kind and moves it to that slot's anchor. The list
// cursor is moved only while the list is in use.
void CActionFT_SkillWindow::PlaceHighlights() {
    CSEObj* shown = m_slot == 3 ? m_moveHighlight : m_skillHighlight;
    CSEObj* other = m_slot == 3 ? m_skillHighlight : m_moveHighlight;
    if (other != nullptr) other->SetHidden(1);
    if (shown != nullptr) {
        float at[2] = {shown->m_x, shown->m_y};
        KvNodeAt(m_slot == 3 ? m_movePanel : m_skillPanel, m_slot == 3 ? kKvMoveAnchor : kKvSkillAnchor[std::clamp(m_slot, 0, 2)], at);
        shown->SetPosition(at[0], at[1]);
        // The highlight is brought back only in slot mode and only when hidden, so its animation
        // is not started over on each call.
        if (m_mode == 0 && shown->IsHidden()) shown->Restart(0);
    }
    if (m_listCursor != nullptr && m_mode != 0) {
        float at[2] = {m_listCursor->m_x, m_listCursor->m_y};
        // The row anchors have consecutive node numbers, so the row is held to 0 to 7 to stay
        // within them.
        KvNodeAt(m_listPanel, kKvListCursorAnchor + uint32_t(std::clamp(m_list - m_listTop, 0, kKvVisible - 1)), at);
        m_listCursor->SetPosition(at[0], at[1]);
    }
}

// Prints the texts through the shared font. For each text SetupFontFromNode comes first and a
// special colour is set after it; rows in the normal colour rely on that setup to undo the colour
// of the row before.
void CActionFT_SkillWindow::Draw() {
    if (m_hidden != 0 || g_pFont == nullptr) return;
    int32_t freeSkills = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const bool empty = KvEmpty(m_skills[i]);
        // Counted before the panel test, so the number of free slots is right even when the panel
        // is missing.
        if (empty) freeSkills += 1;
        if (m_skillPanel == nullptr) continue;
        m_skillPanel->SetNodeHidden(kKvSkillEmpty[i], empty ? 0 : 1);
        m_skillPanel->SetupFontFromNode(kKvSkillText[i], 0);
        if (empty) {
            g_pFont->m_colour = kKvGrey;
            g_pFont->Printf("%s", "--");
        } else {
            // Names are passed as an argument to a plain format, so a percent sign inside a name
            // is printed and not interpreted.
            g_pFont->Printf("%s", FtSkillName(m_skills[i]));
        }
    }
    const bool moveEmpty = KvEmpty(m_move);
    if (m_movePanel != nullptr) {
        m_movePanel->SetNodeHidden(kKvMoveEmpty, moveEmpty ? 0 : 1);
        m_movePanel->SetupFontFromNode(kKvMoveText, 0);
        if (moveEmpty) {
            g_pFont->m_colour = kKvGrey;
            g_pFont->Printf("%s", "--");
        } else {
            g_pFont->Printf("%s", FtSpecialMoveName(m_move));
        }
    }
    const bool moves = m_slot == 3;
    // The list, its title and its scroll bar are left out until m_switchDelay has reached 0.
    if (m_switchDelay == 0 && m_listPanel != nullptr) {
        for (int32_t i = 0; i < kKvVisible; ++i) {
            const int32_t e = m_listTop + i;
            if (e < 0 || e >= kKvEntries) continue;
            m_listPanel->SetupFontFromNode(kKvListRow + uint32_t(i), 0);
            // Kind 2 asks about special moves and kind 1 about skills. An entry not yet learned
            // shows only question marks, so its name is not given away.
            if (!IsLearned(moves ? 2 : 1, e)) {
                g_pFont->m_colour = kKvUnknown;
                g_pFont->Printf("%s", kKvUnknownText);
                continue;
            }
            // A skill counts as equipped when it sits in one of the three slots; a move is
            // compared with the single move slot.
            const bool equipped = moves ? m_move == e : (m_skills[0] == e || m_skills[1] == e || m_skills[2] == e);
            if (equipped) g_pFont->m_colour = kKvEquipped;
            g_pFont->Printf("%s", moves ? FtSpecialMoveName(e) : FtSkillName(e));
        }
        m_listPanel->SetupFontFromNode(kKvListTitle, 0);
        g_pFont->Printf("%s", BoundOrBuiltIn(SkillListTitleTexts[moves ? 1 : 0], kKvTitles[moves ? 1 : 0]));
        float top[2] = {}, bottom[2] = {};
        // The bar's two ends are taken from layout nodes, so its place follows the panel. The
        // first visible entry, 8 rows and 10 entries describe the scroll position.
        KvNodeAt(m_listPanel, kKvBarTop, top);
        KvNodeAt(m_listPanel, kKvBarBottom, bottom);
        DrawSpriteBox(top[0], top[1], bottom[0], bottom[1], 0x4000, m_listTop, kKvVisible, kKvEntries, 1.0f,
                      ft_parts::kScrollBarPieces);
    }
    // The free-slot text takes one number; a table text that asks for anything else is not used.
    const char* format = FtCheckedFormat(EquipSlotsLeftFormatText, kKvFreeFormat, "%d");
    char text[160];
    if (m_skillPanel != nullptr) {
        // The count is first written into a local buffer, which cuts a text longer than its 160
        // bytes, and is then printed as plain text.
        std::snprintf(text, sizeof text, format, freeSkills);
        m_skillPanel->SetupFontFromNode(kKvSkillFree, 0);
        g_pFont->Printf("%s", text);
    }
    if (m_movePanel != nullptr) {
        // There is only one move slot, so the number left is 1 or 0.
        std::snprintf(text, sizeof text, format, moveEmpty ? 1 : 0);
        m_movePanel->SetupFontFromNode(kKvMoveFree, 0);
        g_pFont->Printf("%s", text);
    }
    // The button text is printed separately from the node, so it has to check the flag itself to
    // vanish when the prompt is hidden.
    if (m_listPanel != nullptr && m_listPanel->FindNode(kKvPrompt) != nullptr &&
        (m_listPanel->FindNode(kKvPrompt)->flags & kCseNodeForcedHidden) == 0) {
        m_listPanel->SetupFontFromNode(kKvPromptText, 0);
        g_pFont->Printf("%s", "<Action:Button_Triangle@UI>");
    }
}
