// The cricket screen ("pjs_mg_darts_cricket", 36 objects): score panels, the seven targets (standard,
// random or hidden), a mirror of every player's marks with the closing rule that decides how many marks a
// dart counts, covers on hidden targets until their first hit, dimming of targets both players closed, the
// turn-change board with the darts of each inning, the result and the marks award.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_cse.h"

namespace MGDarts {

namespace cseCricket {
constexpr uint32_t Node(uint32_t object, uint32_t number) { return object << 16 | number; }
constexpr int32_t kObjects = 36;
constexpr int32_t kTargets = 7;
constexpr int32_t kBullCode = 20;
constexpr int32_t kCoverNodes = 21;
constexpr int32_t kInningRows = 6;
constexpr int32_t kThrowCapacity = 3 * 20;  // three darts of at most twenty innings
constexpr int32_t kAwardRowsPerPlayer = 7;

// Layout objects.
constexpr int32_t kAwardAnchor = 0, kPanel = 1, kDartDisplay = 2, kDigit = 5, kBoard = 6, kTargetAnchors = 7;
constexpr int32_t kHiddenDeco = 8, kAwardDart = 9, kMarkSymbol = 10, kTurnBoard = 11, kInningMarker = 12;
constexpr int32_t kInningRow = 13, kCover = 16, kOneTurnPlate = 17, kTurnPlates[2] = {18, 19};
constexpr int32_t kHiddenTurnDeco = 20, kTurnIcons = 21, kDartMarker = 22, kInningLabel = 23;
constexpr int32_t kOneResult = 24, kTwoResult = 25, kResultPanel = 26, kWinnerBanner = 27, kResultDeco = 28;
constexpr int32_t kLeader = 30, kBanner = 31, kAwardName = 32, kBadge = 33, kAwardCount = 34, kTargetLabel = 35;
constexpr int32_t kNamePlates[2] = {3, 4};
constexpr int32_t kMarkCells[2] = {14, 15};

constexpr float kSecondPanelShift = 906.0f;
constexpr float kSecondResultShift = 532.0f;
constexpr float kMarkSymbolScale = 0.35f;
constexpr float kDimAlpha = 0.3f;
constexpr int32_t kBannerFrames = 60;
constexpr int32_t kPromptFrames = 120;

// Nodes of the score panel (object 1; the second player's panel is a clone with the same ids).
constexpr uint32_t kPanelInning = Node(1, 0x11), kPanelInnings = Node(1, 0x12);
constexpr uint32_t kPanelIcons[3] = {Node(1, 0x21), Node(1, 0x22), Node(1, 0x23)};
constexpr uint32_t kPanelVariantLabels[3] = {Node(1, 0x31), Node(1, 0x32), Node(1, 0x33)};
// The score-digit anchors by digit count, highest place first.
constexpr uint32_t kPanelDigitAnchors[3][3] = {{Node(1, 0x41), 0xFFFFFFFFu, 0xFFFFFFFFu},
                                               {Node(1, 0x42), Node(1, 0x43), 0xFFFFFFFFu},
                                               {Node(1, 0x44), Node(1, 0x45), Node(1, 0x46)}};
constexpr uint32_t kPanelDartAnchors[3] = {Node(1, 0x51), Node(1, 0x52), Node(1, 0x53)};
constexpr uint32_t kDigitNode = Node(5, 1);
// The name text node of each name plate.
constexpr uint32_t kNamePlateNodes[2] = {Node(3, 1), Node(4, 1)};
// A dart display: six labels (single, double, triple, outer bull, inner bull, miss), the number and the marks.
constexpr uint32_t kDartLabels[6] = {Node(2, 1), Node(2, 2), Node(2, 3), Node(2, 4), Node(2, 5), Node(2, 6)};
constexpr int32_t kMissLabel = 5;
constexpr uint32_t kDartNumber = Node(2, 0x11), kDartMarks = Node(2, 0x12);
// The seven target anchors of object 7: the target labels at nodes 1-7, each player's mark symbols at 0x11-0x17
// and 0x21-0x27.
constexpr uint32_t kLabelAnchors[kTargets] = {Node(7, 1), Node(7, 2), Node(7, 3), Node(7, 4),
                                              Node(7, 5), Node(7, 6), Node(7, 7)};
constexpr uint32_t kSymbolAnchorBase[2] = {Node(7, 0x11), Node(7, 0x21)};
constexpr uint32_t kSymbolNode = Node(10, 1);
constexpr uint32_t kLabelNode = Node(35, 1);
// The turn-change board (object 11).
constexpr uint32_t kTurnInning = Node(11, 0x11), kTurnInnings = Node(11, 0x12);
constexpr uint32_t kTurnDartsLeft[3] = {Node(11, 0x21), Node(11, 0x22), Node(11, 0x23)};
constexpr uint32_t kTurnVariantLabels[3] = {Node(11, 0x31), Node(11, 0x32), Node(11, 0x33)};
constexpr uint32_t kCellAnchorBase[2] = {Node(11, 0x101), Node(11, 0x111)};
constexpr uint32_t kRowAnchorBase = Node(11, 0x201), kRowLabelAnchorBase = Node(11, 0x211);
constexpr uint32_t kRowMarkerAnchorBase = Node(11, 0x221);
constexpr uint32_t kCoverAnchorBase = Node(11, 0x811);  // in order, one per target
constexpr uint32_t kHiddenBullAnchor = Node(11, 0x807);
// The covers of each display position on the hidden-variant decorations (objects 8 and 20).
constexpr uint32_t kHiddenCoverBase[2] = {Node(8, 1), Node(20, 1)};
constexpr uint32_t kCellNodes[2] = {Node(14, 1), Node(15, 1)};
constexpr uint32_t kCoverNodeBase = Node(16, 1);
constexpr uint32_t kRowCells[3] = {Node(13, 1), Node(13, 2), Node(13, 3)};
constexpr uint32_t kRowLabelSingle = Node(23, 2), kRowLabelTens = Node(23, 3), kRowLabelOnes = Node(23, 4);
// A dart marker: four (number, label) pairs: single, double, triple, bull.
constexpr uint32_t kMarkerPairs[4][2] = {{Node(22, 1), Node(22, 2)},
                                         {Node(22, 3), Node(22, 4)},
                                         {Node(22, 5), Node(22, 6)},
                                         {Node(22, 7), Node(22, 8)}};
constexpr uint32_t kTurnIconNodes[3] = {Node(21, 1), Node(21, 2), Node(21, 3)};
constexpr uint32_t kMarkerAnchors[2] = {Node(21, 0x11), Node(21, 0x12)};  // dart markers 1 and 2
// The turn-change plates (17, 18, 19): five digit nodes, used by digit count (least significant first).
constexpr uint32_t kPlateDigitNumbers[5] = {0x11, 0x12, 0x13, 0x14, 0x15};
constexpr uint32_t kPlateDigitSets[3][3] = {{0x11, 0, 0}, {0x12, 0x13, 0}, {0x13, 0x14, 0x15}};
constexpr uint32_t kPlateName = 1;
// The result: the score on four places and the rating on five, least significant first, with the rating's two
// separators; the lead on three places; the name.
constexpr uint32_t kResultScore[4] = {0x01, 0x02, 0x03, 0x04};
constexpr uint32_t kResultRating[5] = {0x11, 0x12, 0x13, 0x14, 0x15};
constexpr uint32_t kResultSeparators[2] = {0x21, 0x22};
constexpr uint32_t kResultLead[3] = {0x31, 0x32, 0x33};
constexpr uint32_t kPanelNameNode = Node(26, 16);
constexpr uint32_t kOneResultName = Node(24, 28);
constexpr uint32_t kAwardNameAnchorBase = 0x51, kAwardCountAnchorBase = 0x71;
// The winner banner (object 27): each player's nodes and the draw nodes.
constexpr uint32_t kBannerPlayerNodes[2][2] = {{Node(27, 1), Node(27, 2)}, {Node(27, 3), Node(27, 4)}};
constexpr uint32_t kBannerDrawNodes[2] = {Node(27, 5), Node(27, 6)};
constexpr uint32_t kLeaderNodes[4] = {0x1e0001, 0x1e0002, 0x1e0101, 0x1e0102};
// The marks award: the three dart rows' two nodes (clones of object 9, at nodes 0x200, 0x300 and 0x400 of
// object 0) and the badge's five markers.
constexpr uint32_t kAwardDartNodes[2] = {Node(9, 1), Node(9, 2)};
constexpr uint32_t kAwardDartAnchors[3] = {0x200, 0x300, 0x400};
constexpr uint32_t kBadgeMarkers[5] = {Node(33, 1), Node(33, 2), Node(33, 3), Node(33, 4), Node(33, 5)};
constexpr uint32_t kAwardCountNode = 0x220001;

constexpr float kNamePlatePriority = 45056.0f, kTurnTextPriority = 32768.0f, kResultTextPriority = 28672.0f;
}  // namespace cseCricket

class MGDartsCseCricket final : public MGDartsCse {
public:
    explicit MGDartsCseCricket(int32_t solo);
    ~MGDartsCseCricket() override;
    void OnLayoutReady() override;
    void Update() override;
    void Suspend() override;
    void Resume() override;
    int32_t GetObjectCount() override { return cseCricket::kObjects; }
    void ShowGameBoard() override;
    void SetInning(int32_t player, int32_t inning, int32_t innings) override;
    // Mirrors the marks of one dart and shows it; without a throw record nothing happens.
    void ShowCricketThrow(int32_t player, int32_t dartIndex, const DartsThrow* hit, int32_t marks) override;
    void ClearCricketThrows() override;
    void SetScore(int32_t player, int32_t score) override;
    void SetDartsLeft(int32_t player, int32_t count) override;
    void ShowDartHit(int32_t dartIndex, int32_t multiplier, int32_t number) override;
    void ResetDartHits() override;
    void ShowTurnChange(int32_t player) override;
    void ShowTurnBoard() override;
    void ShowResult(const DartsGameResult& result) override;
    void ClearResult() override;
    void SetCricketVariant(int32_t variant) override;
    void ShowLeaderMark(const int32_t* standing, int32_t active) override;
    void ClearCricketTurn() override;
    void DimCricketTarget(int32_t targetIndex) override;
    void ShowCricketBanner() override;
    void ShowThrowPrompt(int32_t player) override;
    void SetCricketTargets(const int32_t* entries, int32_t count) override;
    void ShowMarksAward(int32_t player, int32_t count, int32_t stepFrames) override;
    void HideMarksAward() override;
    void DrawGameText() override;
    void DrawTurnText() override;
    void DrawResultText() override;
    int32_t GetAwardNameObject() override { return cseCricket::kAwardName; }
    int32_t GetAwardCountObject() override { return cseCricket::kAwardCount; }
    int32_t GetAwardRowCount() override { return cseCricket::kAwardRowsPerPlayer; }
    int32_t GetAwardNameNodes(const uint32_t** out) override;
    int32_t GetAwardNameAnim() override { return 11; }
    uint32_t GetAwardCountNode() override { return cseCricket::kAwardCountNode; }
    int32_t GetAwardCountAnim() override { return 1; }

