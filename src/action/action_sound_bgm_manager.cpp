// The music manager's slots, stream primitives, volume rules, per-frame start logic and lifecycle.
#include "src/action/action_sound_bgm_manager.h"

#include <cstring>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/file/file_base.h"
#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/showpub_manager.h"

namespace {
namespace bgm_core {

constexpr int32_t kStreamRangeManagerId = 119;
constexpr int32_t kSoundHeapCategory = 7;

uint32_t H(int32_t handle) { return static_cast<uint32_t>(handle); }
bool Valid(int32_t handle) { return handle != -1 && snd_stream::IsValidHandle(H(handle)); }
bool Active(int32_t handle) { return handle != -1 && snd_stream::IsActive(H(handle)); }

// The out buffer must hold kBgmNameChars characters. A longer path is cut short, not refused.
void StreamPath(char* out, const char* name) { BgmJoinName(out, kBgmNameChars, "data/sound/stream/", name); }

void CopyName(char* out, size_t capacity, const char* name) { BgmJoinName(out, capacity, "", name); }

CActSndstreamRangeManager* RangeManager() {
    return dynamic_cast<CActSndstreamRangeManager*>(GetActionById(kStreamRangeManagerId));
}

// A ready slot: no stream, a stale handle, or a stream that is buffered (playing). A handle whose stream
// has ended or failed (a missing file sends its port back to idle) still names a port, so it passes the
// validity test; it counts as ready too, or whoever waits for it would wait for ever.
bool SlotReady(const BgmStreamSlot& s) {
    return s.handle == -1 || !snd_stream::IsValidHandle(H(s.handle)) || !snd_stream::IsActive(H(s.handle)) ||
           snd_stream::IsPlaying(H(s.handle));
}

}  // namespace bgm_core
}  // namespace

// ---- slots

BgmStreamSlot::~BgmStreamSlot() {
    // The stop comes before the loader goes, because a preloaded stream was given loader->buffer
    // to play from.
    if (bgm_core::Active(handle)) snd_stream::Stop(bgm_core::H(handle), 0);
    ReleaseLoader();
}

void BgmStreamSlot::ReleaseLoader() {
    // Deleting null does nothing and the pointer is cleared afterwards, so a slot without a loader
    // can be released again.
    delete loader;
    loader = nullptr;
}

// Returns the slot to empty. In the pending fields -1 means that no request is waiting, since 0 is
// a real fade length.
void BgmStreamSlot::Reset() {
    if (bgm_core::Active(handle)) snd_stream::Stop(bgm_core::H(handle), 0);
    handle = -1;
    name[0] = '\0';
    preload = 0;
    ReleaseLoader();
    pendingVolume = -1;
    category = 0;
    pendingFade = -1;
}

// Copies the fields of the other slot but moves its loader. Both slots then name the same stream,
// so the caller has to clear the source's handle, or resetting one slot stops the stream under the
// other. The stream this slot held before is not stopped; its handle is simply overwritten.
void BgmStreamSlot::Assign(BgmStreamSlot& other) {
    if (&other == this) return;
    // If both slots already point at one loader, releasing it would leave the pointer copied below
    // dangling.
    if (loader != other.loader) ReleaseLoader();
    handle = other.handle;
    std::memcpy(name, other.name, sizeof name);
    preload = other.preload;
    loader = other.loader;
    category = other.category;
    pendingVolume = other.pendingVolume;
    pendingFade = other.pendingFade;
    // The loader moved: the source no longer owns it.
    other.loader = nullptr;
}

// Trades the contents without stopping a stream or deleting a loader, so loader ownership stays
// with exactly one slot.
void BgmStreamSlot::Swap(BgmStreamSlot& other) {
    if (&other == this) return;
    auto swapValue = [](auto& a, auto& b) {
        auto t = a;
        a = b;
        b = t;
    };
    swapValue(handle, other.handle);
    char t[kBgmSlotNameChars];
    std::memcpy(t, name, sizeof t);
    std::memcpy(name, other.name, sizeof t);
    std::memcpy(other.name, t, sizeof t);
    swapValue(preload, other.preload);
    swapValue(loader, other.loader);
    swapValue(category, other.category);
    swapValue(pendingVolume, other.pendingVolume);
    swapValue(pendingFade, other.pendingFade);
}

// ---- lifecycle

