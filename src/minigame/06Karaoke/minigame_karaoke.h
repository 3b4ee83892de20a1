// The karaoke minigame (action id 256): the action, its prompt draw node, and the one game object that owns
// the chart, the streams, the singers and every karaoke screen. The game runs a table of 22 states, each with
// an enter, update, exit and draw operation and a font face mode; a state changes only by writing the
// requested state, which takes effect at the next frame (one frame later again when the font mode must change
// first). While singing, the song clock is the backing stream's time in milliseconds.
#pragma once

#include <cstdint>

#include "src/minigame/06Karaoke/karaoke_chart.h"
#include "src/minigame/06Karaoke/karaoke_cse.h"
#include "src/minigame/06Karaoke/karaoke_singer.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/minigame_base.h"
#include "src/otl/trackable.h"
#include "src/scene/draw_node.h"

class CCSEObjAll;
class reactive_object;
class CCCC;
class CFileArchive;
class CFileTexture;
class CSIXAXISListener;

constexpr int32_t kKaraokeActionId = 256;
// The select button's bit among the pad's buttons (beside start's).
constexpr uint32_t kKaraokeSelectButton = 0x200;

class CActionStage;

namespace mng_karaoke {

struct KaraokeMenuInput;

class KaraokeCSEWindow;
class KaraokeCSEMusicSelect;
class KaraokeCSEJudgeStage;
class KaraokeCSEResult;
class KaraokeCSERanking;
class KaraokeCSERequestRanking;
class KaraokeCSEFlashBack;
struct KaraokeFader;

enum eKaraokeState : int32_t {
    eKaraokeSetup = 0,
    eKaraokeDeveloperSelect = 1,
    eKaraokePlaceSingers = 2,
    eKaraokeIntroduction = 3,
    eKaraokeMainMenu = 4,
    eKaraokeMenuTalk = 5,
    eKaraokeRequestRanking = 6,
    eKaraokeFlashBack = 7,
    eKaraokeFlashBackPlay = 8,
    eKaraokeSongSelect = 9,
    eKaraokeSongTalk = 10,
    eKaraokeSongPrepare = 11,
    eKaraokeSongLoad = 12,
    eKaraokeSinging = 13,
    eKaraokeScoring = 14,
    eKaraokeResult = 15,
    eKaraokeRanking = 16,
    eKaraokeAfterTalk = 17,
    eKaraokeAfterTalkDuet = 18,
    eKaraokeLeave = 19,
    eKaraokeExit = 20,
    eKaraokeFinished = 21,
    eKaraokeStateCount = 22,
};

constexpr int32_t kKaraokeDuetSong = 8;
constexpr uint32_t kKaraokePlayerModel = 0x630035;
// The judging window in line units (the float 0x3CF8E38F).
constexpr float kKaraokeJudgeWindow = 0.030381946f;
constexpr int32_t kKaraokeFaceBits = 0xF;
constexpr float kKaraokeKindFactor[3] = {1.0f, 2.0f, 1.5f};
constexpr int32_t kKaraokeFailStopFrame = 120;
constexpr int32_t kKaraokeFailEndFrame = 300;
constexpr const char* kKaraokePlateTexture = "data/2d/picture/2d_jm_mg_karaoke01.dds";
constexpr const char* kKaraokePackFormat = "data/minigame/karaoke%s.par";
constexpr const char* kKaraokePackMount = "data/minigame/karaoke";
constexpr int32_t kKaraokeScoreTiers[5] = {900, 850, 750, 650, 0};
// The room's cue sheets, held for the whole visit; the game waits for the third before it places anyone.
constexpr uint32_t kKaraokeRoomSheets[4] = {3, 1458, 475, 151};
constexpr int32_t kKaraokeRoomSheetAwaited = 2;
constexpr int32_t kKaraokeMotionArchive = 14;
constexpr const char* kKaraokeAmbiencePath = "data/sound/stream/amb_game_karaoke.aix";

// Timed singer cue tables by song.
struct KaraokeSongTiming {
    float reactionFourMs;
    float reactionTwoMs;
    float playerSpeed;
    float partnerSpeed;
    int32_t artworkEndFrames;
};
extern const KaraokeSongTiming kKaraokeSongTimings[kKaraokeSongCount];

class MiniGameKaraoke;
using KaraokeStateOp = void (MiniGameKaraoke::*)();
struct KaraokeStateEntry {
    KaraokeStateOp enter;
    KaraokeStateOp update;
    KaraokeStateOp exit;
    KaraokeStateOp draw;
    int32_t fontMode;
};
extern const KaraokeStateEntry kKaraokeStates[eKaraokeStateCount];

class MiniGameKaraoke final : public KaraokeChartSink {
public:
    MiniGameKaraoke();
    ~MiniGameKaraoke() override;
    MiniGameKaraoke(const MiniGameKaraoke&) = delete;
    MiniGameKaraoke& operator=(const MiniGameKaraoke&) = delete;

