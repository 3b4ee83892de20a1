// How the music manager's streams react to the game: conversation ducking, the pause muffle, the reverb
// of heat actions and slow motion, and volume overrides of effects and minigames.
#include <cmath>

#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/snd_stream_port_adx2/snd_filter_fir.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/shopcast_player.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/showpub_manager.h"

namespace {
namespace bgm_duck {

constexpr int32_t kStreamRangeManagerId = 119;
constexpr float kTalkDuck = 0.7f;
constexpr int32_t kTalkFade = 10;
constexpr int32_t kTalkMusicStopFade = 15;
constexpr float kMuffleAix = 0.5f;
constexpr float kMuffleAdx = 0.85f;
constexpr int32_t kMuffleFade = 5;
constexpr int32_t kMuffleCutoff = 1250;
constexpr int32_t kFullBand = 23999;
constexpr int32_t kReverbSpan = 22499;

// -1 stands for no stream and becomes 0xFFFFFFFF here, so helpers that must not pass that on test
// the handle first.
uint32_t H(int32_t handle) { return static_cast<uint32_t>(handle); }
bool Active(int32_t handle) { return handle != -1 && snd_stream::IsActive(H(handle)); }

// dynamic_cast of a null pointer gives null, so a missing action and one of another type both come
// back as nullptr.
CActSndstreamRangeManager* RangeManager() {
    return dynamic_cast<CActSndstreamRangeManager*>(GetActionById(kStreamRangeManagerId));
}

// The static_cast is unchecked and relies on the port's filter being a CSndFilterFIR. A null
// filter stays null, so callers test the result.
CSndFilterFIR* Filter(int32_t handle) {
    return handle == -1 ? nullptr : static_cast<CSndFilterFIR*>(snd_stream::GetPortFilter(H(handle)));
}

// The conversion cuts the fraction off instead of rounding: Scale(50, 0.85f) is 42.5 and gives 42.
int32_t Scale(int32_t volume, float factor) { return static_cast<int32_t>(static_cast<float>(volume) * factor); }

// The pointer leads into the manager object itself, so use it at once and do not keep it beyond
// that action's life.
CSndEnvironment* Environment() {
    auto* sys = dynamic_cast<CActionSoundSysManager*>(GetActionById(kSoundSysManagerActionId));
    return sys != nullptr ? &sys->m_environment : nullptr;
}

}  // namespace bgm_duck
}  // namespace

void CActionSoundBGMManager::BeginTalkDuck() {
    using namespace bgm_duck;
    if (IsShowPubShowRunning()) return;
    // While m_duckDeferral is set, the request is just noted. EndTalkDuck finds the note, clears
    // both fields and then runs its whole restore.
    if (m_duckDeferral != 0) {
        m_duckDeferred = 1;
        return;
    }
    // Lets Update start each stream as soon as it is ready instead of waiting for the pair.
    m_independentStart = 1;
    m_duckingApplies = 1;
    // StartAdx multiplies the range volume by this factor while m_duckingApplies is set, so a
    // stream that starts during the talk also comes in lowered: 50 becomes 35.
    m_duckFactor = kTalkDuck;
    int32_t a = 100, b = 100;
    if (IsMissionFlagBit30() != 0) {
        a = b = Scale(100, kTalkDuck);
    } else if (CActSndstreamRangeManager* range = RangeManager()) {
        range->GetVolumes(&a, &b);
        a = Scale(a, kTalkDuck);
        b = Scale(b, kTalkDuck);
    }
    int32_t fromSilence = 0;
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    const bool scene = talk != nullptr && ((talk->m_talkState[0] != 0 && talk->m_talkState[1] != 0) ||
                                           talk->m_talkState[2] != 0);
    // Volume 0 without a fade is requested first, so that the second call rises from silence. With
    // battle music the ADX stream skips the rise and is set straight to 70.
    if (scene && m_started == 0) {
        StartHeldStreams();
        fromSilence = 1;
        if (m_adxBattleMusic != 0) {
            SetAdxVolume(Scale(100, kTalkDuck), 0);
            SetAixVolume(0, 0);
            SetAixVolume(a, kTalkFade);
        } else {
            SetAixVolume(0, 0);
            SetAdxVolume(0, 0);
            SetAixVolume(a, kTalkFade);
            SetAdxVolume(b, kTalkFade);
        }
    }
    // m_started is read again because StartHeldStreams may have run just above.
    if (m_started != 0 && m_musicRequested != 0) {
        SetAixVolume(a, kTalkFade);
        SetAdxVolume(b, kTalkFade);
    } else if (m_started == 0 && m_musicRequested != 0) {
        StartHeldStreams();
        return;
    }
    GetShopcastPlayer().Duck(fromSilence);
    if (CSndEnvironment* environment = Environment()) environment->DuckLoop(fromSilence);
}

