// The controls page of the options screen: for one game mode and one device, the actions of the mode with
// their key or pad button; a binding row is rebound by pressing the new key or button, and a key another
// action of the same mode used goes to that action in exchange.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_option.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace pause_option_controls {

constexpr int32_t kDeviceGamepad = 0;
constexpr int32_t kDeviceKeyboard = 1;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kWheelUp = 257, kWheelDown = 258;
constexpr int32_t kMouseButtonFirst = 259, kMouseButtonLast = 262;
constexpr int32_t kLockedPadFirst = 16, kLockedPadLast = 23;
constexpr int32_t kNoMode = 37;
// The capture popup: centred on the screen over the page, the prompt inside it.
constexpr float kPopupX = 640.0f, kPopupY = 360.0f;
constexpr uint32_t kPopupPriority = 8192;
constexpr uint32_t kPopupColour = 0xF5000000u;
constexpr float kPopupMargin = 60.0f;
constexpr int32_t kPromptSize = 18;
// The prompt while its string slot is unbound.
constexpr const char* kCapturePromptDefault = "このアクションに割り当てたいキーを押してください";

InputKeyboard* Keyboard() { return g_pInputKeyboard.load(); }

// The assignment entry of an action in a mode's list, or null.
InputBinding* FindAction(BindingTable* table, int32_t mode, int32_t action) {
    if (table == nullptr || mode < 0 || mode >= kInputContextCount) return nullptr;
    for (InputBinding& b : table->entries[mode].bindings)
        if (b.action == action) return &b;
    return nullptr;
}

// Gives the action the new value of one field (key or pad button) in the capture's mode; the first entry that
// had the value takes the action's old one. Written back only when the action has an entry.
bool SwapBindingField(BindingTable* table, int32_t mode, int32_t action, int32_t InputBinding::*field, int32_t value) {
    InputBinding* own = FindAction(table, mode, action);
    if (own == nullptr) return false;
    const int32_t old = own->*field;
    for (InputBinding& b : table->entries[mode].bindings)
        if (b.*field == value) {
            b.*field = old;
            break;
        }
    own->*field = value;
    return true;
}

// UI palette colours of the binding rows: locked, editable.
constexpr int32_t kLockedColour = 11, kEditableColour = 1;

// The name of a game mode (0-30) on the game-mode row.
const char* GameModeName(int32_t mode) {
    const char* const names[31] = {
        BindingContextAdventureText, BindingContextBattleText,     BindingContextUiText,        BindingContextDebugMenuText,
        BindingContextCurrentSectionText, BindingContextClubText,  BindingContextMassageText,   BindingContextBilliardsText,
        BindingContextKaraokeText,   BindingContextBowlingText,    BindingContextTintiroText,   BindingContextChohanText,
        BindingContextKoiKoiText,    BindingContextRouletteText,   BindingContextPokerText,     BindingContextBlackjackText,
        BindingContextCraneGameText, BindingContextQuizText,       BindingContextShogiText,     BindingContextMahjongText,
        BindingContextBattingText,   BindingContextGolfText,       BindingContextOichokabuText, BindingContextFishingText,
        BindingContextDartsText,     BindingContextShootingText,   BindingContextPachinkoText,  BindingContextSurvivalTagText,
        BindingContextChaseText,     BindingContextTableTennisText, BindingContextBaccaratText};
    return mode >= 0 && mode < 31 ? names[mode] : nullptr;
}

// The column of row 1 of string table 14 that names an action's label id.
int32_t ActionLabelColumn(int32_t label) {
    if (label >= 0 && label <= 6) return 153 + label;
    if (label == 7) return 534;
    if (label >= 8 && label <= 43) return 160 + (label - 8);
    if (label == 44) return 535;
    if (label >= 45 && label <= 72) return 196 + (label - 45);
    if (label >= 73 && label <= 74) return 350 + (label - 73);
    if (label >= 75 && label <= 172) return 224 + (label - 75);
    if (label == 173) return 538;
    if (label == 174) return 322;
    return 153;
}

