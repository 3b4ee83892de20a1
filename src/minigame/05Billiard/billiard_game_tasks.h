// The game tasks the main task creates for a visit, with their ids and precedences: the input updater, the
// match that plays a game turn by turn, the result, the prize-shot reward and the rule book.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_cpu.h"
#include "src/minigame/05Billiard/billiard_live_view.h"
#include "src/minigame/05Billiard/billiard_match_rules.h"
#include "src/minigame/05Billiard/billiard_match_screens.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/billiard_tutorial_input.h"

class CActionTurnPage;
class CBilliardScene;
class CBilliardWindowSet;

class Human;

namespace mng_billiard {

class CBilliardTaskSelectWindow;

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
    float pocketShare = 0.0f;  // the winner's share of the balls pocketed in the game
    int32_t lastShooter = 0;
};

// The cursor order of the six pockets: cursor position p selects pocket kBilliardPocketOrder[p], and pocket k
// sits at position kBilliardPocketOrder[k].
constexpr int32_t kBilliardPocketOrder[6] = {2, 1, 0, 3, 4, 5};

// How the players react to a judged shot.
constexpr int32_t kReactionMiss = 0, kReactionGood = 1, kReactionGreat = 2;
// Pocket table: a foul or no object ball down is a miss, a technique or more than one ball a great shot;
// carom table: no point is a miss, a cue ball that touched more than two balls a great shot.
int32_t BilliardShotReaction(const BilliardMatchRules& rules);
// Whether a judged shot is replayed: never after a foul, without a recorded pocketing or when it lost the
// game; always when it won the game; otherwise by the replay mode (1 shots with a technique, 0 and 2 none,
// others every shot that pocketed a ball).
bool BilliardShotIsReplayed(const BilliardMatchRules& rules, bool pocketingRecorded, uint8_t replayMode);

class CBilliardTaskReplay;
class CBilliardTaskTutorial;

// The story flags of the two challenges a game can meet (four-ball with a run, nine-ball without a foul).
constexpr int32_t kBilliardChallengeFlags[2] = {1361, 1362};

// The moments of the settings' `cpuLineMoment` at which a player's pre-game scene plays.
constexpr uint8_t kTalkBeforeLag = 1;
constexpr uint8_t kTalkAfterBreakIntro = 2;
constexpr uint8_t kTalkBeforeBreakShot = 3;

