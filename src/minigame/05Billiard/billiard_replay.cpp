// Recording and playback of a shot's replay.
#include "src/minigame/05Billiard/billiard_replay.h"

#include "src/minigame/05Billiard/billiard_live_view.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"

namespace mng_billiard {

namespace {

constexpr uint32_t kReplayDropFrames = 60;   // the ball has lain in its pocket this long...
constexpr uint32_t kReplayMinFrames = 150;   // ...and the step has run this long: the step may end
constexpr float kReplayPi = 3.14159265f;

}  // namespace

CBilliardTaskReplay::CBilliardTaskReplay(CBilliardTaskTable* table)
    : CBilliardTask(kTaskReplay, 3),
      m_table(table),
      m_ring(new BilliardTableSnapshot[kRingFrames]),
      m_ringLive(new BilliardTableState[kRingFrames]),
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
    SetState(&CBilliardTaskReplay::ClearPocketReplays);
}

void CBilliardTaskReplay::ClearPocketReplays() {
    for (uint32_t i = 0; i < kClips; ++i) m_clips[i].valid = 0;
    m_pocketings = 0;
    SetStateNow(&CBilliardTaskReplay::RecordFrame);
}

void CBilliardTaskReplay::RequestStop() { StopRecording(); }

void CBilliardTaskReplay::StopRecording() {
    Unbind(kBindState);
    Unbind(kBindDraw10);
    m_idle = 1;
}

void CBilliardTaskReplay::RecordFrame() {
    if (m_table == nullptr) return;
    const uint32_t at = m_writeIndex % kRingFrames;
    BilliardTableSnapshot& slot = m_ring[at];
    m_table->SaveSnapshot(slot);
    CopySimulationState(m_ringLive[at], m_table->Live);
    m_writeIndex = (at + 1) % kRingFrames;
    if (m_ringCount < kRingFrames) ++m_ringCount;
    if (m_firstFrame != 0) {
        m_clips[0].snapshot = slot;
        CopySimulationState(m_clips[0].live, m_ringLive[at]);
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
        // A full ring starts the clip at its oldest snapshot (the slot about to be overwritten).
        const uint32_t from = m_ringCount == kRingFrames ? m_writeIndex : 0;
        clip.snapshot = m_ring[from];
        CopySimulationState(clip.live, m_ringLive[from]);
        clip.frames = m_ringCount;
        clip.valid = 1;
        m_lastBall = static_cast<int32_t>(b);
        m_lastPocket = clip.pocket;
        ++m_pocketings;
    }
}

uint32_t CBilliardTaskReplay::PickReplayBall() {
    // Only a real ball number (1-15) names a money ball; rotation and four-ball (255) always draw.
    if (m_row != nullptr && m_row->moneyBall >= 1 && m_row->moneyBall < kClips && m_clips[m_row->moneyBall].valid != 0)
        return m_row->moneyBall;
    uint32_t balls[kClips];
    uint32_t n = 0;
    for (uint32_t b = 1; b < kClips; ++b)
        if (m_clips[b].valid != 0) balls[n++] = b;
    if (n == 0) return 0;
    if (CBilliardScene* scene = GetCurrentBilliardScene()) {
        // n swaps of two entries, each drawn from the scene's generator.
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t i = scene->m_random.Next() % n;
            const uint32_t j = scene->m_random.Next() % n;
            const uint32_t t = balls[i];
            balls[i] = balls[j];
            balls[j] = t;
        }
    }
    return balls[0];
}

void CBilliardTaskReplay::StartReplay(int32_t kind) {
    m_kind = kind;
    ResetHandlers();
    m_idle = 0;
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_tasks != nullptr) {
        m_camera = static_cast<CBilliardTaskCamera*>(scene->m_tasks->Find(kTaskCamera));
        m_live = static_cast<CBilliardTaskLive*>(scene->m_tasks->Find(kTaskLive));
    }
    SetStateNow(&CBilliardTaskReplay::BeginReplay);
}

void CBilliardTaskReplay::BeginReplay() {
    m_chosen[0] = PickReplayBall();
    m_chosen[1] = PickReplayBall();
    m_variantBall[0] = static_cast<uint32_t>(m_lastBall);
    m_variantBall[1] = m_chosen[0];
    m_variantBall[2] = m_chosen[1];
    if (m_table != nullptr) {
        m_table->SaveState();
        m_table->SaveSnapshot(m_afterShot);
        // The re-runs play the shot just played: its strokes and pair corrections.
        m_request = ShotRequest{};
        m_request.BreakShot = m_table->BreakShot == 1 ? 1 : 0;
        m_request.CorrectionList = m_table->CorrectionList;
        m_request.shots[0] = m_table->StrokeShots[0];
        m_request.shots[1] = m_table->StrokeShots[1];
        m_request.replayCamera = &m_stepCamera;
    }
    m_step = 0;
    m_currentBall = 0;
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_screens != nullptr)
        scene->m_screens->m_replay.ShowIfBuilt();
    Bind(kBindDraw10, nullptr);
    SetStateNow(&CBilliardTaskReplay::PlayReplayStep);
}

