/*
 * Records which stream archives are bound, which are suspended and under which path; no file is
 * opened here. Binding builds a path, asks snd_stream::AcceptArchive and stores it. Releasing or
 * suspending a bound archive goes through snd_stream::RebuildPorts, while the stream system's
 * teardown in turn calls ReleaseMainSoundArchives, so the two sides call each other. Suspending
 * leaves the bound flag set, and resuming clears just the suspended flag.
 */
#include "src/snd_stream_port_adx2/stream_archive.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "src/snd_stream_port_adx2/snd_stream.h"

namespace {
namespace stream_archive {

// Indexed by category. The last entry belongs to kIdleCategory, so a port without a stream is
// scaled to silence.
constexpr float kCategoryVolumes[snd_stream::kCategoryCount] = {
    0.4f, 1.0f, 0.16f, 0.4f, 0.4f, 0.13f, 0.75f, 0.75f,  // 0-7
    0.9f, 0.23f, 0.8f, 0.5f, 0.36f, 1.0f, 1.0f, 0.7f,    // 8-15
    0.55f, 1.0f, 0.2f, 0.28f, 0.45f, 0.36f, 0.7f, 0.0f,  // 16-23
};
constexpr const char* kNames[kStreamArchiveCount] = {"BGM", "VOICE", "VOICEADV"};
constexpr const char* kAdvPrefix = "/BIN/SOUND/VOICE_ADV/ADV_SCENE_";  // lower-cased when used
constexpr uint32_t kResumeCopyChars = 272;

StreamArchiveState s_state = {};

bool Accept(int32_t archive, const char* path) { return snd_stream::AcceptArchive(kNames[archive], path) != 0; }

// Stores a path, cut to the field (the field keeps its terminator).
void StorePath(int32_t archive, const char* path) {
    std::snprintf(s_state.path[archive], kStreamArchivePathChars, "%s", path);
}

// Releases one of the main archives: a suspended one only loses its flags (its suspension already rebuilt
// the ports); a bound one rebuilds the ports without it.
void ReleaseMain(int32_t archive) {
    if (s_state.suspended[archive] != 0) {
        s_state.suspended[archive] = 0;
        s_state.bound[archive] = 0;
    } else if (s_state.bound[archive] != 0) {
        // Ends every stream on the table ports, not just those that read from this archive.
        snd_stream::RebuildPorts(kNames[archive]);
        s_state.path[archive][0] = '\0';
        s_state.bound[archive] = 0;
    }
}

bool AnyBound() {
    for (int32_t i = 0; i < kStreamArchiveCount; ++i)
        if (s_state.bound[i] != 0) return true;
    return false;
}

}  // namespace stream_archive
}  // namespace

StreamArchiveState& GetStreamArchiveState() { return stream_archive::s_state; }

const char* StreamArchiveName(int32_t archive) {
    return archive >= 0 && archive < kStreamArchiveCount ? stream_archive::kNames[archive] : nullptr;
}

int32_t BindMainSoundArchives(const char* folder) {
    StreamArchiveState& s = stream_archive::s_state;
    // Cleared first, so a failed rebind leaves the archive unbound rather than on its old path.
    s.bound[kStreamArchiveBgm] = 0;
    s.bound[kStreamArchiveVoice] = 0;
    if (folder == nullptr) folder = "";
    char path[kStreamArchivePathChars];
    static constexpr const char* kFiles[2] = {"bgm.cvm", "voice.cvm"};
    for (int32_t archive = kStreamArchiveBgm; archive <= kStreamArchiveVoice; ++archive) {
        // snprintf returns the full length it wanted, so 259 characters still fit and 260 do not.
        const int n = std::snprintf(path, sizeof path, "%s%s", folder, kFiles[archive]);
        // A path that does not fit is not bound under a cut name.
        if (n < 0 || n >= static_cast<int>(sizeof path)) continue;
        if (stream_archive::Accept(archive, path)) {
            stream_archive::StorePath(archive, path);
            s.bound[archive] = 1;
        }
    }
    return s.bound[kStreamArchiveBgm] != 0 || s.bound[kStreamArchiveVoice] != 0 ? 1 : 0;
}

