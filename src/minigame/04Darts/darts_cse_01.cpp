/*
 * Puts scores, dart hits, finish hints, turn changes and results on the layouts of two darts
 * screens, a countdown one and a count-up one, through one shared set of free helpers.
 * OnLayoutReady clones the row and digit objects first; the setters then write into those clones
 * by node and frame. ShowGameBoard, ShowTurnChange, ShowTurnBoard and ShowResult each set the
 * display mode and swap which objects are visible, while the Draw methods print names over
 * whatever is showing. Suspend records visibility as bit masks and Resume reads them back, so both
 * must be given the same clone lists in the same order. Hiding a whole object and hiding its nodes
 * are used separately: nodes say what a display contains, objects say whether its screen is up.
 */
#include "src/minigame/04Darts/darts_cse_01.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "src/cse/font.h"
#include "src/cse/sprite.h"

namespace MGDarts {

namespace cse01 {

// Each dart owns ten consecutive nodes from 1: the bull, then three sets of three. For dart 1 the
// base is 11, so the bull is node 11 and the tens digit of the double (s = 1, k = 1) is 11 + 1 + 3
// + 1 = 16. The same numbering serves the hit object and the hint object, which is why the object
// is a parameter.
MGDartsCse::SegmentNodes HitNodes(uint32_t object, int32_t dart) {
    const uint32_t base = uint32_t(dart) * 10u + 1u;
    MGDartsCse::SegmentNodes nodes{};
    nodes.bull = Node(object, base);
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t k = 0; k < 3; ++k) nodes.sets[s][k] = Node(object, base + 1 + s * 3 + k);
    return nodes;
}

// Eight mark nodes per dart, so dart 2 starts at 0x20 + 16 = 0x30. The caller's array must have
// room for all eight; ZeroOneDartMark gives the entries their roles.
void MarkNodes(int32_t dart, uint32_t out[8]) {
    for (uint32_t k = 0; k < 8; ++k) out[k] = Node(13, 0x20 + uint32_t(dart) * 8 + k);
}

}  // namespace cse01

namespace {

using cse01::Node;

// The inning rows of both screens: per player `perPlayer` rows on the plate, as many on the board.
void ZeroOneBuildRows(MGDartsCse& screen, DartsCseObjRef* plate, DartsCseObjRef* board, int32_t perPlayer) {
    // The list is flat, first player's rows then the second's. With eight rows per player, j = 10
    // gives player 1, row 2; PlateRow and BoardRow compute the same index in reverse.
    for (int32_t j = 0; j < 2 * perPlayer; ++j) {
        const int32_t player = j / perPlayer;
        const uint32_t row = uint32_t(j % perPlayer);
        const int32_t plateObject = cse01::kPlate[player];
        plate[j] = screen.MakeObjRef(cse01::kRowSource, true);
        MGDartsCse::PlaceAtNode(plate[j].obj, screen.GetObj(plateObject),
                                Node(uint32_t(plateObject), cse01::kRowAnchor + row));
        // A new row starts with its digits and dash blank, so an inning without a score shows
        // nothing.
        MGDartsCse::SetNodesHidden(plate[j].obj, cse01::kRowNodes, 4, 1);
    }
    // The anchor depends on the row alone, not on the player, so both players' board rows lie on
    // top of each other. They start hidden, and ShowTurnChange reveals one player's half.
    for (int32_t k = 0; k < 2 * perPlayer; ++k) {
        board[k] = screen.MakeObjRef(cse01::kRowSource, true);
        MGDartsCse::SetObjHidden(board[k].obj, 1);
        MGDartsCse::PlaceAtNode(board[k].obj, screen.GetObj(cse01::kBoard),
                                Node(uint32_t(cse01::kBoard), cse01::kRowAnchor + uint32_t(k % perPlayer)));
        MGDartsCse::SetNodesHidden(board[k].obj, cse01::kRowNodes, 4, 1);
    }
}

// One inning's score on its plate row and board row: a bust (negative) is a dash. The board row waits
// hidden for the turn change.
void ZeroOneRowScore(CSEObj* plate, CSEObj* board, int32_t score) {
    MGDartsCse::PlayObjAnim(board, 1);
    for (CSEObj* row : {plate, board}) {
        // The dash is the fourth node and ShowDigits gets just the first three, so a dash left
        // from an earlier score would stay beside the new number unless all four are blanked
        // first. A score of 0 takes the digit branch and is not a dash.
        MGDartsCse::SetNodesHidden(row, cse01::kRowNodes, 4, 1);
        if (score < 0)
            MGDartsCse::SetNodeHidden(row, cse01::kRowNodes[3], 0);
        else
            MGDartsCse::ShowDigits(row, score, cse01::kRowNodes, 3);
    }
    // Hidden last, after the animation call and the node changes, so the board row ends hidden
    // whatever those calls did to it.
    MGDartsCse::SetObjHidden(board, 1);
}

// Walks the lists by their own counts, and skips a player whose award rows do not exist, so it can
// run before any result was shown.
void ZeroOneHideAwardRows(const MGDartsCse& screen) {
    for (int32_t p = 0; p < screen.PlayerCount(); ++p)
        if (const DartsCsePlayerAwards* rows = screen.GetAwardRows(p)) {
            for (int32_t k = 0; k < rows->nameRows.count; ++k) MGDartsCse::SetObjHidden(rows->nameRows.items[k].obj, 1);
            for (int32_t k = 0; k < rows->countRows.count; ++k) MGDartsCse::SetObjHidden(rows->countRows.items[k].obj, 1);
        }
}

// The same walk as ZeroOneHideAwardRows, but it stops the rows' animations; ClearResult uses it
// when a result is taken down.
void ZeroOneStopAwardRows(const MGDartsCse& screen) {
    for (int32_t p = 0; p < screen.PlayerCount(); ++p)
        if (const DartsCsePlayerAwards* rows = screen.GetAwardRows(p)) {
            for (int32_t k = 0; k < rows->nameRows.count; ++k) MGDartsCse::StopObj(rows->nameRows.items[k].obj);
            for (int32_t k = 0; k < rows->countRows.count; ++k) MGDartsCse::StopObj(rows->countRows.items[k].obj);
        }
}

// The clones a screen hides and brings back with its layout objects.
struct ZeroOneClones {
    // The pointers are borrowed from the screen's member arrays for the length of one call;
    // nothing here owns or releases a clone.
    DartsCseObjRef* plateRows;
    DartsCseObjRef* boardRows;
    // Rows of both players together, twice the rows per player, and it applies to the plate list
    // and the board list alike.
    int32_t rowCount;
    // Points at two groups of three, one group per player; each group gets its own mask.
    DartsCseObjRef (*bigDigits)[3];
    DartsCseObjRef* boardDigits;
    // Six when each player has a set of three, three when both players share one set.
    int32_t boardDigitCount;
};

// The award rows and the result displays are not brought back: a result is shown afresh.
void ZeroOneSuspend(MGDartsCse& screen, DartsCseShownMasks* shown, const ZeroOneClones& c) {
    // Every call overwrites the masks. Suspending twice without a Resume between would record an
    // already hidden screen, and the later Resume would then bring nothing back.
    ZeroOneHideAwardRows(screen);
    // Both result objects are hidden before the mask is taken, so their bits stay clear and Resume
    // leaves them hidden.
    screen.ShowObject(cse01::kOneResult, 1);
    screen.ShowObject(cse01::kTwoResult, 1);
    shown->objects = 0;
    const int32_t count = screen.GetObjectCount();
    // The mask has one bit per object index, hence the stop at 32. A null object leaves its bit
    // clear.
    for (int32_t i = 0; i < count && i < 32; ++i) {
        CSEObj* obj = screen.GetObj(i);
        if (obj == nullptr) continue;
        if (!obj->IsHidden()) shown->objects |= 1u << i;
        obj->SetHidden(1);
    }
    shown->plateRows = MGDartsCse::HideRefs(c.plateRows, c.rowCount);
    shown->boardRows = MGDartsCse::HideRefs(c.boardRows, c.rowCount);
    for (int32_t p = 0; p < 2; ++p) shown->bigDigits[p] = MGDartsCse::HideRefs(c.bigDigits[p], 3);
    // The board digits are clones too: left alone they would float over the hidden screen.
    shown->boardDigits = MGDartsCse::HideRefs(c.boardDigits, c.boardDigitCount);
}

// Shows what the masks name and touches nothing else, so an object that was already hidden before
// Suspend stays hidden.
void ZeroOneResume(MGDartsCse& screen, const DartsCseShownMasks* shown, const ZeroOneClones& c) {
    const int32_t count = screen.GetObjectCount();
    for (int32_t i = 0; i < count && i < 32; ++i)
        if ((shown->objects & (1u << i)) != 0) screen.ShowObject(i, 0);
    MGDartsCse::ShowRefs(c.plateRows, c.rowCount, shown->plateRows);
    MGDartsCse::ShowRefs(c.boardRows, c.rowCount, shown->boardRows);
    for (int32_t p = 0; p < 2; ++p) MGDartsCse::ShowRefs(c.bigDigits[p], 3, shown->bigDigits[p]);
    MGDartsCse::ShowRefs(c.boardDigits, c.boardDigitCount, shown->boardDigits);
}

// The score on the plate's big digits: one, two or three clones at the anchors of the digit count.
void ZeroOneBigDigits(MGDartsCse& screen, DartsCseObjRef* big, int32_t player, const int32_t* digits, int32_t count) {
    // Digits arrive least significant first while the clones run from the highest place. For 140
    // the digits are {0, 4, 1}; clone 0 takes digits[3 - 1 - 0] = 1 and sits at the first anchor
    // of the three-digit row. The count must be 1 to 3, since count - 1 selects the anchor row.
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* obj = big[i].obj;
        if (i >= count) {
            // An unused place is blanked by its node and not by its object. ShowTurnBoard shows
            // all three objects again, and a leading place hidden by object would reappear with an
            // old digit.
            MGDartsCse::SetNodeHidden(obj, cse01::kBigDigitNode[player], 1);
            continue;
        }
        float x = 0.0f, y = 0.0f;
        screen.GetNodePosition(cse01::kPlate[player], cse01::kBigAnchors[player][count - 1][i], &x, &y);
        MGDartsCse::MoveObjTo(obj, x, y);
        MGDartsCse::SetNodeHidden(obj, cse01::kBigDigitNode[player], 0);
        MGDartsCse::SetNodeFrame(obj, cse01::kBigDigitNode[player], digits[count - 1 - i]);
    }
}

