// The stream system's lifecycle: configurations, building and tearing down the port tables, switching and
// restoring configurations, and the frame update.
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/snd_stream_internal.h"
#include "src/snd_stream_port_adx2/stream_archive.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/snd_sys_cue/shopcast_player.h"

namespace {
namespace snd_stream_system {

// Indexed by configuration number, in step with kConfigNames below, so a new configuration needs
// an entry at the same position in both.
constexpr snd_stream::StreamConfigRow kConfigRows[snd_stream::kConfigCount] = {
    {0, 0, 0, 0, 0},   // NULL
    {2, 0, 2, 0, 1},   // NORMAL
    {1, 3, 1, 1, -1},  // EVENT
    {0, 2, 1, 0, 0},   // VOICEADV
    {0, 2, 0, 0, 0},   // APPEND_VOICETALK
    {2, 0, 2, 1, 0},   // TENKEI
    {3, 0, 1, 0, 0},   // MNG_SPCEIAL
    {2, 0, 2, 1, 0},   // TEST_STREAM
    {2, 0, 2, 1, 0},   // LAST_BATTLE
};
constexpr const char* kConfigNames[snd_stream::kConfigCount] = {
    "NULL", "NORMAL", "EVENT", "VOICEADV", "APPEND_VOICETALK", "TENKEI", "MNG_SPCEIAL", "TEST_STREAM", "LAST_BATTLE",
};
// Indexed by the state value; GetStateName checks against the literal 4, which has to follow any
// change of length.
constexpr const char* kStateNames[4] = {"UNINITIALIZED", "INITIALIZING", "INITIALIZED", "FINALIZING"};

snd_stream::SystemState s_system = {};
int32_t s_masterVolume = 0;

bool ValidConfig(int32_t c) { return c >= 0 && c < snd_stream::kConfigCount; }

// Stops the shop music for good when a teardown takes its ports.
void DisableShopMusic() {
    CSndShopcastPlayer& shop = GetShopcastPlayer();
    if (shop.IsEnabled()) {
        shop.SetEnabled(false);
        shop.Stop();
    }
}

// The immediate teardown shared by several operations.
void Teardown() {
    s_system.state = snd_stream::kFinalizing;
    s_system.rememberedConfig = 0;
    DisableShopMusic();
    snd_stream::StopAll(0);
    // A bound archive is released through RebuildPorts, which destroys the ports and builds them
    // again. DestroyPorts therefore has to come last, or those fresh ports would survive the
    // teardown. It also leaves the state at kUninitialized.
    ReleaseMainSoundArchives();
    snd_stream::DestroyPorts();
}

// Queues a configuration while a teardown runs, or builds it at once when none does.
void QueueOrBuild(int32_t c) {
    // In any other state the request is dropped, so callers tear down first.
    if (s_system.state == snd_stream::kFinalizing) {
        s_system.queuedConfig = c;
    } else if (s_system.state == snd_stream::kUninitialized) {
        snd_stream::BuildPorts(c);
    }
}

// Completes a pending teardown once every port is idle, then builds what was queued.
void CompleteFinalize() {
    // UpdatePorts calls this each frame, so a fading teardown finishes on the first frame that
    // finds every port idle.
    if (s_system.state != snd_stream::kFinalizing || !snd_stream::AllPortsIdle()) return;
    snd_stream::StopAll(0);
    ReleaseMainSoundArchives();
    snd_stream::DestroyPorts();
    // 0 stands for an empty queue. The slot is emptied before the build, so the next teardown does
    // not build the same configuration again.
    if (s_system.queuedConfig != 0) {
        const int32_t c = s_system.queuedConfig;
        s_system.queuedConfig = 0;
        snd_stream::BuildPorts(c);
    }
}

}  // namespace snd_stream_system
}  // namespace

