// Where a layout's text nodes meet the shared font: a node's evaluated state becomes the font's draw state.
#include <cmath>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"

float CSEObj::SetupFontFromNode(uint32_t node, int32_t colourFlag) {
    Evaluate();
    const int32_t i = m_record != nullptr ? m_record->FindNode((node >> 8) & 0xFF, node & 0xFF) : -1;
    if (i < 0 || static_cast<size_t>(i) >= Nodes().size() || g_pFont == nullptr) return 0.0f;
    const CsbNode& n = m_record->nodes[i];
    const CSENodeState& s = Nodes()[static_cast<size_t>(i)];
    CFont& font = *g_pFont;
    const float priority = font.m_z;  // the caller's
    font.ResetDrawState();
    font.m_z = priority;
    font.m_x = static_cast<int32_t>(std::lround(s.x));
    font.m_y = static_cast<int32_t>(std::lround(s.y));
    font.m_align = n.anchor;
    const uint32_t alpha = s.alpha;
    if (colourFlag != 0) {
        font.m_colour = alpha << 24 | uint32_t{s.red} << 16 | uint32_t{s.green} << 8 | s.blue;
    } else {
        const uint32_t palette = GetUiColor(n.paletteColour);
        font.m_colour = (palette & 0x00FFFFFFu) | ((palette >> 24) * alpha / 255u) << 24;
    }
    const int32_t size = static_cast<int32_t>(std::lround(n.textSize));
    font.SetSize(size);
    font.m_alpha = -1;  // the colour word carries the alpha
    font.m_scaleX = s.scaleX;
    font.m_scaleY = s.scaleY;
    return static_cast<float>(font.m_x);
}
