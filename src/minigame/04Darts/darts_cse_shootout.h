// The shoot-out screen ("pjs_mg_darts_shootout", 32 objects): the plan of the "01" screen (plates, inning
// rows, big digits, dart hits, darts-left icons, turn-change plates) with the shoot-out counters of each dart
// and a larger result.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_cse.h"

namespace MGDarts {

namespace cseShootOut {
constexpr uint32_t Node(uint32_t object, uint32_t number) { return object << 16 | number; }
constexpr int32_t kObjects = 32;
constexpr int32_t kProject = 3;
constexpr int32_t kRowsPerPlayer = 5;
constexpr int32_t kPlates[2] = {0, 2}, kNamePlates[2] = {1, 3}, kBigDigitObjects[2] = {9, 10};
constexpr int32_t kBoard = 11, kIcons = 12, kHits = 13, kOneTurnPlate = 15, kSecondTurnPlate = 16;
constexpr int32_t kFirstTurnPlate = 17, kRowSource = 18, kPromptFrame = 7, kLeader = 8, kSegments = 22;
constexpr int32_t kSegmentDeco = 23, kLabelSets[2] = {24, 25}, kOneResult = 4, kTwoResult = 5;
constexpr int32_t kOneCounters = 29, kTwoCounters = 28, kBoardDecos[2] = {30, 31};
// Objects a suspension hides that its resumption does not bring back.
constexpr int32_t kSuspendOnly[4] = {4, 5, 13, 14};

// The inning counters: the first player's plate and the board (inning, innings), the second plate.
constexpr uint32_t kFirstInning = 258, kFirstInnings = 257;
constexpr uint32_t kSecondInning = 513, kSecondInnings = 514;
// A row (clone of object 18): ones, tens, hundreds, and the dash of a bust.
constexpr uint32_t kRowDigits[3] = {Node(18, 3), Node(18, 2), Node(18, 1)};  // highest place first
constexpr uint32_t kRowDash = Node(18, 4);
constexpr uint32_t kRowAnchorBase = 0x51;  // the five inning anchors of a plate and of the board
// The big digits: anchors of each plate by digit count (highest place first) and the digit node of a clone.
constexpr uint32_t kBigAnchors[3][3] = {{0x31, 0, 0}, {0x32, 0x33, 0}, {0x34, 0x35, 0x36}};
constexpr uint32_t kBigDigitNodes[2] = {Node(9, 1), Node(10, 1)};
// The turn-change plate score: three places and two places, highest first (objects 15, 16, 17).
constexpr uint32_t kTurnThree[3] = {0x11, 0x12, 0x13};
constexpr uint32_t kTurnTwo[2] = {0x14, 0x15};
constexpr uint32_t kTurnName = 257;
constexpr uint32_t kIconNodes[3] = {Node(12, 1), Node(12, 2), Node(12, 3)};
constexpr uint32_t kBoardIcon = 769;  // on object 11
// The three dart markers of object 13 and, per dart, its hit nodes (label and number of each ring, then the
// bull nodes), its no-score node and its three counter nodes.
constexpr uint32_t kDartMarkers[3] = {Node(13, 5), Node(13, 6), Node(13, 7)};
constexpr uint32_t kNoScore[3] = {0x701, 0x702, 0x703};
constexpr uint32_t kCounterBase[3] = {0x801, 0x901, 0xA01};
struct ShootOutHitNodes {
    uint32_t label[3];   // single, double, triple
    uint32_t number[3];
    uint32_t bull[3];    // the one hidden for a bull, then the two shown for an outer or inner bull
};
ShootOutHitNodes HitNodes(int32_t dart);
constexpr uint32_t kSegmentDecoNodes[3] = {Node(23, 1), Node(23, 2), Node(23, 3)};
// The inning labels of each set: one digit, or tens and ones.
constexpr uint32_t kLabelSingle = 0x11, kLabelTens = 0x21, kLabelOnes = 0x31;
constexpr uint32_t kLeaderNodes[4] = {Node(8, 1), Node(8, 3), Node(8, 2), Node(8, 4)};
// The status of a player: the counter (one or two digits) and its five level nodes on object 25, two figures
// of the second table on object 24.
constexpr uint32_t kStatusSingle = Node(25, 0x41), kStatusTens = Node(25, 0x42), kStatusOnes = Node(25, 0x43);
constexpr uint32_t kStatusLevels[5] = {Node(25, 0x51), Node(25, 0x52), Node(25, 0x53), Node(25, 0x54),
                                       Node(25, 0x55)};
constexpr uint32_t kStatusFigures[2][3] = {{Node(24, 0x41), Node(24, 0x42), Node(24, 0x43)},
                                           {Node(24, 0x44), Node(24, 0x45), Node(24, 0x46)}};
// The result: score (five, four, three and two places, highest first), the lead (five places per winner) and the
// rating (ones and two decimals), per player.
struct ShootOutScoreNodes {
    uint32_t five[5], four[4], three[3], two[2];
    uint32_t ratingOnes, ratingFraction[2];
};
ShootOutScoreNodes ScoreNodes(int32_t object, int32_t player);
constexpr uint32_t kLeadBase[2] = {0x71, 0x81};
constexpr int32_t kThrowPromptRise = 42;
constexpr int32_t kPromptSize = 30, kPlateNameSize = 30;
constexpr int32_t kNameAlign = 17, kPromptAlign = 18;
constexpr uint32_t kPlayStateRunPaused = 0x40;
}  // namespace cseShootOut

class MGDartsCseShootOut final : public MGDartsCse {
public:
    explicit MGDartsCseShootOut(int32_t solo) : MGDartsCse(cseShootOut::kProject, solo) {}
    ~MGDartsCseShootOut() override;
    void OnLayoutReady() override;
    void Suspend() override;
    void Resume() override;
    int32_t GetObjectCount() override { return cseShootOut::kObjects; }
    void ShowGameBoard() override;
    void SetInning(int32_t player, int32_t inning, int32_t innings) override;
    void SetInningScore(int32_t player, int32_t inningIndex, int32_t score) override;
    void SetScore(int32_t player, int32_t score) override;
    void ShowShootOutHit(int32_t player, const DartsThrow* hit) override;
    void ResetDartHits() override;
    void ShowTurnChange(int32_t player) override;
    void ShowTurnBoard() override;
    void ShowResult(const DartsGameResult& result) override;
    // The result on show, null when none is.
    const DartsGameResult* ShownResult() const { return m_result; }
    void ClearResult() override;
    void SetInningLabels(int32_t firstInning) override;
    void ClearInningScore(int32_t player, int32_t inningIndex) override;
    void ShowLeaderMark(const int32_t* standing, int32_t active) override;
    void ShowThrowPrompt(int32_t player) override;
    // counters[player + 42] on the status, limits[player + 35] and limits[player + 33] beside it: the tables
    // hold at least 44 and 37 entries.
    void ShowShootOutStatus(int32_t player, const int32_t* counters, const int32_t* limits) override;
    // The screen's texts are drawn every frame it is ready.
    void DrawOverlayText() override { DrawShootOutText(); }

