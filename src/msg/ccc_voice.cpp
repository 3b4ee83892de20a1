// The voices of a talk: the cue-sheet path (a voice set named by the talk) or the stream path (a preload
// list of voice files), and the message player's voice requests forwarded to the active one.
#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/mission/mission_stack.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play_script.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace {
namespace ccc_voice {
// The file-name part of a path (after the last '/'), without its extension.
void FilePart(const char* name, char* out, size_t capacity) {
    const char* slash = std::strrchr(name, '/');
    std::snprintf(out, capacity, "%s", slash != nullptr ? slash + 1 : name);
    if (char* dot = std::strrchr(out, '.')) *dot = '\0';
}
// The list the voice preload player held before the talk's list was registered (one talk path at a time).
stream_preloadlist* g_previousVoiceList = nullptr;
// The talk's scenario music: text 0 of parameter kind 1 of the scenario being played.
void PlayScenarioBgm() {
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(127));
    if (bgm == nullptr || g_pScenarioManager == nullptr) return;
    const char* name = g_pScenarioManager->GetScenarioParamText(CMissionStack::GetScenarioId(), 1, 0);
    if (name != nullptr && name[0] != '\0') bgm->PlayTalkBgm(name, 0);
}
// Whether a port's name (the stream path the controller made of a line: ".../line.adx" or "ARCHIVE:line.ahx")
// names the line of this file part.
bool PortHolds(const char* held, const char* part) {
    if (held == nullptr || part == nullptr || part[0] == '\0') return false;
    const char* slash = std::strrchr(held, '/');
    const char* colon = std::strrchr(held, ':');
    const char* name = slash != nullptr && (colon == nullptr || slash > colon) ? slash + 1 : colon != nullptr ? colon + 1 : held;
    const size_t n = std::strlen(part);
    return std::strncmp(name, part, n) == 0 && (name[n] == '.' || name[n] == '\0');
}
// Takes back a push of the voice mode that is still queued (it has not landed yet): a talk that stops its
// voices in the frame it started them must not leave the mode behind.
bool CancelQueuedVoiceMode(CActionManager& manager) {
    for (int32_t i = manager.m_modeRequestCount - 1; i >= 0; --i) {
        if (manager.m_modeRequests[i] != kVoiceGameMode) continue;
        for (int32_t k = i; k + 1 < manager.m_modeRequestCount; ++k) manager.m_modeRequests[k] = manager.m_modeRequests[k + 1];
        --manager.m_modeRequestCount;
        return true;
    }
    return false;
}
void VoiceArchiveName(const char* name, char* out, size_t capacity) {
    char part[128];
    FilePart(name, part, sizeof part);
    std::snprintf(out, capacity, "VOICEADV:%s", part);
}
}  // namespace ccc_voice
}  // namespace

void CCCC::StartTalkVoices(int32_t mode, const char* name) {
    if (voicesPrepared == 0 && g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kVoiceGameMode);
    voiceMode = mode;
    voiceStream = -1;
    if (mode == 1) {
        // The voice set's lines play one after another through the talk voice controller, read as the set's
        // own stream files (a talk never names a voice archive).
        CSndADVVoiceTalkControler& voices = GetAdvVoiceTalk();
        voices.Init(name, 0);
        voices.Start();
        voicesPrepared = 1;
        return;
    }
    snd_stream::StopAll(0);
    GetStreamPreloadPlayers().Voice().SetPlayerState(kPreloadNew);
    GetStreamPreloadPlayers().Bgm().SetPlayerState(kPreloadNew);
    ccc_voice::PlayScenarioBgm();
    if (voiceList == nullptr) {
        voiceList = new (std::nothrow) stream_preloadlist();
        if (voiceList != nullptr) {
            GetStreamPreloadPlayers().Voice().SwapList(voiceList, &ccc_voice::g_previousVoiceList);
            voiceListHandle = 1;
        }
    }
    voicesPrepared = 1;
}

