// The game tasks the main task creates for a visit, with their ids and precedences. The input updater and
// the table task (billiard_task_table.h) are complete; the others keep the operations the main task and the
// action call, with the least body, until the match, the CPU player and the other game tasks are built on
// this framework.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_cpu.h"
#include "src/minigame/05Billiard/billiard_live_view.h"
#include "src/minigame/05Billiard/billiard_match_rules.h"
#include "src/minigame/05Billiard/billiard_match_screens.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/billiard_tutorial_input.h"

class CBilliardScene;

namespace mng_billiard {

constexpr int32_t kTaskInputUpdater = 101;
constexpr int32_t kTaskMain = 10001;
constexpr int32_t kTaskCpu = 10101;
constexpr int32_t kTaskMatch = 10102;
constexpr int32_t kTaskReward = 10103;
constexpr int32_t kTaskTable = 10105;
constexpr int32_t kTaskReplay = 10106;
constexpr int32_t kTaskCSEMatch = 10202;
constexpr int32_t kTaskBallGuide = 10203;
constexpr int32_t kTaskResult = 10301;
constexpr int32_t kTaskLive = 11001;
constexpr int32_t kTaskPlayVoice = 11002;
constexpr int32_t kTaskInput = 11003;
constexpr int32_t kTaskTutorial = 20001;
constexpr int32_t kTaskRule = 70001;

// Refreshes the scene's two pad inputs once a frame, before the game tasks (precedence 5).
class CBilliardTaskInputUpdater final : public CBilliardTask<CBilliardTaskInputUpdater> {
public:
    CBilliardTaskInputUpdater() : CBilliardTask(kTaskInputUpdater, 5) {}
    void Update() override;
};


// How a game ended.
struct BilliardMatchOutcome {
    int32_t noWinner = 1;
    int32_t winner = 0;
    int32_t finalValue = 0;
    int32_t reason = 0;
};

class CBilliardTaskReplay;

// The match: it owns the replay task (in the scene's task list) and the rules of the game being played, and
// plays the game turn by turn: the shooter aims and strikes at the table, the shot is simulated, judged and
// shown, and the turn goes on until the rules end the game.
class CBilliardTaskMatch final : public CBilliardTask<CBilliardTaskMatch> {
public:
    CBilliardTaskMatch(CBilliardTaskTable* table, CBilliardTaskCpu* cpu);
    ~CBilliardTaskMatch() override;
    void Start(uint32_t ruleSet, int32_t decideByLag, int32_t firstPlayer);
    void Play();
    // The end of a shot: judges it, then, unless the game is over, hands the turn on and has the table put
    // back the balls the rules return.
    void JudgeShot(const BilliardShotFacts& facts, const BilliardStoryChallenges& story);
    // Shows the judged shot on the screens.
    void PresentShot(const BilliardShotFacts& facts);
    // Starts the replay of the last shot (and ends it) with the layers and the camera blend around it.
    void StartReplay(int32_t gameOver);
    void EndReplay();
    int32_t GetViewFlag() const { return 0; }

    // The state of the game, then the two screen steps the match runs itself (the next ball in turn and
    // the balls that are down).
    void Update() override;

    // --- the turn loop ---
    // Hands the table the shooter's turn: legal balls, the break or a normal shot, the shooter's view, and
    // for a CPU player its planned shot.
    void BeginTurn();
    // The shooter has struck: the shot is played.
    void WaitStroke();
    // The balls have settled: the shot is judged and shown, then the next turn or the end of the game.
    void WaitShot();
    // The game is over: the players' statistics go into the visit's, the winner counts a win.
    void EndGame();
    // What the table saw of the shot just played.
    BilliardShotFacts CollectShotFacts() const;
    TableTurnParams m_turn;
    BilliardPlannedShot m_plan;
    CBallNumberIterator m_targets;
    uint8_t m_viewMode[2] = {};
    bool m_inPlayAtStart[16] = {};
    BilliardStoryChallenges m_story;
    int32_t m_shotsPlayed = 0;
    // Whether the challenge of story context 1 (index 0) or 2 (index 1) was met.
    int32_t GetChallengeFlag(int32_t) const { return 0; }

    CBilliardTaskTable* m_table;
    CBilliardTaskCpu* m_cpu;
    CBilliardTaskReplay* m_replay = nullptr;
    // The match's screen tasks: the panels and map, the ball guide (in the list) and the two it runs itself.
    CTaskCSEMatch* m_cseTask = nullptr;
    CTaskBallGuide* m_ballGuide = nullptr;
    CBilliardTaskUpdateNextBall m_nextBall;
    CBilliardTaskUpdateBallState m_ballState;
    BilliardMatchRules m_rules;
    uint32_t m_ruleSet = 0;
    int32_t m_decideByLag = 0;
    int32_t m_firstPlayer = 0;
    int32_t m_starts = 0;
    BilliardMatchOutcome m_outcome;
};

struct BilliardResultStart {
    float ballPosition[4];
    float heading;
    int32_t seriesOver;
    BilliardMatchOutcome outcome;
};

// Minimal for now (billiards result task): the result is on screen (its scene-pass-10 handler bound) for
// one frame, then the task is idle; the continue flag says whether another game was chosen.
class CBilliardTaskResult final : public CBilliardTask<CBilliardTaskResult> {
public:
    CBilliardTaskResult() : CBilliardTask(kTaskResult, 3) {}
    void Start(const BilliardResultStart& start);
    void Present();
    void DrawResult() {}
    BilliardResultStart m_start{};
    int32_t m_starts = 0;
    int32_t m_continue = 0;
};

// Minimal for now (billiards reward task).
class CBilliardTaskReward final : public CBilliardTask<CBilliardTaskReward> {
public:
    explicit CBilliardTaskReward(CBilliardTaskTable* table) : CBilliardTask(kTaskReward, 3), m_table(table) {}
    bool IsPresenting() const { return false; }
    CBilliardTaskTable* m_table;
};

// Minimal for now (billiards rule explanation): closes at once.
class CBilliardTaskRule final : public CBilliardTask<CBilliardTaskRule> {
public:
    CBilliardTaskRule() : CBilliardTask(kTaskRule, 3) {}
    void Start(int32_t player, int32_t fourBall) {
        m_player = player;
        m_fourBall = fourBall;
        ++m_starts;
    }
    int32_t m_player = 0, m_fourBall = 0, m_starts = 0;
};

// Minimal for now (billiards tutorial task).
class CBilliardTaskTutorial final : public CBilliardTask<CBilliardTaskTutorial> {
public:
    CBilliardTaskTutorial() : CBilliardTask(kTaskTutorial, 3) {}
};

}  // namespace mng_billiard
