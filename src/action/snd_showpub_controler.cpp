/*
 * Runs the pub show as a state machine stepped once per Update. Begin resets it but leaves
 * m_running at 0, and until that is raised Update advances nothing but the fade. Each phase (idle
 * before, a dance, idle after) passes through preparing, playing and fading out;
 * kShowPubFinishFading then picks the next phase and returns to kShowPubFinishInitializing, so
 * idles and dances alternate. Interrupt changes the phase type and lets the state machine find its
 * own way to the waiting state. CShowPubFade covers the changes between phases.
 */
#include "src/action/snd_showpub_controler.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_fixed.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/scene/scene_frame.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/sound/sound_story_phase.h"
#include "src/wanderer/random15.h"

namespace {
namespace snd_showpub {

constexpr const char* kPoleMusic = "data/sound/stream/advbgm_dance02.adx";
constexpr const char* kFloorMusic = "data/sound/stream/advbgm_dance01.adx";
constexpr const char* kAmbience = "data/sound/stream/amb_pub.aix";
constexpr const char* kShowFlags[3] = {"SHOP_ショーパブ_グラマラス", "SHOP_ショーパブ_普通", "SHOP_ショーパブ_スレンダー"};
constexpr int32_t kDanceSeenSlot = 813;
// Compared with m_frameCounter, which grows by one per running Update.
constexpr float kIdleFrames = 240.0f;
// A dance ends this far before the end of its music, so the fade-out starts while the music still
// plays: a length of 3000 ends the dance at 2970.
constexpr float kMusicTail = 30.0f;
constexpr uint32_t kNoHandle = 0xFFFFFFFFu;
constexpr uint32_t kTalkAfterDance = 0x1830462;
constexpr uint32_t kTalkBeforeDance = 0x18304DA;

// Rows are the protagonist (0 to 3) and columns the show kind (0 to 5) that Begin draws.
constexpr uint32_t kIdleEntities[4][6] = {
    {0xEE0355, 0xEE0354, 0xEE0356, 0xEE0357, 0xEE0358, 0xEE0359},
    {0xEE0022, 0xEE00EB, 0xEE00FC, 0xEE0144, 0xEE0146, 0xEE0147},
    {0xEE0163, 0xEE0165, 0xEE0166, 0xEE0167, 0xEE0168, 0xEE0169},
    {0xEE016A, 0xEE016B, 0xEE016C, 0xEE016D, 0xEE016E, 0xEE016F},
};
// Entry 0 means no entity. HideEntities uses 1 and 3 to 5 for the floor dance, and 2 and 6 to 8
// for the pole dance.
constexpr uint32_t kDanceEntities[9] = {0, 0xCC0059, 0xCC0058, 0xCC0047, 0xCC0048, 0xCC0049, 0xCC004A, 0xCC004B, 0xCC004C};

// Null when the action is absent or of another type, so callers test the result on every use.
CActionCameraManager* Cameras() { return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)); }
CCCC* Conversation() { return dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); }
Entity* FindEntity(uint32_t id) {
    return id != 0 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr;
}

}  // namespace snd_showpub
}  // namespace

// ---- CShowPubFade

