// The game task: the visit at the table as one job (greeting, rounds of hidden simulation spin, table spin,
// betting, result and settlement, the continue question, farewell). The main task starts its job and waits
// for it to end.
#pragma once

#include <cstdint>

#include "src/minigame/11Roulette/roulette_task.h"

namespace mng_roulette {

class CRouletteTaskLayout;

// The pause answers of the table.
constexpr int32_t kRoulettePauseBlocked = 2;
constexpr int32_t kRoulettePauseAllowed = 13;

constexpr int32_t kRouletteEventRounds = 5;
constexpr int32_t kRouletteInputContextTable = 13;
constexpr int32_t kRouletteInputContextNormal = 2;
constexpr int32_t kRouletteMaxStreak = 5;
constexpr int32_t kRouletteVisitsCounter = 26;
constexpr int32_t kRouletteVisitsCounterValue = 5;
constexpr int32_t kRouletteCasinoPlayedFlag = 959;

// The roulette record in the game data, kept across visits.
constexpr int32_t kRouletteRecordAt = 66500;
constexpr int32_t kRouletteRecordStreak = 0;      // 8-bit, 0 to 5
constexpr int32_t kRouletteRecordBestStreak = 1;  // 8-bit
constexpr int32_t kRouletteRecordPaidBack = 4;    // 32-bit, chips paid back over all settlements
constexpr int32_t kRouletteRecordBetSum = 8;      // 32-bit, chips bet since the last event visit
constexpr int32_t kRouletteRecordVisits = 12;     // 32-bit, visits with a settled bet since the last event visit

constexpr const char* kRouletteReportText = "総ベット数： %s枚\n配当チップ： %s枚";
constexpr const char* kRouletteContinueText = "続けますか？";

// The eight values of a spin.
struct RouletteSpinParams {
    int32_t seed = 0;
    int32_t useRecordedPath = 0;
    int32_t kind = 0;  // 0 the table wheel, 1 the simulation
    int32_t forceResult = 0;
    int32_t referencePocket = 0;
    int32_t targetNumber = 0;  // 0 to 37, 37 = 00
    int32_t stepsPerFrame = 1;
    int32_t preSpinFrames = 60;
};

// What the game task asks of a wheel. The wheel task implements it: Launch starts a spin with the eight
// values; IsSettled is true once the spin's ball has come to rest (the task idle and settled); RestPocket is
// the pocket 0-37 under the resting ball; ResultNumber the number it shows (the forced target for a forced
// table spin); SkipPath jumps the ball ahead on its recorded path; SetTargetNumber replaces the target of the
// spin in progress.
class IRouletteGameWheel {
public:
    virtual ~IRouletteGameWheel() = default;
    virtual void StartIdle() = 0;
    virtual void Launch(const RouletteSpinParams& params) = 0;
    virtual void SetStepsPerFrame(int32_t steps) = 0;
    virtual void SkipPath() = 0;
    virtual void SetTargetNumber(int32_t number) = 0;
    virtual bool IsSettled() const = 0;
    virtual int32_t RestPocket() const = 0;
    virtual int32_t ResultNumber() const = 0;
};

// The winning-number choice of a round (the number picker feeds it); forcedOutcome is the item's forced
// result, 0 for none.
class IRouletteNumberSource {
public:
    virtual ~IRouletteNumberSource() = default;
    virtual int32_t Pick(int32_t forcedOutcome) = 0;
};

// Minimal for now: a scripted wheel until the wheel task lands. Its spin settles after settleFrames of its
// own updates (fewer when the simulation runs several steps a frame), at the pocket given, showing the
// forced target or the pocket's number.
class CRouletteScriptedWheel final : public CRouletteTask<CRouletteScriptedWheel>, public IRouletteGameWheel {
public:
    CRouletteScriptedWheel() : CRouletteTask(0, kRouletteTaskPrecedence) { ResetHandlers(); }
    void StartIdle() override { ++idleStarts; }
    void Launch(const RouletteSpinParams& p) override;
    void SetStepsPerFrame(int32_t steps) override { params.stepsPerFrame = steps; }
    void SkipPath() override { ++skips; }
    void SetTargetNumber(int32_t number) override { params.targetNumber = number; }
    bool IsSettled() const override { return launches > 0 && framesLeft <= 0; }
    int32_t RestPocket() const override { return restPocket; }
    int32_t ResultNumber() const override { return params.forceResult != 0 ? params.targetNumber : restPocket; }
    void Spin();

    RouletteSpinParams params;
    int32_t settleFrames = 1;
    int32_t framesLeft = 0;
    int32_t restPocket = 0;
    int32_t launches = 0;
    int32_t idleStarts = 0;
    int32_t skips = 0;
};

// Minimal for now: the number picker's choice until it lands: a forced outcome's first number, else a draw
// of the scene's generator.
class CRouletteScriptedNumbers final : public IRouletteNumberSource {
public:
    int32_t Pick(int32_t forcedOutcome) override;
    // A test's next numbers; -1 for none.
    int32_t next = -1;
};

// The number of chips paid per chip that makes a win loud: more than this, whole numbers.
constexpr int32_t kRouletteBigWinRatio = 3;
// The common cue of a won round: 10 for a big win, else 9.
int32_t RouletteWinCue(int32_t total, int32_t payout);
// The win streak after a won round.
int32_t RouletteNextStreak(int32_t streak);

class CRouletteTaskGame final : public CRouletteTask<CRouletteTaskGame> {
public:
    CRouletteTaskGame();
    ~CRouletteTaskGame() override;

    void Start();
    int32_t GetPauseMode() const;
    void StartSimulation();

    // The job's steps, in order.
    void Greet();
    void WaitGreeting();
    void NextRound();
    void RunSimulation();
    void WaitSimulation();
    void LaunchTableWheel();
    void PrepareBetting();
    void OpenBetting();
    void WaitBetting();
    void NoMoreBets();
    void WaitBall();
    void ShowResult();
    void WaitResultMark();
    void ReportResult();
    void Settle();
    void Decide();
    void AskContinue();
    void WaitAnswer();
    void AfterAnswer();
    void Farewell();
    void WaitFarewell();

    CRouletteTaskLayout* board = nullptr;
    IRouletteGameWheel* tableWheel = nullptr;
    IRouletteGameWheel* simulationWheel = nullptr;
    IRouletteNumberSource* numbers = nullptr;
    CRouletteScriptedNumbers scriptedNumbers;
    int32_t nextSeed = 0;
    int32_t referencePocket = 0;
    uint8_t resultFlags = 0;  // bit 0 won, bit 1 lost
    int32_t continueAnswer = 0;
    uint8_t farewellKind = 0;
    int32_t betPlaced = 0;
    // The round's figures, kept for the settlement.
    int32_t roundTotal = 0;
    int32_t roundPayout = 0;
    int32_t roundResult = 0;
    int32_t conversation = -1;  // the conversation the talk plays, -1 none
    int32_t lastCommonCue = -1;
    int32_t simulationsStarted = 0;

private:
    bool EventMode() const;
    int32_t PreSpinFrames() const;
};

}  // namespace mng_roulette