// The seed every rack starts from: the engine's seed turned by the frame count, so that racks differ.
uint32_t BilliardRackSeed();
// The seed a rack is laid out from: player 1 being CPU opponent 11 to 15 makes every rack one of three fixed
// layouts of that opponent (opponent 11 always, drawing which from `random`; 12 to 15 only in a tutorial with
// scene flag bit 2, by game kind); false keeps the seed the generator already has.
bool BilliardFixedRackSeed(const BilliardMatchSettings& settings, uint8_t sceneFlags, int32_t kind, CMtRandom& random,
                           uint32_t* seed);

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
    // The judgement alone (with the outcome of a game it ends), and the change of turn with its respots.
    void JudgeOnly(const BilliardShotFacts& facts, const BilliardStoryChallenges& story);
    void ChangeTurnAfterShot(const BilliardShotFacts& facts);
    // The rule book's picture set for the game played: 0 the pocket games, 1 four-ball.
    int32_t GetRulePictureSet() const { return m_rules.row != nullptr ? int32_t(m_rules.row->tableModel) : 0; }
    // Shows the judged shot on the screens.
    void PresentShot(const BilliardShotFacts& facts);
    // Starts the replay of the last shot (and ends it) with the layers and the camera blend around it.
    void StartReplay(int32_t gameOver);
    void EndReplay();
    // The view flag of the shooter's current view mode: the top view while the cue ball is placed, the
    // pocket cursor's top view while a pocket is called, the aim view while aiming, 0 after the shot.
    int32_t GetViewFlag() const;
    const BilliardRuleRow* GetRuleRow() const { return m_rules.row; }

    // --- the start of a game: the lag, the first player, the rack, the break introduction ---
    void LagStart();
    void LagWaitIntro();
    void LagSetUpShot();
    void LagWaitAim();
    void LagShoot();
    void LagWaitFirst();
    void LagWaitSecond();
    void LagJudge();
    void LagWaitBothFoul();
    void LagWaitBreaker();
    void FirstPlayer();
    void RackState();
    void BreakIntro();
    void WaitBreakIntro();
    void FirstTurnHandOff();
    // Hands both players' legal balls on the table as it stands to the next-ball panel.
    void FeedNextBallLists();
    // What the table saw of lag ball `ball` (its shot's cushion and centre-line facts were kept when it
    // settled).
    BilliardLagBall LagBallFacts(uint32_t ball) const;
    // A message for the players in `sides` (bit 0 player 0, bit 1 player 1); closes itself after lifetime
    // frames (-1: only on a confirm).
    void ShowPlayerMessage(uint32_t sides, const char* text, int32_t lifetime);
    bool IsMessageOpen() const;
    // The running scene's 2-D screens (null outside one), and whether a screen's animation has ended (a
    // screen that never reports its end does not hold the game past a limit).
    static CBilliardCSEManager* Screens();
    static bool ScreenOver(const CBilliardCSEScene& screen, uint32_t framesWaited);
    // Tells the tutorial task to play demonstration `demo` (once each).
    void StartTutorialDemo(int32_t demo);
    // The shooter's sound set and the set of the side facing them (the second rival in a solo game).
    CBilliardSEBase* PlayerSoundSet(uint32_t player) const;
    CBilliardSEBase* OtherSideSoundSet(uint32_t shooter) const;

    // The pre-game scene of player's character when the settings' scene moment is `moment`: the match waits
    // for its end, then goes on with `next`. A character without a scene (or a refused request) goes on at
    // once.
    void PlayTalkScene(uint8_t moment, uint32_t player, Handler next);
    void WaitTalkScene();
    Handler m_talkReturn = nullptr;
    uint32_t m_talkFrames = 0;
    int32_t m_talkScenes = 0;  // pre-game scenes played this game

    // The match's views: the lag, the break introduction's held move, the cue ball in hand, the called
    // pocket; and the sign over the pocket being called (binding 1 while a pocket is called).
    void ShowLagView();
    void SetUpBreakCamera();
    void PlacementCamera();
    void PocketCamera();
    void UpdatePocketSign();
    void HidePocketSign();
    // The height the cue ball in hand is drawn at: resting on the cloth, or raised onto the surface of a
    // ball it lies within a ball's width of.
    float PlacementHeight(BVec4 spot) const;

    uint32_t m_lagStep = 0;
    ShotRecord m_lagSlots[2];
    BilliardLagBall m_lagBalls[2];
    CBallNumberIterator m_lagTargets[2];
    int32_t m_lagBreaker = 0;
    uint8_t m_inputOpen = 0;
    // The table's two help windows (the scene's second and third window sets) are open.
    uint8_t m_panelShown[2] = {};
    uint8_t m_tutorial = 0;
    uint8_t m_turnStarted = 0;
    int32_t m_tutorialDemos = 0;  // demonstrations started this game
    uint32_t m_viewModeNow = 3;   // 0 placing, 1 calling a pocket, 2 aiming, 3 after the shot
    uint8_t m_pocketTopView = 0;
    int32_t m_pocketCursor = 0;    // cursor position 0-5 (pocket kBilliardPocketOrder[position])
    int32_t m_pocketWanted = 0;    // a CPU shooter's pocket, as a cursor position
    uint32_t m_pocketFrames = 0;   // frames the call has run (the CPU's pace)
    float m_pocketTurn = 0.0f;     // the free view's turn off the line from the target ball to the pocket
    float m_pocketZoom = 0.5f;
    bool m_pocketConfirmed = false;
    uint32_t m_pocketBlink = 0;       // the sign shows while (blink mod 60) < 30
    uint32_t m_pocketSignFrames = 0;  // the sign's bob and spin
    uint8_t m_topView[2] = {};
    // The placement of the cue ball in hand.
    BVec4 m_placeSpot, m_placeFree;
    bool m_placeKitchen = false;
    bool m_placeLocked = false;
    uint32_t m_placeTarget = 0;
    float m_placeViewAngle = 0.0f;
    float m_placeZoom = 0.0f;
    bool m_placeFollow = true;
    uint32_t m_placeHold = 0;  // frames the CPU's cue ball may still travel
    // The CPU's placement: the heading from where the cue ball starts to the CPU's spot (the view turns to
    // it and the ball travels along it), the length of that way and how far the ball has come.
    float m_cpuPlaceAngle = 0.0f;
    float m_cpuPlaceDistance = 0.0f;
    float m_cpuPlaceTravelled = 0.0f;
    Handler m_ruleReturn = nullptr;  // the state the rule screen goes back to
    uint32_t m_breakWait = 0;
    uint32_t m_screenFrames = 0;
    char m_messageText[256] = {};
    // The on-screen indicators of the balls the shot pocketed, and the balls already shown this shot.
    BilliardPocketIndicatorList m_pocketIndicators;
    uint32_t m_indicatedBalls = 0;
    CBilliardTaskCamera* m_camera = nullptr;
    CBilliardTaskPlayVoice* m_voice = nullptr;
    CBilliardTaskTutorial* m_tutorialTask = nullptr;

    // The state of the game, then the two screen steps the match runs itself (the next ball in turn and
    // the balls that are down).
    void Update() override;
    // The second window set is open while the table's first help flag is set and the panels are up, the
    // third while its second help flag is set; CloseHelpWindows closes both.
    void UpdateHelpWindows();
    void CloseHelpWindows();

    // --- the turn loop ---
    // Hands the table the shooter's turn: legal balls, the break or a normal shot, the shooter's view, and
    // for a CPU player its planned shot.
    void BeginTurn();
    // The announcements between shots: the turn, the re-rack, the eight-ball groups, the four-ball reset.
    void WaitTurnMessage();
    void ReBreakOffered();
    void WaitReBreakAnswer();
    void ReRackAnnouncement();
    void WaitReRackMessage();
    void GroupsAnnouncement();
    void WaitGroupsMessage();
    void CaromResetStep();
    // The legal balls, the table's turn and the CPU's placement and plan.
    void PrepareAim();
    // Ball in hand for a human shooter: the cue ball is moved over the placement area (behind the head
    // string on a break) and confirmed where it overlaps no ball and lies clear of the pockets.
    void StartHumanPlacement();
    void HumanPlacement();
    void AfterPlacement();
    // Whether the cue ball may be placed at the point (on the cloth, clear of the pockets and the balls).
    bool IsPlacementValid(BVec4 spot) const;
    // Scene pass 12: the four corner zones of the carom table, translucent, while a four-ball game runs.
    void DrawCornerZones();
    // The shooter's input: the one attached to the table, else the player's.
    CBilliardInputBase* ShooterInput() const;
    void OpenRuleScreen();
    void WaitRuleScreen();
    uint32_t ChooseTurnTarget();
    void TakeBallStates();
    bool CpuShotCanEndGame() const;
    // Eight-ball on the money ball: the shooter calls the pocket for the 8 with a cursor over the six
    // pockets (the CPU steps its cursor to the pocket of its plan), then the aim follows.
    void StartPocketCall();
    void PocketCall();
    void PocketConfirmed();
    void MovePocketCursor(int32_t position);
    // A lesson's shot is not judged.
    void WaitTutorialShot();
    // After the judgement: the players' lines, the foul and point screens, the replay.
    void QueueShotReactions();
    void WaitFoulScreen();
    void WaitPointScreen();
    void LeavePointScreen();
    void ReplayDecision();
    void WaitReplay();
    void AfterReplay();
    void QueueEndOfGameLines(bool streak, float share);
    // A CPU shooter with the cue ball in hand: the CPU places it, then plans the shot.
    void WaitCpuPlacement();
    void CpuPlacementMove();
    // A CPU shooter: the CPU task plans the shot; the table takes the plan once the CPU is idle.
    void RequestCpuShot();
    void WaitCpuPlan();
    // Hands the table the turn as prepared (with the CPU's plan for a CPU shooter); a break may first show
    // the breaker's pre-game scene.
    void StartTableTurn();
    void HandTableTurn();
    // The shooter has struck: the shot is played.
    void WaitStroke();
    // The balls have settled: the shot is judged and shown, then the next turn or the end of the game.
    void WaitShot();
    void BallsMoving();
    bool m_liveFoul = false;       // what happened so far already makes the shot a foul
    bool m_techShown[3] = {};      // the technique notices shown this shot
    bool m_pointShown = false, m_pointLeft = false;  // four-ball's live point screen
    uint32_t m_pointFrames = 0;
    uint32_t m_indicatorWait = 0;
    uint32_t m_outOfZone = 0;  // four-ball: balls that were outside every corner zone during the shot  // frames the settled shot has waited for its pocket indicators
    // The game is over: the players' statistics go into the visit's, the winner counts a win.
    void EndGame();
    // What the table saw of the shot just played.
    BilliardShotFacts CollectShotFacts() const;
    // The request the CPU task gets for the shooter: rule row, group, cue ball and the open-table bit.
    BilliardCpuRules CpuRules() const;
    const CBilliardCpuParameters* CpuParameters() const;
    TableTurnParams m_turn;
    BilliardPlannedShot m_plan;
    uint8_t m_placementTarget = 0;  // eight-ball: the target the CPU's own placement chose
    uint32_t m_cpuWait = 0;         // frames the match has waited for the CPU's plan
    bool m_thinkingShown = false;
    CBallNumberIterator m_targets;
    uint8_t m_aimView[2] = {};  // per player: the aim view the table keeps while aiming (1: from above)
    bool m_inPlayAtStart[16] = {};
    BilliardStoryChallenges m_story;
    int32_t m_shotsPlayed = 0;
    // Whether the challenge of story context 1 (index 0) or 2 (index 1) was met.
    int32_t GetChallengeFlag(int32_t index) const { return index == 0 || index == 1 ? m_rules.challengeFlags[index] : 0; }
    BilliardShotFacts m_lastFacts;
    uint32_t m_messageFrames = 0;
    int32_t m_replayShown = 0;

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
    float heading;  // yaw of the deciding shot's aim
    int32_t seriesOver;
    BilliardMatchOutcome outcome;
    float rewardLevel = 0.0f;  // handed on to the reward task
    int32_t shownPlayer = 0;   // whose figure is posed at the table end
};

