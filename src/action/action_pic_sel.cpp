// The picture-select screen of the picture choices.
#include "src/menu/action_pic_sel.h"

#include <cstdio>
#include <cstring>

#include "src/cse/font.h"
#include "src/scene/draw_node.h"

// Every slot is rewritten on each call, not just the first count, so entries left over from a
// longer list lose their text, picture name and loaded picture. A null texts or pictures array
// leaves that half of each entry empty.
void CActionPicSel::SetEntries(int32_t count, const char* const* texts, const char* const* pictures, int32_t columns) {
    m_count = count < 0 ? 0 : count > kPictureSelectEntries ? kPictureSelectEntries : count;
    for (int32_t i = 0; i < kPictureSelectEntries; ++i) {
        const bool used = i < m_count;
        m_texts[i] = used && texts != nullptr ? texts[i] : nullptr;
        m_pictures[i] = used && pictures != nullptr ? pictures[i] : nullptr;
        if (m_pictures[i] == nullptr || m_pictures[i][0] == '\0') {
            m_loaded[i].Release();
            continue;
        }
        char path[160];
        // A name with a slash in it is used as a path of its own; a bare name gets kPictureFolder
        // put in front.
        if (std::strchr(m_pictures[i], '/') != nullptr)
            std::snprintf(path, sizeof path, "%s", m_pictures[i]);
        else
            std::snprintf(path, sizeof path, "%s%s", kPictureFolder, m_pictures[i]);
        m_loaded[i].SetPath(path);
    }
    m_columns = columns < 0 ? 0 : columns;
}

void CActionPicSel::GridOf(int32_t i, int32_t* row, int32_t* column) const {
    if (m_columns > 0) {
        *row = i / m_columns;
        *column = i % m_columns;
        return;
    }
    // Without a column count the entries form two rows, the odd one going to the second: 5 entries
    // give half = 2, so 0 and 1 fill row 0 and 2 to 4 fill row 1. A single entry makes half 1 and
    // stays in row 0.
    const int32_t half = m_count / 2 > 0 ? m_count / 2 : m_count;
    *row = i < half ? 0 : 1;
    *column = i < half ? i : i - half;
}

int32_t CActionPicSel::RowLength(int32_t row) const {
    // A partly filled last row still reports the full column count, so its cells line up under the
    // rows above instead of being centred on their own.
    if (m_columns > 0) return m_columns;
    const int32_t half = m_count / 2 > 0 ? m_count / 2 : m_count;
    return row == 0 ? half : m_count - half;
}

bool CActionPicSel::IsReady() const {
    for (int32_t i = 0; i < m_count; ++i)
        if (!m_loaded[i].IsSettled()) return false;
    return true;
}

bool CActionPicSel::PlaceOf(int32_t i, CellPlace* out) const {
    if (i < 0 || i >= m_count) return false;
    int32_t gridRow = 0, column = 0;
    GridOf(i, &gridRow, &column);
    const int32_t row = gridRow - m_firstRow;
    if (row < 0 || row >= kVisibleRows) return false;
    // Each row is centred across the screen.
    const float left = kScreenCentreX - float(RowLength(gridRow)) * kCellWidth * 0.5f;
    out->x = left + (float(column) + 0.5f) * kCellWidth;
    out->y = kGridTop + (float(row) + 0.5f) * kCellHeight;
    return true;
}

void CActionPicSel::CreateDrawNode() { new CDrawBase(this, nullptr, kItemWindowDrawPass, 1); }

void CActionPicSel::Draw() {
    if (m_started == 0 || m_shown == 0) return;
    CellPlace at{};
    // When the cursor's row is scrolled out of view PlaceOf fails and no mark is drawn.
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