    // ---- the operations this screen adds
    void ReleaseObjects() { ReleaseShootOutObjects(); }
    void DrawShootOutText();
    void BuildShootOutObjects();
    void ReleaseShootOutObjects();

    CSEObj* PlateRow(int32_t player, int32_t row) const;
    CSEObj* BoardRow(int32_t player, int32_t row) const;
    CSEObj* BigDigit(int32_t player, int32_t i) const;
    int32_t DartsShown() const { return m_dartsShown; }
    int32_t PromptOn() const { return m_promptOn; }

private:
    void ShowShootOutSegment(int32_t multiplier, int32_t number, int32_t dart, CSEObj* obj);
    uint32_t m_shownMask = 0;
    DartsCseObjRef m_plateRows[2 * cseShootOut::kRowsPerPlayer];
    uint32_t m_plateMask = 0;
    DartsCseObjRef m_boardRows[2 * cseShootOut::kRowsPerPlayer];
    uint32_t m_boardMask = 0;
    DartsCseObjRef m_bigDigits[2][3];
    uint32_t m_bigMask[2] = {};
    int32_t m_dartsShown = 0;
    int32_t m_promptOn = 0;
    int32_t m_promptPlayer = 0;
    // The result last shown, held here: the caller's may be gone by the time the texts are drawn.
    DartsGameResult m_heldResult;
    const DartsGameResult* m_result = nullptr;
};

}  // namespace MGDarts
