// The selection screen's layout "pjs_mg_tougijyou": the objects each state shows, the clones of the
// category-button, kind-emblem and never-fought-sign templates, and the texts and faces of every panel.
#include "src/colosseum/colosseum_select.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/colosseum/arena_allstar.h"
#include "src/colosseum/arena_info.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/arena_texts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/mission/mission_flags.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace select_layout {

// Object numbers of the three templates. BuildLayout clones them 13, 13 and 7 times and then hides
// the originals.
constexpr int32_t kButtonTemplate = 18, kEmblemTemplate = 17, kSignTemplate = 24;
// The upper half of a node id is the object number: 0x12 is 18, the button template, and the lower
// half is node 2. The clones keep the template's ids.
constexpr uint32_t kPictureNode = 0x120002;  // a category button's picture
constexpr uint32_t kEmblemNode = 0x110002;   // a kind emblem's picture
constexpr uint32_t kSelectedPictureNode = 0x130002;  // the selected category's picture
// Picture frames 0 to 12 are the categories themselves, so the two special pictures follow at 13
// and 14. The emblems use frame 13 for a kind in which the fighter has not been met.
constexpr float kLockedFrame = 13.0f, kNoEntryFrame = 14.0f;
constexpr float kCursorFrame = 10.0f;
// The partner list marks its highlighted slot with the single-list cursor, moved to the slot's cursor node.
constexpr int32_t kPartnerCursorObject = 22;
// 0x16 is object 22, the single-list cursor. The first slot node is 0xB0037, that is object 11,
// node 55, and the five slots run up to node 59.
constexpr uint32_t kPartnerCursorNode = 0x160001;
constexpr uint32_t kPartnerCursorFirst = 0xB0037;
constexpr int32_t kStars = 6;
constexpr int32_t kFaceSprite = 0x9000;
// The weapon rows are spread evenly above and below kWindowY, so it is the middle of the list and
// not its top.
constexpr float kWindowX = 640.0f, kWindowY = 350.0f, kWindowWidth = 550.0f;
constexpr float kWindowItemPitch = 40.0f;

constexpr uint32_t Node(uint32_t object, uint32_t node) { return CseNodeId(object, 0, node); }

// A missing table and a missing cell take the same path, so callers can pass the result straight
// on without testing either.
const char* Cell(const CFileTougijyoTable* t, uint32_t column, uint32_t row) {
    return ArenaTextOrEmpty(t != nullptr ? t->GetCell(column, row) : nullptr);
}

// The font is set up from the node before printing, because the node gives the text its place and
// style. The text goes in as an argument of "%s", so a percent sign in a table cell is printed as
// it stands.
void Print(CSEObj* object, uint32_t node, const char* text) {
    if (object == nullptr || g_pFont == nullptr) return;
    object->SetupFontFromNode(node, 0);
    g_pFont->Printf("%s", ArenaTextOrEmpty(text));
}

// A table cell that holds a number format: filled with the number, never used as the format itself.
void PrintNumber(CSEObj* object, uint32_t node, const char* format, int32_t number) {
    char text[256];
    FormatArenaText(text, sizeof text, format, nullptr, number);
    Print(object, node, text);
}

// Hide and Show accept null, since an object of the layout may be absent and the state lists below
// pass their entries unchecked.
void Hide(CSEObj* o) {
    if (o != nullptr) o->SetHidden(1);
}

// Showing goes through Restart, so an object that comes back also begins its animation again at
// time 0.
void Show(CSEObj* o) {
    if (o != nullptr) o->Restart(0);
}

// The difficulty caption, the title the empty difficulty's template takes.
const char* Difficulty() { return FtCheckedFormat(DifficultyLabelText, "難易度:", ""); }

// Kinds 4 and 5 are the tag kinds. For them m_bracket holds pair ids instead of fighter ids, which
// decides the table, the records and the layout object used.
bool PairKind(int32_t kind) { return kind == 4 || kind == 5; }

}  // namespace select_layout
}  // namespace

