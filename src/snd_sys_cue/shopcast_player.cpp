/*
 * Plays an endless programme of streamed tracks and jingles, one frame step at a time. Update
 * drives it: the choosing state picks a name and opens its stream, the prepared state waits until
 * that stream can be started, and the end of playback leads back to choosing. SelectChannel and
 * Stop only ask for a fade-out and set the state, which Update acts on in later frames. Everything
 * shares one stream handle and one volume fade. Start, Update, pausing, muffling and ducking do
 * nothing while the player is disabled.
 */
#include "src/snd_sys_cue/shopcast_player.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/wanderer/random15.h"

namespace {
namespace shopcast_player {

constexpr int32_t kChangeFade = 5;
constexpr int32_t kMuffleFade = 5;
constexpr int32_t kDuckFade = 10;
constexpr float kMuffleFactor = 0.85f;
// Counted in tracks: after a jingle the counter restarts at 1 with the first track, so the jingle
// branch is reached again after the third.
constexpr int32_t kTracksBetweenJingles = 3;
constexpr int32_t kMaxDraws = 100;
constexpr const char* kNoJingle = "null";

// One run of track numbers of a family.
struct Run {
    // Indexes kFamilies, so a new family needs its entry there at the same position.
    uint8_t family;  // 0 a1, 1 a2, 2 s2, 3 s1 (the order of the lists)
    uint8_t first;
    uint8_t last;
};
constexpr const char* kFamilies[4] = {"a1", "a2", "s2", "s1"};

// Both ends of a run are included: {0, 4, 11} gives the eight tracks a1_04 to a1_11. The runs'
// order fixes the track indices, so on this channel index 8 is a1_18.
constexpr Run kChannel0[] = {{0, 4, 11},  {0, 18, 18}, {0, 52, 52}, {0, 54, 57}, {0, 59, 59},
                             {0, 61, 65}, {1, 7, 12},  {2, 1, 34},  {3, 1, 3}};
constexpr Run kChannel1[] = {{0, 1, 3},   {0, 7, 33},   {0, 35, 41},  {0, 44, 45}, {0, 48, 48}, {0, 51, 51},
                             {1, 1, 12},  {2, 2, 3},    {2, 5, 5},    {2, 14, 14}, {2, 18, 21}, {2, 24, 28},
                             {3, 1, 3}};
constexpr Run kChannel2[] = {{0, 1, 65}, {1, 1, 12}, {2, 1, 34}, {3, 1, 3}};
constexpr Run kChannel3[] = {{0, 1, 6},  {0, 19, 21}, {0, 26, 27}, {1, 1, 2},   {1, 4, 7}, {1, 9, 12},
                             {2, 1, 1},  {2, 12, 15}, {2, 19, 19}, {2, 23, 25}, {3, 1, 3}};
constexpr Run kChannel4[] = {{0, 1, 12}, {0, 38, 40}, {1, 1, 12},  {2, 7, 12}, {2, 14, 15},
                             {2, 18, 20}, {2, 23, 23}, {2, 25, 32}, {3, 1, 3}};

struct ChannelRuns {
    const Run* runs;
    size_t count;
};
// Indexed by channel number, as is kJingles; both need one entry for each of the kShopcastChannels
// channels.
constexpr ChannelRuns kChannelRuns[kShopcastChannels] = {
    {kChannel0, std::size(kChannel0)}, {kChannel1, std::size(kChannel1)}, {kChannel2, std::size(kChannel2)},
    {kChannel3, std::size(kChannel3)}, {kChannel4, std::size(kChannel4)},
};

constexpr const char* kJingles0[] = {"icatch_m01.adx", "icatch_m02.adx", "icatch_m03.adx"};
constexpr const char* kJingles1[] = {"icatch_p01.adx", "icatch_p02.adx", "icatch_p03.adx"};
// A single placeholder rather than an empty list keeps the jingle count at 1, so the modulo in
// SelectChannel never divides by zero.
constexpr const char* kJinglesNone[] = {kNoJingle};
struct ChannelJingles {
    const char* const* names;
    int32_t count;
};
constexpr ChannelJingles kJingles[kShopcastChannels] = {
    {kJingles0, 3}, {kJingles1, 3}, {kJinglesNone, 1}, {kJinglesNone, 1}, {kJinglesNone, 1},
};

// The track names of every channel, made once: channel 2 plays the plain names, the others the "_m" ones.
const std::vector<std::string>& Tracks(int32_t channel) {
    // Built on the first call and never changed afterwards, so the c_str() pointers handed out by
    // TrackName stay valid while selections hold them.
    static const std::vector<std::vector<std::string>> lists = [] {
        std::vector<std::vector<std::string>> out(kShopcastChannels);
        for (int32_t c = 0; c < kShopcastChannels; ++c)
            for (size_t r = 0; r < kChannelRuns[c].count; ++r) {
                const Run& run = kChannelRuns[c].runs[r];
                // The counter is an int, wider than the run's bytes, so a run ending at 255 would
                // still terminate.
                for (int n = run.first; n <= run.last; ++n) {
                    char name[40];
                    // Family 0, number 4 becomes "shopcast_a1_04_m.adx", or "shopcast_a1_04.adx"
                    // on channel 2. The longest name has 20 characters, well within the buffer.
                    std::snprintf(name, sizeof name, "shopcast_%s_%02d%s.adx", kFamilies[run.family], n,
                                  c == 2 ? "" : "_m");
                    out[c].emplace_back(name);
                }
            }
        return out;
    }();
    // No range check here: callers must have passed the channel through ValidChannel.
    return lists[static_cast<size_t>(channel)];
}

bool ValidChannel(int32_t c) { return c >= 0 && c < kShopcastChannels; }

// Compares the text, not the pointers; a null on either side counts as different.
bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

}  // namespace shopcast_player
}  // namespace

