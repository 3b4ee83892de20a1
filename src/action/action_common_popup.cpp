#include "src/action/action_common_popup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "platform/os/system_allocator.h"
#include "platform/store/store.h"
#include "port/button_assignment.h"
#include "port/graphics_settings.h"
#include "src/cse/font.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/file/load_game.h"
#include "src/main/system_state.h"
#include "src/menu/pause_root.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/story/title.h"

namespace {

constexpr int32_t kPopupListenerRow = 7;
constexpr int32_t kGameModePopup = 3;
constexpr int32_t kPauseRootActionId = 104;
constexpr int32_t kOptionSwappedLayout = 24;  // option byte: the input system's button-layout flag
constexpr int32_t kOptionBindingMode = 15;    // option byte: the game mode whose bindings a reset clears
constexpr int32_t kPushFlagBlocking = 0x2;
// Where the popup's lines are drawn (layout units) and how large.
constexpr int32_t kDrawCentreX = 640;
constexpr int32_t kDrawMessageY = 330;
constexpr int32_t kDrawChoiceY = 420;
constexpr int32_t kDrawTextSize = 24;
constexpr int32_t kDrawLineStep = 40;

// The stack lives as long as the program, longer than any one game heap: its buffer comes from the C runtime,
// not from whichever heap was up when it grew.
plat::os::SystemVector<CActionCommonPopup*>& PopupStack() {
    static plat::os::SystemVector<CActionCommonPopup*> stack;
    return stack;
}

void RequestGameMode(uint32_t mode) {
    if (CActionManager* m = g_pActionManager) m->PushModeRequest(mode);
}

// Drops the entries whose action is no longer live (menu actions that are not popups leave this way).
void PruneMenuActionList() {
    MenuActionList& l = GetMenuActionList();
    int32_t kept = 0;
    for (int32_t i = 0; i < l.count; ++i) {
        if (!l.entries[i].removesItself && GetActionById(l.entries[i].id) != l.entries[i].action) continue;
        l.entries[kept++] = l.entries[i];
    }
    for (int32_t i = kept; i < l.count; ++i) l.entries[i] = MenuActionEntry{};
    l.count = kept;
}

void RemoveMenuAction(const CActionBase* action) {
    MenuActionList& l = GetMenuActionList();
    int32_t kept = 0;
    for (int32_t i = 0; i < l.count; ++i)
        if (l.entries[i].action != action) l.entries[kept++] = l.entries[i];
    for (int32_t i = kept; i < l.count; ++i) l.entries[i] = MenuActionEntry{};
    l.count = kept;
}

// The display-apply question; %i is the whole seconds left before it answers no.
constexpr char kCountdownText[] = "この設定を使用しますか？\n%i秒で前回の設定に戻ります。";

struct KindTextRow {
    int32_t kind;
    const char* text;
};
// The texts the kinds are given; kinds not listed show the popup's own message.
constexpr KindTextRow kKindTexts[] = {
    {10, "初期設定に戻しますか？"},
    {11, "初期設定に戻しますか？"},
    {12, kCountdownText},
    {14, "初期設定に戻しますか？"},
    {15, "初期設定に戻しますか？"},
    {16, "現ゲームモードでの操作の割り当てをリセットしますか？"},
    {17, "すべての操作の割り当てをリセットしますか？"},
    {23, "有効になっていない変更があります。\n変更を取り消して終了してよろしいですか？"},
    {25, "すべての操作の割り当てを取り消しますか？"},
};

// The messages of the kinds that have no fixed text (our own wording).
constexpr KindTextRow kOwnTexts[] = {
    {0, "ゲームを終了しますか？"},
    {1, "オーディオデバイスが変更されました。"},
    {2, "オーディオの出力形式が変更されました。"},
    {3, "スキップしますか？"},
    {4, "上書きしますか？"},
    {5, "削除しますか？"},
    {6, "セーブデータがありません。"},
    {7, "空きがありません。"},
    {18, "一時停止中"},
    {19, "セーブせずにタイトルへ戻りますか？"},
    {20, "セーブせずにゲームを終了しますか？"},
    {24, "コントローラーが切断されました。"},
};

const char* OwnText(int32_t kind) {
    for (const KindTextRow& k : kOwnTexts)
        if (k.kind == kind) return k.text;
    return "";
}

// Kinds whose answer goes to the options page: the title's when it is up, else the pause root's.
void ForwardOptionAnswer(int32_t kind, int32_t answer) {
    if (auto* title = dynamic_cast<CActionTitle*>(GetActionById(kTitleActionId))) {
        switch (kind) {
        case 12: title->ForwardKeepDisplay(answer); return;
        case 23: title->ForwardRevertDisplay(answer); return;
        case 11: title->ForwardDefaultGraphics(answer); return;
        case 15: title->ForwardDefaultVolumes(answer); return;
        case 14: title->ForwardDefaultSettings(answer); return;
        case 10: title->ForwardDisplayChange(answer); return;
        default: return;
        }
    }
    if (auto* root = dynamic_cast<CActionPauseRoot*>(GetActionById(kPauseRootActionId)))
        root->ForwardOptionAnswer(kind, answer);
}

// Kinds 16, 17 and 25 on yes: the layout flag from the options, then the bindings of one game mode or all.
void ResetBindings(bool all) {
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    if (keyboard == nullptr) return;
    keyboard->SetSwappedDefaults(CSystemData::GetOption(g_pSystemData, kOptionSwappedLayout));
    if (all)
        keyboard->ResetAllBindings();
    else
        keyboard->ResetContextBindings(CSystemData::GetOption(g_pSystemData, kOptionBindingMode));
}

// The pad-lost notice stays up while the pads are being set up, or while a two-player game has fewer than
// two devices.
bool PadLostNoticeHeld() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    const InputDeviceStatus* pads = g_pInputDeviceStatus;
    if (keyboard != nullptr && keyboard->m_padAssignRunning != 0) return true;
    return pads != nullptr && pads->m_twoPlayerMode != 0 && pads->m_connectedDeviceCount < 2;
}

}  // namespace