CActionSoundBGMManager::CActionSoundBGMManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // EndPauseMuffle restores this volume, so it gets a usable start value: 100 with mission bit
    // 30 set, otherwise 50. BeginPauseMuffle overwrites it.
    m_savedAdxVolume = GetDefaultAdxVolume();
}

CActionSoundBGMManager::~CActionSoundBGMManager() { StopAll(HalfSecond(), 0); }

// Gives a fade length in frames: 30 at 60 frames per second, 15 at 30. Without an action manager
// 60 is assumed.
int32_t CActionSoundBGMManager::HalfSecond() {
    const int32_t fps = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60;
    return static_cast<int32_t>(static_cast<float>(fps) * 0.5f);
}

CActionSoundBGMManager* GetBgmManager() {
    return dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId));
}

// Joins up to three parts and keeps the result terminated at any length. With capacity 8, "ab" and
// "cdefghij" give "abcdefg", seven characters plus the terminator. Null parts are skipped, and a
// null buffer or zero capacity writes nothing.
void BgmJoinName(char* out, size_t capacity, const char* prefix, const char* text, const char* suffix) {
    if (out == nullptr || capacity == 0) return;
    size_t n = 0;
    for (const char* part : {prefix, text, suffix}) {
        if (part == nullptr) continue;
        for (const char* c = part; *c != '\0' && n + 1 < capacity; ++c) out[n++] = *c;
    }
    out[n] = '\0';
}

bool IsMusicStreamSystemReady() { return snd_stream::State().state == snd_stream::kInitialized; }

// ---- names

void CActionSoundBGMManager::SetAixName(const char* name, int32_t category) {
    // An empty name is ignored and the slot keeps its track, so this call cannot be used to
    // silence it.
    if (name == nullptr || name[0] == '\0') return;
    // The old name has to move before it is overwritten. PlayAixSlot compares the two: asking for
    // the same track twice makes them equal, and the running stream is kept. Just name and
    // category move here; the handle follows in PlayAixSlot.
    std::memcpy(m_prevAix.name, m_aix.name, sizeof m_aix.name);
    m_prevAix.category = m_aix.category;
    bgm_core::CopyName(m_aix.name, sizeof m_aix.name, name);
    m_aix.category = category;
}

void CActionSoundBGMManager::SetAdxName(const char* name, int32_t category, int32_t preload) {
    if (name == nullptr || name[0] == '\0') return;
    std::memcpy(m_prevAdx.name, m_adx.name, sizeof m_adx.name);
    m_prevAdx.category = m_adx.category;
    bgm_core::CopyName(m_adx.name, sizeof m_adx.name, name);
    m_adx.preload = preload;
    // During an escape or pursuit mission the caller's category is replaced, so code that looks
    // for area music, such as ApplyRangeVolumes, leaves the track alone while it is active.
    m_adx.category = (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) ? kBgmCategoryChase : category;
}

// ---- preparing

void CActionSoundBGMManager::PlayAixSlot(int32_t hold, int32_t force, int32_t volume, int32_t fade) {
    // An empty name stops the stream, an unchanged name keeps it, and a new name prepares another
    // stream while the old one plays on in m_prevAix until StartAix fades it out. A non-zero force
    // prepares again even if the name is unchanged.
    const bool same = force == 0 && std::strcmp(m_aix.name, m_prevAix.name) == 0;
    // A handle whose stream has ended is dropped, so that the same name is prepared again instead
    // of being taken as still playing.
    if (bgm_core::Valid(m_aix.handle) && !bgm_core::Active(m_aix.handle)) m_aix.handle = -1;
    if (m_aix.name[0] == '\0') {
        // A stream already fading out keeps its own fade.
        if (bgm_core::Active(m_aix.handle) && !snd_stream::IsStopping(bgm_core::H(m_aix.handle)))
            snd_stream::Stop(bgm_core::H(m_aix.handle), fade < 0 ? HalfSecond() : fade);
        // The slot lets go of the stream, whose fade-out runs on without it.
        m_aix.handle = -1;
        return;
    }
    if (same && bgm_core::Valid(m_aix.handle)) {
        // Here 0 and negative volumes mean no change, and a fade of 0 or less becomes half a
        // second.
        if (volume > 0) SetAixVolume(volume, fade <= 0 ? HalfSecond() : fade);
        return;
    }
    // The previous slot holds one handle. A stream still fading there has to stop now, because the
    // next line overwrites the handle and the slot could no longer reach it.
    if (bgm_core::Active(m_prevAix.handle)) snd_stream::Stop(bgm_core::H(m_prevAix.handle), 0);
    m_prevAix.handle = m_aix.handle;
    char path[kBgmNameChars];
    bgm_core::StreamPath(path, m_aix.name);
    m_aix.handle = static_cast<int32_t>(snd_stream::PrepareAix(path, 1, m_aix.category, 0, 0));
    SetAixVolume(volume, fade);
    // State 2 lets Update start the stream once it is ready. State 1 holds it until StartAix is
    // called directly.
    m_aixStartState = hold != 0 ? 1 : 2;
}

