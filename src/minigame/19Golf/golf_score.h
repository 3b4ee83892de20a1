// The score of one golf game and its screens: the player's hole scores, the computer golfers' simulated
// rounds and the standings, the nearest-pin shots, the longest distances, and the score screens run as a
// pair of member-function pointers (the input state and the screen).
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;

namespace mng_golf {

class CGolfManager;
struct GolfScoreView;
struct GolfScreenRequest;

constexpr int32_t kGolfPlayerNameBytes = 260;
constexpr int32_t kGolfStandingCount = 9;
constexpr int32_t kGolfComputerGolfers = 8;
constexpr int32_t kGolfScoreLayoutObjects = 21;
constexpr int32_t kGolfResultLayoutObjects = 3;
constexpr int32_t kGolfNoShot = 100;
constexpr uint32_t kGolfNearestPinShots = 10;

// One row of the standings: ranks 1-9 (0 before the first ranking), totals against par.
struct GolfStanding {
    int32_t rank = 0;
    int32_t previousRank = 0;
    int32_t total = 0;
    int32_t lastHoleScore = 0;
};

// The percentages of the scores +3 down to -3 against par of computer entry 1-8 on table row 0-8.
const int32_t* GolfComputerGolferRow(int32_t entry, int32_t row);

class CGolfScore final : public CGolfBase {
public:
    using Handler = void (CGolfScore::*)();
    static constexpr uint32_t kGolfNearestPinShots = mng_golf::kGolfNearestPinShots;

    // The screens and input states of one game mode; null where the mode has none.
    struct ModeScreens {
        Handler cardView;
        Handler holeView;
        Handler betweenHoles;
        Handler afterFinal;
        Handler resultEntry;
        Handler resultScreen;
    };
    static ModeScreens ScreensOf(int32_t mode);

    explicit CGolfScore(CSIXAXISListener* listener);
    ~CGolfScore() override;
    CGolfScore(const CGolfScore&) = delete;
    CGolfScore& operator=(const CGolfScore&) = delete;

    // Nothing runs until the score layout is built and the extra arrows and badges are made.
    void Draw() override;
    void Update() override;
    void HideAll();
    void ResetAll();

    // ---- the record
    void RecordHole(int32_t hole, int32_t score, int32_t mode);
    void RecordMatchHole(int32_t hole, int32_t playerScore, int32_t opponentScore);
    void RecordShot(int32_t index, float distance);
    static int32_t GetShotPoints(float distance);
    int32_t GetChallengeTotal() const { return ChallengeTotalOf(m_lastShot, m_holeScore); }
    // 0 while no shot is recorded (the last shot 50 or more), else the sum of the ten point words.
    static int32_t ChallengeTotalOf(int32_t lastShot, const int32_t (&points)[10]);
    void UpdateLongestDrive(float d) { m_longestDrive = d > m_longestDrive ? d : m_longestDrive; }
    void UpdateLongestPutt(float d) { m_longestPutt = d > m_longestPutt ? d : m_longestPutt; }
    void UpdateLongestChipIn(float d) { m_longestChipIn = d > m_longestChipIn ? d : m_longestChipIn; }
    // Copies at most 259 characters; a longer name is cut.
    void SetPlayerName(const char* name);
    void SimulateOpponentHoles();
    void UpdateRanks();
    int32_t PlayerRank() const { return m_standings[0].rank; }
    int32_t OpponentRank() const { return m_standings[1].rank; }
    int32_t GetScoreTotal() const { return m_standings[0].total; }
    int32_t GetHoleEntryA(int32_t hole) const { return hole >= 0 && hole < 10 ? m_holeScore[hole] : 0; }
    int32_t GetHoleEntryB(int32_t hole) const { return hole >= 0 && hole < 10 ? m_opponentHoleScore[hole] : 0; }

    // ---- what the manager installs
    // The mode's between-holes state over its card view (start: the nearest pin's card view too).
    void ShowModeCard(int32_t mode, bool gameStart);
    // After a hole: the mode's view after a hole, with its after-final state when the game is over.
    void ShowHoleView(int32_t mode, bool last);
    void ShowCardView(int32_t mode);
    // The after-final and result states and entries: the game is over for the screens.
    bool IsGameOver() const;