CActionCommonPopupCallback::~CActionCommonPopupCallback() {
    for (CActionCommonPopup* popup : PopupStack())
        if (popup->GetCallback() == this) popup->SetCallback(nullptr);
    MenuActionList& l = GetMenuActionList();
    for (int32_t i = 0; i < l.count; ++i)
        if (l.entries[i].data == this) l.entries[i].data = nullptr;
}

MenuActionList& GetMenuActionList() {
    static MenuActionList list;
    return list;
}

CActionBase* PushMenuAction(int32_t type, void* data, int32_t flags) {
    PruneMenuActionList();
    MenuActionList& l = GetMenuActionList();
    if (l.count >= MenuActionList::kCapacity) {
        std::fprintf(stderr, "PushMenuAction: menu list full, %d refused\n", type);
        return nullptr;
    }
    CActionBase* action = CreateAction(type, GetActionById(0));
    if (action == nullptr) return nullptr;
    if (auto* popup = dynamic_cast<CActionCommonPopup*>(action)) {
        popup->SetCallback(static_cast<CActionCommonPopupCallback*>(data));
        popup->m_pushFlags = flags;
        if ((flags & kPushFlagBlocking) != 0) g_blockingPopupFlag = 1;
    } else if (auto* base = dynamic_cast<CActionCommonPopupBase*>(action)) {
        base->SetCallback(static_cast<CActionCommonPopupCallback*>(data));
    }
    l.entries[l.count++] = MenuActionEntry{action, type, data, flags, dynamic_cast<CActionCommonPopup*>(action) != nullptr};
    return action;
}

bool IsMenuActionNotOnTop(const CActionBase* action) {
    PruneMenuActionList();
    const MenuActionList& l = GetMenuActionList();
    return l.count == 0 || l.entries[l.count - 1].action != action;
}

void CloseTopMenuAction() {
    PruneMenuActionList();
    const MenuActionList& l = GetMenuActionList();
    if (l.count == 0) return;
    if (auto* popup = dynamic_cast<CActionCommonPopupBase*>(l.entries[l.count - 1].action)) popup->RequestClose();
}

bool IsPopupOpen() { return !PopupStack().empty(); }

