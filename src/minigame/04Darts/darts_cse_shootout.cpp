/*
 * Runs a 32-object screen plus 26 cloned objects that carry the inning rows and the big score
 * digits. When the layout is ready the clones are built and placed, the inning labels are numbered
 * and the screen is suspended until the game shows it. Setters pick digits by hiding nodes and
 * choosing frames, and they write both the plates and the turn-change objects, so ShowTurnChange
 * and ShowTurnBoard only have to swap visibility. Dart hits fill slots in order through
 * m_dartsShown, which ResetDartHits returns to 0.
 */
#include "src/minigame/04Darts/darts_cse_shootout.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/minigame/04Darts/darts_cse_01.h"

namespace MGDarts {

namespace sho = cseShootOut;

namespace cseShootOut {

// Each dart owns a block of node numbers, 0x100 apart, with label and number alternating and the
// bull nodes after them. For dart 1 the base is 0x200, so its double has label 0x203 and number
// 0x204, and its bulls are 0x207 to 0x209, all with object 13 in the upper half.
ShootOutHitNodes HitNodes(int32_t dart) {
    const uint32_t base = uint32_t(dart + 1) << 8;
    ShootOutHitNodes nodes{};
    for (uint32_t m = 0; m < 3; ++m) {
        nodes.label[m] = Node(13, base + 1 + m * 2);
        nodes.number[m] = Node(13, base + 2 + m * 2);
        nodes.bull[m] = Node(13, base + 7 + m);
    }
    return nodes;
}

// A score has a separate run of nodes for each digit count, because the digits sit elsewhere when
// there are fewer of them. Player 1 adds 0x100: on object 5 its five-place run starts at 0x50111
// and its four-place run at 0x50121.
ShootOutScoreNodes ScoreNodes(int32_t object, int32_t player) {
    const uint32_t o = uint32_t(object);
    const uint32_t base = uint32_t(player) << 8;
    ShootOutScoreNodes nodes{};
    for (uint32_t i = 0; i < 5; ++i) nodes.five[i] = Node(o, base + 0x11 + i);
    for (uint32_t i = 0; i < 4; ++i) nodes.four[i] = Node(o, base + 0x21 + i);
    for (uint32_t i = 0; i < 3; ++i) nodes.three[i] = Node(o, base + 0x31 + i);
    for (uint32_t i = 0; i < 2; ++i) nodes.two[i] = Node(o, base + 0x41 + i);
    nodes.ratingOnes = Node(o, base + 0x51);
    nodes.ratingFraction[0] = Node(o, base + 0x52);
    nodes.ratingFraction[1] = Node(o, base + 0x53);
    return nodes;
}

}  // namespace cseShootOut

namespace {

// The five-or-four place score of one player on a result object.
void ShootOutShowScore(CSEObj* obj, int32_t score, const sho::ShootOutScoreNodes& n) {
    MGDartsCse::ShowNumber5or4(obj, score, n.five, n.four, n.three, n.two);
}

}  // namespace

MGDartsCseShootOut::~MGDartsCseShootOut() {
    if (m_ready == 0) return;
    ReleaseShootOutObjects();
}

// The slot is worked out before the range check but used only when both indices pass; otherwise
// the result is null. Player 1, row 2 is slot 1 * 5 + 2 = 7.
CSEObj* MGDartsCseShootOut::PlateRow(int32_t player, int32_t row) const {
    const int32_t i = player * sho::kRowsPerPlayer + row;
    return player >= 0 && player < 2 && row >= 0 && row < sho::kRowsPerPlayer ? m_plateRows[i].obj : nullptr;
}

CSEObj* MGDartsCseShootOut::BoardRow(int32_t player, int32_t row) const {
    const int32_t i = player * sho::kRowsPerPlayer + row;
    return player >= 0 && player < 2 && row >= 0 && row < sho::kRowsPerPlayer ? m_boardRows[i].obj : nullptr;
}

// Index 0 is the highest place on show, not the hundreds: SetScore fills from the left and hides
// what remains.
CSEObj* MGDartsCseShootOut::BigDigit(int32_t player, int32_t i) const {
    return player >= 0 && player < 2 && i >= 0 && i < 3 ? m_bigDigits[player][i].obj : nullptr;
}

// Needs the layout's objects to exist, since rows are cloned from object 18 and placed at nodes of
// the plates and the board. Slot j = 7 belongs to player 1 and takes anchor 0x51 + 2 = 0x53.
void MGDartsCseShootOut::BuildShootOutObjects() {
    const uint32_t rowNodes[4] = {sho::kRowDigits[0], sho::kRowDigits[1], sho::kRowDigits[2], sho::kRowDash};
    for (int32_t j = 0; j < 2 * sho::kRowsPerPlayer; ++j) {
        const int32_t player = j / sho::kRowsPerPlayer;
        const uint32_t anchor = sho::kRowAnchorBase + uint32_t(j % sho::kRowsPerPlayer);
        m_plateRows[j] = MakeObjRef(sho::kRowSource, true);
        PlaceAtNode(m_plateRows[j].obj, GetObj(sho::kPlates[player]), anchor);
        // The plate rows stand with the plate; only their digits wait for a score.
        SetObjHidden(m_plateRows[j].obj, 0);
        SetNodesHidden(m_plateRows[j].obj, rowNodes, 4, 1);
        // Both players' board rows use the same five anchors on the one board, so only one
        // player's set may be visible at a time. They start hidden, and ShowTurnChange reveals the
        // set it needs.
        m_boardRows[j] = MakeObjRef(sho::kRowSource, true);
        PlaceAtNode(m_boardRows[j].obj, GetObj(sho::kBoard), anchor);
        SetObjHidden(m_boardRows[j].obj, 1);
        SetNodesHidden(m_boardRows[j].obj, rowNodes, 4, 1);
    }
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < 3; ++i) {
            // The digits get no position here, because their anchors depend on how many digits the
            // score has; SetScore places them. The clone is visible but its digit node stays
            // hidden until then.
            m_bigDigits[p][i] = MakeObjRef(sho::kBigDigitObjects[p], true);
            SetObjHidden(m_bigDigits[p][i].obj, 0);
            SetNodeHidden(m_bigDigits[p][i].obj, sho::kBigDigitNodes[p], 1);
        }
}

