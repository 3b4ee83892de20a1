// The screens of the two competitions (the nine-hole card, the six-hole doubles card, the standings after a
// hole and the final results) and what every score screen shares: the button-prompt bar, the hole panel and
// the texts of hole cells and totals. Each frame a screen hides the whole layout and rebuilds what it shows.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_match_screens.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/minigame/19Golf/golf_score_draw.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace mng_golf {
namespace {

constexpr float kScreenTextOrder = 32768.0f;
constexpr float kScreenResultOrder = 45056.0f;
constexpr int32_t kScreenCentred = 0x12;
constexpr float kScreenColumn = 48.4f;
constexpr float kScreenRow = 34.0f;
constexpr uint32_t kScreenRunPaused = 0x40;
constexpr int32_t kScreenTextRow = 1;
constexpr int32_t kScreenOverParText = 95;
constexpr int32_t kScreenUnderParText = 96;
constexpr int32_t kScreenUnitText = 89;
constexpr int32_t kScreenHeap = 2;
constexpr const char* kScreenDash = "  -   ";
// Ascending order matters: the card stops at the first hole beyond the last one played. The list
// has to agree with DoublesHole, which rejects 2, 5 and 8.
constexpr int32_t kDoublesHoles[6] = {1, 3, 4, 6, 7, 9};

// The prompt bar's entries 1-6: two display nodes and the node the button glyph is printed at.
struct PromptEntry {
    uint32_t shown[2];
    uint32_t glyph;
    const char* text;
};
// The index is the bit number in the entries mask. Entry 0 is a filler that keeps the two aligned,
// and DrawPromptBar starts at 1.
constexpr PromptEntry kPromptEntries[7] = {
    {{0, 0}, 0, ""},
    {{2, 3}, 4, "<Action:Button_Cross,Golf>"},
    {{6, 7}, 8, "<Action:Button_Square,Golf>"},
    {{10, 11}, 12, "<Action:Button_Square,Golf>"},
    {{18, 19}, 20, "<Action:Button_Cross,Golf>"},
    {{22, 23}, 24, "<Action:Button_Cross,Golf>"},
    {{14, 15}, 16, "<Action:Button_Cross,Golf>"},
};

// Undoes the hiding done at the start of a frame. Callers still have to test the object themselves
// before using it further.
void ShowState(CSEObj* o) {
    if (o == nullptr) return;
    o->m_flags &= ~kCseHeld;
    o->SetHidden(0);
}

void NodePosition(CSEObj* o, uint32_t node, float* xy) { ScreenNodePosition(o, node, &xy[0], &xy[1]); }

// Answers true for 0 as well, so a caller stepping backwards checks for a positive hole first.
bool DoublesHole(int32_t hole) { return hole != 2 && hole != 5 && hole != 8; }

// The string-table text with its "value" filled in; the result is printed as an argument, never a format.
void FormatValueText(char* out, size_t size, const char* text, const char* value) {
    // The parameter list is filled, used and cleared while this heap category is pushed. Clear
    // comes before the pop because the list itself is destroyed only when the function returns.
    vqd::heap_push_category(kScreenHeap, 0);
    MsgParamList params;
    params.Reserve(1);
    params.Set("value", value);
    FormatMsgParams(out, size, text, params);
    params.Clear();
    vqd::heap_pop_category();
}

}  // namespace

CSEObj* ShowScreenObject(CCSEObjAll* layout, int32_t n) {
    CSEObj* o = layout != nullptr ? layout->GetObj(n) : nullptr;
    ShowState(o);
    return o;
}

void ScreenNodePosition(CSEObj* o, uint32_t node, float* x, float* y) {
    // Starts at zero so that a missing object gives (0, 0). With an object, the values are read
    // only after Evaluate, which has to follow the attach.
    float p[4] = {};
    if (o != nullptr) {
        o->AttachNodePosition(node, p, 1);
        o->Evaluate();
    }
    *x = p[0];
    *y = p[1];
}