int32_t BindAdvVoiceArchive(const char* sceneName) {
    StreamArchiveState& s = stream_archive::s_state;
    s.bound[kStreamArchiveVoiceAdv] = 0;
    // Only the first underscore counts: "ADV_S01_A" gives "S01_A". Null or a name without one
    // gives an empty scene part. The scene text keeps its case, as only the prefix is lowered.
    const char* underscore = sceneName != nullptr ? std::strchr(sceneName, '_') : nullptr;
    const char* scene = underscore != nullptr ? underscore + 1 : "";
    char prefix[64];
    size_t n = 0;
    for (const char* c = stream_archive::kAdvPrefix; *c != '\0' && n + 1 < sizeof prefix; ++c)
        prefix[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    prefix[n] = '\0';
    char path[kStreamArchivePathChars];
    const int written = std::snprintf(path, sizeof path, "%s%s/voice_adv.cvm", prefix, scene);
    if (written < 0 || written >= static_cast<int>(sizeof path)) return 0;
    if (!stream_archive::Accept(kStreamArchiveVoiceAdv, path)) return 0;
    stream_archive::StorePath(kStreamArchiveVoiceAdv, path);
    s.bound[kStreamArchiveVoiceAdv] = 1;
    return 1;
}

void SuspendSoundArchives() {
    StreamArchiveState& s = stream_archive::s_state;
    for (int32_t i = 0; i < kStreamArchiveCount; ++i)
        if (s.suspended[i] != 0) {
            // An earlier suspension is resumed first, so suspensions do not stack.
            ResumeSoundArchives();
            break;
        }
    for (int32_t i = 0; i < kStreamArchiveCount; ++i) {
        if (s.bound[i] == 0) continue;
        // Each bound archive causes a rebuild of its own: three bound archives rebuild the ports
        // three times.
        snd_stream::RebuildPorts(stream_archive::kNames[i]);
        s.suspended[i] = 1;
    }
}

void ResumeSoundArchives() {
    StreamArchiveState& s = stream_archive::s_state;
    for (int32_t i = 0; i < kStreamArchiveCount; ++i) {
        if (s.suspended[i] == 0) continue;
        char copy[stream_archive::kResumeCopyChars];
        std::snprintf(copy, sizeof copy, "%s", s.path[i]);
        // An archive that is refused stays suspended, so the change remains pending. The ports are
        // not rebuilt here.
        if (stream_archive::Accept(i, copy)) s.suspended[i] = 0;
    }
}

void ReleaseMainSoundArchives() {
    if (!stream_archive::AnyBound()) return;
    stream_archive::ReleaseMain(kStreamArchiveBgm);
    stream_archive::ReleaseMain(kStreamArchiveVoice);
}

void ReleaseAdvVoiceArchive() {
    if (!stream_archive::AnyBound()) return;
    StreamArchiveState& s = stream_archive::s_state;
    if (s.suspended[kStreamArchiveVoiceAdv] != 0) {
        s.suspended[kStreamArchiveVoiceAdv] = 0;
    } else if (s.bound[kStreamArchiveVoiceAdv] != 0) {
        snd_stream::RebuildPorts(stream_archive::kNames[kStreamArchiveVoiceAdv]);
        s.path[kStreamArchiveVoiceAdv][0] = '\0';
    }
    s.bound[kStreamArchiveVoiceAdv] = 0;
}

bool IsStreamArchiveChangePending() {
    const StreamArchiveState& s = stream_archive::s_state;
    bool bound = false, suspended = false;
    for (int32_t i = 0; i < kStreamArchiveCount; ++i) {
        bound = bound || s.bound[i] != 0;
        suspended = suspended || s.suspended[i] != 0;
    }
    // Since suspending keeps the bound flag, a single suspended archive meets both conditions.
    return bound && suspended;
}

namespace snd_stream {

float GetCategoryVolume(int32_t category) {
    // ApplyVolume multiplies by this result without a check: with its other factors positive, -1.0
    // makes the product negative, which ends as silence.
    if (category < 0 || category >= kCategoryCount) return -1.0f;
    return stream_archive::kCategoryVolumes[category];
}

}  // namespace snd_stream
