// The playing frame of a cut-scene: the scene time (free-running, or read from the sound stream or a
// movie through the speed table), the sections streamed ahead of it, the players' update, camera cuts,
// speed and reduced-rate requests, the skip, the end, and the camera evaluation for the cut-scene camera.
#include <cmath>
#include <cstring>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "port/button_assignment.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/action/action_movietex_manager.h"
#include "src/action/screen_fade.h"
#include "src/action/snd_auth_sync_controler.h"
#include "src/file/file_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_globals.h"
#include "src/save_data/system_data.h"
#include "src/scene/water.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"

namespace {
namespace event_play {

constexpr int32_t kMovieTexManagerActionId = 172;
constexpr int32_t kPopupKind = 3;
constexpr int32_t kPopupValue = 1;
constexpr int32_t kPopupFlags = 7;
constexpr int32_t kQuickSkipOption = 0;
constexpr uint32_t kReducedRateTicks = 2;
constexpr uint32_t kReducedRateRequest = 3;
constexpr float kReducedRateSpeed = 1.5f;
constexpr int32_t kEndMissionType = 1000;
constexpr int32_t kPopupGameMode = 3;

// Each player before its children, siblings in order.
void ResetSimulations(CAuthPlayBase* first) {
    for (CAuthPlayBase* p = first; p != nullptr; p = p->nextSibling) {
        p->ResetSimulation();
        ResetSimulations(p->firstChild);
    }
}

// Null when no action has the movie id or when the action found is of another type; callers take
// null as "no movie drives this scene".
CActionMovie* Movie() { return dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId)); }

// The camera search: the top-level players and, below path players that carry the camera, their children;
// the first camera track of the kind that writes the record ends it.
int32_t SearchCamera(CAuthPlayBase* first, int32_t kind, uint32_t pathFlag, AuthCameraRecord* record, float time,
                     vqd::cmm_matrix_stack* stack) {
    for (CAuthPlayBase* p = first; p != nullptr; p = p->nextSibling) {
        const bool pushed = stack != nullptr && stack->push();
        int32_t found = 0;
        const int32_t k = p->GetKind();
        if (k == kind) {
            found = p->EvaluateCamera(record, time);
        } else if (k == int32_t(kAuthNodePath) && p->node != nullptr &&
                   (AuthWord(p->node, kAuthNodePathFlagsField) & pathFlag) != 0) {
            // The path player is updated to the asked time before the search goes below it, and
            // inside the pushed matrix, so that its children are evaluated after it and on the
            // same stack level.
            p->Update(time);
            found = SearchCamera(p->firstChild, kind, pathFlag, record, time, stack);
        }
        // The pop comes before the early return, so the stack is balanced on a hit as well as on a
        // miss.
        if (pushed) stack->pop();
        if (found != 0) return 1;
    }
    return 0;
}

int32_t SearchPass(CAuthPlayBase* tree, int32_t kind, uint32_t pathFlag, AuthCameraRecord* record, float time) {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    const bool pushed = stack != nullptr && stack->push();
    // The search starts from identity on a pushed copy, so the caller's matrix neither affects the
    // camera nor is changed by it. Without a matrix stack the search still runs, just without the
    // pushes.
    if (pushed) stack->load_identity();
    const int32_t found = SearchCamera(tree, kind, pathFlag, record, time, stack);
    if (pushed) stack->pop();
    return found;
}

}  // namespace event_play
}  // namespace

// ---- section and cut queries

uint32_t CActionEvent::SectionCount() const {
    // A missing table or a count that is negative as a signed number gives 0. SectionRecord checks
    // its index against this count, so its table pointer is non-null whenever it goes on to use
    // it.
    if (sceneData == nullptr || AuthFollow(sceneData, kAuthRootSections) == nullptr) return 0;
    const int32_t n = int32_t(AuthWord(sceneData, kAuthRootSectionCount));
    return n > 0 ? uint32_t(n) : 0;
}

uint32_t CActionEvent::CutCount() const {
    if (sceneData == nullptr) return 0;
    const int32_t n = int32_t(AuthWord(sceneData, kAuthRootCutCount));
    if (n <= 0 || AuthFollow(sceneData, kAuthRootCuts) == nullptr) return 0;
    return uint32_t(n);
}

const uint8_t* CActionEvent::SectionRecord(int32_t n) const {
    if (n < 0 || uint32_t(n) >= SectionCount()) return nullptr;
    return AuthFollow(sceneData, kAuthRootSections) + uint32_t(n) * kAuthSectionBytes;
}

const uint8_t* CActionEvent::GetCut(int32_t n) const {
    if (n < 0 || uint32_t(n) >= CutCount()) return nullptr;
    return AuthFollow(sceneData, kAuthRootCuts) + uint32_t(n) * kAuthCutBytes;
}

