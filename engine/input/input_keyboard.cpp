/*
 * Turns keys and pad buttons into game actions and back, through a default, a swapped-default and
 * an active binding table that each InputKeyboard owns as private copies. A lookup first picks one
 * context's list, applying the override and the current context, and then takes the first matching
 * binding. Prompt and remap queries chain two such lookups, using the default table to give a
 * logical button its meaning and the active table to find what the player has bound to it. Layout
 * substitution is a separate last step. Edits made in the binding configuration show up here only
 * after the active copy is fetched again.
 */
#include "engine/input/input_keyboard.h"

#include "engine/input/input_mouse.h"
#include "platform/window/input.h"

std::atomic<InputKeyboard*> g_pInputKeyboard{nullptr};

namespace {
namespace input_keyboard {

// Differs from kBlocked in holding 0x1B: that key counts as reserved, yet IsKeyDown still reads
// it.
constexpr int32_t kReserved[kInputReservedKeyCount] = {0x2C, 0x0C, 0x5C, 0x5B, 0x10, 0x11, 0x12, 0xA4, 0x1B, 0xE2};
constexpr int32_t kBlocked[kInputBlockedKeyCount] = {0x2C, 0x0C, 0x5C, 0x5B, 0x10, 0x11, 0x12, 0xA4, 0xE2, 0xF0,
                                                     0xEB, 0xF3, 0xF4, 0xFF, 0xC1, 0xF2, 0x1C, 0x13, 0x1D};
// (logical button, key), in lookup order.
constexpr InputKeyPair kDefaultKeys[kInputDefaultKeyCount] = {
    {1, 0x4B},  {0, 0x4D},  {2, 0x4A},  {3, 0x49},  {16, 0x57}, {17, 0x53}, {18, 0x41}, {19, 0x44},
    {20, 0x68}, {21, 0x62}, {22, 0x64}, {23, 0x66}, {12, 0x26}, {13, 0x28}, {14, 0x25}, {15, 0x27},
    {8, 0x0D},  {9, 0x08},  {7, 0x23},  {5, 0x24},  {11, 0x22}, {6, 0x2E},  {4, 0x2D},  {10, 0x21},
};
constexpr InputKeyPair kFrenchBelgian[] = {{'W', 'Z'}, {'Z', 'W'}, {'A', 'Q'},   {'Q', 'A'},
                                           {'Z', 'W'}, {'W', 'Z'}, {'M', 0xBA}, {0xBA, 'M'}};
constexpr InputKeyPair kGerman[] = {{'Z', 'Y'}};
constexpr InputKeyPair kUnitedKingdom[] = {{0xDF, 0xC0}, {0xC0, 0xDF}};

struct PairList {
    const InputKeyPair* pairs;
    int32_t count;
};

// Kinds 1 and 4 share one list. A kind without substitutions gets a null list with count 0, so the
// callers' loops do not run and the key comes back unchanged.
PairList SubstitutionsOf(int32_t layout) {
    switch (layout) {
        case 1:
        case 4: return {kFrenchBelgian, static_cast<int32_t>(std::size(kFrenchBelgian))};
        case 2: return {kGerman, 1};
        case 3: return {kUnitedKingdom, 2};
        default: return {nullptr, 0};
    }
}

bool InRange(int32_t key, int32_t low, int32_t high) { return key >= low && key <= high; }

// The frame's mouse input behind a pseudo key, or -1 when the key is no pseudo key.
int32_t PseudoKeyDown(int32_t key) {
    // Three results matter here: -1 sends IsKeyDown on to the real keyboard, while 0 and 1 are
    // final answers. Without a mouse object a pseudo key is therefore up, not unknown.
    if (key < kKeyWheelUp || key > kKeyMouseRight) return -1;
    const InputMouse* mouse = g_pInputMouse.load();
    if (mouse == nullptr) return 0;
    switch (key) {
        case kKeyWheelUp: return mouse->WheelUp() != 0.0f;
        case kKeyWheelDown: return mouse->WheelDown() != 0.0f;
        // The four movement keys map to indices 0 to 3, for example 261 - 259 = 2 for
        // kKeyMouseLeft.
        default: return mouse->Movement(key - kKeyMouseUp) != 0.0f;
    }
}

}  // namespace input_keyboard
}  // namespace

