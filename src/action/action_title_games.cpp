/*
 * Runs the special games menu: a top list leads to the versus or karaoke list, and versus can go
 * on to a character choice for each player. SpecialGamesMenu is a state machine in which one
 * method opens a screen and a matching input method handles it each step, writing cursors and
 * texts into SpecialGamesLayout. The layout plays the panel animations and prints those texts on
 * its nodes. A choice ends in Finish, which stores the result and a hand-over record that lets
 * EnterSpecialGames reopen the same list and row later; cancelling the top list ends without
 * either.
 */
#include "src/action/action_title_games.h"

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_title.h"
#include "src/action/action_title_cse.h"
#include "src/action/action_title_texts.h"
#include "src/action/screen_fade.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/input_device_manager.h"
#include "src/mission/title_services.h"
#include "src/save_data/achievements.h"
#include "src/save_data/game_records.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace special_games {

constexpr int32_t kListenerRow = 7;
constexpr int32_t kCueCategory = 18;
constexpr uint32_t kCueCancel = 0x10000;
constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueDecide = 0x10003;
constexpr uint32_t kPadUp = 0x10000000u;
constexpr uint32_t kPadDown = 0x20000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kAnimOptions = 0x40;
constexpr uint32_t kPanelPriority = 0x9000;
constexpr uint32_t kCharPriority = 0x7000;
constexpr float kMenuTextPriority = 32768.0f;
constexpr float kCharTextPriority = 16384.0f;
constexpr int32_t kKeyboardMouseDevice = 1;
constexpr int32_t kQuizPosition = 2;
// Bounded by the node layout: row cursors use nodes 0x3001C to 0x30022, and 0x30023 is already a
// corner of the box that Draw puts beside the rows.
constexpr int32_t kMaxVisibleRows = 7;
// The registered mouse region of the versus and karaoke lists (whatever their number of rows).
constexpr int32_t kListRegion = 7;
constexpr int32_t kCharacters = 4;
constexpr uint32_t kFirstSong = 1015;
constexpr int32_t kSecondSongBit = 17;
constexpr int32_t kFirstSongBit = 16;
// Each entry is a position, which indexes the text and trophy tables, and the id that Finish
// reports as the result. Positions skip 2, so a row number must not be used as a position.
constexpr SpecialGamesEntry kVersusEntries[4] = {{0, 622}, {1, 623}, {3, 625}, {4, 626}};
// Indexed by game position, not by row.
constexpr int32_t kVersusTrophies[kVersusGameCount] = {29, 28, 33, 37, 30};
// The last two songs share id 1240, so the id alone cannot tell them apart; their flag slots below
// differ.
constexpr uint32_t kSongIds[kKaraokeSongCount] = {1015, 1240, 1240};
// A slot of -1 means that no flag is set for the song.
constexpr int32_t kSongFlagSlots[kKaraokeSongCount] = {-1, 1016, 1017};

uint32_t Grey() { return GetUiColor(2); }
void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kCueCategory); }
bool Cleared() { return CSystemData::HasClearMarks(g_pSystemData); }

// The target keeps its last place when it is not a CSEObj or the node gives no position. A null
// target or source is accepted too.
void PlaceAt(CSEPlayState* target, CSEPlayState* from, uint32_t node) {
    auto* o = dynamic_cast<CSEObj*>(target);
    float at[2];
    if (o == nullptr || !TitleNodePosition(from, node, at)) return;
    o->SetTransform(at[0], at[1], 1.0f, 1.0f);
    o->ApplyTransform();
}

}  // namespace special_games
}  // namespace


int32_t VersusGameTrophy(int32_t position) {
    return position >= 0 && position < kVersusGameCount ? special_games::kVersusTrophies[position] : -1;
}

// Decides which rows exist. Song 0 is listed unconditionally, song 1 needs the clear marks, and
// song 2 needs the clear marks and system bit 17.
bool IsKaraokeSongListed(int32_t song) {
    if (song == 0) return true;
    if (song == 1) return special_games::Cleared();
    return song == 2 && special_games::Cleared() && TestSystemBit(special_games::kSecondSongBit) != 0;
}

// Decides whether a listed row can be chosen. Song 0 can be listed but locked, and opens with the
// clear marks, system bit 16 or a nonzero creation value. The other songs are playable as soon as
// they are listed.
bool IsKaraokeSongPlayable(int32_t song, int32_t creationValue) {
    if (song == 0) return special_games::Cleared() || TestSystemBit(special_games::kFirstSongBit) != 0 || creationValue != 0;
    return IsKaraokeSongListed(song);
}