void PrintOwn(CSEObj* o, uint32_t node, float order, const char* text) {
    if (o == nullptr || g_pFont == nullptr) return;
    g_pFont->m_z = order;
    o->SetupFontFromNode(node, 0);
    // Set again after the node setup, so the requested order is the one printed with, whatever the
    // setup did to it.
    g_pFont->m_z = order;
    g_pFont->Printf("%s", text);
}

void PrintScreenText(CSEObj* o, uint32_t node, float dx, float dy, const char* text) {
    if (o == nullptr || g_pFont == nullptr) return;
    float x = 0.0f, y = 0.0f;
    ScreenNodePosition(o, node, &x, &y);
    o->SetupFontFromNode(node, 0);
    CFont& font = *g_pFont;
    // The node setup comes first, so these assignments replace its position, alignment and order
    // and keep its colour. The offset is added before the cut to a whole number, so errors do not
    // build up across columns: from x = 100 with steps of 48.4 the columns land at 100, 148, 196
    // and 245.
    font.m_x = int32_t(x + dx);
    font.m_y = int32_t(y + dy);
    font.m_align = kScreenCentred;
    font.m_z = kScreenTextOrder;
    font.Printf("%s", text);
}

// Only positive scores need an explicit sign: 2 gives "+2", 0 gives "0" and -1 gives "-1".
void FormatHoleCell(char* out, size_t size, int32_t score) { std::snprintf(out, size, score >= 1 ? "+%d" : "%d", score); }

// The sign is expressed by the choice of text, not by the number: -3 puts "3" into the under-par
// text and 3 puts it into the over-par text. Zero bypasses the string table and prints as "0".
void FormatTotalText(char* out, size_t size, int32_t total) {
    if (total == 0) {
        std::snprintf(out, size, "%d", total);
        return;
    }
    char value[16];
    std::snprintf(value, sizeof value, "%d", std::abs(total));
    FormatValueText(out, size, GetStrTbl14Text(kScreenTextRow, total >= 1 ? kScreenOverParText : kScreenUnderParText), value);
}

// On false nothing has been hidden and the caller must stop. On true, whatever the screen does not
// show again stays hidden this frame.
bool CGolfScore::BeginScreen() {
    if (m_layout == nullptr || !m_layout->IsBuilt()) return false;
    HideAll();
    return true;
}

CSEObj* CGolfScore::ShowObj(int32_t n) { return ShowScreenObject(m_layout, n); }

CSEObj* CGolfScore::ShowResultObj(int32_t n) { return ShowScreenObject(m_resultLayout, n); }

void CGolfScore::PrintAtNode(CSEObj* obj, uint32_t node, float dx, float dy, const char* text) {
    PrintScreenText(obj, node, dx, dy, text);
}

// Entry 0 is the player and 1 to 8 index the name table of the mode. An entry out of range or a
// missing name gives an empty text, never null, so the result can go straight to "%s".
const char* CGolfScore::EntryName(int32_t entry) const {
    if (entry == 0) return m_playerName;
    if (entry < 1 || entry > kGolfComputerGolfers) return "";
    const char* name = m_mode == kGolfModeDoubles ? DoublesTeamNameTexts[entry] : GolfPlayerNameTexts[entry];
    return name != nullptr ? name : "";
}

// An open menu replaces the usual prompts with entry 2 alone.
uint32_t CGolfScore::CardPromptEntries() const {
    if (m_manager != nullptr && m_manager->m_menuOpen == 1) return 1u << 2;
    return HolePromptEntries();
}

// Gives bits 3 and 4 (24) while the game runs and bits 3 and 5 (40) once it is over.
uint32_t CGolfScore::HolePromptEntries() const { return 1u << 3 | (IsGameOver() ? 1u << 5 : 1u << 4); }