    // ---- what the screen holds, for its owner's checks
    // The marks of a player on a target by storage index (uncapped) and the revealed flag of the hidden variant.
    int32_t Marks(int32_t player, int32_t storage) const;
    int32_t Revealed(int32_t player, int32_t storage) const;
    // The display position of a throw's number in the target list, -1 when it is no target.
    int32_t TargetIndexOf(int32_t number) const;
    int32_t ThrowCount(int32_t player) const { return player == 1 ? m_throwCount[1] : m_throwCount[0]; }
    int32_t ThrowMarks(int32_t player, int32_t index) const;
    int32_t DartsShown() const { return m_dartsShown; }
    int32_t Variant() const { return m_variant; }
    int32_t PromptOn() const { return m_promptOn; }
    int32_t MarksAwardCountdown() const { return m_marksAward.countdown; }
    CSEObj* ScorePanel(int32_t p) const { return Pick(m_panels, p); }
    CSEObj* DartDisplay(int32_t p, int32_t d) const;
    CSEObj* MarkSymbol(int32_t p, int32_t i) const;
    CSEObj* MarkCell(int32_t p, int32_t i) const;
    CSEObj* TargetCover(int32_t i) const;
    CSEObj* TargetLabel(int32_t i) const;
    CSEObj* InningRow(int32_t i) const;
    CSEObj* ScoreDigit(int32_t p, int32_t i) const;
    CSEObj* AwardDart(int32_t i) const;
    CSEObj* ResultPanel(int32_t p) const { return Pick(m_resultPanels, p); }

private:
    struct MarksEntry {
        int32_t revealed = 0;
        int32_t marks = 0;
    };
    struct MarksAward {
        int32_t countdown = 0;
        int32_t step = 0;
        int32_t countFlag = 0;
    };
    static CSEObj* Pick(const DartsCseObjRef (&refs)[2], int32_t p) { return p == 0 || p == 1 ? refs[p].obj : nullptr; }
    int32_t Storage(int32_t display) const;
    int32_t Players() const { return m_players; }
    void MakeClones();
    void ReleaseClones();
    void ShowBoardGroups(int32_t hidden);
    void ShowMarkCells();
    void ShowDartMarker(int32_t dart, const DartsThrow& hit);
    void ShowDartDisplay(int32_t player, int32_t dart, const DartsThrow& hit, int32_t marks, int32_t counted);
    void StepMarksAward();
    void PrintName(CSEObj* obj, uint32_t node, int32_t player, float priority);

