// The match of the table-tennis game: score, serves, the rally state machine, heat shots, point and game
// ends and the end of the match or of the ranking run; and the game object that loads, opens and runs it.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_slow_motion.h"
#include "src/minigame/18BattingCenter/mg_camera_base.h"
#include "src/minigame/29TableTennis/tt_ball.h"
#include "src/minigame/29TableTennis/tt_court.h"
#include "src/minigame/29TableTennis/tt_hud.h"
#include "src/minigame/29TableTennis/tt_player.h"
#include "src/minigame/29TableTennis/tt_sound.h"

class MGBattingPad;
class MGTTennisCamRally;

struct TTennisHeatShotRow {
    int32_t archive;
    const char* name;
    int32_t kind;
    float switchFrame;
};
constexpr int32_t kTTennisHeatEndRow = 11;
const TTennisHeatShotRow& GetTTennisHeatShotRow(int32_t row);

enum : uint32_t {
    kTTennisDeuce = 0x1,
    kTTennisRallyRunning = 0x2,
    kTTennisScorePending = 0x4,
    kTTennisViewOffered = 0x8,
    kTTennisFadePending = 0x10,
    kTTennisSwitchPending = 0x20,
};
constexpr int32_t kTTennisMatchNoRequest = 40;
constexpr int32_t kTTennisGameNoRequest = 15;
// Play and win counters (one per level) in the saved game data.
constexpr uint32_t kTTennisPlayCounterOffset = 79500;
constexpr uint32_t kTTennisWinCounterOffset = 79512;
constexpr int32_t kTTennisRankingRecord = 15;

struct MGTTennisFader {
    MGTTennisFader();
    ~MGTTennisFader();
    MGTTennisFader(const MGTTennisFader&) = delete;
    MGTTennisFader& operator=(const MGTTennisFader&) = delete;
    void Update();
    void Start(int32_t clear, float n) {
        toClear = clear;
        frames = n;
    }
    bool Covered() const { return toClear == 0 && level >= 1.0f; }
    // A black quad over the whole image, as opaque as the level (nothing at 0).
    void Draw() const;
    int32_t toClear = 1;
    float frames = 0.0f;
    float level = 0.0f;
};

class MGTTennisMatch {
public:
    MGTTennisMatch();
    ~MGTTennisMatch();
    MGTTennisMatch(const MGTTennisMatch&) = delete;
    MGTTennisMatch& operator=(const MGTTennisMatch&) = delete;

    void Frame();
    bool IsRankingGame() const;
    bool IsViewSwitchPressed() const { return (flags & kTTennisRallyRunning) != 0 && g_TTennisInput.viewHeld; }
    bool IsViewSwitchReleased() const { return !IsViewSwitchPressed(); }
    void OfferViewSwitch() {
        flags |= kTTennisViewOffered;
        if (buttonInfo != nullptr) buttonInfo->prompt = 1;
    }
    void WithdrawViewSwitch() {
        flags &= ~kTTennisViewOffered;
        if (buttonInfo != nullptr) buttonInfo->prompt = 0;
    }
    void ShowButtons(bool on) {
        if (buttonInfo != nullptr) buttonInfo->shown = on ? 1u : 0u;
    }
    void GetLeader(int32_t* leader, int32_t* trailer) const;
    void GetLastPointSides(int32_t* winner, int32_t* loser) const;
    void HideActiveRacketFlags();
    void ShowActiveRacketFlags();
    int32_t GameWinner() const;
    // After a point: the next state (12 another point, 31 the game is over, 35 the ranking run is over),
    // handing the serve over as the rules say.
    int32_t Decision();
    // The point of a rally the striker lost or won by the ball (result 2 or 3).
    void PointFromMiss();