int32_t CSndShopcastPlayer::TrackCount(int32_t channel) {
    return shopcast_player::ValidChannel(channel) ? static_cast<int32_t>(shopcast_player::Tracks(channel).size()) : 0;
}

const char* CSndShopcastPlayer::TrackName(int32_t channel, int32_t index) {
    // TrackCount is 0 for a bad channel, so this one test refuses bad channels as well as bad
    // indices.
    if (index < 0 || index >= TrackCount(channel)) return nullptr;
    return shopcast_player::Tracks(channel)[static_cast<size_t>(index)].c_str();
}

// Channels 2 to 4 report 1 because of the placeholder, so a count above zero does not mean that
// the channel has jingles; m_hasJingles tells that.
int32_t CSndShopcastPlayer::JingleCount(int32_t channel) {
    return shopcast_player::ValidChannel(channel) ? shopcast_player::kJingles[channel].count : 0;
}

const char* CSndShopcastPlayer::JingleName(int32_t channel, int32_t index) {
    if (index < 0 || index >= JingleCount(channel)) return nullptr;
    return shopcast_player::kJingles[channel].names[index];
}

CSndShopcastPlayer::CSndShopcastPlayer() { m_volume.Start(100.0f, 0); }

CSndShopcastPlayer::~CSndShopcastPlayer() {
    if (snd_stream::IsStarted(m_handle)) snd_stream::Stop(m_handle, 0);
}

void CSndShopcastPlayer::SelectChannel(int32_t channel) {
    if (!shopcast_player::ValidChannel(channel)) return;
    m_previousSel = ShopcastSelection{};
    m_channel = channel;
    // ChooseNext advances the position before using it, so a drawn 2 on a three-jingle channel
    // makes jingle 0 the first one heard.
    m_jinglePosition = Random15() % JingleCount(channel);
    m_hasJingles = std::strcmp(JingleName(channel, 0), shopcast_player::kNoJingle) != 0 ? 1 : 0;
    if (snd_stream::IsStarted(m_handle)) {
        // The old stream fades out first. The changing state keeps Update from choosing until that
        // stream has ended, and the next choice then comes from the new channel.
        snd_stream::Stop(m_handle, shopcast_player::kChangeFade);
        m_state = kShopcastChanging;
    }
}

// Only requests a choice; the stream is opened by the next Update that is not paused.
void CSndShopcastPlayer::Start() {
    if (m_enabled != 0) m_state = kShopcastChoose;
}

void CSndShopcastPlayer::Stop() {
    if (m_handle == 0xFFFFFFFFu || !snd_stream::IsValidHandle(m_handle)) return;
    snd_stream::Stop(m_handle, shopcast_player::kChangeFade);
    // The idle state has no case in Update, so nothing new is chosen when the fade-out ends.
    m_state = kShopcastIdle;
}

void CSndShopcastPlayer::Reset() {
    m_previousSel = ShopcastSelection{};
    m_currentSel = ShopcastSelection{};
    m_volume.Start(100.0f, 0);
}

void CSndShopcastPlayer::SetPause(int32_t flag) {
    if (m_enabled == 0) return;
    m_paused = flag != 0 ? 1 : 0;
    snd_stream::Pause(m_handle, flag, 0);
}

void CSndShopcastPlayer::Muffle() {
    if (m_enabled == 0) return;
    // Saves the volume of this moment, whole percent only, even in mid-fade. From 100 the fade
    // goes to 85. A second Muffle before Unmuffle would save the lowered value, so the two calls
    // must be paired.
    m_muffleVolume = static_cast<int32_t>(m_volume.current);
    m_volume.Start(static_cast<float>(m_muffleVolume) * shopcast_player::kMuffleFactor, shopcast_player::kMuffleFade);
}