class CBilliardTaskReward;

// The end of a game: the shot statistics of both players, the celebration and win screen, the prize shot
// after a win against a numbered opponent, the closing talk and the fade. The main task reads the finished
// (idle) flag and the play-again answer (m_continue).
class CBilliardTaskResult final : public CBilliardTask<CBilliardTaskResult> {
public:
    // Adds its choice window to the current scene's task list, which owns it.
    CBilliardTaskResult();
    void Start(const BilliardResultStart& start);
    void DrawResult() {}

    // States, in the order they run.
    void HideHud();
    void PlaceShownPlayer();
    void PoseCamera();
    void ShowStatistics();
    void WaitStatistics();
    void CountPlayers();
    void Celebrate();
    void StartWait();
    void WaitCelebration();
    void EndCelebration();
    void CheckReward();
    void RewardGreeting();
    void WaitRewardGreeting();
    void StartReward();
    void WaitReward();
    void AfterReward();
    void ClosingTalk();
    void WaitClosingTalk();
    void FadeOut();
    void WaitFade();

    BilliardResultStart m_start{};
    int32_t m_starts = 0;
    int32_t m_continue = 0;
    uint32_t m_frames = 0;
    int32_t m_playersShown = 0;
    int32_t m_followed = 0;
    int32_t m_winScreen = -1;  // 0 you win, 1 you lose, 2 first player, 3 second player; -1 none shown
    int32_t m_jingle = -1;     // the game sound's jingle played with the win screen; -1 none
    int32_t m_endSide = 0;     // the walkway side the deciding shot's aim leaves through
    int32_t m_talkRequested = 0;
    Human* m_posed = nullptr;  // the figure posed at the table end
    int32_t m_motionSwitched = 0;
    float m_poseOutward[4] = {};
    CBilliardTaskCamera* m_camera = nullptr;
    CBilliardTaskReward* m_reward = nullptr;
    CBilliardTaskSelectWindow* m_select = nullptr;  // the choice window added at construction; null without a scene
    // Whether player p's figure takes part in the celebration.
    bool IsCelebrated(int32_t p) const;

private:
    void End();
};

