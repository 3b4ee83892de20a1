// The replay of a shot: while the balls move, one table snapshot a frame goes into a ring of 180 (three
// seconds); when an object ball drops, the snapshot 180 frames earlier (or the shot's first) becomes that
// ball's clip. After the shot the table re-runs a clip while the camera watches, once or three times. All
// snapshots are made once, with the task.
#pragma once

#include <cstdint>
#include <memory>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_match_rules.h"

namespace mng_billiard {

class CBilliardTaskReplay final : public CBilliardTask<CBilliardTaskReplay> {
public:
    static constexpr uint32_t kRingFrames = 180;
    static constexpr uint32_t kClips = 16;

    struct Clip {
        BilliardTableSnapshot snapshot;  // the table's view of its balls
        BilliardTableState live;         // the simulated balls and shot block the re-run starts from
        int32_t pocket = 0;
        uint32_t frames = 0;  // from the snapshot to the pocketing, the pocketing frame included
        int32_t valid = 0;
    };

    explicit CBilliardTaskReplay(CBilliardTaskTable* table);

    // Recording, from the start of a shot to its end.
    void StartRecording(const BilliardRuleRow* row);
    void RequestStop();
    void StopRecording();
    bool HasPocketing() const { return m_pocketingRecorded != 0; }

    // The replay after a shot: kind 0 shows the last pocketed ball once, any other kind three views.
    void StartReplay(int32_t kind);
    void Play(int32_t kind) { StartReplay(kind); }
    void Skip() { EndReplay(); }
    uint32_t GetReplayStepCount() const { return m_kind != 0 ? 3u : 1u; }
    bool IsReplayStepDone() const;
    // The ball a replay view shows: the money ball when it dropped, else one of the dropped balls at
    // random; 0 when none dropped.
    uint32_t PickReplayBall();

    // States.
    void ClearPocketReplays();
    void RecordFrame();
    void BeginReplay();
    void PlayReplayStep();
    void WatchReplay();
    void EndReplay();

    const Clip& GetClip(uint32_t ball) const { return m_clips[ball < kClips ? ball : 0]; }
    uint32_t RingCount() const { return m_ringCount; }

    CBilliardTaskTable* m_table;
    std::unique_ptr<BilliardTableSnapshot[]> m_ring;
    std::unique_ptr<BilliardTableState[]> m_ringLive;
    std::unique_ptr<Clip[]> m_clips;
    uint32_t m_writeIndex = 0;
    uint32_t m_ringCount = 0;
    uint8_t m_firstFrame = 1;
    uint8_t m_pocketingRecorded = 0;
    int32_t m_lastBall = 0, m_lastPocket = 0, m_pocketings = 0;
    int32_t m_watch[16] = {};
    const BilliardRuleRow* m_row = nullptr;

    int32_t m_kind = 0;
    uint32_t m_step = 0;
    uint32_t m_framesPlayed = 0;
    uint32_t m_ballDownFrames = 0;  // frames the current ball has lain in its pocket during the step
    uint32_t m_currentBall = 0;
    uint32_t m_chosen[2] = {};
    uint32_t m_variantBall[3] = {};  // the ball each step replays
    // The shot the re-runs play: the request of the shot just played, with the step's camera.
    ShotRequest m_request;
    BilliardShotCameraData m_stepCamera;
    BilliardTableSnapshot m_afterShot;
    CBilliardTaskCamera* m_camera = nullptr;
    CBilliardTaskLive* m_live = nullptr;

private:
    void SetStepCamera(uint32_t ball, int32_t pocket);
    void StopLiveView();
};

}  // namespace mng_billiard
