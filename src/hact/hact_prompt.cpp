/*
 * Plays on-screen layouts during a heat action: a general prompt, and a tutorial that waits for
 * the confirm button. Opening one only starts the load; repeated updates then carry it through its
 * states until it is held or released. Both share the layout, the state and the pause mark, which
 * records whether this object took the manager's pause, so that the pause is given back once. The
 * tutorial adds a listener and draws its own texts and button glyph over the layout.
 */
#include "src/hact/hact_prompt.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/system/debug_output.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "port/button_assignment.h"
#include "src/app_info.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/hact/hact_button_input.h"
#include "src/hact/hact_manager.h"
#include "src/input_device_manager.h"
#include "src/msg/language_index.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace hact_prompt {

constexpr uint32_t kShowFlags = 0x10;
constexpr uint32_t kShowFlagsTextured = 0x50;
// Play-state flag bits: a loaded prompt's objects are held (bit 1) until shown (bit 2).
constexpr uint32_t kObjectFlagWaiting = 1u << 1;
constexpr uint32_t kObjectFlagShown = 1u << 2;
constexpr uint32_t kTutorialLayer = 0xB000;
constexpr uint32_t kTutorialAnimFlag = 0x40;
constexpr uint32_t kTutorialRawIndex = 4;
// Node numbers in the tutorial's object 0: 18 places the button glyph, 19 and 20 the two texts.
constexpr uint32_t kTutorialGlyphNode = 18;
constexpr uint32_t kTutorialFirstTextNode = 19;
constexpr uint32_t kTutorialSecondTextNode = 20;
// 40960 equals 0xA000, so the texts and the glyph share one depth.
constexpr float kTutorialTextDepth = 40960.0f;
constexpr uint32_t kTutorialGlyphDepth = 0xA000;
constexpr float kTutorialGlyphSize = 28.0f;
// The button-prompt glyphs of the confirm and the cancel button.
constexpr int32_t kTutorialConfirmGlyph = 0;
constexpr int32_t kTutorialCancelGlyph = 1;
constexpr int32_t kTutorialWrapWidth = 1200;

bool AnyObjectPlaying(const CCSEObjAll* layout) {
    // A layout without objects counts as not playing, so its prompt ends on the first update after
    // it is shown.
    for (int32_t i = 0; i < layout->GetObjCount(); ++i)
        if (layout->GetObj(i)->IsPlaying()) return true;
    return false;
}
bool ObjectFinished(const CSEObj* o) { return o == nullptr || o->IsFinished(); }

void TakeManagerPause() {
    if (CActionHActManager* m = GetHActManager()) m->TakePause();
}
void ReleaseManagerPause() {
    if (CActionHActManager* m = GetHActManager()) m->ReleasePause();
}
bool ManagerHoldsPause() {
    const CActionHActManager* m = GetHActManager();
    return m != nullptr && m->IsPaused();
}

// The screen position of a node of a layout object (read at once).
void NodePosition(CSEObj* o, uint32_t node, float* out) {
    // Zeroed first, so that a missing object gives (0, 0) rather than unset values.
    out[0] = out[1] = 0.0f;
    if (o == nullptr) return;
    o->AttachNodePosition(node, out, 1);
    o->Evaluate();
}

// Word-wraps a text into a fixed buffer at the shared font's current size, never past the buffer.
void WrapText(char* out, size_t capacity, const char* text, int32_t width) {
    if (g_pFont != nullptr) {
        g_pFont->WordWrap(out, text != nullptr ? text : "", width, "\n", static_cast<int32_t>(capacity));
        return;
    }
    // Without the shared font the text is copied unwrapped and cut to the buffer.
    std::snprintf(out, capacity, "%s", text != nullptr ? text : "");
}

}  // namespace hact_prompt
}  // namespace

// ---- the prompt

HActCSEPlayInfo::~HActCSEPlayInfo() {
    // Not virtual dispatch here: the derived part is gone already.
    HActCSEPlayInfo::Release();
}

// The layout goes before the texture because Show may have given its first object the texture's
// handle. Both pointers become null, so calling this again does nothing.
void HActCSEPlayInfo::DestroyLayout() {
    delete layout;
    layout = nullptr;
    delete texture;
    texture = nullptr;
}

