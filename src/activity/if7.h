// The IF7 battle controller (action id 209): a timed boss battle against one of ten named opponents, under a
// time limit of 150 seconds, watched by a camera of its own, with two health gauges, a clock and banners.
// Its mission calls its operations at the phases of the battle; its late update feeds the gauges, runs the
// clock (the time limit knocks the player out), keeps the second gauge on the right opponent and fades the
// opponent in and out.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/minigame/if7_mode.h"
#include "src/ptc/ptc_instance.h"

class CActionIF7Effect;
class CActionIF7GaugeManager;
class CCameraIF7;
class Fighter;

constexpr int32_t kIF7ActionId = 209;
constexpr int32_t kIF7BattleRows = 10;
constexpr int32_t kIF7LowTimeFrames = 1860;
constexpr int32_t kIF7GaugeDelay = 30;
constexpr uint32_t kIF7CueSheet = 1057;
constexpr uint32_t kIF7FinishCue = 0x4210000;
constexpr const char* kIF7CameraName = "CCameraIF7";

// Flag bits.
constexpr uint32_t kIF7ClockStartDone = 0x1;
constexpr uint32_t kIF7ClockRunning = 0x4;
constexpr uint32_t kIF7ResultArgument = 0x8;
constexpr uint32_t kIF7TimeUp = 0x10;
constexpr uint32_t kIF7LowTimeShown = 0x20;
constexpr uint32_t kIF7SnapGauges = 0x40;
constexpr uint32_t kIF7GaugesShown = 0x80;
constexpr uint32_t kIF7ReactionA = 0x100;
constexpr uint32_t kIF7ReactionB = 0x200;
constexpr uint32_t kIF7TargetFirst = 0x400;
constexpr uint32_t kIF7NoResultBanner = 0x800;
constexpr uint32_t kIF7Done = 0x1000;
constexpr uint32_t kIF7BattleStarted = 0x2000;
constexpr uint32_t kIF7GaugeDelayRunning = 0x4000;

// A row of the battle table: the opponent, its name and its time limit (seconds in the low byte; the second
// byte is 1 when the opponent's gauge is shown).
struct IF7BattleRow {
    int32_t opponentId;
    const char* name;
    uint32_t word;
};
const IF7BattleRow& GetIF7BattleRow(int32_t row);
// The row whose opponent is `id`; row 0 when none matches.
int32_t FindIF7BattleRow(int32_t id);

// The opponent motions during which the IF7 camera leans in (its flag bit 1).
bool IsIF7CameraMotion(int32_t motion);

// The swap switch the battle flips (on: the fighters' draw words hold 0x40000000, off: 0x80000000).
inline bool g_IF7SwapOn = false;
constexpr uint32_t kIF7SwapOnWord = 0x40000000u;
constexpr uint32_t kIF7SwapOffWord = 0x80000000u;
constexpr int32_t kIF7SwapFrames = 360;
constexpr int32_t kIF7SwapRandomFrames = 480;
// Named flags under which the battle sets the shared render value to 1 (first set and second clear).
constexpr int32_t kIF7RenderFlags[2][2] = {{1288, 1289}, {1294, 1295}};
constexpr uint32_t kIF7ArmedBit = 0x8000;
constexpr int32_t kIF7TrailRestartFrames = 15;

// An afterimage trail of one fighter: nine segments, each the two points of a bone pair, that follow the
// fighter's bones while the trail runs. A restart clears it and starts it again after a delay.
struct IF7Trail {
    static constexpr int32_t kSegments = 9;
    static const int32_t kBones[kSegments * 2];
    bool running = true;
    int32_t delay = 0;
    uint32_t steps = 0;
    float points[kSegments][2][3] = {};
    void Restart(int32_t frames);
    void Step(const Fighter* fighter);
};

// The swap timer: counts down, then toggles the swap and starts again, 360 frames while the switch is on,
// else 360 to 839 frames drawn from the shared generator.
struct IF7SwapTimer {
    int32_t left = 0;
    bool running = false;
    void Start();
    // True when the count ran out this step (the caller toggles the swap).
    bool Step();
    static int32_t NextLength();
};

// A damped spring of one value (the opponent's fade).
struct IF7FadeSpring {
    float value = 1.0f, target = 1.0f, speed = 0.0f;
    float stiffness = 0.3125f, damping = 0.5f;
    void Step();
};