CActionCommonPopup* GetTopPopup() { return PopupStack().empty() ? nullptr : PopupStack().back(); }

CActionCommonPopup::CActionCommonPopup(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionCommonPopupBase(id, priority, heap, parent) {
    // The popup holds the game in the popup mode while it is open: it must itself run in that mode, or it
    // could never be answered.
    SetModeMask(GetModeMask() | (1u << kGameModePopup));
    PopupStack().push_back(this);
    m_entry.SetCapacity(kNameEntryCapacity);
}

CActionCommonPopup::~CActionCommonPopup() {
    LetGo();
    COwnedSIXAXISListener::Release(&m_listener);
    auto& stack = PopupStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    RemoveMenuAction(this);
    if ((m_pushFlags & kPushFlagBlocking) != 0) {
        // The flag stays up while another blocking popup is still open.
        bool blocking = false;
        for (const CActionCommonPopup* p : stack)
            if ((p->m_pushFlags & kPushFlagBlocking) != 0) blocking = true;
        if (!blocking) g_blockingPopupFlag = 0;
    }
}

const char* CActionCommonPopup::KindText(int32_t kind) {
    for (const KindTextRow& k : kKindTexts)
        if (k.kind == kind) return k.text;
    return nullptr;
}

bool CActionCommonPopup::IsQuestion(int32_t kind) {
    switch (kind) {
    case 0: case 3: case 4: case 5: case 10: case 11: case 12: case 14: case 15:
    case 16: case 17: case 19: case 20: case 23: case 25:
        return true;
    default:
        return false;
    }
}

void CActionCommonPopup::Open(int32_t kind, int32_t value, int32_t flags) {
    m_kind = kind;
    m_value = value;
    m_openFlags = flags;
    m_answer = kPopupNoAnswer;
    if (kind == 12) m_countdown = kPopupCountdownSeconds;
    m_state = kind == kPopupTextInputKind ? kStateTextInput : kStateShown;
    // A name entry begins with the text it holds shown and selected for replacement.
    if (kind == kPopupTextInputKind) m_entry.state = TextEntryField::kBegin;
    FormatMessage();
    COwnedSIXAXISListener::Attach(&m_listener, 0, kPopupListenerRow);
    Hold();
    // In the store's big-picture mode a text entry asks with the store's own gamepad keyboard.
    if (kind == kPopupTextInputKind && Brix::steam_big_picture_query != nullptr && Brix::steam_big_picture_query()) {
        if (plat::store::Utils* utils = plat::store::utils())
            utils->show_gamepad_text_input(0, 0, m_text[0], uint32_t(std::clamp(m_maxLength, 0, kTextInputLimit)), m_entry.text);
    }
}

void CActionCommonPopup::SetTexts(const char* first, const char* second) {
    std::snprintf(m_text[0], kTextCapacity, "%s", first != nullptr ? first : "");
    std::snprintf(m_text[1], kTextCapacity, "%s", second != nullptr ? second : "");
}

namespace {
namespace common_popup_text {

// The length of the longest prefix of text, at most `limit` bytes, that ends on a whole UTF-8 character.
size_t WholePrefix(const char* text, size_t limit) {
    size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    if (n == 0 || text[n] == '\0') return n;
    // Cut inside a character: back off to its lead byte.
    size_t cut = n;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
    return cut;
}

// Puts a text into the entry as its current and its last confirmed text.
void LoadEntry(TextEntryField& entry, const char* text, size_t n) {
    std::memset(entry.text, 0, sizeof entry.text);
    std::memcpy(entry.text, text, n);
    std::memcpy(entry.savedText, entry.text, sizeof entry.savedText);
    std::memcpy(entry.shownText, entry.text, sizeof entry.shownText);
    entry.length = entry.savedLength = int32_t(n);
}

}  // namespace common_popup_text
}  // namespace

void CActionCommonPopup::SetTextInput(char* out, int32_t maxLength) {
    m_result = out;
    m_maxLength = std::clamp(maxLength, 0, int32_t(kTextInputLimit));
    m_entry.SetCapacity(m_maxLength + 1);
    // The entry starts from the text the buffer holds, so confirming without typing keeps it.
    const size_t n = out != nullptr ? common_popup_text::WholePrefix(out, size_t(m_maxLength)) : 0;
    common_popup_text::LoadEntry(m_entry, out != nullptr ? out : "", n);
}

void CActionCommonPopup::SetEnteredText(const char* text) {
    char kept[TextEntryField::kTextSize] = {};
    size_t n = 0;
    for (const char* c = text != nullptr ? text : ""; *c != '\0' && n < size_t(m_maxLength); ++c)
        if (IsNameChar(*c)) kept[n++] = *c;
    common_popup_text::LoadEntry(m_entry, kept, n);
}

void CActionCommonPopup::FormatMessage() {
    const char* text = KindText(m_kind);
    if (text == nullptr) {
        std::snprintf(m_message, kTextCapacity, "%s", OwnText(m_kind));
        return;
    }
    if (m_kind == 12) {
        // Whole seconds left; the format's only conversion is the count.
        const int seconds = int(std::max(0.0f, m_countdown) + 0.999f);
        std::snprintf(m_message, kTextCapacity, kCountdownText, seconds);
        return;
    }
    std::snprintf(m_message, kTextCapacity, "%s", text);
}

void CActionCommonPopup::Hold() {
    if (m_holding) return;
    m_holding = true;
    RequestGameMode(kGameModePopup);
    PopupPauseFlag = 1;
}

void CActionCommonPopup::LetGo() {
    if (!m_holding) return;
    m_holding = false;
    RequestGameMode(kModePop);
    // Another popup may still hold the game.
    bool held = false;
    for (CActionCommonPopup* p : PopupStack())
        if (p != this && p->m_holding) held = true;
    if (!held) PopupPauseFlag = 0;
}

void CActionCommonPopup::Answer(int32_t answer) {
    if (m_state != kStateShown && m_state != kStateTextInput) return;
    m_answer = answer;
    if (m_kind == kPopupTextInputKind && answer == 1 && m_result != nullptr) {
        // At most the input limit's bytes, never half a character, always terminated.
        const size_t n = common_popup_text::WholePrefix(m_entry.text, size_t(m_maxLength));
        std::memcpy(m_result, m_entry.text, n);
        m_result[n] = 0;
    }
    m_state = kStateAnswered;
}

void CActionCommonPopup::RequestClose() {
    CActionCommonPopupBase::RequestClose();
    Answer(kPopupNoAnswer);
}

uint32_t CActionCommonPopup::Query(uint32_t* /*out*/) {
    return m_kind == kPopupTextInputKind && m_state == kStateTextInput ? 0u : 1u;
}

void CActionCommonPopup::Update() {
    switch (m_state) {
    case kStateShown:
    case kStateTextInput: {
        if (m_kind == 12) {
            const float step = g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 1.0f / 60.0f;
            m_countdown -= step;
            FormatMessage();
            if (m_countdown <= 0.0f) {
                Answer(0);
                return;
            }
        }
        // The store's gamepad keyboard has answered: its text is the entry.
        if (m_state == kStateTextInput && Brix::steam_big_picture_query != nullptr && Brix::steam_big_picture_query()) {
            plat::store::Utils* utils = plat::store::utils();
            char text[kTextCapacity] = {};
            if (utils != nullptr && utils->entered_gamepad_text_length() > 0 && utils->entered_gamepad_text(text, sizeof text)) {
                SetEnteredText(text);
                Answer(1);
                return;
            }
        }
        const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
        if (m_state == kStateTextInput) {
            // The entry takes the typed characters and its own confirm and cancel (keys, mouse or pad).
            if (m_entry.state == TextEntryField::kBegin || m_entry.state == TextEntryField::kEditing)
                m_entry.Update(pad);
            if (m_entry.state == TextEntryField::kConfirmed)
                Answer(1);
            else if (m_entry.state == TextEntryField::kCancelled)
                Answer(0);
            return;
        }
        if (pad == nullptr || (m_kind == 24 && PadLostNoticeHeld())) return;
        if (PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0)
            Answer(IsQuestion(m_kind) ? m_cursorYes : 1);
        else if (PadTestButtons(pad, 1u << CancelButtonIndex) != 0)
            Answer(0);
        else if (IsQuestion(m_kind) && (pad->pressed & (kPadMenuUp | kPadMenuDown)) != 0)
            m_cursorYes = m_cursorYes != 0 ? 0 : 1;
        return;
    }
    case kStateAnswered:
        // One frame answered before closing: a focus gain in these states may resume the game.
        m_state = kStateClosing;
        return;
    case kStateClosing:
        Finish();
        return;
    default:
        return;
    }
}

void DrawCentredMessage(const char* message, const char* second, const char* third) {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    const CFontDrawState saved = *font;
    font->ResetDrawState();
    font->SetSize(kDrawTextSize);
    font->m_align = kFontAlignCentreX | kFontAlignCentreY;
    font->m_x = kDrawCentreX;
    font->m_y = kDrawMessageY;
    font->DrawText(message != nullptr ? message : "");
    if (second != nullptr) {
        font->m_y = kDrawChoiceY;
        font->DrawText(second);
    }
    if (third != nullptr) {
        font->m_y = kDrawChoiceY + kDrawLineStep;
        font->DrawText(third);
    }
    static_cast<CFontDrawState&>(*font) = saved;
}

void CActionCommonPopup::Draw() {
    if (m_state != kStateShown && m_state != kStateTextInput) return;
    if (m_state == kStateTextInput) {
        // The title, the prompt and the entry so far.
        DrawCentredMessage(m_text[0], m_text[1], m_entry.shownText);
        return;
    }
    const char* second = nullptr;
    if (IsQuestion(m_kind)) second = m_cursorYes != 0 ? "> はい     いいえ" : "  はい   > いいえ";
    DrawCentredMessage(m_message[0] != 0 ? m_message : m_text[0], second);
}

void CActionCommonPopup::Finish() {
    m_state = kStateMade;
    LetGo();
    RunClosingCall();
    if (CActionCommonPopupCallback* callback = GetCallback()) {
        SetCallback(nullptr);
        callback->OnPopupResult(m_answer);
    }
    Kill();
}

void CActionCommonPopup::RunClosingCall() {
    const int32_t answer = m_answer;
    switch (m_kind) {
    case 0:
        if (auto* title = dynamic_cast<CActionTitle*>(GetActionById(kTitleActionId))) title->ConfirmQuit(answer);
        return;
    case 4: case 5: case 6: case 7:
        // The slot screen matches the answer to the popup it opened and then hears that it closed.
        if (auto* load = dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId))) load->OnPopupResult(answer);
        return;
    case 10: case 11: case 12: case 14: case 15: case 23:
        ForwardOptionAnswer(m_kind, answer);
        return;
    case 16:
        if (answer == 1) ResetBindings(false);
        return;
    case 17: case 25:
        if (answer == 1) ResetBindings(true);
        return;
    case 18:
        // Only the focus pause's own popup ends the focus pause.
        if (g_PopupShellCalls.focusPopupClosed != nullptr) g_PopupShellCalls.focusPopupClosed();
        return;
    case 19:
        // Back to the title without saving: the scenario manager starts over from the first scenario and
        // asks for the title mission.
        // The screen effects of the game left behind go first: the story state it resets would otherwise
        // start with them still switched on.
        if (answer != 1) return;
        ClearScreenEffectSwitch();
        if (g_pScenarioManager != nullptr) g_pScenarioManager->StartFromFirstScenario(kTitleMissionType);
        return;
    case 20:
        if (answer == 1 && g_PopupShellCalls.quitGame != nullptr) g_PopupShellCalls.quitGame();
        return;
    default:
        return;
    }
}

void RefreshGamepadTextInputFlag() {
    auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(kCommonPopupId));
    const bool bigPicture = Brix::steam_big_picture_query != nullptr && plat::store::utils() != nullptr &&
                            Brix::steam_big_picture_query();
    g_GamepadTextInputFlag = popup != nullptr && popup->Query(nullptr) == 0 &&
                                     popup->m_state == CActionCommonPopup::kStateTextInput && bigPicture
                                 ? 1u
                                 : 0u;
}
