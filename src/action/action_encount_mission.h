// The encounter mission (action 140): the small street assignments the fourth protagonist meets while roaming.
// It chooses which assignment each of sixteen spots of the district offers, starts one when the player walks
// towards its spot, runs its title across a ticker window and ends it when a script completes it, when the
// player walks away after long enough, or when game time moves on. The assignments, and the talk points that
// place their spots, come from the conversation data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/action/action_base.h"
#include "src/scene/draw_node.h"

class CSprPopupWindow;

constexpr int32_t kEncountMissionActionId = 140;
constexpr uint32_t kEncountRowBytes = 44;
constexpr int32_t kEncountSpots = 16;
constexpr int32_t kEncountCandidatesPerSpot = 8;
constexpr uint16_t kEncountRandomTrigger = 0xFFFF;
constexpr int32_t kEncountTickerStart = 1154;
constexpr int32_t kEncountTickerEnd = 660;
constexpr int32_t kEncountTickerStep = 3;
constexpr uint32_t kEncountCueShown = 0x30023;
constexpr uint32_t kEncountCueLetGo = 0x30024;
// The ticker window: centred at (907, 648), 48 high, three full-width characters plus 494 wide; the text
// runs along y 636.
constexpr float kEncountWindowX = 907.0f;
constexpr float kEncountWindowY = 648.0f;
constexpr float kEncountWindowHeight = 48.0f;
constexpr float kEncountWindowExtra = 494.0f;
constexpr int32_t kEncountTextY = 636;
constexpr uint32_t kEncountDrawPassMask = 0x400000;

// One assignment of the table. The texts point into the table image (checked to end inside it).
struct EncountRow {
    uint16_t flagGroup;
    uint8_t spot;
    uint32_t pointKey;
    const char* title;
    const char* second;
    uint16_t triggerGroup;  // kEncountRandomTrigger: offered by chance
    uint16_t triggerBit;
    uint16_t doneGroup;
    uint16_t doneBit;
};

// Reads an encounter table image: a u32 row count, an i32 offset (from byte 4) to the rows of 44 bytes, whose
// text offsets count from their own fields. Rows whose spot is 16 or more are left out. False, and no rows,
// when the rows or a text lie outside the image or a text has no end inside it.
bool ReadEncountTable(const uint8_t* data, uint32_t size, std::vector<EncountRow>* rows);

// Width in pixels of a text as the ticker font draws it (tags "<...>" take no room).
int32_t EncountTextWidth(const char* text);
constexpr int32_t kEncountFullWidth = 24;

struct EncountTitle {
    const char* text;
    int32_t textWidth;
    int32_t charWidth;
    int32_t passes;
    int32_t passesWanted;  // 0: endless
    int32_t x;
    int32_t finished;
    CSprPopupWindow* window;  // owned; made with the title
};

// The part of a ticker text on screen at x: the head that has scrolled out on the left (its width) and the
// visible rest up to the window's right edge (its start in the text and its length in bytes).
struct EncountTickerCut {
    int32_t headWidth;
    size_t visibleStart;
    size_t visibleBytes;
};
EncountTickerCut CutEncountTicker(const char* text, int32_t x);

class CActionEncountMission final : public CActionBase {
public:
    struct Spot {
        float position[4];
        const EncountRow* row;  // null: no assignment here
    };

    CActionEncountMission(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionEncountMission() override;
    void Update() override;
    // The ticker: the window and the part of the title that has entered it.
    void Draw() override;
    void CreateDrawNode() override;

    static bool IsActive();
    void OnClockTick();
    void OnGameRestart();
    void Complete();
    void Abort();
    void Unblock();
    void DropTitle(bool clearPending);
    // A talk taking the screen closes the ticker's popup window; what it showed stays recorded.
    void ClosePopupWindow() { DropTitle(false); }

    // Steps, open for their callers and tests.
    bool Init();
    void ResetSpots();
    void ChooseSpots();
    void RollVariant();
    void Search();
    void Running();
    void Cooldown();
    void Ticker();
    void ShowText(const char* text, int32_t mode, int32_t passes);
    static bool IsTriggered(const EncountRow* row) { return row != nullptr && row->triggerGroup != kEncountRandomTrigger; }

    int32_t groupFirst[2] = {0, 0};
    int32_t groupLast[2] = {-1, -1};
    int32_t state = 0;
    float timer = 0.0f;
    Spot spots[kEncountSpots] = {};
    Spot* current = nullptr;
    int32_t stageId = 0;
    int32_t clockAtStart = 0;
    int32_t ticks = 0;
    int32_t recentSpots[2][2] = {{-1, -1}, {-1, -1}};
    int32_t repickPending = 0;
    EncountTitle* title = nullptr;
    const char* pendingText = nullptr;
    int32_t pendingMode = 0;
    float pendingDelay = 0.0f;
    int32_t finishRequest = 0;
    float frameStep = 1.0f;  // the action's step this frame (1 at normal speed), taken at each update
    // The cues the texts played, in order (kept as the record of what was announced).
    std::vector<uint32_t> cues;

private:
    int32_t StageRowOf(int32_t stage) const;
    bool OnEncounterStage(bool roofsCount) const;
    bool PlayerPlace(float* position, int32_t* heading) const;
    void EndRunningRandom(bool pendingOnly);
    void Restart();
    // Reads the rows of the conversation data's table unless they were read from the image it holds now;
    // false, and no rows, without a table or when the table is refused.
    bool ReadRows();
    std::vector<EncountRow> m_rows;
    const uint8_t* m_table = nullptr;  // the image the rows were read from
};

// The encounter mission's draw node: draws the ticker in the 2-D pass.
class CDrawEncountMission final : public CDrawBase {
public:
    explicit CDrawEncountMission(CActionEncountMission* owner) : CDrawBase(owner, nullptr, kEncountDrawPassMask, 1) {}
};
