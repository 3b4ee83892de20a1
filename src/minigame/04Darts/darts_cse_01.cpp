#include "src/minigame/04Darts/darts_cse_01.h"

namespace MGDarts {

namespace cse01 {

MGDartsCse::SegmentNodes HitNodes(uint32_t object, int32_t dart) {
    const uint32_t base = uint32_t(dart) * 10u + 1u;
    MGDartsCse::SegmentNodes nodes{};
    nodes.bull = Node(object, base);
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t k = 0; k < 3; ++k) nodes.sets[s][k] = Node(object, base + 1 + s * 3 + k);
    return nodes;
}

void MarkNodes(int32_t dart, uint32_t out[8]) {
    for (uint32_t k = 0; k < 8; ++k) out[k] = Node(13, 0x20 + uint32_t(dart) * 8 + k);
}

}  // namespace cse01

using namespace cse01;

MGDartsCse01::~MGDartsCse01() {
    if (m_ready == 0) return;
    for (auto& player : m_boardDigits)
        for (DartsCseObjRef& ref : player) ReleaseObjRef(&ref);
    for (auto& player : m_bigDigits)
        for (DartsCseObjRef& ref : player) ReleaseObjRef(&ref);
    ClearAwardList();
}

void MGDartsCse01::OnLayoutReady() {
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < 3; ++i) {
            m_boardDigits[p][i] = MakeObjRef(kBoardDigit, !(p == 0 && i == 0));
            SetObjHidden(m_boardDigits[p][i].obj, 1);
        }
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < 3; ++i) {
            m_bigDigits[p][i] = MakeObjRef(kBigDigit[p], true);
            SetNodeHidden(m_bigDigits[p][i].obj, kBigDigitNode[p], 1);
        }
    HideFinishHint();
    BuildAwardList();
    MGDartsCse::Suspend();
}

void MGDartsCse01::ShowGameBoard() {
    m_displayMode = 1;
    PlayAnim(0, 1, -1);
    PlayAnim(24, 1, -1);
    PlayAnim(1, 5, -1);
    if (PlayerCount() == 2) {
        PlayAnim(2, 1, -1);
        PlayAnim(25, 1, -1);
        PlayAnim(3, 5, -1);
    }
    for (int32_t n : {8, kHits, kIcons}) ShowObject(n, 0);
    for (int32_t n : {kBoard, 5, 6, 21}) ShowObject(n, 1);
    SetNodesHidden(GetObj(kLeader), kLeaderNodes, 4, 0);
    HideFinishHint();
    ResetDartHits();
}

void MGDartsCse01::SetScore(int32_t player, int32_t score) {
    if (player < 0 || player > 1 || m_ready == 0) return;
    if (score < 0) score = 0;
    for (auto& refs : m_boardDigits)
        for (DartsCseObjRef& ref : refs) SetNodesHidden(ref.obj, kBoardDigitNodes, 2, 1);
    int32_t digits[10];
    const int32_t n = CountDigits(score, digits) < 3 ? CountDigits(score, digits) : 3;
    // Centred by the anchor row of the digit count, highest place first.
    for (int32_t i = 0; i < n; ++i) {
        CSEObj* digit = m_boardDigits[player][i].obj;
        float x = 0.0f, y = 0.0f;
        GetNodePosition(kBoard, kBoardAnchors[n - 1][i], &x, &y);
        MoveObjTo(digit, x, y);
        SetNodesHidden(digit, kBoardDigitNodes, 2, 0);
        SetNodesFrame(digit, kBoardDigitNodes, 2, digits[n - 1 - i]);
    }
    const int32_t plate = PlayerCount() == 1 ? 0 : player + 1;
    ShowDigits(GetObj(plate == 0 ? kOnePlate : plate == 1 ? kFirstPlate : kSecondPlate), score, kPlateScore[plate], 3);
    const int32_t bigCount = score < 10 ? 1 : score < 100 ? 2 : 3;
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* big = m_bigDigits[player][i].obj;
        if (i >= bigCount) {
            SetNodeHidden(big, kBigDigitNode[player], 1);
            continue;
        }
        float x = 0.0f, y = 0.0f;
        GetNodePosition(kPlate[player], kBigAnchors[player][bigCount - 1][i], &x, &y);
        MoveObjTo(big, x, y);
        SetNodeHidden(big, kBigDigitNode[player], 0);
        SetNodeFrame(big, kBigDigitNode[player], digits[bigCount - 1 - i]);
    }
}

