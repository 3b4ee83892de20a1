/*
 * Runs the darts menus: the player, game and variant menus with their rule pictures, and a
 * developer list that jumps straight to a game or test. MenuSequence is a state machine stepped
 * once per Update, where states 1 and 3 set up a menu, 2 and 4 to 8 run one, 9 hands the choices
 * to the manager, and 10 and 11 open and watch a RuleSequence. One cursor serves all the menus, so
 * a change of menu must reload it together with its entry count. Both menus write their result
 * into the manager's settings before the next sequence is made.
 */
#include "src/minigame/04Darts/darts_menu.h"

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/minigame/04Darts/darts_cse_common.h"
#include "src/minigame/04Darts/darts_dev_tests.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/minigame/04Darts/darts_rules.h"
#include "src/mission/mission_command.h"
#include "src/sixaxis_slot.h"

namespace MGDarts {

namespace {

constexpr uint32_t kSoundMove = 0x10001;
constexpr uint32_t kSoundConfirm = 0x10003;
constexpr uint32_t kSoundStart = 0x10004;
constexpr uint32_t kSoundCancel = 0x10000;
constexpr uint32_t kMenuRulesButton = 0x100;  // pad bit 8
constexpr uint32_t kMenuForward = 0x80000000u;
constexpr uint32_t kMenuBack = 0x40000000u;
constexpr uint32_t kSelectUp = 0x10000000u;
constexpr uint32_t kSelectDown = 0x20000000u;

// The clickable entries of the menus on the 1280 x 720 screen (top, left, width, height).
struct MenuRect {
    // Top stands before left, in the order the mouse hit tests are given them.
    int32_t top, left, width, height;
};
// The player menu: the three opponent entries side by side, then the entry for playing alone.
constexpr MenuRect kPlayerGridCell = {239, 402, 103, 50};
// With this gap the cells start at 402, 507 and 612, and the last one ends at 715, short of the
// entry for playing alone at 729, so a click cannot hit both.
constexpr int32_t kPlayerGridGap = 2;
constexpr MenuRect kAloneEntry = {239, 729, 192, 50};
// The game menu: "01", cricket and count-up.
constexpr MenuRect kGameEntries[3] = {{309, 402, 100, 50}, {309, 505, 150, 50}, {309, 660, 150, 50}};
// The variant menus: four "01" start scores, three cricket variants.
constexpr MenuRect kZeroOneVariantCell = {374, 400, 164, 50};
constexpr MenuRect kCricketVariantCell = {374, 400, 190, 50};

// The menu reads the mouse only while the keyboard and mouse are the active device.
InputMouse* DartsMenuMouse() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse ? g_pInputMouse.load()
                                                                                           : nullptr;
}

// The cell of a row of equal cells under the cursor, -1 when none.
int32_t DartsMenuCellAt(InputMouse* mouse, const MenuRect& cell, int32_t gap, int32_t count) {
    int32_t row = -1, column = -1;
    // The row is tested as a grid of one line and count columns, so only the column matters. It is
    // checked against the range again because callers use it as a menu index.
    if (!mouse->HitTestGrid(1, count, 0, 0, cell.top, cell.left, cell.width, cell.height, gap, gap, &row, &column,
                            false, 0, 0, 0))
        return -1;
    return column >= 0 && column < count ? column : -1;
}

// The developer list: label, next code, game type, solo, "01" variant, cricket variant.
struct SelectRow {
    const char* label;
    int32_t next, gameType, solo, zeroOne, cricket;
};
// Must equal the number of rows below: a larger value would compile and leave rows with a null
// label for Draw2D to hand on.
constexpr int32_t kSelectRowCount = 22;
// The game type is 0 for "01", 1 for cricket, 2 for count-up and 4 for bull hunter. "01 701 VS
// CPU" is thus game 0, solo 0, "01" variant 2, the variants counting 301, 501, 701, 901 from 0.
constexpr SelectRow kSelectRows[kSelectRowCount] = {
    {"COUNT UP 1P", kNextGame, 2, 1, 0, 0},   {"COUNT UP VS CPU", kNextGame, 2, 0, 0, 0},
    {"01 301 1P", kNextGame, 0, 1, 0, 0},     {"01 301 VS CPU", kNextGame, 0, 0, 0, 0},
    {"01 501 1P", kNextGame, 0, 1, 1, 0},     {"01 501 VS CPU", kNextGame, 0, 0, 1, 0},
    {"01 701 1P", kNextGame, 0, 1, 2, 0},     {"01 701 VS CPU", kNextGame, 0, 0, 2, 0},
    {"01 901 1P", kNextGame, 0, 1, 3, 0},     {"01 901 VS CPU", kNextGame, 0, 0, 3, 0},
    {"CRICKET 1P", kNextGame, 1, 1, 0, 0},    {"CRICKET VS CPU", kNextGame, 1, 0, 0, 0},
    {"RANDOM CRICKET 1P", kNextGame, 1, 1, 0, 1}, {"RANDOM CRICKET VS CPU", kNextGame, 1, 0, 0, 1},
    {"HIDDEN CRICKET 1P", kNextGame, 1, 1, 0, 2}, {"HIDDEN CRICKET VS CPU", kNextGame, 1, 0, 0, 2},
    {"BULL HUNTER", kNextGame, 4, 1, 0, 0},   {"AWARD TEST", kNextAwardTest, 0, 1, 0, 0},
    {"MOVIE TEST", kNextMovieTest, 0, 1, 0, 0}, {"MOTION TEST", kNextMotionTest, 0, 1, 0, 0},
    {"HACT TEST", kNextHactTest, 0, 1, 0, 0}, {"GAME MENU", kNextMenu, 0, 1, 0, 0},
};

}  // namespace