// Does nothing when the title action or its layout does not exist, so the panel code can call it
// freely.
void SetTitleButtonGuide() {
    if (auto* title = dynamic_cast<CActionTitle*>(GetActionById(kTitleActionId)))
        if (CTitleCse* layout = title->GetLayout()) layout->SetButtonGuide(1);
}

// ---------------------------------------------------------------------------------- the layout part

SpecialGamesLayout::SpecialGamesLayout() {
    m_layout = new CCSEObjAll("pjs_dlc_extra", 1);
    m_slot.owner = this;
    m_slot.Switch(&SpecialGamesLayout::WaitSpecialGamesLayout);
}

// The extra cursor was created with the layout's slot, so it is deleted before the layout.
SpecialGamesLayout::~SpecialGamesLayout() {
    delete m_charCursorObj;
    m_charCursorObj = nullptr;
    delete m_layout;
    m_layout = nullptr;
}

CSEPlayState* SpecialGamesLayout::Obj(int32_t n) const { return m_layout != nullptr ? m_layout->GetObj(n) : nullptr; }

// Polled until the layout is set up, then prepares the objects once and leaves the slot without a
// state.
void SpecialGamesLayout::WaitSpecialGamesLayout() {
    if (m_layout == nullptr || m_layout->Setup(0) != 1) return;
    const int32_t common = CseGetCommonTextureId();
    for (int32_t i = 0; i < m_layout->GetObjCount(); ++i) {
        m_layout->GetObj(i)->m_priority = special_games::kPanelPriority;
        m_layout->GetObj(i)->SetTextureOverride(common);
    }
    if (CSEPlayState* o = Obj(1)) o->SetHidden(1);
    if (CSEPlayState* o = Obj(2)) o->SetHidden(1);
    // Has to come after the loop, which gave every object the panel priority.
    if (CSEPlayState* o = Obj(6)) o->m_priority = special_games::kCharPriority;
    // A second instance of object 7. The layout's own object 7 is the top list's cursor, and this
    // one marks the character, so the two can be placed and animated separately.
    m_charCursorObj = new CSEObj(m_layout->GetSlot(), 7, 1);
    m_charCursorObj->SetTextureOverride(common);
    m_charCursorObj->m_priority = special_games::kCharPriority;
    m_built = 1;
    m_slot.Switch(nullptr);
}

// Common path for single animations. It ignores calls before the layout is built or with a null
// object, so the panel methods can pass Obj results straight in. Each call also turns the title's
// button guide on.
void SpecialGamesLayout::Play(CSEPlayState* s, int32_t anim) {
    if (!IsBuilt() || s == nullptr) return;
    TitlePlayObj(s, anim, special_games::kAnimOptions);
    SetTitleButtonGuide();
}

void SpecialGamesLayout::OpenObj(CSEPlayState* s) {
    if (!IsBuilt() || s == nullptr) return;
    TitleOpenObj(s);
    SetTitleButtonGuide();
}

void SpecialGamesLayout::OpenHelpPanel(int32_t restoring) {
    if (!IsBuilt()) return;
    // When a saved list is restored, animation 1 starts directly and the opening animation 0 is
    // skipped.
    if (restoring != 0) {
        Play(Obj(0), 1);
    } else {
        OpenObj(Obj(0));
    }
}
void SpecialGamesLayout::CloseHelpPanel() { Play(Obj(0), 2); }
void SpecialGamesLayout::OpenTopPanel(int32_t cursor) {
    if (!IsBuilt()) return;
    OpenObj(Obj(5));
    OpenObj(Obj(7));
    m_topCursor = cursor;
}
void SpecialGamesLayout::CloseTopPanel() {
    Play(Obj(5), 2);
    Play(Obj(7), 5);
}
void SpecialGamesLayout::PlayTopDecide() { Play(Obj(7), 3); }
// Opens the list panel (object 3) and its cursor (object 4) together. With restoring set, both
// start in animation 1 instead of opening. The cursor index is stored here and turned into a
// position by Draw.
void SpecialGamesLayout::OpenRowPanel(int32_t cursor, int32_t restoring) {
    if (!IsBuilt()) return;
    for (int32_t o : {3, 4}) {
        if (restoring != 0) Play(Obj(o), 1);
        else OpenObj(Obj(o));
    }
    m_rowCursor = cursor;
}
void SpecialGamesLayout::CloseRowPanel() {
    Play(Obj(3), 2);
    Play(Obj(4), 2);
}
void SpecialGamesLayout::PlayRowDecide() { Play(Obj(4), 3); }
void SpecialGamesLayout::OpenCharPanel() {
    OpenObj(Obj(6));
    OpenObj(m_charCursorObj);
}
// The cursor instance closes with animation 5, like the top list's cursor made from the same
// object, while the panel itself uses 2.
void SpecialGamesLayout::CloseCharPanel() {
    Play(Obj(6), 2);
    Play(m_charCursorObj, 5);
}
void SpecialGamesLayout::PlayCharDecide() { Play(m_charCursorObj, 3); }