void MGDartsCse01::ShowDartMark(int32_t dart, int32_t multiplier, int32_t number) {
    CSEObj* marks = GetObj(kMarks);
    uint32_t nodes[8];
    MarkNodes(dart, nodes);
    SetNodesHidden(marks, nodes, 8, 1);
    if (number <= 0) {
        SetNodeHidden(marks, nodes[0], 0);
        SetNodeFrame(marks, nodes[0], 4);
    } else if (number <= 24) {
        const int32_t m = multiplier < 1 ? 1 : multiplier > 3 ? 3 : multiplier;
        SetNodeHidden(marks, nodes[1 + (m - 1) * 2], 0);
        SetNodeFrame(marks, nodes[1 + (m - 1) * 2], m - 1);
        SetNodeHidden(marks, nodes[2 + (m - 1) * 2], 0);
        SetNodeFrame(marks, nodes[2 + (m - 1) * 2], number);
    } else {
        const int32_t frame = multiplier - 1 < 0 ? 0 : multiplier - 1;
        SetNodeHidden(marks, nodes[7], 0);
        SetNodeFrame(marks, nodes[7], frame);
        SetNodeHidden(marks, nodes[6], 0);
        SetNodeFrame(marks, nodes[6], frame);
    }
}

void MGDartsCse01::ShowDartHit(int32_t /*dartIndex*/, int32_t multiplier, int32_t number) {
    m_promptOn = 0;
    if (m_dartsShown >= 3) return;
    const int32_t n = m_dartsShown;
    ShowSegment(GetObj(kHits), multiplier, number, HitNodes(kHits, n));
    for (int32_t k = 1; k <= 3; ++k) {
        if (k > n + 1) continue;
        SetNodeHidden(GetObj(kIcons), kIconNodes[k - 1], 1);
        SetNodeHidden(GetObj(kMarks), kTurnMarkNodes[k - 1], 1);
    }
    ShowObject(kMarks, 0);
    PlayAnim(kMarks, 1, -1);
    ShowDartMark(n, multiplier, number);
    ShowObject(kMarks, 1);
    ++m_dartsShown;
}

void MGDartsCse01::ResetDartHits() {
    for (int32_t n = 0; n < 3; ++n) {
        const SegmentNodes hits = HitNodes(kHits, n);
        SetNodeHidden(GetObj(kHits), hits.bull, 1);
        for (const auto& set : hits.sets) SetNodesHidden(GetObj(kHits), set, 3, 1);
        const SegmentNodes deco = HitNodes(22, n);
        SetNodeHidden(GetObj(22), deco.bull, 1);
        for (const auto& set : deco.sets) SetNodesHidden(GetObj(22), set, 3, 1);
        uint32_t marks[8];
        MarkNodes(n, marks);
        SetNodesHidden(GetObj(kMarks), marks, 8, 1);
    }
    SetNodesHidden(GetObj(kIcons), kIconNodes, 3, 0);
    SetNodesHidden(GetObj(kMarks), kTurnMarkNodes, 3, 0);
    m_dartsShown = 0;
    m_promptOn = 0;
}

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
    for (int32_t n = 0; n < 3; ++n) {
        const SegmentNodes nodes = HitNodes(kHintSegments, n);
        SetNodeHidden(GetObj(kHintSegments), nodes.bull, 1);
        for (const auto& set : nodes.sets) SetNodesHidden(GetObj(kHintSegments), set, 3, 1);
    }
}