void CActionSoundBGMManager::PlayAdxSlot(int32_t hold, int32_t force, int32_t volume, int32_t fade) {
    // Follows the same three outcomes as PlayAixSlot, but a new track can also be read into memory
    // first.
    const bool same = force == 0 && std::strcmp(m_adx.name, m_prevAdx.name) == 0;
    if (bgm_core::Valid(m_adx.handle) && !bgm_core::Active(m_adx.handle)) m_adx.handle = -1;
    if (m_adx.name[0] == '\0') {
        // A stream already fading out keeps its own fade.
        if (bgm_core::Active(m_adx.handle) && !snd_stream::IsStopping(bgm_core::H(m_adx.handle)))
            snd_stream::Stop(bgm_core::H(m_adx.handle), fade < 0 ? HalfSecond() : fade);
        m_adx.handle = -1;
        return;
    }
    if (same && bgm_core::Valid(m_adx.handle)) {
        if (volume > 0) SetAdxVolume(volume, fade <= 0 ? HalfSecond() : fade);
        return;
    }
    if (bgm_core::Active(m_prevAdx.handle)) snd_stream::Stop(bgm_core::H(m_prevAdx.handle), 0);
    m_prevAdx.handle = m_adx.handle;
    char path[kBgmNameChars];
    bgm_core::StreamPath(path, m_adx.name);
    // With preload no stream is prepared yet: m_adx.handle keeps its old value until StartAdx
    // plays the loaded buffer.
    if (m_adx.preload == 1) {
        // A slot that already owns a loader gives it back before it creates another.
        m_adx.ReleaseLoader();
        // The pushed heap category is meant for the creation of the loader alone, so push and pop
        // must stay paired around it.
        vqd::heap_push_category(bgm_core::kSoundHeapCategory, 0);
        m_adx.loader = new CFileBase(path, bgm_core::kSoundHeapCategory, kFileLoadAlloc, 0);
        vqd::heap_pop_category();
    } else {
        m_adx.handle = static_cast<int32_t>(snd_stream::PrepareAdx(path, m_adx.category, 0));
    }
    // While the new stream is buffering, SetAdxVolume stores these values for StartAdx, where -1
    // in either one reads as no request.
    SetAdxVolume(volume, fade);
    m_adxStartState = hold != 0 ? 1 : 2;
}

// The -1 values leave the volume of a kept stream as it is and give a stopped one the half-second
// fade.
void CActionSoundBGMManager::RestartBoth(int32_t hold, int32_t force) {
    PlayAixSlot(hold, force, -1, -1);
    PlayAdxSlot(hold, force, -1, -1);
}

// ---- starting

void CActionSoundBGMManager::StartAix() {
    // State 0 means that nothing is waiting to start, so repeated calls do no harm to a stream
    // that already runs.
    if (m_aixStartState == 0) return;
    int32_t startFade = HalfSecond();
    if (m_aix.pendingFade >= 0) {
        startFade = m_aix.pendingFade;
        m_aix.pendingFade = -1;
    }
    // Even if the new stream starts without a fade, the old one is not cut off: a pending fade of
    // 0 at 60 frames per second gives 0 for the new stream and 30 for the old.
    const int32_t stopFade = startFade == 0 ? HalfSecond() : startFade;
    if (bgm_core::Active(m_prevAix.handle) && m_prevAix.handle != m_aix.handle &&
        !snd_stream::IsStopping(bgm_core::H(m_prevAix.handle)))
        snd_stream::Stop(bgm_core::H(m_prevAix.handle), stopFade);
    int32_t volume = 100;
    // Mission bit 30 comes first, forces 100 and leaves a pending volume untouched. Next come a
    // pending volume above 0, then the range's first volume, and 100 if there is no range manager.
    if (IsMissionFlagBit30() != 0) {
        volume = 100;
    } else if (m_aix.pendingVolume > 0) {
        volume = m_aix.pendingVolume;
        m_aix.pendingVolume = -1;
    } else if (CActSndstreamRangeManager* range = bgm_core::RangeManager()) {
        int32_t first = 100, second = 100;
        range->GetVolumes(&first, &second);
        volume = first;
    }
    // Equal handles mean that no new stream was prepared. If this test fails, the start state
    // stays set and a later call can try again.
    if (bgm_core::Valid(m_aix.handle) && m_aix.handle != m_prevAix.handle) {
        snd_stream::StartPreparedAix(bgm_core::H(m_aix.handle), startFade, volume);
        m_aixStartState = 0;
    }
}