// An index other than 0 or 1 is ignored. The pointer is stored as it is, so the text must stay
// valid while the panel is shown.
void SpecialGamesLayout::SetTopCaption(int32_t i, const char* text, uint32_t colour) {
    if (i >= 0 && i < 2) m_topCaptions[i] = {text, colour};
}
// Rows are numbered in the order of these calls, so the menu clears the captions before it refills
// a list. Captions beyond the capacity are dropped.
void SpecialGamesLayout::AddRowCaption(const char* text, uint32_t colour) {
    if (m_rowCaptionCount < kSpecialGamesListCapacity) m_rowCaptions[m_rowCaptionCount++] = {text, colour};
}
void SpecialGamesLayout::AddCharName(const char* text) {
    if (m_charNameCount < kSpecialGamesListCapacity) m_charNames[m_charNameCount++] = {text, special_games::kWhite};
}

// Places the three cursors first, then prints the texts. Nodes follow the row index: row 2 has its
// cursor on 0x3001E and its caption on 0x30028. Nothing is drawn until the menu sets m_visible.
void SpecialGamesLayout::Draw() {
    if (m_visible == 0 || !IsBuilt()) return;
    CSEPlayState* top = Obj(5);
    CSEPlayState* rows = Obj(3);
    CSEPlayState* chars = Obj(6);
    // The mask keeps the index at 0 or 1, which selects node 0x5000C or 0x5000D.
    special_games::PlaceAt(Obj(7), top, 0x5000C + static_cast<uint32_t>(m_topCursor & 1));
    if (m_rowCursor >= 0 && m_rowCursor < special_games::kMaxVisibleRows) special_games::PlaceAt(Obj(4), rows, 0x3001C + static_cast<uint32_t>(m_rowCursor));
    if (m_charCursor >= 0 && m_charCursor < special_games::kCharacters) special_games::PlaceAt(m_charCursorObj, chars, 0x6000C + static_cast<uint32_t>(m_charCursor));

    CFont* font = g_pFont;
    if (font == nullptr) return;
    // Prints a text at a node of an object with a colour and the alpha of the object's alpha node.
    const auto print = [font](CSEPlayState* state, uint32_t node, const char* text, uint32_t colour, uint32_t alpha,
                              float priority) {
        auto* o = dynamic_cast<CSEObj*>(state);
        // A null text is the normal way to show nothing, as with an unset heading or help line.
        if (o == nullptr || text == nullptr) return;
        font->m_z = priority;
        o->SetupFontFromNode(node, 0);
        // Comes after SetupFontFromNode so that the given colour and alpha are the ones used for
        // printing. The alpha replaces the colour's top byte.
        font->m_colour = (colour & 0x00FFFFFFu) | alpha << 24;
        font->m_alpha = static_cast<int32_t>(alpha);
        font->Printf("%s", text);
    };
    const uint32_t topAlpha = TitleNodeAlpha(top, 0x50000);
    print(top, 0x50011, title_text::SpecialGamesTitleText, special_games::kWhite, topAlpha, special_games::kMenuTextPriority);
    for (int32_t i = 0; i < 2; ++i)
        print(top, 0x5000E + static_cast<uint32_t>(i), m_topCaptions[i].text, m_topCaptions[i].colour, topAlpha,
              special_games::kMenuTextPriority);
    const uint32_t rowAlpha = TitleNodeAlpha(rows, 0x30000);
    for (int32_t i = 0; i < m_rowCaptionCount && i < special_games::kMaxVisibleRows; ++i)
        print(rows, 0x30026 + static_cast<uint32_t>(i), m_rowCaptions[i].text, m_rowCaptions[i].colour, rowAlpha,
              special_games::kMenuTextPriority);
    // Printed at full alpha, so unlike the row captions the heading does not follow the panel's
    // fade.
    print(rows, 0x3001B, m_heading, special_games::kWhite, 255, special_games::kMenuTextPriority);
    if (m_rowCaptionCount > 0) {
        float a[2], b[2];
        // The box needs both corner nodes and is left out if either gives no position. Its opacity
        // is the panel's alpha scaled to 0-1, so 51 becomes 0.2.
        if (TitleNodePosition(rows, 0x30023, a) && TitleNodePosition(rows, 0x30024, b))
            DrawSpriteBox(a[0], a[1], b[0], b[1], 0x8000, 0, m_rowCaptionCount, m_rowCaptionCount,
                          static_cast<float>(rowAlpha) / 255.0f);
    }
    const uint32_t charAlpha = TitleNodeAlpha(chars, 0x60000);
    print(chars, 0x60015, m_charTitle, special_games::kWhite, charAlpha, special_games::kCharTextPriority);
    for (int32_t i = 0; i < m_charNameCount && i < special_games::kCharacters; ++i)
        print(chars, 0x60010 + static_cast<uint32_t>(i), m_charNames[i].text, m_charNames[i].colour, charAlpha,
              special_games::kCharTextPriority);
    // Key 4 is node 4 of object 0, the help panel.
    print(Obj(0), 4, m_help, special_games::kWhite, 255, special_games::kCharTextPriority);
}

