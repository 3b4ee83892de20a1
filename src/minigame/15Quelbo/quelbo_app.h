// The quiz match: one object that runs the whole visit at the quiz machine, from loading through the
// title, up to three rounds of ten questions and the final result, to the request that ends the minigame.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_loader.h"
#include "src/minigame/15Quelbo/quelbo_quiz.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

class CSIXAXISListener;
class IStagePartMesh;
struct PadButtonState;

namespace mng_quelbo {

class CContestantSet;
class CPlayerBase;
class CQuestionSequenceBase;
class CQuelbo2D;
class CMainTitle2D;
class CQuizTennaiVsRound2D;
class CStoreFightingRoundEnd2D;
class CTotalResult2D;
class CQuelboCamera;
class CFileEffectDef;
}  // namespace mng_quelbo

struct ColorCorrectParams;

namespace mng_quelbo {

using EQUIZ_KIND = int32_t;

constexpr int32_t kQuizRounds = 3;
constexpr int32_t kQuizQuestionsPerRound = 10;
constexpr int32_t kQuizTarget = 40;
constexpr int32_t kQuizRoundWinsToEnd = 2;
constexpr int32_t kResultWon0 = 0, kResultWon1 = 1, kResultDraw = 2, kResultNotPlayed = 3;
constexpr EQUIZ_KIND kQuizKindCandidates[6] = {0, 7, 9, 1, 6, 11};
constexpr int32_t kTwoPlayerFlag = 624;
constexpr int32_t kVenueFlag = 418;
constexpr int32_t kRoundPlayedFlag = 956;
constexpr int32_t kTwoPlayerRoundFlag = 971;
constexpr int32_t kExtraPackTrophy = 33;
constexpr int32_t kQuizRecordSection = 30;
constexpr uint32_t kQuizSheets[5] = {858, 862, 607, 611, 612};
constexpr int32_t kFinalPressLockFrames = 180;
constexpr const char* kTitleBgm = "data/sound/stream/minig_a_bgm_q2_main_theme.adx";
constexpr const char* kRoundBgm = "data/sound/stream/minig_a_BGM_VS_BGM02.adx";
constexpr const char* kQuestionBgm = "data/sound/stream/minig_a_bgm_song08.adx";
constexpr const char* kFinalBgm = "data/sound/stream/minig_a_BGM_song02.adx";

// The camera's shots, as the flow asks for them.
enum EQuelboShot : int32_t { kShotRoundStart, kShotQuestionPhase, kShotQuestion, kShotRoundResult, kShotFinal };

struct SRoundRecord {
    EQUIZ_KIND Kind = -1;
    int32_t Result = kResultNotPlayed;
};

class CQuelboApp {
public:
    // Three kinds drawn without repetition from the candidates (the first four in the two-player game).
    class CRandomQuizKind : public CListingRandom<EQUIZ_KIND> {
    public:
        explicit CRandomQuizKind(bool twoPlayer);
    };

    CQuelboApp();
    ~CQuelboApp();
    CQuelboApp(const CQuelboApp&) = delete;
    CQuelboApp& operator=(const CQuelboApp&) = delete;

    void Update();
    void Draw3D();
    void Draw2D();

    int32_t GetCpuLevel(int32_t genre, int32_t difficulty) const;
    // The input state of contestant i's pad (null while its listener is missing or detached).
    PadButtonState* GetPadState(int32_t i);
    CPlayerBase* GetPlayer(int32_t i) const { return Players[i & 1]; }
    static int32_t OtherPlayer(int32_t i) { return 1 - (i & 1); }
    static bool IsExtraPackUnlocked();
    // In the two-player game: whether player i's pad may open the pause screens.
    void SetPadPause(int32_t i, int32_t value);
    void SetPadsPause(int32_t value);
    bool IsBgmPlaying() const;
    void RestoreBgmVolume();
    // The darkened backdrop behind the round result.
    void StartBackdropEffect();
    void StopBackdropEffect();
    void StopBgm(float seconds);
    void PlayBgm(const char* path);
    // The contestant's score, 0 without a contestant.
    int32_t ScoreOf(int32_t i) const;