// The statistics of one player as the result shows them.
struct BilliardResultStats {
    uint32_t shots, fouls, successes, combinations, kisses, cannons;
};
// The statistics text: practice alone, two players, or two players of four-ball (success rate only),
// formatted bounded into out (always terminated).
void FormatBilliardResultText(char* out, uint32_t capacity, const BilliardResultStats stats[2],
                              const char* const names[2], bool alone, bool fourBall);
// The walkway side (0 x = -2.0561, 1 z = -1.405, 2 x = 2.0561, 3 z = 1.405) the aim line from (x, z) along
// (dx, dz) meets first.
int32_t BilliardResultWalkwaySide(float x, float z, float dx, float dz);
// Where player p's figure is posed at the end of the table the walkway side faces (table-local), its 16-bit
// heading, and the end's outward direction.
struct BilliardResultPose {
    float position[3];
    int32_t heading;
    float outward[4];
};
BilliardResultPose BilliardResultEndPose(int32_t side, int32_t player);

// The prize shot after a win against a numbered opponent: the table cleared to the cue ball, a board of four
// prizes beside it, one shot; where the cue ball rests along the long axis decides the prize.
class CBilliardTaskReward final : public CBilliardTask<CBilliardTaskReward> {
public:
    explicit CBilliardTaskReward(CBilliardTaskTable* table);
    ~CBilliardTaskReward() override;
    CBilliardTaskReward(const CBilliardTaskReward&) = delete;
    CBilliardTaskReward& operator=(const CBilliardTaskReward&) = delete;
    void Start(float level);
    bool IsPresenting() const { return IsInPoseSequence(); }
    bool IsInPoseSequence() const;
    int32_t GetPrizeItem() const;
    bool IsPosePrize() const { return GetPrizeItem() == 0; }
    int32_t GetRewardRow() const;