// ---------------------------------------------------------------------------------- the menu

SpecialGamesMenu::SpecialGamesMenu(int32_t value) : m_creationValue(value) {
    m_slot.owner = this;
    m_layout = new SpecialGamesLayout();
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, special_games::kListenerRow);
    for (const SpecialGamesEntry& e : special_games::kVersusEntries) m_versus[m_versusCount++] = e;
    for (int32_t song = 0; song < kKaraokeSongCount; ++song)
        if (IsKaraokeSongListed(song)) m_karaoke[m_karaokeCount++] = {static_cast<uint32_t>(song), special_games::kSongIds[song]};
    // Follows the list filling because the colour depends on the list sizes: an empty list gets a
    // grey caption.
    for (int32_t e = 0; e < 2; ++e)
        m_layout->SetTopCaption(e, title_text::SpecialGameMenuTexts[e], GetListSize(e) != 0 ? special_games::kWhite : special_games::Grey());
    for (int32_t c = 0; c < special_games::kCharacters; ++c) m_layout->AddCharName(ProtagonistNameTexts[c]);
}

SpecialGamesMenu::~SpecialGamesMenu() {
    delete m_layout;
    m_layout = nullptr;
    // The device manager was given this pointer, so the listener is detached before it is deleted.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_listener = nullptr;
}

void SpecialGamesMenu::Update() {
    // The layout is updated before the menu's state, so a state that waits for the layout can go
    // on in the same update that builds it.
    m_layout->Update();
    m_slot.Step();
}

void SpecialGamesMenu::Draw() { m_layout->Draw(); }

PadButtonState* SpecialGamesMenu::Pad() const { return m_listener != nullptr ? m_listener->GetInputState() : nullptr; }
bool SpecialGamesMenu::Confirm() const { return PadTestButtons(Pad(), 1u << ConfirmButtonIndex) != 0; }
bool SpecialGamesMenu::Cancel() const { return PadTestButtons(Pad(), 1u << CancelButtonIndex) != 0; }

// Up before down; a fresh press wraps at the ends, an auto-repeat stops there.
int32_t SpecialGamesMenu::MoveInList(int32_t cursor, int32_t n) const {
    const PadButtonState* pad = Pad();
    if (pad == nullptr || n <= 0) return cursor;
    // With no reader attached, -1 gives a mask with all bits set, so no button is filtered out.
    const uint32_t enabled = static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
    int32_t next = cursor;
    if (pad->GetRepeat(special_games::kPadUp, 30, 2) != 0) {
        if (cursor > 0) next = cursor - 1;
        else if ((pad->pressed & enabled & special_games::kPadUp) != 0) next = n - 1;
    } else if (pad->GetRepeat(special_games::kPadDown, 30, 2) != 0) {
        if (cursor < n - 1) next = cursor + 1;
        else if ((pad->pressed & enabled & special_games::kPadDown) != 0) next = 0;
    }
    if (next != cursor) special_games::Cue(special_games::kCueCursor);
    return next;
}