// ---- rule pictures

RuleSequence::RuleSequence(int32_t game, int32_t cricketVariant, bool fullCricketSet)
    : m_rule(DartsRuleIndex(game, cricketVariant)) {
    // The full set exists for cricket alone; for another game the flag is ignored and the pictures
    // of m_rule are used.
    const DartsRulePictures& pictures =
        fullCricketSet && game == kGameCricket ? kDartsFullCricketPictures : kDartsRulePictures[m_rule];
    // If no viewer can be made, m_viewer stays null, IsRuleViewOpen reports false and the menu
    // returns to where it was on its next Update.
    m_viewer = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, nullptr));
    if (m_viewer != nullptr)
        // One page at a time, the 1024 x 512 sheet centred on the 1280 x 720 layout, each picture stretched
        // over the whole sheet, with the rule screens' button guide under it.
        m_viewer->Setup(1, 0, 640.0f, 360.0f, 1024.0f, 512.0f, pictures.prefix, uint32_t(pictures.pages), pictures.mode,
                        1, pictures.firstPage);
}

RuleSequence::~RuleSequence() {
    if (CActionTurnPage* viewer = Viewer()) viewer->DestroyNow();
}

CActionTurnPage* RuleSequence::Viewer() const {
    // The viewer may have gone by itself; only the live one of the id slot counts.
    return m_viewer != nullptr && GetActionById(kTurnPageActionId) == m_viewer ? m_viewer : nullptr;
}

bool RuleSequence::IsRuleViewOpen() const { return Viewer() != nullptr; }

void RuleSequence::TurnBack() {
    if (CActionTurnPage* viewer = Viewer()) viewer->TurnBack();
}

void RuleSequence::TurnForward() {
    if (CActionTurnPage* viewer = Viewer()) viewer->TurnForward();
}

// ---- the game menu

MenuSequence::MenuSequence(DartsManager* owner) : m_owner(owner) {
    CMissionCommand(nullptr).FadeScreen(0, 60.0f, 0, 0);
    if (m_owner != nullptr) m_owner->SetCameraMode(0);
}

MenuSequence::~MenuSequence() {
    // Reads the manager's common screen, so the manager must delete its sequence before that
    // screen.
    MGDartsCseCommon* common = m_owner != nullptr ? m_owner->m_commonScreen : nullptr;
    if (common != nullptr && common->IsReady() != 0) common->HideMenus();
    delete m_rules;
}