    // States.
    void CheckFirstReward();
    void SetGreetingFlag();
    void Greeting();
    void AfterGreeting();
    void ResetTable();
    void CutIn();
    void ShowPrizeTable();
    void WaitCutIn();
    void ShowBoard();
    void WaitShot();
    void ReplayShot();
    void WaitReplay();
    void ReadZone();
    void OfferPrize();
    void AfterPrize();
    void WaitTalkObject();
    void WaitPoseText();
    void CheckPrize();
    void SetPoseFlag();
    void PoseTalk();
    void AfterPoseTalk();
    void OpponentPose();
    void WaitPose();
    void PoseRunning();
    void EndPose();

    CBilliardTaskTable* m_table;
    ShotRecord m_shot;
    BilliardShotCameraData m_replayCamera;  // the view the prize shot is shown again from
    float m_level = 0.0f;
    int32_t m_prize = 0;
    uint32_t m_frames = 0;
    int32_t m_countdown = 0;   // frames the camera help stays up during the pose
    int32_t m_poseCamera = 0;
    int32_t m_completed = 0;  // 1 when the task ended after the pose
    int32_t m_talkRequested = 0;
    CBilliardTaskCamera* m_camera = nullptr;
    // The task's own button-help windows over the current scene's task list (the pose's camera help), made
    // at construction and deleted with the task; null without a scene.
    CBilliardWindowSet* m_help = nullptr;

private:
    void End();
};

// The board row of a reward level, and the prize (0-3) a cue ball resting at x gives on that row.
int32_t BilliardRewardRow(float level);
int32_t BilliardRewardPrize(int32_t row, float x);
constexpr int32_t kBilliardRewardItems[4] = {0, 78, 77, 460};
// The board's percentage of a position along the long axis, 0-100.
int32_t BilliardRewardBoardPercent(float x);
// The reward-seen byte of an opponent number; numbers outside 0-19 are never seen and never stored.
bool IsBilliardRewardSeen(int32_t opponent);
void SetBilliardRewardSeen(int32_t opponent);

// The rules as a book of pictures in the page viewer: set 0 the pocket games, 1 four-ball; the stored
// player's input turns the pages and cancel closes the book.
class CBilliardTaskRule final : public CBilliardTask<CBilliardTaskRule> {
public:
    CBilliardTaskRule() : CBilliardTask(kTaskRule, 3) {}
    ~CBilliardTaskRule() override;
    void Start(int32_t player, int32_t set);
    // True when no viewer is open (any more); a viewer still loading stays open.
    bool TryClose();

    // States.
    void OpenPages();
    void Browse();
    void Close();
    void Finish();

    int32_t m_player = 0;
    int32_t m_set = 2;
    int32_t m_starts = 0;
    CActionTurnPage* m_viewer = nullptr;

private:
    void CloseViewer();
    CActionTurnPage* LiveViewer();
};


}  // namespace mng_billiard

#include "src/minigame/05Billiard/billiard_tutorial_task.h"