void CActionSoundBGMManager::StartAdx() {
    if (m_adxStartState == 0) return;
    int32_t startFade, stopFade;
    if (m_adx.pendingFade >= 0) {
        startFade = m_adx.pendingFade;
        m_adx.pendingFade = -1;
        stopFade = startFade == 0 ? HalfSecond() : startFade;
    } else {
        // With mission bit 31 set, music other than area music comes in at once. In the other
        // cases it fades in over half a second.
        startFade = (IsMissionFlagBit31() != 0 && m_adx.category != kBgmCategoryArea) ? 0 : HalfSecond();
        stopFade = HalfSecond();
    }
    if (bgm_core::Active(m_prevAdx.handle) && m_prevAdx.handle != m_adx.handle &&
        !snd_stream::IsStopping(bgm_core::H(m_prevAdx.handle)))
        snd_stream::Stop(bgm_core::H(m_prevAdx.handle), stopFade);
    int32_t volume = 100;
    // Unlike in StartAix, a pending volume wins over the mission bits here.
    if (m_adx.pendingVolume > 0) {
        volume = m_adx.pendingVolume;
        m_adx.pendingVolume = -1;
    } else if (IsMissionFlagBit31() != 0 && m_adx.category != kBgmCategoryArea) {
        volume = 100;
    } else if (CActSndstreamRangeManager* range = bgm_core::RangeManager()) {
        int32_t first = 100, second = 100;
        range->GetVolumes(&first, &second);
        // The duck is applied to the range volume alone: 50 with a factor of 0.7 gives 35. A
        // pending volume is used as it stands, since BeginTalkDuck has already scaled the one it
        // passes.
        volume = m_duckingApplies != 0 ? static_cast<int32_t>(static_cast<float>(second) * m_duckFactor) : second;
    }
    if (bgm_core::Valid(m_adx.handle) && m_adx.handle != m_prevAdx.handle) {
        snd_stream::StartPreparedAdx(bgm_core::H(m_adx.handle), startFade, volume);
        m_adxStartState = 0;
    } else if (m_adx.preload == 1 && m_adx.loader != nullptr && m_adx.loader->IsLoaded() &&
               m_adx.loader->result == 1 && m_adx.loader->buffer != nullptr) {
        // A failed read has no data to play: the start waits, as for a refused preparation.
        char path[kBgmNameChars];
        bgm_core::StreamPath(path, m_adx.name);
        // The start state is not cleared on this path. A later call takes the branch above once
        // the new handle is valid and differs from the previous slot's, and clears it there.
        m_adx.handle = static_cast<int32_t>(
            snd_stream::PlayAdxData(path, m_adx.loader->buffer, startFade, volume, m_adx.category));
    }
}

void CActionSoundBGMManager::StartAdxWithFade(int32_t fade) {
    // The request is dropped, not kept for later, if battle music holds the ADX stream or the
    // track is not ready.
    if (m_adxBattleMusic != 0 || !IsAdxReady()) return;
    m_adx.pendingFade = fade;
    StartAdx();
}

void CActionSoundBGMManager::StartBoth() {
    StartAdx();
    StartAix();
    // Starting the layer in the same call keeps it from lagging a frame behind the ADX stream.
    if (IsSoundStoryBgmHold() && m_layerPrepared != 0) StartLayer();
}

// ---- volumes

bool CActionSoundBGMManager::VolumeGateOpen() const {
    // The volume setters drop a request made while the gate is closed; they do not store it. One
    // of these conditions must therefore hold before a volume is set.
    return m_musicRequested != 0 || IsShowPubShowRunning() || IsMissionFlagBit27() != 0;
}