    static MiniGameKaraoke* Instance();
    static void DeleteInstance(MiniGameKaraoke** game);

    // The action's update and 2-D draw.
    void FrameUpdate();
    void Draw2D();

    void SetMenuChoice(int32_t flag, int32_t value);
    static void SetHide2D(int32_t value);
    static bool IsHide2D();
    int32_t ScoreTier() const;
    // The performance index 0-22 of (context, song), 23 for none.
    static int32_t PerformanceIndex(int32_t context, int32_t song) { return KaraokePerformanceIndex(context, song); }
    // The display name of entry `index` of the name table (the screens pass the visit context; the raised
    // hostesses by the player's names for them).
    static void SingerDisplayName(int32_t index, char* out, size_t size) { KaraokeDisplayName(index, out, size); }
    uint32_t ContextForRecord(int32_t flag) const;

    // ---- chart
    void OnHeader(const KaraokeChartHeader& header) override;
    void OnSection(const KaraokeChartSection& section, int32_t nextPage, int32_t nextRow) override;
    void OnPageCount(int32_t pages) override { pageCount = pages; }
    void AddChartLine(const KaraokeChartSection& section, int32_t nextPage, int32_t nextRow);
    void ReleaseSong();

    // ---- song play, judging and scoring
    void PrepareScoring();
    void SingingEnter();
    void SingingUpdate();
    void SingingExit();
    void SingingDraw();
    // Draws the lyric pictures of the open lines into the 640 x 360 lyrics texture the room's screens show.
    void RenderLyricsTexture();
    bool FindCursor();
    bool JudgeTap(KaraokeLine* line, uint32_t index);
    bool JudgeMash(KaraokeLine* line, uint32_t index);
    bool JudgeLong(KaraokeLine* line, uint32_t index);
    void ApplyGrade(int32_t kind, int32_t grade);
    void CloseLine(int32_t page, int32_t row, bool notify);
    void UpdateZone();
    void NewCameraShot();
    // The judging of one frame (the notes of the current line, then an early hit on the next line).
    void JudgeFrame();
    // The grade a mash note reaches with its presses over its window.
    int32_t MashGrade(const KaraokeNote& note) const;
    // The spot performance's step of the song: the chance at the spot time, the heat action in step with the
    // song, and the fade back.
    void SpotStep();
    // The heat-action frame that matches the song clock past the spot time.
    float HActFrameFromSongTime(float spotTime);
    bool SpotZoneShown() const;
    // The screen-tint fader to white (1) or back (0).
    void FadeSpot(int32_t toWhite);
    // Ends a spot performance's heat action that still plays (a song ended from the pause prompt).
    void FinishSpotHeatAction();