// The dart's mark row: a miss, the label and number of the ring, or the bull.
void ZeroOneDartMark(CSEObj* marks, int32_t dart, int32_t multiplier, int32_t number) {
    uint32_t nodes[8];
    cse01::MarkNodes(dart, nodes);
    // The whole row is cleared first because the layouts overlap: nodes[6] is the number of a
    // triple and also part of the bull.
    MGDartsCse::SetNodesHidden(marks, nodes, 8, 1);
    if (number <= 0) {
        MGDartsCse::SetNodeHidden(marks, nodes[0], 0);
        MGDartsCse::SetNodeFrame(marks, nodes[0], 4);
    } else if (number <= 24) {
        // The multiplier is held to 1..3, then picks a label and number pair: (1, 2), (3, 4) or
        // (5, 6). A triple 20 shows nodes[5] at frame 2 and nodes[6] at frame 20.
        const int32_t m = multiplier < 1 ? 1 : multiplier > 3 ? 3 : multiplier;
        MGDartsCse::SetNodeHidden(marks, nodes[1 + (m - 1) * 2], 0);
        MGDartsCse::SetNodeFrame(marks, nodes[1 + (m - 1) * 2], m - 1);
        MGDartsCse::SetNodeHidden(marks, nodes[2 + (m - 1) * 2], 0);
        MGDartsCse::SetNodeFrame(marks, nodes[2 + (m - 1) * 2], number);
    } else {
        // Numbers above 24 count as the bull. The multiplier sets the frame of both nodes: 2 gives
        // frame 1, while 0 and 1 both give frame 0.
        const int32_t frame = multiplier - 1 < 0 ? 0 : multiplier - 1;
        MGDartsCse::SetNodeHidden(marks, nodes[7], 0);
        MGDartsCse::SetNodeFrame(marks, nodes[7], frame);
        MGDartsCse::SetNodeHidden(marks, nodes[6], 0);
        MGDartsCse::SetNodeFrame(marks, nodes[6], frame);
    }
}