void MGDartsCse01::ShowTurnChange(int32_t player) {
    m_displayMode = 2;
    for (int32_t n : {0, 1, 2, 3, 24, 25, 8, kHits}) ShowObject(n, 1);
    for (auto& refs : m_bigDigits)
        for (DartsCseObjRef& ref : refs) SetObjHidden(ref.obj, 1);
    PlayAnim(kBoard, 1, -1);
    if (PlayerCount() == 1) {
        PlayAnim(kOnePlate, 5, -1);
    } else {
        PlayAnim(kFirstPlate, 5, -1);
        PlayAnim(kSecondPlate, 5, -1);
    }
    ShowObject(22, 0);
    ShowObject(kIcons, 1);
    ShowObject(kMarks, 0);
    const int32_t p = player == 1 ? 1 : 0;
    for (DartsCseObjRef& ref : m_boardDigits[p]) {
        PlayObjAnim(ref.obj, 1);
        SetObjHidden(ref.obj, 0);
    }
    for (DartsCseObjRef& ref : m_boardDigits[1 - p]) StopObj(ref.obj);
    if (m_hintShown != 0) {
        ShowObject(kHintFrame, 1);
        ShowObject(kHintSegments, 1);
    }
}

void MGDartsCse01::ShowTurnBoard() {
    m_displayMode = 1;
    for (auto& refs : m_boardDigits)
        for (DartsCseObjRef& ref : refs) SetObjHidden(ref.obj, 1);
    for (int32_t n : {kBoard, kOnePlate, kFirstPlate, kSecondPlate, 22}) ShowObject(n, 1);
    for (int32_t n : {0, 1, 24, 8, kHits}) ShowObject(n, 0);
    if (PlayerCount() == 2)
        for (int32_t n : {2, 3, 25}) ShowObject(n, 0);
    for (auto& refs : m_bigDigits)
        for (DartsCseObjRef& ref : refs) SetObjHidden(ref.obj, 0);
    if (m_hintShown != 0) {
        ShowObject(kHintFrame, 0);
        ShowObject(kHintSegments, 0);
    }
    ShowObject(kIcons, 0);
    ShowObject(kMarks, 1);
}

void MGDartsCse01::ShowResult(const DartsGameResult& result) {
    m_displayMode = 3;
    m_result = &result;
    const int32_t object = PlayerCount() == 1 ? 5 : 6;
    PlayAnim(object, 1, -1);
    ShowObject(object, 0);
    ShowAwardList(result);
}

void MGDartsCse01::ClearResult() {
    m_displayMode = 0;
    m_result = nullptr;
    for (int32_t n : {23, kHintFrame, kHintSegments}) Stop(n);
    for (int32_t p = 0; p < PlayerCount(); ++p)
        if (const DartsCsePlayerAwards* rows = GetAwardRows(p)) {
            for (int32_t k = 0; k < rows->nameRows.count; ++k) StopObj(rows->nameRows.items[k].obj);
            for (int32_t k = 0; k < rows->countRows.count; ++k) StopObj(rows->countRows.items[k].obj);
        }
    ShowObject(5, 1);
    ShowObject(6, 1);
}

void MGDartsCse01::SetStartScoreLabel(int32_t variant) {
    if (variant < 0 || variant > 3) return;
    m_startVariant = variant;
    for (int32_t object : kStartLabelObjects)
        for (int32_t i = 0; i < 4; ++i) SetNodeHidden(GetObj(object), Node(uint32_t(object), kStartLabels[i]), i == variant ? 0 : 1);
}

void MGDartsCse01::ShowLeaderMark(const int32_t* standing, int32_t active) {
    if (standing == nullptr) return;
    ShowChoice2x2(GetObj(kLeader), *standing, active, kLeaderNodes);
}

uint32_t MGDartsCse01::GetAwardNameAnchor(int32_t player, int32_t row) {
    if (row < 0 || row >= kAwardRows) return 0;
    const uint32_t object = uint32_t(GetAwardAnchorObject());
    return Node(object, 0x51 + uint32_t(PlayerCount() == 1 ? 0 : player == 1 ? 1 : 0) * 0x10 + uint32_t(row));
}

uint32_t MGDartsCse01::GetAwardCountAnchor(int32_t player, int32_t row) {
    if (row < 0 || row >= kAwardRows) return 0;
    const uint32_t object = uint32_t(GetAwardAnchorObject());
    return Node(object, 0x71 + uint32_t(PlayerCount() == 1 ? 0 : player == 1 ? 1 : 0) * 0x10 + uint32_t(row));
}

