/*
 * Shows a list of entries and, once one is opened, its pages. m_page selects the mode: -1 is the
 * list, 0 and up an open entry. Update changes m_cursor and m_page from the listener's buttons,
 * and Draw reads the same two fields, with Rows() bounding both.
 */
#include "src/action/action_extra.h"

#include <algorithm>
#include <cstdio>

#include "port/button_assignment.h"
#include "src/cse/font.h"
#include "src/file/file_extra.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace extras {

constexpr uint32_t kListenerRow = 7;
constexpr uint32_t kHeapCategory2D = 10;
constexpr int32_t kLeft = 160, kTop = 120, kLinePitch = 36, kTextSize = 24, kPageY = 600;

}  // namespace extras
}  // namespace

CActionExtra::CActionExtra(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionCseReloadBase(id, priority, heap, parent) {
    m_table = new CFileExtra(kTablePath, extras::kHeapCategory2D, 0);
    COwnedSIXAXISListener::Attach(&m_listener, 0, extras::kListenerRow);
}

CActionExtra::~CActionExtra() {
    // Pairs with the Attach in the constructor, which filled m_listener.
    COwnedSIXAXISListener::Release(&m_listener);
    delete m_table;
}

// Returns 0 while there is no table data, which Update and Draw take as nothing to move through or
// show.
uint32_t CActionExtra::Rows() const {
    if (m_table == nullptr || m_table->table == nullptr) return 0;
    return std::min(m_table->GetRowCount(), kExtraRows);
}

void CActionExtra::Update() {
    const uint32_t rows = Rows();
    if (m_page < 0) {
        // Tested before the row count, so the screen can be left even when the table is empty.
        if (ListenerButton(m_listener, CancelButtonIndex) != 0) {
            Kill();
            return;
        }
        if (rows == 0) return;
        const uint32_t moves = ListenerPressed(m_listener, kPadMenuUp | kPadMenuDown);
        if (moves != 0) {
            const int32_t step = (moves & kPadMenuUp) != 0 ? -1 : 1;
            // Adding rows keeps the left side of % from going negative: with 5 rows, up from 0
            // gives (0 - 1 + 5) % 5 = 4.
            m_cursor = (m_cursor + step + int32_t(rows)) % int32_t(rows);
        }
        // An entry without pages does not open.
        if (ListenerButton(m_listener, ConfirmButtonIndex) != 0 && m_table->GetPageCount(uint32_t(m_cursor)) > 0) m_page = 0;
        return;
    }
    const int32_t pages = int32_t(m_table->GetPageCount(uint32_t(m_cursor)));
    if (ListenerButton(m_listener, CancelButtonIndex) != 0 || pages == 0) {
        m_page = -1;
        return;
    }
    if (ListenerPressed(m_listener, kPadMenuLeft) != 0 && m_page > 0) --m_page;
    if (ListenerPressed(m_listener, kPadMenuRight | kPadMenuDown) != 0 && m_page + 1 < pages) ++m_page;
    // The bound is tested anew after the step above, so right and confirm in one frame move two
    // pages at most and never past the last.
    if (ListenerButton(m_listener, ConfirmButtonIndex) != 0 && m_page + 1 < pages) ++m_page;
}

void CActionExtra::Draw() {
    CFont* font = g_pFont;
    const uint32_t rows = Rows();
    if (font == nullptr || rows == 0) return;
    // The font is shared through g_pFont, so its draw state is saved here and put back at the end.
    const CFontDrawState saved = *font;
    font->ResetDrawState();
    font->SetSize(extras::kTextSize);
    font->m_x = extras::kLeft;
    if (m_page < 0) {
        for (uint32_t r = 0; r < rows; ++r) {
            font->m_y = extras::kTop + int32_t(r) * extras::kLinePitch;
            font->Printf("%s%s", int32_t(r) == m_cursor ? "> " : "  ", m_table->GetLabel(r));
        }
        font->m_y = extras::kPageY;
        font->DrawText(m_table->GetDescription(uint32_t(m_cursor)));
    } else {
        const uint32_t row = uint32_t(m_cursor);
        font->m_y = extras::kTop;
        font->DrawText(m_table->GetHeading(row));
        font->m_y = extras::kTop + 2 * extras::kLinePitch;
        font->DrawText(m_table->GetPage(row, uint32_t(m_page)));
        // The page indicator only for an entry of two pages or more.
        if (const uint32_t pages = m_table->GetPageCount(row); pages >= 2) {
            font->m_y = extras::kPageY;
            font->Printf("%d / %d", m_page + 1, int32_t(pages));
        }
    }
    static_cast<CFontDrawState&>(*font) = saved;
}