// Repeats until the layout is built, then opens either the top list or the list named by the
// hand-over record.
void SpecialGamesMenu::EnterSpecialGames() {
    if (!m_layout->IsBuilt()) return;
    uint32_t record[kHandOverRecordBytes / 4] = {};
    m_restoring = 0;
    if (TakeHandOverRecord(3, record) != 0) {
        // A record whose list or row lies outside the lists is not restored.
        const auto list = static_cast<int32_t>(record[1]);
        const auto row = static_cast<int32_t>(record[2]);
        if ((list == 0 || list == 1) && row >= 0 && row < GetListSize(list)) {
            m_list = list;
            // Stays set until VersusList or KaraokeList has opened its row panel, then they clear
            // it so that later openings play the normal animation.
            m_restoring = 1;
            (list == 0 ? m_versusRow : m_karaokeRow) = row;
            ScreenFadeStart(60, 0.0f, -1);
            // The normal route sets the heading on confirm in TopListInput, which a restore
            // bypasses.
            m_layout->m_heading = title_text::SpecialGameMenuTexts[list];
        }
    }
    m_layout->m_visible = 1;
    m_layout->OpenHelpPanel(m_restoring);
    m_slot.Switch(m_restoring != 0 ? &SpecialGamesMenu::OpenSavedList : &SpecialGamesMenu::TopList);
}

void SpecialGamesMenu::OpenSavedList() {
    m_slot.Switch(m_list == 1 ? &SpecialGamesMenu::KaraokeList : &SpecialGamesMenu::VersusList);
}

// Opens the top panel on m_list, so coming back from a row list lands on the entry that led there.
void SpecialGamesMenu::TopList() {
    m_layout->m_help = title_text::SpecialGameMenuHelpTexts[m_list & 1];
    m_layout->OpenTopPanel(m_list);
    m_slot.Switch(&SpecialGamesMenu::TopListInput);
}

void SpecialGamesMenu::TopListInput() {
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        // Starts at the current entry, so a hit test that leaves it alone counts as no change. The
        // range check guards the two-entry text table.
        int32_t index = m_list;
        if (mouse->HitTestRegion(2, &index, 0) && index != m_list && (index == 0 || index == 1)) {
            special_games::Cue(special_games::kCueCursor);
            m_list = index;
            m_layout->m_topCursor = index;
            m_layout->m_help = title_text::SpecialGameMenuHelpTexts[m_list];
        }
        mouse->UpdateClickCommand();
    }
    const int32_t next = MoveInList(m_list, 2);
    if (next != m_list) {
        m_list = next;
        m_layout->m_topCursor = next;
        m_layout->m_help = title_text::SpecialGameMenuHelpTexts[m_list];
    }
    // Tested before cancel, so confirm wins if both come in the same step.
    if (Confirm()) {
        if (GetListSize(m_list) == 0) {
            m_slot.Switch(&SpecialGamesMenu::NoItems);
            return;
        }
        m_layout->m_heading = nullptr;
        m_layout->ClearRowCaptions();
        m_layout->PlayTopDecide();
        m_layout->CloseTopPanel();
        m_layout->m_heading = title_text::SpecialGameMenuTexts[m_list];
        special_games::Cue(special_games::kCueDecide);
        (m_list == 0 ? m_versusRow : m_karaokeRow) = 0;
        m_slot.Switch(m_list == 1 ? &SpecialGamesMenu::KaraokeList : &SpecialGamesMenu::VersusList);
        return;
    }
    if (Cancel()) {
        m_layout->CloseTopPanel();
        m_layout->CloseHelpPanel();
        special_games::Cue(special_games::kCueCancel);
        m_slot.Switch(&SpecialGamesMenu::CancelSpecialGames, 5);
    }
}

// Replaces the help line with the "no item" text until NoItemsDone runs. TopListInput is not the
// current state in between, so the menu takes no input meanwhile.
void SpecialGamesMenu::NoItems() {
    m_layout->m_help = title_text::SpecialGameNoItemText;
    m_slot.Switch(&SpecialGamesMenu::NoItemsDone, 60);
}

void SpecialGamesMenu::NoItemsDone() {
    m_layout->m_help = title_text::SpecialGameMenuHelpTexts[m_list & 1];
    m_slot.Switch(&SpecialGamesMenu::TopListInput);
}

// Goes from the visible row to the entry, then to its position and trophy. Row 2 is entry 2, {3,
// 625}, so position 3 requires trophy 37. It needs m_visibleRows as filled by VersusList.
bool SpecialGamesMenu::VersusPlayable(int32_t row) const {
    if (row < 0 || row >= m_visibleCount) return false;
    return IsTrophyAchieved(VersusGameTrophy(static_cast<int32_t>(m_versus[m_visibleRows[row]].position))) != 0;
}