int32_t MGDartsCse01::GetAwardNameNodes(const uint32_t** out) {
    static const uint32_t kNames[kDartsAwardKinds] = {Node(14, 1), Node(14, 2), Node(14, 3),  Node(14, 4),
                                                      Node(14, 5), Node(14, 6), Node(14, 7),  Node(14, 8),
                                                      Node(14, 9), Node(14, 10), Node(14, 11), Node(14, 12)};
    *out = kNames;
    return kDartsAwardKinds;
}

void MGDartsCse01::ShowThrowPrompt(int32_t player) {
    m_promptPlayer = player;
    m_promptOn = 1;
}

// ---- count-up

MGDartsCseCountUp::~MGDartsCseCountUp() {
    if (m_ready == 0) return;
    for (DartsCseObjRef& ref : m_boardDigits) ReleaseObjRef(&ref);
    for (auto& player : m_bigDigits)
        for (DartsCseObjRef& ref : player) ReleaseObjRef(&ref);
    ClearAwardList();
}

void MGDartsCseCountUp::OnLayoutReady() {
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < 3; ++i) {
            m_bigDigits[p][i] = MakeObjRef(kBigDigit[p], true);
            SetNodeHidden(m_bigDigits[p][i].obj, kBigDigitNode[p], 1);
        }
    for (DartsCseObjRef& ref : m_boardDigits) {
        ref = MakeObjRef(kBoardDigit, true);
        SetObjHidden(ref.obj, 1);
        SetNodesHidden(ref.obj, cseCountUp::kBoardPlayerNodes, 2, 1);
    }
    BuildAwardList();
    MGDartsCse::Suspend();
}

void MGDartsCseCountUp::SetInningScore(int32_t player, int32_t /*inningIndex*/, int32_t /*score*/) {
    // The game calls this once after every dart: the count is the darts the player has thrown.
    if (player == 0 || player == 1) ++m_scoreCalls[player];
}

void MGDartsCseCountUp::SetScore(int32_t player, int32_t score) {
    if (player < 0 || player > 1) return;
    if (score < 0) score = 0;
    m_lastScore[player] = score;
    // A count-up game is nine darts: the average so far times nine, in single precision.
    m_prediction[player] = m_scoreCalls[player] == 0
                               ? 0
                               : int32_t(float(score) / float(m_scoreCalls[player]) * 9.0f);
    if (m_ready == 0) return;
    const int32_t shown = score % 1000;
    int32_t digits[10];
    CountDigits(shown, digits);
    const int32_t count = score >= 1000 ? 3 : shown < 10 ? 1 : shown < 100 ? 2 : 3;
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* big = m_bigDigits[player][i].obj;
        if (i >= count) {
            SetNodeHidden(big, kBigDigitNode[player], 1);
            continue;
        }
        float x = 0.0f, y = 0.0f;
        GetNodePosition(kPlate[player], kBigAnchors[player][count - 1][i], &x, &y);
        MoveObjTo(big, x, y);
        SetNodeHidden(big, kBigDigitNode[player], 0);
        SetNodeFrame(big, kBigDigitNode[player], digits[count - 1 - i]);
    }
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* digit = m_boardDigits[i].obj;
        SetNodesHidden(digit, cseCountUp::kBoardPlayerNodes, 2, 1);
        if (i >= count) continue;
        float x = 0.0f, y = 0.0f;
        GetNodePosition(kBoard, kBoardAnchors[count - 1][i], &x, &y);
        MoveObjTo(digit, x, y);
        SetNodeHidden(digit, cseCountUp::kBoardPlayerNodes[player], 0);
        SetNodeFrame(digit, cseCountUp::kBoardPlayerNodes[player], digits[count - 1 - i]);
    }
    const int32_t turnValue = score >= 1000 ? 999 : score;
    if (player == 0) {
        ShowNumber2or3(GetObj(kOnePlate), turnValue, cseCountUp::kTurnThree[0], cseCountUp::kTurnTwo[0]);
        ShowNumber2or3(GetObj(kFirstPlate), turnValue, cseCountUp::kTurnThree[1], cseCountUp::kTurnTwo[1]);
    } else {
        ShowNumber2or3(GetObj(kSecondPlate), turnValue, cseCountUp::kTurnThree[2], cseCountUp::kTurnTwo[2]);
    }
}

}  // namespace MGDarts