uint32_t MenuSequence::Pressed(uint32_t mask) const {
    return ListenerPressed(m_owner != nullptr ? m_owner->m_listener : nullptr, mask);
}
// A left click confirms and a right click cancels, as the configured buttons do.
bool MenuSequence::Confirm() const {
    const InputMouse* mouse = DartsMenuMouse();
    // The button index is turned into a bit mask, with & 31 keeping the shift inside 32 bits. A
    // left click counts wherever the cursor is; FollowClick only decides which entry it confirms.
    return Pressed(1u << (ConfirmButtonIndex & 31)) != 0 || (mouse != nullptr && mouse->GetButtonTrigger(0) != 0);
}
bool MenuSequence::Cancel() const {
    const InputMouse* mouse = DartsMenuMouse();
    return Pressed(1u << (CancelButtonIndex & 31)) != 0 || (mouse != nullptr && mouse->GetButtonTrigger(1) != 0);
}

// Gives the entry under a fresh left click as a cursor value for the current state, or -1 when
// there was no click, it hit nothing or the state has no menu.
int32_t MenuSequence::ClickedEntry() const {
    InputMouse* mouse = DartsMenuMouse();
    if (mouse == nullptr || mouse->GetButtonTrigger(0) == 0) return -1;
    switch (m_state) {
    case 2: {
        const int32_t opponent = DartsMenuCellAt(mouse, kPlayerGridCell, kPlayerGridGap, 3);
        // Cursor 0 means playing alone, so the opponent cells 0 to 2 become 1 to 3. State 9 takes
        // the 1 off again: the middle cell gives cursor 2 and m_opponent 1.
        if (opponent >= 0) return opponent + 1;
        const MenuRect& alone = kAloneEntry;
        return mouse->IsCursorInRect(alone.top, alone.left, alone.width, alone.height) ? 0 : -1;
    }
    case 4:
        for (int32_t i = 0; i < 3; ++i) {
            // The index becomes m_cursor and then m_game, so the order of kGameEntries has to
            // follow the game type numbers.
            const MenuRect& r = kGameEntries[i];
            if (mouse->IsCursorInRect(r.top, r.left, r.width, r.height)) return i;
        }
        return -1;
    case 5:
    case 6: return DartsMenuCellAt(mouse, kZeroOneVariantCell, 0, 4);
    case 7:
    case 8: return DartsMenuCellAt(mouse, kCricketVariantCell, 0, 3);
    default: return -1;
    }
}

void MenuSequence::FollowClick() {
    const int32_t entry = ClickedEntry();
    if (entry < 0) return;
    m_cursor = entry;
    if (m_owner != nullptr) m_owner->m_sound.PlayCue(kSoundMove);
}

// Only notes the request; the pictures are created in state 10 on the next Update. The return
// state also selects the cricket pictures there.
void MenuSequence::OpenRules(int32_t returnState) {
    m_returnState = returnState;
    m_state = 10;
}

