// The "01" screen: name plates with the running score, the central board with the current player's score,
// the darts of the current turn, the finishing suggestion, the leader marker and the start-score label.
// The layout's node ids follow the scheme object << 16 | number; the tables below name the nodes each
// operation uses.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_cse.h"

namespace MGDarts {

namespace cse01 {
constexpr int32_t kObjects = 27;
constexpr int32_t kBoard = 4, kHintFrame = 7, kHintSegments = 20, kBoardDigit = 11, kIcons = 12, kMarks = 13;
constexpr int32_t kLeader = 18, kHits = 19, kOnePlate = 15, kFirstPlate = 16, kSecondPlate = 17;
constexpr int32_t kBigDigit[2] = {9, 10};
constexpr int32_t kPlate[2] = {0, 2};
constexpr uint32_t Node(uint32_t object, uint32_t number) { return object << 16 | number; }
// The two digit nodes of a board digit.
constexpr uint32_t kBoardDigitNodes[2] = {Node(11, 1), Node(11, 2)};
// The centred anchors of the board score in object 4, by digit count (highest place first).
constexpr uint32_t kBoardAnchors[3][3] = {{Node(4, 0x21), 0, 0},
                                          {Node(4, 0x22), Node(4, 0x23), 0},
                                          {Node(4, 0x24), Node(4, 0x25), Node(4, 0x26)}};
// The big-digit anchors of each plate by digit count (highest place first) and the digit node of a clone.
constexpr uint32_t kBigAnchors[2][3][3] = {
    {{Node(0, 0x31), 0, 0}, {Node(0, 0x32), Node(0, 0x33), 0}, {Node(0, 0x34), Node(0, 0x35), Node(0, 0x36)}},
    {{Node(2, 0x31), 0, 0}, {Node(2, 0x32), Node(2, 0x33), 0}, {Node(2, 0x34), Node(2, 0x35), Node(2, 0x36)}}};
constexpr uint32_t kBigDigitNode[2] = {Node(9, 1), Node(10, 1)};
// The name-plate score (least significant first) of objects 15, 16 and 17.
constexpr uint32_t kPlateScore[3][3] = {
    {Node(15, 0x11), Node(15, 0x12), Node(15, 0x13)},
    {Node(16, 0x11), Node(16, 0x12), Node(16, 0x13)},
    {Node(17, 0x11), Node(17, 0x12), Node(17, 0x13)}};
constexpr uint32_t kIconNodes[3] = {Node(12, 1), Node(12, 2), Node(12, 3)};
constexpr uint32_t kTurnMarkNodes[3] = {Node(13, 5), Node(13, 6), Node(13, 7)};
// Where dart n hit (object 19) and the segments of the finishing suggestion (object 20).
MGDartsCse::SegmentNodes HitNodes(uint32_t object, int32_t dart);
// The eight nodes of dart n's mark row in object 13: miss, label and number for single, double and
// triple, then the two bull nodes.
void MarkNodes(int32_t dart, uint32_t out[8]);
constexpr uint32_t kStartLabels[4] = {0x41, 0x42, 0x43, 0x44};  // number part, on objects 0, 2, 4, 5 and 6
constexpr int32_t kStartLabelObjects[5] = {0, 2, 4, 5, 6};
constexpr uint32_t kLeaderNodes[4] = {0x120001, 0x120003, 0x120002, 0x120004};
constexpr int32_t kOneResult = 5, kTwoResult = 6, kBanner = 23, kRowSource = 21;
constexpr int32_t kLabelColumns[2] = {24, 25};
constexpr int32_t kRowsPerPlayer = 5;
// An inning-score row (a clone of object 21): three digits, least significant first, and the dash of a bust.
constexpr uint32_t kRowNodes[4] = {Node(21, 1), Node(21, 2), Node(21, 3), Node(21, 4)};
// The inning anchors on the plates and the board, number part: row r sits at kRowAnchor + r.
constexpr uint32_t kRowAnchor = 0x11;
// The inning counter on objects 0, 2 and 4 (number part): the inning and the number of innings, each one
// node below 10 or tens and ones from 10.
struct CounterNodes {
    uint32_t single, tens, ones;
};
constexpr CounterNodes kInningCounter = {0x06, 0x07, 0x08};
constexpr CounterNodes kInningsCounter = {0x09, 0x0a, 0x0b};
// The five inning labels of objects 24, 25 and 4 (number part): label k at single + k, tens + k, ones + k.
constexpr CounterNodes kInningLabel = {0x51, 0x56, 0x5b};
// Player names: the plates, the turn-change plates and the result displays.
constexpr uint32_t kPlateNames[2] = {Node(1, 1), Node(3, 1)};
constexpr uint32_t kTurnName = 0x01;  // number part, on objects 15, 16 and 17
constexpr uint32_t kOneResultName = Node(5, 0x12);
constexpr uint32_t kTwoResultNames[2] = {Node(6, 0x1b), Node(6, 0x1c)};
// One-player result: the score in one, two or three places (least significant first) chosen by its digit
// count, and the rating x 100 on a row of four places or of five, each with its decimal point.
constexpr uint32_t kOneScore[3][3] = {
    {Node(5, 0x01), 0, 0}, {Node(5, 0x02), Node(5, 0x03), 0}, {Node(5, 0x04), Node(5, 0x05), Node(5, 0x06)}};
constexpr uint32_t kOneRatingShort[4] = {Node(5, 0x07), Node(5, 0x08), Node(5, 0x09), Node(5, 0x0a)};
constexpr uint32_t kOneRatingLong[5] = {Node(5, 0x0c), Node(5, 0x0d), Node(5, 0x0e), Node(5, 0x0f), Node(5, 0x10)};
constexpr uint32_t kOneRatingPoints[2] = {Node(5, 0x0b), Node(5, 0x11)};
// Two-player result, least significant first: the winner's lead (by the first or by the second player),
// both scores and both ratings.
constexpr uint32_t kLead[2][3] = {{Node(6, 0x01), Node(6, 0x02), Node(6, 0x03)},
                                  {Node(6, 0x04), Node(6, 0x05), Node(6, 0x06)}};
constexpr uint32_t kTwoScore[2][4] = {{Node(6, 0x07), Node(6, 0x08), Node(6, 0x09), Node(6, 0x0a)},
                                      {Node(6, 0x0b), Node(6, 0x0c), Node(6, 0x0d), Node(6, 0x0e)}};
constexpr uint32_t kTwoRating[2][5] = {{Node(6, 0x11), Node(6, 0x12), Node(6, 0x13), Node(6, 0x14), Node(6, 0x15)},
                                       {Node(6, 0x16), Node(6, 0x17), Node(6, 0x18), Node(6, 0x19), Node(6, 0x1a)}};
// The winner banner: seven nodes per player, then the side nodes and the two nodes of a draw.
constexpr uint32_t kBannerBase[2] = {0x11, 0x21};
constexpr uint32_t kBannerFirst = Node(23, 5), kBannerSecond = Node(23, 4);
constexpr uint32_t kBannerDraw[2] = {Node(23, 6), Node(23, 7)};
constexpr float kTextPriority = 32768.0f;
}  // namespace cse01

// What Suspend found shown, for Resume: layout objects, plate rows, board rows, big digits and board digits.
struct DartsCseShownMasks {
    uint32_t objects = 0;
    uint32_t plateRows = 0;
    uint32_t boardRows = 0;
    uint32_t bigDigits[2] = {};
    uint32_t boardDigits = 0;
};

class MGDartsCse01 final : public MGDartsCse {
public:
    explicit MGDartsCse01(int32_t solo) : MGDartsCse(0, solo) {}
    ~MGDartsCse01() override;
    void OnLayoutReady() override;
    void Suspend() override;
    void Resume() override;
    int32_t GetObjectCount() override { return cse01::kObjects; }
    void ShowGameBoard() override;
    void SetInning(int32_t player, int32_t inning, int32_t inningCount) override;
    void SetInningScore(int32_t player, int32_t inningIndex, int32_t score) override;
    void SetScore(int32_t player, int32_t score) override;
    void ShowDartHit(int32_t dartIndex, int32_t multiplier, int32_t number) override;
    void ResetDartHits() override;
    void ShowFinishHint(int32_t dartIndex, int32_t multiplier, int32_t number) override;
    void HideFinishHint() override;
    void ShowTurnChange(int32_t player) override;
    void ShowTurnBoard() override;
    void ShowResult(const DartsGameResult& result) override;
    // The result on show, null when none is.
    const DartsGameResult* ShownResult() const { return m_result; }
    void ClearResult() override;
    void SetInningLabels(int32_t firstInning) override;
    void ClearInningScore(int32_t player, int32_t inningIndex) override;
    void SetStartScoreLabel(int32_t variant) override;
    void ShowLeaderMark(const int32_t* standing, int32_t active) override;
    void ShowThrowPrompt(int32_t player) override;
    void DrawGameText() override;
    void DrawTurnText() override;
    void DrawResultText() override;
    int32_t GetAwardAnchorObject() override { return PlayerCount() == 1 ? 5 : 6; }
    int32_t GetAwardNameObject() override { return 14; }
    int32_t GetAwardCountObject() override { return 26; }
    int32_t GetAwardRowCount() override { return kAwardRows; }
    uint32_t GetAwardNameAnchor(int32_t player, int32_t row) override;
    uint32_t GetAwardCountAnchor(int32_t player, int32_t row) override;
    int32_t GetAwardNameNodes(const uint32_t** out) override;
    int32_t GetAwardNameAnim() override { return 11; }
    uint32_t GetAwardCountNode() override { return 0x1a0001; }
    int32_t GetAwardCountAnim() override { return 1; }
    static constexpr int32_t kAwardRows = 7;