// Needs m_layout to be loaded. The float arrays of the screen are handed to the layout by address
// and are filled when the layout is evaluated, so right after this call they may still hold zeros;
// PlaceCursors copies them to the clones again later.
bool CActionColosseumSelect::BuildLayout() {
    using namespace select_layout;
    // The index in m_objects is the object's number in the layout. Numbers not listed here stay
    // null.
    for (int32_t n : {1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 24, 30}) m_objects[n] = m_layout->GetObj(n);
    const int32_t slot = m_layout->GetSlot();
    CSEObj* grid = m_objects[2];
    for (int32_t i = 0; i < kArenaSelectCategories; ++i) {
        // The clones belong to the screen and are deleted in DeleteLayout, unlike m_objects, which
        // point into the layout.
        m_buttons[i] = new CSEObj(slot, kButtonTemplate, 0);
        m_emblems[i] = new CSEObj(slot, kEmblemTemplate, 0);
        Hide(m_emblems[i]);
        // 0x2001B is object 2, node 27, so the thirteen button places are nodes 27 to 39. The
        // emblem places on object 9 are nodes 21 to 33.
        if (grid != nullptr) grid->AttachNodePosition(uint32_t(0x2001B + i), m_buttonAt[i], 0);
        if (m_objects[9] != nullptr) m_objects[9]->AttachNodePosition(uint32_t(0x90015 + i), m_emblemAt[i], 0);
    }
    for (int32_t i = 0; i < kArenaBracketPlaces; ++i) {
        m_signs[i] = new CSEObj(slot, kSignTemplate, 0);
        Hide(m_signs[i]);
        if (CSEObj* single = m_objects[5]) {
            // On the singles bracket, nodes 56 to 62 place the faces and 64 to 70 the signs.
            single->AttachNodePosition(Node(5, uint32_t(56 + i)), m_singleFaceAt[i], 0);
            single->AttachNodePosition(Node(5, uint32_t(64 + i)), m_singleSignAt[i], 0);
        }
        if (CSEObj* pairs = m_objects[4]) {
            // A pair has two faces, nodes 99 to 105 for the first member and 106 to 112 for the
            // second, but one sign, nodes 114 to 120.
            pairs->AttachNodePosition(Node(4, uint32_t(99 + i)), m_pairFaceAt[i][0], 0);
            pairs->AttachNodePosition(Node(4, uint32_t(106 + i)), m_pairFaceAt[i][1], 0);
            pairs->AttachNodePosition(Node(4, uint32_t(114 + i)), m_pairSignAt[i], 0);
        }
    }
    // The loop runs to 7 inclusive: the cursor has an eighth place, the confirm entry below the
    // seven entrants, which has no face or sign.
    for (int32_t i = 0; i <= kArenaBracketPlaces; ++i) {
        if (m_objects[5] != nullptr) m_objects[5]->AttachNodePosition(Node(5, uint32_t(72 + i)), m_singleCursorAt[i], 0);
        if (m_objects[4] != nullptr) m_objects[4]->AttachNodePosition(Node(4, uint32_t(122 + i)), m_pairCursorAt[i], 0);
    }
    if (m_objects[5] != nullptr) m_objects[5]->AttachNodePosition(0x50036, m_categoryPictureAt[0], 0);
    if (m_objects[4] != nullptr) m_objects[4]->AttachNodePosition(0x40059, m_categoryPictureAt[1], 0);
    if (CSEObj* title = m_objects[12]) {
        title->AttachNodePosition(0xC0023, m_categoryPictureAt[2], 0);
        // Object 12 serves both the title match and the partner confirmation, so this one face
        // position is used by both.
        title->AttachNodePosition(Node(12, 33), m_titleFaceAt, 0);
    }
    if (m_objects[10] != nullptr) {
        m_objects[10]->AttachNodePosition(Node(10, 26), m_detailPairFaceAt[0], 0);
        m_objects[10]->AttachNodePosition(Node(10, 27), m_detailPairFaceAt[1], 0);
    }
    for (int32_t i = 0; i < 5; ++i) {
        if (m_objects[11] == nullptr) break;
        m_objects[11]->AttachNodePosition(uint32_t(0xB0031 + i), m_partnerFaceAt[i], 0);
        m_objects[11]->AttachNodePosition(uint32_t(kPartnerCursorFirst + i), m_partnerCursorAt[i], 0);
    }
    if (grid != nullptr) grid->AttachNodePosition(Node(2, 41), m_selectedPictureAt, 0);
    // The templates exist to be cloned and must not appear themselves. Object 20 is hidden with
    // them, and no state shows it again.
    for (int32_t n : {kButtonTemplate, kEmblemTemplate, kSignTemplate, 20}) Hide(m_objects[n]);
    Show(m_objects[1]);
    m_layoutBuilt = true;
    return true;
}

// Deletes the clones and the window before the layout in whose slot the clones were made, and
// nulls the pointers so that a second call finds nothing to delete.
void CActionColosseumSelect::DeleteLayout() {
    for (CSEObj** set : {m_buttons, m_emblems}) {
        for (int32_t i = 0; i < kArenaSelectCategories; ++i) {
            delete set[i];
            set[i] = nullptr;
        }
    }
    for (CSEObj*& s : m_signs) {
        delete s;
        s = nullptr;
    }
    // These objects were obtained from the layout and not created here, so they are dropped
    // without delete.
    for (CSEObj*& o : m_objects) o = nullptr;
    delete m_window;
    m_window = nullptr;
    delete m_layout;
    m_layout = nullptr;
}