    // ---- states whose screens come with the menus (their bodies are below the song step's)
    void SetupEnter();
    bool RoomReady();
    bool motionArchiveRequested = false;
    void SetupUpdate();
    void SetupExit();
    // The developer's context chooser: a row per context, moved with up and down, confirmed into the visit.
    void DeveloperSelectEnter();
    void DeveloperSelectUpdate();
    void DeveloperSelectStep(const KaraokeMenuInput& in);
    void DeveloperSelectDraw();
    int32_t developerRow = 0;
    // The story slots the chooser set, cleared again when the game goes.
    int32_t developerSlots[2] = {};
    int32_t developerSlotCount = 0;
    void PlaceSingersEnter();
    void PlaceSingersUpdate();
    void IntroductionUpdate();
    void SongLoadEnter();
    void SongLoadUpdate();
    void SongLoadDraw();
    // The exit of SongLoad: the scoring values, then the singers take their places for the song.
    void SongLoadExit();
    void SongPrepareUpdate();
    void ScoringEnter();
    void ScoringUpdate();
    void ScoringExit();
    // The talks after a song leave through a fade in once the fade out has ended.
    void AfterTalkExit();
    void AfterTalkDuetExit();
    void ResultEnter();
    void ResultUpdate();
    void ResultExit();
    void ResultDraw();
    void RankingEnter();
    void RankingUpdate();
    void RankingExit();
    void RankingDraw();
    void RequestRankingExit();
    void RequestRankingDraw();
    void FlashBackEnter();
    void FlashBackUpdate();
    void FlashBackExit();
    void FlashBackDraw();
    void FlashBackPlayEnter();
    void FlashBackPlayUpdate();
    void FlashBackPlayExit();
    void AfterTalkEnter();
    void AfterTalkDuetEnter();
    void AfterTalkUpdate();
    void AfterTalkDuetUpdate();
    void LeaveEnter();
    void LeaveUpdate();
    void ExitEnter();
    void ExitUpdate();
    // ---- the menus and talks of the visit
    void MainMenuEnter();
    void MainMenuUpdate();
    void MainMenuExit();
    void MainMenuDraw();
    void MenuTalkEnter();
    void MenuTalkUpdate();
    void RequestRankingEnter();
    void RequestRankingUpdate();
    void SongTalkEnter();
    void SongTalkUpdate();
    void SongSelectEnter();
    void SongSelectUpdate();
    void SongSelectExit();
    void SongSelectDraw();
    // The talk layer: starts the speaker's talk (variant, kind 16 for a singer's own talks, 17 for the
    // room's), and whether a talk is still running.
    void StartTalk(uint32_t speaker, int32_t variant, int32_t kind);
    bool TalkRunning() const;
    // The talk layer has its talk data set up (its state 6 or 7).
    bool TalkLayerReady() const;
    // The stage action (null without one).
    static CActionStage* Stage();
    void ApplyFontMode(int32_t mode);
    static bool FontPagesLoaded();
    // The screen fade is still ramping (a finished fade out keeps covering the screen).
    static bool FadeRamping();
    // Sets the two karaoke menu flags of the select-button pause.
    static void SetPauseMenuFlags();
    void ShowWindowObjects();
    void HideWindowObjects();
    int32_t WindowSlot() const;
    void Idle() {}

    // ---- state machine
    int32_t current = eKaraokeFinished;
    int32_t requested = eKaraokeFinished;
    int32_t returnState = eKaraokeFinished;
    int32_t stateStep = 0;
    int32_t fontMode = -1;
    // The state machine has gone on from Setup (or from where it was made straight to Exit).
    bool pastSetup = false;
    // The karaoke pack's load ended in failure; the visit is leaving.
    bool packFailed = false;

    // ---- visit
    uint32_t context = 0;
    uint32_t playerModel = 0;
    uint32_t partnerModel = 0;
    uint32_t songIndex = 0;
    uint32_t difficulty = 0;
    int32_t menuChoice = 0;
    int32_t menuCursor = 0;
    bool storyVariant = false;
    bool returningToMenu = false;
    int32_t songsThisVisit = 0;
    // The end of the last song: the final score, the song's best before it, and the ranking row it took (-1
    // none).
    int32_t finalScore = 0;
    int32_t previousBest = 0;
    int32_t rankingPosition = -1;
    bool spotCompleted = false;
    int32_t songLoadFrames = 0;
    // A song has ended since the ranking was last shown, and whether the song failed.
    bool songEnded = false;
    bool songFailed = false;
    bool againFlag = false;
    // The visit's outcome for the story (0-2), written when the player leaves a partner visit.
    int32_t visitOutcome = 0;
    // The cue sheet loaded for the song (0 none, or one the sound layer could not take).
    uint32_t songCueSheet = 0;
    // The room's sheets and the partner's sheet as they are held (0: not held).
    uint32_t roomSheets[4] = {};
    uint32_t heldPartnerSheet = 0;
    // A sheet is loaded and held (its id), or 0 for none or one that cannot be had; a held one is let go.
    static uint32_t HoldSheet(uint32_t sheet);
    static void DropSheet(uint32_t* sheet);