class CActionIF7 final : public CActionBase {
public:
    CActionIF7(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionIF7() override;

    // ---- the mission's phases
    void SetupBattle();
    void PrepareCamera();
    void PlayEvents();
    void EndEvents();
    void StartBattle();
    void StartTimer();
    void ShowResult(int32_t argument);
    void ShowFinish();
    bool IsFinishShown() const;
    bool IsSoundReady() const;
    void SetDone() { m_if7Flags |= kIF7Done; }

    // ---- the opponents and the player
    void FadeOpponent(int32_t in);
    // The opponent fades out and, 12 frames later, stands 4 units past the player, facing him.
    void BeginTeleport();
    void ReactToAttack(int32_t attack, int32_t frame);
    // Flips the swap switch and writes its word into the player's and the first opponent's draw.
    void ToggleSwap();
    // Marks the prop the opponent in `slot` holds and puts a new prop in its free hand.
    void ArmEnemy(int32_t slot);
    // The player's and the opponent's trails start again 15 frames later.
    void RestartTrails();
    int32_t GetSavedRenderValue() const { return m_savedRenderValue; }

    void LateUpdate() override;
    void Draw() override {}
    void CreateDrawNode() override;

    // The opponent the second gauge shows (null for none).
    Fighter* GetTarget() const { return m_target; }
    // The helpers and the camera, looked up each time: any of them may go before the controller.
    CActionIF7GaugeManager* GetGauges() const;
    CActionIF7Effect* GetEffect() const;
    CCameraIF7* GetCamera() const;
    int32_t GetBattleRow() const { return m_row; }

    // ---- what the mission and the camera ask by their own names
    // Non-zero once the fight is decided.
    int32_t IsFightOver() const { return (m_if7Flags & kIF7Done) != 0 ? 1 : 0; }
    // The health the protagonist fights the battle with (the player's bar is a share of it).
    static constexpr int32_t kFighterHealth = 1400;
    static int32_t GetFighterHealth() { return kFighterHealth; }
    void PlayEffects() { SetupBattle(); }
    void StopEffects() { EndEvents(); }
    void Prepare() { PrepareCamera(); }
    void UpdateIntro() { PlayEvents(); }
    void SetupCamera() { StartBattle(); }
    void SetRunning() { StartTimer(); }
    bool IsReady() const { return true; }
    // Starts the game once: its opening banner and cue run, and the fight is handed over when they are done.
    void Start() {
        if (m_started) return;
        m_started = true;
        ShowFinish();
    }
    bool IsStarted() const { return m_started; }
    bool IsFinished() const { return IsFinishShown(); }
    void BeginPlay() { ShowFinish(); }
    void ShowWin() { ShowResult(1); }
    void ShowLose() { ShowResult(0); }

    int32_t m_frameCount = 0;
    int32_t m_timeLeft = 0;
    int32_t m_cameraId = -1;
    int32_t m_lastAttack = 2147483647;
    int32_t m_resultState = 0;
    uint8_t m_gaugeDelay = 0;
    uint32_t m_if7Flags = kIF7TargetFirst;
    IF7FadeSpring m_fade;
    int32_t m_eventState = 0;
    int32_t m_eventReached = 0;
    uint32_t m_props[2] = {};
    // The particle instances placed in front of the camera.
    PtcLink m_effects[3];
    // Times the clock knocked the player out (never without a player).
    int32_t m_knockOuts = 0;
    // What the duel opponents tell the battle (their display switch, down effect and permission).
    IF7Mode m_mode;
    int32_t m_downEffectsSeen = 0;
    bool m_displaySeen = false;
    int32_t m_teleportTimer = 0;
    int32_t m_teleportSlot = -1;
    float m_teleportPoint[3] = {};
    // The afterimage trails of the player (0) and the opponent (1).
    IF7Trail m_trails[2];
    IF7SwapTimer m_swapTimer;
    int32_t m_trailRestartsSeen = 0;
    int32_t m_reactionsSeen = 0;

private:
    void TrackTarget();
    void StepTeleport();
    // Keeps the particles of the three links on the line of sight of the camera in use.
    void KeepEffectsInView();
    void ReadOpponentRecord();
    void SpawnProps();
    void RemoveProps();
    Fighter* FirstFightingOpponent(bool notDown) const;

    int32_t m_row = -1;
    Fighter* m_target = nullptr;
    int32_t m_soundLoaded = 0;
    int32_t m_savedRenderValue = 0;
    int32_t m_finishShown = 0;
    bool m_started = false;
};