// The label text of an action with its leading width tag dropped.
const char* ActionLabelText(int32_t label) {
    const char* text = GetStrTbl14Text(1, ActionLabelColumn(label));
    if (text == nullptr) return nullptr;
    for (const char* tag : {"<FontW70>", "<FontW60>"})
        if (const char* at = std::strstr(text, tag)) return at + std::strlen(tag);
    return text;
}

// The text that stands in for a binding's glyph markup in the glyph kind, or null.
const char* GetBindingGlyphOverride(int32_t mode, int32_t label, int32_t glyphKind) {
    const int32_t column = pause_option::BindingGlyphOverrideColumn(mode, label, glyphKind);
    return column >= 0 ? GetStrTbl14Text(1, column) : nullptr;
}

}  // namespace pause_option_controls

using namespace pause_option_controls;

void CPauseOption::SetBindingContext(int32_t gameMode) {
    m_bindingContext = gameMode;
    Block()[15] = uint8_t(gameMode);
    SelectBindingList();
}

void CPauseOption::BuildControlsRows() {
    // The game mode and device come from the saved system data: out-of-range bytes are brought into the
    // page's ranges before they select a list.
    uint8_t* block = Block();
    int32_t modeMax = pause_option::kControlsRows[0].max;
    if (g_pInputBindingConfig != nullptr && g_pInputBindingConfig->m_extraModes == 0) modeMax = pause_option::kGameModeMaxWithoutExtras;
    if (block[15] > modeMax) block[15] = uint8_t(modeMax);
    if (block[16] > 1) block[16] = 1;
    if (g_pInputBindingConfig != nullptr) {
        m_assignments.reset(g_pInputBindingConfig->CopyActiveTable());
        m_displayLists.reset(g_pInputBindingConfig->CopyKeyConfigRows());
    }
    m_captureAction = kInputActionNone;
    SelectBindingList();
}

void CPauseOption::SelectBindingList() {
    m_rowCount = 0;
    m_rows[m_rowCount++] = 0;
    m_rows[m_rowCount++] = 1;
    m_fixedRows = m_rowCount;
    m_scrollRows = pause_option::kVisibleSlots - m_fixedRows;
    m_scroll = 0;
    const KeyConfigEntry* entries = BindingEntries();
    m_extraRows = entries != nullptr ? int32_t(entries->rows.size()) : 0;
}

const KeyConfigEntry* CPauseOption::BindingEntries() const {
    if (m_displayLists == nullptr) return nullptr;
    const uint8_t* block = const_cast<CPauseOption*>(this)->Block();
    const int32_t device = block[16] != 0 ? 1 : 0;
    const int32_t mode = block[15];
    if (mode < 0 || mode >= kInputContextCount) return nullptr;
    return &m_displayLists->pages[device][mode];
}

const KeyConfigRow* CPauseOption::BindingRow(int32_t k) const {
    const KeyConfigEntry* entries = BindingEntries();
    if (entries == nullptr || k < 0 || size_t(k) >= entries->rows.size()) return nullptr;
    return &entries->rows[size_t(k)];
}

bool CPauseOption::IsBindingRowLocked(int32_t k) const {
    const KeyConfigRow* row = BindingRow(k);
    if (row == nullptr || row->editable == 0) return true;
    if (row->label == pause_option::kStoryLockedLabel && g_ControlsStoryLockFlag >= 0 &&
        CScenarioState::TestNamedFlag(g_ControlsStoryLockFlag, 1) != 0)
        return true;
    const uint8_t* block = const_cast<CPauseOption*>(this)->Block();
    const InputBinding* b = FindAction(m_assignments.get(), block[15], row->action);
    const int32_t key = b != nullptr ? b->key : 0;
    const int32_t pad = b != nullptr ? b->pad : 0;
    if (block[16] == kDeviceKeyboard) return key >= kMouseButtonFirst && key <= kMouseButtonLast;
    return pad >= kLockedPadFirst && pad <= kLockedPadLast;
}