    // ---- chart header copy and derived scoring values
    uint32_t header[kKaraokeHeaderWords] = {};
    uint32_t unitTicks = 0;
    int32_t pageCount = 0;
    int32_t gaugeMax = 0;
    int32_t gaugeStart = 0;
    int32_t upperThreshold = 0;
    int32_t lowerThreshold = 0;
    int32_t gaugeChange[5] = {};
    float scoreScale = 0.0f;
    float points[5] = {};

    // ---- play state
    float songTime = 0.0f;
    float lastSongTime = -1.0f;
    float cursor = 0.0f;
    float lastCursor = 0.0f;
    int32_t page = -1, row = -1, entry = -1;
    int32_t prevPage = -1, prevRow = -1, prevEntry = -1;
    KaraokeLine* currentLine = nullptr;
    KaraokeLine* lines[kKaraokeMaxLines] = {};
    uint64_t lineCount = 0;
    uint32_t noteWeightTotal = 0;
    uint32_t noteCount = 0;
    float score = 0.0f;
    int32_t gauge = 0;
    int32_t gradeCounts[4] = {};  // grades 4, 3, 2, 1
    int32_t failureCounter = 0;
    int32_t vocalVolumeTarget = 100;
    int32_t zone = -1;
    int32_t spotState = 0;
    int32_t cameraShot = 1;
    int32_t songFrames = 0;
    int32_t songFramesDrawn = 0;
    int32_t markerFrames = 0;
    int32_t artworkFrames = 0;
    bool earlyCuePlayed = false;
    bool timeNotPositive = false;
    float spotEndFrame = 3000.0f;
    // The chance of this song's spot performance has passed.
    bool spotWindow = false;
    float hactAccumulator = 0.0f;
    // Frames a heat action asked for has not begun.
    int32_t spotWaitFrames = 0;
    // Every button held on the pad this frame (the replay is skipped with 0x100).
    uint32_t padHeld = 0;
    float playerMotionOffset = 0.0f;
    float backingLengthFrames = 0.0f;
    // The face buttons pressed this frame and those held (bits 1, 2, 4, 8), read from the listener.
    uint32_t pressedBits = 0;
    uint32_t heldBits = 0;

    // ---- sound
    int32_t backingStream = -1;
    int32_t vocalStream = -1;
    int32_t vocalStream2 = -1;
    int32_t ambienceStream = -1;
    int32_t cueVoice = -1;
    uint32_t songSheet = 0;
    // The cue sheet of the visit's partner (0 = none); its cue 3 is the failure cue.
    uint32_t partnerSheet = 0;

    // ---- developer area: names a developer chooser fills (at most 62 characters, always terminated)
    char developerNames[10][64] = {};
    void SetDeveloperName(int32_t slot, const char* name);