void CActionSoundBGMManager::EndTalkDuck() {
    using namespace bgm_duck;
    if (IsShowPubShowRunning()) return;
    // Deferral is on but no duck was asked for in the meantime, so there is nothing to undo.
    if (m_duckDeferral != 0 && m_duckDeferred == 0) return;
    if (m_duckDeferred != 0) {
        m_duckDeferral = 0;
        m_duckDeferred = 0;
    }
    if (m_adx.category == kBgmCategoryTalk && Active(m_adx.handle) && !snd_stream::IsStopping(H(m_adx.handle))) {
        snd_stream::Stop(H(m_adx.handle), kTalkMusicStopFade);
        // SetAdxName copies this name into m_prevAdx. Once emptied it cannot match the next
        // track's name, so PlayAdxSlot prepares a new stream instead of keeping the one that is
        // fading out.
        m_adx.name[0] = '\0';
        m_adxStartState = 0;
    }
    // These go back to neutral before any music is prepared again, or StartAdx would still apply
    // the lowered factor.
    m_independentStart = 0;
    m_duckingApplies = 0;
    m_duckFactor = 1.0f;
    if (m_musicRequested != 0) {
        if (IsMissionFlagBit30() != 0) {
            PrepareEncounterBgm(m_keptMusicName, 1);
        } else {
            StartAreaStreams(m_keptMusicName, 0);
            CActSndstreamRangeManager* range = RangeManager();
            if (range != nullptr && range->GetRangeCount() > 0) range->Refresh();
            // StartAix uses this value once as its fade-in and then sets it back to -1.
            if (m_adx.category != kBgmCategoryArea) m_aix.pendingFade = kTalkFade;
        }
    }
    GetShopcastPlayer().Restore();
    if (CSndEnvironment* environment = Environment()) environment->RestoreLoop();
}

// Saves both volumes and then lowers them: 100 and 50 go to 50 and 42. Pair each call with
// EndPauseMuffle, since a second call in between could save volumes that are already lowered.
void CActionSoundBGMManager::BeginPauseMuffle() {
    using namespace bgm_duck;
    if (IsStoryFlag1106()) snd_stream::PauseAll(1, 0);
    if (CSndFilterFIR* filter = Filter(m_adx.handle)) {
        filter->SetType(kFirHighpass);
        filter->Enable();
        filter->RampTo(kMuffleCutoff, kMuffleFade);
    }
    m_savedAixVolume = snd_stream::GetVolume(H(m_aix.handle));
    m_savedAdxVolume = snd_stream::GetVolume(H(m_adx.handle));
    snd_stream::SetVolume(H(m_aix.handle), Scale(m_savedAixVolume, kMuffleAix), kMuffleFade);
    snd_stream::SetVolume(H(m_adx.handle), Scale(m_savedAdxVolume, kMuffleAdx), kMuffleFade);
    GetShopcastPlayer().Muffle();
}

void CActionSoundBGMManager::EndPauseMuffle() {
    using namespace bgm_duck;
    if (CSndFilterFIR* filter = Filter(m_adx.handle)) filter->Release(kMuffleFade);
    // The muffle gives back exactly the volumes it changed, whatever the volume gate says now.
    if (IsMusicStreamSystemReady()) {
        snd_stream::SetVolume(H(m_aix.handle), m_savedAixVolume, kMuffleFade);
        snd_stream::SetVolume(H(m_adx.handle), m_savedAdxVolume, kMuffleFade);
    }
    GetShopcastPlayer().Unmuffle();
    // Unpausing comes last, so the filter release and the old volumes are already requested when
    // the streams run on.
    if (IsStoryFlag1106()) snd_stream::PauseAll(0, 0);
}

