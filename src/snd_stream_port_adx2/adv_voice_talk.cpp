/*
 * Plays a list of voice files by alternating between two stream ports. Init creates the ports and
 * empties the list, so names are added after it, and Start puts the cursor on the first one. From
 * then on Update gives each idle port the name at the cursor, while PlayNext starts the other port
 * once the current one is no longer started. m_current tells which port is playing, m_cursor which
 * name is prepared next, and m_handle which playback was started last.
 */
#include "src/snd_stream_port_adx2/adv_voice_talk.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "engine/gs/debug_printf_at.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace adv_voice_talk {

constexpr int32_t kVoiceCategory = 16;
constexpr float kFullVolume = 100.0f;

CSndStreamPort* NewPort() {
    // The category is pushed for this one allocation and popped before Create, so whatever Create
    // allocates is not counted under it.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    auto* port = new CSndStreamPort();
    vqd::heap_pop_category();
    // A port that cannot be created is returned as null; Init stores that null and Start then
    // refuses to activate.
    if (port->Create(snd_stream::kGroupVoice, 2, 0) == 0) {
        delete port;
        return nullptr;
    }
    port->SetCreatedCopy(port->IsCreated());
    return port;
}

}  // namespace adv_voice_talk
}  // namespace

CSndADVVoiceTalkControler::~CSndADVVoiceTalkControler() { ClearNames(); }

void CSndADVVoiceTalkControler::Init(const char* setName, int32_t archiveMode) {
    if (setName == nullptr) return;
    // A second set-up lets go of the first one's ports instead of losing them.
    if (m_created != 0) Terminate();
    for (CSndStreamPort*& port : m_port) {
        delete port;
        port = adv_voice_talk::NewPort();
    }
    std::snprintf(m_setName, sizeof m_setName, "%s", setName);
    ClearNames();
    // PlayNext starts the port that is not current, so beginning at 1 makes port 0 play first, the
    // one Update fills first.
    m_current = 1;
    m_archiveMode = archiveMode;
    m_created = 1;
    m_serial = 0;
    m_handle = kStreamNoHandle;
}

int32_t CSndADVVoiceTalkControler::Start() {
    if (m_port[0] == nullptr || m_port[1] == nullptr) return 0;
    // Starting again rewinds to the first name, while the current port index stays as it was.
    m_cursor = m_head;
    m_active = 1;
    return 1;
}

// The created flag makes a repeated call do nothing. The name list goes too, so a later Init needs
// its names added again.
void CSndADVVoiceTalkControler::Terminate() {
    if (m_created == 0) return;
    for (CSndStreamPort*& port : m_port) {
        if (port != nullptr) port->Stop(0);
        delete port;
        port = nullptr;
    }
    m_cursor = nullptr;
    m_created = 0;
    m_active = 0;
    ClearNames();
}

