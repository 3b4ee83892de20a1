/*
 * Runs the completion list by calling row routines that write into one shared set of members.
 * FillRow calls a routine, the routine leaves its answer in m_played, m_goalCount, m_lineText and
 * their neighbours, and Refresh copies that away before the next routine overwrites it. Draw works
 * from those copies and the names in the table, so a change shows after the next Refresh. Step
 * turns one frame of input into a row change, a line change, a close request or the item model
 * window.
 */
#include "src/pause/pause_complete_minigame.h"

#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/font.h"
#include "src/file/file_complete_minigame.h"
#include "src/menu/item_model_window.h"
#include "src/msg/language_index.h"
#include "src/pause/complete_minigame_rows/minigame_rows.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace complete_minigame_page {
constexpr uint32_t kMinigameRowWordAt = 40236;  // bit 31 - row per complete row
constexpr int32_t kListenerRow = 7;
constexpr uint32_t kTableHeap = 10;  // 2D
constexpr uint32_t kTableLoadMode = 0;
// Screen places of the page's texts (anchored with the font's margin).
constexpr int32_t kListX = 1, kListY = 80, kListPitch = 24;
constexpr int32_t kDetailX = 480, kHeadY = 80, kLinesY = 176, kLinePitch = 32, kDescriptionY = 420;

// The position here is the row number used by the table's groups, by the recorded bit and by
// kCraneRow (14) and kFishingRow (21). Moving an entry means moving those with it.
constexpr MinigameRowRoutine kRowRoutines[kMinigameRows] = {
    FillMinigameRowMassage,   FillMinigameRowTableTennis, FillMinigameRowDarts,      FillMinigameRowBilliard,
    FillMinigameRowBowling,   FillMinigameRowKaraoke,     FillMinigameRowTintiro,    FillMinigameRowChohan,
    FillMinigameRowHanafuda,  FillMinigameRowOichokabu,   FillMinigameRowRoulette,   FillMinigameRowPoker,
    FillMinigameRowBlackJack, FillMinigameRowBakara,      FillMinigameRowCrane,      FillMinigameRowShooting,
    FillMinigameRowShooting2, FillMinigameRowShogi,       FillMinigameRowMahjong,    FillMinigameRowBattingCenter,
    FillMinigameRowGolf,      FillMinigameRowFishing,
};
}  // namespace complete_minigame_page