InputKeyboard::InputKeyboard(int32_t argument) : m_argument(argument) {
    using namespace input_keyboard;
    for (int32_t i = 0; i < kInputReservedKeyCount; ++i) m_reservedKeys[i] = kReserved[i];
    for (int32_t i = 0; i < kInputBlockedKeyCount; ++i) m_blockedKeys[i] = kBlocked[i];
    for (int32_t i = 0; i < kInputDefaultKeyCount; ++i) m_defaultKeys[i] = kDefaultKeys[i];
    const InputBindingConfig* config = g_pInputBindingConfig;
    // Without a configuration, fresh tables stand in, because the lookups dereference these three
    // pointers without a null check. The copies belong to this object and the destructor deletes
    // them.
    m_defaultCopy = config != nullptr ? config->CopyDefaultTable() : new BindingTable();
    m_swappedCopy = config != nullptr ? config->CopySwappedDefaultTable() : new BindingTable();
    m_activeCopy = config != nullptr ? config->CopyActiveTable() : new BindingTable();
    SetLayout(plat::window::get_keyboard_layout(0));
}

InputKeyboard::~InputKeyboard() {
    delete m_defaultCopy;
    delete m_swappedCopy;
    delete m_activeCopy;
}

// ---- device kind and contexts

void InputKeyboard::SetActiveDevice(int32_t kind) {
    // Only kinds 3 to 6 are remembered as the last pad, so switching to keyboard and mouse keeps
    // the pad kind that was used before.
    m_activeDevice = kind;
    if (kind >= kInputDeviceGamepad && kind <= kInputDeviceStoreTyped) m_lastPadKind = kind;
}

int32_t InputKeyboard::GetActiveDevice() const {
    // The forced glyph replaces only kinds above 1, and only with automatic glyphs off; keyboard
    // and mouse is always reported as it is.
    if (m_automaticGlyph != 0 || m_activeDevice <= kInputDeviceKeyboardMouse) return m_activeDevice;
    return m_forcedGlyph;
}

void InputKeyboard::SetContext(int32_t context) {
    // Setting the same context again must return early, or m_previousContext would be overwritten
    // with the current one and the way back lost.
    if (m_contextSwitchAllowed == 0 || context == m_context) return;
    m_previousContext = m_context;
    m_context = context;
}

void InputKeyboard::BeginPadAssign(int32_t player) {
    if (player < 0 || player > 1) return;
    m_assigningPlayer = player;
    m_playerPadState[player] = -1;
    m_playerDeviceKind[player] = kInputDeviceNone;
    m_padAssignRunning = 1;
}

void InputKeyboard::EndPadAssign() {
    m_assigningPlayer = -1;
    m_padAssignRunning = 0;
}

void InputKeyboard::BeginCapture(int32_t argument) {
    // Earlier results are cleared so that a key or button left from a previous capture is not
    // taken for the new one. While the mode is set, RemapPadButton passes buttons through
    // unmapped.
    m_captureMode = 1;
    m_capturedKey = kInputKeyNone;
    m_lastPadButton = kInputPadButtonNone;
    m_captureArgument = argument;
}

void InputKeyboard::EndCapture() {
    m_captureMode = 0;
    m_capturedKey = kInputKeyNone;
    m_lastPadButton = kInputPadButtonNone;
    m_captureArgument = 0;
}

void InputKeyboard::SetLayout(uintptr_t layout) {
    // Only the upper word of the handle decides. 0x08090809 gives 0x0809 and kind 3, whereas
    // 0x04090409 matches no test and stays 0; kind 1 needs only the low byte 0x0C, so 0x040C and
    // 0x080C both qualify.
    const uint32_t high = static_cast<uint32_t>(layout >> 16) & 0xFFFF;
    int32_t kind = 0;
    if ((high & 0xFF) == 0x0C) kind = 1;
    else if (high == 0x0813 || high == 0xF01E) kind = 4;
    else if ((high & 0xFF) == 0x07) kind = 2;
    else if (high == 0x0809) kind = 3;
    m_layoutKind.store(kind, std::memory_order_relaxed);
}

// ---- keys

bool InputKeyboard::IsKeyBlocked(int32_t key) {
    using namespace input_keyboard;
    // The bounds are inclusive, and all lie below the pseudo keys at 257 to 262, which therefore
    // pass this test.
    if (InRange(key, 166, 183) || InRange(key, 193, 215) || InRange(key, 246, 254)) return true;
    for (int32_t blocked : kBlocked)
        if (key == blocked) return true;
    return false;
}

bool InputKeyboard::IsKeyDown(int32_t key) const {
    if (IsKeyBlocked(key)) return false;
    const int32_t pseudo = input_keyboard::PseudoKeyDown(key);
    if (pseudo >= 0) return pseudo != 0;
    if (key <= 0 || key > 255) return false;
    // Bit 0x8000 means the key is down at this moment; the low bit, which reports an earlier
    // press, is masked off.
    return (plat::window::get_async_key_state(static_cast<uint32_t>(key)) & 0x8000) != 0;
}