// Can be called in any state and more than once: the pause is given back only when this object
// took it, and the mark is cleared with it.
void HActCSEPlayInfo::Release() {
    if (pauseTaken != 0) {
        hact_prompt::ReleaseManagerPause();
        pauseTaken = 0;
    }
    DestroyLayout();
    state = kClosed;
    frames = 0;
    keep = 0;
    animation = 0;
}

bool HActCSEPlayInfo::LoadPromptTexture(const char* path) {
    char buffer[kHActPromptPathBytes];
    std::snprintf(buffer, sizeof buffer, "%s", path != nullptr ? path : "");
    const size_t prefix = std::strlen(kHActCommonTexturePrefix);
    if (std::strncmp(buffer, kHActCommonTexturePrefix, prefix) == 0) {
        char rest[kHActPromptPathBytes];
        // The tail is copied out first, because formatting into the buffer from its own contents
        // would overlap, which snprintf does not allow.
        std::snprintf(rest, sizeof rest, "%s", buffer + prefix);
        // The language suffix selects the folder: with a suffix of "_xx", the common prefix
        // followed by "a.dds" becomes "data/2d/tex_common_xx/a.dds".
        const int n = std::snprintf(buffer, sizeof buffer, "data/2d/tex_common%s/%s", GetLanguageSuffix(), rest);
        if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) {
            vqd::debug_print("hact: prompt texture path too long: %s\n", rest);
            return false;
        }
    }
    // An earlier loader of this record is replaced, not leaked.
    delete texture;
    texture = nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    texture = new (std::nothrow) CFileTexture(buffer, vqd::eHEAP_CATEGORY_TEMP, 0, true, 0, 0, 0, false);
    vqd::heap_pop_category();
    // Copies as many bytes as the field holds, so the field must never be larger than the local
    // buffer.
    std::memcpy(texturePath, buffer, sizeof texturePath);
    // True means only that the loader exists; Update waits for IsLoaded before the prompt leaves
    // its loading state.
    return texture != nullptr;
}

void HActCSEPlayInfo::Open(const char* layoutName, int32_t anim, uint32_t flags, const char* texturePathIn) {
    // A kept layout is replayed as it is: the layout name and texture path of this call are
    // ignored, and only the animation changes.
    const bool kept = keep != 0 && layout != nullptr;
    if (!kept && (flags & kHActPromptLoadTexture) != 0) LoadPromptTexture(texturePathIn);
    animation = anim;
    if (kept) {
        Show();
    } else {
        // A layout still open from an earlier call is replaced, not leaked.
        delete layout;
        layout = nullptr;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
        layout = new (std::nothrow) CCSEObjAll(layoutName, texture != nullptr ? 1 : 0);
        vqd::heap_pop_category();
        SetState(kLoading);
    }
    // The mark stops a replay from taking a second pause, for which Release would give back only
    // one.
    if ((flags & kHActPromptPause) != 0 && pauseTaken == 0) {
        hact_prompt::TakeManagerPause();
        pauseTaken = 1;
    }
    // A one-shot open also ends the keeping of a kept layout, so that its replay releases itself at the end.
    keep = (flags & kHActPromptOneShot) == 0 ? 1 : 0;
}

void HActCSEPlayInfo::Show() {
    if (layout == nullptr) return;
    uint32_t animFlags = hact_prompt::kShowFlags;
    if (texture != nullptr) {
        if (CSEObj* first = layout->GetObj(0)) first->SetTextureOverride(texture->texture);
        animFlags = hact_prompt::kShowFlagsTextured;
    }
    for (int32_t i = 0; i < layout->GetObjCount(); ++i) {
        CSEObj* o = layout->GetObj(i);
        o->SetAnim(animation, animFlags);
        // Swaps the waiting bit for the shown bit and keeps the others: 0x12 becomes 0x14.
        o->m_flags = (o->m_flags & ~hact_prompt::kObjectFlagWaiting) | hact_prompt::kObjectFlagShown;
        o->SetHidden(0);
    }
    SetState(kPlaying);
}