// Picks the help text for the current row of the active list. A row outside the list gives null,
// which the layout prints as nothing. In the versus list it has to run after m_visibleRows is
// filled.
void SpecialGamesMenu::RowHelp() {
    if (m_list == 0) {
        const int32_t row = m_versusRow;
        m_layout->m_help = row >= 0 && row < m_visibleCount
                               ? title_text::Element(title_text::VersusGameHelpTexts,
                                                     static_cast<int32_t>(m_versus[m_visibleRows[row]].position))
                               : nullptr;
    } else {
        const int32_t row = m_karaokeRow;
        m_layout->m_help = row >= 0 && row < m_karaokeCount
                               ? title_text::Element(title_text::SpecialKaraokeSongHelpTexts,
                                                     static_cast<int32_t>(m_karaoke[row].position))
                               : nullptr;
    }
}

void SpecialGamesMenu::VersusList() {
    // Both character choices start over each time this list opens, including after player 1
    // cancels the character select.
    m_characters[0] = m_characters[1] = 0;
    m_visibleCount = 0;
    m_layout->ClearRowCaptions();
    for (int32_t i = 0; i < m_versusCount; ++i) {
        // Skipped entries make row numbers differ from entry indexes, which is why m_visibleRows
        // maps one to the other.
        if (m_versus[i].position == static_cast<uint32_t>(special_games::kQuizPosition)) continue;
        m_visibleRows[m_visibleCount++] = i;
        const auto position = static_cast<int32_t>(m_versus[i].position);
        m_layout->AddRowCaption(title_text::Element(title_text::VersusGameNameTexts, position),
                                IsTrophyAchieved(VersusGameTrophy(position)) != 0 ? special_games::kWhite : special_games::Grey());
    }
    m_layout->OpenRowPanel(m_versusRow, m_restoring);
    RowHelp();
    // Cleared after OpenRowPanel has used it, so the next opening is an ordinary one.
    m_restoring = 0;
    m_slot.Switch(&SpecialGamesMenu::VersusInput);
}

void SpecialGamesMenu::VersusInput() {
    // Input waits for the fade, such as the one EnterSpecialGames starts when it restores a list.
    if (ScreenFadeIsActive()) return;
    const int32_t n = m_visibleCount;
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        int32_t index = m_versusRow;
        if (mouse->HitTestRegion(n < special_games::kMaxVisibleRows ? n : special_games::kMaxVisibleRows, &index,
                                special_games::kListRegion) && index != m_versusRow &&
            index >= 0 && index < n) {
            special_games::Cue(special_games::kCueCursor);
            m_versusRow = index;
            m_layout->m_rowCursor = index;
            RowHelp();
        }
        mouse->UpdateClickCommand();
    }
    // An empty list goes straight back to the top list, before any row is looked up.
    if (n == 0) {
        m_layout->CloseRowPanel();
        m_slot.Switch(&SpecialGamesMenu::TopList);
        return;
    }
    const int32_t next = MoveInList(m_versusRow, n);
    if (next != m_versusRow) {
        m_versusRow = next;
        m_layout->m_rowCursor = next;
        RowHelp();
    }
    if (Confirm()) {
        if (!VersusPlayable(m_versusRow)) return;  // a locked game ignores confirm, silently
        special_games::Cue(special_games::kCueDecide);
        m_layout->PlayRowDecide();
        uint8_t* characters = MissionVersusCharacters();
        // Resets both players to character 0. Without the clear marks there is no character
        // select, so the game starts with these values.
        characters[0] = characters[1] = 0;
        if (special_games::Cleared()) {
            m_layout->CloseRowPanel();
            m_slot.Switch(&SpecialGamesMenu::CharSelect1P, 8);
        } else {
            m_slot.Switch(&SpecialGamesMenu::FinishVersus);
        }
        return;
    }
    if (Cancel()) {
        special_games::Cue(special_games::kCueCancel);
        m_layout->CloseRowPanel();
        m_slot.Switch(&SpecialGamesMenu::TopList);
    }
}

