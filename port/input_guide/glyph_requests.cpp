/*
 * Resolves prompt codes to a device kind and code pair, then asks the texture holder for the
 * matching glyph. Mapped codes pass through a button map and share the pad-button path, while
 * actions ask the keyboard service for their binding directly. The public requests reset the
 * rectangle before anything can fail, so an early false still leaves the whole-texture cell. The
 * service and the holder are globals read on each call, and a null in either gives false.
 */
#include "port/input_guide/glyph_requests.h"

#include "engine/input/input_keyboard.h"
#include "port/input_guide/glyph_table.h"
#include "port/input_guide/glyph_texture_holder.h"

namespace {
namespace glyph_requests {

constexpr uint32_t kActionDirectInputStick = 181;
constexpr uint32_t kDirectInputStickButton = 35;

// The glyph of a logical pad button as the active device shows it: its bound key on the keyboard, else
// the pad button the player put its action on.
bool LookupPadButton(int32_t button, uint32_t* texture, float* u, float* v, float* du, float* dv, int32_t* size,
                     int32_t context) {
    // The rectangle is not reset here, so a caller must clear it before calling, or a missing
    // service would leave its old values.
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    BGuideTextureHolder* holder = g_pGuideTextureHolder;
    if (keyboard == nullptr || holder == nullptr) return false;
    InputGlyphCode resolved;
    keyboard->ResolvePadButton(&resolved, button, context);
    const uint32_t kind = static_cast<uint32_t>(resolved.device);
    // The resolved record has separate fields for key and pad button, and the device decides which
    // one goes into the glyph key.
    const int32_t code = kind == kInputDeviceKeyboardMouse ? resolved.key : resolved.pad;
    return holder->LookupGlyph(GlyphKey{kind, static_cast<uint32_t>(code)}, texture, u, v, du, dv, size);
}

bool LookupMapped(const GlyphButtonMap* map, uint32_t code, uint32_t* texture, float* u, float* v, float* du,
                  float* dv, int32_t* size, int32_t context) {
    input_guide::ClearGlyphCell(u, v, du, dv);
    if (map == nullptr) return false;
    const auto it = map->find(static_cast<int32_t>(code));
    if (it == map->end()) return false;
    return LookupPadButton(it->second, texture, u, v, du, dv, size, context);
}

}  // namespace glyph_requests
}  // namespace

bool FindSignGlyphCell(uint32_t sign, uint32_t* texture, float* u, float* v, float* du, float* dv, int32_t* size,
                       int32_t context) {
    return glyph_requests::LookupMapped(g_pSignButtonMap, sign, texture, u, v, du, dv, size, context);
}

bool FindGlyphCell(uint32_t button, uint32_t* texture, float* u, float* v, float* du, float* dv, int32_t* size,
                   int32_t context) {
    return glyph_requests::LookupMapped(g_pGlyphButtonMap, button, texture, u, v, du, dv, size, context);
}

bool FindPadButtonGlyphCell(uint32_t button, uint32_t* texture, float* u, float* v, float* du, float* dv,
                            int32_t* size) {
    // No map is consulted, so the clearing that LookupMapped does for the other requests has to be
    // done here.
    input_guide::ClearGlyphCell(u, v, du, dv);
    return glyph_requests::LookupPadButton(static_cast<int32_t>(button), texture, u, v, du, dv, size,
                                           kInputContextCurrent);
}

bool FindActionGlyphCell(uint32_t action, uint32_t* texture, float* u, float* v, float* du, float* dv, int32_t* size,
                         int32_t context) {
    using namespace glyph_requests;
    input_guide::ClearGlyphCell(u, v, du, dv);
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    BGuideTextureHolder* holder = g_pGuideTextureHolder;
    if (keyboard == nullptr || holder == nullptr) return false;
    const int32_t active = keyboard->GetActiveDevice();
    GlyphKey key{static_cast<uint32_t>(active), 0};
    // This action skips the binding lookup: with keyboard and mouse active the key becomes the
    // joystick kind with code 35, and any other device keeps its own kind with the same code.
    if (action == kActionDirectInputStick) {
        // The stick press has a glyph of its own on the DirectInput pad, which the keyboard shows too.
        key.kind = active == kInputDeviceKeyboardMouse ? static_cast<uint32_t>(kInputDeviceJoystick) : key.kind;
        key.code = kDirectInputStickButton;
    } else {
        const int32_t a = static_cast<int32_t>(action);
        // The code must come from the same device reading as key.kind, since a key number paired
        // with a pad kind would name a different glyph.
        key.code = static_cast<uint32_t>(active == kInputDeviceKeyboardMouse ? keyboard->GetKeyForAction(a, context)
                                                                              : keyboard->GetPadButtonForAction(a, context));
    }
    return holder->LookupGlyph(key, texture, u, v, du, dv, size);
}
