#include "src/minigame/07Bowling/bowling_screen.h"

#include <algorithm>
#include <cstdio>

#include "src/minigame/07Bowling/bowling_score.h"
#include "src/string_tbl/text_tables.h"

namespace mng_bowling {

namespace {

std::string Number(int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

bool TwoPlayerPanel(int32_t panel) { return panel == 2 || panel == 6 || panel == 7 || panel == 8; }

}  // namespace

int32_t ScoreSheetKind(int32_t panel) {
    switch (panel) {
        case 4:
        case 7:
            return 0;
        case 5:
        case 8:
            return 1;
        case 3:
        case 6:
            return 2;
        default:
            return 3;
    }
}

std::vector<ScoreSheetCell> BuildScoreSheet(const CBowlingScore& score, int32_t panel) {
    std::vector<ScoreSheetCell> cells;
    const int32_t f = std::clamp(score.GetCurrentFrame(), 0, kScoreFrames - 1);
    const int32_t first = ScoreSheetKind(panel) == 2 ? 0 : std::max(0, f - 2);
    const int32_t players = TwoPlayerPanel(panel) ? 2 : 1;
    for (int32_t p = 0; p < players; ++p) {
        for (int32_t j = first; j <= f; ++j) {
            const CFrameState* frame = score.GetFrame(p, j);
            if (frame == nullptr) continue;
            const int32_t base = 3 * (j - first);
            int32_t previous = kScoreNotThrown;
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t code = frame->code[k];
                if (code == kScoreNotThrown) break;
                ScoreSheetCell c;
                c.player = p;
                c.frame = j;
                c.cell = base + 1 + k;
                if (code == 0) {
                    // A miss reads "G" (gutter) on a fresh rack, "-" after pins have fallen.
                    c.text = k == 0 || previous == kScoreSpare || previous == kScoreStrike ? "G" : "-";
                } else if (code == kScoreSpare) {
                    c.mark = 1;
                } else if (code == kScoreStrike) {
                    c.mark = 0;
                } else {
                    c.text = Number(code);
                    if (k == 0 && CBowlingScore::IsSplit(*frame)) {
                        cells.push_back(c);
                        c.text.clear();
                        c.mark = 2;
                    }
                }
                cells.push_back(c);
                previous = code;
            }
            const int32_t total = score.GetFrameTotal(p, j);
            if (total != kScoreNotThrown) {
                ScoreSheetCell c;
                c.player = p;
                c.frame = j;
                c.cell = base + 3 + (j == f ? 1 : 0);
                c.text = Number(total);
                cells.push_back(c);
            }
        }
    }
    return cells;
}

int32_t CBowlingScreen::PanelObject(int32_t type, int32_t index) {
    static const int32_t kType3[3] = {4, 5, 3};
    static const int32_t kType4[3] = {7, 8, 6};
    switch (type) {
        case 0:
            return 11;
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return index >= 0 && index < 3 ? kType3[index] : 40;
        case 4:
            return index >= 0 && index < 3 ? kType4[index] : 40;
        default:
            return 40;
    }
}

void CBowlingScreen::SetPanel(int32_t type, int32_t index, int32_t animation) {
    currentPanel = PanelObject(type, index);
    calls.push_back({kPanel, type, index * 100 + animation});
    if (type != 5) return;
    // The ranking board: both panels placed at the anchor, the first shown with the panel's animation.
    ranking.Hide(0);
    ranking.Hide(1);
    ranking.PlaceAt(0);
    ranking.Unhide(0);
    ranking.SetAnim(0, animation % 3);
}

void CBowlingScreen::ShowScoreSheet(const CBowlingScore& score) {
    sheet.clear();
    calls.push_back({kScoreSheet, currentPanel, 0});
    if (currentPanel == 11) {
        texts.push_back(BowlingSplitMakeText != nullptr ? BowlingSplitMakeText : "");
        return;
    }
    sheet = BuildScoreSheet(score, currentPanel);
}

void CBowlingScreen::ShowSheetWithSelection(const CBowlingScore& score, const int32_t* selected, int32_t current,
                                            int32_t cursor) {
    ShowScoreSheet(score);
    calls.push_back({kSheetWithSelection, current, cursor});
    (void)selected;
}

}  // namespace mng_bowling