void HActCSEPlayInfo::Update() {
    ++frames;
    switch (state) {
    case kLoading:
        if (layout == nullptr) return;
        // Setup is polled once per update until it returns 1. The IsBuilt test comes first, so a
        // layout that is ready but still waits for its texture is not set up again.
        if (!layout->IsBuilt() && layout->Setup(1) != 1) return;
        if (texture != nullptr && !texture->IsLoaded()) return;
        // Everything stays hidden until the next update, when Show sets the animation and the
        // flags before unhiding each object.
        for (int32_t i = 0; i < layout->GetObjCount(); ++i) {
            layout->GetObj(i)->m_flags |= hact_prompt::kObjectFlagWaiting;
            layout->GetObj(i)->SetHidden(1);
        }
        SetState(kLoaded);
        return;
    case kLoaded:
        Show();
        return;
    case kPlaying:
        if (!hact_prompt::AnyObjectPlaying(layout)) {
            // A kept prompt holds its loaded layout for a later Open but gives the pause back now,
            // so the game does not stay paused behind a finished animation. One that is not kept
            // frees everything.
            if (keep != 0) {
                SetState(kHeld);
                if (pauseTaken != 0) {
                    hact_prompt::ReleaseManagerPause();
                    pauseTaken = 0;
                }
            } else {
                Release();
            }
            return;
        }
        // Ends a prompt whose animation never finishes; this releases even a kept one, along with
        // its pause.
        if (frames > kHActPromptTimeoutFrames) Release();
        return;
    default:
        return;
    }
}

void HActCSEPlayInfo::SetPause(int32_t on) {
    // Reduced to 0 or 1 so that it compares with the mark: a second call with 5 after one with 1
    // changes nothing.
    const int32_t want = on != 0 ? 1 : 0;
    if (want == pauseTaken) return;
    if (want != 0) hact_prompt::TakeManagerPause();
    else hact_prompt::ReleaseManagerPause();
    pauseTaken = want;
}

// ---- the tutorial

HActCSETutorial::~HActCSETutorial() { HActCSETutorial::Release(); }

// Drops what the tutorial adds, then lets the base free the layout and the pause. The base
// destructor runs the base release once more, which finds nothing left to free.
void HActCSETutorial::Release() {
    delete listener;
    listener = nullptr;
    firstText = secondText = nullptr;
    HActCSEPlayInfo::Release();
}

void HActCSETutorial::RequestTutorial(const char* first, const char* second) {
    // A second request replaces the first: its layout and listener are released, not leaked (the pause it
    // took is given back and taken again below).
    if (layout != nullptr || listener != nullptr) Release();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    layout = new (std::nothrow) CCSEObjAll(kHActTutorialLayout, 1);
    auto* l = new (std::nothrow) CSIXAXISListener();
    vqd::heap_pop_category();
    SetState(kLoading);
    if (l != nullptr) {
        l->m_claim.axes = 0xFF;
        CActInputDeviceManager::AttachListener(0, l, 7);
    }
    listener = l;
    // Only the pointers are kept and Draw reads them each time, so the caller's texts must stay
    // valid until the tutorial is released.
    firstText = first;
    secondText = second;
    // When the manager is already paused, no pause is taken and the mark stays 0, so closing the
    // tutorial leaves that other pause in place.
    if (!hact_prompt::ManagerHoldsPause() && pauseTaken == 0) {
        hact_prompt::TakeManagerPause();
        pauseTaken = 1;
    }
}

