/*
 * Drives the gallery's music streams and its positional cues. A stream record is created by
 * Preload or PlayMain, is prepared and started step by step in Update, and moves between three
 * lists: preloaded, main and fading. Stream calls go through a replaceable table of functions,
 * while cues go straight to the cue player. Update has to be called regularly: without it no
 * stream starts, no faded record is freed and no cool-down runs out.
 */
#include "src/minigame/26Shooting/shooting_sound.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
MGShootingSound* g_shootingSound = nullptr;

uint32_t EnginePrepare(const char* path, int32_t category) { return snd_stream::PrepareAdx(path, category, 0); }
void EngineResume(uint32_t handle, int32_t frames, int32_t volume) {
    snd_stream::StartPreparedAdx(handle, frames, volume);
}
void EngineStop(uint32_t handle, int32_t frames) { snd_stream::Stop(handle, frames); }
bool EngineStarted(uint32_t handle) { return snd_stream::IsStarted(handle); }
bool EnginePlaying(uint32_t handle) { return snd_stream::IsPlaying(handle); }
bool EngineActive(uint32_t handle) { return snd_stream::IsActive(handle); }

const ShootingStreamPort kEngineStreamPort = {EnginePrepare, EngineResume, EngineStop,
                                              EngineStarted, EnginePlaying, EngineActive};
const ShootingStreamPort* g_shootingStreamPort = &kEngineStreamPort;

// Indexed by kind, and the order is not that of the file names: kind 4 is minig_shooting5 and kind
// 5 is minig_shooting4_end.
const char* const kShootingStreamPaths[6] = {
    "data/sound/stream/amb_sea.adx",         "data/sound/stream/minig_shooting1.adx",
    "data/sound/stream/minig_shooting2.adx", "data/sound/stream/minig_shooting3.adx",
    "data/sound/stream/minig_shooting5.adx", "data/sound/stream/minig_shooting4_end.adx",
};
}  // namespace

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kShootingSoundCategory); }
void PlayCueAt(uint32_t cue, const float* position) {
    snd_cue::PlayAtPosition(cue, position, nullptr, 0, kShootingSoundCategory);
}

const ShootingStreamPort& GetShootingStreamPort() { return *g_shootingStreamPort; }
// Only the pointer is kept, so the table must outlive its use. A switch while streams are alive
// hands the old table's handles to the new one.
void SetShootingStreamPort(const ShootingStreamPort* port) {
    g_shootingStreamPort = port != nullptr ? port : &kEngineStreamPort;
}

const char* ShootingStreamPath(int32_t kind) { return kind >= 0 && kind < 6 ? kShootingStreamPaths[kind] : nullptr; }

namespace {
const ShootingStreamKinds kShootingStreamKinds = {kStreamKindNone, ShootingStreamPath};

// Stream records live in the stage's memory, whatever memory the caller runs in.
MGShootingStream* NewStreamRecord() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    auto* s = new (std::nothrow) MGShootingStream;
    vqd::heap_pop_category();
    return s;
}
}  // namespace

bool MGShootingStream::IsStarted() const {
    return handle != kNoStream && GetShootingStreamPort().isStarted(handle);
}
bool MGShootingStream::IsActive() const {
    return handle != kNoStream && GetShootingStreamPort().isActive(handle);
}
// The handle is kept so that IsStarted can still be asked during the fade, and state 0 makes Step
// pass the record by. A stream prepared but not started is stopped by Free instead.
void MGShootingStream::StopStream() {
    if (IsStarted()) GetShootingStreamPort().stop(handle, 30);
    state = 0;
}

void MGShootingStreamList::Append(MGShootingStream* s) {
    s->list = this;
    s->next = nullptr;
    s->prev = tail;
    if (tail != nullptr) tail->next = s;
    else head = s;
    tail = s;
}

void MGShootingStreamList::Unlink(MGShootingStream* s) {
    // A record of another list, or of none, is left untouched, so this list's head and tail cannot
    // be set from foreign links.
    if (s->list != this) return;
    if (s->prev != nullptr) s->prev->next = s->next;
    else head = s->next;
    if (s->next != nullptr) s->next->prev = s->prev;
    else tail = s->prev;
    s->next = s->prev = nullptr;
    s->list = nullptr;
}

MGShootingSound::MGShootingSound() : m_kinds(&kShootingStreamKinds) { g_shootingSound = this; }

MGShootingSound::~MGShootingSound() {
    StopAll();
    if (g_shootingSound == this) g_shootingSound = nullptr;
}

MGShootingSound* MGShootingSound::Instance() { return g_shootingSound; }