    int32_t state = 0;
    int32_t request = kTTennisMatchNoRequest;
    uint32_t timer = 0;
    uint32_t flags = 0;
    uint32_t focusPlayer = 0;
    uint32_t pointWinner = 0;
    uint32_t gamesStarted = 0;
    uint32_t gamesWon[2] = {0, 0};
    uint32_t server = 0;
    uint32_t serveCount = 0;
    uint32_t striker = 0;
    uint32_t hits = 0;
    uint32_t pointsPlayed = 0;
    uint32_t points[2] = {0, 0};
    uint32_t rallyTotal = 0;
    MGTTennisHumanPlayer* players[2] = {nullptr, nullptr};
    MGTTennisCamRally* rallyCamera = nullptr;
    MGBattingCamBase* viewCamera = nullptr;
    MGBattingCamBase* eventCamera = nullptr;
    uint32_t heatShotsWon = 0;
    uint32_t heatSuccess = 0;
    int32_t hitterRow = kTTennisHeatEndRow;
    int32_t reactionRow = kTTennisHeatEndRow;
    int32_t rallyCountShown = 0;
    MGTTennisInfoPoint* pointInfo = nullptr;
    MGTTennisInfoButton* buttonInfo = nullptr;
    MGTTennisInfoRankingPoint* rankingInfo = nullptr;
    int32_t lastStrikerResult = 0;
    int32_t trophyUnlocked = 0;

private:
    bool Run(int32_t s);
    void Go(int32_t next) { request = next; }
    void SetEventCamera(MGBattingCamBase* camera);
    void Voices(int32_t a, int32_t x, int32_t b, int32_t y);
    void Fade(int32_t clear, float n);
    bool PointStart();
    void HeatShot();
    bool HitterHeatAction();
    bool HitterRunning();
    bool Reaction();
    bool ReactionRunning();
    void ScoreDisplay(bool reaction);
    void PointReactions();
    void MatchEnd();
    void RankingEnd();
    void SwitchStriker();
    void HideRallyCount();
    void ShowScore();
    void HidePointInfo() {
        if (pointInfo != nullptr) pointInfo->Hide();
    }
    void FirstPersonView();
    bool ConfirmPressed() const { return g_TTennisInput.confirmPressed; }
    float motionLength_ = 0.0f;
};

class CCSEObjAll;
class CHumanDraw;
class WaterMapRender;

class MGTTennisLoader {
public:
    MGTTennisLoader();
    ~MGTTennisLoader();
    MGTTennisLoader(const MGTTennisLoader&) = delete;
    MGTTennisLoader& operator=(const MGTTennisLoader&) = delete;
    // Polled until everything is in.
    bool Load();
    // Also sets up the layouts once they have loaded.
    bool IsReady();
    // Bit 0 the main layout set up, bit 1 the ranking layout.
    uint32_t ready = 0;
    // The serve gauge's liquid fill; its map id, -1 while there is none or it has not drawn yet.
    WaterMapRender* waterMap = nullptr;
    int32_t GetWaterMapId() const;
    CCSEObjAll* mainLayout = nullptr;
    CCSEObjAll* rankingLayout = nullptr;
    // Entity ids of the two held items spawned for the game (0 the ball's mesh, 1 the racket).
    static constexpr uint32_t kNoItem = 0xFFFFFFFFu;
    uint32_t items[2] = {kNoItem, kNoItem};
    // The players' models, loaded ahead: 0-2 the protagonist's, 3-5 the opponent's.
    CHumanDraw* draws[6] = {};
    int32_t motionSetsRequested = 0;
    // The lookup keys of the two held items: the ball's mesh and the racket.
    uint8_t itemKeys[2][16] = {};
    // The mesh of held item i (0 the ball, 1 the racket); null until its kind is in.
    CMesh* GetItemMesh(int32_t i) const;
    // The sheets the two characters and the mode need (bits of the character masks).
    uint32_t NeededSheets() const;
    // How a sheet is asked for (true once it is in or on its way) and given back; the sound system's by
    // default.
    static bool (*loadSheet)(uint32_t sheet);
    static void (*releaseSheet)(uint32_t sheet);
    // Sheets asked for successfully, in the order asked.
    uint32_t loadedSheets[32] = {};
    uint32_t loadedCount = 0;

private:
    bool LoadSheets();
    bool loaded_ = false;
};

class MGTTennisGame {
public:
    MGTTennisGame();
    ~MGTTennisGame();
    MGTTennisGame(const MGTTennisGame&) = delete;
    MGTTennisGame& operator=(const MGTTennisGame&) = delete;

    void Update(float dt);
    void Hold(int32_t frames);
    static float Step();

    int32_t state = 0;
    int32_t request = kTTennisGameNoRequest;
    int32_t drawEnabled = 0;
    int32_t requestDepth = 0;
    int32_t holding = 0;
    int32_t holdFrames = 0;
    MGBattingPad* pad = nullptr;
    MGTTennisMatch* match = nullptr;
    MGTTennisLoader loader;
    MGTTennisHumanSet humans;
    MGTTennisBallList balls;
    MGCameraHistory cameraHistory;
    MGBattingSlowMotion slowMotion;
    MGTTennisSound sound;
    MGTTennisSettings settings;
    MGTTennisInfoList infos;
    MGTTennisFader fader;
    // A pad is made for the game unless a test gives its input itself.
    bool (*padSource)() = nullptr;

private:
    bool Run(int32_t s);
    void ReadInput();
};

// Drawing flag and hold request around a heat action.
// The frame of the running heat action (rounded to whole frames while the manager counts them; the
// largest float without a manager), its end frame, and the world hold a heat shot starts with.
float GetTTennisHeatActionFrame();
float GetTTennisHeatActionEndFrame();
void HoldTTennisGameForHeatAction();
void BeginTTennisIntroHeatAction();
void EndTTennisIntroHeatAction();