void CPauseOption::StepControlsValue(int32_t up) {
    using namespace pause_option;
    const int32_t row = CursorRow();
    if (row < 0 || row > 1) return;
    if (row == 0 && m_inMinigame != 0) return;
    uint8_t* block = Block();
    const OptionRowDesc& d = kControlsRows[row];
    int32_t hi = d.max;
    if (row == 0) {
        // Without the extra modes the game-mode row stops at the arcade shooting game from its first step on.
        if (g_pInputBindingConfig != nullptr && g_pInputBindingConfig->m_extraModes == 0) m_gameModeMax = kGameModeMaxWithoutExtras;
        hi = m_gameModeMax;
    }
    InputKeyboard* keyboard = Keyboard();
    const bool survivalLocked = keyboard != nullptr && keyboard->m_survivalTagLock != 0;
    int32_t v = block[d.target];
    bool moved = false;
    do {
        if (up != 0 ? v >= hi : v <= d.min) break;
        v += up != 0 ? d.stepUp : d.stepDown;
        moved = true;
    } while (row == 0 && (IsSkippedGameMode(v) || (v == kGameModeSurvivalTag && survivalLocked)));
    if (!moved || (row == 0 && (IsSkippedGameMode(v) || (v == kGameModeSurvivalTag && survivalLocked)))) return;
    PlayCue(kCueCursor);
    block[d.target] = uint8_t(v);
    SelectBindingList();
}

void CPauseOption::StartCapture() {
    SetEditing(1);
    m_flags |= pause_option::kFlagEnterEdit;
    PlayCue(pause_option::kCueDecide);
    m_captureState = 0;
    m_captureArmed = 1;
}

bool CPauseOption::IsKeyAssignable(int32_t key) const {
    if (key == kInputKeyNone || key == kWheelUp || key == kWheelDown) return false;
    const InputKeyboard* keyboard = Keyboard();
    if (keyboard != nullptr && keyboard->IsReservedKey(key)) return false;
    return !InputKeyboard::IsKeyBlocked(key);
}

void CPauseOption::CaptureStep(const OptionInput& in) {
    InputKeyboard* keyboard = Keyboard();
    const uint8_t* block = Block();
    switch (m_captureState) {
        case 0: {
            // The confirm that started the capture is let go of first.
            if ((in.held & in.confirm) != 0 && (in.triggered & in.confirm) == 0) return;
            const KeyConfigRow* row = BindingRow(CursorRow() - m_rowCount);
            m_captureAction = row != nullptr ? row->action : kInputActionNone;
            // In two-controller mode the capture belongs to the pad that asked for it.
            m_capturePad = keyboard != nullptr && keyboard->m_twoPlayerGame != 0 ? std::max(LastInputPad(), 0) : 0;
            m_captureMode = block[15];
            if (keyboard != nullptr) keyboard->BeginCapture(m_captureMode);
            m_capturedPadButton = kInputPadButtonNone;
            m_capturedKey = kInputKeyNone;
            m_captureState = 1;
            SyncCapturePopup();
            return;
        }
        case 1: {
            if (keyboard == nullptr) {
                CancelCapture();
                return;
            }
            const bool padReleased = m_capturedPadButton != kInputPadButtonNone && keyboard->m_lastPadButton == kInputPadButtonNone;
            const bool keyReleased = m_capturedKey != kInputKeyNone && keyboard->m_capturedKey == kInputKeyNone;
            if (padReleased || keyReleased) {
                CommitCapture(m_capturedPadButton, m_capturedKey);
                return;
            }
            if (m_capturedPadButton != kInputPadButtonNone || m_capturedKey != kInputKeyNone) {
                keyboard->m_lastPadButton = kInputPadButtonNone;
                keyboard->m_capturedKey = kInputKeyNone;
            }
            const bool gamepad = block[16] == kDeviceGamepad;
            const bool got = gamepad ? keyboard->m_lastPadButton != kInputPadButtonNone : IsKeyAssignable(keyboard->m_capturedKey);
            if (got) {
                // The other player's pad is not listened to.
                if (keyboard->m_twoPlayerGame != 0 && LastInputPad() != m_capturePad) return;
                m_capturedPadButton = gamepad ? keyboard->m_lastPadButton : kInputPadButtonNone;
                m_capturedKey = gamepad ? kInputKeyNone : keyboard->m_capturedKey;
            } else if (keyboard->m_capturedKey == kEscapeKey) {
                CancelCapture();
                m_escapeHold = 1;
            }
            return;
        }
        default: m_captureArmed = 0; return;
    }
}