// Covers ten plate rows, ten board rows and six big digits, the same arrays that
// BuildShootOutObjects fills.
void MGDartsCseShootOut::ReleaseShootOutObjects() {
    for (DartsCseObjRef& ref : m_plateRows) ReleaseObjRef(&ref);
    for (DartsCseObjRef& ref : m_boardRows) ReleaseObjRef(&ref);
    for (auto& player : m_bigDigits)
        for (DartsCseObjRef& ref : player) ReleaseObjRef(&ref);
}

// The clones come first so that they exist before the screen is suspended. The qualified Suspend
// bypasses this class's override, which would record the present visibility in the masks. Passing
// 0 numbers the labels 1 to 5.
void MGDartsCseShootOut::OnLayoutReady() {
    BuildShootOutObjects();
    SetInningLabels(0);
    MGDartsCse::Suspend();
}

// Records what is visible, then hides it, so that Resume can bring back exactly that state. Pair
// each call with a Resume: a second call in a row would find everything hidden and replace the
// masks with empty ones.
void MGDartsCseShootOut::Suspend() {
    m_shownMask = 0;
    for (int32_t i = 0; i < sho::kObjects; ++i) {
        CSEObj* obj = GetObj(i);
        if (obj == nullptr) continue;
        const bool suspendOnly = std::find(std::begin(sho::kSuspendOnly), std::end(sho::kSuspendOnly), i) !=
                                 std::end(sho::kSuspendOnly);
        // Object i takes bit i, so the 32 objects fill the mask exactly; a further object would
        // need a wider type. Objects 4, 5, 13 and 14 are hidden like the rest but never recorded.
        if (!obj->IsHidden() && !suspendOnly) m_shownMask |= 1u << i;
        obj->SetHidden(1);
    }
    // The clones are not among the indexed layout objects, so each group keeps its own mask, which
    // Resume hands back to ShowRefs.
    m_plateMask = HideRefs(m_plateRows, 2 * sho::kRowsPerPlayer);
    m_boardMask = HideRefs(m_boardRows, 2 * sho::kRowsPerPlayer);
    for (int32_t p = 0; p < 2; ++p) m_bigMask[p] = HideRefs(m_bigDigits[p], 3);
}

