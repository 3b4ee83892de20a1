// The batting game's information panels on the main batting layout ("pjs_mg_batting", resource slot 34)
// and, in the ranking course, the ranking layout ("pjs_mg_net_ranking", slot 35): the balls-left panel,
// the points total and its pop-up, the pitch information, the result panel, the swing hint and the ranking
// hit counter. Numbers are digit nodes frozen at the frame of their digit and count up toward their value.
// Layout objects are addressed by index; a node id is page << 16 | node. Without a built layout the
// panels keep their numbers and draw nothing.
#pragma once

#include <cstdint>
#include <cstdio>

class CSEObj;
class CCSEObjAll;
class CCameraBase;

constexpr uint32_t BattingNode(uint32_t node, uint32_t page) { return page << 16 | node; }

// Digit displays. The nodes are given ones first.
enum class MGBattingDigits { kTwo, kTwoBlank, kThree, kFour };
void BattingShowDigits(CSEObj* obj, const uint32_t* nodes, MGBattingDigits rule, int32_t n);
// Four positions, given from the left, fitted to a maximum m: the number takes the first k positions
// (k = 1 for m <= 9, 2 below 100, 3 below 1000, else 4), its ones digit in position k.
void BattingShowFitted(CSEObj* obj, const uint32_t* positions, int32_t n, int32_t maximum);
// One frame of a counting number: toward the target by max(1, |t - s| / 8), never past it.
void BattingCountUp(int32_t& shown, int32_t target);
// Shows a panel object (animation 0, then 1) or hides it (its out animation 2).
void BattingShowPanel(CSEObj* obj);
void BattingHidePanel(CSEObj* obj);

class MGBattingBackLInfoBase {
public:
    MGBattingBackLInfoBase(const uint16_t (*bindings)[2], int32_t count) : m_bindings(bindings), m_bindingCount(count) {}
    virtual ~MGBattingBackLInfoBase() = default;

    uint32_t BindingNode(int32_t entry) const {
        return entry >= 0 && entry < m_bindingCount ? BattingNode(m_bindings[entry][0], m_bindings[entry][1]) : 0;
    }

protected:
    const uint16_t (*m_bindings)[2];
    int32_t m_bindingCount;
};

// The balls-left panel (main layout object 1): the count as two digits with 20 pips, and the score.
class MGBattingBackLInfo final : public MGBattingBackLInfoBase {
public:
    static constexpr int32_t kObject = 1;
    static constexpr int32_t kPips = 20;
    MGBattingBackLInfo();
    ~MGBattingBackLInfo() override = default;

    void Bind(CCSEObjAll* layout);
    void Show();
    void Hide();
    void SetCount(int32_t n);
    void SetScoreTarget(int32_t target, int32_t delayFrames);
    void Update();
    bool IsIdle() const { return count == countTarget && score == scoreTarget; }

    CSEObj* obj = nullptr;
    bool shown = false;
    int32_t count = 0, countTarget = 0;
    int32_t score = 0, scoreTarget = 0, delay = 0;

private:
    void DrawCount();
};

class MGBattingGetPointInfoBase {
public:
    MGBattingGetPointInfoBase(const uint32_t* bindings, float x) : m_bindings(bindings), m_x(x) {}
    virtual ~MGBattingGetPointInfoBase() = default;

protected:
    const uint32_t* m_bindings;  // the four digit positions, from the left
    float m_x;                   // where the total appears
};

// The points total (main layout object 0): a counting four-digit number that hides itself a while after
// it has arrived.
class MGBattingGetPointInfo final : public MGBattingGetPointInfoBase {
public:
    static constexpr int32_t kObject = 0;
    static constexpr float kHoldTime = 60.0f;
    static constexpr int32_t kCap = 9999;
    MGBattingGetPointInfo();
    ~MGBattingGetPointInfo() override = default;

