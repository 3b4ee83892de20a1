/*
 * Draws the card, the standings and the result of the two three-hole matches from a GolfScoreView,
 * without changing it. Both matches share DrawCard and DrawHole, and a versus flag selects where
 * names, totals and rows come from. Each screen first needs a built score layout, then has a Build
 * function work out plain values, and prints those at layout nodes. Prompts and the hole panel are
 * not drawn here but handed back in a GolfScreenRequest, whose drawn stays false when the layout
 * is not ready.
 */
#include "src/minigame/19Golf/golf_match_screens.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_score_draw.h"
#include "src/string_tbl/text_tables.h"

namespace mng_golf {

namespace {

constexpr float kColumnStep = 48.4f;
constexpr float kRowStep = 34.0f;
constexpr float kMatchTextOrder = 32768.0f;

// The player-one and player-two labels of the string table, or their built-in texts while it has none.
const char* PlayerLabel(int32_t player) {
    const char* bound = GolfPlayerNameTexts[player == 0 ? 11 : 12];
    return BoundOrBuiltIn(bound, (player == 0 ? "１Ｐ" : "２Ｐ"));
}

// Entries combine with a bitwise or: entries 3 and 5 give 8 + 32 = 40.
uint32_t Entry(int32_t n) { return 1u << n; }

bool LayoutReady(const CCSEObjAll* layout) { return layout != nullptr && layout->IsBuilt(); }

void NodeNumber(CSEObj* o, uint32_t node, float dx, float dy, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    PrintScreenText(o, node, dx, dy, text);
}

void NodeTotal(CSEObj* o, uint32_t node, float dx, float dy, int32_t total) {
    char text[128];
    FormatTotalText(text, sizeof text, total);
    PrintScreenText(o, node, dx, dy, text);
}

// The buffers come in as array references, so sizeof gives their 260 bytes and not the size of a
// pointer. A null player name becomes an empty text.
void Names(const GolfScoreView& v, bool versus, char (&player)[kGolfMatchNameBytes], char (&opponent)[kGolfMatchNameBytes]) {
    const char* p = versus ? v.playerName : PlayerLabel(0);
    std::snprintf(player, sizeof player, "%s", p != nullptr ? p : "");
    if (versus)
        ResolveMatchHostessName(v.opponentIndex, opponent, sizeof opponent);
    else
        std::snprintf(opponent, sizeof opponent, "%s", PlayerLabel(1));
}

// A hole outside 0 to 9 falls back to entry 0 of the par table.
int32_t ParOf(int32_t hole) { return kHolePar[hole >= 0 && hole < 10 ? hole : 0]; }

// Keeps the count within 0 to 3, which BuildMatchCard relies on for its three-entry arrays.
int32_t ShownHoles(const GolfScoreView& v) { return v.lastHole < 0 ? 0 : v.lastHole > 3 ? 3 : v.lastHole; }

}  // namespace

// A null or empty buffer is left alone; otherwise out always ends up terminated, and empty when
// the index has no name.
void ResolveMatchHostessName(int32_t index, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    const char* name = GolfHostessName(index);
    // A name entered by the player may be longer than the buffer: it is cut, never overrun.
    std::snprintf(out, size, "%s", name != nullptr ? name : "");
}

GolfMatchCard BuildMatchCard(const GolfScoreView& v, bool versus) {
    GolfMatchCard c;
    for (int32_t hole = 1; hole <= 3; ++hole) c.par[hole - 1] = ParOf(hole);
    // A fixed sum, not added up from c.par, so a change to the pars of holes 1 to 3 has to be
    // repeated here.
    c.parTotal = 11;
    c.columns = ShownHoles(v);
    for (int32_t hole = 1; hole <= c.columns; ++hole) {
        c.player[hole - 1] = v.holeScore[hole];
        c.opponent[hole - 1] = v.opponentHoleScore[hole];
        // The versus adds up just the columns shown: cells of +1 and -1 after two holes give a
        // total of 0. The two-player match takes its totals from the record below.
        if (versus) {
            c.playerTotal += v.holeScore[hole];
            c.opponentTotal += v.opponentHoleScore[hole];
        }
    }
    if (!versus) {
        c.playerTotal = v.total[0];
        c.opponentTotal = v.total[1];
    }
    return c;
}

GolfMatchStandings BuildMatchStandings(const GolfScoreView& v, bool versus) {
    GolfMatchStandings s;
    s.playerTotal = v.total[0];
    s.opponentTotal = v.total[1];
    // The lower row shares rank 1 when the totals are equal. Versus totals of 3 and 1 put the
    // player in row 2, with ranks 1 and 2; a versus draw leaves the player in row 1.
    s.rowRank[1] = v.total[0] == v.total[1] ? "1" : "2";
    if (versus)
        s.playerRow = v.total[1] < v.total[0] ? 2 : 1;
    else
        s.playerRow = v.rank[0] == 2 ? 2 : 1;
    return s;
}

GolfVersusResult BuildVersusResult(const GolfScoreView& v) {
    GolfVersusResult r;
    // Lower wins: -1 against +2 puts object 8 at the player's place and object 7 at the hostess's.
    // A draw leaves both objects at -1, so callers must test draw first.
    if (v.total[0] < v.total[1]) {
        r.objectAtA = 8, r.objectAtB = 7;
    } else if (v.total[0] > v.total[1]) {
        r.objectAtA = 7, r.objectAtB = 8;
    } else {
        r.draw = true;
    }
    return r;
}

int32_t TwoPlayerResultObject(const GolfScoreView& v) {
    // Decided by rank, not by total, unlike the versus result.
    if (v.rank[0] == v.rank[1]) return 2;
    return v.rank[0] == 1 ? 0 : 1;
}

namespace {

// A match screen starts on a built layout with the backdrop shown and both names resolved.
bool BeginMatchScreen(const GolfScoreView& v, bool versus, GolfScreenRequest* req, char (&player)[kGolfMatchNameBytes],
                      char (&opponent)[kGolfMatchNameBytes]) {
    // On false neither name buffer has been written, so the caller has to return before using
    // them.
    if (!LayoutReady(v.layout)) return false;
    req->drawn = true;
    Names(v, versus, player, opponent);
    ShowScreenObject(v.layout, 0);
    return true;
}

GolfScreenRequest DrawCard(const GolfScoreView& v, bool versus) {
    GolfScreenRequest req;
    char player[kGolfMatchNameBytes], opponent[kGolfMatchNameBytes];
    if (!BeginMatchScreen(v, versus, &req, player, opponent)) return req;
    CSEObj* card = ShowScreenObject(v.layout, 13);
    const GolfMatchCard c = BuildMatchCard(v, versus);
    // All three pars are shown from the start, while the score cells below stop at the last hole
    // played.
    for (int32_t i = 0; i < 3; ++i) NodeNumber(card, 8, float(i) * kColumnStep, 0, c.par[i]);
    char parTotal[16];
    std::snprintf(parTotal, sizeof parTotal, "%d", c.parTotal);
    PrintOwn(card, 15, kMatchTextOrder, parTotal);
    char cell[16];
    for (int32_t i = 0; i < c.columns; ++i) {
        FormatHoleCell(cell, sizeof cell, c.player[i]);
        PrintScreenText(card, 9, float(i) * kColumnStep, 0, cell);
        FormatHoleCell(cell, sizeof cell, c.opponent[i]);
        PrintScreenText(card, 10, float(i) * kColumnStep, 0, cell);
    }
    NodeTotal(card, 11, 0, 0, c.playerTotal);
    NodeTotal(card, 12, 0, 0, c.opponentTotal);
    PrintScreenText(card, 13, 0, 0, player);
    PrintScreenText(card, 14, 0, 0, opponent);
    // A card opened during play asks for entry 2 alone (value 4). Between holes it asks for 3 and
    // 4 (24), after the game for 3 and 5 (40).
    if (v.menuOpen == 1)
        req.promptEntries = Entry(2);
    else
        req.promptEntries = Entry(3) | Entry(v.gameOver != 0 ? 5 : 4);
    return req;
}

GolfScreenRequest DrawHole(const GolfScoreView& v, bool versus) {
    GolfScreenRequest req;
    char player[kGolfMatchNameBytes], opponent[kGolfMatchNameBytes];
    if (!BeginMatchScreen(v, versus, &req, player, opponent)) return req;
    ShowScreenObject(v.layout, 4);
    if (versus)
        req.holePanel = v.lastHole;
    else
        req.holePanel = v.gameOver != 0 || v.currentHole == 0 ? int32_t(v.currentHole) : int32_t(v.currentHole) - 1;
    // In the two-player match the manager's hole has already moved on when this screen shows,
    // hence the minus one above: after hole 1 it is 2, so panel 1 is asked for. After hole 3 it
    // has not moved and is used as it is. Zero stays zero, meaning no panel.
    req.promptEntries = Entry(3) | Entry(v.gameOver != 0 ? 5 : 4);
    CSEObj* table = ShowScreenObject(v.layout, 10);
    const GolfMatchStandings s = BuildMatchStandings(v, versus);
    // The two offsets are always opposite: row 1 gives the player 0 and the opponent 34, row 2 the
    // reverse.
    const float playerDy = float(s.playerRow - 1) * kRowStep;
    const float opponentDy = float(2 - s.playerRow) * kRowStep;
    // Ranks belong to the rows, not to the sides, so they are printed without the player and
    // opponent offsets.
    PrintScreenText(table, 10, 0, 0, s.rowRank[0]);
    PrintScreenText(table, 10, 0, kRowStep, s.rowRank[1]);
    PrintScreenText(table, 11, 0, playerDy, player);
    PrintScreenText(table, 11, 0, opponentDy, opponent);
    if (versus) {
        if (CSEObj* highlight = ShowScreenObject(v.layout, 9)) {
            highlight->m_flags &= ~kCseRunPaused;
            float hx = 0, hy = 0, ry = 0, rx = 0;
            ScreenNodePosition(table, 14, &hx, &hy);
            ScreenNodePosition(table, 10, &rx, &ry);
            // The highlight takes its x from node 14 and its y from the rank node plus the
            // player's row offset, so it follows the player to row 2.
            highlight->SetPosition(hx, ry + playerDy);
        }
    }
    NodeTotal(table, 12, 0, playerDy, s.playerTotal);
    NodeTotal(table, 12, 0, opponentDy, s.opponentTotal);
    return req;
}

}  // namespace

GolfScreenRequest DrawVersusCard(const GolfScoreView& v) { return DrawCard(v, true); }
GolfScreenRequest DrawTwoPlayerCard(const GolfScoreView& v) { return DrawCard(v, false); }
GolfScreenRequest DrawVersusHole(const GolfScoreView& v) { return DrawHole(v, true); }
GolfScreenRequest DrawTwoPlayerHole(const GolfScoreView& v) { return DrawHole(v, false); }

GolfScreenRequest DrawVersusResult(const GolfScoreView& v) {
    GolfScreenRequest req;
    if (!LayoutReady(v.layout)) return req;
    req.drawn = true;
    // Object 20 is only looked up, to read the two places from its nodes; it is not shown through
    // ShowScreenObject.
    CSEObj* anchor = v.layout->GetObj(20);
    float ax = 0, ay = 0, bx = 0, by = 0;
    ScreenNodePosition(anchor, 0x100, &ax, &ay);
    ScreenNodePosition(anchor, 0x200, &bx, &by);
    const GolfVersusResult r = BuildVersusResult(v);
    if (r.draw) {
        // The draw object comes from the result layout and has a fixed position, so the two anchor
        // places go unused in a draw.
        if (CSEObj* o = ShowScreenObject(v.resultLayout, 2)) {
            o->m_flags &= ~kCseRunPaused;
            o->SetPosition(150.0f, -100.0f);
        }
    } else {
        auto badge = [&](int32_t n, float x, float y) {
            CSEObj* o = ShowScreenObject(v.layout, n);
            if (o == nullptr) return;
            o->m_flags &= ~kCseRunPaused;
            // Object 7 has its node 5 set back to time 0 on every draw; object 8 does not.
            if (n == 7) o->SetNodeTime(5, 0.0f);
            o->SetPosition(x, y);
        };
        badge(r.objectAtA, ax, ay);
        badge(r.objectAtB, bx, by);
    }
    PrintScreenText(ShowScreenObject(v.layout, 16), 5, 0, 0, "<Action:Button_Cross,UI>");
    return req;
}

GolfScreenRequest DrawTwoPlayerResult(const GolfScoreView& v) {
    GolfScreenRequest req;
    // The test is on the score layout although only the result layout is shown, since that is what
    // drawn reports. No prompt entries are asked for.
    if (!LayoutReady(v.layout)) return req;
    req.drawn = true;
    if (CSEObj* o = ShowScreenObject(v.resultLayout, TwoPlayerResultObject(v))) o->m_flags &= ~kCseRunPaused;
    return req;
}

}  // namespace mng_golf
