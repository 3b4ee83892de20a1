// The darts screens' common base: one loaded layout project, the two player names, the one-or-two-player
// flag, the display mode that picks the texts drawn each frame, the lazy set-up of the layout and the award
// list of the result display. One table of virtual operations covers every darts screen; each screen gives
// a body to the operations it needs, the rest stay empty.
#pragma once

#include <cstdint>

#include "src/cse/layout.h"
#include "src/minigame/04Darts/darts_board.h"

namespace MGDarts {

constexpr int32_t kDartsAwardKinds = 12;
constexpr int32_t kDartsAwardRows = 12;  // in-place capacity of each award-row list
constexpr int32_t kDartsNameBytes = 32;
constexpr uint16_t kDartsScreenPriority = 0xC000;

// The layout project of each screen, by the index the screen passes to the base constructor.
constexpr const char* kDartsProjects[6] = {"pjs_mg_darts_01",       "pjs_mg_darts_cricket", "pjs_mg_darts_countup",
                                           "pjs_mg_darts_shootout", "pjs_mg_net_ranking",   "pjs_mg_darts_anm"};

// A window owns the screen (the action manager's overlay is set): result and menu texts stay away.
bool HasOverlay();

// The final record of a game that the result display reads.
struct DartsGameResult {
    int32_t winner = 2;  // 0 the first player, 1 the second, 2 level
    int32_t score[2] = {};
    float rating[2] = {};
    int32_t awards[2][kDartsAwardKinds] = {};
};

// An object of a screen's lists: a layout object or a clone the list made and owns.
struct DartsCseObjRef {
    CSEObj* obj = nullptr;
    uint64_t owned = 0;
};

// A fixed list of object entries, never more than its capacity.
struct DartsCseObjList {
    DartsCseObjRef items[kDartsAwardRows];
    int32_t count = 0;
    bool Append(const DartsCseObjRef& ref);
};

struct DartsCsePlayerAwards {
    DartsCseObjList nameRows;
    DartsCseObjList countRows;
};

class MGDartsCse : public CCSEObjAll {
public:
    MGDartsCse(int32_t projectIndex, int32_t solo);
    ~MGDartsCse() override;