// One more dart of the turn: where it hit, one icon less, and its mark (shown again by the turn change).
void ZeroOneDartHit(MGDartsCse& screen, int32_t* dartsShown, int32_t multiplier, int32_t number) {
    // The slot comes from the screen's own counter, not from the caller's dart index. After three
    // darts further hits are ignored until ResetDartHits puts the counter back to 0.
    if (*dartsShown >= 3) return;
    const int32_t n = *dartsShown;
    MGDartsCse::ShowSegment(screen.GetObj(cse01::kHits), multiplier, number, cse01::HitNodes(cse01::kHits, n));
    // Clears the icons of this dart and of the ones before it: on the second dart n is 1, so icons
    // 1 and 2 go. Repeating the earlier ones costs nothing and keeps the icons in step with the
    // counter.
    for (int32_t k = 1; k <= n + 1 && k <= 3; ++k) {
        MGDartsCse::SetNodeHidden(screen.GetObj(cse01::kIcons), cse01::kIconNodes[k - 1], 1);
        MGDartsCse::SetNodeHidden(screen.GetObj(cse01::kMarks), cse01::kTurnMarkNodes[k - 1], 1);
    }
    screen.PlayAnim(cse01::kMarks, 1, -1);
    ZeroOneDartMark(screen.GetObj(cse01::kMarks), n, multiplier, number);
    // The marks are filled in now but kept hidden during play; ShowTurnChange shows the object
    // with the nodes already set.
    screen.ShowObject(cse01::kMarks, 1);
    ++*dartsShown;
}

// Undoes ZeroOneDartHit for all three darts: hit and mark nodes go, the icons and turn marks
// return. The caller must also zero its dart counter, or the next hit would land in a later slot.
void ZeroOneResetDartHits(MGDartsCse& screen) {
    for (int32_t n = 0; n < 3; ++n) {
        for (int32_t object : {cse01::kHits, 22}) {
            const MGDartsCse::SegmentNodes nodes = cse01::HitNodes(uint32_t(object), n);
            MGDartsCse::SetNodeHidden(screen.GetObj(object), nodes.bull, 1);
            for (const auto& set : nodes.sets) MGDartsCse::SetNodesHidden(screen.GetObj(object), set, 3, 1);
        }
        uint32_t marks[8];
        cse01::MarkNodes(n, marks);
        MGDartsCse::SetNodesHidden(screen.GetObj(cse01::kMarks), marks, 8, 1);
    }
    MGDartsCse::SetNodesHidden(screen.GetObj(cse01::kIcons), cse01::kIconNodes, 3, 0);
    MGDartsCse::SetNodesHidden(screen.GetObj(cse01::kMarks), cse01::kTurnMarkNodes, 3, 0);
}

// A player's name at a node of `at` while `shown` is visible.
void ZeroOnePrintName(const CSEObj* shown, CSEObj* at, uint32_t node, const char* name, uint32_t colour) {
    // Visibility is taken from one object and position from another, so a name can follow the
    // showing and hiding of an object it is not attached to. Without a font or either object
    // nothing is printed.
    if (shown == nullptr || shown->IsHidden() || at == nullptr || g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    at->SetupFontFromNode(node, 0);
    // Priority, colour, alpha and size are written after the node set-up so that these values are
    // the ones in force when printing.
    font.m_z = cse01::kTextPriority;
    font.m_colour = colour;
    font.m_alpha = 255;
    font.SetSize(MGDartsCse::PlayerNameSize());
    // The name is passed as an argument and not as the format, so a percent sign in a player's
    // name prints as itself.
    font.Printf("%s", name);
}

// The turn-change plates (one for a solo game, one per player otherwise) with their names.
void ZeroOneTurnNames(MGDartsCse& screen) {
    const int32_t players = screen.PlayerCount();
    for (int32_t p = 0; p < players; ++p) {
        // A solo game has a plate of its own. With two players, index 0 goes to the first plate
        // and 1 to the second; since each plate gates its own name, a hidden plate prints none.
        const int32_t object = players == 1 ? cse01::kOnePlate : p == 0 ? cse01::kFirstPlate : cse01::kSecondPlate;
        CSEObj* plate = screen.GetObj(object);
        ZeroOnePrintName(plate, plate, Node(uint32_t(object), cse01::kTurnName), screen.GetPlayerName(p), GetUiColor(1));
    }
}

// Solo and two-player results are separate layout objects with different name nodes, so the player
// count decides which object is asked for visibility and position.
void ZeroOneResultNames(MGDartsCse& screen) {
    if (screen.PlayerCount() == 1) {
        CSEObj* result = screen.GetObj(cse01::kOneResult);
        ZeroOnePrintName(result, result, cse01::kOneResultName, screen.GetPlayerName(0), GetUiColor(1));
        return;
    }
    CSEObj* result = screen.GetObj(cse01::kTwoResult);
    for (int32_t p = 0; p < 2; ++p)
        ZeroOnePrintName(result, result, cse01::kTwoResultNames[p], screen.GetPlayerName(p), GetUiColor(1));
}

void ZeroOneGameNames(MGDartsCse& screen) {
    // The first player's name is positioned by a node of object 1 but follows the visibility of
    // object 0; the second player's uses object 3 for both.
    ZeroOnePrintName(screen.GetObj(0), screen.GetObj(1), cse01::kPlateNames[0], screen.GetPlayerName(0), 0xFFFFFFFFu);
    if (screen.PlayerCount() == 2)
        ZeroOnePrintName(screen.GetObj(3), screen.GetObj(3), cse01::kPlateNames[1], screen.GetPlayerName(1), 0xFFFFFFFFu);
}

// The award-row anchors of the result display: one table for a solo game, one per player otherwise.
uint32_t ZeroOneAwardAnchor(const MGDartsCse& screen, uint32_t base, int32_t player, int32_t row) {
    // An out-of-range row yields node 0 rather than an anchor from a neighbouring table.
    if (row < 0 || row >= MGDartsCse01::kAwardRows) return 0;
    const uint32_t object = screen.PlayerCount() == 1 ? 5u : 6u;
    // Each player's table is 0x10 nodes wide. With base 0x51, player 1 and row 2 in a two-player
    // game, the result is 0x51 + 0x10 + 2 = 0x63 of object 6. The count table begins at 0x71,
    // directly after the two name tables, so more than 16 rows would run into the next table.
    return Node(object, base + uint32_t(screen.PlayerCount() == 1 ? 0 : player == 1 ? 1 : 0) * 0x10 + uint32_t(row));
}

const uint32_t kZeroOneAwardNames[kDartsAwardKinds] = {Node(14, 1), Node(14, 2),  Node(14, 3),  Node(14, 4),
                                                       Node(14, 5), Node(14, 6),  Node(14, 7),  Node(14, 8),
                                                       Node(14, 9), Node(14, 10), Node(14, 11), Node(14, 12)};

}  // namespace

using namespace cse01;

MGDartsCse01::~MGDartsCse01() {
    // While the layout was never built there are no clones to give back. Otherwise the digit and
    // row entries are released here, and the award list, which the base builds, through
    // ClearAwardList.
    if (m_ready == 0) return;
    for (auto& player : m_boardDigits)
        for (DartsCseObjRef& ref : player) ReleaseObjRef(&ref);
    for (auto& player : m_bigDigits)
        for (DartsCseObjRef& ref : player) ReleaseObjRef(&ref);
    for (DartsCseObjRef& ref : m_plateRows) ReleaseObjRef(&ref);
    for (DartsCseObjRef& ref : m_boardRows) ReleaseObjRef(&ref);
    ClearAwardList();
}

