#include "src/minigame/31Shooting2/shooting2_sound.h"

#include <initializer_list>

#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
MGShooting2Sound* g_shooting2Sound = nullptr;
constexpr const char* kShooting2StreamPaths[kShooting2StreamKinds] = {
    "data/sound/stream/minig_shoot2_1.adx", "data/sound/stream/minig_shoot2_2.adx",
    "data/sound/stream/minig_shoot2_3.adx", "data/sound/stream/minig_shoot2_4.adx",
    "data/sound/stream/minig_shoot2_5.adx",
};
constexpr uint32_t kCueShooting2Shot = MakeCue(718, 3);
constexpr uint32_t kCueShooting2Explosion = MakeCue(718, 4);
}  // namespace

const char* Shooting2StreamPath(int32_t kind) {
    return kind >= 0 && kind < kShooting2StreamKinds ? kShooting2StreamPaths[kind] : nullptr;
}

MGShooting2Sound::MGShooting2Sound() { g_shooting2Sound = this; }
MGShooting2Sound::~MGShooting2Sound() {
    StopAll();
    if (g_shooting2Sound == this) g_shooting2Sound = nullptr;
}
MGShooting2Sound* MGShooting2Sound::Instance() { return g_shooting2Sound; }

MGShooting2Sound::Stream* MGShooting2Sound::Find(int32_t kind, int32_t main) {
    for (Stream& s : m_streams)
        if (s.kind == kind && s.main == main) return &s;
    return nullptr;
}

MGShooting2Sound::Stream* MGShooting2Sound::FreeRecord() {
    for (Stream& s : m_streams)
        if (s.kind == kShooting2StreamKindNone) return &s;
    return nullptr;
}

void MGShooting2Sound::Start(Stream& s) {
    const ShootingStreamPort& port = GetShootingStreamPort();
    if (s.handle == kNoStream && port.prepare != nullptr) s.handle = port.prepare(Shooting2StreamPath(s.kind), 0);
    if (s.handle != kNoStream && s.main != 0 && port.resume != nullptr) port.resume(s.handle, 0, 100);
}

void MGShooting2Sound::Stop(Stream& s) {
    const ShootingStreamPort& port = GetShootingStreamPort();
    // A record is never let go while it still holds a live port.
    if (s.handle != kNoStream && port.stop != nullptr) port.stop(s.handle, 30);
    s = Stream{};
}

void MGShooting2Sound::Preload(int32_t kind) {
    if (Shooting2StreamPath(kind) == nullptr || Find(kind, 0) != nullptr) return;
    Stream* s = FreeRecord();
    if (s == nullptr) return;
    s->kind = kind;
    Start(*s);
}

void MGShooting2Sound::PlayMain(int32_t kind) {
    if (Shooting2StreamPath(kind) == nullptr || GetMainKind() == kind) return;
    StopMain();
    Stream* s = Find(kind, 0);
    if (s == nullptr) s = FreeRecord();
    if (s == nullptr) return;
    s->kind = kind;
    s->main = 1;
    Start(*s);
}

void MGShooting2Sound::StopMain() {
    for (Stream& s : m_streams)
        if (s.main != 0) Stop(s);
}

void MGShooting2Sound::StopAll() {
    for (Stream& s : m_streams)
        if (s.kind != kShooting2StreamKindNone) Stop(s);
}

void MGShooting2Sound::Update() {
    for (Stream& s : m_streams)
        if (s.kind != kShooting2StreamKindNone && s.handle == kNoStream) Start(s);
    for (int32_t* c : {&m_coolA, &m_coolB, &m_coolC})
        if (*c > 0) --*c;
}

int32_t MGShooting2Sound::CountActive() const {
    const ShootingStreamPort& port = GetShootingStreamPort();
    int32_t n = 0;
    for (const Stream& s : m_streams)
        n += s.handle != kNoStream && port.isActive != nullptr && port.isActive(s.handle) ? 1 : 0;
    return n;
}

int32_t MGShooting2Sound::GetMainKind() const {
    for (const Stream& s : m_streams)
        if (s.main != 0) return s.kind;
    return kShooting2StreamKindNone;
}

bool MGShooting2Sound::IsMainBusy() const {
    const ShootingStreamPort& port = GetShootingStreamPort();
    for (const Stream& s : m_streams)
        if (s.main != 0) return s.handle == kNoStream || (port.isActive != nullptr && port.isActive(s.handle));
    return false;
}

void MGShooting2Sound::PlayShot(const float* position) {
    if (m_coolB > 0) return;
    PlayCueAt(kCueShooting2Shot, position);
    m_coolB = 6;
}

void MGShooting2Sound::PlayExplosion(const float* position) {
    // One draw every call, played or not: the shared generator's sequence does not depend on the cool-down.
    const float r = float(Random15()) / 32767.0f;
    if (m_coolA > 0) return;
    m_coolA = int32_t((r * 0.1f + 0.1f) * 60.0f);
    PlayCueAt(kCueShooting2Explosion, position);
}

}  // namespace MGShooting
