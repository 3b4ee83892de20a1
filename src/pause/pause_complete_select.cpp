/*
 * Drives the completion selection as two layers: the nine-row cursor list and, while m_list is
 * set, a list page that is updated and drawn in its place. Update first looks whether the pause
 * root is closing, then drives an open list, and otherwise passes the listener's input to Step.
 * Open keeps a table that still exists, and Close ends the list page before the tables go.
 */
#include "src/pause/pause_complete_select.h"

#include "src/action/action_pause.h"
#include "src/cse/font.h"
#include "src/file/file_complete.h"
#include "src/file/file_complete_heat.h"
#include "src/pause/pause_complete_minigame.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace complete_select_page {
constexpr int32_t kListenerRow = 7;
constexpr uint32_t kTableHeap = 10;  // 2D
constexpr uint32_t kTableLoadMode = 0;
constexpr uint32_t kNameColumn = 0, kConditionColumn = 0, kTextColumn = 1;
constexpr int32_t kRowsX = 1, kRowsY = 80, kRowPitch = 32, kTextX = 480, kTextY = 420;
}  // namespace complete_select_page

CPauseCompleteSelect::CPauseCompleteSelect() { COwnedSIXAXISListener::Attach(&m_listener, 0, complete_select_page::kListenerRow); }

CPauseCompleteSelect::~CPauseCompleteSelect() {
    Close();
    COwnedSIXAXISListener::Release(&m_listener);
}

void CPauseCompleteSelect::Open() {
    m_closing = 0;
    m_cursor = 0;
    if (m_table == nullptr)
        m_table = new CFileComplete(kTablePath, complete_select_page::kTableHeap, complete_select_page::kTableLoadMode, complete_select_page::kNameColumn, complete_select_page::kConditionColumn, complete_select_page::kTextColumn);
    if (m_arenaTable == nullptr)
        m_arenaTable = new CFileCompleteHeat(kArenaTablePath, complete_select_page::kTableHeap, complete_select_page::kTableLoadMode);
}

void CPauseCompleteSelect::Close() {
    CloseList();
    delete m_table;
    m_table = nullptr;
    delete m_arenaTable;
    m_arenaTable = nullptr;
}

// Null is a normal answer: confirm on a row other than 6 leaves m_list null and the selection
// stays up.
CPauseBase* CPauseCompleteSelect::MakeList(int32_t row) {
    // A list page is made afresh for every opening: it counts the complete rows as it is made.
    return row == kMinigameRow ? new CPauseCompleteMinigame() : nullptr;
}

void CPauseCompleteSelect::CloseList() {
    if (m_list == nullptr) return;
    m_list->Close();
    delete m_list;
    m_list = nullptr;
}

void CPauseCompleteSelect::Update() {
    // The whole menu is closing: the selection lets the root close it, an open list with it.
    if (CActionPauseRoot* root = GetPauseRoot(); root != nullptr && root->GetState() != 0) {
        // The list page is left in place here; Close removes it later, as does the destructor
        // through Close.
        m_closing = 1;
        return;
    }
    if (m_list != nullptr) {
        if (DrivePausePage(m_list, false, true) == PausePageStep::kPageClosed) CloseList();
        return;
    }
    Step(ReadPauseInput(m_listener));
}

void CPauseCompleteSelect::Step(const PauseInput& in) {
    if (m_list != nullptr) {
        // The minigame page is given the input that was handed in; a page of another type reads
        // its own in Update.
        if (auto* minigame = dynamic_cast<CPauseCompleteMinigame*>(m_list)) minigame->Step(in);
        else m_list->Update();
        // A list does not touch m_cursor, so the selection comes back on the row it was opened
        // from.
        if (m_list->GetState() != 0) CloseList();
        return;
    }
    if (in.cancel) {
        m_closing = 1;
        // Back to the pause menu, which stays open.
        TellPauseRootPageClosed();
        return;
    }
    if (in.confirm) {
        m_list = MakeList(m_cursor);
        if (m_list != nullptr) m_list->Open();
        return;
    }
    const uint32_t moves = in.pressed | in.repeat;
    // Adding kRows - 1 steps back without a negative operand: from row 0, (0 + 9 - 1) % 9 is 8,
    // the last row.
    if ((moves & kPadMenuUp) != 0) m_cursor = (m_cursor + kRows - 1) % kRows;
    else if ((moves & kPadMenuDown) != 0) m_cursor = (m_cursor + 1) % kRows;
}

void CPauseCompleteSelect::Draw() {
    if (m_list != nullptr) {
        m_list->Draw();
        return;
    }
    // Until the table has loaded the selection draws nothing, although Step already moves the
    // cursor.
    if (g_pFont == nullptr || m_table == nullptr || !m_table->IsLoaded()) return;
    g_pFont->ResetDrawState();
    for (int32_t row = 0; row < kRows; ++row) {
        CFont::SetScreenAnchor(g_pFont, complete_select_page::kRowsX, complete_select_page::kRowsY + complete_select_page::kRowPitch * row);
        const char* name = ShownText(m_table->GetNameCell(uint32_t(row)), true);
        if (row == m_cursor) g_pFont->Printf("<Color:20>%s<Color:Default>", name);
        else g_pFont->Printf("%s", name);
    }
    CFont::SetScreenAnchor(g_pFont, complete_select_page::kTextX, complete_select_page::kTextY);
    g_pFont->Printf("%s", ShownText(m_table->GetTextCell(uint32_t(m_cursor)), true));
}