    // ---- the table of operations every screen answers (empty unless a screen gives a body)
    virtual void OnLayoutReady() = 0;
    virtual void Update();
    virtual void Suspend();
    virtual void Resume() {}
    virtual int32_t GetObjectCount() = 0;
    virtual void ShowGameBoard() {}
    virtual void SetInning(int32_t /*player*/, int32_t /*inning*/, int32_t /*inningCount*/) {}
    virtual void SetInningScore(int32_t /*player*/, int32_t /*inningIndex*/, int32_t /*score*/) {}
    virtual void ShowCricketThrow(int32_t /*player*/, int32_t /*dartIndex*/, const DartsThrow* /*hit*/,
                                  int32_t /*marks*/) {}
    virtual void ClearCricketThrows() {}
    virtual void SetScore(int32_t /*player*/, int32_t /*score*/) {}
    virtual void SetDartsLeft(int32_t /*player*/, int32_t /*count*/) {}
    virtual void ShowDartHit(int32_t /*dartIndex*/, int32_t /*multiplier*/, int32_t /*number*/) {}
    virtual void ShowShootOutHit(int32_t /*player*/, const DartsThrow* /*hit*/) {}
    virtual void ResetDartHits() {}
    virtual void ShowFinishHint(int32_t /*dartIndex*/, int32_t /*multiplier*/, int32_t /*number*/) {}
    virtual void HideFinishHint() {}
    // Copies the name, cut to 31 characters, into the player's name field.
    virtual void SetPlayerName(int32_t player, const char* text);
    virtual void ShowTurnChange(int32_t /*player*/) {}
    virtual void ShowTurnBoard() {}
    virtual void Hook0() {}
    virtual void Hook1() {}
    virtual void Hook2() {}
    virtual void Hook3() {}
    virtual void Hook4() {}
    virtual void ShowResult(const DartsGameResult& /*result*/) {}
    virtual void ClearResult() {}
    virtual void Hook5() {}
    virtual void SetInningLabels(int32_t /*firstInning*/) {}
    virtual void ClearInningScore(int32_t /*player*/, int32_t /*inningIndex*/) {}
    virtual void SetStartScoreLabel(int32_t /*variant*/) {}
    virtual void SetCricketVariant(int32_t /*variant*/) {}
    virtual void ShowLeaderMark(const int32_t* /*standing*/, int32_t /*active*/) {}
    virtual void ClearCricketTurn() {}
    virtual void DimCricketTarget(int32_t /*targetIndex*/) {}
    virtual void ShowCricketBanner() {}
    virtual void ShowThrowPrompt(int32_t /*player*/) {}
    virtual void ShowShootOutStatus(int32_t /*player*/, const int32_t* /*a*/, const int32_t* /*b*/) {}
    virtual void SetCricketTargets(const int32_t* /*entries*/, int32_t /*count*/) {}
    virtual void ShowMarksAward(int32_t /*player*/, int32_t /*count*/, int32_t /*stepFrames*/) {}
    virtual void HideMarksAward() {}
    virtual void DrawGameText() {}
    virtual void DrawTurnText() {}
    virtual void DrawResultText() {}
    virtual void DrawOverlayText() {}
    virtual int32_t GetAwardAnchorObject() { return 0; }
    virtual int32_t GetAwardNameObject() { return 0; }
    virtual int32_t GetAwardCountObject() { return 0; }
    virtual int32_t GetAwardRowCount() { return 0; }
    virtual uint32_t GetAwardNameAnchor(int32_t /*player*/, int32_t /*row*/) { return 0; }
    virtual uint32_t GetAwardCountAnchor(int32_t /*player*/, int32_t /*row*/) { return 0; }
    virtual int32_t GetAwardNameNodes(const uint32_t** /*out*/) { return 0; }
    virtual int32_t GetAwardNameAnim() { return 0; }
    virtual uint32_t GetAwardCountNode() { return 0; }
    virtual int32_t GetAwardCountAnim() { return 0; }

    // ---- the frame's text pass and object visibility
    void DrawTexts();
    void ShowObject(int32_t index, int32_t hidden);

    // ---- the award list of the result display
    void BuildAwardList();
    void ShowAwardList(const DartsGameResult& result);
    void ClearAwardList();

    // The text size of player names in this family: 18 for language index 2, 21 for 3, 24 otherwise.
    static int32_t PlayerNameSize();
    int32_t IsReady() const { return m_ready; }
    // Built, or never to be built (its project could not be read): the flow need not wait for it.
    bool IsSettled() const { return m_ready != 0 || HasFailed(); }
    int32_t GetDisplayMode() const { return m_displayMode; }
    const char* GetPlayerName(int32_t player) const;
    int32_t PlayerCount() const { return m_solo != 0 ? 1 : 2; }
    const DartsCsePlayerAwards* GetAwardRows(int32_t player) const;

    // ---- utilities over objects (each does nothing for a null object; node id -1 is skipped in lists)
    static void PlayObjAnim(CSEObj* obj, int32_t anim);
    void PlayAnim(int32_t index, int32_t anim, int32_t next);
    static void SetObjHidden(CSEObj* obj, int32_t hidden);
    static void StopObj(CSEObj* obj);
    void Stop(int32_t index);
    static void SetNodeHidden(CSEObj* obj, uint32_t node, int32_t hidden);
    static void SetNodesHidden(CSEObj* obj, const uint32_t* nodes, int32_t count, int32_t hidden);
    static void SelectNode(CSEObj* obj, const uint32_t* nodes, int32_t count, int32_t selected);
    static void SetNodeFrame(CSEObj* obj, uint32_t node, int32_t frame);
    static void SetNodesFrame(CSEObj* obj, const uint32_t* nodes, int32_t count, int32_t frame);
    void GetNodePosition(int32_t index, uint32_t node, float* x, float* y);
    static void MoveObjTo(CSEObj* obj, float x, float y);
    static void SetObjPriority(CSEObj* obj, uint16_t value);
    void PlaceFontAtNode(int32_t index, uint32_t node);
    DartsCseObjRef MakeObjRef(int32_t index, bool clone);
    void AppendObjRefs(DartsCseObjList* list, int32_t index, int32_t count, bool cloneFirst);
    static void ReleaseObjRef(DartsCseObjRef* ref);
    // Hides every object of a list and returns the mask of those that were visible.
    static uint32_t HideRefs(DartsCseObjRef* refs, int32_t count);
    // Shows again the objects of a list that a mask of HideRefs names.
    static void ShowRefs(DartsCseObjRef* refs, int32_t count, uint32_t mask);
    static void SetRefsHidden(DartsCseObjRef* refs, int32_t count, int32_t hidden);
    // Moves an object's play state to the evaluated position of a node of another object.
    static void PlaceAtNode(CSEObj* obj, CSEObj* anchorObj, uint32_t node);