// Called with the state being left. The detail case picks its object by the current tournament
// kind, so the kind must stay the same until the detail has been hidden.
void CActionColosseumSelect::HideStateObjects(int32_t state) {
    using namespace select_layout;
    const bool tag = PairKind(ArenaTournamentKind);
    switch (state) {
        case kCategories:
            for (int32_t n : {2, 3, 15, 19, 30}) Hide(m_objects[n]);
            for (CSEObj* b : m_buttons) Hide(b);
            break;
        case kBracketList:
        case kBracketConfirm:
        case kWeaponChoice:
            // Both the singles and the tag objects are hidden, so this case does not depend on the
            // kind.
            for (int32_t n : {4, 5, 13, 21, 22}) Hide(m_objects[n]);
            for (CSEObj* s : m_signs) Hide(s);
            // The first category button is borrowed by the bracket and title states to show the
            // chosen category's picture, so it has to be put away with them.
            Hide(m_buttons[0]);
            if (state == kWeaponChoice) Show(m_objects[1]);  // the frame comes back when the window goes
            break;
        case kTitleConfirm:
            for (int32_t n : {12, 13}) Hide(m_objects[n]);
            Hide(m_buttons[0]);
            break;
        case kFighterDetail:
            Hide(m_objects[tag ? 10 : 9]);
            for (CSEObj* e : m_emblems) Hide(e);
            break;
        case kPartnerList:
            Hide(m_objects[11]);
            Hide(m_objects[kPartnerCursorObject]);
            break;
        case kPartnerConfirm:
            for (int32_t n : {12, 14}) Hide(m_objects[n]);
            break;
        // Loading and the initial -1 have no objects of their own.
        default: break;
    }
}

// Does nothing until the layout is built or while the state stays the same, so it may be called
// repeatedly and acts once per change of state.
void CActionColosseumSelect::ShowStateObjects() {
    using namespace select_layout;
    if (!m_layoutBuilt || m_state == m_shownState) return;
    // Hiding comes before showing because states share objects: 22 marks both the singles bracket
    // and the partner list, and 12 serves both the title and the partner confirmation. In the
    // other order the new state would lose them.
    HideStateObjects(m_shownState);
    m_shownState = m_state;
    const bool tag = PairKind(ArenaTournamentKind);
    switch (m_state) {
        case kCategories:
            for (int32_t n : {2, 3, 15, 19, 30}) Show(m_objects[n]);
            for (CSEObj* b : m_buttons) Show(b);
            // RefreshCategory returns early when the category is unchanged. The -1 forces a full
            // refresh on entry and also tells it that the cursor has not moved.
            m_shownCategory = -1;
            RefreshCategory();
            break;
        case kBracketList:
        case kBracketConfirm:
        case kWeaponChoice:
            Show(m_objects[tag ? 4 : 5]);
            Show(m_objects[tag ? 21 : 22]);
            if (m_state == kBracketConfirm) Show(m_objects[13]);
            RefreshBracket();
            // The window opens last, over a bracket that is already set up, and takes the frame
            // object 1 off the screen.
            if (m_state == kWeaponChoice) OpenWeaponWindow();
            break;
        case kTitleConfirm:
            for (int32_t n : {12, 13}) Show(m_objects[n]);
            RefreshBracket();
            break;
        case kFighterDetail:
            Show(m_objects[tag ? 10 : 9]);
            RefreshDetail();
            break;
        case kPartnerList:
            Show(m_objects[11]);
            if (m_partnerCount > 0) Show(m_objects[kPartnerCursorObject]);  // an empty list has nothing to mark
            // Thirteen neighbouring nodes hold the kind titles, and just the one of the current
            // kind is left visible. Kind 4, for example, shows 0xB0019 + 4 = 0xB001D.
            if (m_objects[11] != nullptr)
                for (int32_t i = 0; i < kArenaSelectCategories; ++i)
                    m_objects[11]->SetNodeHidden(uint32_t(0xB0019 + i), i == ArenaTournamentKind ? 0 : 1);
            break;
        case kPartnerConfirm:
            for (int32_t n : {12, 14}) Show(m_objects[n]);
            // These are the same title nodes that RefreshBracket sets for the title match, so the
            // whole range is written again here.
            if (m_objects[12] != nullptr)
                for (int32_t i = 0; i < kArenaSelectCategories; ++i)
                    m_objects[12]->SetNodeHidden(uint32_t(0xC000E + i), i == ArenaTournamentKind ? 0 : 1);
            break;
        default: break;
    }
}