// Returns null for a player or row outside the lists. The node helpers do nothing for a null
// object, so a score for a row that is not on screen is dropped without a check in the callers.
CSEObj* MGDartsCse01::PlateRow(int32_t player, int32_t row) const {
    if (player < 0 || player > 1 || row < 0 || row >= kRowsPerPlayer) return nullptr;
    return m_plateRows[player * kRowsPerPlayer + row].obj;
}

CSEObj* MGDartsCse01::BoardRow(int32_t player, int32_t row) const {
    if (player < 0 || player > 1 || row < 0 || row >= kRowsPerPlayer) return nullptr;
    return m_boardRows[player * kRowsPerPlayer + row].obj;
}

void MGDartsCse01::OnLayoutReady() {
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < 3; ++i) {
            // The very first digit is the layout's own object and the other five are clones of it,
            // so the original is in use here and needs no separate hiding.
            m_boardDigits[p][i] = MakeObjRef(kBoardDigit, !(p == 0 && i == 0));
            SetObjHidden(m_boardDigits[p][i].obj, 1);
        }
    ZeroOneBuildRows(*this, m_plateRows, m_boardRows, kRowsPerPlayer);
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < 3; ++i) {
            m_bigDigits[p][i] = MakeObjRef(kBigDigit[p], true);
            SetNodeHidden(m_bigDigits[p][i].obj, kBigDigitNode[p], 1);
        }
    HideFinishHint();
    BuildAwardList();
    // Rows start out labelled from inning 1, as SetInningLabels adds one to the zero-based first
    // inning.
    SetInningLabels(0);
    // Names the base version on purpose: a plain Suspend() would run this class's override and
    // overwrite the visibility masks during set-up.
    MGDartsCse::Suspend();
}

void MGDartsCse01::Suspend() {
    // The two sets of three board digits lie one after the other in memory and are passed as one
    // run of six, which gives six bits in a single mask.
    ZeroOneSuspend(*this, &m_shown, {m_plateRows, m_boardRows, 2 * kRowsPerPlayer, m_bigDigits, &m_boardDigits[0][0], 6});
}

void MGDartsCse01::Resume() {
    // The lists and counts must match those in Suspend entry for entry; a different order would
    // hand a visibility bit to the wrong clone.
    ZeroOneResume(*this, &m_shown, {m_plateRows, m_boardRows, 2 * kRowsPerPlayer, m_bigDigits, &m_boardDigits[0][0], 6});
}

void MGDartsCse01::ShowGameBoard() {
    m_displayMode = 1;
    PlayAnim(0, 1, -1);
    PlayAnim(24, 1, -1);
    PlayAnim(1, 5, -1);
    // The second player's objects are started only in a two-player game.
    if (PlayerCount() == 2) {
        PlayAnim(2, 1, -1);
        PlayAnim(25, 1, -1);
        PlayAnim(3, 5, -1);
    }
    for (int32_t n : {8, kHits, kIcons}) ShowObject(n, 0);
    // The source row serves as the template for the row clones and must not appear itself, so it
    // is hidden here while the clones carry the scores.
    if (CSEObj* source = GetObj(kRowSource)) {
        source->m_flags |= kCseHeld;
        source->SetHidden(1);
    }
    for (int32_t n : {kBoard, kOneResult, kTwoResult}) ShowObject(n, 1);
    // All four leader nodes are shown at the start; ShowLeaderMark later chooses among them from
    // the standing and the active player.
    SetNodesHidden(GetObj(kLeader), kLeaderNodes, 4, 0);
    // A new game begins without a hint and with the dart counter at 0, whatever the previous game
    // left behind.
    HideFinishHint();
    ResetDartHits();
}

// Both players share one inning count, so the player argument is not used: each plate and the
// turn-change board get the same numbers, and a solo game leaves the second plate alone.
void MGDartsCse01::SetInning(int32_t /*player*/, int32_t inning, int32_t inningCount) {
    const bool two = PlayerCount() == 2;
    for (int32_t object : {kPlate[0], kPlate[1], kBoard}) {
        if (object == kPlate[1] && !two) continue;
        const uint32_t o = uint32_t(object);
        CSEObj* obj = GetObj(object);
        ShowNumber1or2(obj, inning, Node(o, kInningCounter.tens), Node(o, kInningCounter.ones), Node(o, kInningCounter.single));
        ShowNumber1or2(obj, inningCount, Node(o, kInningsCounter.tens), Node(o, kInningsCounter.ones), Node(o, kInningsCounter.single));
    }
}

// The index is the row on screen, counted from 0. No first-inning offset is applied, so after the
// labels move on the caller must pass row positions and not inning numbers.
void MGDartsCse01::SetInningScore(int32_t player, int32_t inningIndex, int32_t score) {
    ZeroOneRowScore(PlateRow(player, inningIndex), BoardRow(player, inningIndex), score);
}

void MGDartsCse01::ClearInningScore(int32_t player, int32_t inningIndex) {
    SetNodesHidden(PlateRow(player, inningIndex), kRowNodes, 4, 1);
    SetNodesHidden(BoardRow(player, inningIndex), kRowNodes, 4, 1);
}

// With firstInning 8 the top row reads 9 and the third row 11. The labels change alone; the scores
// in the rows stay until SetInningScore or ClearInningScore touches them.
void MGDartsCse01::SetInningLabels(int32_t firstInning) {
    for (int32_t object : {kLabelColumns[0], kLabelColumns[1], kBoard}) {
        const uint32_t o = uint32_t(object);
        for (uint32_t k = 0; k < uint32_t(kRowsPerPlayer); ++k)
            ShowNumber1or2(GetObj(object), firstInning + int32_t(k) + 1, Node(o, kInningLabel.tens + k),
                           Node(o, kInningLabel.ones + k), Node(o, kInningLabel.single + k));
    }
}

