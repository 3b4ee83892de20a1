// CBilliardScene: everything one visit to the billiards hall holds (task list and window sets, inputs,
// data files, the table manager, the random generator and the match settings), reached by every billiards
// task through the current-scene pointer. The billiards action creates it and destroys it.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_draw_layers.h"
#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_match_settings.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/mission/mt_random.h"
#include "src/ptc/ptc_instance.h"

class CCameraBase;
class CMesh;
class Human;
class IStagePartMesh;
class reactive_object;

namespace mng_billiard {

class CBilliardSceneEntities;

// The table model of a table kind (0 the pocket table, 1 the carom table) and the two story flags that
// tell the hall which table stands.
class CBilliardTableManager {
public:
    CBilliardTableManager() { SetTable(0); }
    virtual ~CBilliardTableManager() { delete m_model; }
    CBilliardTableManager(const CBilliardTableManager&) = delete;
    CBilliardTableManager& operator=(const CBilliardTableManager&) = delete;
    // Deletes the model and builds the one of the kind asked.
    void SetTable(int32_t kind);
    int32_t GetTableKind() const { return m_model != nullptr ? m_model->tableType : m_kind; }
    const CBilliardModel* GetModel() const { return m_model; }

    CBilliardModel* m_model = nullptr;
    int32_t m_kind = 0;
};

// The cue sheets of the four free-play opponents, held for the whole visit in free play.
class CFreeModeCuesheetManager {
public:
    CFreeModeCuesheetManager();
    virtual ~CFreeModeCuesheetManager();
    bool IsLoaded() const;
    // The sheets held, first sheets before second sheets; 0 entries skipped.
    static int32_t ListSheets(uint32_t* out, int32_t capacity);
};

// The models of the hall's two figures: the protagonist and the opponent's hostess (the first hostess for an
// opponent who is none); in two-player play the models of player slots 0 and 1.
void BilliardFigureModels(int32_t opponent, bool twoPlayers, const char* out[2]);

// The voice set of opponent id 0-19 (0 outside), and the two cue sheets of a voice set (0 none).
int32_t BilliardVoiceSetOfOpponent(int32_t opponent);
uint32_t BilliardVoiceSheet(int32_t voiceSet, int32_t which);

}  // namespace mng_billiard

constexpr int32_t kBilliardRuleSets = 4;

// The statistics of a player: of one game in the match, and running since the per-game block was cleared.
struct BilliardPlayerStats {
    uint32_t wins = 0;  // versus games
    uint32_t breakAces = 0;
    uint32_t runOuts = 0;
    uint32_t shots = 0;
    uint32_t fouls = 0;
    uint32_t scoringShots = 0;
    uint32_t ballsPocketed = 0;
    uint32_t techniqueCombination = 0;
    uint32_t techniqueKiss = 0;
    uint32_t techniqueCarom = 0;
    uint32_t currentRun = 0;
    uint32_t bestRun = 0;
};

// Scene flags.
constexpr uint8_t kBilliardSceneTalkModePushed = 0x1;  // a pre-game scene pushed a game mode to pop
constexpr uint8_t kBilliardSceneFirstVisit = 0x4;

constexpr int32_t kBilliardSceneClearedFlag = 427;
constexpr const char* kBilliardPocketTableFlag = "STID_MG_BILLIARD_BAR_SCN000";
constexpr const char* kBilliardCaromTableFlag = "STID_MG_BILLIARD_BAR_SCN001";
constexpr uint32_t kBilliardParticleA = 112340004u;
constexpr uint32_t kBilliardParticleB = 112340007u;
constexpr int32_t kBilliardMotionArchive = 13;
// The hall's figures: the model of the protagonist, their body height, and the pose they stand in.
constexpr const char* kBilliardPlayerModel = "PLAYER_AUTH";
constexpr const char* kBilliardCameraName = "CBilliardCamera";
constexpr uint16_t kBilliardFigureHeight = 185;
constexpr int32_t kBilliardFigurePose = 3228;
// The cue prop a posing figure holds.
constexpr const char* kBilliardPropModel = "ACYAM7003";
constexpr uint32_t kBilliardPropFlags = 0x400;

class CBilliardScene {
public:
    explicit CBilliardScene(int32_t opponent);
    ~CBilliardScene();
    CBilliardScene(const CBilliardScene&) = delete;
    CBilliardScene& operator=(const CBilliardScene&) = delete;

    // Every screen project, sound set, data file and the motion archive have finished loading (the tutorial
    // inputs are not waited for).
    bool IsLoaded() const;
    // Changes the opponent (and its voice); load 0 binds the new voice's cue table at once.
    void SetOpponent(int32_t opponent, int32_t load);
    // Binds the rivals' cue tables and creates the two figures of the visit (player 0's, then the
    // opponent's), hidden at the origin in their standing pose; figures of an earlier game go first.
    void CreateHumans();
    // Deletes the two figures.
    void DeleteHumans();
    // The cue prop of the hall (null when the arms system could not make it or it is gone).
    reactive_object* GetProp() const;
    void ShowProp(bool shown) const;
    // The draw-layer counts of the table entities (argument k: k + 1 layers).
    void SetBallLayerCounts(uint8_t k);
    void SetCueLayerCounts(uint8_t k);
    void SetEntityLayerCounts(uint8_t k);
    void ResetEntityLayerCounts();

    int32_t m_opponent;
    Human* m_humans[2] = {};  // owned: player 0's figure and the opponent's
    uint32_t m_propId = 0;    // the entity id of the cue prop, 0 none
    uint8_t m_sceneFlags = 0;
    // The developer's debug view: the aimed cue drawn as a capsule and the balls as their debug models.
    uint8_t m_debugMode = 0;
    int32_t m_ambientStream = -1;
    CFileBilliardCpu* m_cpuFile = nullptr;
    CFileBilliardSETable* m_seTable = nullptr;
    CFileBilliardInput* m_tutorialInputs[2] = {};
    CBilliardWindowSet* m_windowSets[3] = {};  // the message channel, then the table's two help windows
    CBilliardTaskList* m_tasks = nullptr;
    mng_billiard::CBilliardInputPad* m_pads[2] = {};
    mng_billiard::CBilliardInputNull* m_nullInput = nullptr;
    mng_billiard::CBilliardInput* m_recordedInput = nullptr;
    mng_billiard::CBilliardTableManager* m_tableManager = nullptr;
    mng_billiard::CBilliardCSEProject* m_projects[mng_billiard::kBilliardProjectCount] = {};
    mng_billiard::CBilliardCSEManager* m_screens = nullptr;
    mng_billiard::CBilliardSceneEntities* m_entities = nullptr;
    // The pocket-choice mark and the part view the marker entity draws it through (both owned).
    CMesh* m_pocketChoiceModel = nullptr;
    IStagePartMesh* m_pocketChoiceView = nullptr;
    mng_billiard::CBilliardSoundSets* m_sounds = nullptr;
    mng_billiard::CFreeModeCuesheetManager* m_freeModeSheets = nullptr;
    // The geometries of the table entities, filled by the entities when they are built.
    mng_billiard::BilliardEntityGeometries m_entityGeometries;
    mng_billiard::CBilliardCamera* m_camera = nullptr;
    int32_t m_cameraId = -1;  // -1: not registered, the scene deletes the camera itself
    PtcLink m_particles[2];
    CMtRandom m_random;
    BilliardMatchSettings m_matchSettings;
    int32_t lagCount = 0;
    int32_t lastWinner = 0;
    BilliardPlayerStats visitStats[2];
};

// The scene of the running visit; null outside one.
CBilliardScene* GetCurrentBilliardScene();