void CBilliardTaskReplay::SetStepCamera(uint32_t ball, int32_t pocket) {
    m_stepCamera = BilliardShotCameraData{};
    // Every step names what it follows: the re-run marks its moving balls on the table as any shot does.
    m_stepCamera.useWeights = 1;
    const CBilliardBall& d = m_table->Live.balls[ball & 15];
    const auto followDropAndToucher = [&](int32_t towards) {
        m_stepCamera.weights[ball & 15] = 1.0f;
        if (d.LastBallHit < 16) m_stepCamera.weights[d.LastBallHit] = 1.0f;
        // The view turns to take in the pocket the ball is heading for.
        if (towards >= 0 && towards < 6) {
            m_stepCamera.useExtraPoint = 1;
            m_stepCamera.extraPoint = GetPocketCenter(towards);
        }
    };
    switch (m_step) {
    case 0:
        // From behind the shooter's ball along the cue; it follows the ball only when it alone dropped.
        m_stepCamera.startYaw = m_table->AimYaw;
        m_stepCamera.start = m_table->Live.balls[m_table->CueIndex & 15].position;
        m_stepCamera.angles[0] = 0.43633232f;
        m_stepCamera.angles[1] = 0.17453292f;
        if (m_pocketings == 1) followDropAndToucher(m_lastPocket);
        break;
    case 1:
        m_stepCamera.startYaw = kReplayPi;
        m_stepCamera.start = d.position;
        m_stepCamera.angles[0] = 0.9599311f;
        m_stepCamera.angles[1] = 0.10471976f;
        followDropAndToucher(pocket);
        break;
    default:
        // A fixed view of the pocket from above it, looking where the ball drops; it follows no ball, so the
        // view keeps its widest angle instead of closing in on nothing.
        m_stepCamera.start = GetPocketDropPoint(pocket);
        m_stepCamera.fixedView = 1;
        m_stepCamera.viewPoint = m_stepCamera.start;
        m_stepCamera.angles[0] = 0.87266463f;
        m_stepCamera.angles[1] = 0.87266463f;
        break;
    }
}

void CBilliardTaskReplay::StopLiveView() {
    CBilliardTaskLive* live = m_live != nullptr ? m_live : m_table != nullptr ? m_table->LiveTask : nullptr;
    if (live != nullptr) live->StopLiveView();
}

void CBilliardTaskReplay::PlayReplayStep() {
    // The view of the step before (or of the shot itself) ends, so this step's camera starts a view of its own.
    StopLiveView();
    if (m_step >= GetReplayStepCount()) {
        SetStateNow(&CBilliardTaskReplay::EndReplay);
        return;
    }
    const uint32_t ball = m_variantBall[m_step] < kClips ? m_variantBall[m_step] : 0;
    m_currentBall = ball;
    const Clip& clip = m_clips[ball];
    m_framesPlayed = 0;
    m_ballDownFrames = 0;
    if (m_table != nullptr) {
        m_table->LoadSnapshot(clip.snapshot);
        CopySimulationState(m_table->Live, clip.live);
        SetStepCamera(ball, clip.pocket);
        m_table->ReplayShot(ball, m_step);
        ++m_step;
        m_table->StartShot(m_request);
    } else {
        ++m_step;
    }
    SetState(&CBilliardTaskReplay::WatchReplay);
}

bool CBilliardTaskReplay::IsReplayStepDone() const {
    if (m_table == nullptr || m_table->IsResting()) return true;
    return m_ballDownFrames > kReplayDropFrames && m_framesPlayed > kReplayMinFrames;
}

void CBilliardTaskReplay::WatchReplay() {
    ++m_framesPlayed;
    if (m_table != nullptr && m_currentBall != 0 && m_table->IsPocketed(m_currentBall)) ++m_ballDownFrames;
    if (IsReplayStepDone()) SetStateNow(&CBilliardTaskReplay::PlayReplayStep);
}

void CBilliardTaskReplay::EndReplay() {
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_screens != nullptr)
        scene->m_screens->m_replay.PlayLeaveIfBuilt();
    // A view left running would go on moving the camera the match puts back.
    StopLiveView();
    if (m_table != nullptr) m_table->Unbind(kBindState);
    Unbind(kBindState);
    Unbind(kBindDraw10);
    m_idle = 1;
}

}  // namespace mng_billiard