void CActionSoundBGMManager::SetAdxVolume(int32_t volume, int32_t fade) {
    // Layered story music may change volume with the gate closed, provided the ADX stream and its
    // layer are both active.
    if (!VolumeGateOpen() && !(IsSoundStoryBgmHold() && AreLayersActive())) return;
    if (bgm_core::Valid(m_adx.handle)) {
        const uint32_t h = bgm_core::H(m_adx.handle);
        // A buffering stream has its volume and fade stored until StartAdx takes them. One that
        // plays or has ended gets them directly, and the old pending fade is dropped so that it
        // cannot shape a later start.
        if (!snd_stream::IsActive(h) || snd_stream::IsPlaying(h)) {
            snd_stream::SetVolume(h, volume, fade);
            m_adx.pendingFade = -1;
        } else {
            m_adx.pendingVolume = volume;
            m_adx.pendingFade = fade;
        }
    } else if (m_adx.preload == 1 && m_adx.loader != nullptr) {
        // There is no valid stream yet, just a file in the loader, so the values wait for StartAdx
        // to hand them to PlayAdxData.
        m_adx.pendingVolume = volume;
        m_adx.pendingFade = fade;
    }
}

void CActionSoundBGMManager::SetAixVolume(int32_t volume, int32_t fade) {
    if (!VolumeGateOpen()) return;
    if (!bgm_core::Valid(m_aix.handle)) return;
    // The deferral follows the ADX stream's buffering state, as the ambience request always did.
    const bool adxWaiting = bgm_core::Active(m_adx.handle) && !snd_stream::IsPlaying(bgm_core::H(m_adx.handle));
    if (adxWaiting) {
        m_aix.pendingVolume = volume;
        m_aix.pendingFade = fade;
    } else {
        // A negative fade, used by callers without a preference, becomes an immediate change.
        snd_stream::SetVolume(bgm_core::H(m_aix.handle), volume, fade < 0 ? 0 : fade);
        m_aix.pendingFade = -1;
    }
}

void CActionSoundBGMManager::SetVolumes(int32_t aixVolume, int32_t adxVolume, int32_t fade) {
    SetAixVolume(aixVolume, fade);
    SetAdxVolume(adxVolume, fade);
}

void CActionSoundBGMManager::ResetVolumes(int32_t fade) {
    SetAixVolume(100, fade);
    SetAdxVolume(GetDefaultAdxVolume(), fade);
}

void CActionSoundBGMManager::ApplyRangeVolumes(int32_t aixVolume, int32_t adxVolume, int32_t fade) {
    // With no active ADX stream the call still goes ahead, because SetAdxVolume can store the
    // volume for a preloaded track.
    if (!bgm_core::Active(m_adx.handle) || m_adx.category == kBgmCategoryArea) SetAdxVolume(adxVolume, fade);
    SetAixVolume(aixVolume, fade);
}

void CActionSoundBGMManager::RestoreRangeVolumes(int32_t fade) {
    ApplyRangeVolumes(GetDefaultAixVolume(), GetDefaultAdxVolume(), fade);
}

// Sets the streams directly and without a fade, so neither the volume gate nor a pending value
// plays a part.
void CActionSoundBGMManager::ApplyRangeVolumesNow() {
    CActSndstreamRangeManager* range = bgm_core::RangeManager();
    if (range == nullptr) return;
    int32_t aix = 100, adx = 100;
    range->GetVolumes(&aix, &adx);
    if (m_duckingApplies != 0) adx = static_cast<int32_t>(static_cast<float>(adx) * m_duckFactor);
    // As with a range change, the range's ADX volume is that of the area base: battle, talk or event music
    // on the ADX stream keeps the volume it was given (the range's default would halve it).
    if (m_adx.handle != -1 && m_adx.category == kBgmCategoryArea) snd_stream::SetVolume(bgm_core::H(m_adx.handle), adx, 0);
    if (m_aix.handle != -1) snd_stream::SetVolume(bgm_core::H(m_aix.handle), aix, 0);
}

// Works the volume out from range and duck without asking the stream. A range volume of 80 with a
// factor of 0.7 gives 56.
int32_t CActionSoundBGMManager::GetTargetAixVolume() const {
    int32_t volume = 100;
    if (CActSndstreamRangeManager* range = bgm_core::RangeManager()) {
        int32_t adx = 100;
        range->GetVolumes(&volume, &adx);
    }
    if (m_duckingApplies != 0) volume = static_cast<int32_t>(static_cast<float>(volume) * m_duckFactor);
    return volume;
}