// Brings the category screen in line with m_category: the button pictures, the name, the large
// picture, the stars and the cursor. It works once per change of category.
void CActionColosseumSelect::RefreshCategory() {
    using namespace select_layout;
    if (!m_layoutBuilt || m_shownCategory == m_category) return;
    // False on the first refresh after entering the state, true when the player has moved from
    // another category.
    const bool moved = m_shownCategory >= 0;
    m_shownCategory = m_category;
    const bool open = IsArenaKindOpen(m_category);
    for (int32_t i = 0; i < kArenaSelectCategories; ++i) {
        CSEObj* b = m_buttons[i];
        if (b == nullptr) continue;
        // Category 0 is the title match. It needs a protagonist other than 0 and the entry right,
        // and this test comes before the lock test, so a barred title match shows frame 14 even
        // when the kind is locked.
        const bool titleBarred = i == 0 && (GetCurrentProtagonist() == 0 || !HasTitleEntryRight());
        b->SetNodeTime(kPictureNode, titleBarred ? kNoEntryFrame : !IsArenaKindOpen(i) ? kLockedFrame : float(i));
        b->SetPosition(m_buttonAt[i][0], m_buttonAt[i][1]);
    }
    if (CSEObj* grid = m_objects[2]) {
        // First every name and the lock sign are hidden, then one is shown. The lock sign is the
        // node right after the thirteen names: 0x20006 + 13 = 0x20013.
        for (int32_t i = 0; i < kArenaSelectCategories; ++i) grid->SetNodeHidden(uint32_t(0x20006 + i), 1);
        grid->SetNodeHidden(0x20013, 1);
        const uint32_t node = open ? uint32_t(0x20006 + m_category) : 0x20013u;  // the lock sign for a locked one
        grid->SetNodeHidden(node, 0);
        grid->SetNodeTime(node, 0.0f);
    }
    if (CSEObj* picture = m_objects[19]) {
        const bool titleBarred = m_category == 0 && (GetCurrentProtagonist() == 0 || !HasTitleEntryRight());
        picture->SetNodeTime(kSelectedPictureNode, titleBarred ? kNoEntryFrame : !open ? kLockedFrame : float(m_category));
        picture->SetPosition(m_selectedPictureAt[0], m_selectedPictureAt[1]);
    }
    if (CSEObj* stars = m_objects[30]) {
        // A locked kind reads the shared locked row, so its real difficulty is not given away by
        // the stars.
        const int32_t row = open ? m_category : int32_t(kTougijyoLockedKindRow);
        int32_t difficulty = 0;
        // A missing table or cell, or text that is not a number, leaves the difficulty at 0 and no
        // star is lit. A cell of 3 shows nodes 0x1E0001 to 0x1E0003 and hides the other three.
        if (const char* cell = m_tournaments != nullptr ? m_tournaments->GetCell(4, uint32_t(row)) : nullptr) difficulty = std::atoi(cell);
        for (int32_t i = 0; i < kStars; ++i) stars->SetNodeHidden(uint32_t(0x1E0001 + i), i < difficulty ? 0 : 1);
    }
    Show(m_objects[3]);
    // On a move the cursor animation skips ahead to frame 10. On entry it keeps the start from
    // time 0 that Show gave it.
    if (moved && m_objects[15] != nullptr) {
        m_objects[15]->Restart(0);
        m_objects[15]->m_time = kCursorFrame;
    }
}

// Sets up the bracket object for the title, tag or singles layout. Title names and picture follow
// m_category, while the choice between tag and singles follows the tournament kind.
void CActionColosseumSelect::RefreshBracket() {
    using namespace select_layout;
    const int32_t kind = ArenaTournamentKind;
    const bool title = m_state == kTitleConfirm;
    const bool tag = !title && PairKind(kind);
    // The selected category's title node alone, and its picture on the first button in place of the
    // layout's own.
    CSEObj* bracket = m_objects[title ? 12 : tag ? 4 : 5];
    const uint32_t first = title ? 0xC000E : tag ? 0x4003B : 0x5001F;
    if (bracket != nullptr) {
        for (int32_t i = 0; i < kArenaSelectCategories; ++i) bracket->SetNodeHidden(first + uint32_t(i), i == m_category ? 0 : 1);
        // The layout's own picture is the node after the thirteen titles in each of the three
        // objects, as in 0x5001F + 13 = 0x5002C.
        bracket->SetNodeHidden(title ? 0xC001B : tag ? 0x40048 : 0x5002C, 1);
    }
    if (CSEObj* b = m_buttons[0]) {
        const float* at = m_categoryPictureAt[title ? 2 : tag ? 1 : 0];
        // Leaving the category screen hid this button, so it must be restarted before it can serve
        // as the bracket's picture.
        b->Restart(0);
        b->SetNodeTime(kPictureNode, float(m_category));
        b->SetPosition(at[0], at[1]);
    }
    for (int32_t i = 0; i < kArenaBracketPlaces; ++i) {
        CSEObj* sign = m_signs[i];
        if (sign == nullptr) continue;
        const int32_t id = m_bracket[i];
        // The sign marks an entrant with neither a win nor a loss on record. Pairs are looked up
        // in the tag records and fighters in the single ones; the title match shows no signs.
        const bool never = title ? false
                           : tag ? CountArenaTagWinsVs(id) + CountArenaTagLossesVs(id) == 0
                                 : CountArenaWinsVs(id) + CountArenaLossesVs(id) == 0;
        const float* at = tag ? m_pairSignAt[i] : m_singleSignAt[i];
        sign->SetPosition(at[0], at[1]);
        if (never) sign->Restart(0);
        else sign->SetHidden(1);
    }
    PlaceCursors();
}