    void Bind(CCSEObjAll* layout);
    void Set(int32_t n);
    void Add(int32_t n);
    void Update(float step);

    CSEObj* obj = nullptr;
    bool shown = false;
    int32_t value = 0, target = 0;
    float timer = 0.0f;
};

struct MGBattingPanels {
    MGBattingPanels();
    ~MGBattingPanels();
    MGBattingPanels(const MGBattingPanels&) = delete;
    MGBattingPanels& operator=(const MGBattingPanels&) = delete;

    // ---- the game's calls
    void ShowThrown(int32_t balls);
    void ShowBallsLeft(int32_t n);
    void HideThrown();
    bool IsThrownIdle() const { return !thrownShown || backL.IsIdle(); }
    // Points won: plain into the total, or with a multiplier above 1 through the pop-up.
    void ShowPoints(int32_t points, int32_t multiplier);
    // The pitch information of a pitch type: its display type and a speed drawn between its shown low
    // and high, for 180 frames.
    void ShowPitchInfo(int32_t type);
    void HidePitchInfo();
    // The result panel of a course (kinds 0-3; false for any other); the rank index 0-3, 4 none.
    bool OpenResult(int32_t course, int32_t points, bool newRecord, int32_t rank);
    // The next page; false once the last page has closed the list.
    bool NextResultPage();
    void ShowRanking();
    void SetRankingText(int32_t points);
    void HideRanking();
    void Update(float step);
    // The 2-D pass: the ranking hit counter's text and the swing hint.
    void Draw();

    // ---- the panels' own operations
    void ShowPopup(int32_t multiplier, int32_t points);
    void ShowPitchPanel();
    void SetPitchKind(int32_t kind);
    void SetPitchSpeed(float speed);
    void SetPitchDisplayTime(float frames);
    void JumpResultToTarget();
    void CloseResult();
    // The aiming cursor (main layout object 5) at the screen point of the targeting camera's aim, hidden
    // while that camera is not current.
    void UpdateAimCursor(const CCameraBase* camera, float aimX, float aimY);
    // Binds the panels to the layouts once they are built (safe to call every frame).
    void Bind();

    MGBattingBackLInfo backL;
    MGBattingGetPointInfo getPointInfo;
    CCSEObjAll* mainLayout = nullptr;
    CCSEObjAll* rankingLayout = nullptr;

    // Thrown-balls panel.
    bool thrownShown = false;
    int32_t ballCount = 0;
    int32_t ballsLeft = 0;

    // What the game asked the points displays for.
    bool getPointInfoShown = false;
    int32_t pointsShown = -1;
    int32_t pointsMultiplier = 1;
    int32_t pointsShows = 0;
    int32_t scoreTotal = 0;

    // Points pop-up (object 8).
    bool popupShown = false;
    int32_t popupPoints = 0;
    float popupTimer = -3.4028235e38f;

    // Pitch information (object 2).
    bool pitchInfoShown = false;
    int32_t pitchInfoType = -1;
    int32_t pitchKind = 0;
    int32_t pitchSpeed = 0, pitchSpeedTarget = 0;
    float pitchTimer = 0.0f;
    bool pitchTimed = false;

    // Result list (objects 3 and 4).
    bool resultOpen = false;
    int32_t resultPage = 0, resultPages = 0;
    int32_t resultCourse = -1, resultPoints = 0, resultRank = 0;
    int32_t resultShown = 0;
    bool resultNewRecord = false;  // what the game opened the panel with
    bool recordFlag = false;       // the new-record object is up (or comes up on arrival)
    bool resultArrived = false;

    bool swingHint = false;
    int32_t aimShown = -1;  // the cursor's last state: -1 never set, 0 hidden, 1 shown

    // Ranking hit counter.
    bool rankingShown = false;
    char rankingText[16] = {};

private:
    CSEObj* MainObj(int32_t n) const;
    CSEObj* RankingObj(int32_t n) const;
    void ResultArrived();
};
