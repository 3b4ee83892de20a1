// Recording and playback of a shot's replay.
#include "src/minigame/05Billiard/billiard_replay.h"

#include "src/minigame/05Billiard/billiard_scene.h"

namespace mng_billiard {

CBilliardTaskReplay::CBilliardTaskReplay(CBilliardTaskTable* table)
    : CBilliardTask(kTaskReplay, 3),
      m_table(table),
      m_ring(new BilliardTableSnapshot[kRingFrames]),
      m_clips(new Clip[kClips]) {}

void CBilliardTaskReplay::StartRecording(const BilliardRuleRow* row) {
    ResetHandlers();
    m_idle = 0;
    m_row = row;
    m_writeIndex = 0;
    m_ringCount = 0;
    m_firstFrame = 1;
    m_pocketingRecorded = 0;
    for (uint32_t b = 0; b < 16; ++b) m_watch[b] = m_table != nullptr && m_table->m_state.inPlay[b] ? 1 : 0;
    for (uint32_t i = 0; i < kClips; ++i) m_clips[i].valid = 0;
    m_pocketings = 0;
    SetState(&CBilliardTaskReplay::Record);
}

void CBilliardTaskReplay::StopRecording() {
    Unbind(kBindState);
    m_idle = 1;
}

void CBilliardTaskReplay::Record() {
    if (m_table == nullptr) return;
    BilliardTableSnapshot& slot = m_ring[m_writeIndex % kRingFrames];
    m_table->SaveSnapshot(slot);
    m_writeIndex = (m_writeIndex + 1) % kRingFrames;
    if (m_ringCount < kRingFrames) ++m_ringCount;
    if (m_firstFrame != 0) {
        m_clips[0].snapshot = slot;
        m_clips[0].pocket = 0;
        m_clips[0].frames = 0;
        m_firstFrame = 0;
    }
    for (uint32_t b = 1; b < kClips; ++b) {
        if (m_watch[b] == 0 || !slot.pocketed[b]) continue;
        m_watch[b] = 0;
        m_pocketingRecorded = 1;
        Clip& clip = m_clips[b];
        clip.pocket = slot.pocket[b];
        if (m_ringCount == kRingFrames) {
            clip.snapshot = m_ring[m_writeIndex];  // the oldest slot
            clip.frames = kRingFrames;
        } else {
            clip.snapshot = m_ring[0];
            clip.frames = m_ringCount;
        }
        clip.valid = 1;
        m_lastBall = static_cast<int32_t>(b);
        m_lastPocket = clip.pocket;
        ++m_pocketings;
    }
}

uint32_t CBilliardTaskReplay::ChooseClip() {
    if (m_row != nullptr && m_row->moneyBall < kClips && m_clips[m_row->moneyBall].valid != 0) return m_row->moneyBall;
    uint32_t balls[kClips];
    uint32_t n = 0;
    for (uint32_t b = 1; b < kClips; ++b)
        if (m_clips[b].valid != 0) balls[n++] = b;
    if (n == 0) return static_cast<uint32_t>(m_lastBall);
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene != nullptr) {
        for (uint32_t i = n - 1; i > 0; --i) {
            const uint32_t j = scene->m_random.Next() % (i + 1);
            const uint32_t t = balls[i];
            balls[i] = balls[j];
            balls[j] = t;
        }
    }
    return balls[0];
}

void CBilliardTaskReplay::Play(int32_t gameOver) {
    m_gameOver = gameOver;
    ResetHandlers();
    m_idle = 0;
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_tasks != nullptr) {
        m_camera = static_cast<CBilliardTaskCamera*>(scene->m_tasks->Find(kTaskCamera));
        m_live = static_cast<CBilliardTaskLive*>(scene->m_tasks->Find(kTaskLive));
    }
    m_chosen[0] = ChooseClip();
    m_chosen[1] = ChooseClip();
    m_variantBall[0] = static_cast<uint32_t>(m_lastBall);
    m_variantBall[1] = m_chosen[0];
    m_variantBall[2] = m_chosen[1];
    if (m_table != nullptr) m_table->SaveSnapshot(m_afterShot);
    m_variant = 0;
    BeginVariant();
}

void CBilliardTaskReplay::BeginVariant() {
    m_framesPlayed = 0;
    const uint32_t ball = m_variantBall[m_variant] < kClips ? m_variantBall[m_variant] : 0;
    if (m_table != nullptr) {
        m_table->LoadSnapshot(m_clips[ball].snapshot);
        m_table->m_replayBallDownFrames = 0;
        m_table->ReplayShot(ball, m_variant);
    }
    SetState(&CBilliardTaskReplay::PlayVariant);
}

void CBilliardTaskReplay::PlayVariant() {
    ++m_framesPlayed;
    const bool resting = m_table == nullptr || m_table->IsResting();
    const bool seenDrop = m_framesPlayed >= 151 && m_table != nullptr && m_table->m_replayBallDownFrames >= 61;
    if (!resting && !seenDrop) return;
    const uint32_t variants = m_gameOver != 0 ? 3 : 1;
    if (++m_variant < variants) {
        BeginVariant();
        return;
    }
    EndPlayback();
}

void CBilliardTaskReplay::Skip() { EndPlayback(); }

void CBilliardTaskReplay::EndPlayback() {
    if (m_table != nullptr) m_table->Unbind(kBindState);
    ResetHandlers();
    m_idle = 1;
}

}  // namespace mng_billiard