void CSndADVVoiceTalkControler::AddName(const char* name) {
    if (name == nullptr || std::strlen(name) >= kAdvVoiceNameChars) return;
    // Names that have already played stay in the list, so the same name cannot be queued again
    // until ClearNames.
    for (NameNode* n = m_head; n != nullptr; n = n->next)
        if (std::strcmp(n->name, name) == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    auto* node = new NameNode{m_tail, nullptr, {}};
    vqd::heap_pop_category();
    std::snprintf(node->name, sizeof node->name, "%s", name);
    if (m_tail != nullptr) m_tail->next = node;
    if (m_head == nullptr) m_head = node;
    m_tail = node;
    ++m_count;
    // A null cursor means that all earlier names were handed out, or that the list was empty. The
    // new name then becomes the next one, which lets lines be appended during playback.
    if (m_cursor == nullptr) m_cursor = node;
}

// Drops the list and the cursor but leaves the ports alone, so a line already given to a port is
// not withdrawn.
void CSndADVVoiceTalkControler::ClearNames() {
    NameNode* n = m_head;
    while (n != nullptr) {
        NameNode* next = n->next;
        delete n;
        n = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
    m_cursor = nullptr;
}

const char* CSndADVVoiceTalkControler::GetNextName() const { return m_cursor != nullptr ? m_cursor->name : nullptr; }

// Stepping past the last name leaves the cursor null, and Update then prepares nothing more.
void CSndADVVoiceTalkControler::AdvanceCursor() {
    if (m_cursor != nullptr) m_cursor = m_cursor->next;
}

uint32_t CSndADVVoiceTalkControler::PrepareOnPort(const char* name, int32_t index) {
    if (name == nullptr || (index != 0 && index != 1) || m_port[index] == nullptr) return kStreamNoHandle;
    CSndStreamPort* port = m_port[index];
    char path[kStreamNameChars];
    const int n = m_archiveMode != 0 ? std::snprintf(path, sizeof path, "ADVVTALK:%s", name)
                                     : std::snprintf(path, sizeof path, "data/sound/stream/adv_voice_talk/%s", name);
    // A path that was cut short is refused here, before the port or the serial is touched.
    if (n < 0 || n >= static_cast<int>(sizeof path)) return kStreamNoHandle;
    // Loose files need their path adjusted; each replacement is as long as the text it replaces,
    // so the length checked above still holds.
    if (m_archiveMode == 0) {
        ReplaceSameLengthText(path, "ahx", "adx");
        ReplaceSameLengthText(path, "sound", "snda2");
    }
    uint32_t handle = kStreamNoHandle;
    if (std::strlen(name) < kStreamNameChars && port->IsIdle()) {
        // The low eight bits of the serial go into the top byte and the port index into the
        // bottom: serial 3 on port 1 gives 0x03000001. Serial 256 gives the same handle as serial
        // 0.
        handle = (m_serial & 0xFF) << 24 | static_cast<uint32_t>(index);
        ++m_serial;
        port->SetHandle(handle);
        port->SetName(name);
    }
    port->Prepare(path, adv_voice_talk::kVoiceCategory, m_archiveMode);
    // The full path takes the place of the short name set above.
    port->SetName(path);
    port->SetHandle(handle);
    return handle;
}

// Reserves an idle port under a new handle and name without preparing a file on it. It draws on
// the same serial as PrepareOnPort, so handles from the two do not repeat until the eight serial
// bits wrap.
uint32_t CSndADVVoiceTalkControler::ClaimPort(int32_t index, const char* name, int32_t category) {
    if ((index != 0 && index != 1) || m_port[index] == nullptr || name == nullptr) return kStreamNoHandle;
    CSndStreamPort* port = m_port[index];
    if (std::strlen(name) >= kStreamNameChars || !port->IsIdle() || category != adv_voice_talk::kVoiceCategory)
        return kStreamNoHandle;
    const uint32_t handle = (m_serial & 0xFF) << 24 | static_cast<uint32_t>(index);
    ++m_serial;
    port->SetHandle(handle);
    port->SetName(name);
    // Pause and hold flags from the port's earlier use must not carry over to the new claim.
    port->ClearFlags(SystemPauseFlag | UserPauseFlag | HoldFlag);
    return handle;
}

void CSndADVVoiceTalkControler::PlayNext() {
    if (m_active == 0 || Current() == nullptr || Other() == nullptr) return;
    // While the current line is still started the call does nothing, so it can be repeated every
    // frame until the line ends.
    if (Current()->IsStarted()) return;
    CSndStreamPort* next = Other();
    next->StartPrepared(0);
    next->ApplyVolume(adv_voice_talk::kFullVolume);
    m_handle = next->GetHandle();
    // The swap comes last because Current and Other are both worked out from this index. The
    // finished port becomes the other one, and Update refills it once it is idle.
    m_current = GetOtherIndex();
}

void CSndADVVoiceTalkControler::Update() {
    if (m_active == 0) return;
    // With names A, B and C and both ports idle, A goes to port 0 and B to port 1; C waits until
    // one of them is idle again.
    for (int32_t i = 0; i < 2; ++i) {
        CSndStreamPort* port = m_port[i];
        if (port == nullptr) continue;
        port->Update();
        if (port->IsIdle() && m_cursor != nullptr) {
            PrepareOnPort(m_cursor->name, i);
            // The cursor moves on whatever PrepareOnPort returned, so a refused name is passed
            // over and not tried again each frame.
            AdvanceCursor();
        }
    }
}

int32_t CSndADVVoiceTalkControler::IsBusy() const {
    return m_active != 0 && Current() != nullptr && !Current()->IsIdle() ? 1 : 0;
}
int32_t CSndADVVoiceTalkControler::IsStarted() const {
    return m_active != 0 && Current() != nullptr && Current()->IsStarted() ? 1 : 0;
}
int32_t CSndADVVoiceTalkControler::IsPaused() const {
    return m_active != 0 && Current() != nullptr && Current()->IsPaused() ? 1 : 0;
}
// Compares the current port's handle with the one PlayNext recorded; they differ once that port
// has been prepared or claimed anew.
int32_t CSndADVVoiceTalkControler::IsHandleStale() const {
    return m_active != 0 && Current() != nullptr && Current()->GetHandle() != m_handle ? 1 : 0;
}
// Asks the port that PlayNext would start, not the one now playing.
int32_t CSndADVVoiceTalkControler::IsNextReady() const {
    return m_active != 0 && Other() != nullptr && Other()->IsKitPlaying() ? 1 : 0;
}

// Acts on the current port alone; the line waiting on the other port is not affected.
void CSndADVVoiceTalkControler::Pause(int32_t flag) {
    if (m_active != 0 && Current() != nullptr) Current()->Pause(flag, 0);
}

void CSndADVVoiceTalkControler::Stop(int32_t frames) {
    if (m_active != 0 && Current() != nullptr) Current()->Stop(frames);
}

int32_t CSndADVVoiceTalkControler::TakeLevel() { return Current() != nullptr ? Current()->TakePeakLevel() : 0; }

// Changes the index and nothing else: no port is started and m_handle keeps its old value, so
// IsHandleStale compares that value with a different port afterwards.
int32_t CSndADVVoiceTalkControler::SwapIndex() {
    m_current = GetOtherIndex();
    return m_current;
}

void CSndADVVoiceTalkControler::DrawDebug(int32_t x, int32_t y) const {
    vqd::gs_debug_printf_at(x, y, "Preload List [ADVVoiceAdv]");
    int32_t k = 0;
    for (const NameNode* n = m_head; n != nullptr; n = n->next, ++k) {
        char file[vqd::kPathChars];
        vqd::path_get_part(file, sizeof file, n->name, vqd::kPathFileName);
        // Rows begin 28 below the heading and are 14 apart, so the third name is drawn at y + 56.
        // The name at the cursor is the one marked as next.
        vqd::gs_debug_printf_at(x, y + 28 + 14 * k, n == m_cursor ? "(next) name[%s] " : "       name[%s] ", file);
    }
}

float CSndADVVoiceTalkControler::GetPortSeconds96k(int32_t index) const {
    const CSndStreamPort* port = GetPort(index);
    return port != nullptr ? port->GetPlaySeconds96k() : 0.0f;
}

void CSndADVVoiceTalkControler::GetPortTimeParts(int32_t index, int32_t* hours, int32_t* minutes, int32_t* seconds,
                                                 int32_t* frames) const {
    const CSndStreamPort* port = GetPort(index);
    const int64_t samples = port != nullptr ? port->GetTimeSamples() : -1;
    // Samples are counted at 48000 a second and turned into frames at 60 a second: 72000 samples
    // give 90 frames. The product is formed in 64 bits before it is narrowed, and -1 stands for a
    // missing port or a negative time.
    snd_stream::SplitFrames(samples < 0 ? -1 : static_cast<int32_t>(samples * 60 / 48000), hours, minutes, seconds,
                            frames);
}

const char* CSndADVVoiceTalkControler::GetPortName(int32_t index) const {
    const CSndStreamPort* port = GetPort(index);
    return port != nullptr ? port->GetName() : nullptr;
}

int32_t CSndADVVoiceTalkControler::GetPortState(int32_t index) const {
    const CSndStreamPort* port = GetPort(index);
    return port != nullptr ? port->GetState() : -1;
}

// A result of 0 can mean a missing port as well as a silent one; GetPortState tells them apart
// only where a port's own state is not -1.
int32_t CSndADVVoiceTalkControler::GetPortOutputVolume(int32_t index) const {
    const CSndStreamPort* port = GetPort(index);
    return port != nullptr ? port->GetOutputVolume() : 0;
}

CSndADVVoiceTalkControler& GetAdvVoiceTalk() {
    // Built on the first call and shared by every caller; its destructor frees the remaining names
    // at program exit.
    static CSndADVVoiceTalkControler controller;
    return controller;
}
