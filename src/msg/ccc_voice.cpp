// The voices of a talk: the cue-sheet path (a voice set named by the talk) or the stream path (a preload
// list of voice files), and the message player's voice requests forwarded to the active one.
#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play_script.h"
#include "src/snd_stream_port_adx2/stream_preload.h"

namespace {
namespace ccc_voice {
constexpr uint32_t kVoiceGameMode = 15;
// The file-name part of a path (after the last '/'), without its extension.
void FilePart(const char* name, char* out, size_t capacity) {
    const char* slash = std::strrchr(name, '/');
    std::snprintf(out, capacity, "%s", slash != nullptr ? slash + 1 : name);
    if (char* dot = std::strrchr(out, '.')) *dot = '\0';
}
// The list the voice preload player held before the talk's list was registered (one talk path at a time).
stream_preloadlist* g_previousVoiceList = nullptr;
void VoiceArchiveName(const char* name, char* out, size_t capacity) {
    char part[128];
    FilePart(name, part, sizeof part);
    std::snprintf(out, capacity, "VOICEADV:%s", part);
}
}  // namespace ccc_voice
}  // namespace

bool IsVoiceGameMode() { return g_pActionManager != nullptr && g_pActionManager->m_gameMode == ccc_voice::kVoiceGameMode; }

void CCCC::StartTalkVoices(int32_t mode, const char* name) {
    if (voicesPrepared == 0 && g_pActionManager != nullptr) g_pActionManager->PushModeRequest(ccc_voice::kVoiceGameMode);
    voiceMode = mode;
    voiceStream = -1;
    if (mode == 1) {
        std::snprintf(voiceCurrent, sizeof voiceCurrent, "%s", name != nullptr ? name : "");
        voicesPrepared = 1;
        return;
    }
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
    if (IsVoiceGameMode()) g_pActionManager->PushModeRequest(kModePop);
    if (voiceList != nullptr && voiceListHandle != 0) {
        CSndVoicePreloadPlayer& player = GetStreamPreloadPlayers().Voice();
        player.StopPorts();
        player.SwapList(ccc_voice::g_previousVoiceList != nullptr ? ccc_voice::g_previousVoiceList : &player.OwnList(), nullptr);
        ccc_voice::g_previousVoiceList = nullptr;
    }
    delete voiceList;
    voiceMode = 0;
    voiceList = nullptr;
    voiceListHandle = 0;
    voiceListCount = 0;
    voiceStream = 0;
    voicesPrepared = 0;
}

void CCCC::AddTalkVoice(const char* name) {
    if (name == nullptr || voicesPrepared == 0) return;
    char part[128];
    ccc_voice::FilePart(name, part, sizeof part);
    if (voiceMode == 1) return;  // the voice controller keeps one entry per distinct name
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

bool CCCC::IsTalkVoiceReady(const char*, int32_t, int32_t) { return voicesPrepared != 0; }
void CCCC::PlayTalkVoice(const char* name) {
    if (name == nullptr || voicesPrepared == 0) return;
    if (voiceMode == 1) {
        if (std::strcmp(name, voiceCurrent) != 0) {
            std::snprintf(voiceCurrent, sizeof voiceCurrent, "%s", name);
            voiceChanged = 1;
        }
        return;
    }
    if (voiceList == nullptr) return;
    char stream[260];
    ccc_voice::VoiceArchiveName(name, stream, sizeof stream);
    voiceStream = int32_t(GetStreamPreloadPlayers().Voice().PlayEntryByName(stream, 0, 100));
}
bool CCCC::IsTalkVoiceBusy() const { return voiceMode == 0 && voiceStream > 0; }
bool CCCC::HasTalkVoiceChanged() const { return voiceChanged != 0; }
bool CCCC::IsTalkVoiceAudible() const { return false; }
void CCCC::StopTalkVoice(int32_t) {
    voiceChanged = 0;
    if (voiceMode == 0) voiceStream = -1;
}
bool CCCC::AreTalkCuesLoaded() const { return true; }