void MGDartsCse01::SetScore(int32_t player, int32_t score) {
    // The digit clones exist only once the layout is built, so a score that arrives earlier is
    // dropped.
    if (player < 0 || player > 1 || m_ready == 0) return;
    if (score < 0) score = 0;
    // Both players' digits are blanked because both sets are placed at the same board anchors. The
    // board therefore holds the score of the latest call, and a turn change for a player needs
    // that player's score to have been set last.
    for (auto& refs : m_boardDigits)
        for (DartsCseObjRef& ref : refs) SetNodesHidden(ref.obj, kBoardDigitNodes, 2, 1);
    int32_t digits[10];
    const int32_t counted = CountDigits(score, digits);
    const int32_t n = counted < 3 ? counted : 3;
    // Centred by the anchor row of the digit count, highest place first.
    for (int32_t i = 0; i < n; ++i) {
        // For 301 the digits are {1, 0, 3}: clone 0 takes digits[2] = 3 at the first anchor of the
        // three-place row, and clone 2 takes digits[0] = 1.
        CSEObj* digit = m_boardDigits[player][i].obj;
        float x = 0.0f, y = 0.0f;
        GetNodePosition(kBoard, kBoardAnchors[n - 1][i], &x, &y);
        MoveObjTo(digit, x, y);
        SetNodesHidden(digit, kBoardDigitNodes, 2, 0);
        SetNodesFrame(digit, kBoardDigitNodes, 2, digits[n - 1 - i]);
    }
    // Index 0 is the solo plate, 1 and 2 the two players' plates; the score node table uses the
    // same order, so player 1 of a two-player game lands on entry 2.
    const int32_t plate = PlayerCount() == 1 ? 0 : player + 1;
    ShowDigits(GetObj(plate == 0 ? kOnePlate : plate == 1 ? kFirstPlate : kSecondPlate), score, kPlateScore[plate], 3);
    ZeroOneBigDigits(*this, m_bigDigits[player], player, digits, score < 10 ? 1 : score < 100 ? 2 : 3);
}

void MGDartsCse01::ShowDartHit(int32_t /*dartIndex*/, int32_t multiplier, int32_t number) {
    // A thrown dart answers the prompt, so the prompt is switched off before the hit is shown.
    m_promptOn = 0;
    ZeroOneDartHit(*this, &m_dartsShown, multiplier, number);
}

void MGDartsCse01::ResetDartHits() {
    ZeroOneResetDartHits(*this);
    m_dartsShown = 0;
    m_promptOn = 0;
}

// Adds the hint for one dart and keeps the others, so calls for darts 0, 1 and 2 build up a whole
// finish. Call HideFinishHint first to begin a new one.
void MGDartsCse01::ShowFinishHint(int32_t dartIndex, int32_t multiplier, int32_t number) {
    if (dartIndex < 0 || dartIndex > 2) return;
    m_hintShown = 1;
    ShowObject(kHintFrame, 0);
    ShowObject(kHintSegments, 0);
    ShowSegment(GetObj(kHintSegments), multiplier, number, HitNodes(kHintSegments, dartIndex));
}

void MGDartsCse01::HideFinishHint() {
    m_hintShown = 0;
    ShowObject(kHintFrame, 1);
    ShowObject(kHintSegments, 1);
    // The nodes are blanked as well as the objects hidden; otherwise the next ShowFinishHint would
    // show the object with segments of the old hint still lit.
    for (int32_t n = 0; n < 3; ++n) {
        const SegmentNodes nodes = HitNodes(kHintSegments, n);
        SetNodeHidden(GetObj(kHintSegments), nodes.bull, 1);
        for (const auto& set : nodes.sets) SetNodesHidden(GetObj(kHintSegments), set, 3, 1);
    }
}

void MGDartsCse01::ShowTurnChange(int32_t player) {
    m_displayMode = 2;
    for (int32_t n : {0, 1, 2, 3, 24, 25, 8, kHits}) ShowObject(n, 1);
    SetRefsHidden(m_plateRows, 2 * kRowsPerPlayer, 1);
    // Hides the digit objects and leaves their nodes as they are, so ShowTurnBoard can bring the
    // score back without it being set again.
    for (auto& refs : m_bigDigits) SetRefsHidden(refs, 3, 1);
    PlayAnim(kBoard, 1, -1);
    if (PlayerCount() == 1) {
        PlayAnim(kOnePlate, 5, -1);
    } else {
        PlayAnim(kFirstPlate, 5, -1);
        PlayAnim(kSecondPlate, 5, -1);
    }
    ShowObject(22, 0);
    // Any player value other than 1 is taken as the first player, which keeps the row and digit
    // indices below in range.
    const int32_t p = player == 1 ? 1 : 0;
    SetRefsHidden(&m_boardRows[p * kRowsPerPlayer], kRowsPerPlayer, 0);
    ShowObject(kIcons, 1);
    ShowObject(kMarks, 0);
    for (DartsCseObjRef& ref : m_boardDigits[p]) {
        PlayObjAnim(ref.obj, 1);
        SetObjHidden(ref.obj, 0);
    }
    // The other player's digits occupy the same place on the board, so their animation is stopped
    // while this player's runs.
    for (DartsCseObjRef& ref : m_boardDigits[1 - p]) StopObj(ref.obj);
    // The hint is hidden but m_hintShown stays set; ShowTurnBoard reads it to decide whether the
    // hint returns.
    if (m_hintShown != 0) {
        ShowObject(kHintFrame, 1);
        ShowObject(kHintSegments, 1);
    }
}

// Reverses ShowTurnChange from kept state: rows, digits and hint return with the nodes they had,
// and nothing is recalculated.
void MGDartsCse01::ShowTurnBoard() {
    m_displayMode = 1;
    for (auto& refs : m_boardDigits) SetRefsHidden(refs, 3, 1);
    for (int32_t n : {kBoard, kOnePlate, kFirstPlate, kSecondPlate, 22}) ShowObject(n, 1);
    SetRefsHidden(m_boardRows, 2 * kRowsPerPlayer, 1);
    for (int32_t n : {0, 1, 24, 8, kHits}) ShowObject(n, 0);
    // ShowTurnChange hides these objects in every game, but a solo game must not get the second
    // player's plate back.
    if (PlayerCount() == 2)
        for (int32_t n : {2, 3, 25}) ShowObject(n, 0);
    SetRefsHidden(m_plateRows, 2 * kRowsPerPlayer, 0);
    for (auto& refs : m_bigDigits) SetRefsHidden(refs, 3, 0);
    if (m_hintShown != 0) {
        ShowObject(kHintFrame, 0);
        ShowObject(kHintSegments, 0);
    }
    ShowObject(kIcons, 0);
    ShowObject(kMarks, 1);
}