void CShowPubFade::Update() {
    // Freezing keeps the alpha and the frame count, so the fade resumes where it stopped.
    if (m_frozen != 0) return;
    if (m_state == kFadeIn) {
        // The first step of a fade-in shows full cover. With 30 frames from 0, the alphas are 1,
        // 29/30 and so on down to 1/30, and the thirty-first update clears the cover and ends the
        // fade.
        if (m_fadeFrames > 0.0f && m_currentFrame <= 0.0f) {
            m_alpha = 1.0f;
            m_currentFrame += 1.0f;
        } else if (m_fadeFrames > m_currentFrame && m_currentFrame > 0.0f) {
            m_alpha = 1.0f - m_currentFrame / m_fadeFrames;
            m_currentFrame += 1.0f;
        } else {
            m_currentFrame = 1.0f;
            m_fadeFrames = 0.0f;
            m_alpha = 0.0f;
            m_state = kNone;
        }
    } else if (m_state == kFadeOut) {
        // From frame 1 of 30 the alpha goes from 1/30 to 29/30 and reaches 1 on the thirtieth
        // update. A length of 0 gives full cover at once.
        if (m_fadeFrames > m_currentFrame) {
            m_alpha = m_currentFrame / m_fadeFrames;
            m_currentFrame += 1.0f;
        } else {
            // No branch above handles this state, so the cover stays full until a new fade is set.
            // StepState waits for it in kShowPubFading.
            m_state = kFinishFadeOut;
            m_currentFrame = 1.0f;
            m_fadeFrames = 0.0f;
            m_alpha = 1.0f;
        }
    }
}

void CShowPubFade::Draw() const {
    // The colour bytes stay 0, so the cover is black and only its top byte varies. It is queued
    // even when the alpha is 0.
    const uint32_t alphaByte = static_cast<uint32_t>(static_cast<uint8_t>(m_alpha * 255.0f));
    const Brix::im2d_descriptor quad{static_cast<int32_t>(alphaByte << 24), 0, CRenderTarget::GetWidth(2),
                                     CRenderTarget::GetHeight(2), {0.0f, 0.0f, 1.0f, 1.0f}};
    const float corner[3] = {0.0f, 0.0f, 0.0f};
    Brix::im2d_queue(&quad, corner, 0xFFFF, Brix::kIm2dRaw);
}

// ---- CSndShowPubControler

uint32_t CSndShowPubControler::IdleEntity(int32_t protagonist, int32_t kind) {
    // Anything out of range gives 0, which FindEntity treats as no entity. Protagonist 1 with kind
    // 2 gives 0xEE00FC.
    if (protagonist < 0 || protagonist > 3 || kind < 0 || kind > 5) return 0;
    return snd_showpub::kIdleEntities[protagonist][kind];
}

uint32_t CSndShowPubControler::DanceEntity(int32_t index) {
    return index >= 0 && index <= 8 ? snd_showpub::kDanceEntities[index] : 0;
}

const char* CSndShowPubControler::PlayingTypeName(int32_t type) {
    static const char* const kNames[4] = {"ILDE_BEFORE", "DANCE_POLE", "DANCE_YUKA", "ILDE_AFTER"};
    // An interrupted show has an empty name, which keeps it apart from an unknown type.
    return type >= 0 && type < 4 ? kNames[type] : (type == kShowPubInterrupted ? "" : "UNKNOWN");
}

const char* CSndShowPubControler::StateName(int32_t state) {
    static const char* const kNames[11] = {"UNINITIALIZED", "INITIALIZING", "FINISHINITIALIZING", "PREPARING",
                                           "FINISHPREPARING", "PLAYING",      "FINISHPLAYING",      "FADING",
                                           "FINISHFADING",  "FINALIZING",   "WAIT_FOR_FINISH"};
    return state >= 0 && state < 11 ? kNames[state] : "UNKNOWN";
}

CSndShowPubControler::CSndShowPubControler() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CCameraFixed();
    vqd::heap_pop_category();
    // The camera enters the entity registry before the camera manager accepts it, so the failure
    // path has to take it out again before deleting it.
    camera->SetNameAndRegister("CCameraFixed");
    CActionCameraManager* cameras = snd_showpub::Cameras();
    const uint32_t id = cameras != nullptr ? cameras->AddCamera(camera) : kCameraIdFailure;
    if (id == kCameraIdFailure) {
        // Not registered: the camera is still ours.
        if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(camera);
        delete camera;
    } else {
        // Only the id is kept. The camera is looked up again at each use and removed by request in
        // the destructor.
        m_fixedCamera = static_cast<int32_t>(id);
    }
}