// Ranges are half-open: with sections 0 to 100 and 100 to 200, t = 100 belongs to section 1. A
// time in no section gives -1, and a scene that follows a movie reports section 0 throughout.
int32_t CActionEvent::GetSectionAt(float t) const {
    if ((runtimeFlags & kEventFollowsMovie) != 0) return 0;
    const uint32_t count = SectionCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* s = SectionRecord(int32_t(i));
        if (AuthFloat(s, 0) <= t && t < AuthFloat(s, 4)) return int32_t(i);
    }
    return -1;
}

// Same half-open test as GetSectionAt; -1 means that the time lies in a gap between cuts or
// outside them, and Play treats a move into or out of a gap as a cut change too.
int32_t CActionEvent::GetCutAt(float t) const {
    if ((runtimeFlags & kEventFollowsMovie) != 0) return 0;
    const uint32_t count = CutCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* c = GetCut(int32_t(i));
        if (AuthFloat(c, 0) <= t && t < AuthFloat(c, 4)) return int32_t(i);
    }
    return -1;
}

int32_t CActionEvent::IsLastSection(int32_t n) const { return n >= 0 && uint32_t(n) + 1 == SectionCount() ? 1 : 0; }

// ---- speed

int32_t CActionEvent::SetSpeedFactor(float factor) {
    // The first caller in a frame wins: the latch makes later calls return 1 with no effect until
    // Play clears it before the next player walk. The factor scales requestedSpeed, so 0.5 on a
    // requested 1.5 gives 0.75.
    if (speedLatch != 0) return 1;
    currentSpeed = factor * requestedSpeed;
    ApplySpeed(currentSpeed);
    speedLatch = 1;
    return 0;
}

// Holds until AdvanceTime uses it. Play clears the request just before the player walk, so one
// made earlier than that in the frame is lost.
int32_t CActionEvent::RequestFrameSnap() {
    snapRequest = 1;
    return 0;
}

// ---- time

float CActionEvent::ReadTime() const {
    float raw;
    if (CActionMovie* movie = event_play::Movie()) {
        raw = movie->GetSyncFrame();
    } else {
        raw = GetAuthSyncControler().GetSyncTime();
    }
    // The table maps a raw sync frame to scene time, with linear interpolation between entries:
    // raw 10.25 with entries 20 and 24 at 10 and 11 gives 21. A negative raw frame, or one with no
    // following entry, gives the last entry.
    if (speedTable != nullptr && speedCount > 0) {
        const float f = std::floor(raw);
        if (f < 0.0f || f + 1.0f >= float(speedCount)) return speedTable[speedCount - 1];
        const auto i = uint32_t(f);
        return speedTable[i] + (speedTable[i + 1] - speedTable[i]) * (raw - f);
    }
    // Without a table, a negative sync time becomes the scene's end time, which lets the end test
    // in Play finish or loop the scene.
    if (raw < 0.0f) return sceneData != nullptr ? AuthFloat(sceneData, kAuthRootEndTime) : 0.0f;
    return raw;
}

// Rounds a fractional time up when it lies in the last unit of a cut or in the gap after it: with
// a cut ending at 120 and the next starting there, 119.5 becomes 120. The last cut has no
// successor and is left alone.
void CActionEvent::SnapToGap() {
    const uint32_t count = CutCount();
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const float end = AuthFloat(GetCut(int32_t(i)), 4);
        const float nextStart = AuthFloat(GetCut(int32_t(i + 1)), 0);
        if (end - 1.0f <= time && time < nextStart) {
            time = std::ceil(time);
            return;
        }
    }
}

void CActionEvent::AdvanceTime() {
    if (soundSync != 0 || event_play::Movie() != nullptr) {
        time = ReadTime();
    } else {
        // At speed 1 a frame advances the scene by half a unit, so two frames make one unit of
        // scene time.
        time += 0.5f * currentSpeed;
    }
    SnapToGap();
    if (snapRequest != 0) {
        time = std::ceil(time);
        snapRequest = 0;
    }
}

// ---- the playing frame