bool InputKeyboard::IsReservedKey(int32_t key) const {
    for (int32_t reserved : m_reservedKeys)
        if (key == reserved) return true;
    return false;
}

int32_t InputKeyboard::SubstituteKey(int32_t key) const {
    const input_keyboard::PairList list = input_keyboard::SubstitutionsOf(GetLayoutKind());
    // One step only, never chained: with layout kind 1, 'W' becomes 'Z' and is not turned back by
    // the pair for 'Z'.
    for (int32_t i = 0; i < list.count; ++i)
        if (list.pairs[i].from == key) return list.pairs[i].to;
    return key;
}

int32_t InputKeyboard::UnsubstituteKey(int32_t key) const {
    const input_keyboard::PairList list = input_keyboard::SubstitutionsOf(GetLayoutKind());
    for (int32_t i = 0; i < list.count; ++i)
        if (list.pairs[i].to == key) return list.pairs[i].from;
    return key;
}

int32_t InputKeyboard::DefaultKeyOf(int32_t button) const {
    // Each button from 0 to 23 and each key occurs once in the table, so DefaultButtonOf is the
    // exact inverse: button 8 gives 0x0D, and 0x0D gives 8.
    for (const InputKeyPair& p : m_defaultKeys)
        if (p.from == button) return p.to;
    return kInputKeyNone;
}

int32_t InputKeyboard::DefaultButtonOf(int32_t key) const {
    for (const InputKeyPair& p : m_defaultKeys)
        if (p.to == key) return p.from;
    return -1;
}

// ---- lookups

const ContextBindings* InputKeyboard::ListFor(int32_t context, bool honourOverride) const {
    // The override wins even over a context the caller named explicitly. The value 2 means no
    // override, so context 2 cannot be forced this way.
    if (honourOverride && m_contextOverride != kInputNoOverride) context = m_contextOverride;
    if (context == kInputContextCurrent) context = m_context;
    if (context < 0 || context >= kInputContextCount) return nullptr;
    // The UI context reads the default tables, so the player's own bindings do not affect it. The
    // returned pointer leads into an owned table and must not be kept across RefreshActiveTable,
    // which deletes the active one.
    if (context == kInputContextUI) return &(m_swappedDefaults != 0 ? m_swappedCopy : m_defaultCopy)->entries[context];
    return &m_activeCopy->entries[context];
}

// Ignores both the override and the swapped defaults: this list is the fixed reference that gives
// logical buttons their meaning.
const ContextBindings* InputKeyboard::StandardListFor(int32_t context) const {
    if (context == kInputContextCurrent) context = m_context;
    if (context < 0 || context >= kInputContextCount) return nullptr;
    return &m_defaultCopy->entries[context];
}

int32_t InputKeyboard::PadToAction(int32_t pad, int32_t context) const {
    if (const ContextBindings* list = ListFor(context, true))
        for (const InputBinding& b : list->bindings)
            if (b.pad == pad) return b.action;
    return kInputActionNone;
}

int32_t InputKeyboard::ActionToPad(int32_t action, int32_t context) const {
    if (const ContextBindings* list = ListFor(context, true))
        for (const InputBinding& b : list->bindings)
            if (b.action == action) return b.pad;
    return kInputPadButtonNone;
}

int32_t InputKeyboard::ActionToKey(int32_t action, int32_t context) const {
    if (const ContextBindings* list = ListFor(context, true))
        for (const InputBinding& b : list->bindings)
            if (b.action == action) return b.key;
    return kInputKeyNone;
}

bool InputKeyboard::ContextHasKey(int32_t key, int32_t context) const {
    // The override is left out, so the answer concerns the context that was asked about.
    if (const ContextBindings* list = ListFor(context, false))
        for (const InputBinding& b : list->bindings)
            if (b.key == key) return true;
    return false;
}

int32_t InputKeyboard::DefaultPadToAction(int32_t pad, int32_t context) const {
    // Tests the raw m_activeDevice, not GetActiveDevice, so a forced glyph has no influence on the
    // exchange of 8 and 9.
    if (m_startSelectExchange != 0 && m_activeDevice == kInputDeviceKeyboardMouse) {
        if (pad == 8) pad = 9;
        else if (pad == 9) pad = 8;
    }
    if (const ContextBindings* list = StandardListFor(context))
        for (const InputBinding& b : list->bindings)
            if (b.pad == pad) return b.action;
    return kInputActionNone;
}