// Shows only what Suspend recorded and leaves the rest alone. A result panel or the hit figures
// that were up before the suspension therefore stay hidden until something else shows them.
void MGDartsCseShootOut::Resume() {
    for (int32_t i = 0; i < sho::kObjects; ++i)
        if ((m_shownMask & (1u << i)) != 0) ShowObject(i, 0);
    ShowRefs(m_plateRows, 2 * sho::kRowsPerPlayer, m_plateMask);
    ShowRefs(m_boardRows, 2 * sho::kRowsPerPlayer, m_boardMask);
    for (int32_t p = 0; p < 2; ++p) ShowRefs(m_bigDigits[p], 3, m_bigMask[p]);
}

void MGDartsCseShootOut::ShowGameBoard() {
    PlayAnim(sho::kPlates[0], 1, -1);
    PlayAnim(sho::kBoardDecos[0], 1, -1);
    PlayAnim(sho::kNamePlates[0], 5, -1);
    // The time is set after PlayAnim so that it applies to the animation just chosen;
    // ShowTurnChange does the same for its plates.
    if (CSEObj* name = GetObj(sho::kNamePlates[0])) name->m_time = 2.0f;
    if (PlayerCount() == 2) {
        PlayAnim(sho::kPlates[1], 1, -1);
        PlayAnim(sho::kBoardDecos[1], 1, -1);
        PlayAnim(sho::kNamePlates[1], 5, -1);
        if (CSEObj* name = GetObj(sho::kNamePlates[1])) name->m_time = 2.0f;
    }
    // Object 18 serves only as the pattern for the rows. It is held and hidden so that the clones
    // are seen and the pattern is not.
    if (CSEObj* source = GetObj(sho::kRowSource)) {
        source->m_flags |= kCseHeld;
        source->SetHidden(1);
    }
    // The second argument of ShowObject is a hidden flag: 0 shows the object and 1 hides it.
    for (int32_t object : {sho::kPromptFrame, sho::kSegments, sho::kIcons}) ShowObject(object, 0);
    SetObjPriority(GetObj(sho::kBoard), 0xD000);
    HideFinishHint();
    ResetDartHits();
}

// The board's inning counter follows player 0 alone; a call for player 1 changes only that
// player's plate. The node numbers run in opposite order: inning and innings are 258 and 257 for
// player 0, but 513 and 514 for player 1.
void MGDartsCseShootOut::SetInning(int32_t player, int32_t inning, int32_t innings) {
    if (player == 0) {
        SetNodeFrame(GetObj(sho::kPlates[0]), sho::kFirstInning, inning);
        SetNodeFrame(GetObj(sho::kPlates[0]), sho::kFirstInnings, innings);
        SetNodeFrame(GetObj(sho::kBoard), sho::kFirstInning, inning);
        SetNodeFrame(GetObj(sho::kBoard), sho::kFirstInnings, innings);
    } else if (player == 1) {
        SetNodeFrame(GetObj(sho::kPlates[1]), sho::kSecondInning, inning);
        SetNodeFrame(GetObj(sho::kPlates[1]), sho::kSecondInnings, innings);
    }
}