    // The board digits of a player (three references of object 11) and the big-digit clones.
    CSEObj* BoardDigit(int32_t player, int32_t i) const { return m_boardDigits[player][i].obj; }
    CSEObj* BigDigit(int32_t player, int32_t i) const { return m_bigDigits[player][i].obj; }
    // Inning row `row` (0-4) of a player on the plate and on the board.
    CSEObj* PlateRow(int32_t player, int32_t row) const;
    CSEObj* BoardRow(int32_t player, int32_t row) const;
    int32_t DartsShown() const { return m_dartsShown; }
    int32_t HintShown() const { return m_hintShown; }
    int32_t StartVariant() const { return m_startVariant; }

private:
    int32_t m_startVariant = 0;
    DartsCseShownMasks m_shown;
    DartsCseObjRef m_plateRows[2 * cse01::kRowsPerPlayer];
    DartsCseObjRef m_boardRows[2 * cse01::kRowsPerPlayer];
    DartsCseObjRef m_bigDigits[2][3];
    int32_t m_dartsShown = 0;
    int32_t m_promptPlayer = 0;
    int32_t m_promptOn = 0;
    int32_t m_hintShown = 0;
    // The result last shown, held here: the caller's may be gone by the time the texts are drawn.
    DartsGameResult m_heldResult;
    const DartsGameResult* m_result = nullptr;
    DartsCseObjRef m_boardDigits[2][3];
};

namespace cseCountUp {
// The turn-change plate score: three places and two places (highest place first).
constexpr uint32_t kTurnThree[3][3] = {{cse01::Node(15, 0x11), cse01::Node(15, 0x12), cse01::Node(15, 0x13)},
                                       {cse01::Node(16, 0x11), cse01::Node(16, 0x12), cse01::Node(16, 0x13)},
                                       {cse01::Node(17, 0x11), cse01::Node(17, 0x12), cse01::Node(17, 0x13)}};
constexpr uint32_t kTurnTwo[3][2] = {{cse01::Node(15, 0x14), cse01::Node(15, 0x15)},
                                     {cse01::Node(16, 0x14), cse01::Node(16, 0x15)},
                                     {cse01::Node(17, 0x14), cse01::Node(17, 0x15)}};
// A board digit shows node 1 for the first player and node 2 for the second.
constexpr uint32_t kBoardPlayerNodes[2] = {cse01::Node(11, 1), cse01::Node(11, 2)};
constexpr int32_t kObjects = 24;
constexpr int32_t kRowsPerPlayer = 3;
constexpr int32_t kAwardCounts = 23;
// The inning and the number of innings, frozen as frames: the first plate and the board for the first
// player, the second plate for the second (number part, on objects 0, 2 and 4).
constexpr uint32_t kInning = 0x06, kInnings = 0x09;
// One-player result: the score in three or two places (highest first) and the rating.
constexpr uint32_t kOneScoreThree[3] = {cse01::Node(5, 0x01), cse01::Node(5, 0x02), cse01::Node(5, 0x03)};
constexpr uint32_t kOneScoreTwo[2] = {cse01::Node(5, 0x04), cse01::Node(5, 0x05)};
constexpr MGDartsCse::DecimalNodes kOneRating = {{cse01::Node(5, 0x06), cse01::Node(5, 0x07), cse01::Node(5, 0x08)},
                                                 {cse01::Node(5, 0x09), cse01::Node(5, 0x0a)},
                                                 cse01::Node(5, 0x0b),
                                                 cse01::Node(5, 0x0c),
                                                 {cse01::Node(5, 0x0d), cse01::Node(5, 0x0e)}};
// Two-player result: the winner's lead (highest first), the nodes of a draw, both ratings.
constexpr uint32_t kLead[2][3] = {{cse01::Node(6, 0x01), cse01::Node(6, 0x02), cse01::Node(6, 0x03)},
                                  {cse01::Node(6, 0x04), cse01::Node(6, 0x05), cse01::Node(6, 0x06)}};
constexpr uint32_t kDraw[2] = {cse01::Node(6, 0x1d), cse01::Node(6, 0x1e)};
// Two-player result: each player's score on the node row of its digit count, one to four places (least
// significant first), so that a short score stays centred; unused places are -1.
constexpr uint32_t kNoNode = 0xFFFFFFFFu;
constexpr uint32_t kTwoScore[2][4][4] = {
    {{cse01::Node(6, 0x07), kNoNode, kNoNode, kNoNode},
     {cse01::Node(6, 0x08), cse01::Node(6, 0x09), kNoNode, kNoNode},
     {cse01::Node(6, 0x0a), cse01::Node(6, 0x0b), cse01::Node(6, 0x0c), kNoNode},
     {cse01::Node(6, 0x0d), cse01::Node(6, 0x0e), cse01::Node(6, 0x0f), cse01::Node(6, 0x10)}},
    {{cse01::Node(6, 0x11), kNoNode, kNoNode, kNoNode},
     {cse01::Node(6, 0x12), cse01::Node(6, 0x13), kNoNode, kNoNode},
     {cse01::Node(6, 0x14), cse01::Node(6, 0x15), cse01::Node(6, 0x16), kNoNode},
     {cse01::Node(6, 0x17), cse01::Node(6, 0x18), cse01::Node(6, 0x19), cse01::Node(6, 0x1a)}}};
constexpr MGDartsCse::DecimalNodes kTwoRating[2] = {
    {{cse01::Node(6, 0x21), cse01::Node(6, 0x22), cse01::Node(6, 0x23)},
     {cse01::Node(6, 0x24), cse01::Node(6, 0x25)},
     cse01::Node(6, 0x26),
     cse01::Node(6, 0x27),
     {cse01::Node(6, 0x28), cse01::Node(6, 0x29)}},
    {{cse01::Node(6, 0x31), cse01::Node(6, 0x32), cse01::Node(6, 0x33)},
     {cse01::Node(6, 0x34), cse01::Node(6, 0x35)},
     cse01::Node(6, 0x36),
     cse01::Node(6, 0x37),
     {cse01::Node(6, 0x38), cse01::Node(6, 0x39)}}};
// Where the predicted final score is printed on the board, and its alignment.
constexpr uint32_t kPredictionNode = cse01::Node(4, 3);
constexpr int32_t kPredictionAlign = 18;
}  // namespace cseCountUp

// The count-up screen: the same plan as the "01" screen with three innings per player, the board score in
// three digit clones of its own and the predicted final score.
class MGDartsCseCountUp final : public MGDartsCse {
public:
    explicit MGDartsCseCountUp(int32_t solo) : MGDartsCse(2, solo) {}
    ~MGDartsCseCountUp() override;
    void OnLayoutReady() override;
    void Suspend() override;
    void Resume() override;
    int32_t GetObjectCount() override { return cseCountUp::kObjects; }
    void ShowGameBoard() override;
    void SetInning(int32_t player, int32_t inning, int32_t inningCount) override;
    void SetInningScore(int32_t player, int32_t inningIndex, int32_t score) override;
    // Keeps the score, predicts the final one and shows the last three digits (999 on the turn-change plates
    // from 1,000 up).
    void SetScore(int32_t player, int32_t score) override;
    void ShowDartHit(int32_t dartIndex, int32_t multiplier, int32_t number) override;
    void ResetDartHits() override;
    void ShowTurnChange(int32_t player) override;
    void ShowTurnBoard() override;
    void ShowResult(const DartsGameResult& result) override;
    // The result on show, null when none is.
    const DartsGameResult* ShownResult() const { return m_result; }
    void ClearResult() override;
    void ClearInningScore(int32_t player, int32_t inningIndex) override;
    void ShowLeaderMark(const int32_t* standing, int32_t active) override;
    void ShowThrowPrompt(int32_t player) override;
    void DrawGameText() override;
    void DrawTurnText() override;
    void DrawResultText() override;
    int32_t GetAwardAnchorObject() override { return PlayerCount() == 1 ? 5 : 6; }
    int32_t GetAwardNameObject() override { return 14; }
    int32_t GetAwardCountObject() override { return cseCountUp::kAwardCounts; }
    int32_t GetAwardRowCount() override { return MGDartsCse01::kAwardRows; }
    uint32_t GetAwardNameAnchor(int32_t player, int32_t row) override;
    uint32_t GetAwardCountAnchor(int32_t player, int32_t row) override;
    int32_t GetAwardNameNodes(const uint32_t** out) override;
    int32_t GetAwardNameAnim() override { return 11; }
    uint32_t GetAwardCountNode() override { return 0x170001; }
    int32_t GetAwardCountAnim() override { return 1; }