void CGolfScore::DrawPromptBar(uint32_t entries) {
    // Returning before ShowObj leaves the bar hidden while an overlay window is up.
    if (g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow()) return;
    CSEObj* bar = ShowObj(1);
    if (bar == nullptr) return;
    for (int32_t e = 1; e <= 6; ++e) {
        const PromptEntry& p = kPromptEntries[e];
        const bool on = (entries >> e & 1u) != 0;
        // Showing the bar does not reset its nodes, so entries not asked for are switched off
        // explicitly. A mask of 24 shows nodes 10, 11, 18 and 19 and hides the other pairs.
        for (uint32_t node : p.shown) bar->SetNodeHidden(node, on ? 0 : 1);
        if (on) PrintOwn(bar, p.glyph, g_pFont != nullptr ? g_pFont->m_z : 0.0f, p.text);
    }
}

void CGolfScore::DrawHolePanel(int32_t hole) {
    ShowObj(0);
    CSEObj* panel = ShowObj(4);
    if (panel == nullptr) return;
    // A hole outside 0 to 9 falls back to index 0 for the tee, cup and par lookups, while node 8
    // below still receives the number as passed.
    const int32_t h = hole >= 0 && hole < 10 ? hole : 0;
    const GolfPoint t = kHoleTee[h], c = kHoleCup[h];
    const float dx = t.x - c.x, dy = t.y - c.y, dz = t.z - c.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.9144f;
    // Splits the length into places, each set as the time of its own node. For 347.6 the hundreds
    // are 3, the tens are 34 % 10 = 4, and the last node gets the remaining 7.6 with its fraction.
    const float hundreds = std::trunc(d / 100.0f);
    const float tens = float(int32_t(d / 10.0f) % 10);
    panel->SetNodeTime(8, float(hole));
    panel->SetNodeTime(9, float(kHolePar[h]));
    panel->SetNodeTime(12, hundreds);
    panel->SetNodeTime(11, tens);
    panel->SetNodeTime(10, d - (tens * 10.0f + hundreds * 100.0f));
}