// The record must be on the list passed in: Unlink ignores a wrong list, and the delete would then
// leave the real one pointing at freed memory.
void MGShootingSound::Free(MGShootingStreamList& list, MGShootingStream* s) {
    // A prepared but never started stream still holds its port: stop it so that no port stays claimed.
    if (s->handle != kNoStream && (s->IsActive() || s->IsStarted())) GetShootingStreamPort().stop(s->handle, 30);
    list.Unlink(s);
    delete s;
}

void MGShootingSound::PlayMain(int32_t kind) {
    // A kind with no file could never become audible and would keep the main stream busy for good.
    if (kind == GetMainKind() || m_kinds->path(kind) == nullptr) return;
    // Moving the old record out first keeps at most one main stream. If the allocation below
    // fails, the old one still fades and there is no main stream.
    if (MGShootingStream* old = m_main.head) {
        old->StopStream();
        m_main.Unlink(old);
        m_fading.Append(old);
    }
    // A preloaded record keeps its state and handle, so one already prepared skips that wait.
    // Setting main is what lets it past state 2.
    MGShootingStream* s = FindPreloaded(kind);
    if (s != nullptr) {
        m_preloaded.Unlink(s);
    } else {
        s = NewStreamRecord();
        if (s == nullptr) return;
        s->state = 1;
        s->kind = kind;
    }
    s->main = 1;
    m_main.Append(s);
}

void MGShootingSound::Preload(int32_t kind) {
    if (kind == GetMainKind() || FindPreloaded(kind) != nullptr || m_kinds->path(kind) == nullptr) return;
    MGShootingStream* s = NewStreamRecord();
    if (s == nullptr) return;
    s->state = 1;
    s->kind = kind;
    m_preloaded.Append(s);
}

void MGShootingSound::StopMain() {
    MGShootingStream* s = m_main.head;
    if (s == nullptr) return;
    // A stream that has not started needs no fade, so its record goes at once.
    if (!s->IsStarted()) {
        Free(m_main, s);
        return;
    }
    s->StopStream();
    m_main.Unlink(s);
    m_fading.Append(s);
}

void MGShootingSound::StopList(MGShootingStreamList& list) {
    while (MGShootingStream* s = list.head) {
        s->StopStream();
        Free(list, s);
    }
}

void MGShootingSound::StopAll() {
    StopList(m_preloaded);
    StopList(m_main);
    StopList(m_fading);
}

MGShootingStream* MGShootingSound::FindPreloaded(int32_t kind) const {
    for (MGShootingStream* s = m_preloaded.head; s != nullptr; s = s->next)
        if (s->kind == kind) return s;
    return nullptr;
}

int32_t MGShootingSound::CountActive() const {
    int32_t n = 0;
    for (const MGShootingStreamList* l : {&m_preloaded, &m_main, &m_fading})
        for (MGShootingStream* s = l->head; s != nullptr; s = s->next) n += s->IsActive() ? 1 : 0;
    return n;
}

// The state covers the time until Step has resumed the stream, IsStarted the time after. Update
// never removes the main record, so PlayMain goes on ignoring its kind even once this is false.
bool MGShootingSound::IsMainBusy() const {
    const MGShootingStream* s = m_main.head;
    return s != nullptr && (s->state != 0 || s->IsStarted());
}

// The tests run on without else, so a main record can go from state 1 to 0 in one call, while a
// preloaded one rests at 2. A failed prepare leaves state 1 and is tried again on the next Update.
void MGShootingSound::Step(MGShootingStream* s) {
    const ShootingStreamPort& port = GetShootingStreamPort();
    if (s->state == 1) {
        // Fading streams count too: with one main and one fading stream active, a preload waits
        // until one of them is no longer active.
        if (CountActive() >= 2) return;
        const char* path = m_kinds->path(s->kind);
        if (path == nullptr) return;
        const uint32_t h = port.prepare(path, 0);
        if (h == kNoStream) return;
        s->handle = h;
        s->state = 2;
    }
    if (s->state == 2) {
        if (s->main == 0) return;
        s->state = 3;
    }
    if (s->state == 3 && port.isPlaying(s->handle)) {
        port.resume(s->handle, 0, 100);
        s->state = 0;
    }
}

void MGShootingSound::Update() {
    for (int32_t* c : {&m_coolA, &m_coolB, &m_coolC})
        if (*c > 0) --*c;
    // The next pointer is read first because Free deletes the record. Fading records go before the
    // others are stepped, so a slot they give up can be used in the same Update, by the main
    // record first.
    for (MGShootingStream* s = m_fading.head; s != nullptr;) {
        MGShootingStream* next = s->next;
        if (!s->IsStarted()) Free(m_fading, s);
        s = next;
    }
    if (m_main.head != nullptr) Step(m_main.head);
    for (MGShootingStream* s = m_preloaded.head; s != nullptr; s = s->next) Step(s);
}