// Relies on an earlier Muffle having filled m_muffleVolume.
void CSndShopcastPlayer::Unmuffle() {
    if (m_enabled != 0) m_volume.Start(static_cast<float>(m_muffleVolume), shopcast_player::kMuffleFade);
}

void CSndShopcastPlayer::Duck(int32_t fromSilence) {
    if (m_enabled == 0) return;
    float factor = 1.0f;
    // Without a BGM manager the factor stays 1, and ducking leaves the volume where it was.
    if (auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId))) factor = bgm->m_duckFactor;
    // Must be read before the silent start below, or Restore would bring back 0. It is kept apart
    // from m_muffleVolume so that ducking and muffling each return to their own level.
    m_duckVolume = static_cast<int32_t>(m_volume.current);
    if (fromSilence != 0) m_volume.Start(0.0f, 0);
    m_volume.Start(static_cast<float>(m_duckVolume) * factor, shopcast_player::kDuckFade);
}

void CSndShopcastPlayer::Restore() {
    if (m_enabled != 0) m_volume.Start(static_cast<float>(m_duckVolume), shopcast_player::kDuckFade);
}

// Draws at random until the name differs from the previous selection's. The draws are capped so
// that a channel with a single track would repeat it rather than loop forever. After a jingle the
// previous name is the jingle's, so the track before it may come again.
void CSndShopcastPlayer::DrawTrack() {
    const int32_t count = TrackCount(m_channel);
    if (count <= 0) return;
    const char* previous = m_previousSel.name;
    for (int32_t draw = 0; draw < shopcast_player::kMaxDraws; ++draw) {
        const int32_t index = Random15() % count;
        m_currentSel = ShopcastSelection{0, index, TrackName(m_channel, index)};
        if (previous == nullptr || !shopcast_player::SameName(m_currentSel.name, previous)) break;
    }
}

// On a jingle channel the counter runs 1, 2, 3 over three tracks, the fourth choice is a jingle,
// and the track after it sets the counter back to 1. Each call moves the programme on, even if the
// chosen stream then fails to open.
bool CSndShopcastPlayer::ChooseNext() {
    m_previousSel = m_currentSel;
    if (m_hasJingles == 0) {
        DrawTrack();
    } else if (m_previousSel.kind == 1) {
        DrawTrack();
        m_tracksSinceJingle = 1;
    } else if (m_tracksSinceJingle >= shopcast_player::kTracksBetweenJingles) {
        m_jinglePosition = (m_jinglePosition + 1) % JingleCount(m_channel);
        m_currentSel = ShopcastSelection{1, m_jinglePosition, JingleName(m_channel, m_jinglePosition)};
        m_tracksSinceJingle = 1;
    } else {
        DrawTrack();
        ++m_tracksSinceJingle;
    }
    return m_currentSel.name != nullptr;
}

void CSndShopcastPlayer::Update() {
    if (m_enabled == 0) return;
    m_volume.Update();
    // Done before the pause test, so volume fades go on while the player is paused; only the state
    // machine halts.
    if (snd_stream::IsActive(m_handle)) snd_stream::SetVolume(m_handle, static_cast<int32_t>(m_volume.current), 0);
    if (m_paused != 0) return;
    switch (m_state) {
        case kShopcastChoose:
            if (ChooseNext()) {
                std::string path = std::string(kShopcastFolder) + m_currentSel.name;
                m_handle = snd_stream::PrepareAdx(path.c_str(), kShopcastStreamCategory, 0);
                // With no free port the choice is made again next frame.
                m_state = m_handle != 0xFFFFFFFFu ? kShopcastPrepared : kShopcastChoose;
            }
            break;
        case kShopcastPrepared:
            if (snd_stream::IsPlaying(m_handle)) {
                snd_stream::StartPreparedAdx(m_handle, 0, 100);
                m_state = kShopcastPlaying;
            } else if (!snd_stream::IsActive(m_handle)) {
                // The track could not be read (its port came free): the next one is chosen.
                m_state = kShopcastChoose;
            }
            break;
        case kShopcastPlaying:
        case kShopcastChanging:
            if (!snd_stream::IsStarted(m_handle)) m_state = kShopcastChoose;
            break;
        default: break;
    }
}

// The player is built on the first call and destroyed at program exit, where its destructor stops
// a stream still running.
CSndShopcastPlayer& GetShopcastPlayer() {
    static CSndShopcastPlayer player;
    return player;
}