// A negative score marks a bust. With -1 the plate hides its digits and shows the dash, while the
// board row is given 0. Each branch also hides what the other one shows, so a row can be rewritten
// with either kind of score.
void MGDartsCseShootOut::SetInningScore(int32_t player, int32_t inningIndex, int32_t score) {
    if (player < 0 || player > 1 || inningIndex < 0 || inningIndex >= sho::kRowsPerPlayer) return;
    CSEObj* plate = m_plateRows[player * sho::kRowsPerPlayer + inningIndex].obj;
    CSEObj* board = m_boardRows[player * sho::kRowsPerPlayer + inningIndex].obj;
    if (score < 0) {
        SetNodesHidden(plate, sho::kRowDigits, 3, 1);
        SetNodeHidden(plate, sho::kRowDash, 0);
    } else {
        ShowNumber3(plate, score, sho::kRowDigits);
        SetNodeHidden(plate, sho::kRowDash, 1);
    }
    // The board row has no bust form: the score is raised to at least 0 and the dash is kept
    // hidden.
    ShowNumber3(board, std::max(score, 0), sho::kRowDigits);
    SetNodeHidden(board, sho::kRowDash, 1);
}

// Writes the big digits on the player's plate and the smaller score on the turn-change plates. For
// 45 the count is 2: digit 4 goes to anchor 0x32, digit 5 to 0x33, and the third clone is hidden.
void MGDartsCseShootOut::SetScore(int32_t player, int32_t score) {
    if (player < 0 || player > 1) return;
    // The limit of 999 keeps the count within the three clones and the three rows of kBigAnchors.
    const int32_t shown = std::clamp(score, 0, 999);
    int32_t digits[10];
    const int32_t count = CountDigits(shown, digits);
    const uint32_t plate = uint32_t(sho::kPlates[player]);
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* big = m_bigDigits[player][i].obj;
        if (i >= count) {
            SetNodeHidden(big, sho::kBigDigitNodes[player], 1);
            continue;
        }
        float x = 0.0f, y = 0.0f;
        // The anchor row depends on the digit count, so digits already on show must move when the
        // score goes from 99 to 100.
        GetNodePosition(sho::kPlates[player], sho::Node(plate, sho::kBigAnchors[count - 1][i]), &x, &y);
        MoveObjTo(big, x, y);
        SetNodeHidden(big, sho::kBigDigitNodes[player], 0);
        // CountDigits stores the lowest place first while the clones run from the highest, hence
        // the reversed index.
        SetNodeFrame(big, sho::kBigDigitNodes[player], digits[count - 1 - i]);
    }
    // The second player's score shows on its plate; the first player's on the one-player and first plates.
    const int32_t firstPlayerPlates[2] = {sho::kOneTurnPlate, sho::kFirstTurnPlate};
    const int32_t secondPlayerPlates[1] = {sho::kSecondTurnPlate};
    const int32_t* plates = player == 1 ? secondPlayerPlates : firstPlayerPlates;
    const int32_t plateCount = player == 1 ? 1 : 2;
    // Player 0's score goes to both the one-player and the two-player plate, whatever the player
    // count, so ShowTurnChange can show either without writing scores.
    for (int32_t k = 0; k < plateCount; ++k) {
        const int32_t object = plates[k];
        const uint32_t o = uint32_t(object);
        const uint32_t three[3] = {sho::Node(o, sho::kTurnThree[0]), sho::Node(o, sho::kTurnThree[1]),
                                   sho::Node(o, sho::kTurnThree[2])};
        const uint32_t two[2] = {sho::Node(o, sho::kTurnTwo[0]), sho::Node(o, sho::kTurnTwo[1])};
        ShowNumber2or3(GetObj(object), score, three, two);
    }
}