    // ---- owned objects
    CFileKaraokeData* chartLoader = nullptr;
    CFileArchive* packLoader = nullptr;
    CSIXAXISListener* listener = nullptr;
    KaraokeSinger* singers[2] = {};
    KaraokeSinger* activeSinger = nullptr;
    // The room's props (0 the song catalogue, 1 the phone, 2 and 3 the microphones), spawned by name on first
    // use; the singers take them into their hands and give them back.
    reactive_object* GetProp(int32_t k);
    void RemoveProp(int32_t k);
    // The props' model files are asked for once at set-up and let go when the game ends; set-up's end puts the
    // four props in the room, hidden until a singer takes one.
    void RequestPropResources();
    void ReleasePropResources();
    void SpawnPropsHidden();
    void MakeTimingBars();
    otl::weak_ref<Entity> props[4];
    bool propResourcesRequested = false;
    KaraokeCamera* camera = nullptr;
    CCSEObjAll* layoutMain = nullptr;
    CCSEObjAll* layoutWindow = nullptr;
    CCSEObjAll* layoutJudge = nullptr;
    CSEObj* windowObjects[2] = {};
    KaraokeCSEWindow* window = nullptr;
    KaraokeCSEMusicSelect* musicSelect = nullptr;
    KaraokeCSEJudgeStage* judgeStage = nullptr;
    KaraokeCSEResult* result = nullptr;
    KaraokeCSERanking* ranking = nullptr;
    KaraokeCSERequestRanking* requestRanking = nullptr;
    KaraokeCSEFlashBack* flashback = nullptr;
    KaraokeFader* fader = nullptr;
    // The performance chosen in the gallery and the gallery's remembered scroll and row.
    int32_t flashbackSong = 0;
    int32_t flashbackContext = 0;
    int32_t flashbackTop = 0;
    int32_t flashbackRow = 0;
    int32_t spotVocal = -1;
    // The song's artwork, shown over the whole screen as the song starts (the song loading makes it).
    CFileTexture* artwork = nullptr;
    KaraokeCSETimingBar* timingBar = nullptr;
    KaraokeCSETimingBarBack* timingBacks[4] = {};
    KaraokeCSEMarker* marker = nullptr;
    int32_t lyricsTexture = -1;
    // Object indexes of each layout hidden by the pause, and whether the pause has hidden them.
    int32_t hiddenMain[256] = {};
    int32_t hiddenMainCount = 0;
    int32_t hiddenWindow[256] = {};
    int32_t hiddenWindowCount = 0;
    bool pauseHidden = false;

    // The layout slot the song screens are made in (-1 before the layout exists).
    int32_t MainSlot() const;
    KaraokeSinger* Partner() const { return singers[1]; }

    // The pause manager has a menu layer open or the select-button pause is busy.
    static bool IsMenuLayerOpen();

private:
    void PauseHideLayouts();
    void PauseRestoreLayouts();
    void ShowLineMarks(KaraokeLine* line);
    void DestroyLineMarks(KaraokeLine* line);
    void FreeLineNotes(KaraokeLine* line);
    void LineChangeStep();
    void DuetVoices(bool fromNotes);
    void SingerReaction(int32_t reaction);
    void EarlyHit();
    void GradeClosedNote(KaraokeNote& note, bool notify);
    void StepFailure();
    float LaneX() const;
};

}  // namespace mng_karaoke

// The karaoke action: it owns the game object and draws the stop-singing prompt over the song.
class CActionMini06Karaoke final : public CActionMinigame {
public:
    CActionMini06Karaoke(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini06Karaoke() override;
    int32_t GetKind() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    bool IsReady() override;
    int32_t IsSelectMenuRequested() override;

    // The prompt's draw (the second draw node's draw).
    void DrawPrompt();
    // Reads the prompt's input while it is open: 1 the first plate confirmed, 2 cancelled or the second plate
    // confirmed, 0 nothing yet.
    int32_t PromptInput();

    mng_karaoke::MiniGameKaraoke* game = nullptr;
    CFileTexture* plates = nullptr;
    int32_t promptChoice = 0;  // 1 the first plate selected, 0 the second
    // The pointer was over the plates' band on the prompt's last input frame: only a pointer that leaves the
    // band hands the focus back, not one resting elsewhere while the pad gave the prompt the focus.
    int32_t promptPointerInBand = 0;
    int32_t promptLatch = 0;
};

// Whether the stop-singing prompt can hold the pause menu's focus: a song being sung, its plates loaded, its pad
// there and the pause manager's first menu layer up (opening: the menu about to be counted by its manager).
bool KaraokeStopPromptWanted(bool opening);
// Whether the pointer is in use over the plates' band.
bool KaraokePointerOverPrompt();

// The prompt's draw node in the 2-D pass.
class CDrawnMini06Karaoke2D final : public CDrawBase {
public:
    CDrawnMini06Karaoke2D(CActionMini06Karaoke* owner, uint32_t passMask);
    void Draw() override;
    int32_t order = 5;

private:
    CActionMini06Karaoke* m_action;
};
