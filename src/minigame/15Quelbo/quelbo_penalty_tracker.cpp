/*
 * Counts misses and lock-out frames per contestant and drives the penalty screen, the mask and the
 * pad pause from them. IsReady must have returned true before Start, since the screen ignores an
 * opening while it is not built and a second Start is ignored while active. AddMiss then begins a
 * lock-out, Update counts it down and releases the contestant, and CanPress and JustFreed report
 * the result. While the tracker is inactive, both of those answer true.
 */
#include "src/minigame/15Quelbo/quelbo_penalty_tracker.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_penalty_2d.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"

namespace mng_quelbo {

namespace {

// Equals the number of strike slots on a panel.
constexpr uint8_t kMissesOut = 2;
constexpr int32_t kLockoutSeconds = 9;

bool TrackerTwoPlayer() { return g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0; }

}  // namespace

// The result is above 0 in every case, which the modulo in Update depends on.
int32_t QuelboIntegerFrameRate() {
    return g_pActionManager != nullptr && g_pActionManager->m_framesPerSecond > 0 ? g_pActionManager->m_framesPerSecond
                                                                                   : 60;
}

CPenaltyTracker::CPenaltyTracker() {
    Screen = new CPenalty2D(TrackerTwoPlayer() ? 1 : 0);
    Records[0] = new SRecord;
    Records[1] = new SRecord;
}

CPenaltyTracker::~CPenaltyTracker() {
    delete Records[0];
    delete Records[1];
    delete Screen;
}

bool CPenaltyTracker::IsReady() {
    if (Ready == 0 && Screen != nullptr && Screen->IsReady()) Ready = 1;
    return Ready != 0;
}

void CPenaltyTracker::Start() {
    if (Active != 0) return;
    Active = 1;
    for (SRecord* r : Records) {
        r->Frames = 0;
        r->Misses = 0;
        r->JustFreed = 0;
    }
    if (Screen != nullptr) Screen->OpenStrikes();
}

// The records keep their values, so IsOut and BothOut still report the last round until the next
// Start.
void CPenaltyTracker::Stop() {
    if (Active == 0) return;
    if (Screen != nullptr) Screen->CloseStrikes();
    Active = 0;
}

void CPenaltyTracker::AddMiss(int32_t contestant) {
    if (Active == 0) return;
    const int32_t i = contestant & 1;
    SRecord& r = *Records[i];
    // A contestant already out keeps its marks: there is no third slot to strike.
    if (r.Misses >= kMissesOut) return;
    if (CPlayerBase* p = QuizPlayer(i)) p->SetMaskShown(true);
    if (g_pQuelboApp != nullptr) g_pQuelboApp->SetPadPause(i, 0);
    if (Screen != nullptr) {
        Screen->ShowFrame(i, 1);
        // Uses the count before it is raised: the first miss marks slot 0, the second slot 1.
        Screen->SetStrike(i, r.Misses, 1);
    }
    ++r.Misses;
    // Only the first miss starts a timer, 9 * 60 = 540 frames at 60 per second. The second leaves
    // the contestant out, with no countdown to release it.
    if (r.Misses == 1) {
        r.Frames = int16_t(kLockoutSeconds * QuelboIntegerFrameRate());
        if (Screen != nullptr) {
            Screen->ShowCounter(i);
            // One less than the full time, matching what Update shows next: 539 frames are 8.98 s,
            // rounded down to 8.
            Screen->SetCounter(i, kLockoutSeconds - 1);
        }
    }
}

bool CPenaltyTracker::CanPress(int32_t contestant) const {
    if (Active == 0) return true;
    const SRecord& r = *Records[contestant & 1];
    return r.Misses < kMissesOut && r.Frames <= 0;
}

bool CPenaltyTracker::IsOut(int32_t contestant) const { return Records[contestant & 1]->Misses >= kMissesOut; }

bool CPenaltyTracker::BothOut() const { return IsOut(0) && IsOut(1); }

bool CPenaltyTracker::JustFreed(int32_t contestant) const {
    return Active == 0 || Records[contestant & 1]->JustFreed != 0;
}

void CPenaltyTracker::Update() {
    if (Ready == 0) return;
    if (Active != 0 && Paused == 0) {
        const int32_t rate = QuelboIntegerFrameRate();
        for (int32_t i = 0; i < 2; ++i) {
            SRecord& r = *Records[i];
            // The flag lasts until the next unpaused update, so a pause right after a release
            // keeps it set.
            r.JustFreed = 0;
            if (r.Frames > 0) {
                --r.Frames;
                r.JustFreed = r.Frames == 0 ? 1 : 0;
            }
            if (r.Frames > 0) {
                if (Screen != nullptr)
                    Screen->SetCounter(i, int32_t(std::floor(float(r.Frames) * QuelboFrameTime())));
                // One tick per whole second left: 540 frames at 60 per second tick at 480, 420 and
                // so on down to 60, eight times, and not at 0.
                if (!TrackerTwoPlayer() && i == 0 && r.Frames % rate == 0) PlayQuelboCue(605, 11);
            }
            if (r.JustFreed == 0) continue;
            if (g_pQuelboApp != nullptr) {
                const int32_t lead = g_pQuelboApp->ScoreOf(i) - g_pQuelboApp->ScoreOf(1 - i);
                if (CPlayerBase* p = QuizPlayer(i)) {
                    // Only a deficit is passed on: 40 against 65 gives -25, while a leader gets 0
                    // and so the neutral stance.
                    p->PlayStance(lead < 0 ? lead : 0, 1, 1);
                    p->SetMaskShown(false);
                }
                g_pQuelboApp->SetPadPause(i, 1);
            }
            if (Screen != nullptr) {
                Screen->ShowFrame(i, 0);
                Screen->HideCounter(i);
            }
            if (TrackerTwoPlayer() || i == 0) {
                PlayQuelboCue(858, 29);
                PlayQuelboCue(862, 32);
            }
        }
    }
    // Runs while paused as well, so slots being revealed carry on.
    if (Screen != nullptr) Screen->Update();
}

}  // namespace mng_quelbo