CSndShowPubControler::~CSndShowPubControler() {
    if (CActionCameraManager* cameras = snd_showpub::Cameras()) cameras->RequestRemove(m_fixedCamera, 0, 0);
    // Stops the streams and lowers the scenario flags, which would otherwise outlast the show.
    Stop();
}

void CSndShowPubControler::Begin(int32_t plain) {
    m_state = kShowPubInitializing;
    m_frameCounter = m_bgmFrame = m_previousBgmFrame = m_bgmLength = 0.0f;
    m_running = 0;
    // Forgets the old music without stopping it, so a running show needs Stop first. The ambience
    // handle is kept, and ambience still playing is not started twice.
    m_bgmHandle = snd_showpub::kNoHandle;
    m_playingType = m_previousType = kShowPubUnknown;
    m_showKind = kShowPubNoKind;
    m_danceShown = 0;
    // The point the dance camera looks at, and the anchor from which the idle camera's eye is
    // blended.
    const float base[4] = {0.0f, 1.0f, -0.8f, 0.0f};
    std::memcpy(m_cameraBase, base, sizeof base);
    // The plain mode follows the flag of every Begin.
    m_plainMode = plain != 0 ? 1 : 0;
    if (m_plainMode != 0) {
        // Plain mode starts directly with the floor dance. With no show kind there is no idle
        // entity to show and no talk in mid-dance.
        m_playingType = kShowPubDanceFloor;
        m_previousType = kShowPubUnknown;
    } else {
        m_showKind = Random15() % 6;
        m_previousType = kShowPubUnknown;
        m_playingType = kShowPubIdleBefore;
    }
}

void CSndShowPubControler::Stop() {
    if (snd_stream::IsActive(m_bgmHandle)) snd_stream::Stop(m_bgmHandle, 18);
    if (snd_stream::IsActive(m_ambienceHandle)) snd_stream::Stop(m_ambienceHandle, 18);
    // A fade-in without length, so the next unfrozen fade update removes any cover left from a
    // phase change.
    m_fade.Set(CShowPubFade::kFadeIn, m_fade.m_currentFrame, 0.0f);
    for (const char* name : snd_showpub::kShowFlags) SetScenarioFlagByName(name, 0);
    // StepState has no case for this state, so the show stays at rest until the next Begin.
    m_state = kShowPubFinalizing;
}

// Leaves m_state alone. From kShowPubPlaying the show goes through the usual fade-out and then to
// kShowPubWaitForFinish, since StepState checks for the interrupted type on the way.
void CSndShowPubControler::Interrupt() {
    if (snd_stream::IsActive(m_bgmHandle)) snd_stream::Stop(m_bgmHandle, 5);
    if (snd_stream::IsActive(m_ambienceHandle)) snd_stream::Stop(m_ambienceHandle, 5);
    m_previousType = m_playingType;
    m_playingType = kShowPubInterrupted;
}

void CSndShowPubControler::SetPause(int32_t flag) {
    if (flag != 0) {
        m_fade.m_frozen = 1;
        if (snd_stream::IsStarted(m_bgmHandle)) snd_stream::Pause(m_bgmHandle, 1, 0);
    } else {
        m_fade.m_frozen = 0;
        // Music of an interrupted show stays paused, because Interrupt has already asked for it to
        // stop.
        if (m_playingType != kShowPubInterrupted && snd_stream::IsPaused(m_bgmHandle))
            snd_stream::Pause(m_bgmHandle, 0, 0);
    }
}

void CSndShowPubControler::Update() {
    // Runs even when the show does not, so a cover can still finish clearing. Running before
    // StepState lets kShowPubFading see a finished fade in the same frame.
    m_fade.Update();
    if (m_running == 0) return;
    HideEntities();
    StepState();
    // Added after the step, so a counter that StepState sets to 0 leaves this call as 1.
    m_frameCounter += 1.0f;
}