void MGDartsCse01::ShowResult(const DartsGameResult& result) {
    m_displayMode = 3;
    // The record is copied, so the caller's may go away while the result is on screen. The pointer
    // to the copy doubles as the sign that a result is up, which DrawResultText tests.
    m_heldResult = result;
    m_result = &m_heldResult;
    if (PlayerCount() == 1) {
        PlayAnim(kOneResult, 1, -1);
        CSEObj* obj = GetObj(kOneResult);
        const int32_t score = result.score[0];
        const int32_t counted = CountDigits(score, nullptr);
        const int32_t n = counted < 3 ? counted : 3;
        // There is one node row per digit count, with one, two and three nodes. All are cleared
        // because an earlier result may have used another row; a score of 45 then fills
        // kOneScore[1].
        for (int32_t set = 0; set < 3; ++set) SetNodesHidden(obj, kOneScore[set], set + 1, 1);
        ShowDigits(obj, score, kOneScore[n - 1], n);
        // ShowFixed2Split reads five nodes from every row, but the short rating has four. The
        // fifth entry is node id -1, which the helpers skip, so the padding draws nothing. A
        // rating of 23.50 becomes 2350 and uses this row; 123.45 becomes 12345 and uses the long
        // one.
        static constexpr uint32_t kShortRow[5] = {kOneRatingShort[0], kOneRatingShort[1], kOneRatingShort[2],
                                                  kOneRatingShort[3], 0xFFFFFFFFu};
        const uint32_t* rows[2] = {kShortRow, kOneRatingLong};
        ShowFixed2Split(obj, result.rating[0], rows, kOneRatingPoints, 2, 5);
    } else {
        PlayAnim(kTwoResult, 1, -1);
        CSEObj* obj = GetObj(kTwoResult);
        const int32_t lead = result.score[0] - result.score[1];
        SetNodesHidden(obj, kLead[0], 3, 1);
        SetNodesHidden(obj, kLead[1], 3, 1);
        // The sign picks the side and the absolute value is shown: scores 0 and 40 give -40, so 40
        // appears in the second group. Equal scores leave both groups blank.
        if (lead != 0) ShowDigits(obj, std::abs(lead), kLead[lead > 0 ? 0 : 1], 3);
        for (int32_t p = 0; p < 2; ++p) {
            ShowDigits(obj, result.score[p], kTwoScore[p], 4);
            ShowFixed2(obj, result.rating[p], kTwoRating[p], 5);
        }
        PlayAnim(kBanner, 1, -1);
        CSEObj* banner = GetObj(kBanner);
        // Each player has seven banner nodes, visible only for the winner. A winner value of 2
        // hides both groups, and the draw nodes below are shown instead.
        for (int32_t p = 0; p < 2; ++p)
            for (uint32_t k = 0; k < 7; ++k) SetNodeHidden(banner, Node(kBanner, kBannerBase[p] + k), result.winner == p ? 0 : 1);
        SetNodeHidden(banner, kBannerFirst, result.winner == 0 ? 0 : 1);
        SetNodeHidden(banner, kBannerSecond, result.winner == 1 ? 0 : 1);
        SetNodesHidden(banner, kBannerDraw, 2, result.winner == 2 ? 0 : 1);
    }
    ShowAwardList(result);
}

void MGDartsCse01::ClearResult() {
    m_displayMode = 0;
    // Clearing the pointer stops the result names from being printed; the copied record itself
    // stays until the next ShowResult.
    m_result = nullptr;
    for (int32_t n : {kBanner, kHintFrame, kHintSegments}) Stop(n);
    ZeroOneStopAwardRows(*this);
    ShowObject(kOneResult, 1);
    ShowObject(kTwoResult, 1);
}

void MGDartsCse01::SetStartScoreLabel(int32_t variant) {
    // An unknown variant leaves the current label and the stored variant untouched.
    if (variant < 0 || variant > 3) return;
    m_startVariant = variant;
    // Exactly one of the four labels stays visible on each of the label objects.
    for (int32_t object : kStartLabelObjects)
        for (int32_t i = 0; i < 4; ++i) SetNodeHidden(GetObj(object), Node(uint32_t(object), kStartLabels[i]), i == variant ? 0 : 1);
}

void MGDartsCse01::ShowLeaderMark(const int32_t* standing, int32_t active) {
    // Without a standing the marks keep their last state.
    if (standing == nullptr) return;
    ShowChoice2x2(GetObj(kLeader), *standing, active, kLeaderNodes);
}

// Only records who is to throw and that the prompt is on; ShowDartHit and ResetDartHits turn it
// off again.
void MGDartsCse01::ShowThrowPrompt(int32_t player) {
    m_promptPlayer = player;
    m_promptOn = 1;
}

void MGDartsCse01::DrawGameText() { ZeroOneGameNames(*this); }

void MGDartsCse01::DrawTurnText() { ZeroOneTurnNames(*this); }

void MGDartsCse01::DrawResultText() {
    // Names are printed between ShowResult and ClearResult, when a record is held.
    if (m_result != nullptr) ZeroOneResultNames(*this);
}

uint32_t MGDartsCse01::GetAwardNameAnchor(int32_t player, int32_t row) { return ZeroOneAwardAnchor(*this, 0x51, player, row); }

uint32_t MGDartsCse01::GetAwardCountAnchor(int32_t player, int32_t row) { return ZeroOneAwardAnchor(*this, 0x71, player, row); }

int32_t MGDartsCse01::GetAwardNameNodes(const uint32_t** out) {
    *out = kZeroOneAwardNames;
    return kDartsAwardKinds;
}

// ---- count-up

namespace cu = cseCountUp;

// Same release order as the other screen, except that the board digits are a single set of three
// shared by both players.
MGDartsCseCountUp::~MGDartsCseCountUp() {
    if (m_ready == 0) return;
    for (DartsCseObjRef& ref : m_boardDigits) ReleaseObjRef(&ref);
    for (auto& player : m_bigDigits)
        for (DartsCseObjRef& ref : player) ReleaseObjRef(&ref);
    for (DartsCseObjRef& ref : m_plateRows) ReleaseObjRef(&ref);
    for (DartsCseObjRef& ref : m_boardRows) ReleaseObjRef(&ref);
    ClearAwardList();
}

CSEObj* MGDartsCseCountUp::PlateRow(int32_t player, int32_t row) const {
    if (player < 0 || player > 1 || row < 0 || row >= cu::kRowsPerPlayer) return nullptr;
    return m_plateRows[player * cu::kRowsPerPlayer + row].obj;
}

CSEObj* MGDartsCseCountUp::BoardRow(int32_t player, int32_t row) const {
    if (player < 0 || player > 1 || row < 0 || row >= cu::kRowsPerPlayer) return nullptr;
    return m_boardRows[player * cu::kRowsPerPlayer + row].obj;
}

void MGDartsCseCountUp::OnLayoutReady() {
    ZeroOneBuildRows(*this, m_plateRows, m_boardRows, cu::kRowsPerPlayer);
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < 3; ++i) {
            m_bigDigits[p][i] = MakeObjRef(kBigDigit[p], true);
            SetNodeHidden(m_bigDigits[p][i].obj, kBigDigitNode[p], 1);
        }
    for (DartsCseObjRef& ref : m_boardDigits) {
        // All three board digits are clones, each carrying one digit node per player. Both nodes
        // start hidden, and SetScore shows the one that belongs to the scoring player.
        ref = MakeObjRef(kBoardDigit, true);
        SetObjHidden(ref.obj, 1);
        SetNodesHidden(ref.obj, cu::kBoardPlayerNodes, 2, 1);
    }
    BuildAwardList();
    MGDartsCse::Suspend();
}