int32_t CActionSoundBGMManager::GetTargetAdxVolume() const {
    int32_t volume = 100;
    if (IsMissionFlagBit31() != 0 && m_adx.category == kBgmCategoryArea) {
        if (CActSndstreamRangeManager* range = bgm_core::RangeManager()) {
            int32_t aix = 100;
            range->GetVolumes(&aix, &volume);
        }
    }
    if (m_duckingApplies != 0) volume = static_cast<int32_t>(static_cast<float>(volume) * m_duckFactor);
    return volume;
}

int32_t CActionSoundBGMManager::GetDefaultAdxVolume() { return IsMissionFlagBit30() != 0 ? 100 : 50; }

int32_t CActionSoundBGMManager::GetAdxVolume() const {
    // 0 is also the answer for a slot without a valid stream, so it does not prove that music is
    // playing silently.
    return bgm_core::Valid(m_adx.handle) ? snd_stream::GetVolume(bgm_core::H(m_adx.handle)) : 0;
}

void CActionSoundBGMManager::SilenceBoth() {
    SetAixVolume(0, 0);
    SetAdxVolume(0, 0);
}

// ---- readiness

bool CActionSoundBGMManager::IsAixReady() const { return bgm_core::SlotReady(m_aix); }
bool CActionSoundBGMManager::IsNextReady() const { return bgm_core::SlotReady(m_nextAdx); }
bool CActionSoundBGMManager::IsLayerReady() const { return bgm_core::SlotReady(m_layerAdx); }
bool CActionSoundBGMManager::IsHeatAixReady() const { return bgm_core::SlotReady(m_heatAix); }

bool CActionSoundBGMManager::IsAdxReady() const {
    // A preloaded track counts as ready once its read is over. Whether the read succeeded is
    // tested in StartAdx through result and buffer.
    if (m_adx.preload == 1) return m_adx.loader != nullptr && m_adx.loader->IsLoaded();
    return bgm_core::SlotReady(m_adx);
}

bool CActionSoundBGMManager::AreHeldStreamsReady() const {
    // Empty slots count as ready, so without this test the answer could be true before the stream
    // system is up.
    if (!IsMusicStreamSystemReady()) return false;
    // The heat slot is waited for just in the story phase window outside a heat battle. In a story
    // hold with a prepared layer, the layer takes the place of the next track.
    if (IsStoryPhaseWindow() && m_heatBattle == 0)
        return IsAixReady() && IsAdxReady() && IsNextReady() && IsHeatAixReady();
    if (IsSoundStoryBgmHold() && m_layerPrepared != 0) return IsAixReady() && IsAdxReady() && IsLayerReady();
    return IsAixReady() && IsAdxReady() && IsNextReady();
}

bool CActionSoundBGMManager::IsAdxReadyOrBattle() const { return m_adxBattleMusic != 0 || IsAdxReady(); }

bool CActionSoundBGMManager::AreLayersActive() const {
    return bgm_core::Active(m_layerAdx.handle) && bgm_core::Active(m_adx.handle);
}

// ---- stopping

void CActionSoundBGMManager::StopAix(int32_t fade, int32_t clearNames) {
    if (bgm_core::Valid(m_aix.handle)) {
        if (bgm_core::Active(m_aix.handle)) snd_stream::Stop(bgm_core::H(m_aix.handle), fade);
        // With the name emptied, a later request for the same track no longer looks unchanged to
        // PlayAixSlot, which then prepares it anew.
        if (clearNames != 0) m_aix.name[0] = '\0';
    }
    // An immediate stop also reaches the outgoing stream in m_prevAix. With a fade, that stream is
    // left as it is.
    if (fade == 0 && bgm_core::Valid(m_prevAix.handle)) {
        if (bgm_core::Active(m_prevAix.handle)) snd_stream::Stop(bgm_core::H(m_prevAix.handle), 0);
        if (clearNames != 0) m_prevAix.name[0] = '\0';
    }
    // Cancels a start that Update or StartBoth would otherwise still carry out.
    m_aixStartState = 0;
}

void CActionSoundBGMManager::EndHActMusic() {
    // Without this guard the call would cut whatever other music the ADX stream is carrying.
    if (m_hactMusic == 0) return;
    m_hactMusic = 0;
    m_hactVolumeFactor = 1.0f;
    if (bgm_core::Active(m_adx.handle)) snd_stream::Stop(bgm_core::H(m_adx.handle), 0);
}