// Moves the clones and cursors to the latest evaluated node positions. One call on entering a
// state is not enough, because the positions can arrive or change afterwards.
void CActionColosseumSelect::PlaceCursors() {
    using namespace select_layout;
    const bool tag = PairKind(ArenaTournamentKind);
    // Entry 7 is valid here, as the cursor can stand on the confirm line. Anything outside 0 to 7
    // falls back to the first place.
    const int32_t entry = m_entry >= 0 && m_entry <= kArenaBracketPlaces ? m_entry : 0;
    // The clones follow their nodes' evaluated positions, which arrive with the layout's evaluations.
    if (m_state == kCategories) {
        for (int32_t i = 0; i < kArenaSelectCategories; ++i)
            if (m_buttons[i] != nullptr) m_buttons[i]->SetPosition(m_buttonAt[i][0], m_buttonAt[i][1]);
        if (m_objects[19] != nullptr) m_objects[19]->SetPosition(m_selectedPictureAt[0], m_selectedPictureAt[1]);
    } else if (m_state == kBracketList || m_state == kBracketConfirm || m_state == kTitleConfirm || m_state == kWeaponChoice) {
        const bool title = m_state == kTitleConfirm;
        const float* at = m_categoryPictureAt[title ? 2 : tag ? 1 : 0];
        if (m_buttons[0] != nullptr) m_buttons[0]->SetPosition(at[0], at[1]);
        for (int32_t i = 0; i < kArenaBracketPlaces; ++i) {
            const float* sign = tag ? m_pairSignAt[i] : m_singleSignAt[i];
            if (m_signs[i] != nullptr) m_signs[i]->SetPosition(sign[0], sign[1]);
        }
    } else if (m_state == kFighterDetail && !tag) {
        // The emblems belong to the singles detail; the tag detail has none to place.
        for (int32_t k = 0; k < kArenaSelectCategories; ++k)
            if (m_emblems[k] != nullptr) m_emblems[k]->SetPosition(m_emblemAt[k][0], m_emblemAt[k][1]);
    }
    if (m_state == kBracketList || m_state == kBracketConfirm) {
        if (CSEObj* cursor = m_objects[tag ? 21 : 22]) {
            const float* at = tag ? m_pairCursorAt[entry] : m_singleCursorAt[entry];
            // The cursor is moved by offsetting its node 1 and not by placing the object: 0x15 is
            // object 21 for pairs, 0x16 is object 22 for singles.
            cursor->SetNodeOffset(tag ? 0x150001 : 0x160001, at[0], at[1]);
        }
    }
    if (m_state == kPartnerList && m_partnerCount > 0) {
        // The slot must lie within the filled part of the list and within the five places of the
        // layout, otherwise the first slot is marked.
        const bool inList = m_partnerCursor >= 0 && m_partnerCursor < m_partnerCount && m_partnerCursor < 5;
        const int32_t slot = inList ? m_partnerCursor : 0;
        if (CSEObj* cursor = m_objects[kPartnerCursorObject])
            cursor->SetNodeOffset(kPartnerCursorNode, m_partnerCursorAt[slot][0], m_partnerCursorAt[slot][1]);
    }
    // The group is the box's object number in the upper half: 0xD is object 13 and 0xE is object
    // 14. Both boxes have the same four nodes.
    if (m_state == kBracketConfirm || m_state == kTitleConfirm) RefreshConfirmBox(m_objects[13], 0xD0000);
    if (m_state == kPartnerConfirm) RefreshConfirmBox(m_objects[14], 0xE0000);
}

