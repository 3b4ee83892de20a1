// The boat chase's minigame shell (279) and manager action (180). The shell only makes and ends the
// manager; the manager loads what the chase shares (music, cue sheets, motion archive, the HUD and caption
// layouts, the caption picture and two world objects), makes the game action (181) and the event-mask
// action (182), starts the game once all has loaded, fades the picture in, keeps the pause menu out of the
// intro and reports won or lost to the current mission.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/minigame/32BoatChase/mgbc_boat_wake.h"
#include "src/minigame/32BoatChase/mgbc_zozorir_mask.h"
#include "src/minigame/minigame_base.h"

class CCSEObjAll;
class CFileTexture;
class reactive_object;

constexpr int32_t kActionIdMgBcMan = 180;
constexpr int32_t kActionIdMini32BoatChase = 279;
constexpr const char* kBcMusicPath = "data/sound/stream/btlbgm_chase_boat.adx";
constexpr uint32_t kBcCueSheets[3] = {1650, 1651, 1652};
constexpr int32_t kBcMotionArchive = 20;
constexpr const char* kBcHudLayout = "pjs_chase";
constexpr const char* kBcCaptionLayout = "pjs_btlcaption";
constexpr const char* kBcCaptionTexture = "data/2d/cse/caption/2d_mn_ch_321_ch.dds";
constexpr const char* kBcCaptionTextureAlt = "data/2d/cse/caption/2d_mn_ch_dlc_sissou_4_ch.dds";
constexpr const char* kBcWorldObjectKind = "ACYAM2000";
constexpr int32_t kBcFadeEffectKind = 7;
constexpr float kBcFadeFrames = 15.0f;
constexpr int32_t kBcPauseTutorialFlag = 1555;
constexpr uint32_t kBcNoPingPong = 0x7FFFFFFFu;

enum BcManState : int32_t { eBcManIdle = 0, eBcManLoading = 1, eBcManRunning = 2, eBcManDone = 3 };
constexpr uint32_t kBcManPauseSwitchedOff = 0x2;

class CActionMgBcMan final : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionMgBcMan() override;

    void Update() override;

    void Start();
    // Layout 0 "pjs_chase" or 1 "pjs_btlcaption" once built, else null.
    CCSEObjAll* GetLayout(int32_t index) const;
    int32_t GetCaptionTextureId() const;
    reactive_object* GetSpawnedObject(int32_t index) const {
        return index >= 0 && index < 2 ? m_spawned[index] : nullptr;
    }
    bool IsBgmActive() const;
    void RaiseBgm();
    void StopBgm(int32_t frames);
    void StartFadeEffect();
    void StopFadeEffect();
    void Finish();
    void ClearRefs();
    void StartGame();

    int32_t GetState() const { return m_state; }
    uint32_t GetMusic() const { return m_music; }
    int32_t GetFadeSlot() const { return m_fadeSlot; }
    float GetFadeCount() const { return m_fadeCount; }
    uint32_t GetFlags() const { return m_managerFlags; }

private:
    void UpdateLoading();
    void UpdateRunning();
    void RestorePause();
    void Release();
    bool IsLoaded();

    int32_t m_state = eBcManIdle;
    int32_t m_nextState = eBcManIdle;
    uint32_t m_managerFlags = 0;
    uint32_t m_music = 0xFFFFFFFFu;
    CCSEObjAll* m_layouts[2] = {};
    CFileTexture* m_captionTexture = nullptr;
    reactive_object* m_spawned[2] = {};
    int32_t m_fadeSlot = -1;
    float m_fadeCount = 0.0f;
    uint32_t m_savedPingPong = kBcNoPingPong;
    uint32_t m_sheetsLoaded = 0;
};

// The minigame the boat chase's missions create: it makes the manager and ends it.
class CActionMini32BoatChase final : public CActionMinigame {
public:
    CActionMini32BoatChase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini32BoatChase() override;
    void RestartManager();
    void DestroyManager();
};
