// The game task: the visit at the table as one job (greeting, rounds of hidden simulation spin, table spin,
// betting, result and settlement, the continue question, farewell). The main task starts its job and waits
// for it to end.
#pragma once

#include <cstdint>

#include "src/minigame/11Roulette/roulette_picker.h"
#include "src/minigame/11Roulette/roulette_task.h"

namespace mng_billiard {
class CBilliardCSEScene;
class CBilliardInputBase;
}  // namespace mng_billiard

namespace mng_roulette {

class CRouletteTaskCamera;
class CRouletteTaskLayout;
class CRouletteTaskTalk;
class CRouletteTaskWheel;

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

// The winning-number choice of a round; forcedOutcome is the item's forced result, 0 for none. The game's
// own number picker answers it; a test may put a scripted choice in its place.
class IRouletteNumberSource {
public:
    virtual ~IRouletteNumberSource() = default;
    virtual int32_t Pick(int32_t forcedOutcome) = 0;
};

// The number picker as the game asks it: the forced outcome goes into the scene's option byte the picker
// reads (and clears), then the picker picks.
class CRoulettePickerNumbers final : public IRouletteNumberSource {
public:
    explicit CRoulettePickerNumbers(CRouletteNumberPicker& picker) : m_picker(picker) {}
    int32_t Pick(int32_t forcedOutcome) override;

private:
    CRouletteNumberPicker& m_picker;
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
    void BannerStart();
    void WaitBanner();
    void WaitBall();
    void FollowBall();
    void WaitFollow();
    void FollowMore();
    // Both camera poses round the winning pocket, from the table wheel as it stands.
    void SetFollowPoses();
    void ShowResult();
    void WaitResultMark();
    void ReportResult();
    void Settle();
    void WaitResultDisplay();
    void Voice();
    void WaitClose();
    void Decide();
    void AskContinue();
    void WaitAnswer();
    void AfterAnswer();
    void Farewell();
    void PlayFarewell();
    void WaitFarewell();

    CRouletteTaskCamera* camera = nullptr;
    CRouletteTaskLayout* board = nullptr;
    // The visible wheel and ball, and the hidden wheel that learns where the ball will come to rest.
    CRouletteTaskWheel* tableWheel = nullptr;
    CRouletteTaskWheel* simulationWheel = nullptr;
    CRouletteTaskTalk* talk = nullptr;
    CRouletteNumberPicker picker;
    CRoulettePickerNumbers pickerNumbers{picker};
    // Where the round's winning number comes from: the picker.
    IRouletteNumberSource* numbers = &pickerNumbers;
    int32_t nextSeed = 0;
    int32_t referencePocket = 0;
    uint8_t resultFlags = 0;  // bit 0 won, bit 1 lost
    // The win or lose display that plays, or none.
    mng_billiard::CBilliardCSEScene* resultDisplay = nullptr;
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
    // The ball-follow camera move: frames run of its length.
    int32_t followTimer = 0;
    int32_t followLength = 0;
    // The input that closes the round's report; null: the scene's pad.
    mng_billiard::CBilliardInputBase* input = nullptr;

private:
    bool EventMode() const;
    int32_t PreSpinFrames() const;
    // The board's system message is typing or waiting for the player.
    bool IsMessageBusy() const;
    // The bet bar, the bet frame and the number history together.
    void ShowCounters(bool shown);
    // A wheel that is not running its spin any more: its ball has come to rest.
    static bool IsSettled(const CRouletteTaskWheel* wheel);
};

}  // namespace mng_roulette