void MenuSequence::Update() {
    MGDartsCseCommon* common = m_owner != nullptr ? m_owner->m_commonScreen : nullptr;
    MGDartsSound* sound = m_owner != nullptr ? &m_owner->m_sound : nullptr;
    auto play = [&](uint32_t cue) {
        if (sound != nullptr) sound->PlayCue(cue);
    };
    switch (m_state) {
    case 0:
        if (common != nullptr) common->RestartMenus();
        m_state = 1;
        [[fallthrough]];
    case 1:
        // Starting from the last choice keeps the entry selected when the player cancels back from
        // the game menu. The four entries are playing alone and the three opponents.
        m_cursor = m_players;
        m_cursorCount = 4;
        if (common != nullptr) {
            common->ShowPlayerMenu(1, m_cursor);
            common->ShowGameMenu(0, m_game);
            common->ShowChoiceMenu4(0, 0);
            common->ShowChoiceMenu3(0, 0);
            // The prompts stay hidden here because state 2 reads neither the cancel nor the rules
            // button; state 3 shows them again.
            common->SetMenuPromptHidden(1);
        }
        m_state = 2;
        [[fallthrough]];
    case 2:
        // Must run before Confirm, which sees the same click: a click on another entry first moves
        // the cursor there and then confirms that entry, not the old one.
        FollowClick();
        if (common != nullptr) common->ShowPlayerMenu(1, m_cursor);
        if (Confirm()) {
            play(kSoundConfirm);
            m_players = m_cursor;
            // The game menu is entered on the next Update, so the press that confirmed here is not
            // read a second time there.
            m_state = 3;
        }
        break;
    case 3:
        m_cursor = m_game;
        m_cursorCount = 3;
        if (common != nullptr) {
            common->ShowPlayerMenu(0, m_players);
            common->ShowGameMenu(1, m_cursor);
            common->ShowChoiceMenu4(0, 0);
            common->ShowChoiceMenu3(0, 0);
            common->SetMenuPromptHidden(0);
        }
        m_state = 4;
        [[fallthrough]];
    case 4:
        FollowClick();
        // The game follows the cursor before anything is confirmed, so the variants of the
        // highlighted game are already shown, with mode 1. States 5 to 8 pass mode 2 once the
        // cursor is among them.
        m_game = m_cursor;
        if (common != nullptr) {
            common->ShowChoiceMenu4(m_game == kGameZeroOne ? 1 : 0, m_zeroOneVariant);
            common->ShowChoiceMenu3(m_game == kGameCricket ? 1 : 0, m_cricketVariant);
            common->ShowGameMenu(1, m_cursor);
        }
        if (Confirm()) {
            if (m_game == kGameZeroOne) {
                play(kSoundConfirm);
                m_cursor = m_zeroOneVariant;
                // The count changes together with the cursor because the repeat code after the
                // switch still runs in this frame and wraps against it.
                m_cursorCount = 4;
                m_state = 5;
            } else if (m_game == kGameCricket) {
                play(kSoundConfirm);
                m_cursor = m_cricketVariant;
                m_cursorCount = 3;
                m_state = 7;
            } else {
                play(kSoundStart);
                // Count-up has no variant menu and starts at once, so variants left from an
                // earlier look at the other games are cleared.
                m_zeroOneVariant = m_cricketVariant = 0;
                m_state = 9;
            }
        } else if (Cancel()) {
            play(kSoundCancel);
            // Goes back to the set-up state, not to 2, because m_cursor holds a game index and
            // must be reloaded from m_players.
            m_state = 1;
        } else if (Pressed(kMenuRulesButton) != 0) {
            OpenRules(3);
        }
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        FollowClick();
        // States 5 and 6 are the "01" variants, 7 and 8 those of cricket. Choosing in one clears
        // the other, so at most one variant reaches the game non-zero.
        const bool zeroOne = m_state <= 6;
        if (zeroOne) {
            m_zeroOneVariant = m_cursor;
            m_cricketVariant = 0;
            if (common != nullptr) common->ShowChoiceMenu4(2, m_cursor);
        } else {
            m_cricketVariant = m_cursor;
            m_zeroOneVariant = 0;
            if (common != nullptr) common->ShowChoiceMenu3(2, m_cursor);
        }
        if (common != nullptr) {
            common->ShowPlayerMenu(0, m_players);
            common->ShowGameMenu(0, m_game);
        }
        if (Confirm()) {
            play(kSoundStart);
            m_state = 9;
        } else if (Cancel()) {
            play(kSoundCancel);
            m_state = 3;
        } else if (Pressed(kMenuRulesButton) != 0) {
            OpenRules(zeroOne ? 5 : 7);
        }
        break;
    }
    case 9:
        // The settings are written in the same Update that sets m_finished, and the manager tests
        // that flag on its next one, so the game finds them in place. With m_players 3 they are
        // solo 0 and opponent 2; with 0 they are solo 1 and opponent -1.
        m_finished = 1;
        if (m_owner != nullptr) {
            m_owner->m_gameType = m_game;
            m_owner->m_solo = m_players == 0 ? 1 : 0;
            m_owner->m_opponent = m_players == 0 ? -1 : m_players - 1;
            m_owner->m_zeroOneVariant = m_zeroOneVariant;
            m_owner->m_cricketVariant = m_cricketVariant;
        }
        break;
    case 10:
        // An earlier viewer is destroyed before the new one is created, as both use the same
        // action id. Opened from the game menu (return state 3), cricket shows its full set; from
        // the variant menu it shows the chosen variant's pictures.
        delete m_rules;
        m_rules = new RuleSequence(m_game, m_cricketVariant, m_returnState == 3 && m_game == kGameCricket);
        m_state = 11;
        break;
    case 11:
        if (m_rules == nullptr || !m_rules->IsRuleViewOpen() || Pressed(kMenuRulesButton) != 0 || Cancel()) {
            delete m_rules;
            m_rules = nullptr;
            // Return state 3 reloads its own cursor, but 5 and 7 do not. The cursor may have moved
            // while the pictures were opening, since state 10 still reaches the repeat code, so it
            // is restored from the stored variant.
            m_state = m_returnState;
            // The variant menus take their cursor back.
            if (m_state == 5) m_cursor = m_zeroOneVariant;
            if (m_state == 7) m_cursor = m_cricketVariant;
            return;
        }
        if (Pressed(kMenuBack) != 0) m_rules->TurnBack();
        if (Pressed(kMenuForward) != 0) m_rules->TurnForward();
        return;
    default: break;
    }
    // Repeat buttons move the cursor with wrap-around (not while the rule pictures are open).
    const PadButtonState* pad = m_owner != nullptr && m_owner->m_listener != nullptr
                                    ? m_owner->m_listener->GetInputState()
                                    : nullptr;
    if (pad == nullptr || m_finished != 0 || m_cursorCount <= 0) return;
    // Runs after the switch, so a move shows in the menu on the next Update. With four entries,
    // forward from 3 gives 0 and back from 0 gives 3; when both directions are held, forward wins.
    const uint32_t repeat = pad->GetRepeat(kMenuForward | kMenuBack, 30, 2);
    if ((repeat & kMenuForward) != 0) {
        m_cursor = m_cursor + 1 >= m_cursorCount ? 0 : m_cursor + 1;
        play(kSoundMove);
    } else if ((repeat & kMenuBack) != 0) {
        m_cursor = m_cursor - 1 < 0 ? m_cursorCount - 1 : m_cursor - 1;
        play(kSoundMove);
    }
}