// Counters run in Update calls, 60 to the second: 0.5 s gives 30, and less than 1/60 s truncates
// to 0, which sets no pause. Update lowers only m_coolA, m_coolB and m_coolC, so any other counter
// must be run down by its owner.
void MGShootingSound::PlayCooled(uint32_t cue, const float* position, int32_t& counter, float seconds) {
    if (counter != 0) return;
    counter = int32_t(seconds * 60.0f);
    PlayCueAt(cue, position);
}

void MGShootingSound::PlayExplosion(const float* position) {
    // Drawn before the cool-down test, so the random sequence advances the same whether or not the
    // cue plays.
    const float r = float(Random15()) / 32767.0f;
    if (m_coolA != 0) return;
    // An r from 0 to 1 gives a pause of 6 to 12 Updates.
    m_coolA = int32_t((r * 0.1f + 0.1f) * 60.0f);
    PlayCueAt(kCueEnemyBlast, position);
}

void MGShootingSound::PlayShot(const float* position) {
    if (m_coolB != 0) return;
    m_coolB = 6;
    PlayCueAt(MakeCue(718, 3), position);
}

void MGShootingSound::PlayTrack(const float* position) {
    const float r = float(Random15()) / 32767.0f;
    if (m_coolC != 0) return;
    m_coolC = int32_t((r * 0.1f + 0.1f) * 60.0f);
    PlayCueAt(MakeCue(1113, 46), position);
}

// The loop handle is dropped without stopping its loop, so a playing emitter needs Stop first. A
// start cue of 0 means none.
void MGShootingSoundEmitter::Init(int32_t preset) {
    (void)preset;
    m_startCue = 0;
    m_endCue = MakeCue(718, 6);
    m_loopCue = MakeCue(718, 5);
    m_on = 0;
    m_loopHandle = snd_cue::kNoHandle;
    for (float& r : m_ranges) r = 0.0f;
    m_flags = 1;
}

namespace {

// The record the sound engine takes for a playing emitter.
snd_cue::Emitter ShootingEmitterRecord(const MGShootingSoundEmitter& s) {
    snd_cue::Emitter e{};
    for (int32_t i = 0; i < 4; ++i) e.position[i] = s.m_position[i], e.velocity[i] = s.m_velocity[i];
    e.innerDistance = s.m_ranges[0], e.maxPanVolume = s.m_ranges[1];
    e.outerDistance = s.m_ranges[2], e.minPanVolume = s.m_ranges[3];
    e.flags = s.m_flags;
    return e;
}

}  // namespace

// Repeated calls with on true move the running loop; only a change of on starts or stops it. The
// velocity is the movement since the previous call, not per second.
void MGShootingSoundEmitter::Switch(const float* position, bool on) {
    if (m_on != 0) {
        for (int32_t i = 0; i < 4; ++i) {
            m_velocity[i] = position[i] - m_position[i];
            m_position[i] = position[i];
        }
        m_flags |= snd_cue::kEmitterVelocity;
        // The engine copies the record when the loop starts: the playing loop is moved with the source.
        if (m_loopHandle != snd_cue::kNoHandle) {
            const snd_cue::Emitter e = ShootingEmitterRecord(*this);
            snd_cue::SetEmitter(m_loopHandle, &e);
        }
    }
    if ((m_on != 0) == on) return;
    if (on) {
        m_on = 1;
        // There is no earlier position to take a velocity from yet; kEmitterVelocity is added from
        // the next call on.
        m_flags = 1;
        for (int32_t i = 0; i < 4; ++i) m_position[i] = position[i];
        if (m_startCue != 0) PlayCueAt(m_startCue, position);
        const snd_cue::Emitter e = ShootingEmitterRecord(*this);
        m_loopHandle = snd_cue::kNoHandle;
        snd_cue::PlayWithEmitter(m_loopCue, &e, &m_loopHandle, 0, kShootingSoundCategory);
        return;
    }
    m_on = 0;
    snd_cue::Stop(m_loopHandle, 0);
    m_loopHandle = snd_cue::kNoHandle;
    if (m_endCue != 0) PlayCueAt(m_endCue, position);
}

// Ends the loop without the end cue that Switch would play.
void MGShootingSoundEmitter::Stop() {
    if (m_on != 0) snd_cue::Stop(m_loopHandle, 0);
    m_on = 0;
    m_loopHandle = snd_cue::kNoHandle;
}

}  // namespace MGShooting
