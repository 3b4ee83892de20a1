#include "src/stage/effect_return_text.h"

#include "src/cse/font.h"
#include "src/scene/draw_node.h"

void CActionEffectReturn::CreateDrawNode() { new CDrawBase(this, nullptr, kEffectReturnPassMask, 1); }

void CActionEffectReturn::Draw() {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    // Whatever other actions left in the font's draw state must not reach this text.
    font->ResetDrawState();
    font->m_x = kEffectReturnX;
    font->m_y = kEffectReturnY;
    font->m_align = kEffectReturnAlign;
    font->SetSize(kEffectReturnSize);
    font->Printf("%s", kEffectReturnText);
}