// Shows one dart's figures. A double 20 with dart 0 gives m = 1: number node 0x104 takes frame 20
// and label node 0x103 takes frame 1. A miss has no number and uses frame 4 of the first label.
void MGDartsCseShootOut::ShowShootOutSegment(int32_t multiplier, int32_t number, int32_t dart, CSEObj* obj) {
    const sho::ShootOutHitNodes nodes = sho::HitNodes(dart);
    if (number == kBullNumber) {
        SetNodeHidden(obj, nodes.bull[0], 1);
    } else if (multiplier == 0) {
        SetNodeHidden(obj, nodes.number[0], 1);
        SetNodeHidden(obj, nodes.label[0], 0);
        SetNodeFrame(obj, nodes.label[0], 4);
    } else if (multiplier >= 1 && multiplier <= 3) {
        const int32_t m = multiplier - 1;
        SetNodeHidden(obj, nodes.number[m], 0);
        SetNodeFrame(obj, nodes.number[m], number);
        SetNodeHidden(obj, nodes.label[m], 0);
        SetNodeFrame(obj, nodes.label[m], m);
    }
    // Hides the markers of this dart and of those before it, so after dart 1 only the third marker
    // remains.
    for (int32_t k = 0; k < 3; ++k)
        if (k <= dart) SetNodeHidden(obj, sho::kDartMarkers[k], 1);
    // Both bull nodes are needed for the picture; frame 0 or 1 of the last one tells the outer
    // bull from the inner. A bull with another multiplier shows neither.
    if (number == kBullNumber && (multiplier == 1 || multiplier == 2)) {
        SetNodeHidden(obj, nodes.bull[1], 0);
        SetNodeFrame(obj, nodes.bull[1], 0);
        SetNodeHidden(obj, nodes.bull[2], 0);
        SetNodeFrame(obj, nodes.bull[2], multiplier == 2 ? 1 : 0);
    }
}

// The slot comes from m_dartsShown, not from the caller, so hits must arrive in throwing order.
// After three, further hits are ignored until ResetDartHits runs; a null hit uses up no slot.
void MGDartsCseShootOut::ShowShootOutHit(int32_t /*player*/, const DartsThrow* hit) {
    if (hit == nullptr || m_dartsShown >= 3) return;
    const int32_t n = m_dartsShown;
    // The segment object follows the node plan of the "01" screen, so its nodes come from cse01
    // and not from this screen's HitNodes.
    ShowSegment(GetObj(sho::kSegments), hit->multiplier, hit->number, cse01::HitNodes(uint32_t(sho::kSegments), n));
    // One icon goes out per dart: after the second, n is 1, icons 0 and 1 are hidden and one is
    // left.
    for (int32_t k = 1; k <= 3; ++k)
        if (k <= n + 1) SetNodeHidden(GetObj(sho::kIcons), sho::kIconNodes[k - 1], 1);
    CSEObj* hits = GetObj(sho::kHits);
    ShowShootOutSegment(hit->multiplier, hit->number, n, hits);
    // The dart's three counter nodes all take the same frame, from shootOut[1]; shootOut[0] only
    // decides whether the no-score node appears.
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t node = sho::Node(uint32_t(sho::kHits), sho::kCounterBase[n] + c);
        SetNodeHidden(hits, node, 0);
        SetNodeFrame(hits, node, hit->shootOut[1]);
    }
    if (hit->shootOut[0] == 0) SetNodeHidden(hits, sho::Node(uint32_t(sho::kHits), sho::kNoScore[n]), 0);
    ++m_dartsShown;
}