    // ---- number displays: one digit node per place, highest place first
    static void ShowNumber2(CSEObj* obj, int32_t value, uint32_t tens, uint32_t ones);
    static void ShowNumber2Padded(CSEObj* obj, int32_t value, uint32_t tens, uint32_t ones);
    static void ShowNumber3(CSEObj* obj, int32_t value, const uint32_t nodes[3]);
    static void ShowNumber4(CSEObj* obj, int32_t value, const uint32_t nodes[4]);
    static void ShowNumber5(CSEObj* obj, int32_t value, const uint32_t nodes[5]);
    static void ShowNumber2or3(CSEObj* obj, int32_t value, const uint32_t three[3], const uint32_t two[2]);
    static void ShowNumber3or4(CSEObj* obj, int32_t value, const uint32_t four[4], const uint32_t three[3],
                               const uint32_t two[2]);
    static void ShowNumber5or4(CSEObj* obj, int32_t value, const uint32_t five[5], const uint32_t four[4],
                               const uint32_t three[3], const uint32_t two[2]);
    static void ShowNumber1or2(CSEObj* obj, int32_t value, uint32_t tens, uint32_t ones, uint32_t single);
    static void ShowDigits(CSEObj* obj, int32_t value, const uint32_t* nodes, int32_t count);
    static void ShowFixed2(CSEObj* obj, float value, const uint32_t* nodes, int32_t count);
    // value x 100 (at least three digits) on row 0 when it has at most four digits, on row 1 with five, with
    // that row's separator; rows hold `places` nodes each, least significant first.
    static void ShowFixed2Split(CSEObj* obj, float value, const uint32_t* const* rows, const uint32_t* separators,
                                int32_t rowCount, int32_t places);
    // Three integer places and the long separator from 100 up, else two places and the short one; then two
    // truncated decimals, both always shown.
    struct DecimalNodes {
        uint32_t three[3];
        uint32_t two[2];
        uint32_t shortSeparator;
        uint32_t longSeparator;
        uint32_t fraction[2];
    };
    static void ShowDecimal(CSEObj* obj, float value, const DecimalNodes& nodes);
    // One integer place and two decimals; 100 and above shows 9.99.
    static void ShowUnitDecimal(CSEObj* obj, float value, uint32_t ones, const uint32_t fraction[2]);
    static int32_t CountDigits(int32_t value, int32_t* digits);
    static int32_t DigitsOfScaled(float value, int32_t places, int32_t* digits);
    // Where a dart hit: the bull node alone for 25 or 50; else the single, double or triple set (label,
    // tens, ones) of the multiplier; any other multiplier shows nothing.
    struct SegmentNodes {
        uint32_t bull;
        uint32_t sets[3][3];
    };
    static void ShowSegment(CSEObj* obj, int32_t multiplier, int32_t number, const SegmentNodes& nodes);
    static void ShowChoice2x2(CSEObj* obj, int32_t cursor, int32_t active, const uint32_t nodes[4]);

protected:
    int32_t m_ready = 0;
    char m_names[2][kDartsNameBytes] = {};
    int32_t m_solo = 0;
    int32_t m_displayMode = 0;
    DartsCsePlayerAwards* m_awardRows = nullptr;

};

}  // namespace MGDarts
