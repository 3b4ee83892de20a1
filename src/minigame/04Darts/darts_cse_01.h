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
}  // namespace cse01

class MGDartsCse01 final : public MGDartsCse {
public:
    explicit MGDartsCse01(int32_t solo) : MGDartsCse(0, solo) {}
    ~MGDartsCse01() override;
    void OnLayoutReady() override;
    int32_t GetObjectCount() override { return cse01::kObjects; }
    void ShowGameBoard() override;
    void SetScore(int32_t player, int32_t score) override;
    void ShowDartHit(int32_t dartIndex, int32_t multiplier, int32_t number) override;
    void ResetDartHits() override;
    void ShowFinishHint(int32_t dartIndex, int32_t multiplier, int32_t number) override;
    void HideFinishHint() override;
    void ShowTurnChange(int32_t player) override;
    void ShowTurnBoard() override;
    void ShowResult(const DartsGameResult& result) override;
    void ClearResult() override;
    void SetStartScoreLabel(int32_t variant) override;
    void ShowLeaderMark(const int32_t* standing, int32_t active) override;
    void ShowThrowPrompt(int32_t player) override;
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
    int32_t DartsShown() const { return m_dartsShown; }
    int32_t HintShown() const { return m_hintShown; }
    int32_t StartVariant() const { return m_startVariant; }

private:
    void ShowDartMark(int32_t dart, int32_t multiplier, int32_t number);
    int32_t m_startVariant = 0;
    DartsCseObjRef m_bigDigits[2][3];
    int32_t m_dartsShown = 0;
    int32_t m_promptPlayer = 0;
    int32_t m_promptOn = 0;
    int32_t m_hintShown = 0;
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
}  // namespace cseCountUp

// The count-up screen: the same plan as the "01" screen with three innings per player, the board score in
// three digit clones of its own and the predicted final score.
class MGDartsCseCountUp final : public MGDartsCse {
public:
    explicit MGDartsCseCountUp(int32_t solo) : MGDartsCse(2, solo) {}
    ~MGDartsCseCountUp() override;
    void OnLayoutReady() override;
    int32_t GetObjectCount() override { return 24; }
    void SetInningScore(int32_t player, int32_t inningIndex, int32_t score) override;
    // Keeps the score, predicts the final one and shows the last three digits (999 on the turn-change plates
    // from 1,000 up).
    void SetScore(int32_t player, int32_t score) override;
    int32_t GetPrediction(int32_t player) const { return player == 1 ? m_prediction[1] : m_prediction[0]; }
    int32_t GetDartsCounted(int32_t player) const { return player == 1 ? m_scoreCalls[1] : m_scoreCalls[0]; }
    CSEObj* BoardDigit(int32_t i) const { return i >= 0 && i < 3 ? m_boardDigits[i].obj : nullptr; }
    CSEObj* BigDigit(int32_t player, int32_t i) const { return m_bigDigits[player][i].obj; }

private:
    int32_t m_lastScore[2] = {};
    int32_t m_prediction[2] = {};
    int32_t m_scoreCalls[2] = {};
    DartsCseObjRef m_bigDigits[2][3];
    DartsCseObjRef m_boardDigits[3];
};

}  // namespace MGDarts