void CActionEvent::Play() {
    using namespace event_play;
    if ((runtimeFlags & kEventNoSceneData) != 0) {
        runtimeFlags |= kEventEndRequested;
        return;
    }
    if ((runtimeFlags & kEventFirstFrameDone) == 0) {
        if (std::strcmp(name, "D0330") == 0 && g_pFileManager != nullptr) {
            g_pFileManager->m_loadingMode = 1;
            g_pFileManager->m_frameBudgetMs = 2;
            g_pFileManager->m_stepsPerFrame = 0x7FFFFFFF;
        }
        runtimeFlags |= kEventFirstFrameDone;
    }
    CActionMovie* movie = Movie();
    if (movie == nullptr) {
        HandleSkip();
    } else if (movie->IsFinished() != 0) {  // play state 4: the movie ended or was let go
        state = kEventStateRelease;
    }
    const int32_t section = GetSectionAt(time);
    // Normally the section after the current one is streamed ahead. After a sound stall the
    // current section itself is what is missing, so that one is asked for instead.
    LoadSection(soundStalled != 0 ? section : section + 1);
    const float rememberedSpeed = currentSpeed;
    // The per-frame speed, latch and snap request must be reset before UpdatePlayers, since
    // players may set them again during the walk; a factor that is not renewed thus lapses after
    // one frame.
    currentSpeed = requestedSpeed;
    speedLatch = 0;
    snapRequest = 0;
    const uint32_t played = UpdatePlayers();
    const int32_t cut = GetCutAt(time);
    // A cut is a jump in the picture, so the simulations restart rather than carry their motion
    // over it, and the render context's record of sent state is dropped.
    if (cut != cutIndex) {
        if (vqd::render_context* context = vqd::gs_current_render_context()) vqd::gs_context_invalidate_sent(context);
        ResetSimulations(playerTree);
        cutIndex = cut;
    }
    if (reducedRateRequest != 0 && reducedRateActive == 0 && g_pActionManager != nullptr &&
        g_pActionManager->m_gameSpeed == kReducedRateTicks) {
        g_pActionManager->PushRequest(kReducedRateRequest);
        reducedRateActive = 1;
        requestedSpeed = currentSpeed = kReducedRateSpeed;
    }
    // Catches a factor that has lapsed: if the last frame ran at 0.5 and nobody set a factor now,
    // currentSpeed is back at 1 and ApplySpeed has to be told. When the latch is set,
    // SetSpeedFactor has already done so.
    if (speedLatch == 0 && currentSpeed != rememberedSpeed) ApplySpeed(requestedSpeed);
    const float before = time;
    // Bit 0 of the players' combined result holds the scene time for this frame.
    if ((played & 1) == 0) {
        AdvanceTime();
        if (reducedRateActive != 0) {
            const uint32_t cuts = CutCount();
            for (uint32_t i = 0; i < cuts; ++i) {
                const float start = AuthFloat(GetCut(int32_t(i)), 0);
                // The reduced-rate step of 0.75 could jump over a cut's first frame, so a time
                // less than one unit before a start is rounded up: for a start at 240, 239.5
                // becomes 240 instead of going on to 240.25.
                if (start - 1.0f < time && time < start) time = std::ceil(time);
            }
        }
    }
    // UpdatePlayers clears reducedRateRequest before its walk, so the reduced rate ends in the
    // first frame in which no player renews it. Rounding up puts the time back on a whole unit.
    if (reducedRateActive != 0 && reducedRateRequest == 0) {
        if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        reducedRateActive = 0;
        requestedSpeed = currentSpeed = 1.0f;
        time = std::ceil(time);
    }
    if (movie == nullptr && time >= AuthFloat(sceneData, kAuthRootEndTime)) {
        if ((startFlags & kEventStartLoop) != 0) {
            time = 0.0f;
        } else {
            if (const CMission* mission = GetCurrentMission(); mission != nullptr && mission->m_kind == kEndMissionType)
                ScreenFadeStart(1, 1.0f, -1);
            state = kEventStateFinished;
        }
    }
    const int32_t now = GetSectionAt(time);
    // The new time counts only if its section can be bound. A free-running scene goes back to the
    // earlier time and tries again next frame; a sound-driven one takes its time from the stream,
    // so the stream is paused until the section is ready.
    const int32_t committed = CommitSection(now);
    if (soundSync == 0) {
        if (committed == 0) time = before;
    } else {
        CSndAuthSyncControler& sync = GetAuthSyncControler();
        if (committed == 0) {
            if (!sync.IsPaused()) sync.Pause(1);
            soundStalled = 1;
        } else {
            if (sync.IsPaused()) sync.Pause(0);
            soundStalled = 0;
        }
    }
    // Sent last, so that the movie textures get the time after a possible step back.
    if (auto* movies = dynamic_cast<CActionMovieTexManager*>(GetActionById(kMovieTexManagerActionId)))
        movies->SetTime(time);
}

// ---- skip

