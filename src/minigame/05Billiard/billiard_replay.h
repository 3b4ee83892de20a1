// The replay of a shot: while the balls move, one table snapshot a frame goes into a ring of 180 (three
// seconds); when an object ball drops, the snapshot 180 frames earlier (or the shot's first) becomes that
// ball's clip. After the shot the table re-runs a clip while the camera watches. All snapshots are made once,
// with the task.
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
        BilliardTableSnapshot snapshot;
        int32_t pocket = 0;
        uint32_t frames = 0;  // from the snapshot to the pocketing, the pocketing frame included
        int32_t valid = 0;
    };

    explicit CBilliardTaskReplay(CBilliardTaskTable* table);

    void StartRecording(const BilliardRuleRow* row);
    void StopRecording();
    bool HasPocketing() const { return m_pocketingRecorded != 0; }
    void Play(int32_t gameOver);
    void Skip();

    // States.
    void Record();
    void PlayVariant();

    const Clip& GetClip(uint32_t ball) const { return m_clips[ball < kClips ? ball : 0]; }
    uint32_t RingCount() const { return m_ringCount; }

    CBilliardTaskTable* m_table;
    std::unique_ptr<BilliardTableSnapshot[]> m_ring;
    std::unique_ptr<Clip[]> m_clips;
    uint32_t m_writeIndex = 0;
    uint32_t m_ringCount = 0;
    uint8_t m_firstFrame = 1;
    uint8_t m_pocketingRecorded = 0;
    int32_t m_lastBall = 0, m_lastPocket = 0, m_pocketings = 0;
    int32_t m_watch[16] = {};
    const BilliardRuleRow* m_row = nullptr;

    int32_t m_gameOver = 0;
    uint32_t m_framesPlayed = 0;
    uint32_t m_variant = 0;
    uint32_t m_chosen[2] = {};
    uint32_t m_variantBall[3] = {};  // the ball each camera variant replays
    BilliardTableSnapshot m_afterShot;
    CBilliardTaskCamera* m_camera = nullptr;
    CBilliardTaskLive* m_live = nullptr;

private:
    uint32_t ChooseClip();
    void BeginVariant();
    void EndPlayback();
};

}  // namespace mng_billiard
