// The stream system's requests: claiming ports, playing and preparing streams, control by handle,
// game-wide pauses, queries and the per-port accessors.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/snd_stream_internal.h"
#include "src/snd_stream_port_adx2/stream_archive.h"

namespace {
namespace snd_stream_play {

constexpr uint32_t kIndexMask = 0xFFFF;
constexpr int32_t kBgmCategory = 14;
constexpr int32_t kVoiceCategory = 16;

// Port indices paused by PauseAllTracked, per kind (made on first use).
std::vector<int32_t>* s_trackedAdx = nullptr;
std::vector<int32_t>* s_trackedAix = nullptr;

uint32_t Kind(uint32_t handle) { return (handle >> 16) & 0xFF; }
int32_t Index(uint32_t handle) { return static_cast<int32_t>(handle & kIndexMask); }

// Null is refused, and the longest name accepted has 259 characters, 260 with its terminator.
bool NameFits(const char* name) { return name != nullptr && std::strlen(name) < snd_stream::kNameChars; }

// Whether a request to claim, play, prepare or find may go ahead now.
bool ClaimAllowed() {
    // Only kInitialized passes, so claims are refused while the system is initializing or
    // finalizing as well as before it has started.
    return !IsStreamArchiveChangePending() && snd_stream::State().state == snd_stream::kInitialized;
}

// A voice-group port takes no music, a BGM-group port no voice: each preload player finds its own ports.
bool CategoryFitsGroup(int32_t category, int32_t group) {
    // The category tested here has already been through RemapCategory: music in category 14 that a
    // mission turned into 21 is accepted by a voice-group port.
    if (group == snd_stream::kGroupVoice) return category != 0 && category != kBgmCategory;
    if (group == snd_stream::kGroupBgm) return category != kVoiceCategory;
    return true;
}

uint32_t TakeHandle(uint32_t kind, int32_t index) {
    snd_stream::SystemState& s = snd_stream::State();
    // With the counter at 5, kind 2 and index 1 this gives 0x05020001. Only the low 8 bits of the
    // counter are kept, so serials repeat after 256 claims of either kind. The kind is 0 or 2, so
    // no handle can equal kNoHandle.
    const uint32_t handle = (s.claimCounter & 0xFF) << 24 | kind << 16 | static_cast<uint32_t>(index);
    ++s.claimCounter;
    return handle;
}

// Gives a claimed port its handle and name; a claim starts without any pause left over from before.
void Assign(snd_stream::Port* port, uint32_t handle, const char* name) {
    port->SetHandle(handle);
    port->SetName(name);
    port->ClearFlags(SystemPauseFlag | UserPauseFlag | HoldFlag);
}

// The fraction is dropped before splitting, so 59.9 counts as 59 frames.
void Split(float count, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) {
    snd_stream::SplitFrames(static_cast<int32_t>(count), hours, minutes, seconds, frames);
}

int32_t TimeFramesOf(snd_stream::Port* port) {
    const int64_t samples = port->GetTimeSamples();
    // At 48 kHz a frame is 800 samples, so 1600 samples give 2. The product is formed in 64 bits,
    // and a negative time is passed on as the mark for no time.
    return samples < 0 ? static_cast<int32_t>(samples) : static_cast<int32_t>(samples * 60 / 48000);
}

void PortTimeParts(snd_stream::Port* port, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) {
    // IsActive resolves the port's own handle again, so a port that is idle or was never claimed
    // is reported as -1 in all parts.
    if (port == nullptr || !snd_stream::IsActive(port->GetHandle())) {
        snd_stream::SplitFrames(-1, hours, minutes, seconds, frames);
        return;
    }
    snd_stream::SplitFrames(TimeFramesOf(port), hours, minutes, seconds, frames);
}

// Pauses the busy ports of one table and remembers their indices, or with flag 0 resumes only the
// ones remembered. The list is taken by reference to the pointer so that the first call can create
// it. Entries are port indices, not handles, so a resume goes to the stream the port holds at that
// moment.
void Track(std::vector<int32_t>*& list, snd_stream::Port* const* table, int32_t count, int32_t flag, int32_t frames) {
    if (list == nullptr) list = new std::vector<int32_t>();
    for (int32_t i = 0; i < count; ++i) {
        snd_stream::Port* port = table[i];
        // Idle ports are passed over in both directions, so an index can stay listed after its
        // stream has ended; ClearPauseLists empties the list.
        if (port == nullptr || port->IsIdle()) continue;
        const bool listed = std::find(list->begin(), list->end(), i) != list->end();
        // A port someone else paused (or is pausing) is not taken over: the resume must leave it paused.
        const bool pausedElsewhere = port->TestFlags(UserPauseFlag) != 0 || port->GetState() == kPortFadingOutToPause;
        if (flag != 0) {
            // The index is recorded only when the pause was accepted, and a listed port is not
            // paused again, so repeated pause calls add no duplicates.
            if (!listed && !pausedElsewhere && snd_stream::Pause(port->GetHandle(), 1, frames) != 0) list->push_back(i);
        } else if (listed && snd_stream::Pause(port->GetHandle(), 0, frames) != 0) {
            // The outer loop walks the port table and not the list, so erasing here does not
            // disturb it.
            list->erase(std::remove(list->begin(), list->end(), i), list->end());
        }
    }
}

}  // namespace snd_stream_play
}  // namespace

