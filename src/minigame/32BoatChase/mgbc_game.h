// The boat chase's game action (181): one chase of the player's boat after the CPU boat along a course. It
// owns the pad listener, the boat and obstacle managers, the two cameras, the course loader and the draw
// nodes; the manager action (180) starts it and reports its result once it reaches its exit state.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/minigame/32BoatChase/mgbc_types.h"


class CFileArchiveMgBc;
class CMgBcBlockMan;
class CMgBcBoatMan;
class CMgBcCam;
class CSIXAXISListener;

constexpr int32_t kActionIdMgBcGame = 181;
constexpr const char* kBcPackPath = "data/minigame/bc/bc.par";
constexpr const char* kBcFinishHAct = "MGM_8255";
constexpr int32_t kBcHActArchive = 8255;
constexpr int32_t kBcIntroFrames = 120;
constexpr int32_t kBcAltCourseFlag = 5;
constexpr uint32_t kBcCueIntro = 0x0672000E;
constexpr float kBcFinishFadeFrame = 249.0f;
// Frames a won chase waits in the won state when its finishing scene cannot play, before it exits.
constexpr int32_t kBcUnplayedFinishFrames = 30;
constexpr int32_t kBcLostTalk = 0x1AE0042;

enum BcGameState : int32_t {
    eBcGameIdle = 0,
    eBcGameLoading = 1,
    eBcGameIntro = 2,
    eBcGameRace = 3,
    eBcGameWonWait = 4,
    eBcGameWon = 5,
    eBcGameLost = 6,
    eBcGameExit = 7,
};

constexpr uint32_t kBcGameWon = 0x1;
constexpr uint32_t kBcGameFinishBegun = 0x2;

// A course member (header, route points, obstacle records; swapped in place) handed to the boat and obstacle
// managers (either may be null); false, and nothing handed over, when the counts do not fit the member or
// the route table.
bool BcParseCourse(void* data, uint32_t size, CMgBcBoatMan* boats, CMgBcBlockMan* blocks);
// Entry `entry` of a parameter member, swapped into `out`; false (out unchanged) when the member is too short.
bool BcReadParamEntry(const void* data, uint32_t size, int32_t entry, BcCourseParams* out);

class CActionMgBcGame final : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionMgBcGame() override;

    void Update() override;
    void PostUpdate() override;
    void CreateDrawNode() override;

    void Begin();
    void SetSeaLevel(float y) { m_seaLevel = y; }
    void BindModels();
    bool IsStarted() const { return m_state > eBcGameLoading; }
    bool IsRacing() const { return m_state == eBcGameRace; }
    bool IsFinished() const { return m_state == eBcGameExit; }
    bool IsWon() const { return (m_flags & kBcGameWon) != 0; }

    // The archive loader's hooks: a course member and a parameter member, whole, with their sizes. A
    // member too short for what its header claims changes nothing.
    void OnCourseFile(void* data, uint32_t size);
    void OnParamFile(const void* data, uint32_t size);

    CMgBcCam* GetChaseCamera() const;
    void GetPlayerPosition(float* out) const;
    int32_t GetPlayerHeading() const;
    void GetEnemyPosition(float* out) const;
    int32_t GetEnemyHeading() const;
    bool IsPlayerBoosting() const;
    bool IsAltCourse() const { return m_altCourse == 1; }
    bool IsInRace() const { return m_state >= eBcGameIntro && m_state <= eBcGameWonWait; }
    bool IsCourseShown() const { return IsInRace() || m_state == eBcGameLost; }
    bool IsHActDone() const;
    const BcCourseParams& GetParams() const { return m_params; }

    // The application shell's global sound pause (focus loss) holds and releases the boats' sounds.
    void PauseSounds(bool paused);
    // The shell's last sound-pause request (true while the focus is away).
    bool m_soundsPaused = false;
    // Requests entry `index` of the chase's heat-action table at the origin; whether the manager took it.
    bool RequestHAct(int32_t index);
    void ClearParams() { m_params = BcCourseParams{}; }

    // Draw callbacks of the draw nodes.
    void DrawClipSetup();
    void DrawShadowLayer0();
    void DrawShadowLayer1();
    void DrawShadowBrightness();
    void DrawOpaque();
    void DrawSorted();
    void Draw2D();

    int32_t GetState() const { return m_state; }
    int32_t GetParamEntry() const { return m_paramEntry; }
    int32_t GetIntroFrames() const { return m_introFrames; }
    CMgBcBoatMan* GetBoatMan() const { return m_boats; }
    CMgBcBlockMan* GetBlockMan() const { return m_blocks; }
    CFileArchiveMgBc* GetCourseLoader() const { return m_loader; }
    CSIXAXISListener* GetListener() const { return m_listener; }
    int32_t GetChaseCameraId() const { return m_chaseCameraId; }
    int32_t GetFinishCameraId() const { return m_finishCameraId; }

private:
    void createListener();
    void UpdateLoading();
    void EnterIntro();
    void UpdateIntro();
    void EnterRace();
    void UpdateRace();
    void EndRace();
    void UpdateWonWait();
    void UpdateWon();
    void EnterLost();
    void UpdateLost();
    void Release();
    int32_t AddCamera(class CCameraBase* camera, const char* name);

    int32_t m_state = eBcGameIdle;
    int32_t m_nextState = eBcGameIdle;
    uint32_t m_flags = 0;
    int32_t m_introFrames = 0;
    CSIXAXISListener* m_listener = nullptr;
    CMgBcBoatMan* m_boats = nullptr;
    CMgBcBlockMan* m_blocks = nullptr;
    CFileArchiveMgBc* m_loader = nullptr;
    float m_seaLevel = 0.0f;
    int32_t m_chaseCameraId = -1;
    int32_t m_finishCameraId = -1;
    BcCourseParams m_params;
    int32_t m_paramEntry = 0;
    int32_t m_altCourse = 0;
    // The finishing heat action was taken by the heat-action manager; without it the win goes on unplayed.
    bool m_hactAccepted = false;
    // Frames spent waiting in the won state for a finishing scene that cannot play.
    int32_t m_wonWaitFrames = 0;
};