void CActionSoundBGMManager::StopAdx(int32_t fade, int32_t clearNames) {
    if (bgm_core::Valid(m_adx.handle)) {
        if (bgm_core::Active(m_adx.handle)) snd_stream::Stop(bgm_core::H(m_adx.handle), fade);
        if (clearNames != 0) m_adx.name[0] = '\0';
    }
    if (fade == 0 && bgm_core::Valid(m_prevAdx.handle)) {
        if (bgm_core::Active(m_prevAdx.handle)) snd_stream::Stop(bgm_core::H(m_prevAdx.handle), 0);
        if (clearNames != 0) m_prevAdx.name[0] = '\0';
    }
    m_adxStartState = 0;
}

void CActionSoundBGMManager::StopAll(int32_t fade, int32_t clearNames) {
    StopAix(fade, clearNames);
    StopAdx(fade, clearNames);
    // clearNames does not reach the slots from here on, so their names stay.
    if (bgm_core::Active(m_nextAdx.handle)) snd_stream::Stop(bgm_core::H(m_nextAdx.handle), fade);
    if (bgm_core::Active(m_layerAdx.handle)) snd_stream::Stop(bgm_core::H(m_layerAdx.handle), fade);
    if (IsStoryPhaseWindow() && m_heatBattle == 0 && bgm_core::Active(m_heatAix.handle))
        snd_stream::Stop(bgm_core::H(m_heatAix.handle), fade);
}

// ---- suspend and resume

void CActionSoundBGMManager::SaveAix() {
    std::memcpy(m_savedAix.name, m_aix.name, sizeof m_aix.name);
    m_savedAix.category = m_aix.category;
    // An inactive stream has no volume to read, so pendingVolume keeps its value, which is -1
    // after a Reset.
    if (bgm_core::Active(m_aix.handle)) m_savedAix.pendingVolume = snd_stream::GetVolume(bgm_core::H(m_aix.handle));
    m_savedAixPresent = 1;
}

void CActionSoundBGMManager::SaveAdx() {
    std::memcpy(m_savedAdx.name, m_adx.name, sizeof m_adx.name);
    m_savedAdx.category = m_adx.category;
    if (bgm_core::Active(m_adx.handle)) m_savedAdx.pendingVolume = snd_stream::GetVolume(bgm_core::H(m_adx.handle));
    m_savedAdxPresent = 1;
}

void CActionSoundBGMManager::Suspend() {
    // A second call would read volumes from streams that are already fading out, and Resume could
    // bring the music back too quietly.
    if (m_suspended != 0) return;
    // Both saves come before StopAll because they read the volumes of the running streams.
    SaveAix();
    SaveAdx();
    StopAll(HalfSecond(), 0);
    m_suspended = 1;
}

void CActionSoundBGMManager::RestoreAix(int32_t hold, int32_t force) {
    // An empty saved name changes nothing here, and PlayAixSlot then works with the name the slot
    // already has.
    SetAixName(m_savedAix.name, m_savedAix.category);
    PlayAixSlot(hold, force, m_savedAix.pendingVolume, HalfSecond());
    m_savedAix.Reset();
    m_savedAixPresent = 0;
}

void CActionSoundBGMManager::RestoreAdx(int32_t hold, int32_t force) {
    // The track comes back as an ordinary stream even if it was preloaded before, since SaveAdx
    // does not record preload.
    SetAdxName(m_savedAdx.name, m_savedAdx.category, 0);
    PlayAdxSlot(hold, force, m_savedAdx.pendingVolume, HalfSecond());
    m_savedAdx.Reset();
    m_savedAdxPresent = 0;
}

void CActionSoundBGMManager::Resume() {
    if (m_suspended == 0) return;
    // StopAll kept the names, so SetAixName makes the current and previous ones equal. Without
    // force, PlayAixSlot could then keep the stream that Suspend is still fading out. A hold of 0
    // leaves the start to Update.
    RestoreAix(0, 1);
    RestoreAdx(0, 1);
    m_suspended = 0;
}

void CActionSoundBGMManager::RestorePreviousAix(int32_t hold, int32_t force) {
    char name[kBgmSlotNameChars];
    // SetAixName overwrites m_prevAix.name before it reads its argument, so passing the member
    // itself would set the current track again. Afterwards the two names have traded places, and a
    // second call goes back to the first track.
    std::memcpy(name, m_prevAix.name, sizeof name);
    SetAixName(name, m_prevAix.category);
    PlayAixSlot(hold, force, -1, -1);
}