// Nodes 1 and 4 form one pair and nodes 2 and 3 the other, and exactly one pair is visible. With
// m_confirmYes at 1 nodes 2 and 3 show; with any other value nodes 1 and 4 do.
void CActionColosseumSelect::RefreshConfirmBox(CSEObj* box, uint32_t group) {
    if (box == nullptr) return;
    const int32_t left = m_confirmYes == 1 ? 1 : 0;
    box->SetNodeHidden(group | 1, left);
    box->SetNodeHidden(group | 4, left);
    box->SetNodeHidden(group | 2, 1 - left);
    box->SetNodeHidden(group | 3, 1 - left);
}

void CActionColosseumSelect::RefreshDetail() {
    using namespace select_layout;
    if (PairKind(ArenaTournamentKind)) return;
    // Entry 7 is the confirm line and has no entrant, so it must not be used as an index; the
    // first entrant stands in for it.
    const int32_t fighter = m_bracket[m_entry >= 0 && m_entry < kArenaBracketPlaces ? m_entry : 0];
    for (int32_t k = 0; k < kArenaSelectCategories; ++k) {
        CSEObj* e = m_emblems[k];
        if (e == nullptr) continue;
        e->Restart(0);
        e->SetPosition(m_emblemAt[k][0], m_emblemAt[k][1]);
        // Emblem k shows its own kind's picture once this fighter has been fought in kind k, and
        // frame 13 until then.
        e->SetNodeTime(kEmblemNode, HasArenaFought(k, fighter) ? float(k) : kLockedFrame);
    }
}

void CActionColosseumSelect::OpenWeaponWindow() {
    using namespace select_layout;
    if (m_window == nullptr) return;
    // The window is reused, so rows left from a longer list are cleared first.
    for (int32_t i = 0; i < CSpriteSelectWindow::kItems; ++i) m_window->ClearItem(i);
    // Three weapons give a height of 36 + 3 * 40 = 156.
    const float height = 36.0f + kWindowItemPitch * float(m_weaponCount);
    m_window->SetPosition(kWindowX, kWindowY);
    m_window->SetSize(kWindowWidth, height);
    // Centres the rows on kWindowY. With three weapons the first is at 350 - 40 * 2 * 0.5 = 310,
    // the others at 350 and 390; a single one sits at 350.
    const float top = kWindowY - kWindowItemPitch * float(m_weaponCount - 1) * 0.5f;
    for (int32_t i = 0; i < m_weaponCount; ++i) {
        const int32_t kind = m_weapons[i];
        // An unknown weapon number gets an empty label but keeps its row, so row i still stands
        // for m_weapons[i].
        m_window->SetItem(i, kWindowX, top + kWindowItemPitch * float(i), 0, kind >= 0 && kind < 5 ? ArenaTextOrEmpty(ArenaWeaponNameTexts[kind]) : "", i);
    }
    m_window->SetCursor(m_weaponCursor);
    Hide(m_objects[1]);
}

void CActionColosseumSelect::DrawFace(int32_t id, bool tagRule, const float* at, float size) const {
    using namespace select_layout;
    // The face texture may not be there yet; a handle of -1 means none, and the panel is then
    // drawn without faces.
    if (m_faces == nullptr || m_faces->texture == -1) return;
    // The id and the tag rule select a cell of the shared face texture, and the cell's edges
    // become the sprite's texture coordinates.
    const ArenaFaceRect r = GetArenaFaceCell(id, false, tagRule);
    CSprite s;
    s.Reset();
    s.SetPosition(at[0], at[1], kFaceSprite);
    s.SetSize(size, size);
    s.SetUv(r.left, r.top, r.right, r.bottom);
    s.SetTextureHandle(m_faces->texture);
    s.Draw();
}

void CActionColosseumSelect::Draw() {
    if (!m_layoutBuilt || m_state == kLoading) return;
    switch (m_state) {
        case kCategories: DrawCategoryPanel(); break;
        case kBracketList:
        case kBracketConfirm:
        case kTitleConfirm: DrawBracket(); break;
        case kFighterDetail: DrawDetail(); break;
        case kPartnerList:
        case kPartnerConfirm: DrawPartners(); break;
        case kWeaponChoice:
            // The bracket is drawn first so that the weapon window lies on top of it.
            DrawBracket();
            if (m_window != nullptr) {
                // The cursor was set when the window opened, but the player moves it since then,
                // so it is passed on again at every draw.
                m_window->SetCursor(m_weaponCursor);
                m_window->DrawBlink();
            }
            break;
        default: break;
    }
}