    int32_t GetPrediction(int32_t player) const { return player == 1 ? m_prediction[1] : m_prediction[0]; }
    int32_t GetDartsCounted(int32_t player) const { return player == 1 ? m_scoreCalls[1] : m_scoreCalls[0]; }
    CSEObj* BoardDigit(int32_t i) const { return i >= 0 && i < 3 ? m_boardDigits[i].obj : nullptr; }
    CSEObj* BigDigit(int32_t player, int32_t i) const { return m_bigDigits[player][i].obj; }
    CSEObj* PlateRow(int32_t player, int32_t row) const;
    CSEObj* BoardRow(int32_t player, int32_t row) const;
    int32_t DartsShown() const { return m_dartsShown; }

private:
    int32_t m_lastScore[2] = {};
    int32_t m_prediction[2] = {};
    int32_t m_scoreCalls[2] = {};
    // The result last shown, held here: the caller's may be gone by the time the texts are drawn.
    DartsGameResult m_heldResult;
    const DartsGameResult* m_result = nullptr;
    DartsCseShownMasks m_shown;
    int32_t m_dartsShown = 0;
    int32_t m_promptPlayer = 0;
    int32_t m_promptOn = 0;
    DartsCseObjRef m_plateRows[2 * cseCountUp::kRowsPerPlayer];
    DartsCseObjRef m_boardRows[2 * cseCountUp::kRowsPerPlayer];
    DartsCseObjRef m_bigDigits[2][3];
    DartsCseObjRef m_boardDigits[3];
};

}  // namespace MGDarts