int32_t InputKeyboard::RemapPadButton(int32_t pad, int32_t context) const {
    // Both states need the button that was physically pressed, so no mapping is applied.
    if (m_context == kInputContextPressAnyButton || m_captureMode != 0) return pad;
    // Goes from pressed button to action in the active bindings, then to that action's default
    // button. If an action with default button 0 has been rebound to button 2, pressing 2 yields
    // 0.
    const int32_t action = PadToAction(pad, context);
    // StandardListFor does not know the override, so it is applied here to match what PadToAction
    // did.
    const int32_t standardContext = m_contextOverride != kInputNoOverride ? m_contextOverride : m_context;
    if (const ContextBindings* list = StandardListFor(standardContext))
        for (const InputBinding& b : list->bindings)
            if (b.action == action) return b.pad;
    return kInputPadButtonNone;
}

void InputKeyboard::GetGlyphCode(InputGlyphCode* result, int32_t button, int32_t context) const {
    result->key = kInputKeyNone;
    result->device = GetActiveDevice();
    if (context == kInputContextPressAnyButton ||
        (context == kInputContextCurrent && m_context == kInputContextPressAnyButton)) {
        // The glyph holder substitutes the key for the layout; doing it here too would undo it.
        result->key = DefaultKeyOf(button);
        result->pad = button;
        return;
    }
    if (result->device == kInputDeviceKeyboardMouse) {
        // The button's default action is looked up first, then the key now bound to it; an action
        // without a key falls back to the button's default key. This path leaves result->pad
        // untouched.
        result->key = ActionToKey(DefaultPadToAction(button, context), context);
        if (result->key == kInputKeyNone) result->key = DefaultKeyOf(button);
        return;
    }
    const int32_t pad = ActionToPad(DefaultPadToAction(button, context), context);
    result->pad = pad != kInputPadButtonNone ? pad : button;
}

int32_t InputKeyboard::EmulationKeyFor(int32_t key, int32_t context) const {
    int32_t button = DefaultButtonOf(key);
    // A key-definition key that no logical button has by default is read as it is.
    if (button < 0) return key;
    // The exchange is done here because the loop below reads the standard list directly. With it
    // on, key 0x0D gives button 8, which becomes 9 before its action is sought.
    if (m_startSelectExchange != 0 && m_activeDevice == kInputDeviceKeyboardMouse) {
        if (button == 8) button = 9;
        else if (button == 9) button = 8;
    }
    int32_t action = kInputActionNone;
    if (const ContextBindings* list = StandardListFor(context))
        for (const InputBinding& b : list->bindings)
            if (b.pad == button) {
                action = b.action;
                break;
            }
    // The action comes from the context passed in, but its key from the current or overriding one.
    // If nothing is found, kInputKeyNone is in no substitution pair and is returned unchanged.
    return SubstituteKey(ActionToKey(action, kInputContextCurrent));
}

// ---- maintenance

void InputKeyboard::RefreshActiveTable() {
    if (g_pInputBindingConfig == nullptr) return;
    // The new copy is fetched before the old one is deleted, so m_activeCopy is not left dangling
    // during the call.
    BindingTable* fresh = g_pInputBindingConfig->CopyActiveTable();
    delete m_activeCopy;
    m_activeCopy = fresh;
}

void InputKeyboard::ResetContextBindings(int32_t context) {
    if (context == kInputContextCurrent) context = m_context;
    if (context < 0 || context >= kInputContextCount) return;
    const BindingTable* defaults = m_swappedDefaults != 0 ? m_swappedCopy : m_defaultCopy;
    // Only the bindings of this one context are replaced. This happens before the null check, so
    // the reset takes effect in memory even without a configuration to save to.
    m_activeCopy->entries[context].bindings = defaults->entries[context].bindings;
    InputBindingConfig* config = g_pInputBindingConfig;
    if (config == nullptr) return;
    if (m_swappedDefaults != 0) config->WriteContextSwappedDefaults(context);
    else config->WriteContextDefaults(context);
    // Saving takes the whole table, not just the reset context. The local copy stays valid even if
    // m_activeCopy is replaced during the call.
    const BindingTable copy = *m_activeCopy;
    config->SaveBindings(copy);
}

void InputKeyboard::ResetAllBindings() {
    InputBindingConfig* config = g_pInputBindingConfig;
    if (config == nullptr) return;
    // Changes the configuration only; m_activeCopy is not touched here, so lookups follow the
    // reset once RefreshActiveTable has run.
    if (m_swappedDefaults != 0) config->ResetToSwappedDefaults();
    else config->ResetToDefaults();
}