void HActCSETutorial::Update() {
    ++frames;
    CSEObj* o0 = layout != nullptr ? layout->GetObj(0) : nullptr;
    CSEObj* o1 = layout != nullptr ? layout->GetObj(1) : nullptr;
    switch (state) {
    case kLoading: {
        if (layout == nullptr) return;
        if (layout->Setup(1) != 1) return;
        // The pointers read at the top predate Setup, so both are read again before use.
        o0 = layout->GetObj(0);
        o1 = layout->GetObj(1);
        if (o0 != nullptr) o0->Restart(1);
        if (o1 != nullptr) o1->Restart(1);
        for (int32_t i = 0; i < layout->GetObjCount(); ++i) {
            layout->GetObj(i)->SetTextureOverride(CseGetCommonTextureId());
            layout->GetObj(i)->m_priority = static_cast<uint16_t>(hact_prompt::kTutorialLayer);
        }
        if (o0 != nullptr) o0->SetAnim(0, hact_prompt::kTutorialAnimFlag);
        if (o1 != nullptr) o1->SetAnim(0, hact_prompt::kTutorialAnimFlag);
        float at[2];
        // Object 1 moves to the glyph node of object 0 and keeps its own scale. The position is
        // read after object 0 got its animation, so it matches the pose being shown.
        hact_prompt::NodePosition(o0, hact_prompt::kTutorialGlyphNode, at);
        if (o1 != nullptr) {
            o1->SetTransform(at[0], at[1], o1->m_scaleX, o1->m_scaleY);
            o1->ApplyTransform();
        }
        SetState(kLoaded);
        return;
    }
    case kLoaded:
        Show();
        return;
    case kPlaying: {
        const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
        // The index becomes a shift count, so values outside 0 to 31 fall back to 1; index 1 gives
        // the mask 0x2.
        const int32_t index = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 1;
        if (PadTestButtons(pad, 1u << index) == 0) return;
        if (o1 != nullptr) o1->SetAnim(2, hact_prompt::kTutorialRawIndex);
        HActPlayCue(kHActCueTutorialConfirm);
        SetState(kHeld);
        return;
    }
    case kHeld:
        // Closing takes two steps: object 1 first finishes its confirm animation, then both
        // objects start their closing ones, and object 1 again decides when to release. A missing
        // object 1 counts as finished, so the tutorial cannot stall here.
        if (!hact_prompt::ObjectFinished(o1)) return;
        if (o0 != nullptr) o0->SetAnim(2, hact_prompt::kTutorialRawIndex);
        if (o1 != nullptr) o1->SetAnim(3, hact_prompt::kTutorialRawIndex);
        SetState(kClosing);
        return;
    case kClosing:
        if (hact_prompt::ObjectFinished(o1)) Release();
        return;
    default:
        return;
    }
}

void HActCSETutorial::Draw() {
    // The texts and the glyph appear only between the opening and the closing animation.
    if ((state != kPlaying && state != kHeld) || layout == nullptr || g_pFont == nullptr) return;
    CSEObj* o0 = layout->GetObj(0);
    if (o0 == nullptr) return;
    g_pFont->m_z = hact_prompt::kTutorialTextDepth;
    o0->SetupFontFromNode(hact_prompt::kTutorialFirstTextNode, 0);
    g_pFont->Printf("%s", firstText != nullptr ? firstText : "");
    const char* second = secondText != nullptr ? secondText : "";
    // Declared outside the branch because the second text may point into it until the last Printf.
    char wrapped[kHActTutorialWrapBytes];
    if (GetLanguageIndex() == 3) {
        hact_prompt::WrapText(wrapped, sizeof wrapped, second, hact_prompt::kTutorialWrapWidth);
        second = wrapped;
    }
    g_pFont->m_z = hact_prompt::kTutorialTextDepth;
    o0->SetupFontFromNode(hact_prompt::kTutorialSecondTextNode, 0);
    g_pFont->Printf("%s", second);
    float at[2];
    hact_prompt::NodePosition(o0, hact_prompt::kTutorialGlyphNode, at);
    CSprite glyph;
    glyph.SetPosition(at[0], at[1], hact_prompt::kTutorialGlyphDepth);
    glyph.SetSize(hact_prompt::kTutorialGlyphSize, hact_prompt::kTutorialGlyphSize);
    // The glyph of the confirm button, or of the cancel button when the two are swapped.
    const bool swapped = !IsAppInfoMissing() && IsConfirmButtonSwapped();
    // Without application info the buttons count as not swapped, which gives the confirm glyph.
    glyph.SetGlyph(swapped ? hact_prompt::kTutorialCancelGlyph : hact_prompt::kTutorialConfirmGlyph);
    glyph.Draw();
}
