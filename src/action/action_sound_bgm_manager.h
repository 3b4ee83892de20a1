// The music manager (action 127): decides which long music and ambience streams play. It keeps a
// current and a previous stream of each kind (AIX: multi-track ambience and some battle music; ADX: base
// ambience, battle, talk and event music) so that a new stream is prepared while the old one plays and the
// two cross-fade when the new one starts, plus saved, next, heat-action and second-layer slots. It places
// the area ambience by stage, time and weather, plays requested music, ducks for conversations, muffles
// for the pause menu and keeps the reverb level the sound core reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_base.h"

class CFileBase;

constexpr int32_t kBgmManagerActionId = 127;

// Stream categories the manager uses.
constexpr int32_t kBgmCategoryArea = 1;
constexpr int32_t kBgmCategoryBattle = 2;
constexpr int32_t kBgmCategoryBattleReplacing = 3;
constexpr int32_t kBgmCategoryTalk = 4;
constexpr int32_t kBgmCategoryChase = 5;
constexpr int32_t kBgmCategoryHeat = 7;
constexpr int32_t kBgmCategoryEventSong = 11;

constexpr uint32_t kBgmSlotNameChars = 128;
constexpr uint32_t kBgmNameChars = 260;

// One stream the manager owns or remembers. A slot owns its preload loader; streams belong to the stream
// system, the slot only holds a handle.
struct BgmStreamSlot {
    BgmStreamSlot() = default;
    ~BgmStreamSlot();
    BgmStreamSlot(const BgmStreamSlot&) = delete;
    BgmStreamSlot& operator=(const BgmStreamSlot&) = delete;

    // Stops the stream when it is active (no fade), releases the loader and clears every field.
    void Reset();
    // Moves every field of the other slot here (a loader held before is released first). The caller resets
    // or overwrites the source, so a loader keeps one owner.
    void Assign(BgmStreamSlot& other);
    // Exchanges the contents of two slots.
    void Swap(BgmStreamSlot& other);
    // Releases the loader, if any.
    void ReleaseLoader();

    int32_t handle = -1;
    char name[kBgmSlotNameChars] = {};
    int32_t preload = 0;
    CFileBase* loader = nullptr;
    int32_t category = 0;
    int32_t pendingVolume = -1;
    int32_t pendingFade = -1;
};