    uint8_t m_players = 2;
    MarksAward m_marksAward;
    int32_t m_variant = 0;
    int32_t m_dartsShown = 0;
    int32_t m_innings = 0;
    int32_t m_inning = 0;
    int32_t m_promptOn = 0;
    int32_t m_promptPlayer = 0;
    int32_t m_promptTimer = 0;
    int32_t m_turnChangeShown = 0;
    int32_t m_bannerTimer = 0;
    MarksEntry m_marks[2][cseCricket::kTargets];
    int32_t m_targets[cseCricket::kTargets] = {0, 1, 2, 3, 4, 5, 6};
    int32_t m_digitCount[2] = {};

    DartsCseObjRef m_panels[2];
    DartsCseObjRef m_namePlates[2];
    DartsCseObjRef m_digits[2][3];
    DartsCseObjRef m_dartDisplays[2][3];
    DartsCseObjRef m_symbols[2][cseCricket::kTargets];
    DartsCseObjRef m_labels[cseCricket::kTargets];
    DartsCseObjRef m_rows[cseCricket::kInningRows];
    DartsCseObjRef m_rowLabels[cseCricket::kInningRows];
    DartsCseObjRef m_markers[3];
    DartsCseObjRef m_rowMarkers[cseCricket::kInningRows];
    DartsCseObjRef m_cells[2][cseCricket::kTargets];
    DartsCseObjRef m_covers[cseCricket::kTargets];
    DartsCseObjRef m_resultPanels[2];
    DartsCseObjRef m_awardDarts[3];
    int32_t m_throws[2][cseCricket::kThrowCapacity] = {};
    int32_t m_throwCount[2] = {};
    int32_t m_leaderWasShown = 0;
};

}  // namespace MGDarts