// Hiding is requested for one frame at a time, so it is repeated on every running Update. During a
// dance or an interruption all six idle entities are hidden.
void CSndShowPubControler::HideEntities() {
    const int32_t protagonist = GetCurrentProtagonist();
    const bool idle = m_playingType == kShowPubIdleBefore || m_playingType == kShowPubIdleAfter;
    for (int32_t k = 0; k < 6; ++k) {
        if (idle && k == m_showKind) continue;
        if (Entity* e = snd_showpub::FindEntity(IdleEntity(protagonist, k))) e->RequestHideThisFrame();
    }
    // 0 matches none of the indices 1 to 8, so outside the dances every dancer is hidden. The
    // first story flag that is set wins: with both 1454 and 1455 set, the pole dance shows entry
    // 6.
    int32_t visible = 0;
    if (m_playingType == kShowPubDancePole)
        visible = IsStoryFlag1454() ? 6 : IsStoryFlag1455() ? 7 : IsStoryFlag1456() ? 8 : 2;
    else if (m_playingType == kShowPubDanceFloor)
        visible = IsStoryFlag1454() ? 3 : IsStoryFlag1455() ? 4 : IsStoryFlag1456() ? 5 : 1;
    for (int32_t i = 1; i <= 8; ++i)
        if (i != visible)
            if (Entity* e = snd_showpub::FindEntity(DanceEntity(i))) e->RequestHideThisFrame();
}

