// The pause menu's minigame completion page: the row state and texts its 22 row routines fill, and the
// operations the routines call to fill them. Minimal for now: the page's list, drawing and item viewing
// come with the page itself; what is here is the state the rows write and the forms they share.
#pragma once

#include <cstddef>
#include <cstdint>

class CPauseCompleteMinigame;
using MinigameRowRoutine = void (*)(CPauseCompleteMinigame* page, int32_t line);

constexpr int32_t kMinigameRows = 22;
constexpr size_t kCompleteTextBytes = 260;

class CPauseCompleteMinigame {
public:
    CPauseCompleteMinigame();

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
};

// The value as text into out (kCompleteTextBytes), highlighted when it reached its cap.
void FormatCompleteValue(const void* ignored, char* out, uint32_t value, uint32_t cap);
// The completion test of row 0-21 (0 for any other row); a passing row is recorded in the game data.
int32_t IsMinigameRowComplete(int32_t row);
// Copies text into a field of `size` bytes, cut at a UTF-8 character boundary when it does not fit.
void CopyCompleteText(char* out, size_t size, const char* text);