void CActionColosseumSelect::DrawCategoryPanel() {
    using namespace select_layout;
    CSEObj* panel = m_objects[2];
    const bool open = IsArenaKindOpen(m_category);
    // A locked kind takes its texts from the locked row, so the panel does not reveal which
    // tournament it is.
    const uint32_t row = open ? uint32_t(m_category) : kTougijyoLockedKindRow;
    const CFileTougijyoTable* t = m_tournaments;
    if (!open) {
        Print(panel, 21, Cell(t, 1, row));
        Print(panel, 23, Cell(t, 3, row));
        PrintNumber(panel, 22, Cell(t, 2, row), 0);
    } else {
        const int32_t entries = GetArenaEntries(m_category), wins = GetArenaChampionships(m_category);
        if (m_category == 0 && GetCurrentProtagonist() != 0) {
            // The title match counts defences on the first two lines; a count of 0 shows the dash lines.
            const int32_t defences = GetTitleDefences(), best = GetBestTitleDefences();
            // The number printed is one less than the stored count, so a count of 1 prints 0 and a
            // count of 5 prints 4. The best count below works the same way.
            if (defences == 0) Print(panel, 21, FtCheckedFormat(DefenceCountText, "防衛回数：-", ""));
            else PrintNumber(panel, 21, Cell(t, 1, 0), defences - 1);
            if (best == 0) Print(panel, 23, FtCheckedFormat(MaxDefenceCountText, "最多防衛回数：-", ""));
            else PrintNumber(panel, 23, Cell(t, 3, 0), best - 1);
        } else {
            PrintNumber(panel, 21, Cell(t, 1, row), entries);
            PrintNumber(panel, 23, Cell(t, 3, row), wins);
        }
        // No entries gives 0 instead of a division by zero. The fraction is cut off, so 2 wins in
        // 3 entries show 66.
        const int32_t rate = entries != 0 ? int32_t(float(wins) / float(entries) * 100.0f) : 0;
        PrintNumber(panel, 22, Cell(t, 2, row), rate);
    }
    const char* difficultyCell = t != nullptr ? t->GetCell(4, row) : nullptr;
    // With a difficulty above 0 the caption stands alone, as the stars beside it show the value.
    // Otherwise the caption is put into the template text for an empty difficulty.
    if (difficultyCell != nullptr && std::atoi(difficultyCell) > 0) {
        Print(panel, 24, Difficulty());
    } else {
        MsgParamList params;
        params.Set("title", Difficulty());
        char text[256];
        FormatMsgParams(text, sizeof text, GetStrTbl14Text(1, 136), params);
        Print(panel, 24, text);
    }
    const char* last = Cell(t, 5, row);
    // The title match replaces its description with the reason it cannot be entered, testing the
    // protagonist first and the entry right second, the same two conditions that bar its picture
    // in RefreshCategory.
    if (open && m_category == 0) {
        if (GetCurrentProtagonist() == 0) last = TitleMatchEntryNoticeTexts[0];
        else if (!HasTitleEntryRight()) last = TitleMatchEntryNoticeTexts[1];
    }
    Print(panel, 25, last);
}

void CActionColosseumSelect::DrawBracket() {
    using namespace select_layout;
    if (m_state == kTitleConfirm) {
        // The title match has one opponent, taken from the arena state and not from m_bracket.
        const int32_t challenger = GetTitleChallenger();
        DrawFace(challenger, false, m_titleFaceAt, 120.0f);
        Print(m_objects[12], Node(12, 29), Cell(m_fighters, 0, uint32_t(challenger)));
        return;
    }
    const int32_t kind = ArenaTournamentKind;
    if (PairKind(kind)) {
        CSEObj* o = m_objects[4];
        for (int32_t i = 0; i < kArenaBracketPlaces; ++i) {
            const int32_t pair = m_bracket[i];
            int32_t a = 0, b = 0;
            GetArenaTagPairMembers(pair, &a, &b);
            // The pair's name is shown if the pair passes the roster test of either tag kind,
            // otherwise the hidden row's text. The members' names and faces are drawn in both
            // cases.
            const bool known = IsFighterInKindRoster(4, 50, pair) || IsFighterInKindRoster(5, 50, pair);
            Print(o, Node(4, uint32_t(91 + i)), Cell(m_tags, 0, known ? uint32_t(pair) : kTougijyoTagHiddenRow));
            Print(o, Node(4, uint32_t(74 + i)), Cell(m_fighters, 0, uint32_t(a)));
            Print(o, Node(4, uint32_t(81 + i)), Cell(m_fighters, 0, uint32_t(b)));
            DrawFace(a, true, m_pairFaceAt[i][0], 60.0f);
            DrawFace(b, true, m_pairFaceAt[i][1], 60.0f);
        }
        return;
    }
    CSEObj* o = m_objects[5];
    for (int32_t i = 0; i < kArenaBracketPlaces; ++i) {
        // Names go to nodes 46 to 52, in the same order as m_bracket, so place i matches face i
        // and sign i.
        Print(o, Node(5, uint32_t(46 + i)), Cell(m_fighters, 0, uint32_t(m_bracket[i])));
        DrawFace(m_bracket[i], false, m_singleFaceAt[i], 60.0f);
    }
}