void CSndShowPubControler::StepState() {
    switch (m_state) {
        case kShowPubInitializing: {
            // Plain mode places no camera of its own and does not wait for one.
            if (m_plainMode != 0) {
                m_state = kShowPubFinishInitializing;
                break;
            }
            CActionCameraManager* cameras = snd_showpub::Cameras();
            CCameraBase* current = cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr;
            // Waits until the current camera is of kind 4 and the screen fade has reached its
            // raised target. Without a camera the show stays in this state.
            if (current != nullptr && current->GetKind() == 4 && ScreenFadeIsDone()) {
                m_fade.Set(CShowPubFade::kFadeOut, 1.0f, 0.0f);
                m_state = kShowPubFinishInitializing;
            }
            break;
        }
        // Every phase comes back here, while kShowPubInitializing is passed once per Begin. An
        // idle prepares no music, and ambience that is already running is left alone.
        case kShowPubFinishInitializing:
            if (m_playingType == kShowPubDancePole)
                m_bgmHandle = snd_stream::PrepareAdx(snd_showpub::kPoleMusic, 0, 0);
            else if (m_playingType == kShowPubDanceFloor)
                m_bgmHandle = snd_stream::PrepareAdx(snd_showpub::kFloorMusic, 0, 0);
            if (!snd_stream::IsStarted(m_ambienceHandle))
                m_ambienceHandle = snd_stream::PlayAixFade(snd_showpub::kAmbience, 0, 100, 1, 0, 0, 0);
            m_state = kShowPubPreparing;
            break;
        case kShowPubPreparing:
            if (m_playingType == kShowPubIdleBefore || m_playingType == kShowPubIdleAfter) {
                m_state = kShowPubFinishPreparing;
            } else if (m_playingType == kShowPubInterrupted) {
                // An interrupted show has no music to wait for: it fades out and waits for the scenario.
                m_state = kShowPubFinishPlaying;
            } else if (snd_stream::IsPlaying(m_bgmHandle)) {
                // The length is taken once the prepared stream reports playing and before it is
                // started. The playing state needs it to find the middle and the end of the dance.
                m_bgmLength = snd_stream::GetLengthFrames(m_bgmHandle);
                snd_stream::StartPreparedAdx(m_bgmHandle, 0, 100);
                m_state = kShowPubFinishPreparing;
            }
            break;
        case kShowPubFinishPreparing: {
            m_fade.Set(CShowPubFade::kFadeIn, 0.0f, 30.0f);
            const int32_t protagonist = GetCurrentProtagonist();
            // The slot is set to 1 for a pole dance and back to 0 for the other phases, and is
            // written only when it holds the opposite value.
            if (m_playingType == kShowPubDancePole) {
                if (CScenarioState::TestNamedFlag(snd_showpub::kDanceSeenSlot, 0))
                    CScenarioState::SetNamedFlag(snd_showpub::kDanceSeenSlot, 1);
                // Each of these protagonists has a story flag of his own for the pole dance;
                // protagonist 2 has none here.
                if (protagonist == 1 && !IsStoryFlag1702()) CScenarioState::SetNamedFlag(1702, 1);
                if (protagonist == 3 && !IsStoryFlag1703()) CScenarioState::SetNamedFlag(1703, 1);
                if (protagonist == 0 && !IsStoryFlag1704()) CScenarioState::SetNamedFlag(1704, 1);
            } else if (m_playingType == kShowPubIdleBefore || m_playingType == kShowPubDanceFloor ||
                       m_playingType == kShowPubIdleAfter) {
                if (CScenarioState::TestNamedFlag(snd_showpub::kDanceSeenSlot, 1))
                    CScenarioState::SetNamedFlag(snd_showpub::kDanceSeenSlot, 0);
            }
            // Must follow the choice of phase, because the camera and the talk both depend on
            // m_playingType.
            if (m_plainMode == 0) PlaceCameraAndTalk();
            m_state = kShowPubPlaying;
            break;
        }
        case kShowPubPlaying:
            switch (m_playingType) {
                case kShowPubIdleBefore:
                    // The counter has been running since the last reset, so the 240 frames include
                    // the preparing states and, in the first phase, the wait in
                    // kShowPubInitializing.
                    if (m_frameCounter >= snd_showpub::kIdleFrames) m_state = kShowPubFinishPlaying;
                    break;
                case kShowPubIdleAfter:
                    // This idle has no time limit: the counter merely wraps. It ends when the
                    // conversation exists and has no talk player left, so its talk is heard out
                    // first.
                    if (m_frameCounter >= snd_showpub::kIdleFrames) m_frameCounter = 0.0f;
                    if (CCCC* talk = snd_showpub::Conversation(); talk != nullptr && talk->talkPlayer == nullptr)
                        m_state = CScenarioState::TestNamedFlag(kShowPubFlag, 0) ? kShowPubWaitForFinish
                                                                                : kShowPubFinishPlaying;
                    break;
                case kShowPubInterrupted: m_state = kShowPubFinishPlaying; break;
                default:
                    // Music that has stopped ends the dance too, so a lost stream does not hold
                    // the show here.
                    if (!snd_stream::IsStarted(m_bgmHandle)) {
                        m_state = kShowPubFinishPlaying;
                    } else if (m_bgmFrame < m_bgmLength - snd_showpub::kMusicTail) {
                        m_previousBgmFrame = m_bgmFrame;
                        m_bgmFrame = snd_stream::GetTimeFramesF(m_bgmHandle);
                        const float half = m_bgmLength * 0.5f;
                        // True on the update that crosses the middle: with a length of 3000, a
                        // step from 1499.5 to 1500.2 asks for the talk, and the next one does not
                        // because the previous frame is then past the middle.
                        if (m_previousBgmFrame < half && m_bgmFrame >= half && m_showKind != kShowPubNoKind) {
                            const int32_t variant = m_playingType == kShowPubDancePole    ? 2
                                                    : m_playingType == kShowPubDanceFloor ? 3
                                                                                          : 0;
                            TalkRequest(IdleEntity(GetCurrentProtagonist(), m_showKind), variant, 16);
                        }
                    } else {
                        m_state = kShowPubFinishPlaying;
                    }
                    break;
            }
            break;
        case kShowPubFinishPlaying:
            m_fade.Set(CShowPubFade::kFadeOut, 1.0f, 30.0f);
            if (m_playingType == kShowPubIdleBefore) {
                // Tells the talk still running from the first idle to let go, so it does not carry
                // on into the dance.
                if (CCCC* talk = snd_showpub::Conversation(); talk != nullptr && talk->talkPlayer != nullptr)
                    talk->talkPlayer->releaseFlag = 1;
            }
            m_state = kShowPubFading;
            break;
        case kShowPubFading:
            if (snd_stream::IsStarted(m_bgmHandle)) {
                m_previousBgmFrame = m_bgmFrame;
                m_bgmFrame = snd_stream::GetTimeFramesF(m_bgmHandle);
                // A started stream that reports no position is taken as played out, so both frames
                // are set to the full length instead of jumping back to the start.
                if (m_bgmFrame <= 0.0f) m_bgmFrame = m_previousBgmFrame = m_bgmLength;
            }
            if (m_fade.m_state == CShowPubFade::kFinishFadeOut) {
                // The music is cut only under full cover, so it plays on through the fade-out.
                if (snd_stream::IsStarted(m_bgmHandle)) snd_stream::Stop(m_bgmHandle, 0);
                m_state = kShowPubFinishFading;
            }
            break;
        case kShowPubFinishFading: {
            // Cleared for the next phase. An old position would otherwise be compared with the new
            // music's length and could end the next dance at once.
            m_frameCounter = m_bgmFrame = m_previousBgmFrame = m_bgmLength = 0.0f;
            // Returns from the dance camera to the one PlaceCameraAndTalk saved. Idles saved none,
            // and plain mode never switched.
            if (m_plainMode == 0 && (m_playingType == kShowPubDancePole || m_playingType == kShowPubDanceFloor))
                if (CActionCameraManager* cameras = snd_showpub::Cameras()) cameras->RequestSwitch(m_savedCamera, 1, 0);
            if (m_playingType == kShowPubIdleBefore) {
                const int32_t x = Random15();
                // An even choice: a draw of 16384 is just above one half and gives the pole dance,
                // 16383 gives the floor dance.
                m_playingType = static_cast<float>(x) / 32767.0f > 0.5f ? kShowPubDancePole : kShowPubDanceFloor;
                m_previousType = kShowPubIdleBefore;
            } else if (m_playingType == kShowPubDancePole || m_playingType == kShowPubDanceFloor) {
                // The first idle after a dance still greets it as the one before the next: the mark is set
                // only once an idle after has been seen.
                m_previousType = m_playingType;
                m_playingType = kShowPubIdleAfter;
            } else if (m_playingType == kShowPubIdleAfter) {
                // During this idle m_previousType still names the dance just seen, so the other
                // one follows: pole, idle, floor, idle, pole and so on.
                if (m_previousType == kShowPubDancePole) {
                    m_playingType = kShowPubDanceFloor;
                    m_previousType = kShowPubIdleAfter;
                } else if (m_previousType == kShowPubDanceFloor) {
                    m_playingType = kShowPubDancePole;
                    m_previousType = kShowPubIdleAfter;
                }
                m_danceShown = 1;
            }
            // The interrupted type matches none of the branches above and leaves the cycle here.
            // The other types go round again without the camera wait.
            m_state = m_playingType == kShowPubInterrupted ? kShowPubWaitForFinish : kShowPubFinishInitializing;
            break;
        }
        case kShowPubWaitForFinish:
            if (m_playingType == kShowPubInterrupted && CScenarioState::TestNamedFlag(kShowPubFlag, 1)) {
                // Lowering the flag before starting the scenario makes this happen once, as the
                // test above fails on the next update. The flags change even without a scenario
                // manager.
                CScenarioState::SetNamedFlag(kShowPubFlag, 0);
                CScenarioState::SetNamedFlag(kShowPubInterruptedFlag, 1);
                if (g_pScenarioManager != nullptr) g_pScenarioManager->StartScenario(kShowPubInterruptScenario);
            }
            // Nothing in this state leaves it, so the wrap keeps the counter from growing during a
            // long wait.
            if (m_frameCounter >= snd_showpub::kIdleFrames) m_frameCounter = 0.0f;
            break;
        default: break;
    }
}