// A card of the holes a competition plays, one column each: the par row and total, the player's row over the
// holes played so far and the player's total.
namespace {
struct HoleCard {
    int32_t object;
    uint32_t parRow, playerRow, playerTotal, parTotalNode;
    // Entered by hand in the cards below, not summed from kHolePar, so a change to a hole's par
    // has to be carried over here too.
    int32_t parTotal;
    const int32_t* holes;
    int32_t holeCount;
};
// Hole numbers start at 1 and index kHolePar and m_holeScore directly; the cards do not use slot 0
// of either.
constexpr int32_t kCompetitionHoles[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr HoleCard kCompetitionCard{3, 10, 11, 12, 13, 36, kCompetitionHoles, 9};
constexpr HoleCard kDoublesCard{18, 13, 14, 15, 16, 24, kDoublesHoles, 6};
}  // namespace

// Draws both competition cards from the same steps, with the nodes and holes taken from the table.
// A missing card object needs no test here, because the print helpers return on null.
static void DrawHoleCard(CGolfScore* score, const HoleCard& c) {
    if (!score->BeginScreen()) return;
    score->ShowObj(0);
    CSEObj* card = score->ShowObj(c.object);
    char text[64];
    for (int32_t i = 0; i < c.holeCount; ++i) {
        std::snprintf(text, sizeof text, "%d", kHolePar[c.holes[i]]);
        // The offset follows the column, not the hole number: hole 4 of the doubles card is in
        // column 2, at 96.8.
        PrintScreenText(card, c.parRow, float(i) * kScreenColumn, 0.0f, text);
    }
    std::snprintf(text, sizeof text, "%d", c.parTotal);
    PrintOwn(card, c.parTotalNode, kScreenTextOrder, text);
    // Holes not yet reached stay blank. On the doubles card a last hole of 4 fills three columns,
    // for holes 1, 3 and 4.
    for (int32_t i = 0; i < c.holeCount && c.holes[i] <= score->m_lastHole; ++i) {
        FormatHoleCell(text, sizeof text, score->m_holeScore[c.holes[i]]);
        PrintScreenText(card, c.playerRow, float(i) * kScreenColumn, 0.0f, text);
    }
    char total[256];
    // Taken from the player's standing, not added up from the cells above, so it is only as
    // current as that record.
    FormatTotalText(total, sizeof total, score->m_standings[0].total);
    PrintScreenText(card, c.playerTotal, 0.0f, 0.0f, total);
    score->DrawPromptBar(score->CardPromptEntries());
}

void CGolfScore::DrawCompetitionCard() { DrawHoleCard(this, kCompetitionCard); }
void CGolfScore::DrawDoublesCard() { DrawHoleCard(this, kDoublesCard); }

void CGolfScore::DrawStandings() {
    if (!BeginScreen()) return;
    ShowObj(0);
    int32_t hole = m_manager != nullptr ? int32_t(m_manager->m_hole) : m_lastHole;
    // While the game runs the panel goes back to the previous hole. Doubles steps over a hole it
    // does not play: from 6 it passes 5 and shows 4. Once the game is over the number is used as
    // it is.
    if (!IsGameOver() && hole > 0) {
        --hole;
        if (m_mode == kGolfModeDoubles && hole > 0 && !DoublesHole(hole)) --hole;
    }
    DrawHolePanel(hole);
    DrawPromptBar(HolePromptEntries());
    CSEObj* table = ShowObj(2);
    if (table == nullptr) return;
    float rankAt[2], nameAt[2], totalAt[2], highlightAt[2];
    NodePosition(table, 17, rankAt);
    NodePosition(table, 18, nameAt);
    NodePosition(table, 19, totalAt);
    NodePosition(table, 0, highlightAt);
    int32_t row = 0;
    char text[256];
    // Sorts by scanning all entries once for each rank. Entries with equal ranks take successive
    // rows in entry order, so the player comes first in a tie, and the printed number can repeat.
    // Entries still at rank 0 are not listed.
    for (int32_t v = 1; v <= kGolfStandingCount; ++v) {
        for (int32_t entry = 0; entry < kGolfStandingCount; ++entry) {
            const GolfStanding& s = m_standings[entry];
            if (s.rank != v) continue;
            ++row;
            // Rows are counted separately from ranks, so ties do not overlap: the third row is 68
            // below the first whatever its rank.
            const float dy = kScreenRow * float(row - 1);
            std::snprintf(text, sizeof text, "%d", s.rank);
            PrintAtNode(table, 17, 0.0f, dy, text);
            PrintAtNode(table, 18, 0.0f, dy, EntryName(entry));
            if (entry == 0) {
                if (CSEObj* highlight = ShowObj(9)) {
                    highlight->m_flags &= ~kScreenRunPaused;
                    // Only x comes from the highlight's own node; y follows the rank column, to
                    // stay level with the player's row.
                    highlight->SetPosition(highlightAt[0], rankAt[1] + dy);
                }
            }
            FormatTotalText(text, sizeof text, s.total);
            PrintAtNode(table, 19, 0.0f, dy, text);
            // After hole 1 there is no earlier ranking to compare with, and an unchanged rank gets
            // no arrow. The hole tested is the one stepped back above.
            if (hole != 1 && s.rank != s.previousRank) {
                // Arrows belong to rows, not golfers. An entry has one rank and so fills at most
                // one row, which keeps the index within the nine arrows.
                CSEObj* arrow = m_rankArrows[row - 1];
                if (arrow == nullptr) continue;
                ShowState(arrow);
                arrow->SetAnim(1, 0);
                float at[2];
                NodePosition(table, uint32_t(30 + row - 1), at);
                arrow->SetPosition(at[0], at[1]);
                // Time 0 is the climbing picture and 1 the falling one: from rank 5 to 3 gives 0.
                // It is set after SetAnim so that starting the animation cannot replace it.
                arrow->m_time = s.rank < s.previousRank ? 0.0f : 1.0f;
            }
        }
    }
}

// The winner's badge, or the placing badge frozen at the rank, at the anchor node of object 20.
static void DrawPlacingBadge(CGolfScore* score, uint32_t anchorNode) {
    // Object 20 only lends its node's position and is not shown here. The layout is used without a
    // test, so BeginScreen must have succeeded first.
    float at[2];
    NodePosition(score->m_layout->GetObj(20), anchorNode, at);
    const int32_t rank = score->m_standings[0].rank;
    CSEObj* badge = score->ShowObj(rank == 1 ? 8 : 7);
    if (badge == nullptr) return;
    // The badge's pictures start at second place: rank 2 gives time 0 and rank 9 gives 7. The
    // ranking must have been worked out before this is drawn.
    if (rank != 1) badge->SetNodeTime(5, float(rank - 2));
    badge->m_flags &= ~kScreenRunPaused;
    badge->SetPosition(at[0], at[1]);
}

// Prints at whatever draw order the font currently holds, unlike the result figures, which set
// their own.
static void DrawClosingPrompt(CGolfScore* score) {
    PrintOwn(score->ShowObj(16), 5, g_pFont != nullptr ? g_pFont->m_z : 0.0f, "<Action:Button_Cross,UI>");
}

void CGolfScore::DrawCompetitionResult() {
    if (!BeginScreen()) return;
    DrawPlacingBadge(this, 0);
    CSEObj* panel = ShowObj(14);
    const GolfSaveBlock save = GetGolfSaveBlock();
    const char* unit = GetStrTbl14Text(kScreenTextRow, kScreenUnitText);
    char value[64], text[256];
    // Formats the number or the dash first, then puts it into the unit text. Both buffers are
    // reused, so each line is printed before the next call overwrites them.
    auto distance = [&](uint32_t node, float v, bool dash) {
        if (dash)
            std::snprintf(value, sizeof value, "%s", kScreenDash);
        else
            std::snprintf(value, sizeof value, "%3.1f ", double(v));
        FormatValueText(text, sizeof text, unit, value);
        PrintOwn(panel, node, kScreenResultOrder, text);
    };
    std::snprintf(text, sizeof text, "  %3d  ", m_standings[0].total);
    PrintOwn(panel, 47, kScreenResultOrder, text);
    distance(48, m_longestDrive, false);
    // Putts and chip-ins start at -1 and are only ever raised, so a negative value means none was
    // recorded and a dash is shown.
    distance(49, m_longestPutt, m_longestPutt < 0.0f);
    distance(50, m_longestChipIn, m_longestChipIn < 0.0f);
    const int32_t best = save.BestScore();
    // The no-score marker must be caught before formatting, or it would be printed as a real
    // result.
    if (best == kGolfNoBestScore)
        std::snprintf(text, sizeof text, "%s", "  -    ");
    else
        std::snprintf(text, sizeof text, "  %3d  ", best);
    PrintOwn(panel, 51, kScreenResultOrder, text);
    for (int32_t k = 0; k < 3; ++k) {
        const float record = save.DistanceRecord(k);
        // Saved records show a dash at 0 as well as below it, unlike this game's figures, where 0
        // counts as a distance. Nodes 52 to 54 follow the record index.
        distance(uint32_t(52 + k), record, record <= 0.0f);
    }
    // The records before this game's results are written, which happens once the result is closed.
    const bool badges[4] = {m_standings[0].total < best, m_longestDrive > save.DistanceRecord(kGolfLongestDrive),
                            m_longestPutt > save.DistanceRecord(kGolfLongestPutt),
                            m_longestChipIn > save.DistanceRecord(kGolfLongestChipIn)};
    // Badges go to nodes 43 to 46 in the order score, drive, putt, chip-in. The comparisons are
    // strict, lower for the score and higher for the distances, so equalling a record earns no
    // badge.
    for (int32_t k = 0; k < 4; ++k) {
        CSEObj* badge = m_recordBadges[k];
        if (!badges[k] || badge == nullptr) continue;
        float at[2];
        NodePosition(panel, uint32_t(43 + k), at);
        ShowState(badge);
        badge->SetPosition(at[0], at[1]);
    }
    DrawClosingPrompt(this);
}

// Shows the placing and the closing prompt without any figures. The badge is anchored at a
// different node of object 20 than in the single competition.
void CGolfScore::DrawDoublesResult() {
    if (!BeginScreen()) return;
    DrawPlacingBadge(this, 0x300);
    DrawClosingPrompt(this);
}

}  // namespace mng_golf