void CActionColosseumSelect::DrawDetail() {
    using namespace select_layout;
    const int32_t entrant = m_bracket[m_entry >= 0 && m_entry < kArenaBracketPlaces ? m_entry : 0];
    char line[512];
    if (PairKind(ArenaTournamentKind)) {
        CSEObj* o = m_objects[10];
        int32_t a = 0, b = 0;
        GetArenaTagPairMembers(entrant, &a, &b);
        // A caption and nickname too long for the line are cut off by snprintf at 511 bytes.
        std::snprintf(line, sizeof line, "%s  %s", FtCheckedFormat(NicknameLabelText, "ニックネーム", ""), Cell(m_tags, 1, uint32_t(entrant)));
        Print(o, Node(10, 18), line);
        Print(o, Node(10, 19), Cell(m_tags, 0, uint32_t(entrant)));
        const int32_t wins = CountArenaTagWinsVs(entrant), losses = CountArenaTagLossesVs(entrant);
        // This comes down to having beaten the pair at least once: 0 wins and 4 losses still show
        // the placeholder row in column 27. The single fighters follow the same rule below.
        const bool known = wins + losses != 0 && wins != 0;
        Print(o, Node(10, 21), Cell(m_fighters, 0, uint32_t(a)));
        Print(o, Node(10, 22), Cell(m_fighters, 27, known ? uint32_t(a) : kTougijyoPlaceholderRow));
        Print(o, Node(10, 23), Cell(m_fighters, 0, uint32_t(b)));
        Print(o, Node(10, 24), Cell(m_fighters, 27, known ? uint32_t(b) : kTougijyoPlaceholderRow));
        DrawFace(a, true, m_detailPairFaceAt[0], 76.0f);
        DrawFace(b, true, m_detailPairFaceAt[1], 76.0f);
        return;
    }
    CSEObj* o = m_objects[9];
    const uint32_t row = uint32_t(entrant);
    std::snprintf(line, sizeof line, "%s  %s", FtCheckedFormat(NicknameLabelText, "ニックネーム", ""), Cell(m_fighters, 1, row));
    Print(o, Node(9, 16), line);
    Print(o, Node(9, 17), Cell(m_fighters, 0, row));
    const int32_t wins = CountArenaWinsVs(entrant), losses = CountArenaLossesVs(entrant);
    const int32_t matches = wins + losses;
    // The rate is a whole number cut downwards, so 2 wins in 3 matches give 200 / 3 = 66; without
    // matches it is 0.
    Print(o, Node(9, 18), FormatArenaRecordLine(72, matches, wins, losses, matches != 0 ? wins * 100 / matches : 0, 9999).c_str());
    Print(o, Node(9, 19), Cell(m_fighters, 27, wins != 0 ? row : kTougijyoPlaceholderRow));
}

void CActionColosseumSelect::DrawPartners() {
    using namespace select_layout;
    if (m_state == kPartnerList) {
        CSEObj* o = m_objects[11];
        // The layout has five partner slots, so the loop stops there whatever the count says.
        for (int32_t i = 0; i < m_partnerCount && i < 5; ++i) {
            DrawFace(m_partners[i], false, m_partnerFaceAt[i], 60.0f);
            Print(o, uint32_t(0xB0028 + i), Cell(m_fighters, 0, uint32_t(m_partners[i])));
        }
        // An empty list changes the prompt to a notice that no partner is registered.
        Print(o, Node(11, 45), m_partnerCount > 0 ? FtCheckedFormat(TagPartnerSelectText, "タッグを組むパートナーを選んでください。", "")
                                              : FtCheckedFormat(NoTagPartnerText, "現在、タッグパートナーが登録されていません。", ""));
        return;
    }
    CSEObj* o = m_objects[12];
    // The cursor is checked against the size of the array before it is used as an index, with the
    // first partner as the fallback.
    const int32_t partner = m_partners[m_partnerCursor >= 0 && m_partnerCursor < 5 ? m_partnerCursor : 0];
    const char* name = Cell(m_fighters, 0, uint32_t(partner));
    Print(o, Node(12, 30), FtCheckedFormat(PartnerLabelText, "パートナー", ""));
    Print(o, Node(12, 29), name);
    char question[512];
    // The partner's name is filled into the question's %s, so name must be fetched before this
    // step.
    FormatArenaText(question, sizeof question, FtCheckedFormat(TagPartnerConfirmFormatText, "%s とタッグを組みますか？", "%s"), name, 0);
    Print(o, Node(12, 31), question);
    // Uses the title match's face position, since both screens are drawn on object 12, at 128
    // instead of 120.
    DrawFace(partner, false, m_titleFaceAt, 128.0f);
}