void SpecialGamesMenu::KaraokeList() {
    m_layout->ClearRowCaptions();
    for (int32_t i = 0; i < m_karaokeCount; ++i) {
        const auto song = static_cast<int32_t>(m_karaoke[i].position);
        m_layout->AddRowCaption(title_text::Element(title_text::SpecialKaraokeSongTexts, song),
                                IsKaraokeSongPlayable(song, m_creationValue) ? special_games::kWhite : special_games::Grey());
    }
    // Can run before the panel opens because it reads the karaoke entries and the current row,
    // both already set.
    RowHelp();
    m_layout->OpenRowPanel(m_karaokeRow, m_restoring);
    m_restoring = 0;
    m_slot.Switch(&SpecialGamesMenu::KaraokeInput);
}

void SpecialGamesMenu::KaraokeInput() {
    if (ScreenFadeIsActive()) return;
    const int32_t n = m_karaokeCount;
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        int32_t index = m_karaokeRow;
        if (mouse->HitTestRegion(n < special_games::kMaxVisibleRows ? n : special_games::kMaxVisibleRows, &index,
                                special_games::kListRegion) && index != m_karaokeRow &&
            index >= 0 && index < n) {
            special_games::Cue(special_games::kCueCursor);
            m_karaokeRow = index;
            m_layout->m_rowCursor = index;
            RowHelp();
        }
        mouse->UpdateClickCommand();
    }
    // Must come before the confirm branch, which reads m_karaoke at the current row.
    if (n == 0) {
        m_layout->CloseRowPanel();
        m_slot.Switch(&SpecialGamesMenu::TopList);
        return;
    }
    const int32_t next = MoveInList(m_karaokeRow, n);
    if (next != m_karaokeRow) {
        m_karaokeRow = next;
        m_layout->m_rowCursor = next;
        RowHelp();
    }
    if (Confirm()) {
        const SpecialGamesEntry& e = m_karaoke[m_karaokeRow];
        const auto song = static_cast<int32_t>(e.position);
        // A locked song ignores confirm without a sound, as in the versus list.
        if (!IsKaraokeSongPlayable(song, m_creationValue)) return;
        special_games::Cue(special_games::kCueDecide);
        m_layout->PlayRowDecide();
        // Marks which song was chosen. Song 0 has id 1015 and sets nothing; songs 1 and 2, which
        // share id 1240, set flag 1016 or 1017.
        if (e.id != special_games::kFirstSong && special_games::kSongFlagSlots[song] >= 0) CScenarioState::SetNamedFlag(special_games::kSongFlagSlots[song], 1);
        m_slot.Switch(&SpecialGamesMenu::FinishKaraoke);
        return;
    }
    if (Cancel()) {
        special_games::Cue(special_games::kCueCancel);
        m_layout->CloseRowPanel();
        m_slot.Switch(&SpecialGamesMenu::TopList);
    }
}

// Opens the character panel for player 1. The cursor comes from m_characters, so returning here
// from player 2's screen shows the earlier choice.
void SpecialGamesMenu::CharSelect1P() {
    m_layout->ClearRowCaptions();
    m_layout->m_charTitle = title_text::VersusCharacterSelectTitleTexts[0];
    m_layout->OpenCharPanel();
    m_layout->m_help = title_text::VersusCharacterSelectHelpTexts[0];
    m_layout->m_charCursor = m_characters[0];
    m_slot.Switch(&SpecialGamesMenu::CharInput1P);
}

void SpecialGamesMenu::CharSelect2P() {
    m_layout->ClearRowCaptions();
    m_layout->m_charTitle = title_text::VersusCharacterSelectTitleTexts[1];
    m_layout->OpenCharPanel();
    m_layout->m_help = title_text::VersusCharacterSelectHelpTexts[1];
    m_layout->m_charCursor = m_characters[1];
    m_slot.Switch(&SpecialGamesMenu::CharInput2P);
}

void SpecialGamesMenu::CharInput1P() { CharInput(0); }
void SpecialGamesMenu::CharInput2P() { CharInput(1); }

