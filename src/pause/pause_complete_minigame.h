// The pause menu's minigame completion page. It knows no minigame: for each of its 22 rows it holds a row
// routine that reads that minigame's records and fills the page's row state (played, goals, achieved, the
// asked line's text and whether its goal is met), and it counts the complete rows when it is made. The list
// shows every row's achieved-of-goals count, in colour 20 once complete; the selected row shows its name,
// description and up to seven of its lines from the page's table, each drawn as its routine filled it. On
// an obtained crane prize or a caught fish, confirm opens the item model window on that item.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/pause/pause_complete.h"
#include "src/pause/pause_page_input.h"

class CFileCompleteMinigame;
class CPauseCompleteMinigame;
class CSIXAXISListener;
using MinigameRowRoutine = void (*)(CPauseCompleteMinigame* page, int32_t line);

constexpr int32_t kMinigameRows = 22;
constexpr size_t kCompleteTextBytes = 260;

class CPauseCompleteMinigame final : public CPauseComplete {
public:
    static constexpr int32_t kVisibleLines = 7;
    static constexpr const char* kTablePath = "data/pause/complete_minigame.bin";
    static constexpr int32_t kCraneRow = 14;
    static constexpr int32_t kFishingRow = 21;

    // The row routines in row order, and the count of the rows complete now (each recorded as complete).
    CPauseCompleteMinigame();
    ~CPauseCompleteMinigame() override;
    CPauseCompleteMinigame(const CPauseCompleteMinigame&) = delete;
    CPauseCompleteMinigame& operator=(const CPauseCompleteMinigame&) = delete;

    void Open() override;
    void Close() override;
    void Update() override;
    // One frame of the page with this input (Update reads it from the page's listener).
    void Step(const PauseInput& in);
    void Draw() override;
    // Fills every row for its list entry, then the selected row's visible lines.
    void Refresh() override;

    // A list entry as the row routine left it for line 0.
    struct ListRow {
        uint8_t played = 0;
        uint8_t goals = 0;
        uint8_t achieved = 0;
        bool Complete() const { return goals != 0 && achieved == goals; }
    };
    // A shown line of the selected row.
    struct ShownLine {
        char text[kCompleteTextBytes] = {};
        uint8_t complete = 0;
    };
    const ListRow& ListEntry(int32_t row) const { return m_list[row < 0 || row >= kMinigameRows ? 0 : row]; }
    const ShownLine& Line(int32_t visible) const { return m_shown[visible < 0 || visible >= kVisibleLines ? 0 : visible]; }
    int32_t ShownLineCount() const { return m_shownLines; }
    int32_t SelectedRow() const { return m_selectedRow; }
    int32_t SelectedLine() const { return m_selectedLine; }
    int32_t FirstVisibleLine() const { return m_firstLine; }
    int32_t CompleteRows() const { return m_completeRows; }
    // True when confirm on the selected line opens the item model window.
    bool CanViewSelected() const;
    // The item the model window was last opened on (0 none).
    int32_t ViewedItem() const { return m_viewedItem; }
    // The extra text of the fish being looked at (empty while no fish is shown).
    const char* ViewedDetail() const { return m_viewedDetail; }
    const CFileCompleteMinigame* Table() const { return m_table; }

    // Stores the five values (a line count of 0 stores the goal count) and copies the extra text when given.
    void SetRowState(uint8_t played, uint8_t goals, uint8_t achieved, uint8_t lineComplete, int32_t lineCount,
                     const char* extra);
    // The line text, wrapped in the reached colour when colour is set; extra and head texts when given.
    void SetRowText(int32_t colour, const char* text, const char* extra, const char* head);
    // One value against its target, highlighted where reached (and the value where it reached its cap).
    void SetValueRow(uint8_t played, const char* unit, uint32_t value, uint32_t target, uint32_t cap);
    // Runs row routine `row` (0-21) for `line`; nothing for any other row.
    void FillRow(int32_t row, int32_t line);

    uint8_t m_played = 0;
    uint8_t m_goalCount = 0;
    uint8_t m_achievedCount = 0;
    uint8_t m_lineComplete = 0;
    int32_t m_lineCount = 0;
    char m_headText[kCompleteTextBytes] = {};
    char m_lineText[kCompleteTextBytes] = {};
    char m_extraText[kCompleteTextBytes] = {};
    MinigameRowRoutine m_rows[kMinigameRows] = {};

private:
    void SelectRow(int32_t row);
    void OpenModelWindow();
    bool ModelWindowOpen() const;

    CSIXAXISListener* m_listener = nullptr;
    CFileCompleteMinigame* m_table = nullptr;
    int32_t m_selectedRow = 0;
    int32_t m_selectedLine = 0;
    int32_t m_firstLine = 0;
    int32_t m_completeRows = 0;
    int32_t m_selectedLineCount = 0;
    ListRow m_list[kMinigameRows];
    ShownLine m_shown[kVisibleLines];
    int32_t m_shownLines = 0;
    int32_t m_viewedItem = 0;
    char m_viewedDetail[kCompleteTextBytes] = {};
};

// The value as text into out (kCompleteTextBytes), highlighted when it reached its cap.
void FormatCompleteValue(const void* ignored, char* out, uint32_t value, uint32_t cap);
// The completion test of row 0-21 (0 for any other row); a passing row is recorded in the game data.
int32_t IsMinigameRowComplete(int32_t row);
// Copies text into a field of `size` bytes, cut at a UTF-8 character boundary when it does not fit.
void CopyCompleteText(char* out, size_t size, const char* text);