class CActionSoundBGMManager : public CActionBase {
public:
    CActionSoundBGMManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSoundBGMManager() override;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}

    // ---- half a second at the action manager's frame rate (30 frames at 60)
    static int32_t HalfSecond();

    // ---- names (the outgoing stream becomes the previous one)
    void SetAixName(const char* name, int32_t category);
    void SetAdxName(const char* name, int32_t category, int32_t preload);

    // ---- preparing
    void PlayAixSlot(int32_t hold, int32_t force, int32_t volume, int32_t fade);
    void PlayAdxSlot(int32_t hold, int32_t force, int32_t volume, int32_t fade);
    void RestartBoth(int32_t hold, int32_t force);

    // ---- starting
    void StartAix();
    void StartAdx();
    void StartAdxWithFade(int32_t fade);
    void StartBoth();
    void SetAixStartState(int32_t n) { m_aixStartState = n; }
    void SetAdxStartState(int32_t n) { m_adxStartState = n; }

    // ---- volumes (0-100, fades in frames)
    void SetAdxVolume(int32_t volume, int32_t fade);
    void SetAixVolume(int32_t volume, int32_t fade);
    void SetVolumes(int32_t aixVolume, int32_t adxVolume, int32_t fade);
    void ResetVolumes(int32_t fade);
    void ApplyRangeVolumes(int32_t aixVolume, int32_t adxVolume, int32_t fade);
    void RestoreRangeVolumes(int32_t fade);
    void ApplyRangeVolumesNow();
    int32_t GetTargetAixVolume() const;
    int32_t GetTargetAdxVolume() const;
    static int32_t GetDefaultAdxVolume();
    static int32_t GetDefaultAixVolume() { return 100; }
    int32_t GetAdxVolume() const;
    void SilenceBoth();

    // ---- readiness (a missing or invalid handle counts as ready, and so does a stream that has ended or
    // failed: it can never become buffered)
    // The manager's ready query that missions wait on: true while a talk holds the music (the hold word),
    // otherwise when both current streams are ready.
    bool IsReady() const { return bgmHold != 0 || (IsAixReady() && IsAdxReady()); }
    bool IsAixReady() const;
    bool IsAdxReady() const;
    bool IsNextReady() const;
    bool IsLayerReady() const;
    bool IsHeatAixReady() const;
    bool AreHeldStreamsReady() const;
    bool IsAdxReadyOrBattle() const;
    bool AreLayersActive() const;

    // ---- stopping, suspend and resume
    void StopAix(int32_t fade, int32_t clearNames);
    void StopAdx(int32_t fade, int32_t clearNames);
    void StopAll(int32_t fade, int32_t clearNames);
    void Suspend();
    void Resume();
    void SaveAix();
    void SaveAdx();
    void RestoreAix(int32_t hold, int32_t force);
    void RestoreAdx(int32_t hold, int32_t force);
    void RestorePreviousAix(int32_t hold, int32_t force);
    void RestorePreviousAdx(int32_t hold, int32_t force);
    void ClearSavedAix();
    void ClearSavedAdx();
    void PauseStreams(int32_t flag);
    void SetLock(uint8_t lock) { m_lock = lock; }
    // Ends the heat-action music: when the heat-action flag is set, clears it, gives the volume factor back
    // (1.0) and stops the current stream at once.
    void EndHActMusic();

    // ---- area ambience
    void StartAreaStreams(const char* name, int32_t mode);

    // ---- battle, talk, event and shop music
    void PlayBattleBgm(const char* request, int32_t mode);
    void PlayBattleBgmChecked(const char* request);
    void PlayBattleMissionBgm(const char* request, int32_t heatFlag, int32_t battleKind);
    void PlayBattleMissionBgmChecked(const char* request, int32_t heatFlag, int32_t battleKind);
    void PlayBattleMissionBgmInWindow(const char* request);
    void PrepareEncounterBgm(const char* name, int32_t fadeFlag);
    void StartHeldStreams();
    void StartHeldStreamsWithHeat();
    bool AreHeldStreamsReadyOrLocked() const;
    void StopBattleBgm(int32_t fade);
    void StopBattleBgmForReset(int32_t fade);
    void StopAllMusic();
    void PrepareNextBgm(const char* name);
    void PrepareNextAdx();
    void PromoteNextBgm();
    void PrepareLayer(const char* name);
    void PrepareLayerAdx();
    void StartLayer();
    void SwapLayer(int32_t fade);
    void SelectSecondLayer(int32_t fade);
    void SelectFirstLayer(int32_t fade);
    void SelectSecondLayerDefault() { SelectSecondLayer(10); }
    void SelectFirstLayerDefault() { SelectFirstLayer(10); }
    void PlayTalkBgm(const char* name, int32_t fade);
    void PrepareTalkBgm(const char* name);
    void StopTalkBgm(int32_t fade);
    void PlayImageSong();
    void StartShopMusic(int32_t channel);
    void StopShopMusic();
    void BeginBowlingMusic(int32_t missionType);
    void EndBowlingMusic();
    static void SwitchMinigameStreamConfig(int32_t missionType);
    void RestoreMinigameStreamConfig();

    // ---- ducking, pause muffling and effects
    void BeginTalkDuck();
    void EndTalkDuck();
    void BeginPauseMuffle();
    void EndPauseMuffle();
    void BeginReverb();
    void EndReverb();
    void SetReverbAmount(float amount);
    void SetDuckFactor(float factor, int32_t fade);
    void SetTalkBgmVolume(float amount, int32_t fade);
    void SetVolumesWhileMuted(float adxAmount, float aixAmount);
    void SetBattleAdxVolume(float amount, int32_t fade);
    void OnTalkFade(int32_t /*frames*/) {}

    // ---- mood tables
    static const char* GetMoodLabel(int32_t n);
    static const char* GetMoodFileName(int32_t n);

    // Fields, in the order the design gives them; other parts read several of them directly.
    int32_t m_aixStartState = 0;
    int32_t m_adxStartState = 0;
    BgmStreamSlot m_aix;
    BgmStreamSlot m_adx;
    BgmStreamSlot m_prevAix;
    BgmStreamSlot m_prevAdx;
    BgmStreamSlot m_savedAix;
    BgmStreamSlot m_savedAdx;
    BgmStreamSlot m_nextAdx;
    BgmStreamSlot m_heatAix;
    BgmStreamSlot m_layerAdx;
    int32_t m_savedAixVolume = 100;
    int32_t m_savedAdxVolume = 50;
    float m_reverbLevel = 1.0f;
    float m_duckFactor = 1.0f;
    int32_t m_quietCountdown = -1;
    int32_t m_battleKind = 0;
    uint8_t m_independentStart = 0;
    uint8_t m_duckingApplies = 0;
    uint8_t m_adxBattleMusic = 0;
    uint8_t m_musicRequested = 0;
    uint8_t m_started = 0;
    uint8_t m_carriedOver = 0;
    uint8_t m_suspended = 0;
    uint8_t m_savedAdxPresent = 0;
    uint8_t m_savedAixPresent = 0;
    uint8_t m_reverbEnabled = 0;
    uint8_t m_nextReady = 0;
    uint8_t m_layerPrepared = 0;
    uint8_t m_layerSwapped = 0;
    uint8_t m_heatBattle = 0;
    uint8_t m_nextRetry = 0;
    uint8_t m_lock = 0;
    uint8_t m_duckDeferral = 0;
    uint8_t m_duckDeferred = 0;
    uint8_t m_bowlingHold = 0;
    // The talk hold a talk raises and lowers around the music it keeps.
    uint8_t bgmHold = 0;
    uint8_t m_bowlingActive = 0;
    uint8_t m_layerSwapPending = 0;
    uint8_t m_hactMusic = 0;           // heat-action music is playing
    float m_hactVolumeFactor = 1.0f;   // the music's volume factor during a heat action
    char m_keptMusicName[kBgmNameChars] = {};
    char m_areaAdxName[kBgmNameChars] = {};
    char m_areaAixName[kBgmNameChars] = {};

private:
    bool IsRefused() const { return m_lock != 0 || (m_bowlingHold != 0 && m_bowlingActive == 0); }
    bool VolumeGateOpen() const;
};

// ---- area ambience table and music requests
void GetAreaAmbienceNames(CActionSoundBGMManager* manager, int32_t stageId, char* aixOut, char* adxOut);
void SplitMusicRequest(CActionSoundBGMManager* manager, const char* request, char* first, char* second,
                       char* third);
int32_t IsAdxBattleStage(CActionSoundBGMManager* manager, int32_t stageId);
// The shop-music channel of a stage, or -1 when it has none.
int32_t GetShopMusicChannel(int32_t stageId);
// The stream system is running (state INITIALIZED).
bool IsMusicStreamSystemReady();
// Writes prefix + text + suffix into out, cut to the capacity (always terminated; null texts are empty).
void BgmJoinName(char* out, size_t capacity, const char* prefix, const char* text, const char* suffix = "");
// The live music manager, or null.
CActionSoundBGMManager* GetBgmManager();
