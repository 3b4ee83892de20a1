// Shared state of the stream side: whether the stream files of the three stream groups (BGM, VOICE,
// VOICEADV) are read from a bound archive file instead of loose files, with the suspension of those
// bindings around a change of the stream ports; and the fixed volume factor of every stream volume
// category. Nothing binds an archive in the game: the state stays clear unless a caller binds one.
#pragma once

#include <cstdint>

constexpr int32_t kStreamArchiveBgm = 0;
constexpr int32_t kStreamArchiveVoice = 1;
constexpr int32_t kStreamArchiveVoiceAdv = 2;
constexpr int32_t kStreamArchiveCount = 3;
constexpr uint32_t kStreamArchivePathChars = 260;

struct StreamArchiveState {
    uint8_t bound[kStreamArchiveCount];      // BGM, VOICE, VOICEADV
    uint8_t suspended[kStreamArchiveCount];
    char path[kStreamArchiveCount][kStreamArchivePathChars];
};
// The one process-wide record (all zero at start).
StreamArchiveState& GetStreamArchiveState();
// The archive name handed to the stream system's hooks: "BGM", "VOICE", "VOICEADV".
const char* StreamArchiveName(int32_t archive);

// Binds folder + "bgm.cvm" and folder + "voice.cvm" (the folder ends with its separator); 1 when either is
// bound.
int32_t BindMainSoundArchives(const char* folder);
// Binds the VOICEADV archive of a scene ("/bin/sound/voice_adv/adv_scene_" + the text after the scene
// name's first '_' + "/voice_adv.cvm"); 1 when bound.
int32_t BindAdvVoiceArchive(const char* sceneName);
void SuspendSoundArchives();
void ResumeSoundArchives();
// Releases the BGM and VOICE bindings / the VOICEADV binding (a bound, unsuspended archive rebuilds the
// stream ports without it).
void ReleaseMainSoundArchives();
void ReleaseAdvVoiceArchive();
// True while at least one archive is bound and at least one binding is suspended: the stream system then
// refuses to claim, play, prepare or find streams.
bool IsStreamArchiveChangePending();

namespace snd_stream {

constexpr int32_t kIdleCategory = 23;
constexpr int32_t kCategoryCount = 24;
// The volume factor of a stream volume category (0-23); -1.0 for any other.
float GetCategoryVolume(int32_t category);

}  // namespace snd_stream
