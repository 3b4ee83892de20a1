#include "src/pause/pause_complete_minigame.h"

#include <cstdio>
#include <cstring>

#include "src/msg/language_index.h"
#include "src/pause/complete_minigame_rows/minigame_rows.h"
#include "src/save_data/save_data.h"

namespace {
constexpr uint32_t kMinigameRowWordAt = 40236;  // bit 31 - row per complete row

constexpr MinigameRowRoutine kRowRoutines[kMinigameRows] = {
    FillMinigameRowMassage,   FillMinigameRowTableTennis, FillMinigameRowDarts,      FillMinigameRowBilliard,
    FillMinigameRowBowling,   FillMinigameRowKaraoke,     FillMinigameRowTintiro,    FillMinigameRowChohan,
    FillMinigameRowHanafuda,  FillMinigameRowOichokabu,   FillMinigameRowRoulette,   FillMinigameRowPoker,
    FillMinigameRowBlackJack, FillMinigameRowBakara,      FillMinigameRowCrane,      FillMinigameRowShooting,
    FillMinigameRowShooting2, FillMinigameRowShogi,       FillMinigameRowMahjong,    FillMinigameRowBattingCenter,
    FillMinigameRowGolf,      FillMinigameRowFishing,
};
}  // namespace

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
    for (int32_t i = 0; i < kMinigameRows; ++i) m_rows[i] = kRowRoutines[i];
}

void CPauseCompleteMinigame::SetRowState(uint8_t played, uint8_t goals, uint8_t achieved, uint8_t lineComplete,
                                         int32_t lineCount, const char* extra) {
    m_played = played;
    m_goalCount = goals;
    m_achievedCount = achieved;
    m_lineComplete = lineComplete;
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

void FormatCompleteValue(const void*, char* out, uint32_t value, uint32_t cap) {
    char number[64];
    minigame_rows::FormatRowNumber(number, sizeof number, value);
    if (value < cap) CopyCompleteText(out, kCompleteTextBytes, number);
    else minigame_rows::Highlight(out, number);
}

void CPauseCompleteMinigame::SetValueRow(uint8_t played, const char* unit, uint32_t value, uint32_t target,
                                         uint32_t cap) {
    char shown[kCompleteTextBytes];
    FormatCompleteValue(nullptr, shown, value, cap);
    const bool reached = value >= target;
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

void CPauseCompleteMinigame::FillRow(int32_t row, int32_t line) {
    if (row < 0 || row >= kMinigameRows || m_rows[row] == nullptr) return;
    m_rows[row](this, line);
}

int32_t IsMinigameRowComplete(int32_t row) {
    const int32_t complete = TestMinigameRow(row);
    if (complete != 0 && g_pSaveData != nullptr) {
        uint8_t* word = g_pSaveData->Record() + kMinigameRowWordAt;
        uint32_t bits;
        std::memcpy(&bits, word, 4);
        bits |= 1u << (31 - row);
        std::memcpy(word, &bits, 4);
    }
    return complete;
}