void CActionEvent::HandleSkip() {
    using namespace event_play;
    if (skipStarted == 0) {
        const PadButtonState* pad = padListener != nullptr ? padListener->GetInputState() : nullptr;
        bool immediate = false;
        if (pad != nullptr && GetMissionSpecialFlag() != 0 &&
            PadTestButtons(pad, 1u << (uint32_t(CancelButtonIndex) & 31)) != 0) {
            // Skip-all during a replay: the replay ends after this scene.
            SkipReplayToLast();
            immediate = true;
        }
        // The request flag is cleared only where the skip goes ahead, so a request that arrives
        // while the mission state forbids skipping stays pending.
        if ((runtimeFlags & kEventSkipRequested) != 0) immediate = true;
        bool popup = false;
        const uint32_t enabled = pad != nullptr && pad->reader != nullptr ? uint32_t(pad->reader->buttons) : ~0u;
        if (pad != nullptr && (pad->held & enabled & kEventSkipPopupButton) != 0) {
            // Granted at the first held frame with the quick-skip option, else once the hold already stood at
            // its limit before this frame.
            const bool quick = CSystemData::GetOption(g_pSystemData, kQuickSkipOption) != 0 || GetMissionSpecialFlag() != 0;
            // The hold is tested before it is counted up: with a limit of 30, the popup is granted
            // on the 31st held frame. Letting go resets the count.
            popup = quick || skipHold >= kEventSkipHoldFrames;
            if (skipHold < kEventSkipHoldFrames) ++skipHold;
        } else {
            skipHold = 0;
        }
        if ((immediate || popup) && IsMissionNotInState3() == 0) {
            runtimeFlags &= ~kEventSkipRequested;
            if (!immediate && skipPopup == nullptr) {
                // If the popup cannot be created, skipStarted stays 0 and the next frame may try
                // again.
                if (auto* box = dynamic_cast<CActionCommonPopup*>(
                        PushMenuAction(kCommonPopupId, static_cast<CActionCommonPopupCallback*>(this), 1))) {
                    box->Open(kPopupKind, kPopupValue, kPopupFlags);
                    skipPopup = box;
                    skipStarted = 1;
                }
            } else {
                StartSkipFade();
                skipStarted = 1;
            }
        }
    }
    // The countdown waits while the popup is open. A fade started above is already counted down
    // once in this same call.
    if (skipStarted != 0 && skipPopup == nullptr) {
        if (skipCountdown > 0) --skipCountdown;
        if (skipCountdown <= 0) state = kEventStateRelease;
    }
}

// The fade, the countdown and the sound stop share one length, so the scene is released as the
// screen and the sound finish fading.
void CActionEvent::StartSkipFade() {
    ScreenFadeStart(kEventSkipFadeFrames, 1.0f, -1);
    skipCountdown = kEventSkipFadeFrames;
    skipHold = 0;
    CSndAuthSyncControler& sync = GetAuthSyncControler();
    if (soundSync != 0 && sync.IsStarted()) sync.Stop(kEventSkipFadeFrames);
}

void CActionEvent::OnPopupResult(int32_t result) {
    if (result == 1) {
        StartSkipFade();
    } else if (result == 0) {
        // A refusal clears skipStarted, so that HandleSkip listens to the pad again.
        skipStarted = 0;
    }
    skipPopup = nullptr;
}

void CActionEvent::OnGameModeChange(uint32_t previousMode, uint32_t newMode) {
    if (GetActionEvent() == nullptr || PopupPauseFlag == 0) return;
    CSndAuthSyncControler& sync = GetAuthSyncControler();
    if (sync.m_enabled == 0) return;
    if (newMode == uint32_t(event_play::kPopupGameMode) && sync.IsStarted() && !sync.IsPaused()) {
        sync.Pause(1);
    } else if (previousMode == uint32_t(event_play::kPopupGameMode) && sync.IsPaused()) {
        sync.Pause(0);
    }
}

// ---- cameras

int32_t CActionEvent::EvaluateCameras(AuthCameraRecord* record) {
    using namespace event_play;
    if ((runtimeFlags & kEventFollowsMovie) != 0) return 0;
    // The first camera evaluation with no hold left is what turns a ready scene into a playing
    // one; it happens even when record is null.
    if (state == kEventStateReady && hold == 0) state = kEventStatePlaying;
    if (state != kEventStatePlaying || record == nullptr) return 0;
    const int32_t found = SearchPass(playerTree, int32_t(kAuthNodeMainCamera), kAuthPathCarriesMainCamera, record, time);
    AuthCameraRecord ripple{};
    // The ripple camera is searched for in a pass of its own and cleared when none is found, so
    // that an earlier view does not linger. The return value tells about the main camera alone.
    if (SearchPass(playerTree, int32_t(kAuthNodeRippleCamera), kAuthPathCarriesRippleCamera, &ripple, time) != 0)
        CRippleManager::SetSecondaryView(&ripple);
    else
        CRippleManager::SetSecondaryView(nullptr);
    return found;
}