void CActionSoundBGMManager::RestorePreviousAdx(int32_t hold, int32_t force) {
    char name[kBgmSlotNameChars];
    std::memcpy(name, m_prevAdx.name, sizeof name);
    SetAdxName(name, m_prevAdx.category, 0);
    PlayAdxSlot(hold, force, -1, -1);
}

void CActionSoundBGMManager::ClearSavedAix() {
    m_savedAix.Reset();
    m_savedAixPresent = 0;
}

void CActionSoundBGMManager::ClearSavedAdx() {
    m_savedAdx.Reset();
    m_savedAdxPresent = 0;
}

void CActionSoundBGMManager::PauseStreams(int32_t flag) {
    if (bgm_core::Valid(m_aix.handle) && bgm_core::Active(m_aix.handle)) snd_stream::Pause(bgm_core::H(m_aix.handle), flag, 0);
    if (bgm_core::Valid(m_adx.handle) && bgm_core::Active(m_adx.handle)) snd_stream::Pause(bgm_core::H(m_adx.handle), flag, 0);
    if (bgm_core::Active(m_nextAdx.handle)) snd_stream::Pause(bgm_core::H(m_nextAdx.handle), flag, 0);
    if (bgm_core::Active(m_layerAdx.handle)) snd_stream::Pause(bgm_core::H(m_layerAdx.handle), flag, 0);
    // The heat slot is handled under the same condition as in StopAll, so a change to one belongs
    // in the other too.
    if (IsStoryPhaseWindow() && m_heatBattle == 0 && bgm_core::Active(m_heatAix.handle))
        snd_stream::Pause(bgm_core::H(m_heatAix.handle), flag, 0);
}

// ---- the frame

void CActionSoundBGMManager::Update() {
    // Counts down to -1 and stays there: 2, 1, 0, -1.
    if (m_quietCountdown >= 0) --m_quietCountdown;
    // Prepares the next track once an ADX port is idle. The flag is cleared whatever PrepareAdx
    // returns, so one request gets one attempt.
    if (m_nextRetry != 0 && snd_stream::AnyAdxPortIdle()) {
        char path[kBgmNameChars];
        bgm_core::StreamPath(path, m_nextAdx.name);
        m_nextAdx.handle = static_cast<int32_t>(snd_stream::PrepareAdx(path, m_nextAdx.category, 0));
        m_nextRetry = 0;
    }
    const int32_t a = m_aixStartState, d = m_adxStartState;
    // State 1 is held for an explicit start, so it does not count as due here.
    if (a != 2 && d != 2) return;
    // The streams start separately if BeginTalkDuck has allowed it through m_independentStart, or
    // if just one of them is due.
    if (m_independentStart != 0 || (a == 2) != (d == 2)) {
        if (a == 2 && (m_aix.handle == -1 || !snd_stream::IsValidHandle(bgm_core::H(m_aix.handle)) ||
                       snd_stream::IsPlaying(bgm_core::H(m_aix.handle))))
            StartAix();
        if (d == 2 && IsAdxReady()) StartAdx();
        return;
    }
    // If both are due, neither starts before the other is ready, so that ambience and music begin
    // in the same frame.
    if (IsAixReady() && IsAdxReady()) StartBoth();
}

// ---- mood tables

namespace {
namespace bgm_mood {
// The labels mean normal, uneasy and tense. Both tables share one index, so a new mood needs an
// entry in each and a higher limit in both getters.
const char kMoodLabels[3][kBgmNameChars] = {"通常", "不穏", "緊迫"};
const char kMoodFiles[3][kBgmNameChars] = {"", "advbgm_fuon.adx", "advbgm_kinpaku.adx"};
}  // namespace bgm_mood
}  // namespace

const char* CActionSoundBGMManager::GetMoodLabel(int32_t n) {
    // An index outside 0 to 2 gives nullptr, so callers have to test the result before they use
    // it.
    return n >= 0 && n < 3 ? bgm_mood::kMoodLabels[n] : nullptr;
}

const char* CActionSoundBGMManager::GetMoodFileName(int32_t n) {
    return n >= 0 && n < 3 ? bgm_mood::kMoodFiles[n] : nullptr;
}