// Hides the hit nodes of all three darts without asking which were lit, so it works after any
// number of throws.
void MGDartsCseShootOut::ResetDartHits() {
    CSEObj* segments = GetObj(sho::kSegments);
    CSEObj* hits = GetObj(sho::kHits);
    for (int32_t n = 0; n < 3; ++n) {
        const MGDartsCse::SegmentNodes set = cse01::HitNodes(uint32_t(sho::kSegments), n);
        SetNodeHidden(segments, set.bull, 1);
        for (const auto& ring : set.sets) SetNodesHidden(segments, ring, 3, 1);
        const sho::ShootOutHitNodes dart = sho::HitNodes(n);
        SetNodesHidden(hits, dart.label, 3, 1);
        SetNodesHidden(hits, dart.number, 3, 1);
        SetNodesHidden(hits, dart.bull, 3, 1);
        SetNodeHidden(hits, sho::Node(uint32_t(sho::kHits), sho::kNoScore[n]), 1);
        for (uint32_t c = 0; c < 3; ++c) SetNodeHidden(hits, sho::Node(uint32_t(sho::kHits), sho::kCounterBase[n] + c), 1);
    }
    SetNodesHidden(GetObj(sho::kSegmentDeco), sho::kSegmentDecoNodes, 3, 1);
    // Icons and markers stand for darts still to throw, so they are shown here while the hit nodes
    // are hidden.
    SetNodesHidden(GetObj(sho::kIcons), sho::kIconNodes, 3, 0);
    SetNodeHidden(GetObj(sho::kBoard), sho::kBoardIcon, 0);
    SetNodesHidden(hits, sho::kDartMarkers, 3, 0);
    m_dartsShown = 0;
}

// Swaps the playing plates for the board and the turn plates. The cloned rows and big digits must
// be hidden through their own references, since the object list does not include them.
void MGDartsCseShootOut::ShowTurnChange(int32_t player) {
    m_displayMode = 2;
    for (int32_t object : {0, 1, 2, 3, sho::kBoardDecos[0], sho::kBoardDecos[1], sho::kIcons}) ShowObject(object, 1);
    SetRefsHidden(m_plateRows, 2 * sho::kRowsPerPlayer, 1);
    for (auto& digits : m_bigDigits) SetRefsHidden(digits, 3, 1);
    PlayAnim(sho::kBoard, 1, -1);
    const int32_t onePlayerPlates[1] = {sho::kOneTurnPlate};
    const int32_t twoPlayerPlates[2] = {sho::kSecondTurnPlate, sho::kFirstTurnPlate};
    const int32_t* plates = PlayerCount() == 1 ? onePlayerPlates : twoPlayerPlates;
    const int32_t plateCount = PlayerCount() == 1 ? 1 : 2;
    for (int32_t k = 0; k < plateCount; ++k) {
        const int32_t object = plates[k];
        PlayAnim(object, 5, -1);
        if (CSEObj* plate = GetObj(object)) plate->m_time = 2.0f;
    }
    for (int32_t object : {sho::kHits, sho::kLabelSets[0], sho::kLabelSets[1]}) ShowObject(object, 0);
    const int32_t p = player == 1 ? 1 : 0;
    // This only reveals one player's rows. ShowTurnBoard has to hide them before the next turn
    // change, or both players' rows would overlap on the shared anchors. A player other than 1
    // counts as player 0.
    for (int32_t r = 0; r < sho::kRowsPerPlayer; ++r) SetObjHidden(m_boardRows[p * sho::kRowsPerPlayer + r].obj, 0);
}

void MGDartsCseShootOut::ShowTurnBoard() {
    m_displayMode = 1;
    for (int32_t object : {sho::kBoard, sho::kOneTurnPlate, sho::kSecondTurnPlate, sho::kFirstTurnPlate,
                           sho::kSegmentDeco, sho::kHits, sho::kLabelSets[0], sho::kLabelSets[1]})
        ShowObject(object, 1);
    SetRefsHidden(m_boardRows, 2 * sho::kRowsPerPlayer, 1);
    for (int32_t object : {sho::kBoardDecos[0], sho::kBoardDecos[1], 0, 1, sho::kPromptFrame, sho::kSegments, sho::kIcons})
        ShowObject(object, 0);
    // The second player's plate and name plate come back only in a two-player game.
    if (PlayerCount() == 2)
        for (int32_t object : {2, 3}) ShowObject(object, 0);
    SetRefsHidden(m_plateRows, 2 * sho::kRowsPerPlayer, 0);
    for (auto& digits : m_bigDigits) SetRefsHidden(digits, 3, 0);
}