void MGDartsCseCountUp::Suspend() {
    ZeroOneSuspend(*this, &m_shown, {m_plateRows, m_boardRows, 2 * cu::kRowsPerPlayer, m_bigDigits, m_boardDigits, 3});
}

void MGDartsCseCountUp::Resume() {
    ZeroOneResume(*this, &m_shown, {m_plateRows, m_boardRows, 2 * cu::kRowsPerPlayer, m_bigDigits, m_boardDigits, 3});
}

void MGDartsCseCountUp::ShowGameBoard() {
    m_displayMode = 1;
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        PlayAnim(kPlate[p], 1, -1);
        PlayAnim(p == 0 ? 1 : 3, 5, -1);
        // The time is written after the animation is started so that the start cannot replace it.
        // The turn-change plates and the result objects get the same treatment.
        if (CSEObj* name = GetObj(p == 0 ? 1 : 3)) name->m_time = 2.0f;
    }
    if (CSEObj* source = GetObj(kRowSource)) {
        source->m_flags |= kCseHeld;
        source->SetHidden(1);
    }
    for (int32_t n : {8, kHits, kIcons}) ShowObject(n, 0);
    for (int32_t n : {kOneResult, kTwoResult}) {
        PlayAnim(n, 1, -1);
        if (CSEObj* result = GetObj(n)) result->m_time = 2.0f;
        // Hidden after the animation has been prepared, so the result objects stay out of sight
        // until ShowResult.
        ShowObject(n, 1);
    }
    ShowObject(kMarks, 1);
    ShowObject(14, 1);
    SetNodesHidden(GetObj(kLeader), kLeaderNodes, 4, 0);
    ResetDartHits();
}

void MGDartsCseCountUp::SetInning(int32_t player, int32_t inning, int32_t inningCount) {
    if (player < 0 || player > 1) return;
    // The board's counter follows the first player; for the second player the entry becomes -1 and
    // is skipped, leaving his own plate.
    for (int32_t object : {kPlate[player], player == 0 ? kBoard : -1}) {
        if (object < 0) continue;
        // The number itself is the frame of a single node here, so no splitting into digits is
        // needed.
        SetNodeFrame(GetObj(object), Node(uint32_t(object), cu::kInning), inning);
        SetNodeFrame(GetObj(object), Node(uint32_t(object), cu::kInnings), inningCount);
    }
}

void MGDartsCseCountUp::SetInningScore(int32_t player, int32_t inningIndex, int32_t score) {
    // The game calls this once after every dart: the count is the darts the player has thrown.
    if (player != 0 && player != 1) return;
    // Counted before the row lookup, so a dart whose row is off the screen still enters the
    // average. The call must come before SetScore for the same dart, or the prediction divides by
    // one dart too few.
    ++m_scoreCalls[player];
    ZeroOneRowScore(PlateRow(player, inningIndex), BoardRow(player, inningIndex), score);
}

void MGDartsCseCountUp::ClearInningScore(int32_t player, int32_t inningIndex) {
    SetNodesHidden(PlateRow(player, inningIndex), kRowNodes, 4, 1);
    SetNodesHidden(BoardRow(player, inningIndex), kRowNodes, 4, 1);
}

void MGDartsCseCountUp::SetScore(int32_t player, int32_t score) {
    if (player < 0 || player > 1) return;
    if (score < 0) score = 0;
    // The prediction below is 0 before the first dart, which avoids a division by zero. A score of
    // 120 after three darts gives 40 per dart and a prediction of 360; fractions are cut off by
    // the conversion.
    m_lastScore[player] = score;
    // A count-up game is nine darts: the average so far times nine, in single precision.
    m_prediction[player] = m_scoreCalls[player] == 0
                               ? 0
                               : int32_t(float(score) / float(m_scoreCalls[player]) * 9.0f);
    // The score and prediction are kept even before the layout is built; everything after this
    // point needs the clones.
    if (m_ready == 0) return;
    const int32_t shown = score % 1000;
    int32_t digits[10];
    // For 1,034 the remainder 34 fills digits {4, 3}, and the loop below adds the missing 0 as the
    // hundreds place.
    CountDigits(shown, digits);
    // From 1,000 up the hundreds place stays: 1,034 shows 034.
    for (int32_t i = CountDigits(shown, nullptr); i < 3; ++i) digits[i] = 0;
    // From 1,000 up three places are forced; below that 7 uses one, 45 two and 180 three, each
    // with its own centred anchor row.
    const int32_t count = score >= 1000 ? 3 : shown < 10 ? 1 : shown < 100 ? 2 : 3;
    ZeroOneBigDigits(*this, m_bigDigits[player], player, digits, count);
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* digit = m_boardDigits[i].obj;
        // Both player nodes are cleared since the other player may have used this digit last;
        // places beyond the count then stay blank.
        SetNodesHidden(digit, cu::kBoardPlayerNodes, 2, 1);
        if (i >= count) continue;
        float x = 0.0f, y = 0.0f;
        GetNodePosition(kBoard, kBoardAnchors[count - 1][i], &x, &y);
        MoveObjTo(digit, x, y);
        SetNodeHidden(digit, cu::kBoardPlayerNodes[player], 0);
        SetNodeFrame(digit, cu::kBoardPlayerNodes[player], digits[count - 1 - i]);
    }
    // The turn plates stop at 999 instead of wrapping: a score of 1,034 reads 034 on the big
    // digits and 999 here.
    const int32_t turnValue = score >= 1000 ? 999 : score;
    if (player == 0) {
        // The first player's score is written to the solo plate and to the two-player plate
        // without asking which game is on; ShowTurnChange starts only the plate that fits.
        ShowNumber2or3(GetObj(kOnePlate), turnValue, cu::kTurnThree[0], cu::kTurnTwo[0]);
        ShowNumber2or3(GetObj(kFirstPlate), turnValue, cu::kTurnThree[1], cu::kTurnTwo[1]);
    } else {
        ShowNumber2or3(GetObj(kSecondPlate), turnValue, cu::kTurnThree[2], cu::kTurnTwo[2]);
    }
}

void MGDartsCseCountUp::ShowDartHit(int32_t /*dartIndex*/, int32_t multiplier, int32_t number) {
    m_promptOn = 0;
    ZeroOneDartHit(*this, &m_dartsShown, multiplier, number);
}