void CSndShowPubControler::IdlePosition(float out[4]) const {
    // Without a show kind or its entity the position stays at the origin, and the callers place
    // the camera from that.
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    if (m_showKind == kShowPubNoKind) return;
    if (Entity* e = snd_showpub::FindEntity(IdleEntity(GetCurrentProtagonist(), m_showKind))) {
        EntityVec4 p;
        e->GetPosition(&p);
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
        out[3] = p.w;
    }
}

void CSndShowPubControler::TalkRequest(uint32_t id, int32_t variant, int32_t number) {
    // Without a conversation action the request is dropped.
    if (CCCC* talk = snd_showpub::Conversation()) talk->RequestTalk(id, variant, number, id, 1);
}

void CSndShowPubControler::PlaceCameraAndTalk() {
    float p[4];
    IdlePosition(p);
    CActionCameraManager* cameras = snd_showpub::Cameras();
    if (m_playingType == kShowPubDancePole || m_playingType == kShowPubDanceFloor) {
        if (cameras == nullptr) return;
        CCameraBase* free = cameras->FindFreeCamera();
        // With no free camera the id is -1. The lookup below is checked for null, so the eye and
        // target are then simply not set.
        const int32_t d = free != nullptr ? free->m_linkedCameraId : -1;
        // Read before the switch is requested, since kShowPubFinishFading uses it to go back to
        // the camera that was showing.
        m_savedCamera = cameras->GetCurrentCameraId();
        cameras->RequestSwitch(d, 0, 0);
        if (CCameraBase* camera = cameras->FindCamera(d)) {
            camera->m_modeWord = 0;
            camera->m_holdByte = 1;
            // The dance is seen from the idle entity's place, 1.3 above its position, looking at
            // the base point raised to 1.3.
            const float eye[3] = {p[0], p[1] + 1.3f, p[2]};
            const float target[3] = {m_cameraBase[0], m_cameraBase[1] + 0.3f, m_cameraBase[2]};
            camera->SetEye(eye);
            camera->SetTarget(target);
        }
        return;
    }
    if (cameras != nullptr) {
        cameras->RequestSwitch(m_fixedCamera, 1, 0);
        if (auto* fixed = dynamic_cast<CCameraFixed*>(cameras->FindCamera(m_fixedCamera))) {
            float eye[4];
            // The eye lies 30 percent of the way from the base point to the entity, then gets a
            // fixed height of 2. For an entity at z -5 the blend is 0.7 * -0.8 + 0.3 * -5 = -2.06,
            // and the negative side moves it on to -3.06.
            for (int i = 0; i < 4; ++i) eye[i] = 0.7f * m_cameraBase[i] + 0.3f * p[i];
            eye[1] = 2.0f;
            if (p[2] < 0.0f) eye[2] -= 1.0f;
            const float target[4] = {p[0], p[1] + 1.3f, p[2], p[3]};
            fixed->SetPointEye(0, eye);
            fixed->SetPointTarget(0, target);
        }
    }
    // The camera is already placed by now, so a missing conversation costs the talk but not the
    // view.
    if (snd_showpub::Conversation() == nullptr) return;
    // The first idle greets with variant 1 of the entity's talk; the dances use 2 and 3 in
    // mid-music. The idle after a dance uses a fixed talk instead, chosen by whether an earlier
    // idle after has been completed.
    if (m_playingType == kShowPubIdleBefore && m_showKind >= 0 && m_showKind <= 5)
        TalkRequest(IdleEntity(GetCurrentProtagonist(), m_showKind), 1, 16);
    else if (m_playingType == kShowPubIdleAfter)
        TalkRequest(m_danceShown == 1 ? snd_showpub::kTalkAfterDance : snd_showpub::kTalkBeforeDance, 0, 17);
}
