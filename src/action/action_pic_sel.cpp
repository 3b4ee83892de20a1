// The picture-select screen of the picture choices.
#include "src/menu/action_pic_sel.h"

#include "src/cse/font.h"
#include "src/scene/draw_node.h"

void CActionPicSel::SetEntries(int32_t count, const char* const* texts, const char* const* pictures, int32_t columns) {
    m_count = count < 0 ? 0 : count > kPictureSelectEntries ? kPictureSelectEntries : count;
    for (int32_t i = 0; i < kPictureSelectEntries; ++i) {
        const bool used = i < m_count;
        m_texts[i] = used && texts != nullptr ? texts[i] : nullptr;
        m_pictures[i] = used && pictures != nullptr ? pictures[i] : nullptr;
        if (m_pictures[i] != nullptr)
            m_loaded[i].SetPath(m_pictures[i]);
        else
            m_loaded[i].Release();
    }
    m_columns = columns < 1 ? 1 : columns;
}

bool CActionPicSel::IsReady() const {
    for (int32_t i = 0; i < m_count; ++i)
        if (!m_loaded[i].IsSettled()) return false;
    return true;
}

bool CActionPicSel::PlaceOf(int32_t i, CellPlace* out) const {
    if (i < 0 || i >= m_count) return false;
    const int32_t row = i / m_columns - m_firstRow;
    if (row < 0 || row >= kVisibleRows) return false;
    const float left = kScreenCentreX - float(m_columns) * kCellWidth * 0.5f;
    out->x = left + (float(i % m_columns) + 0.5f) * kCellWidth;
    out->y = kGridTop + (float(row) + 0.5f) * kCellHeight;
    return true;
}

void CActionPicSel::CreateDrawNode() { new CDrawBase(this, nullptr, kItemWindowDrawPass, 1); }

void CActionPicSel::Draw() {
    if (m_started == 0 || m_shown == 0) return;
    CellPlace at{};
    if (PlaceOf(m_cursor, &at)) {
        m_mark.SetTextureHandle(-1);
        m_mark.SetColor(kMarkColour);
        m_mark.SetPosition(at.x, at.y, kMarkPriority);  // a sprite's position is its centre
        m_mark.SetSize(kCellWidth, kCellHeight);
        m_mark.Draw();
    }
    for (int32_t i = 0; i < m_count; ++i) {
        if (!PlaceOf(i, &at)) continue;
        m_loaded[i].Draw(at.x, at.y - kTextOffsetY * 0.25f, kPictureSize, kPicturePriority);
        if (g_pFont == nullptr || m_texts[i] == nullptr || m_texts[i][0] == '\0') continue;
        g_pFont->ResetDrawState();
        g_pFont->m_align = kFontAlignCentreX;
        g_pFont->m_x = int32_t(at.x);
        g_pFont->m_y = int32_t(at.y + kTextOffsetY * 0.5f);
        g_pFont->Printf("%s", m_texts[i]);
    }
}