void CPauseOption::CommitCapture(int32_t padButton, int32_t key) {
    if (g_pInputBindingConfig != nullptr) m_assignments.reset(g_pInputBindingConfig->CopyActiveTable());
    PlayCue(pause_option::kCueDecide);
    InputKeyboard* keyboard = Keyboard();
    if (padButton != kInputPadButtonNone)
        SwapPadBinding(m_captureAction, padButton);
    else if (key != kInputKeyNone)
        SwapKeyBinding(m_captureAction, keyboard != nullptr ? keyboard->SubstituteKey(key) : key);
    m_captureState = 2;
    if (keyboard != nullptr) keyboard->EndCapture();
    m_captureAction = kInputActionNone;
    m_captureMode = kNoMode;
    SetEditing(0);
    m_flags |= pause_option::kFlagLeaveEdit;
    SyncCapturePopup();
}

void CPauseOption::CancelCapture() {
    PlayCue(pause_option::kCueCancel);
    m_captureState = 2;
    if (InputKeyboard* keyboard = Keyboard()) keyboard->EndCapture();
    m_captureAction = kInputActionNone;
    SetEditing(0);
    m_captureMode = kNoMode;
    m_flags |= pause_option::kFlagLeaveEdit;
    SyncCapturePopup();
}

int32_t CPauseOption::LastInputPad() {
    const InputKeyboard* keyboard = Keyboard();
    const InputDeviceStatus* status = g_pInputDeviceStatus;
    if (keyboard == nullptr || status == nullptr || status->m_activePadState < 0) return -1;
    for (int32_t p = 0; p < 2; ++p)
        if (keyboard->m_playerPadState[p] == status->m_activePadState) return p;
    return -1;
}

const char* CPauseOption::CapturePromptText() {
    const char* text = pause_option::Bound(PressKeyToBindText);
    return text != nullptr ? text : kCapturePromptDefault;
}

void CPauseOption::SyncCapturePopup() {
    if (m_captureState == 1) {
        if (m_capturePopup == nullptr) m_capturePopup = new CSprPopupWindow(0, 1);
    } else {
        DestroyCapturePopup();
    }
}

void CPauseOption::DestroyCapturePopup() {
    delete m_capturePopup;
    m_capturePopup = nullptr;
}

void CPauseOption::DrawCapturePopup() {
    SyncCapturePopup();
    if (m_capturePopup == nullptr || g_pFont == nullptr) return;
    const char* prompt = CapturePromptText();
    g_pFont->SetSize(kPromptSize);
    const float width = g_pFont->GetTextWidth(prompt);
    m_capturePopup->SetPosition(kPopupX, kPopupY, kPopupPriority);
    m_capturePopup->SetColor(kPopupColour);
    // The window is as wide as the prompt with a margin; its height is one line with the same margin.
    m_capturePopup->SetSize(width + kPopupMargin, float(kPromptSize) + kPopupMargin);
    m_capturePopup->Draw();
    g_pFont->m_x = int32_t(kPopupX);
    g_pFont->m_y = int32_t(kPopupY);
    g_pFont->m_z = float(kPopupPriority);
    // The prompt stands in the middle of its window.
    const int32_t align = g_pFont->m_align;
    g_pFont->m_align = kFontAlignCentreX | kFontAlignCentreY;
    if (m_inMinigame != 0)
        g_pFont->PrintfMode1("%s", prompt);
    else
        g_pFont->Printf("%s", prompt);
    g_pFont->m_align = align;
    g_pFont->ResetDrawState();
}