namespace snd_stream::detail {

Port* AdxPortAt(int32_t index) {
    const SystemState& s = State();
    // The count limits the index to the current configuration and the constant to the array
    // itself; both are tested before the slot is read. A slot within the count may still hold
    // null.
    return index >= 0 && index < s.adxCount && index < kMaxAdxPorts ? s.adx[index] : nullptr;
}

Port* AixPortAt(int32_t index) {
    const SystemState& s = State();
    return index >= 0 && index < s.aixCount && index < kMaxAixPorts ? s.aix[index] : nullptr;
}

Port* ResolveHandle(uint32_t handle, bool current, uint32_t accept) {
    if (handle == kNoHandle) return nullptr;
    Port* port = nullptr;
    const uint32_t kind = snd_stream_play::Kind(handle);
    // A kind that is neither ADX nor AIX, or that the caller did not accept, matches neither line
    // and leaves port null.
    if (kind == kKindAdx && (accept & kAcceptAdx) != 0) port = AdxPortAt(snd_stream_play::Index(handle));
    if (kind == kKindAix && (accept & kAcceptAix) != 0) port = AixPortAt(snd_stream_play::Index(handle));
    // This turns away handles of earlier claims: once port 1 has been claimed again with serial 6,
    // the handle carrying serial 5 no longer resolves, although its index is still good.
    if (port != nullptr && current && port->GetHandle() != handle) return nullptr;
    return port;
}

}  // namespace snd_stream::detail