// The one-player result uses objects 4 and 29, the two-player result 5 and 28. Scores and ratings
// are written once here, so a changed result needs another call.
void MGDartsCseShootOut::ShowResult(const DartsGameResult& result) {
    m_displayMode = 3;
    m_heldResult = result;
    m_result = &m_heldResult;
    if (PlayerCount() == 1) {
        PlayAnim(sho::kOneResult, 1, -1);
        PlayAnim(sho::kOneCounters, 1, -1);
        CSEObj* panel = GetObj(sho::kOneResult);
        const sho::ShootOutScoreNodes n = sho::ScoreNodes(sho::kOneResult, 0);
        ShootOutShowScore(panel, result.score[0], n);
        ShowUnitDecimal(panel, result.rating[0], n.ratingOnes, n.ratingFraction);
        return;
    }
    PlayAnim(sho::kTwoResult, 1, -1);
    PlayAnim(sho::kTwoCounters, 1, -1);
    CSEObj* panel = GetObj(sho::kTwoResult);
    // The lead appears only on the winner's side. With 1200 against 950 and winner 0, 250 goes to
    // the nodes from 0x71 and those from 0x81 are hidden. If winner is neither 0 nor 1, both leads
    // are hidden.
    for (int32_t w = 0; w < 2; ++w) {
        uint32_t lead[5];
        for (uint32_t i = 0; i < 5; ++i) lead[i] = sho::Node(uint32_t(sho::kTwoResult), sho::kLeadBase[w] + i);
        if (result.winner == w) {
            ShowNumber5(panel, std::abs(result.score[0] - result.score[1]), lead);
        } else {
            SetNodesHidden(panel, lead, 5, 1);
        }
    }
    for (int32_t p = 0; p < 2; ++p) {
        const sho::ShootOutScoreNodes n = sho::ScoreNodes(sho::kTwoResult, p);
        ShootOutShowScore(panel, result.score[p], n);
        ShowUnitDecimal(panel, result.rating[p], n.ratingOnes, n.ratingFraction);
    }
}

// Hides the pair that matches the current player count, so the count must not change between
// ShowResult and this call. The held copy keeps its values, but ShownResult returns null.
void MGDartsCseShootOut::ClearResult() {
    m_displayMode = 0;
    m_result = nullptr;
    if (PlayerCount() == 1) {
        ShowObject(sho::kOneResult, 1);
        ShowObject(sho::kOneCounters, 1);
    } else {
        ShowObject(sho::kTwoResult, 1);
        ShowObject(sho::kTwoCounters, 1);
    }
}

// firstInning counts from 0 and the labels from 1: passing 5 labels the rows 6 to 10, where the
// last needs the tens and ones nodes in place of the single one. Both label sets get the same
// numbers.
void MGDartsCseShootOut::SetInningLabels(int32_t firstInning) {
    for (int32_t set : sho::kLabelSets) {
        CSEObj* labels = GetObj(set);
        const uint32_t o = uint32_t(set);
        for (uint32_t i = 0; i < uint32_t(sho::kRowsPerPlayer); ++i) {
            const int32_t number = firstInning + int32_t(i) + 1;
            ShowNumber1or2(labels, number, sho::Node(o, sho::kLabelTens + i), sho::Node(o, sho::kLabelOnes + i),
                           sho::Node(o, sho::kLabelSingle + i));
        }
    }
}

// Blanks the row completely on plate and board, unlike a negative score in SetInningScore, which
// leaves a dash on the plate.
void MGDartsCseShootOut::ClearInningScore(int32_t player, int32_t inningIndex) {
    if (player < 0 || player > 1 || inningIndex < 0 || inningIndex >= sho::kRowsPerPlayer) return;
    const uint32_t nodes[4] = {sho::kRowDigits[0], sho::kRowDigits[1], sho::kRowDigits[2], sho::kRowDash};
    SetNodesHidden(m_plateRows[player * sho::kRowsPerPlayer + inningIndex].obj, nodes, 4, 1);
    SetNodesHidden(m_boardRows[player * sho::kRowsPerPlayer + inningIndex].obj, nodes, 4, 1);
}