    // ---- the match flow
    void StepLoadEffects();
    void StepLoadSounds();
    void StepCreateWorld();
    void CreateCamera();
    void StepWaitScreens();
    void StepWaitTitle();
    void StepTitle();
    void StepTitleWait();
    void StepTitleClose();
    void StepRoundStart();
    void StepRoundSequence();
    void StepRoundQuestions();
    void StepRoundIntro();
    void StepRoundIntroWait();
    void StepRoundIntroClose();
    void StepQuestionsBgm();
    void StepQuestionsOpen();
    void StepAnnounceTarget();
    void StepFight();
    void StepFightHandOn();
    void StepFightHandOnLast();
    void StepNextQuestion();
    void StepQuestionShow();
    void StepQuestionBegin();
    void StepQuestionWait();
    void StepRoundOver();
    void StepRoundEndClose();
    void StepRoundResult();
    void StepRoundResultEffect();
    void StepRoundResultFade();
    void StepRoundResultWait();
    void StepRoundFinish();
    void StepFinalResult();
    void StepFinalResultOpen();
    void StepFinalJingle();
    void StepFinalJingleWait();
    void StepFinalResultWait();
    void StepFinalResultClose();
    void StepFinalResultStop();
    void StepLeave();
    void StepLeaveDone();
    void DrawBooths();
    void DrawScreens();

    CStepMachine<CQuelboApp> Steps;
    CStepMachine<CQuelboApp> Draw3DSteps;
    CStepMachine<CQuelboApp> Draw2DSteps;
    CSIXAXISListener* Pads[2] = {};
    CContestantSet* Contestants = nullptr;
    CPlayerBase* Players[2] = {};
    CQuizLoader* Loader = nullptr;
    uint32_t CameraId = 0;                // the camera's id with the camera manager
    int32_t CameraAdded = 0;              // 1 once the camera manager holds the camera
    IStagePartMesh* BoothMesh = nullptr;  // the stage's booth model, drawn once per contestant; not owned
    uint32_t JingleSound = 0xFFFFFFFFu;
    uint32_t Bgm = 0xFFFFFFFFu;
    int32_t FinalWinner = kResultDraw;
    SRoundRecord Rounds[kQuizRounds];
    int32_t Wins[2] = {};
    int32_t RoundScores[2][kQuizRounds] = {};
    SQuizIndexEntry* IndexEntries = nullptr;
    CQuizQuestion* Questions = nullptr;
    CQuestionSequenceBase* Sequence = nullptr;
    CMainTitle2D* TitleScreen = nullptr;
    CQuizTennaiVsRound2D* RoundScreen = nullptr;
    CStoreFightingRoundEnd2D* RoundEndScreen = nullptr;
    CTotalResult2D* TotalResultScreen = nullptr;
    ColorCorrectParams* BackdropParams = nullptr;
    int32_t BackdropEffect = -1;
    EQUIZ_KIND Kind = 0;
    int32_t Protagonist = 0;
    int32_t StageArea = 0;
    int32_t Countdown = 0;
    float TimeLeft = 0.0f;
    int32_t Round = 0;
    int32_t Target = 0;
    int32_t PointsRight = 0;
    int32_t PointsWrong = 0;
    int32_t QuestionNo = 0;
    float Slide = 0.0f;
    uint8_t Reached[2] = {};
    uint8_t Ready = 0;
    uint8_t TimerRunning = 0;
    uint8_t Sliding = 0;
    uint8_t TwoPlayer = 0;
    uint8_t ExtraPack = 0;
    uint32_t StrongGenres = 0;
    uint32_t WeakGenres = 0;
    // Owned objects that could not be made, reported once each.
    uint32_t MissingReported = 0;
    // Booths drawn since the match began (one per contestant and 3-D pass).
    uint32_t BoothDraws = 0;

private:
    // A waiting pad (pad 0, in the two-player game also pad 1) made its decide press this frame.
    bool WaitingPadDecides() const;
    bool PadDecides(int32_t i) const;
    // False, reported once, when an owned object the step needs is missing: the step then polls.
    bool Have(const void* object, uint32_t bit, const char* what);
    bool WorldComplete();
    void PlaceAtBooths();
    void AdvanceSlide();
    void CreateLoader();
    void ChooseStageArea();
    void FillNamePlates();
    void PlayCue(uint32_t cue);
};

// The quiz's global slots: the running match, its root screen, camera and effect definitions.
extern CQuelboApp* g_pQuelboApp;
extern CQuelbo2D* g_pQuelbo2D;
extern CQuelboCamera* g_pQuelboCamera;
extern CFileEffectDef* g_pQuelboEffectDef;

// Contestant i (0 or 1) of the running match; null when no match runs.
inline CPlayerBase* QuizPlayer(int32_t i) { return g_pQuelboApp != nullptr ? g_pQuelboApp->GetPlayer(i) : nullptr; }

// Frames of a duration at the action manager's rate (60 when there is no manager).
int32_t QuelboFrames(float seconds);

}  // namespace mng_quelbo