void CActionSoundBGMManager::BeginReverb() {
    using namespace bgm_duck;
    m_reverbEnabled = 1;
    m_reverbLevel = 1.0f;
    if (CSndFilterFIR* filter = Filter(m_adx.handle)) {
        // The pause muffle uses the same port filter with another type, so the type has to be set
        // again here.
        filter->SetType(kFirLowpass);
        filter->Enable();
        filter->RampTo(kFullBand, 30);
    }
}

void CActionSoundBGMManager::EndReverb() {
    using namespace bgm_duck;
    // Without this test a stray call would release the filter while the pause muffle is using it.
    if (m_reverbEnabled == 0) return;
    m_reverbEnabled = 0;
    m_reverbLevel = 1.0f;
    if (CSndFilterFIR* filter = Filter(m_adx.handle)) filter->Release(1);
}

// The cutoff falls as x falls. At 0.3 or less the level is 1 and the cutoff 23999 - 22499 = 1500;
// at 0.65 the level is about 0.707 and the cutoff about 8089; at 1.0 or more the level is about 0
// and the cutoff close to 23999.
void CActionSoundBGMManager::SetReverbAmount(float x) {
    using namespace bgm_duck;
    const float y = std::fmin(std::fmax(x, 0.3f), 1.0f);
    // 1.4285715 is 1 / 0.7, which stretches the clamped range to 0 to 1. Rounding could push the
    // difference just below zero at the top end, and fabs keeps sqrt from giving NaN.
    const float level = std::sqrt(std::fabs(1.0f - (y - 0.3f) * 1.4285715f));
    m_reverbLevel = level;
    if (CSndFilterFIR* filter = Filter(m_adx.handle))
        filter->RampTo(static_cast<int32_t>(static_cast<float>(kFullBand) - level * static_cast<float>(kReverbSpan)), 3);
}

void CActionSoundBGMManager::SetDuckFactor(float factor, int32_t fade) {
    using namespace bgm_duck;
    if (m_adxBattleMusic != 0) return;
    m_duckFactor = factor;
    int32_t a = 100, b = 100;
    if (CActSndstreamRangeManager* range = RangeManager()) range->GetVolumes(&a, &b);
    a = Scale(a, factor);
    b = Scale(b, factor);
    // Talk music keeps its own volume, which SetTalkBgmVolume controls. For the rest, range
    // volumes of 100 and 50 with a factor of 0.5 give 50 and 25.
    if (Active(m_adx.handle) && m_adx.category != kBgmCategoryTalk) SetAdxVolume(b, fade);
    if (Active(m_aix.handle)) SetAixVolume(a, fade);
}

void CActionSoundBGMManager::SetTalkBgmVolume(float amount, int32_t fade) {
    using namespace bgm_duck;
    if (m_adxBattleMusic == 0 && Active(m_adx.handle) && m_adx.category == kBgmCategoryTalk)
        SetAdxVolume(static_cast<int32_t>(amount * 100.0f), fade);
}

void CActionSoundBGMManager::SetVolumesWhileMuted(float adxAmount, float aixAmount) {
    auto* sys = dynamic_cast<CActionSoundSysManager*>(GetActionById(kSoundSysManagerActionId));
    // Acts just while m_muteFlag is set. The amounts are fractions, so 0.5 becomes 50, and both
    // requests still have to pass the volume gate.
    if (sys == nullptr || sys->m_muteFlag == 0) return;
    SetAdxVolume(static_cast<int32_t>(adxAmount * 100.0f), 10);
    SetAixVolume(static_cast<int32_t>(aixAmount * 100.0f), 10);
}

void CActionSoundBGMManager::SetBattleAdxVolume(float amount, int32_t fade) {
    if (IsMissionFlagBit30() != 0) SetAdxVolume(static_cast<int32_t>(amount * 100.0f), fade);
}