namespace snd_stream {

SystemState& State() { return snd_stream_system::s_system; }

void Init() {
    snd_stream_system::s_system.claimCounter = 0;
    snd_stream_system::s_masterVolume = 100;
    GetShopcastPlayer().Init();
}

// Returns 1 when the request is taken, built now or queued behind a running teardown. A system
// that is already built refuses; SwitchConfig changes it.
int32_t Start(int32_t configuration) {
    SystemState& s = snd_stream_system::s_system;
    if (configuration == kConfigAppendVoiceTalk || !snd_stream_system::ValidConfig(configuration)) return 0;
    if (s.state == kFinalizing) {
        s.queuedConfig = configuration;
        return 1;
    }
    if (s.state != kUninitialized) return 0;
    BuildPorts(configuration);
    return 1;
}

// All or nothing: when a port or the preload setup fails, Teardown frees what exists and the state
// returns to kUninitialized.
int32_t BuildPorts(int32_t configuration) {
    SystemState& s = snd_stream_system::s_system;
    if (!snd_stream_system::ValidConfig(configuration)) return 0;
    s.state = kInitializing;
    if (s.portsBuilt != 0) {
        snd_stream_system::Teardown();
        s.state = kInitializing;
    }
    const StreamConfigRow& row = snd_stream_system::kConfigRows[configuration];
    s.adxCount = row.bgmAdx + row.voiceAdx;
    s.aixCount = row.aix;
    const int32_t total = row.bgmAdx + row.voiceAdx + row.aix + row.extra;
    for (int32_t i = 0; i < s.adxCount; ++i) {
        // The first bgmAdx slots take the BGM group and the rest the voice group: with bgmAdx 1
        // and voiceAdx 3, slot 0 is kGroupBgm and slots 1 to 3 are kGroupVoice. The total also
        // counts extra, for which no port is created here.
        s.adx[i] = CreatePort(i < row.bgmAdx ? kGroupBgm : kGroupVoice, total, configuration);
        if (s.adx[i] == nullptr) {
            snd_stream_system::Teardown();
            return 0;
        }
    }
    for (int32_t i = 0; i < s.aixCount; ++i) {
        s.aix[i] = CreatePort(row.aixGroupMode != 0 ? kGroupAixSeparate : kGroupBgm, total, configuration);
        if (s.aix[i] == nullptr) {
            snd_stream_system::Teardown();
            return 0;
        }
    }
    if (GetStreamPreloadPlayers().Configure(configuration) == 0) {
        snd_stream_system::Teardown();
        return 0;
    }
    s.portsBuilt = 1;
    s.currentConfig = configuration;
    s.state = kInitialized;
    s.running = 1;
    return 1;
}

// The caller owns the result; DestroyPorts deletes the ones in the tables. The heap category
// pushed here covers just the port object, as Create runs after the pop.
Port* CreatePort(int32_t group, int32_t portTotal, int32_t configuration) {
    vqd::heap_push_category(configuration == kConfigAppendVoiceTalk ? vqd::eHEAP_CATEGORY_TEMP : vqd::eHEAP_CATEGORY_SOUND, 0);
    Port* port = new Port();
    vqd::heap_pop_category();
    if (port->Create(group, portTotal, configuration) == 0) {
        delete port;
        return nullptr;
    }
    port->SetCreatedCopy(port->IsCreated());
    return port;
}

// Leaves queuedConfig and rememberedConfig alone, so CompleteFinalize and SwitchConfig can use
// them once the ports are gone. currentConfig does become 0, which is why RebuildPorts reads it
// beforehand.
void DestroyPorts() {
    SystemState& s = snd_stream_system::s_system;
    StopAll(0);
    // The preload players hold the tables' ports: they let go of them before the ports go.
    GetStreamPreloadPlayers().Unbind();
    for (Port*& port : s.adx) {
        delete port;
        port = nullptr;
    }
    for (Port*& port : s.aix) {
        delete port;
        port = nullptr;
    }
    s.portsBuilt = 0;
    s.adxCount = 0;
    s.aixCount = 0;
    s.currentConfig = 0;
    s.state = kUninitialized;
    s.running = 0;
}

// With frames the ports only start to fade, and the state stays kFinalizing until CompleteFinalize
// finds them idle; with 0 everything is gone on return. Unless nothing was built, rememberedConfig
// is cleared, so callers that need it copy it first.
void BeginFinalize(int32_t frames) {
    SystemState& s = snd_stream_system::s_system;
    if (s.state == kUninitialized) return;
    s.state = kFinalizing;
    s.rememberedConfig = 0;
    snd_stream_system::DisableShopMusic();
    if (frames != 0) {
        StopAll(frames);
        return;
    }
    StopAll(0);
    ReleaseMainSoundArchives();
    DestroyPorts();
}

// Cuts a running fade short. If a port is still not idle after the stop, the state stays
// kFinalizing.
void FinishFinalize() {
    if (snd_stream_system::s_system.state != kFinalizing) return;
    StopAll(0);
    snd_stream_system::CompleteFinalize();
}

void PollFinalize() { snd_stream_system::CompleteFinalize(); }

void Shutdown() {
    SystemState& s = snd_stream_system::s_system;
    // Cleared first, so the teardown cannot end by building a queued configuration.
    s.queuedConfig = 0;
    BeginFinalize(0);
    if (s.state == kFinalizing) FinishFinalize();
    // The talk controller's own ports end with the stream side, before the kit does.
    GetAdvVoiceTalk().Deactivate();
    GetAdvVoiceTalk().Terminate();
}

// Example: NORMAL (1) runs and EVENT (2) is switched in, so 1 is remembered. A switch to TENKEI
// (5) first brings 1 back and then remembers it again, so RestoreConfig returns to 1 and not to 2.
int32_t SwitchConfig(int32_t configuration, int32_t frames) {
    SystemState& s = snd_stream_system::s_system;
    if (configuration == kConfigAppendVoiceTalk || !snd_stream_system::ValidConfig(configuration)) return 0;
    if (s.state == kFinalizing) FinishFinalize();
    if (s.rememberedConfig != 0 && s.currentConfig != 0) {
        // An earlier switch is still in force: its configuration comes back first. The teardown forgets
        // the remembered configuration, so it is taken before.
        const int32_t earlier = s.rememberedConfig;
        if (s.state != kUninitialized) snd_stream_system::Teardown();
        if (earlier != kConfigAppendVoiceTalk) snd_stream_system::QueueOrBuild(earlier);
    }
    const int32_t r = s.currentConfig;
    BeginFinalize(frames);
    // Written after BeginFinalize, which clears it.
    s.rememberedConfig = r;
    if (s.state == kFinalizing) {
        s.queuedConfig = configuration;
        return 1;
    }
    if (s.state == kUninitialized) {
        BuildPorts(configuration);
        return 1;
    }
    s.rememberedConfig = 0;
    return 0;
}

void RestoreConfig(int32_t frames) {
    SystemState& s = snd_stream_system::s_system;
    const int32_t r = s.rememberedConfig;
    if (r == 0 || s.currentConfig == 0) return;
    BeginFinalize(frames);
    if (r == kConfigAppendVoiceTalk) return;
    // After a fade this queues the old configuration; with frames 0 the ports are already gone and
    // it is built at once.
    snd_stream_system::QueueOrBuild(r);
}

// DestroyPorts leaves kUninitialized, so the build happens at once, even in the middle of a
// teardown. Every stream on the table ports ends.
void RebuildPorts(const char* /*archiveName*/) {
    SystemState& s = snd_stream_system::s_system;
    const int32_t c = s.currentConfig;
    DestroyPorts();
    if (c != kConfigAppendVoiceTalk) snd_stream_system::QueueOrBuild(c);
    s.rawNames = 0;
}

int32_t AcceptArchive(const char* /*archiveName*/, const char* /*file*/) { return 1; }

void Update() {
    if (snd_stream_system::s_system.running != 0) UpdatePorts();
}

void UpdatePorts() {
    SystemState& s = snd_stream_system::s_system;
    for (int32_t i = 0; i < s.adxCount; ++i)
        if (s.adx[i] != nullptr) s.adx[i]->Update();
    for (int32_t i = 0; i < s.aixCount; ++i)
        if (s.aix[i] != nullptr) s.aix[i]->Update();
    // Runs after the port updates, so a port that turned idle in this frame already counts. It may
    // delete and rebuild both tables, so it must not move into the loops above.
    snd_stream_system::CompleteFinalize();
    StreamPreloadPlayers& players = GetStreamPreloadPlayers();
    if (players.IsConfigured() && players.IsStarted()) players.Update();
    GetAdvVoiceTalk().Update();
    GetShopcastPlayer().Update();
}

int32_t SetMasterVolume(int32_t volume) {
    snd_stream_system::s_masterVolume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    return 0;
}

int32_t GetMasterVolume() { return snd_stream_system::s_masterVolume; }

const char* GetConfigName(int32_t configuration) {
    return snd_stream_system::ValidConfig(configuration) ? snd_stream_system::kConfigNames[configuration] : nullptr;
}

StreamConfigRow GetConfigRow(int32_t configuration) {
    return snd_stream_system::ValidConfig(configuration) ? snd_stream_system::kConfigRows[configuration]
                                                         : StreamConfigRow{0, 0, 0, 0, 0};
}

const char* GetStateName(int32_t state) {
    return state >= 0 && state < 4 ? snd_stream_system::kStateNames[state] : nullptr;
}

}  // namespace snd_stream
