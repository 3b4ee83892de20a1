/*
 * Keeps time-ordered lists of streams and prepares them on free ports ahead of use, so that
 * starting one later only releases a stream that is already waiting. Each list has a load cursor
 * for the next entry to prepare and a play cursor for the next to start. A player's Update walks
 * the load cursor, claims a port and stores its handle in the entry; the start calls use that
 * handle and move the play cursor on. The music and voice players share one ADX port table, so
 * Configure must give them their ranges before Update can place anything.
 */
#include "src/snd_stream_port_adx2/stream_preload.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap_category.h"
#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_archive.h"

namespace {
namespace stream_preload {

// Volume categories passed to the port's Prepare; the ADX ones also go to ClaimAdxPort.
constexpr int32_t kBgmCategory = 14;
constexpr int32_t kAixCategory = 15;
constexpr int32_t kAixCutsceneCategory = 6;
constexpr int32_t kVoiceCategory = 16;

// The time is compared exactly, so a lookup must pass the same float that AddEntry was given. The
// mode is not part of the key.
bool Same(const StreamPreloadEntry* e, const char* name, float time, int32_t kind) {
    return e->time == time && e->kind == kind && std::strcmp(e->name, name) == 0;
}

// These two wrap the members as plain functions so that AnyAdx and AnyAix can take their
// addresses.
bool IsPreparing(const CSndStreamPort& p) { return p.IsPreparing(); }
bool IsIdle(const CSndStreamPort& p) { return p.IsIdle(); }

// The name a preload entry's stream is prepared under, and whether it is used unchanged.
void ArchiveName(char* out, const char* prefix, const char* path) {
    // Only the part after the last slash, backslash or colon is kept: "sound/bgm/a.adx" with the
    // prefix "BGM:" becomes "BGM:a.adx". A null path leaves the prefix alone. The output buffer
    // must hold kStreamNameChars characters, and longer results are cut to fit.
    const char* file = path != nullptr ? path : "";
    for (const char* c = file; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\' || *c == ':') file = c + 1;
    std::snprintf(out, kStreamNameChars, "%s%s", prefix, file);
}

}  // namespace stream_preload
}  // namespace

// ---- stream_preloadlist

stream_preloadlist::~stream_preloadlist() { ClearEntries(); }

// Returns 1 when the entry was added, and 0 for a null name, a name that would not fit with its
// terminator, or an entry with the same name, time and kind.
int32_t stream_preloadlist::AddEntry(const char* name, float time, int32_t kind, int32_t mode) {
    if (name == nullptr || std::strlen(name) >= kStreamNameChars) return 0;
    if (FindEntry(name, time, kind) != nullptr) return 0;
    // The category applies to this one allocation. The early returns come before the push, so push
    // and pop stay paired.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    auto* e = new StreamPreloadEntry();
    vqd::heap_pop_category();
    std::snprintf(e->name, sizeof e->name, "%s", name);
    e->time = time;
    e->kind = kind;
    e->mode = mode;
    ++m_count;
    // A time equal to the head's also lands here, so the newest of several equal times comes
    // first. The new head takes both cursors, which is how they are first set on an empty list.
    if (m_head == nullptr || time <= m_head->time) {
        e->next = m_head;
        if (m_head != nullptr) m_head->previous = e;
        m_head = e;
        if (m_tail == nullptr) m_tail = e;
        m_load = e;
        m_play = e;
        return 1;
    }
    // Finds the first entry that is not earlier than the new one. Adding 5 to the times 0, 5, 10
    // puts it between 0 and the old 5.
    StreamPreloadEntry* at = m_head;
    while (at != nullptr && at->time < time) at = at->next;
    if (at != nullptr) {
        e->next = at;
        e->previous = at->previous;
        at->previous->next = e;  // at is not the head: the head's time is below the new one
        at->previous = e;
    } else {
        e->previous = m_tail;
        m_tail->next = e;
        m_tail = e;
        // A load cursor that has run off the end is pointed at the appended entry, so the next
        // Update picks it up.
        if (m_load == nullptr) m_load = e;
    }
    return 1;
}

// The list owns its entries, so pointers to them held elsewhere are dead after this call. Both
// cursors are cleared with them.
void stream_preloadlist::ClearEntries() {
    StreamPreloadEntry* e = m_head;
    while (e != nullptr) {
        StreamPreloadEntry* next = e->next;
        delete e;
        e = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
    m_load = m_play = nullptr;
}

void stream_preloadlist::RemoveEntry(const char* name, float time, int32_t kind) {
    StreamPreloadEntry* e = FindEntry(name, time, kind);
    if (e == nullptr) return;
    // The cursors step to the following entry before the delete, as they would otherwise point at
    // freed memory.
    if (m_load == e) m_load = e->next;
    if (m_play == e) m_play = e->next;
    if (e->previous != nullptr) e->previous->next = e->next;
    if (e->next != nullptr) e->next->previous = e->previous;
    if (m_head == e) m_head = e->next;
    if (m_tail == e) m_tail = e->previous;
    --m_count;
    delete e;
}

// Names can repeat with other times or kinds; the earliest entry in list order is returned.
StreamPreloadEntry* stream_preloadlist::FindByName(const char* name) const {
    if (name == nullptr) return nullptr;
    for (StreamPreloadEntry* e = m_head; e != nullptr; e = e->next)
        if (std::strcmp(e->name, name) == 0) return e;
    return nullptr;
}

StreamPreloadEntry* stream_preloadlist::FindEntry(const char* name, float time, int32_t kind) const {
    if (name == nullptr) return nullptr;
    for (StreamPreloadEntry* e = m_head; e != nullptr; e = e->next)
        if (stream_preload::Same(e, name, time, kind)) return e;
    return nullptr;
}

// Puts both cursors on the first entry at or after the time. With the times 0, 5, 10, seeking 6
// gives the entry at 10, and seeking 11 leaves both cursors null, so nothing more is loaded.
void stream_preloadlist::SeekTime(float time) {
    StreamPreloadEntry* e = m_head;
    while (e != nullptr && e->time < time) e = e->next;
    m_load = e;
    m_play = e;
}

// ---- CSndPreloadListPlayer

CSndStreamPort* CSndPreloadListPlayer::PortOf(CSndStreamPort* const* table, int32_t index, int32_t capacity) {
    // Every range access goes through this check, so an index outside the table gives null, which
    // callers must test for.
    return table != nullptr && index >= 0 && index < capacity ? table[index] : nullptr;
}

// The steps are tested in order, so one call can pass through several states: with no port
// preparing and no entry left to load, a new player goes straight to done. A done player returns
// to waiting once the load cursor has an entry again. The state does not hold back placement;
// Update tries to place entries whatever it is.
void CSndPreloadListPlayer::StepState() {
    if (m_state == kPreloadNew) m_state = kPreloadFilling;
    if (m_state == kPreloadFilling && IsFilled()) m_state = kPreloadWaiting;
    const bool done = m_list == nullptr || m_list->LoadCursor() == nullptr;
    if (m_state == kPreloadWaiting && done) {
        m_state = kPreloadDone;
    } else if (m_state == kPreloadDone && !done) {
        m_state = kPreloadWaiting;
    }
}

// Hands the old list back through the pointer, if one is given, without freeing its entries.
void CSndPreloadListPlayer::SwapList(stream_preloadlist* newList, stream_preloadlist** old) {
    if (m_list != nullptr) {
        StreamPreloadEntry* earliest = nullptr;
        for (int32_t i = 0; i < RangeCount(); ++i) {
            CSndStreamPort* port = RangePort(i);
            // Only ports in the preparing or prepared state get past this test. Streams that have
            // started play on across the swap.
            if (port == nullptr || !port->IsKitPlaying() || port->IsIdle() || port->IsStarted()) continue;
            StreamPreloadEntry* e = m_list->FindByName(port->GetName());
            // Both cursors must return to the earliest stopped entry, since going back to a later
            // one would pass over the others.
            if (e != nullptr && (earliest == nullptr || e->time < earliest->time)) earliest = e;
            port->Stop(0);
        }
        // This list prepares those streams again when it is installed again.
        if (earliest != nullptr) {
            m_list->SetLoadCursor(earliest);
            m_list->SetPlayCursor(earliest);
        }
    }
    if (old != nullptr) *old = m_list;
    m_list = newList;
}

// An entry's stored handle can outlive its stream, so it is returned only while the stream is
// active.
uint32_t CSndPreloadListPlayer::GetPreloadedHandle(const char* name, float time, int32_t kind) const {
    if (m_list == nullptr) return kStreamNoHandle;
    const StreamPreloadEntry* e = m_list->FindEntry(name, time, kind);
    return e != nullptr && snd_stream::IsActive(e->handle) ? e->handle : kStreamNoHandle;
}

uint32_t CSndPreloadListPlayer::Start(StreamPreloadEntry* entry, int32_t frames, int32_t volume) {
    if (entry == nullptr) return kStreamNoHandle;
    return StartEntryHandle(entry->handle, frames, volume) != 0 ? entry->handle : kStreamNoHandle;
}

uint32_t CSndPreloadListPlayer::PlayEntry(const char* name, float time, int32_t kind, int32_t frames,
                                          int32_t volume) {
    // A null play cursor means nothing is left to play, and the call gives up without searching
    // the list.
    if (m_list == nullptr || m_list->PlayCursor() == nullptr) return kStreamNoHandle;
    return Start(m_list->FindEntry(name, time, kind), frames, volume);
}

uint32_t CSndPreloadListPlayer::PlayEntryByName(const char* name, int32_t frames, int32_t volume) {
    if (m_list == nullptr || m_list->PlayCursor() == nullptr) return kStreamNoHandle;
    return Start(m_list->FindByName(name), frames, volume);
}

uint32_t CSndPreloadListPlayer::PlayNextEntry(int32_t frames, int32_t volume) {
    if (m_list == nullptr || m_list->PlayCursor() == nullptr) return kStreamNoHandle;
    // A successful start moves the play cursor on. After a failed one it stays, so the next call
    // tries the same entry again.
    return Start(m_list->PlayCursor(), frames, volume);
}

int32_t CSndPreloadListPlayer::StartEntryHandle(uint32_t handle, int32_t frames, int32_t volume) {
    if (!snd_stream::IsPlaying(handle)) return 0;
    // The stream kind sits in bits 16 to 23 of the handle: 0x00020003 gives 2. Any kind other than
    // AIX or ADX starts nothing and returns 0.
    const uint32_t kind = (handle >> 16) & 0xFF;
    int32_t started = 0;
    if (kind == snd_stream::kKindAix) started = snd_stream::StartPreparedAix(handle, frames, volume);
    if (kind == snd_stream::kKindAdx) started = snd_stream::StartPreparedAdx(handle, frames, volume);
    if (started == 0) return 0;
    if (m_list != nullptr) {
        for (StreamPreloadEntry* e = m_list->Head(); e != nullptr; e = e->next)
            if (e->handle == handle) {
                // The cursor moves to the entry after the one started, wherever it stood before.
                // Starting B from the list A, B, C leaves it on C, so PlayNextEntry will not go
                // back to A.
                m_list->SetPlayCursor(e->next);
                break;
            }
    }
    return 1;
}

// Rewinds the state and the cursors only; streams already on ports are not stopped here.
void CSndPreloadListPlayer::SeekTime(float time) {
    m_state = kPreloadNew;
    if (m_list != nullptr) m_list->SeekTime(time);
}

// ---- CSndBgmPreloadPlayer

void CSndBgmPreloadPlayer::SetPorts(CSndStreamPort* const* adx, int32_t adxFirst, int32_t adxCount,
                                    CSndStreamPort* const* aix, int32_t aixFirst, int32_t aixCount) {
    // Only the table pointers are kept, so the tables must stay valid until other ports are set or
    // Unbind is called.
    m_adx = adx;
    m_adxFirst = adxFirst;
    m_adxCount = adxCount;
    m_aix = aix;
    m_aixFirst = aixFirst;
    m_aixCount = aixCount;
}

CSndStreamPort* CSndBgmPreloadPlayer::RangePort(int32_t i) const {
    // One index runs over both ranges, ADX ports first. With two ADX ports and an AIX range
    // starting at 0, index 3 is AIX port 1.
    return i < m_adxCount ? PortOf(m_adx, m_adxFirst + i, snd_stream::kMaxAdxPorts) : PortOf(m_aix, m_aixFirst + i - m_adxCount, snd_stream::kMaxAixPorts);
}

bool CSndBgmPreloadPlayer::AnyAdx(bool (*test)(const CSndStreamPort&)) const {
    for (int32_t i = 0; i < m_adxCount; ++i)
        if (const CSndStreamPort* p = PortOf(m_adx, m_adxFirst + i, snd_stream::kMaxAdxPorts); p != nullptr && test(*p)) return true;
    return false;
}

bool CSndBgmPreloadPlayer::AnyAix(bool (*test)(const CSndStreamPort&)) const {
    for (int32_t i = 0; i < m_aixCount; ++i)
        if (const CSndStreamPort* p = PortOf(m_aix, m_aixFirst + i, snd_stream::kMaxAixPorts); p != nullptr && test(*p)) return true;
    return false;
}

// Stops every port in both ranges without a fade, including streams that have started, unlike
// SwapList.
void CSndBgmPreloadPlayer::StopPorts() {
    for (int32_t i = 0; i < m_adxCount + m_aixCount; ++i)
        if (CSndStreamPort* p = RangePort(i)) p->Stop(0);
}

// Filled means that no port is still preparing and that the next entry has no idle port of its own
// kind to go to. Finished ports count as idle. With nothing left to load, the first condition is
// enough.
bool CSndBgmPreloadPlayer::IsFilled() const {
    if (AnyAdx(&stream_preload::IsPreparing) || AnyAix(&stream_preload::IsPreparing)) return false;
    const StreamPreloadEntry* e = m_list != nullptr ? m_list->LoadCursor() : nullptr;
    if (e == nullptr) return true;
    if (e->kind == 0) return !AnyAdx(&stream_preload::IsIdle);
    if (e->kind == 1) return !AnyAix(&stream_preload::IsIdle);
    return true;
}

// Tries the ports of the entry's kind in order and takes the first that can be claimed. Returns
// false when there is none, which tells Update to keep the entry for later.
bool CSndBgmPreloadPlayer::Place(StreamPreloadEntry* e) {
    const bool archive = GetStreamArchiveState().bound[kStreamArchiveBgm] != 0;
    char archiveName[kStreamNameChars];
    if (archive) MakeBgmArchiveName(archiveName, e->name);
    const char* name = archive ? archiveName : e->name;
    const int32_t raw = archive ? 1 : 0;
    if (e->kind == 0) {
        for (int32_t i = 0; i < m_adxCount; ++i) {
            CSndStreamPort* port = PortOf(m_adx, m_adxFirst + i, snd_stream::kMaxAdxPorts);
            const uint32_t handle = snd_stream::ClaimAdxPort(m_adxFirst + i, name, stream_preload::kBgmCategory);
            if (port == nullptr || !snd_stream::IsValidHandle(handle)) continue;
            // The start calls find the prepared stream through this handle, so it has to be stored
            // in the entry.
            e->handle = handle;
            port->Prepare(name, stream_preload::kBgmCategory, raw);
            return true;
        }
        return false;
    }
    if (e->kind != 1) return false;
    for (int32_t j = 0; j < m_aixCount; ++j) {
        CSndStreamPort* port = PortOf(m_aix, m_aixFirst + j, snd_stream::kMaxAixPorts);
        const uint32_t handle = snd_stream::ClaimAixPort(m_aixFirst + j, name);
        if (port == nullptr || !snd_stream::IsValidHandle(handle)) continue;
        e->handle = handle;
        // Without a sound system manager action, or with one of another type, the pointer is null
        // and the normal AIX category is used.
        auto* sys = dynamic_cast<CActionSoundSysManager*>(GetActionById(kSoundSysManagerActionId));
        const int32_t category = sys != nullptr && sys->m_aixPreloadFlag != 0 ? stream_preload::kAixCutsceneCategory
                                                                             : stream_preload::kAixCategory;
        port->Prepare(name, category, raw);
        port->SetMode(e->mode);
        return true;
    }
    return false;
}

void CSndBgmPreloadPlayer::Update() {
    if (m_list == nullptr) return;
    // The state is stepped before anything is placed, so it reflects what the ports and the cursor
    // looked like at the start of this update.
    StepState();
    // As many entries as ports allow; an entry no port takes waits there for the next frame.
    while (StreamPreloadEntry* e = m_list->LoadCursor()) {
        if (!Place(e)) return;
        m_list->SetLoadCursor(e->next);
    }
}

// ---- CSndVoicePreloadPlayer

void CSndVoicePreloadPlayer::SetPorts(CSndStreamPort* const* adx, int32_t first, int32_t count) {
    m_adx = adx;
    m_first = first;
    m_count = count;
}

CSndStreamPort* CSndVoicePreloadPlayer::RangePort(int32_t i) const {
    return PortOf(m_adx, m_first + i, snd_stream::kMaxAdxPorts);
}

void CSndVoicePreloadPlayer::StopPorts() {
    for (int32_t i = 0; i < m_count; ++i)
        if (CSndStreamPort* p = RangePort(i)) p->Stop(0);
}

// Works as for music, but any idle port in the range counts as room, whatever the entry's kind.
bool CSndVoicePreloadPlayer::IsFilled() const {
    for (int32_t i = 0; i < m_count; ++i)
        if (const CSndStreamPort* p = RangePort(i); p != nullptr && p->IsPreparing()) return false;
    if (m_list == nullptr || m_list->LoadCursor() == nullptr) return true;
    for (int32_t i = 0; i < m_count; ++i)
        if (const CSndStreamPort* p = RangePort(i); p != nullptr && p->IsIdle()) return false;
    return true;
}

void CSndVoicePreloadPlayer::Update() {
    if (m_list == nullptr) return;
    StepState();
    const StreamArchiveState& archives = GetStreamArchiveState();
    // At most one entry per port and frame.
    for (int32_t i = 0; i < m_count; ++i) {
        // The cursor is read again for each port because a successful placement moves it. If port
        // 0 cannot be claimed, the same entry is offered to port 1.
        StreamPreloadEntry* e = m_list->LoadCursor();
        if (e == nullptr) return;
        char archiveName[kStreamNameChars];
        const char* name = e->name;
        int32_t raw = 0;
        // The voice archive takes precedence when both are bound. With neither, the entry's own
        // name is used and raw stays 0.
        if (archives.bound[kStreamArchiveVoice] != 0) {
            MakeVoiceArchiveName(archiveName, e->name);
            name = archiveName;
            raw = 1;
        } else if (archives.bound[kStreamArchiveVoiceAdv] != 0) {
            MakeVoiceAdvArchiveName(archiveName, e->name);
            name = archiveName;
            raw = 1;
        }
        CSndStreamPort* port = RangePort(i);
        const uint32_t handle = snd_stream::ClaimAdxPort(m_first + i, name, stream_preload::kVoiceCategory);
        if (port == nullptr || !snd_stream::IsValidHandle(handle)) continue;
        e->handle = handle;
        port->Prepare(name, stream_preload::kVoiceCategory, raw);
        m_list->SetLoadCursor(e->next);
    }
}

// ---- StreamPreloadPlayers

int32_t StreamPreloadPlayers::Configure(int32_t configuration) {
    // This configuration leaves the current port ranges and the configured flag as they are; other
    // values out of range clear the flag.
    if (configuration == snd_stream::kConfigAppendVoiceTalk) return 0;
    if (configuration <= 0 || configuration >= snd_stream::kConfigCount) {
        m_configured = 0;
        return 0;
    }
    const snd_stream::StreamConfigRow row = snd_stream::GetConfigRow(configuration);
    snd_stream::SystemState& s = snd_stream::State();
    // Voice begins where music ends in the shared ADX table, so the two never claim the same port.
    // With 2 music and 3 voice ports, music gets 0 and 1 and voice gets 2 to 4.
    m_bgm.SetPorts(s.adx, 0, row.bgmAdx, s.aix, 0, row.aix);
    m_voice.SetPorts(s.adx, row.bgmAdx, row.voiceAdx);
    m_configured = 1;
    return 1;
}

// Drops the table pointers and sets the counts to zero, so later updates find no port to claim.
// The lists stay installed.
void StreamPreloadPlayers::Unbind() {
    m_configured = 0;
    m_bgm.SetPorts(nullptr, 0, 0, nullptr, 0, 0);
    m_voice.SetPorts(nullptr, 0, 0);
}

// Rewinds both players before the first update, so preparation begins within this call and not a
// frame later.
void StreamPreloadPlayers::Start() {
    m_started = 1;
    for (CSndPreloadListPlayer* p : {static_cast<CSndPreloadListPlayer*>(&m_bgm), static_cast<CSndPreloadListPlayer*>(&m_voice)}) {
        p->SetPlayerState(kPreloadNew);
        if (p->GetList() != nullptr) p->GetList()->SeekTime(0.0f);
    }
    m_bgm.Update();
    m_voice.Update();
}

// Deletes the entries but keeps the lists installed, ready to be filled again. No port is stopped
// here.
void StreamPreloadPlayers::Clear() {
    m_started = 0;
    if (m_bgm.GetList() != nullptr) m_bgm.GetList()->ClearEntries();
    if (m_voice.GetList() != nullptr) m_voice.GetList()->ClearEntries();
}

void StreamPreloadPlayers::Update() {
    m_bgm.Update();
    m_voice.Update();
}

StreamPreloadPlayers& GetStreamPreloadPlayers() {
    // Built on the first call and shared by all callers.
    static StreamPreloadPlayers players;
    return players;
}

// The output buffer of these three must hold kStreamNameChars characters.
void MakeBgmArchiveName(char* out, const char* path) { stream_preload::ArchiveName(out, "BGM:", path); }
void MakeVoiceArchiveName(char* out, const char* path) { stream_preload::ArchiveName(out, "VOICE:", path); }
void MakeVoiceAdvArchiveName(char* out, const char* path) { stream_preload::ArchiveName(out, "VOICEADV:", path); }
