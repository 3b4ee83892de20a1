// The all-star tournaments' two screens: the entry screen (action 216), which draws a bracket of seven
// entrants at random and asks whether to enter (the answer goes to the conversation action's answer word:
// 0 yes, 1 no; no also ends the tournament kind at 32), and the result screen (action 225), which reveals
// the rounds one line at a time, adds the prize money and ends arena mode when it goes.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CFileTougijyoAllStar;
class CFileTougijyoAllStarTag;
class CSIXAXISListener;

constexpr int32_t kTougijyoAllStarEntryActionId = 216;
constexpr int32_t kTougijyoAllStarResultActionId = 225;
constexpr int32_t kAllStarEntrants = 7;
constexpr int32_t kAllStarFighters = 9;
constexpr int32_t kAllStarTeams = 7;
constexpr int32_t kAllStarChoice = 7;  // the cursor on the yes/no choice
constexpr int32_t kAllStarConfirmGate = 20;
constexpr int32_t kAllStarKindAfter = 32;

// What the all-star tournament just played hands to its result screen before creating it: which of the
// three rounds were won and the popularity points earned.
inline int32_t ArenaAllStarRoundWon[3] = {};
inline int16_t ArenaAllStarPopularity = 0;
void ClearArenaAllStarOutcome();

// The prize of beating an all-star opponent in a kind (30 singles by fighter 0-8, else teams 0-6); 0 for
// an opponent outside its table.
int32_t AllStarPrize(int32_t kind, int32_t opponent);
// Copies a text format, putting `text` where its first "%s" stands and `number` where its first "%d"
// stands ("%%" gives "%"; any other conversion is copied as it is). Never reads an argument the caller did
// not give and never writes past size.
void FormatArenaText(char* out, uint32_t size, const char* format, const char* text, int32_t number);

// The message script's entry command: the screen under the mission action, the tag variant with 1.
void OpenArenaAllStarEntry(int32_t variant);

struct AllStarInput {
    bool up = false, down = false, left = false, right = false;
    bool confirm = false, cancel = false;
};

class CActionTougijyoAllStarTournament final : public CActionBase {
public:
    CActionTougijyoAllStarTournament(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTougijyoAllStarTournament() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void Step(const AllStarInput& in);
    // Draws the seven entrants: distinct fighters of the nine (single) or the seven teams in an order.
    void DrawBracket();

    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layout = nullptr;
    CFileTexture* faces = nullptr;
    CFileTougijyoAllStar* allStarTable = nullptr;
    CFileTougijyoAllStarTag* allStarTagTable = nullptr;
    CSEObj* objects[30] = {};
    CSEObj* teamPlates[kAllStarTeams] = {};
    int32_t variant = 0;
    int32_t answer = 0;
    int32_t ready = 0;
    int32_t cursor = kAllStarChoice;
    int32_t entrants[kAllStarEntrants] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t confirmDelay = 0;
    bool answered = false;
    float cursorPositions[kAllStarEntrants][2] = {};
    // The evaluated face positions of the entrants (the second fighter of a team in [1]).
    float facePositions[2][kAllStarEntrants][2] = {};
    // Where the team plates sit (tag variant) and where the variant picture goes.
    float platePositions[kAllStarTeams][2] = {};
    float picturePosition[2] = {};

    static constexpr int32_t kTeams[kAllStarTeams][2] = {{0, 4}, {1, 9}, {3, 8}, {2, 5}, {7, 10}, {11, 12}, {13, 14}};

private:
    void Build();
    void ShowChoice();
    void Answer(int32_t word, bool setKind);
    void PlacePlates();
};

class CActionTougijyoAllStarResult final : public CActionBase {
public:
    CActionTougijyoAllStarResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTougijyoAllStarResult() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void Step(bool confirm);

    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layout = nullptr;
    CFileTougijyoAllStar* allStarTable = nullptr;
    CFileTougijyoAllStarTag* allStarTagTable = nullptr;
    CSEObj* resultObject = nullptr;
    int32_t step = 0;
    int32_t stepFrames = 0;
    int32_t opponents[3] = {};
    int32_t lineShown[5] = {};
    int32_t total = 0;
    int16_t popularity = 0;
    int32_t roundWon[3] = {};
    int32_t ready = 0;
    int32_t startDelay = 120;
    bool moneyAdded = false;

private:
    void NextStep(int32_t next, int32_t line, uint32_t cue);
};
