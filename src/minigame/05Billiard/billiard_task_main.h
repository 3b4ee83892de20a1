// The main task of a billiards visit: creates the game tasks, waits for the scene, prepares the visit,
// greets two players and assigns their pads, runs the opponent and rule menus (or takes them from the
// story), asks the four-ball and tutorial questions, plays a game on the match task, shows the result,
// offers another game and finally ends the minigame mission. It keeps the billiards record of the game
// data and the hall's story flags.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_task.h"

namespace mng_billiard {

class CBilliardCursor {
public:
    virtual ~CBilliardCursor() = default;
    int32_t position = 0;
};

// Items laid out row by row in a number of columns (the last row possibly shorter); every move wraps.
class CBilliardRectCursor : public CBilliardCursor {
public:
    void SetLayout(int32_t items, int32_t cols);
    void MoveLeft();
    void MoveRight();
    void MoveUp();
    void MoveDown();
    int32_t count = 0;
    int32_t columns = 1;
};

// One row per play context: flag bits (0 the second player is human, 1 the tutorial question may be asked,
// 2 the result asks for another game, 3 the rule set comes from the story) and the rule set (4 chosen).
struct BilliardContextRow {
    uint8_t flags;
    uint8_t pad[3];
    int32_t ruleSet;
};
extern const BilliardContextRow BilliardContextRows[7];
constexpr int32_t kBilliardRuleChosen = 4;

// Talks of the hall: talk set 17 with speaker and partner 25362708, entry by question.
constexpr int32_t kBilliardTalkSet = 17;
constexpr int32_t kBilliardTalkSpeaker = 25362708;
constexpr int32_t kTalkGreeting = 0;
constexpr int32_t kTalkRuleSet = 1;
constexpr int32_t kTalkPadPrompt = 4;
constexpr int32_t kTalkTutorial = 5;
constexpr int32_t kTalkFourBall = 8;

class CBilliardTaskMain final : public CBilliardTask<CBilliardTaskMain> {
public:
    CBilliardTaskMain();
    ~CBilliardTaskMain() override;

    void Update() override;
    void InvokeHandler(int32_t binding) override;

    // States.
    void Begin();
    void WaitLoad();
    void PrepareVisit();
    void NewSeries();
    void ResetForMenus();
    void AfterReset();
    void WaitFade();
    void Greeting();
    void GreetingAnswer();
    void PadWarning();
    void PadWarningDone();
    void GreetingDone();
    void AssignPads();
    void AssignFirstOfTwo();
    void WaitFirstOfTwo();
    void AssignSecond();
    void WaitSecond();
    void AssignOnly();
    void WaitOnly();
    void PadsAssigned();
    void ChooseMode();
    void OpenOpponentMenu();
    void ShowOpponentMenu();
    void OpponentMenu();
    void OpponentChosen();
    void CommitOpponent();
    void AfterOpponent();
    void ChooseRule();
    void OpenRuleMenu();
    void RuleMenu();
    void AskRuleByTalk();
    void RuleTalkAnswer();
    void AfterRuleTalk();
    void CloseMenu();
    void CommitRule();
    void AfterRule();
    void FourBallQuestion();
    void FourBallAnswer();
    void StoreFourBall();
    void TutorialQuestion();
    void TutorialAnswer();
    void StoreTutorial();
    void PreStart();
    void PreStartWait();
    void PreStartWait2();
    void StartGame();
    void LaunchMatch();
    void WaitMatch();
    void AfterMatch();
    void ShowResult();
    void WaitResult();
    void AfterResult();
    void NextOrEnd();
    void End();
    void Finish();
    void Rules();
    void WaitRules();
    void RestoreMenu();

    CBilliardTaskCpu* cpu = nullptr;
    CBilliardTaskTable* table = nullptr;
    CBilliardTaskMatch* match = nullptr;
    CBilliardTaskResult* result = nullptr;
    CBilliardTaskReward* reward = nullptr;
    CBilliardTaskCamera* camera = nullptr;
    CBilliardTaskTutorial* tutorial = nullptr;
    CBilliardTaskRule* rule = nullptr;
    float savedNearClip = 0.1f;
    uint32_t visitFlags = 0;
    uint8_t noPause = 1;
    int32_t decideByLag = 0;
    int32_t firstPlayer = 0;
    uint8_t twoPadsAnswer = 0;
    CBilliardRectCursor opponentCursor;
    CBilliardRectCursor ruleCursor;
    uint8_t tutorialAnswer = 0;
    uint8_t fourBallAnswer = 0;
    Handler savedState = nullptr;
    int32_t shownRack = 4;
    uint32_t pushedSpeed = 0;

private:
    // Asks question `entry` once a talk can start (false: try again next frame).
    bool AskTalk(int32_t entry);
    // True once the talk has ended; the answer is then in *answer.
    bool TalkEnded(int32_t* answer) const;
    void ShowRack(int32_t ruleSet);
    void AddGameTask(CBilliardTaskBase* task);
};

// In versus play, hands the pause screens to the shooter (255: to both).
void SetPauseOwner(int32_t player);
// In versus play, both pause screens back to the first player.
void SetVersusPauseMode();

}  // namespace mng_billiard

// Pops the game mode a pre-game scene pushed (scene flag bit 0).
void PopBilliardTalkMode();
// The figure model of a club hostess opponent (1-10), null for others.
const char* GetBilliardHostessModelName(int32_t opponent);