// A null text gives an empty field. With two three-byte characters and a size of 5, n starts at 4,
// steps back from the continuation byte to the lead byte at 3, and one whole character is copied.
// The text must not overlap out, since the copy is a memcpy.
void CopyCompleteText(char* out, size_t size, const char* text) {
    if (out == nullptr || size == 0) return;
    if (text == nullptr) text = "";
    size_t n = std::strlen(text);
    if (n >= size) {
        n = size - 1;
        // Never leave half a character: step back over continuation bytes to the lead byte.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

CPauseCompleteMinigame::CPauseCompleteMinigame() {
    for (int32_t i = 0; i < kMinigameRows; ++i) m_rows[i] = complete_minigame_page::kRowRoutines[i];
    // Every row is tested (and recorded when complete), a failing one included.
    for (int32_t row = 0; row < kMinigameRows; ++row) m_completeRows += IsMinigameRowComplete(row) != 0 ? 1 : 0;
    COwnedSIXAXISListener::Attach(&m_listener, 0, complete_minigame_page::kListenerRow);
}

CPauseCompleteMinigame::~CPauseCompleteMinigame() {
    // Close nulls the table after deleting it, so this does nothing more if the page was already
    // closed. The listener belongs to the constructor, not to Open, and is therefore released
    // here.
    Close();
    COwnedSIXAXISListener::Release(&m_listener);
}

void CPauseCompleteMinigame::Open() {
    m_closing = 0;
    m_viewedItem = 0;
    m_viewedDetail[0] = '\0';
    // A table left from an earlier Open is kept rather than loaded again. Draw asks it whether it
    // has loaded, so nothing here waits for it.
    if (m_table == nullptr) m_table = new CFileCompleteMinigame(kTablePath, complete_minigame_page::kTableHeap, complete_minigame_page::kTableLoadMode);
    SelectRow(0);
}

void CPauseCompleteMinigame::Close() {
    delete m_table;
    m_table = nullptr;
}

// The line and the scroll position go back to 0 because rows differ in their number of lines; a
// line kept from the old row could lie past the end of the new one.
void CPauseCompleteMinigame::SelectRow(int32_t row) {
    m_selectedRow = row;
    m_selectedLine = 0;
    m_firstLine = 0;
    Refresh();
}

// One refresh makes at most 31 routine calls: 22 for the list, one for the line count, up to seven
// for the visible lines and one for the selected line.
void CPauseCompleteMinigame::Refresh() {
    for (int32_t row = 0; row < kMinigameRows; ++row) {
        FillRow(row, 0);
        m_list[row] = {m_played, m_goalCount, m_achievedCount};
    }
    // The selected row for its line count, then each visible line as its routine fills it.
    FillRow(m_selectedRow, 0);
    m_selectedLineCount = m_lineCount < 0 ? 0 : m_lineCount;
    m_shownLines = 0;
    // With 10 lines and m_firstLine at 5 this stops after five lines, so m_shownLines can be less
    // than kVisibleLines.
    for (int32_t i = 0; i < kVisibleLines && m_firstLine + i < m_selectedLineCount; ++i) {
        FillRow(m_selectedRow, m_firstLine + i);
        CopyCompleteText(m_shown[i].text, sizeof m_shown[i].text, m_lineText);
        m_shown[i].complete = m_lineComplete;
        ++m_shownLines;
    }
    // The row state ends as the selected line left it, its extra text included.
    FillRow(m_selectedRow, m_selectedLine);
}

bool CPauseCompleteMinigame::CanViewSelected() const {
    if (m_selectedRow == kCraneRow) return IsCranePrizeObtained(m_selectedLine);
    if (m_selectedRow == kFishingRow) return IsFishKindCaught(m_selectedLine);
    return false;
}

bool CPauseCompleteMinigame::ModelWindowOpen() const { return GetActionById(kItemModelWindowActionId) != nullptr; }

// m_viewedItem is set once the window has accepted the item. An unknown item, a failed creation or
// a refusal by ShowItem leaves the page as it was.
void CPauseCompleteMinigame::OpenModelWindow() {
    const bool fish = m_selectedRow == kFishingRow;
    const int32_t item = fish ? GetFishViewItemId(this, m_selectedLine) : GetCraneViewItemId(this, m_selectedLine);
    if (!CActionItemModelWindow::KnowsItem(item)) return;
    auto* window = dynamic_cast<CActionItemModelWindow*>(CreateAction(kItemModelWindowActionId, GetActionById(kPauseRootId)));
    if (window == nullptr || !window->ShowItem(item)) return;
    m_viewedItem = item;
    // While a fish is shown its detail text stands in the description area.
    if (fish) CopyCompleteText(m_viewedDetail, sizeof m_viewedDetail, m_extraText);
    else m_viewedDetail[0] = '\0';
}

void CPauseCompleteMinigame::Update() { Step(ReadPauseInput(m_listener)); }

void CPauseCompleteMinigame::Step(const PauseInput& in) {
    // The model window takes the input while it is up; the page waits for it to go.
    if (ModelWindowOpen()) return;
    // Reached when the window has gone. Emptying the detail text lets Draw return to the row's own
    // description.
    if (m_viewedItem != 0) {
        m_viewedItem = 0;
        m_viewedDetail[0] = '\0';
    }
    if (in.cancel) {
        m_closing = 1;
        return;
    }
    // Confirm uses up the frame even when the line has nothing to view, so a direction pressed
    // with it is ignored.
    if (in.confirm) {
        if (CanViewSelected()) OpenModelWindow();
        return;
    }
    const uint32_t moves = in.pressed | in.repeat;
    if ((moves & (kPadMenuLeft | kPadMenuRight)) != 0) {
        const int32_t step = (moves & kPadMenuLeft) != 0 ? -1 : 1;
        // Adding the row count keeps the left operand from going negative: left from row 0 gives
        // (0 - 1 + 22) % 22 = 21, the last row.
        SelectRow((m_selectedRow + step + kMinigameRows) % kMinigameRows);
        return;
    }
    if ((moves & (kPadMenuUp | kPadMenuDown)) != 0 && m_selectedLineCount > 0) {
        if ((moves & kPadMenuUp) != 0) PauseListStepUp(&m_selectedLine, &m_firstLine, m_selectedLineCount, kVisibleLines);
        else PauseListStepDown(&m_selectedLine, &m_firstLine, m_selectedLineCount, kVisibleLines);
    }
    // Runs without any movement too, so the copies follow the records while the page is up.
    Refresh();
}

void CPauseCompleteMinigame::Draw() {
    if (g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    const bool loaded = m_table != nullptr && m_table->IsLoaded();
    char counts[64];
    FormatCounts(counts, sizeof counts, uint32_t(m_completeRows), uint32_t(kMinigameRows));
    CFont::SetScreenAnchor(g_pFont, complete_minigame_page::kListX, complete_minigame_page::kListY - complete_minigame_page::kListPitch);
    g_pFont->Printf("%s", counts);
    for (int32_t row = 0; row < kMinigameRows; ++row) {
        const ListRow& r = m_list[row];
        // The name needs both a played row and a loaded table; the counts are printed either way.
        const char* name = ShownText(loaded ? m_table->GetGroupName(uint32_t(row)) : nullptr, r.played != 0 && loaded);
        char shown[64];
        FormatCounts(shown, sizeof shown, r.achieved, r.goals);
        CFont::SetScreenAnchor(g_pFont, complete_minigame_page::kListX, complete_minigame_page::kListY + complete_minigame_page::kListPitch * row);
        if (r.Complete()) g_pFont->Printf("<Color:20>%s<Color:Default> %s", name, shown);
        else g_pFont->Printf("%s %s", name, shown);
    }
    const bool played = m_list[m_selectedRow].played != 0 && loaded;
    CFont::SetScreenAnchor(g_pFont, complete_minigame_page::kDetailX, complete_minigame_page::kHeadY);
    g_pFont->Printf("%s", ShownText(loaded ? m_table->GetGroupName(uint32_t(m_selectedRow)) : nullptr, played));
    for (int32_t i = 0; i < m_shownLines; ++i) {
        const uint32_t n = uint32_t(m_firstLine + i);
        const char* label = ShownText(loaded ? m_table->GetGroupItemText(uint32_t(m_selectedRow), n) : nullptr, played);
        CFont::SetScreenAnchor(g_pFont, complete_minigame_page::kDetailX, complete_minigame_page::kLinesY + complete_minigame_page::kLinePitch * i);
        // A reached line is drawn in the reached colour; the routine's own colour tags stand inside it.
        if (m_shown[i].complete != 0) g_pFont->Printf("<Color:20>%s<Color:Default> %s", label, m_shown[i].text);
        else g_pFont->Printf("%s %s", label, played ? m_shown[i].text : ShownText(nullptr, false));
    }
    CFont::SetScreenAnchor(g_pFont, complete_minigame_page::kDetailX, complete_minigame_page::kDescriptionY);
    if (m_viewedDetail[0] != '\0') g_pFont->Printf("%s", m_viewedDetail);
    else g_pFont->Printf("%s", ShownText(loaded ? m_table->GetGroupDescription(uint32_t(m_selectedRow)) : nullptr, played));
}

void CPauseCompleteMinigame::SetRowState(uint8_t played, uint8_t goals, uint8_t achieved, uint8_t lineComplete,
                                         int32_t lineCount, const char* extra) {
    m_played = played;
    m_goalCount = goals;
    m_achievedCount = achieved;
    m_lineComplete = lineComplete;
    // A row with one line per goal can pass 0: five goals then mean five lines. A null extra below
    // keeps the text an earlier call left.
    m_lineCount = lineCount == 0 ? goals : lineCount;
    if (extra != nullptr) CopyCompleteText(m_extraText, sizeof m_extraText, extra);
}

void CPauseCompleteMinigame::SetRowText(int32_t colour, const char* text, const char* extra, const char* head) {
    if (extra != nullptr) CopyCompleteText(m_extraText, sizeof m_extraText, extra);
    if (head != nullptr) CopyCompleteText(m_headText, sizeof m_headText, head);
    if (colour != 0) {
        char wrapped[kCompleteTextBytes];
        minigame_rows::Highlight(wrapped, text);
        CopyCompleteText(m_lineText, sizeof m_lineText, wrapped);
    } else {
        CopyCompleteText(m_lineText, sizeof m_lineText, text);
    }
}

// Highlight receives no size, so out must really have kCompleteTextBytes. With a cap of 100, 99
// stays plain and 100 is highlighted.
void FormatCompleteValue(const void*, char* out, uint32_t value, uint32_t cap) {
    char number[64];
    minigame_rows::FormatRowNumber(number, sizeof number, value);
    if (value < cap) CopyCompleteText(out, kCompleteTextBytes, number);
    else minigame_rows::Highlight(out, number);
}

// Target and cap are separate thresholds. A value of 50 with target 30 and cap 99 prints the 50
// plain, the target part in colour 20, and counts the row's single goal as achieved.
void CPauseCompleteMinigame::SetValueRow(uint8_t played, const char* unit, uint32_t value, uint32_t target,
                                         uint32_t cap) {
    char shown[kCompleteTextBytes];
    FormatCompleteValue(nullptr, shown, value, cap);
    const bool reached = value >= target;
    // The pieces are joined in a larger buffer first, so that the final cut is made by
    // CopyCompleteText at a character boundary; snprintf would cut at any byte.
    char line[4 * kCompleteTextBytes];
    if (unit == nullptr) unit = "";
    if (GetLanguageIndex() == 3) {
        char t[64];
        minigame_rows::FormatRowNumber(t, sizeof t, target);
        if (reached) std::snprintf(line, sizeof line, "%s%s / %s %s%s", shown, "<Color:20>", t, unit, "<Color:Default>");
        else std::snprintf(line, sizeof line, "%s / %s %s", shown, t, unit);
    } else {
        if (reached)
            std::snprintf(line, sizeof line, "%s%s / %u%s%s", shown, "<Color:20>", target, unit, "<Color:Default>");
        else std::snprintf(line, sizeof line, "%s / %u%s", shown, target, unit);
    }
    CopyCompleteText(m_lineText, sizeof m_lineText, line);
    m_played = played;
    m_goalCount = 1;
    m_lineCount = 1;
    m_achievedCount = reached ? 1 : 0;
    m_lineComplete = reached ? 1 : 0;
}

// For a rejected row the shared members keep what the previous routine wrote, so they must not be
// read as that row's answer.
void CPauseCompleteMinigame::FillRow(int32_t row, int32_t line) {
    if (row < 0 || row >= kMinigameRows || m_rows[row] == nullptr) return;
    m_rows[row](this, line);
}

int32_t IsMinigameRowComplete(int32_t row) {
    const int32_t complete = TestMinigameRow(row);
    if (complete != 0 && g_pSaveData != nullptr) {
        uint8_t* word = g_pSaveData->Record() + complete_minigame_page::kMinigameRowWordAt;
        uint32_t bits;
        std::memcpy(&bits, word, 4);
        // Row 0 sets the top bit, 0x80000000, and row 21 sets 0x400. Bits are added and not
        // cleared here, so a recorded row stays recorded. The word is copied in and out because a
        // byte pointer promises no alignment.
        bits |= 1u << (31 - row);
        std::memcpy(word, &bits, 4);
    }
    return complete;
}