    // ---- input states
    void UpdateInPlayCard();
    void UpdateCompetitionCard();
    void UpdateDoublesCard();
    void UpdateVersusCard();
    void UpdateTwoPlayerCard();
    void UpdateCompetitionFinal();
    void UpdateDoublesFinal();
    void UpdateVersusFinal();
    void UpdateTwoPlayerFinal();
    void EnterCompetitionResult();
    void EnterDoublesResult();
    void EnterVersusResult();
    void EnterTwoPlayerResult();
    void UpdateResult();
    // The nearest-pin result's count-up, a step a frame while the frame counter is below 1000.
    void StepChallengeCountUp();

    // ---- screens
    void DrawCompetitionCard();
    void DrawDoublesCard();
    void DrawStandings();
    void DrawCompetitionResult();
    void DrawDoublesResult();
    void DrawVersusCard();
    void DrawVersusHole();
    void DrawVersusResult();
    void DrawTwoPlayerCard();
    void DrawTwoPlayerHole();
    void DrawTwoPlayerResult();
    void DrawChallengeCard();
    void DrawChallengeResult();

    // ---- shared by the screens
    // Entries 1-6 of the button-prompt bar by bit (1 << entry).
    void DrawPromptBar(uint32_t entries);
    // The card views' prompt entries: 2 from the in-round menu, else 3 with 5 or 4.
    uint32_t CardPromptEntries() const;
    uint32_t HolePromptEntries() const;
    // A match or nearest-pin screen drawn from the score record, with the prompt entries it asks for and, on a
    // view after a hole, the hole panel of the hole it names.
    using MatchScreen = GolfScreenRequest (*)(const GolfScoreView&);
    void DrawMatchScreen(MatchScreen screen, bool holeView);
    // The backdrop and hole panel (objects 0 and 4) for a hole.
    void DrawHolePanel(int32_t hole);
    // The layout exists and is built: hides everything and answers true.
    bool BeginScreen();
    CSEObj* ShowObj(int32_t n);
    CSEObj* ShowResultObj(int32_t n);
    // A text centred at the node's place plus the offset, at the draw order 32768.
    void PrintAtNode(CSEObj* obj, uint32_t node, float dx, float dy, const char* text);
    const char* EntryName(int32_t entry) const;
    void SwapViews(Handler cardView, Handler holeView);
    bool ConfirmPressed(CSIXAXISListener* listener) const;
    bool SquarePressed(CSIXAXISListener* listener) const;
    CSIXAXISListener* SecondListener() const;
    // The between-holes and after-final steps, shared by the four modes.
    void StepBetweenHoles(Handler cardView, Handler holeView, bool bothPads);
    bool StepAfterFinal(Handler cardView, Handler holeView, Handler resultEntry, bool bothPads);
    void StepResultEntry(Handler resultScreen, bool placing);

    Handler m_updateHandler = &CGolfScore::UpdateInPlayCard;
    Handler m_drawHandler = &CGolfScore::DrawCompetitionCard;
    CGolfManager* m_manager = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    int32_t m_holeScore[10] = {};
    int32_t m_opponentHoleScore[10] = {};
    float m_shotDistance[10] = {};
    int32_t m_lastHole = 0;
    int32_t m_lastShot = kGolfNoShot;
    GolfStanding m_standings[kGolfStandingCount];
    CCSEObjAll* m_layout = nullptr;
    CCSEObjAll* m_resultLayout = nullptr;
    int32_t m_gradeAnimState = 0;
    uint32_t m_frameCount = 0;
    uint32_t m_displayedPoints = 0;
    int32_t m_prizeItems[6] = {842, 83, 682, 680, 681, 11};
    int32_t m_opponentIndex = 0;
    float m_longestDrive = -1.0f;
    float m_longestPutt = -1.0f;
    float m_longestChipIn = -1.0f;
    char m_playerName[kGolfPlayerNameBytes] = {};
    int32_t m_mode = 0;
    int32_t m_setUpDone = 0;
    CSEObj* m_rankArrows[9] = {};
    CSEObj* m_recordBadges[4] = {};
};

}  // namespace mng_golf