namespace snd_stream {

using detail::AdxPortAt;
using detail::AixPortAt;
using detail::ResolveHandle;

// ---- claiming

void RemapCategory(int32_t* category) {
    // Without a current mission, or with mission flag bit 27 clear, the category stays as given.
    // Otherwise the result depends on the mission's kind, and a second pass changes nothing: 8 and
    // 21 both stay put under kind 209, and the other kinds give a constant. The callers rely on
    // this, as one request is remapped up to three times on its way to the port.
    if (category == nullptr || GetCurrentMission() == nullptr || IsMissionFlagBit27() == 0) return;
    switch (GetCurrentMission()->m_kind) {
        case 208: *category = 20; break;
        case 209: *category = *category == 8 ? 8 : 21; break;
        case 229:
        case 237: *category = 19; break;
        case 238: *category = 18; break;
        default: *category = 21; break;
    }
}

// Claims one given port if it exists, is idle and takes the category. The name and system state
// are tested first, and a failed claim leaves the port as it was.
uint32_t ClaimAdxPort(int32_t index, const char* name, int32_t category) {
    if (!snd_stream_play::ClaimAllowed() || !snd_stream_play::NameFits(name)) return kNoHandle;
    Port* port = AdxPortAt(index);
    if (port == nullptr) return kNoHandle;
    RemapCategory(&category);
    if (!port->IsIdle() || !snd_stream_play::CategoryFitsGroup(category, port->GetGroup())) return kNoHandle;
    // The handle is taken only after every check has passed, so a refused claim uses up no serial.
    const uint32_t handle = snd_stream_play::TakeHandle(kKindAdx, index);
    snd_stream_play::Assign(port, handle, name);
    return handle;
}

uint32_t ClaimAixPort(int32_t index, const char* name) {
    if (!snd_stream_play::ClaimAllowed() || !snd_stream_play::NameFits(name)) return kNoHandle;
    Port* port = AixPortAt(index);
    if (port == nullptr || !port->IsIdle()) return kNoHandle;
    const uint32_t handle = snd_stream_play::TakeHandle(kKindAix, index);
    snd_stream_play::Assign(port, handle, name);
    return handle;
}

uint32_t FindFreeAdxPort(const char* name, int32_t category) {
    // The running flag is a separate condition from the state that ClaimAllowed tests; both must
    // hold for a claim to succeed.
    if (State().running == 0) return kNoHandle;
    RemapCategory(&category);
    for (int32_t i = 0; i < State().adxCount; ++i) {
        // This is a real claim and not a mere lookup: the port returned already carries the new
        // handle and name. The lowest index that accepts wins, so a port of an unsuitable group is
        // skipped and the search goes on.
        const uint32_t handle = ClaimAdxPort(i, name, category);
        if (handle != kNoHandle && AdxPortAt(i) != nullptr) return handle;
    }
    return kNoHandle;
}

uint32_t FindFreeAixPort(const char* name) {
    if (State().running == 0) return kNoHandle;
    for (int32_t i = 0; i < State().aixCount; ++i) {
        // Only idleness decides between AIX ports; unlike the ADX search there is no category or
        // group to match.
        const uint32_t handle = ClaimAixPort(i, name);
        if (handle != kNoHandle && AixPortAt(i) != nullptr) return handle;
    }
    return kNoHandle;
}

uint32_t PrepareAdx(const char* name, int32_t category, int32_t raw) {
    // FindFreeAdxPort remaps only its own copy, so the category has to be remapped here too for
    // Prepare to receive the final value.
    RemapCategory(&category);
    const uint32_t handle = FindFreeAdxPort(name, category);
    // kNoHandle resolves to null, so a failed claim skips the port calls and is returned to the
    // caller unchanged.
    if (Port* port = ResolveHandle(handle, true, detail::kAcceptAdx)) port->Prepare(name, category, raw);
    return handle;
}

uint32_t PrepareAix(const char* name, int32_t mode, int32_t category, int32_t /*unused*/, int32_t raw) {
    RemapCategory(&category);
    const uint32_t handle = FindFreeAixPort(name);
    if (Port* port = ResolveHandle(handle, true, detail::kAcceptAix)) {
        // Each AIX path here sets the mode before the stream is prepared or played.
        port->SetMode(mode);
        port->Prepare(name, category, raw);
    }
    return handle;
}

uint32_t PlayAdxFade(const char* name, int32_t frames, int32_t volume, int32_t category, int32_t raw) {
    RemapCategory(&category);
    const uint32_t handle = FindFreeAdxPort(name, category);
    if (Port* port = ResolveHandle(handle, true, detail::kAcceptAdx)) {
        // Play takes neither volume nor category, so both are handed to the port before it is
        // called.
        port->ApplyVolume(static_cast<float>(volume));
        port->SetCategory(category);
        port->Play(name, frames, raw);
    }
    return handle;
}

uint32_t PlayAixFade(const char* name, int32_t frames, int32_t volume, int32_t mode, int32_t category,
                     int32_t /*unused*/, int32_t raw) {
    RemapCategory(&category);
    const uint32_t handle = FindFreeAixPort(name);
    if (Port* port = ResolveHandle(handle, true, detail::kAcceptAix)) {
        port->ApplyVolume(static_cast<float>(volume));
        port->SetMode(mode);
        port->SetCategory(category);
        port->Play(name, frames, raw);
    }
    return handle;
}

uint32_t PlayAdxData(const char* name, const void* data, int32_t frames, int32_t volume, int32_t category) {
    // Refused before the search, so a null buffer does not leave a port claimed with nothing to
    // play.
    if (data == nullptr) return kNoHandle;
    RemapCategory(&category);
    const uint32_t handle = FindFreeAdxPort(name, category);
    if (Port* port = ResolveHandle(handle, true, detail::kAcceptAdx)) {
        port->ApplyVolume(static_cast<float>(volume));
        port->SetCategory(category);
        // The stream comes from data; the name serves only as the port's label, which FindByName
        // can match, but it must still pass the length test of the claim.
        port->PlayData(data, frames);
    }
    return handle;
}

uint32_t PrepareAdxOnPort(const char* name, int32_t index, int32_t category) {
    // The index is checked before the port it names is touched.
    Port* port = AdxPortAt(index);
    if (port == nullptr) return kNoHandle;
    // The claim below needs an idle port, so a stream in the way is stopped without a fade. It is
    // stopped even if the claim then fails, for instance on a null name.
    if (!port->IsIdle()) port->Stop(0);
    RemapCategory(&category);
    const uint32_t handle = ClaimAdxPort(index, name, category);
    if (handle != kNoHandle) port->Prepare(name, category, 0);
    return handle;
}

uint32_t PrepareAixOnPort(const char* name, int32_t index, int32_t mode, int32_t category) {
    Port* port = AixPortAt(index);
    if (port == nullptr) return kNoHandle;
    // As on the ADX side, the claim succeeds only if the port is idle by the time Stop(0) returns;
    // otherwise kNoHandle comes back.
    if (!port->IsIdle()) port->Stop(0);
    const uint32_t handle = ClaimAixPort(index, name);
    if (handle != kNoHandle) {
        port->SetMode(mode);
        port->Prepare(name, category, 0);
    }
    return handle;
}

int32_t StartPreparedAdx(uint32_t handle, int32_t frames, int32_t volume) {
    if (State().state != kInitialized) return 0;
    // The handle must still be the port's current one, so a stream prepared earlier and since
    // replaced is not started by mistake; 0 is returned instead.
    Port* port = ResolveHandle(handle, true, detail::kAcceptAdx);
    if (port == nullptr) return 0;
    port->ApplyVolume(static_cast<float>(volume));
    port->StartPrepared(frames);
    return 1;
}

int32_t StartPreparedAix(uint32_t handle, int32_t frames, int32_t volume) {
    if (State().state != kInitialized) return 0;
    Port* port = ResolveHandle(handle, true, detail::kAcceptAix);
    if (port == nullptr) return 0;
    // A start parameter held by the port is applied ahead of volume and start. The ADX version
    // leaves this step to ApplyAdxHook.
    if (port->HasStartParam() != 0) port->ApplyStartParam();
    port->ApplyVolume(static_cast<float>(volume));
    port->StartPrepared(frames);
    return 1;
}

// ---- control

int32_t Stop(uint32_t handle, int32_t frames) {
    // There is no check of the system state here, so streams can still be stopped while it is
    // finalizing. The result 1 means the handle was current, not that anything was playing.
    Port* port = ResolveHandle(handle, true, detail::kAcceptBoth);
    if (port == nullptr) return 0;
    port->Stop(frames);
    return 1;
}

// Null and idle ports are skipped, and the result is 1 even when nothing had to be stopped.
int32_t StopAll(int32_t frames) {
    const SystemState& s = State();
    for (int32_t i = 0; i < s.adxCount && i < kMaxAdxPorts; ++i)
        if (s.adx[i] != nullptr && !s.adx[i]->IsIdle()) s.adx[i]->Stop(frames);
    for (int32_t i = 0; i < s.aixCount && i < kMaxAixPorts; ++i)
        if (s.aix[i] != nullptr && !s.aix[i]->IsIdle()) s.aix[i]->Stop(frames);
    return 1;
}

void StopAllIfRunning() {
    if (State().running != 0) StopAll(0);
}

int32_t Pause(uint32_t handle, int32_t flag, int32_t frames) {
    Port* port = ResolveHandle(handle, true, detail::kAcceptBoth);
    if (port == nullptr) return 0;
    port->Pause(flag, frames);
    return 1;
}

// Keeps no record of what it paused: with flag 0 the resume goes to every busy port, including one
// paused on its own. PauseAllTracked is the variant that resumes only its own pauses.
void PauseAll(int32_t flag, int32_t frames) {
    const SystemState& s = State();
    for (int32_t i = 0; i < s.adxCount && i < kMaxAdxPorts; ++i)
        if (s.adx[i] != nullptr && !s.adx[i]->IsIdle()) Pause(s.adx[i]->GetHandle(), flag, frames);
    for (int32_t i = 0; i < s.aixCount && i < kMaxAixPorts; ++i)
        if (s.aix[i] != nullptr && !s.aix[i]->IsIdle()) Pause(s.aix[i]->GetHandle(), flag, frames);
    CSndADVVoiceTalkControler& talk = GetAdvVoiceTalk();
    if (talk.IsActive()) talk.Pause(flag);
}

void PauseAllTracked(int32_t flag, int32_t frames) {
    const SystemState& s = State();
    // The two kinds need separate lists because their indices overlap: index 0 exists in both
    // tables.
    snd_stream_play::Track(snd_stream_play::s_trackedAdx, s.adx, std::min(s.adxCount, kMaxAdxPorts), flag, frames);
    snd_stream_play::Track(snd_stream_play::s_trackedAix, s.aix, std::min(s.aixCount, kMaxAixPorts), flag, frames);
}

// Forgets the tracked ports without resuming them, so a later PauseAllTracked(0) no longer reaches
// streams that are paused at this point.
void ClearPauseLists() {
    if (snd_stream_play::s_trackedAdx != nullptr) snd_stream_play::s_trackedAdx->clear();
    if (snd_stream_play::s_trackedAix != nullptr) snd_stream_play::s_trackedAix->clear();
}

void FreePauseLists() {
    delete snd_stream_play::s_trackedAdx;
    delete snd_stream_play::s_trackedAix;
    // Track makes a new list when it finds null, so the pointers must be reset for tracking to
    // work again after this.
    snd_stream_play::s_trackedAdx = nullptr;
    snd_stream_play::s_trackedAix = nullptr;
}

// Uses the ports' SystemPause instead of Pause and leaves the tracked lists alone. The voice talk
// is told in every case, while PauseAll tells it only when active.
int32_t SystemPauseAll(int32_t flag) {
    const SystemState& s = State();
    for (int32_t i = 0; i < s.adxCount && i < kMaxAdxPorts; ++i)
        if (s.adx[i] != nullptr && !s.adx[i]->IsIdle()) s.adx[i]->SystemPause(flag);
    for (int32_t i = 0; i < s.aixCount && i < kMaxAixPorts; ++i)
        if (s.aix[i] != nullptr && !s.aix[i]->IsIdle()) s.aix[i]->SystemPause(flag);
    GetAdvVoiceTalk().Pause(flag);
    return 1;
}

int32_t SetVolume(uint32_t handle, int32_t volume, int32_t frames) {
    // Volume calls need the initialized state, unlike Stop and Pause, which work in any state as
    // long as the handle resolves.
    if (State().state != kInitialized) return 0;
    Port* port = ResolveHandle(handle, true, detail::kAcceptBoth);
    if (port == nullptr) return 0;
    port->SetVolume(volume, frames);
    return 1;
}

int32_t GetVolume(uint32_t handle) {
    if (State().state != kInitialized) return 0;
    Port* port = ResolveHandle(handle, true, detail::kAcceptBoth);
    // 0 also stands for a handle that does not resolve, so it does not prove that a stream is
    // silent.
    return port != nullptr ? port->GetVolume() : 0;
}

int32_t SetMode(uint32_t handle, int32_t flag) {
    // Only AIX handles are accepted; an ADX handle gives 0 and changes nothing.
    Port* port = ResolveHandle(handle, true, detail::kAcceptAix);
    if (port == nullptr) return 0;
    port->SetMode(flag);
    return 1;
}

// ---- queries

bool IsValidHandle(uint32_t handle) { return ResolveHandle(handle, false, detail::kAcceptBoth) != nullptr; }

bool IsActive(uint32_t handle) {
    Port* port = ResolveHandle(handle, true, detail::kAcceptBoth);
    return port != nullptr && !port->IsIdle();
}

bool IsPlaying(uint32_t handle) {
    Port* port = ResolveHandle(handle, true, detail::kAcceptBoth);
    return port != nullptr && port->IsKitPlaying();
}

bool IsPaused(uint32_t handle) {
    Port* port = ResolveHandle(handle, true, detail::kAcceptBoth);
    return port != nullptr && port->IsKitPaused();
}

bool IsStarted(uint32_t handle) {
    // The handle need not be current: one from an earlier claim answers for whatever its port
    // holds now. IsStopping and IsValidHandle share this, while IsActive, IsPlaying and IsPaused
    // need the current handle.
    Port* port = ResolveHandle(handle, false, detail::kAcceptBoth);
    return port != nullptr && port->IsStarted();
}

bool IsStopping(uint32_t handle) {
    Port* port = ResolveHandle(handle, false, detail::kAcceptBoth);
    return port != nullptr && port->IsStopping();
}

uint32_t FindByName(const char* name) {
    // During an archive change nothing is found, even if a matching stream is still playing.
    if (name == nullptr || IsStreamArchiveChangePending()) return kNoHandle;
    const SystemState& s = State();
    // Names are compared exactly, case included. ADX ports come first, so of two streams with the
    // same name the one on the lowest ADX index is returned.
    for (int32_t i = 0; i < s.adxCount && i < kMaxAdxPorts; ++i)
        if (s.adx[i] != nullptr && !s.adx[i]->IsIdle() && std::strcmp(s.adx[i]->GetName(), name) == 0)
            return s.adx[i]->GetHandle();
    for (int32_t i = 0; i < s.aixCount && i < kMaxAixPorts; ++i)
        if (s.aix[i] != nullptr && !s.aix[i]->IsIdle() && std::strcmp(s.aix[i]->GetName(), name) == 0)
            return s.aix[i]->GetHandle();
    return kNoHandle;
}

// With no ports built both loops are empty and the answer is true.
bool AllPortsIdle() {
    const SystemState& s = State();
    for (int32_t i = 0; i < s.adxCount && i < kMaxAdxPorts; ++i)
        if (s.adx[i] != nullptr && !s.adx[i]->IsIdle()) return false;
    for (int32_t i = 0; i < s.aixCount && i < kMaxAixPorts; ++i)
        if (s.aix[i] != nullptr && !s.aix[i]->IsIdle()) return false;
    return true;
}

// Looser than AllPortsIdle: a port still fading out no longer counts as busy.
bool AllPortsIdleOrStopping() {
    const SystemState& s = State();
    for (int32_t i = 0; i < s.adxCount && i < kMaxAdxPorts; ++i)
        if (s.adx[i] != nullptr && !s.adx[i]->IsIdle() && !s.adx[i]->IsStopping()) return false;
    for (int32_t i = 0; i < s.aixCount && i < kMaxAixPorts; ++i)
        if (s.aix[i] != nullptr && !s.aix[i]->IsIdle() && !s.aix[i]->IsStopping()) return false;
    return true;
}

// Looks at the ADX table only; with no ports the answer is false. An idle port may still refuse a
// claim because of its group.
bool AnyAdxPortIdle() {
    const SystemState& s = State();
    for (int32_t i = 0; i < s.adxCount && i < kMaxAdxPorts; ++i)
        if (s.adx[i] != nullptr && s.adx[i]->IsIdle()) return true;
    return false;
}

bool AnyAdxPortStopping() {
    const SystemState& s = State();
    for (int32_t i = 0; i < s.adxCount && i < kMaxAdxPorts; ++i)
        if (s.adx[i] != nullptr && s.adx[i]->IsStopping()) return true;
    return false;
}

bool IsStreamAllowed() { return !IsStreamArchiveChangePending(); }

void* GetPortFilter(uint32_t handle) {
    // Only ADX handles are accepted, so an AIX stream always gives null.
    Port* port = ResolveHandle(handle, true, detail::kAcceptAdx);
    return port != nullptr ? port->GetFilter() : nullptr;
}

int64_t GetTimeSamples(uint32_t handle) {
    Port* port = ResolveHandle(handle, true, detail::kAcceptBoth);
    // -1 marks a handle that does not resolve, and the frame and parts queries pass it on as a
    // negative value.
    return port != nullptr ? port->GetTimeSamples() : -1;
}

int32_t GetTimeFrames(uint32_t handle) {
    const int64_t samples = GetTimeSamples(handle);
    return samples < 0 ? static_cast<int32_t>(samples) : static_cast<int32_t>(samples * 60 / 48000);
}

float GetTimeFramesF(uint32_t handle) {
    const int64_t samples = GetTimeSamples(handle);
    // A float holds whole numbers exactly only up to 16777216, about 349 seconds of samples, so
    // long streams lose a little precision here; GetTimeFrames works in integers.
    return samples < 0 ? static_cast<float>(samples) : static_cast<float>(samples) * 60.0f / 48000.0f;
}

float GetTimeSeconds(uint32_t handle) {
    const int64_t samples = GetTimeSamples(handle);
    // A bad handle gives 0 here, not the negative value of the frame queries. The division is done
    // in double and narrowed only at the end.
    return samples < 0 ? 0.0f : static_cast<float>(static_cast<double>(samples) / 48000.0);
}

void GetTimeParts(uint32_t handle, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) {
    SplitFrames(GetTimeFrames(handle), hours, minutes, seconds, frames);
}

float GetLengthFrames(uint32_t handle) {
    // Lengths are given for ADX streams only; an AIX handle, a stale one or a length that is not
    // positive gives 0.
    Port* port = ResolveHandle(handle, true, detail::kAcceptAdx);
    if (port == nullptr) return 0.0f;
    const int64_t samples = port->GetLengthSamples();
    return samples > 0 ? static_cast<float>(samples) * 60.0f / 48000.0f : 0.0f;
}

int32_t GetLengthFramesInt(uint32_t handle) { return static_cast<int32_t>(GetLengthFrames(handle)); }

void GetLengthParts(uint32_t handle, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) {
    // As a failed length is 0 and not negative, the parts come out as 0 rather than -1.
    snd_stream_play::Split(GetLengthFrames(handle), hours, minutes, seconds, frames);
}

void SplitFrames(int32_t count, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) {
    int32_t h = -1, m = -1, s = -1, f = -1;
    if (count >= 0) {
        const float c = static_cast<float>(count);
        // An hour is 216000 frames and a minute 3600. A count of 219661 gives 1 hour, 61 % 60 = 1
        // minute, 3661 % 60 = 1 second and 1 frame.
        h = static_cast<int32_t>(c / 216000.0f);
        m = static_cast<int32_t>(c / 3600.0f) % 60;
        s = static_cast<int32_t>(c / 60.0f) % 60;
        f = count % 60;
    }
    // The outputs are written for negative counts as well, so a caller never keeps old values in
    // them.
    if (hours != nullptr) *hours = h;
    if (minutes != nullptr) *minutes = m;
    if (seconds != nullptr) *seconds = s;
    if (frames != nullptr) *frames = f;
}

// ---- per-port accessors

void GetAdxPortTimeParts(int32_t index, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) {
    snd_stream_play::PortTimeParts(AdxPortAt(index), hours, minutes, seconds, frames);
}
void GetAixPortTimeParts(int32_t index, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) {
    snd_stream_play::PortTimeParts(AixPortAt(index), hours, minutes, seconds, frames);
}
uint32_t GetAdxPortHandle(int32_t index) {
    Port* port = AdxPortAt(index);
    // A handle is given only while the port is busy, whereas the name, state and status accessors
    // below also answer for an idle port.
    return port != nullptr && IsActive(port->GetHandle()) ? port->GetHandle() : kNoHandle;
}
uint32_t GetAixPortHandle(int32_t index) {
    Port* port = AixPortAt(index);
    return port != nullptr && IsActive(port->GetHandle()) ? port->GetHandle() : kNoHandle;
}
int32_t GetAdxPortStatus(int32_t index) {
    Port* port = AdxPortAt(index);
    // A missing port reads 0 here and in the volume accessors, but -1 in the state accessors.
    return port != nullptr ? port->GetPlayerStatus() : 0;
}
int32_t GetAixPortStatus(int32_t index) {
    Port* port = AixPortAt(index);
    return port != nullptr ? port->GetPlayerStatus() : 0;
}
const char* GetAdxPortName(int32_t index) {
    Port* port = AdxPortAt(index);
    return port != nullptr ? port->GetName() : nullptr;
}
const char* GetAixPortName(int32_t index) {
    Port* port = AixPortAt(index);
    return port != nullptr ? port->GetName() : nullptr;
}
int32_t GetAdxPortState(int32_t index) {
    Port* port = AdxPortAt(index);
    return port != nullptr ? port->GetState() : -1;
}
int32_t GetAixPortState(int32_t index) {
    Port* port = AixPortAt(index);
    return port != nullptr ? port->GetState() : -1;
}
int32_t GetAdxPortOutputVolume(int32_t index) {
    Port* port = AdxPortAt(index);
    return port != nullptr ? port->GetOutputVolume() : 0;
}
int32_t GetAixPortOutputVolume(int32_t index) {
    Port* port = AixPortAt(index);
    return port != nullptr ? port->GetOutputVolume() : 0;
}
float GetAdxPortSeconds96k(int32_t index) {
    Port* port = AdxPortAt(index);
    return port != nullptr ? port->GetPlaySeconds96k() : 0.0f;
}
float GetAixPortSeconds96k(int32_t index) {
    Port* port = AixPortAt(index);
    return port != nullptr ? port->GetPlaySeconds96k() : 0.0f;
}
// The filter attachment is never set, so its words read 0.
int32_t GetAdxPortFilterWord(int32_t /*index*/, int32_t /*word*/) { return 0; }
void* GetAdxPortHookA(int32_t /*index*/) { return nullptr; }
void* GetAdxPortHookB(int32_t /*index*/) { return nullptr; }

int32_t TouchAdxHandle(uint32_t handle) {
    (void)ResolveHandle(handle, false, detail::kAcceptAdx);
    // The lookup above has no effect on the port, so the result is 0 for any handle.
    return 0;
}

void ApplyAdxHook(uint32_t handle) {
    // Reaches the port only through a current ADX handle; AIX ports have their start parameter
    // applied by StartPreparedAix.
    if (Port* port = ResolveHandle(handle, true, detail::kAcceptAdx)) port->ApplyStartParam();
}

}  // namespace snd_stream