// Shared by both players. One step handles at most one pad action: up, then down, then confirm,
// then cancel, so a direction held with confirm moves the cursor without choosing.
void SpecialGamesMenu::CharInput(int32_t player) {
    // A reference, so each move below writes straight into the player's stored choice.
    int32_t& character = m_characters[player];
    InputMouse* mouse = g_pInputMouse.load();
    const bool mouseActive = mouse != nullptr && mouse->m_pointerMode.load() != 0;
    if (mouseActive) {
        int32_t index = character;
        if (mouse->HitTestList(225, 350, 580, 40, 10, special_games::kCharacters, &index) && index != character && index >= 0 &&
            index < special_games::kCharacters) {
            character = index;
            m_layout->m_charCursor = index;
            special_games::Cue(special_games::kCueCursor);
        }
    }
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    // Mouse buttons count as confirm and cancel just while keyboard and mouse are the active
    // device. The null test on mouse is part of this flag, which makes the later GetButtonTrigger
    // calls valid.
    const bool keyboardMouse = mouse != nullptr && keyboard != nullptr && keyboard->GetActiveDevice() == special_games::kKeyboardMouseDevice;
    const PadButtonState* pad = Pad();
    const uint32_t enabled = pad != nullptr ? static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1) : 0;
    const auto move = [&](int32_t to) {
        character = to;
        m_layout->m_charCursor = to;
        special_games::Cue(special_games::kCueCursor);
    };
    if (pad != nullptr && pad->GetRepeat(special_games::kPadUp, 30, 2) != 0) {
        // Wraps from 0 to 3 on a fresh press; an auto-repeat at 0 matches neither branch and the
        // cursor stays.
        if (character == 0 && (pad->pressed & enabled & special_games::kPadUp) != 0) move(special_games::kCharacters - 1);
        else if (character >= 1 && character <= 3) move(character - 1);
        return;
    }
    if (pad != nullptr && pad->GetRepeat(special_games::kPadDown, 30, 2) != 0) {
        if (character == special_games::kCharacters - 1 && (pad->pressed & enabled & special_games::kPadDown) != 0) move(0);
        else if (character >= 0 && character <= 2) move(character + 1);
        return;
    }
    if (Confirm() || (keyboardMouse && mouse->GetButtonTrigger(0) != 0)) {
        m_layout->PlayCharDecide();
        special_games::Cue(special_games::kCueDecide);
        if (player == 0) {
            // Names the state that CloseCharPanel moves on to, so it must be set before the
            // switch.
            m_afterClose = &SpecialGamesMenu::CharSelect2P;
            m_slot.Switch(&SpecialGamesMenu::CloseCharPanel, 8);
        } else {
            // Both choices are written together once player 2 has confirmed. Until then the shared
            // bytes keep the zeros set in VersusInput, so cancelling leaves no half-made
            // selection. The values are 0-3 and fit a byte.
            uint8_t* characters = MissionVersusCharacters();
            characters[0] = static_cast<uint8_t>(m_characters[0]);
            characters[1] = static_cast<uint8_t>(m_characters[1]);
            m_slot.Switch(&SpecialGamesMenu::FinishVersus);
        }
        return;
    }
    if (Cancel() || (keyboardMouse && mouse->GetButtonTrigger(1) != 0)) {
        special_games::Cue(special_games::kCueCancel);
        // Goes back one step: player 2 returns to player 1's screen, and player 1 to the versus
        // list.
        m_afterClose = player == 0 ? &SpecialGamesMenu::VersusList : &SpecialGamesMenu::CharSelect1P;
        m_slot.Switch(&SpecialGamesMenu::CloseCharPanel);
    }
}

// Shared closing step for confirm and cancel. It starts the closing animations and then hands over
// to whatever m_afterClose holds.
void SpecialGamesMenu::CloseCharPanel() {
    m_layout->CloseCharPanel();
    m_slot.Switch(m_afterClose, 5);
}

// Saves the list and row in the same slots that EnterSpecialGames reads, words 1 and 2 of record
// 3, then sets the result. Versus row 2 maps to entry {3, 625}, so m_result becomes 625. A row
// outside the list gives -1.
void SpecialGamesMenu::Finish(int32_t list) {
    const int32_t row = GetRow(list);
    uint32_t record[kHandOverRecordBytes / 4] = {};
    record[1] = static_cast<uint32_t>(m_list);
    record[2] = static_cast<uint32_t>(row);
    PutHandOverRecord(3, record);
    if (list == 0) {
        m_result = row >= 0 && row < m_visibleCount ? static_cast<int32_t>(m_versus[m_visibleRows[row]].id) : -1;
    } else {
        m_result = row >= 0 && row < m_karaokeCount ? static_cast<int32_t>(m_karaoke[row].id) : -1;
    }
    m_finished = 1;
    m_slot.Switch(nullptr);
}

// Hides the layout and marks the menu as finished without touching m_result or storing a record,
// so a later entry has nothing from this visit to restore.
void SpecialGamesMenu::CancelSpecialGames() {
    m_layout->m_visible = 0;
    m_finished = 1;
    m_slot.Switch(nullptr);
}