void MGDartsCseCountUp::ResetDartHits() {
    ZeroOneResetDartHits(*this);
    m_dartsShown = 0;
    m_promptOn = 0;
}

void MGDartsCseCountUp::ShowTurnChange(int32_t player) {
    m_displayMode = 2;
    for (int32_t n : {0, 1, 2, 3, 8, kHits}) ShowObject(n, 1);
    SetRefsHidden(m_plateRows, 2 * cu::kRowsPerPlayer, 1);
    for (auto& refs : m_bigDigits) SetRefsHidden(refs, 3, 1);
    PlayAnim(kBoard, 1, -1);
    for (int32_t plate : {kOnePlate, kFirstPlate, kSecondPlate}) {
        // Skips the plates that do not suit the game: solo keeps kOnePlate alone, two players keep
        // the other two.
        if ((PlayerCount() == 1) != (plate == kOnePlate)) continue;
        PlayAnim(plate, 5, -1);
        if (CSEObj* obj = GetObj(plate)) obj->m_time = 2.0f;
    }
    ShowObject(22, 0);
    const int32_t p = player == 1 ? 1 : 0;
    SetRefsHidden(&m_boardRows[p * cu::kRowsPerPlayer], cu::kRowsPerPlayer, 0);
    ShowObject(kIcons, 1);
    ShowObject(kMarks, 0);
    // The digits are shared, so they show the score of the latest SetScore call and are not chosen
    // by the player given here.
    for (DartsCseObjRef& ref : m_boardDigits) {
        PlayObjAnim(ref.obj, 1);
        SetObjHidden(ref.obj, 0);
    }
}

void MGDartsCseCountUp::ShowTurnBoard() {
    m_displayMode = 1;
    // The shared digits are hidden as objects; their nodes keep the score for the next turn
    // change.
    SetRefsHidden(m_boardDigits, 3, 1);
    for (int32_t n : {kBoard, kOnePlate, kFirstPlate, kSecondPlate, 22}) ShowObject(n, 1);
    SetRefsHidden(m_boardRows, 2 * cu::kRowsPerPlayer, 1);
    for (int32_t n : {0, 1, 8, kHits}) ShowObject(n, 0);
    if (PlayerCount() == 2)
        for (int32_t n : {2, 3}) ShowObject(n, 0);
    SetRefsHidden(m_plateRows, 2 * cu::kRowsPerPlayer, 0);
    for (auto& refs : m_bigDigits) SetRefsHidden(refs, 3, 0);
    ShowObject(kIcons, 0);
    ShowObject(kMarks, 1);
}

void MGDartsCseCountUp::ShowResult(const DartsGameResult& result) {
    m_displayMode = 3;
    m_heldResult = result;
    m_result = &m_heldResult;
    if (PlayerCount() == 1) {
        PlayAnim(kOneResult, 1, -1);
        CSEObj* obj = GetObj(kOneResult);
        ShowNumber2or3(obj, result.score[0], cu::kOneScoreThree, cu::kOneScoreTwo);
        ShowDecimal(obj, result.rating[0], cu::kOneRating);
    } else {
        PlayAnim(kTwoResult, 1, -1);
        CSEObj* obj = GetObj(kTwoResult);
        SetNodesHidden(obj, cu::kLead[0], 3, 1);
        SetNodesHidden(obj, cu::kLead[1], 3, 1);
        // The winner, not the sign of the difference, picks the side here, so a level game leaves
        // both groups blank and shows the draw nodes instead.
        if (result.winner == 0 || result.winner == 1)
            ShowNumber3(obj, std::abs(result.score[0] - result.score[1]), cu::kLead[result.winner]);
        SetNodesHidden(obj, cu::kDraw, 2, result.winner == 2 ? 0 : 1);
        for (int32_t p = 0; p < 2; ++p) {
            const auto& rows = cu::kTwoScore[p];
            // Rows r = 0 to 3 hold one to four nodes. All are cleared, then the row of the score's
            // length is filled: 720 has three places and goes to rows[2].
            for (int32_t r = 0; r < 4; ++r) SetNodesHidden(obj, rows[r], r + 1, 1);
            // Capped at four because there is no longer row to index.
            const int32_t places = std::min(CountDigits(result.score[p], nullptr), 4);
            ShowDigits(obj, result.score[p], rows[places - 1], places);
            ShowDecimal(obj, result.rating[p], cu::kTwoRating[p]);
        }
    }
    ShowAwardList(result);
}

void MGDartsCseCountUp::ClearResult() {
    m_displayMode = 0;
    // From here DrawResultText prints nothing, while the rows' animations are stopped and both
    // result objects hidden.
    m_result = nullptr;
    ZeroOneStopAwardRows(*this);
    ShowObject(kOneResult, 1);
    ShowObject(kTwoResult, 1);
}

void MGDartsCseCountUp::ShowLeaderMark(const int32_t* standing, int32_t active) {
    if (standing == nullptr) return;
    ShowChoice2x2(GetObj(kLeader), *standing, active, kLeaderNodes);
}

void MGDartsCseCountUp::ShowThrowPrompt(int32_t player) {
    m_promptPlayer = player;
    m_promptOn = 1;
}

void MGDartsCseCountUp::DrawGameText() { ZeroOneGameNames(*this); }

void MGDartsCseCountUp::DrawTurnText() {
    ZeroOneTurnNames(*this);
    CSEObj* board = GetObj(kBoard);
    // The prediction is printed over the board, so it is left out whenever the board is hidden or
    // absent.
    if (board == nullptr || board->IsHidden() || g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    board->SetupFontFromNode(cu::kPredictionNode, 0);
    font.m_z = kTextPriority;
    font.m_colour = 0xFFFFFFFFu;
    font.m_alpha = 255;
    font.m_align = cu::kPredictionAlign;
    // The value is the one SetScore stored; the width of three keeps the text the same length for
    // predictions below 100.
    font.Printf("GAME PREDICTION %3d", m_prediction[0]);
}

void MGDartsCseCountUp::DrawResultText() {
    if (m_result != nullptr) ZeroOneResultNames(*this);
}

uint32_t MGDartsCseCountUp::GetAwardNameAnchor(int32_t player, int32_t row) { return ZeroOneAwardAnchor(*this, 0x51, player, row); }

uint32_t MGDartsCseCountUp::GetAwardCountAnchor(int32_t player, int32_t row) { return ZeroOneAwardAnchor(*this, 0x71, player, row); }

int32_t MGDartsCseCountUp::GetAwardNameNodes(const uint32_t** out) {
    *out = kZeroOneAwardNames;
    return kDartsAwardKinds;
}

}  // namespace MGDarts