void MenuSequence::Draw2D() {
    if (m_owner != nullptr && m_owner->m_commonScreen != nullptr) m_owner->m_commonScreen->DrawMenuPrompts();
}

// ---- the developer selection list

SelectSequence::SelectSequence(DartsManager* owner) : m_owner(owner) {
    if (m_owner != nullptr) m_owner->SetCameraMode(0);
}

void SelectSequence::Update() {
    const PadButtonState* pad =
        m_owner != nullptr && m_owner->m_listener != nullptr ? m_owner->m_listener->GetInputState() : nullptr;
    // A non-null pad proves that m_owner is set, which the writes at the end rely on. After a
    // choice the list takes no more input.
    if (pad == nullptr || m_finished != 0) return;
    const uint32_t repeat = pad->GetRepeat(kSelectUp | kSelectDown, 30, 2);
    // The wrap is tested before the cast, as 0 - 1 in a uint8_t would give 255; up from row 0
    // gives row 21. Up and down together cancel out.
    if ((repeat & kSelectUp) != 0) m_row = uint8_t(m_row == 0 ? kSelectRowCount - 1 : m_row - 1);
    if ((repeat & kSelectDown) != 0) m_row = uint8_t(m_row + 1 >= kSelectRowCount ? 0 : m_row + 1);
    if ((pad->pressed & (1u << (ConfirmButtonIndex & 31))) == 0) return;
    const SelectRow& row = kSelectRows[m_row < kSelectRowCount ? m_row : 0];
    m_finished = 1;
    m_next = row.next;
    m_owner->m_gameType = row.gameType;
    m_owner->m_solo = row.solo;
    m_owner->m_zeroOneVariant = row.zeroOne;
    m_owner->m_cricketVariant = row.cricket;
    // The rows name no opponent, so -1 is also written for the "VS CPU" rows, which differ from
    // the "1P" rows only in m_solo.
    m_owner->m_opponent = -1;
}

void SelectSequence::Draw2D() {
    const char* labels[kSelectRowCount];
    for (int32_t i = 0; i < kSelectRowCount; ++i) labels[i] = kSelectRows[i].label;
    DrawDebugFontList(labels, kSelectRowCount, m_row < kSelectRowCount ? m_row : 0, kSelectRowStep, kSelectTextSize);
}

}  // namespace MGDarts