void CPauseOption::SwapKeyBinding(int32_t action, int32_t key) {
    if (SwapBindingField(m_assignments.get(), m_captureMode, action, &InputBinding::key, key) && g_pInputBindingConfig != nullptr)
        g_pInputBindingConfig->SaveBindings(*m_assignments);
}

void CPauseOption::SwapPadBinding(int32_t action, int32_t pad) {
    if (SwapBindingField(m_assignments.get(), m_captureMode, action, &InputBinding::pad, pad) && g_pInputBindingConfig != nullptr)
        g_pInputBindingConfig->SaveBindings(*m_assignments);
}

void CPauseOption::DrawControlsPage() {
    using namespace pause_option;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    const uint8_t* block = Block();
    // Over a minigame the labels are drawn at once, above the game's own 2-D list.
    const int32_t drawMode = m_inMinigame != 0 ? 1 : 2;
    for (int32_t slot = 0; slot < kVisibleSlots; ++slot) {
        const int32_t entry = SlotEntry(slot);
        if (entry < 0) {
            SetRowGroupHidden(slot, 1);
            continue;
        }
        if (entry < m_rowCount) {
            // The game-mode row is fixed to the running game in a minigame pause.
            const int32_t row = m_rows[entry];
            PrintAtNode(LabelNode(slot), Bound(row == 0 ? GameModeText : DeviceText), m_labelWidth, 0, kLabelPriority, drawMode);
            const char* value = row == 0 ? GameModeName(block[15]) : block[16] != 0 ? KeyboardMouseText : GamepadText;
            const uint32_t colour = row == 0 && m_inMinigame != 0 ? GetUiColor(kLockedColour) : 0;
            PrintAtNode(ValueNode(slot), Bound(value), m_valueWidth, colour, kLabelPriority);
            continue;
        }
        const int32_t k = entry - m_rowCount;
        const KeyConfigRow* row = BindingRow(k);
        if (row == nullptr) {
            SetRowGroupHidden(slot, 1);
            continue;
        }
        const bool locked = IsBindingRowLocked(k);
        const uint32_t colour = GetUiColor(locked ? kLockedColour : kEditableColour);
        PrintAtNode(LabelNode(slot), Bound(ActionLabelText(row->label)), m_labelWidth, colour, kBindingLabelPriority, drawMode);
        // The button or key as the glyph markup of the action in its mode, drawn in the glyphs of the row's
        // device; the active glyph kind comes back afterwards.
        const InputKeyboard* keyboard = Keyboard();
        const int32_t glyphKind =
            BindingGlyphKind(block[16], block[19], keyboard != nullptr ? keyboard->m_lastPadKind : kInputDeviceGamepad);
        const OptionGlyphKindScope glyphs(glyphKind);
        const char* action = g_pInputBindingConfig != nullptr ? g_pInputBindingConfig->GetActionName(row->action) : nullptr;
        if (const char* text = GetBindingGlyphOverride(block[15], row->label, glyphKind); text != nullptr && *text != '\0') {
            PrintAtNode(ValueNode(slot), text, 0.0f, 0, kBindingLabelPriority);
        } else if (action != nullptr) {
            // The button tag of the markup: "<Action:" + the input system's action name + "," + the mode's
            // name, the same names the markup resolves when it draws the glyph.
            char glyph[160];
            std::snprintf(glyph, sizeof glyph, "<Action:%s,%s>", action, g_pInputBindingConfig->GetContextName(block[15]));
            PrintAtNode(ValueNode(slot), glyph, 0.0f, 0, kBindingLabelPriority);
        }
        SetRowGroupHidden(slot, locked ? 1 : 0);
        if (slot == int32_t(m_cursor))
            if (CSEObj* frame = Part(kPartEditFrame)) frame->SetNodeHidden(4, locked ? 1 : 0);
    }
    vqd::heap_pop_category();
}
