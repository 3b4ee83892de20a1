// Small pieces the dojo's display windows share: placing an object at a node of another, showing one node of
// a set, printing a text at a text node, the training-menu icons and the window cues.
#pragma once

#include <cstdint>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace ft_parts {

constexpr int32_t kSoundCategory = 18;
constexpr int32_t kAnimOut = 2;
// The sprite pieces every dojo list's scroll bar is drawn from.
inline constexpr SpriteBoxPieces kScrollBarPieces{{74, 76, 75, 71, 73, 72}};

inline void Hide(CSEObj* o) {
    if (o != nullptr) o->SetHidden(1);
}
inline void Restart(CSEObj* o) {
    if (o != nullptr) o->Restart(0);
}
inline void PlayAnim(CSEObj* o, int32_t anim) {
    if (o != nullptr) o->SetAnim(anim, 0);
}
// The screen position of a node of `anchor` (0, 0 without it).
inline void NodePosition(CSEObj* anchor, uint32_t node, float* p) {
    p[0] = p[1] = 0.0f;
    if (anchor == nullptr) return;
    anchor->AttachNodePosition(node, p, 1);
    anchor->Evaluate();
}
inline void Place(CSEObj* o, CSEObj* anchor, uint32_t node) {
    if (o == nullptr || anchor == nullptr) return;
    float p[2];
    NodePosition(anchor, node, p);
    o->SetPosition(p[0], p[1]);
}
// Of `count` nodes only nodes[shown] stays visible (none for a value outside).
inline void ShowOnlyNode(CSEObj* o, const uint32_t* nodes, int32_t count, int32_t shown) {
    if (o == nullptr) return;
    for (int32_t i = 0; i < count; ++i) o->SetNodeHidden(nodes[i], i == shown ? 0 : 1);
}
// A bound text, or the built-in one when the table gave none.
inline const char* Text(const char* bound, const char* builtin) { return BoundOrBuiltIn(bound, builtin); }
// Sets the font up at a text node of `o` with a style (kFontStyleShadow, kFontStyleEdge) and, when
// given, a 2-D priority; false without the object or the font.
inline bool SetupText(CSEObj* o, uint32_t node, int32_t style = 0, float depth = -1.0f) {
    if (o == nullptr || g_pFont == nullptr) return false;
    o->SetupFontFromNode(node, 0);
    g_pFont->m_style = style;
    if (depth >= 0.0f) g_pFont->m_z = depth;
    return true;
}
// Prints a text at a text node of `o` as it is (never as a format).
inline void Print(CSEObj* o, uint32_t node, const char* text, int32_t style = 0, float depth = -1.0f) {
    if (text != nullptr && SetupText(o, node, style, depth)) g_pFont->Printf("%s", text);
}
inline void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }

}  // namespace ft_parts


class CActionFighterTrainingMain;
class CActionBase;
class CFileTexture;
namespace ft_parts {
// The main action a window is a child of (null when the window stands alone).
const CActionFighterTrainingMain* MainOf(const CActionBase* window);
// Draws a texture whole at (x, y) with the given size and sprite order, when it has a valid handle.
void DrawPortrait(const CFileTexture* texture, float x, float y, float width, float height);
}  // namespace ft_parts