// A null standing leaves the mark as it was.
void MGDartsCseShootOut::ShowLeaderMark(const int32_t* standing, int32_t active) {
    if (standing == nullptr) return;
    ShowChoice2x2(GetObj(sho::kLeader), *standing, active, sho::kLeaderNodes);
}

// Only stores the request; DrawShootOutText prints it on each pass in which the prompt frame is
// visible.
void MGDartsCseShootOut::ShowThrowPrompt(int32_t player) {
    m_promptOn = 1;
    m_promptPlayer = player;
}

void MGDartsCseShootOut::ShowShootOutStatus(int32_t player, const int32_t* counters, const int32_t* limits) {
    if (counters == nullptr || limits == nullptr || player < 0 || player > 1) return;
    const int32_t counter = counters[player + 42];
    CSEObj* status = GetObj(sho::kLabelSets[1]);
    ShowNumber1or2(status, counter, sho::kStatusTens, sho::kStatusOnes, sho::kStatusSingle);
    CSEObj* figures = GetObj(sho::kLabelSets[0]);
    const int32_t values[2] = {limits[player + 35], limits[player + 33]};
    for (int32_t k = 0; k < 2; ++k)
        ShowNumber1or2(figures, values[k], sho::kStatusFigures[k][1], sho::kStatusFigures[k][2], sho::kStatusFigures[k][0]);
    // The upper bounds are inclusive: 5 gives level 0, 6 gives 1, 15 gives 2, 18 gives 3 and 19
    // gives 4.
    const int32_t level = counter <= 5 ? 0 : counter <= 10 ? 1 : counter <= 15 ? 2 : counter <= 18 ? 3 : 4;
    SelectNode(status, sho::kStatusLevels, 5, level);
}

// Reads visibility afresh on each pass, so texts follow their objects through Suspend, Resume and
// turn changes without state of their own.
void MGDartsCseShootOut::DrawShootOutText() {
    if (m_ready == 0 || g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.m_z = 32768.0f;
    auto shown = [this](int32_t index) {
        const CSEObj* obj = GetObj(index);
        return obj != nullptr && !obj->IsHidden();
    };
    if (CSEObj* board = GetObj(19); board != nullptr && !board->IsHidden()) board->m_flags &= ~sho::kPlayStateRunPaused;
    for (int32_t p = 0; p < 2; ++p) {
        const int32_t plate = sho::kNamePlates[p];
        if (!shown(plate)) continue;
        PlaceFontAtNode(plate, sho::Node(uint32_t(plate), 1));
        font.m_align = sho::kNameAlign;
        font.Printf("%s", GetPlayerName(p));
    }
    // Visibility is tested on the prompt frame, but the position comes from node 1 of the segment
    // object, less 42 in y.
    if (m_promptOn != 0 && shown(sho::kPromptFrame)) {
        PlaceFontAtNode(sho::kSegments, sho::Node(uint32_t(sho::kSegments), 1));
        font.m_y -= sho::kThrowPromptRise;
        font.SetSize(sho::kPromptSize);
        font.m_align = sho::kPromptAlign;
        font.Printf("%s  THROW DARTS!", GetPlayerName(m_promptPlayer));
    }
    for (int32_t object : {sho::kOneTurnPlate, sho::kFirstTurnPlate, sho::kSecondTurnPlate}) {
        if (!shown(object)) continue;
        PlaceFontAtNode(object, sho::Node(uint32_t(object), sho::kTurnName));
        font.SetSize(sho::kPlateNameSize);
        font.m_colour = GetUiColor(1);
        font.Printf("%s", GetPlayerName(object == sho::kSecondTurnPlate ? 1 : 0));
    }
}

}  // namespace MGDarts