void CCCC::StopTalkVoices() {
    if (voicesPrepared == 0) return;
    if (IsVoiceGameMode())
        g_pActionManager->PushModeRequest(kModePop);
    else if (g_pActionManager != nullptr)
        ccc_voice::CancelQueuedVoiceMode(*g_pActionManager);
    if (voiceMode == 1) {
        CSndADVVoiceTalkControler& voices = GetAdvVoiceTalk();
        voices.ClearNames();
        voices.Terminate();
    } else {
        snd_stream::StopAll(0);
        if (voiceList != nullptr && voiceListHandle != 0) {
            CSndVoicePreloadPlayer& player = GetStreamPreloadPlayers().Voice();
            player.StopPorts();
            player.SetPlayerState(kPreloadNew);
            player.SwapList(ccc_voice::g_previousVoiceList != nullptr ? ccc_voice::g_previousVoiceList : &player.OwnList(), nullptr);
            ccc_voice::g_previousVoiceList = nullptr;
        }
        delete voiceList;
    }
    voiceMode = 0;
    voiceList = nullptr;
    voiceListHandle = 0;
    voiceListCount = 0;
    voiceStream = 0;
    voicesPrepared = 0;
    voiceCurrent[0] = '\0';
    voiceChanged = 0;
}

void CCCC::AddTalkVoice(const char* name) {
    if (name == nullptr || voicesPrepared == 0) return;
    char part[128];
    ccc_voice::FilePart(name, part, sizeof part);
    if (voiceMode == 1) {
        char file[kAdvVoiceNameChars + 8];
        std::snprintf(file, sizeof file, "%.*s.ahx", int(sizeof file) - 5, part);  // a longer name cannot be held
        GetAdvVoiceTalk().AddName(file);
        return;
    }
    if (voiceList == nullptr || std::strcmp(part, "FaceMotion") == 0) return;
    char path[260];
    std::snprintf(path, sizeof path, "bin/sound/voice_adv/%s.ahx", name);
    if (voiceList->FindByName(path) != nullptr) return;
    if (voiceList->AddEntry(path, float(voiceListCount), 0, 1) != 0) ++voiceListCount;
}

void CCCC::ApplyVoiceAttribute(const SMsgHeader* image, int32_t stringNumber) {
    const char* text = image != nullptr ? image->Name(stringNumber) : nullptr;
    if (text == nullptr) return;
    if (voiceList == nullptr) {
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "%s", text);
        if (char* slash = std::strchr(prefix, '/')) *slash = '\0';
        StartTalkVoices(1, prefix);
    }
    AddTalkVoice(text);
}

bool CCCC::IsTalkVoiceReady(const char* name, int32_t a, int32_t b) {
    if (name == nullptr || voicesPrepared == 0) return false;
    if (voiceMode == 1) {
        // The idle buffer prepares the line; it is ready once that buffer holds it.
        CSndADVVoiceTalkControler& voices = GetAdvVoiceTalk();
        char file[kAdvVoiceNameChars + 8];
        char part[128];
        ccc_voice::FilePart(name, part, sizeof part);
        std::snprintf(file, sizeof file, "%.*s.ahx", int(sizeof file) - 5, part);
        const int32_t idle = voices.GetOtherIndex();
        // The controller names a port by the stream path it made of the line.
        if (!ccc_voice::PortHolds(voices.GetPortName(idle), part)) {
            (void)a;
            (void)b;
            if (voices.PrepareOnPort(file, idle) == kStreamNoHandle) return false;
        }
        return voices.IsNextReady() != 0;
    }
    char stream[260];
    ccc_voice::VoiceArchiveName(name, stream, sizeof stream);
    const uint32_t handle = snd_stream::FindByName(stream);
    return handle != kStreamNoHandle && snd_stream::IsPlaying(handle);
}

void CCCC::PlayTalkVoice(const char* name) {
    if (name == nullptr || voicesPrepared == 0) return;
    if (voiceMode == 1) {
        if (std::strcmp(name, voiceCurrent) == 0) return;
        std::snprintf(voiceCurrent, sizeof voiceCurrent, "%s", name);
        voiceChanged = 1;
        GetAdvVoiceTalk().PlayNext();
        return;
    }
    if (voiceList == nullptr) return;
    char stream[260];
    ccc_voice::VoiceArchiveName(name, stream, sizeof stream);
    voiceStream = int32_t(GetStreamPreloadPlayers().Voice().PlayEntryByName(stream, 0, 100));
}

bool CCCC::IsTalkVoiceBusy() const {
    if (voiceMode == 1) return GetAdvVoiceTalk().IsBusy() != 0;
    return voiceStream != -1 && snd_stream::IsActive(uint32_t(voiceStream));
}

bool CCCC::HasTalkVoiceChanged() const {
    if (voiceMode == 1) return voiceChanged != 0 || GetAdvVoiceTalk().IsHandleStale() != 0;
    return !snd_stream::IsActive(0);
}

bool CCCC::IsTalkVoiceAudible() const {
    if (voiceMode == 1) return float(GetAdvVoiceTalk().TakeLevel()) / 32768.0f >= 0.1f;
    return voiceStream != -1 && snd_stream::IsStarted(uint32_t(voiceStream));
}

void CCCC::StopTalkVoice(int32_t fadeFrames) {
    voiceChanged = 0;
    if (voiceMode == 1) {
        GetAdvVoiceTalk().Stop(fadeFrames);
        return;
    }
    if (voiceStream != -1 && snd_stream::IsActive(uint32_t(voiceStream))) snd_stream::Stop(uint32_t(voiceStream), 0);
    voiceStream = -1;
}

bool CCCC::AreTalkCuesLoaded() const {
    const uint32_t n = talkCueCount < uint32_t(kTalkCueLimit) ? talkCueCount : uint32_t(kTalkCueLimit);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t index = 0;
        if (talkCues[i] != 0 && snd_cue::FindCueIndex(talkCues[i], &index) == 0) return false;
    }
    return true;
}

// ---- the message player's voice of a step

namespace {
namespace ccc_voice {
// A voice the active path never gets ready (a missing file) stops holding the step after this many frames.
constexpr int32_t kVoiceReadyWaitLimit = 300;
// Whether the active path can play at all: the cue-sheet path needs the controller's two ports (it has none
// without a sound output); the stream path needs its list.
bool PathCanPlay(const CCCC& c) {
    if (c.voiceMode == 1) return GetAdvVoiceTalk().GetPort(0) != nullptr && GetAdvVoiceTalk().GetPort(1) != nullptr;
    return c.voiceList != nullptr;
}
}  // namespace ccc_voice
}  // namespace

void CCCC::StartTalkVoice(const char* path) {
    m_voicePending[0] = '\0';
    m_voiceWait = m_voiceHeard = m_voiceEnded = 0;
    if (path == nullptr || path[0] == '\0') {
        m_voicePlaying = 0;
        m_voiceDone = 1;
        return;
    }
    m_voiceDone = 0;
    if (voicesPrepared == 0) {
        m_voicePlaying = 1;
        return;
    }
    std::snprintf(m_voicePending, sizeof m_voicePending, "%s", path);
    m_voicePlaying = 0;
}

void CCCC::StopTalkVoice() {
    if (voicesPrepared != 0 && m_voicePlaying != 0) StopTalkVoice(0);
    m_voicePending[0] = '\0';
    m_voicePlaying = 0;
    m_voiceEnded = 0;
    m_voiceDone = 1;
}

void CCCC::UpdateTalkVoice() {
    if (m_voiceEnded != 0) {
        // The step has seen the voice end: from now on it is finished.
        m_voiceEnded = 0;
        m_voiceDone = 1;
        return;
    }
    if (m_voicePending[0] != '\0') {
        if (voicesPrepared != 0 && IsTalkVoiceReady(m_voicePending, 0, 0)) {
            PlayTalkVoice(m_voicePending);
            m_voicePending[0] = '\0';
            m_voicePlaying = 1;
            m_voiceHeard = 0;
        } else if (voicesPrepared == 0 || !ccc_voice::PathCanPlay(*this) || ++m_voiceWait > ccc_voice::kVoiceReadyWaitLimit) {
            m_voicePending[0] = '\0';
            m_voiceDone = 1;
        }
        return;
    }
    if (m_voicePlaying == 0 || voicesPrepared == 0) return;
    if (IsTalkVoiceBusy()) {
        m_voiceHeard = 1;
    } else if (m_voiceHeard != 0) {
        // It played out: the step reveals its text on this frame and finishes it on the next.
        m_voicePlaying = 0;
        m_voiceEnded = 1;
    }
}
