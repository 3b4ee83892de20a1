// Requested music of the music manager: battle and chase music of adventure missions, battle-mission
// music with its next piece, heat-action ambience and second layer, talk music, the event song, the
// shop-music channel, bowling and the minigame stream configurations.
#include <cstring>

#include "engine/base/path.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/colosseum/arena_tournament.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/shopcast_player.h"
#include "src/sound/sound_story_phase.h"
#include "src/action/action_manager.h"

namespace {
namespace bgm_music {

// Turns music requests into prepared streams and starts, swaps and stops them. A request string is
// split into up to three names. The first goes to the current ADX slot, while the others may
// replace it or fill the layer, heat or next slot, depending on story phase and mission flags.
// Battle streams are prepared on hold, and the StartHeldStreams methods start them once buffered
// and set m_started. StopBattleBgm does nothing until that flag is set. The lock and the bowling
// hold turn many of these calls into no-ops, so flag order matters.
constexpr int32_t kStreamRangeManagerId = 119;
constexpr int32_t kArenaNamedFlag = 307;
constexpr const char* kChaseMusic = "btlbgm_chase.adx";
constexpr const char* kLongDefault = "btlbgm_long01.adx";
constexpr const char* kLongDefaultSecond = "btlbgm_long_def.adx";
constexpr const char* kLongHillsTrap = "btlbgm_long03_hills_trap.adx";
constexpr const char* kLongHillsSearch = "btlbgm_long03_hills_search.adx";
constexpr const char* kTeamMusic = "btlbgm_team.adx";
constexpr const char* kArenaMusic = "btlbgm_arena.adx";
constexpr const char* kArenaFinal = "btlbgm_arena_finalmatch.adx";
constexpr const char* kArenaWinpose = "btlbgm_arena_winpose.adx";
constexpr const char* kImageSong = "imagesong_lp.adx";

uint32_t H(int32_t handle) { return static_cast<uint32_t>(handle); }
// Filters out -1, the empty handle, before the cast to unsigned would turn it into 0xFFFFFFFF.
bool Active(int32_t handle) { return handle != -1 && snd_stream::IsActive(H(handle)); }

// The out buffer must hold kBgmNameChars characters, because that capacity is assumed here rather
// than passed in.
void StreamPath(char* out, const char* name) { BgmJoinName(out, kBgmNameChars, "data/sound/stream/", name); }

void Copy(char* out, size_t capacity, const char* text) { BgmJoinName(out, capacity, "", text); }

void EnableRanges(int32_t aix, int32_t adx) {
    if (auto* range = dynamic_cast<CActSndstreamRangeManager*>(GetActionById(kStreamRangeManagerId)))
        range->SetEnabled(aix, adx);
}

// Protagonist 4 and every value outside 1 to 3 share the default piece, so the result is never
// null.
const char* EncounterMusic(int32_t protagonist) {
    switch (protagonist) {
        case 1: return "btlbgm_enc1_sekimon.adx";
        case 2: return "btlbgm_enc2_torigai.adx";
        case 3: return "btlbgm_enc3_minegawa.adx";
        default: return "btlbgm_enc4_hodan.adx";
    }
}

struct ShopChannelRow {
    int16_t stage;
    int16_t channel;
};
// Stages without a row give -1 from GetShopMusicChannel, and StartHeldStreams then leaves the shop
// player alone. Stages 22, 23 and 24 share channel 1.
constexpr ShopChannelRow kShopChannels[] = {{11, 2}, {21, 0}, {22, 1}, {23, 1}, {24, 1}, {106, 3}, {63, 4}};

}  // namespace bgm_music
}  // namespace

int32_t GetShopMusicChannel(int32_t stageId) {
    for (const bgm_music::ShopChannelRow& row : bgm_music::kShopChannels)
        if (row.stage == stageId) return row.channel;
    return -1;
}

// ---- adventure music

void CActionSoundBGMManager::PlayBattleBgm(const char* request, int32_t mode) {
    if (IsRefused()) return;
    m_musicRequested = 1;
    m_carriedOver = 0;
    m_quietCountdown = -1;
    char first[kBgmNameChars], second[kBgmNameChars];
    SplitMusicRequest(this, request, first, second, nullptr);
    // The kept name follows what was resolved: the requested piece, else the chase piece during an
    // escape or pursuit mission, else empty. With an empty name StartAreaStreams gets no requested
    // music.
    if (first[0] != '\0') {
        bgm_music::Copy(m_keptMusicName, sizeof m_keptMusicName, first);
    } else if (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) {
        bgm_music::Copy(first, sizeof first, bgm_music::kChaseMusic);
        bgm_music::Copy(m_keptMusicName, sizeof m_keptMusicName, first);
    } else {
        m_keptMusicName[0] = '\0';
    }
    GetAreaAmbienceNames(this, CMissionStack::GetStageId(), m_areaAixName, m_areaAdxName);
    StartAreaStreams(first, mode);
    // The second name matters only under the story hold. A layer stream that is already active
    // stays as it is, together with its swap state; otherwise the slot is reset first so that an
    // old stream or loader is not left behind.
    if (second[0] != '\0' && IsSoundStoryBgmHold()) {
        if (bgm_music::Active(m_layerAdx.handle)) return;
        m_layerSwapped = 0;
        m_layerAdx.Reset();
        PrepareLayer(second);
    }
}

void CActionSoundBGMManager::PlayBattleBgmChecked(const char* request) {
    if (m_lock != 0) return;
    // Cleared before the call because PlayBattleBgm may still refuse under the bowling hold, and
    // the carried-over mark is gone even then.
    m_carriedOver = 0;
    PlayBattleBgm(request, 1);
}

// ---- battle-mission music

void CActionSoundBGMManager::PlayBattleMissionBgm(const char* request, int32_t heatFlag, int32_t battleKind) {
    // Recorded before the lock test, so the heat flag follows the latest request even when the
    // music itself is refused. The bowling hold is not tested here, unlike in PlayBattleBgm.
    m_heatBattle = static_cast<uint8_t>(heatFlag != 0);
    if (m_lock != 0) return;
    m_musicRequested = 1;
    m_quietCountdown = -1;
    m_carriedOver = 0;
    char first[kBgmNameChars], second[kBgmNameChars], third[kBgmNameChars];
    SplitMusicRequest(this, request, first, second, third);
    const bool window = IsStoryPhaseWindow();
    // For a heat battle inside the story window the third name, when given, takes the place of the
    // first.
    if (window && heatFlag != 0 && third[0] != '\0') bgm_music::Copy(first, sizeof first, third);
    const bool hold = IsSoundStoryBgmHold();
    // Under the hold the names in the request are ignored. If both layers already play, their own
    // names are reused, so the piece now in the current slot stays first even after a swap;
    // otherwise a fixed pair is chosen.
    if (hold) {
        if (AreLayersActive()) {
            bgm_music::Copy(first, sizeof first, m_adx.name);
            bgm_music::Copy(second, sizeof second, m_layerAdx.name);
        } else if (IsStoryWindow1434()) {
            bgm_music::Copy(first, sizeof first, bgm_music::kLongHillsTrap);
            bgm_music::Copy(second, sizeof second, bgm_music::kLongHillsSearch);
        } else {
            bgm_music::Copy(first, sizeof first, bgm_music::kLongDefault);
            bgm_music::Copy(second, sizeof second, bgm_music::kLongDefaultSecond);
        }
    }
    bgm_music::Copy(m_keptMusicName, sizeof m_keptMusicName, first);
    // Must be set before PrepareEncounterBgm, which reads it to choose the team music when the
    // name is empty.
    m_battleKind = battleKind;
    PrepareEncounterBgm(first, 0);
    if (hold) {
        if (bgm_music::Active(m_layerAdx.handle)) return;
        m_layerSwapped = 0;
        m_layerAdx.Reset();
        PrepareLayer(second);
        return;
    }
    if (bgm_music::Active(m_nextAdx.handle)) {
        if (std::strcmp(second, m_nextAdx.name) != 0) snd_stream::Stop(bgm_music::H(m_nextAdx.handle), 0);
        return;
    }
    m_nextAdx.Reset();
    // No second piece means nothing to promote or retry later, so both marks are cleared.
    if (second[0] == '\0') {
        m_nextReady = 0;
        m_nextRetry = 0;
        return;
    }
    // Inside the window, without the heat flag, the second name is multi-track ambience for the
    // heat slot rather than next music. StartHeldStreamsWithHeat starts it.
    if (window && heatFlag == 0) {
        // A heat ambience prepared by an earlier request and never stopped gives its port back first.
        m_heatAix.Reset();
        m_heatAix.category = kBgmCategoryHeat;
        bgm_music::Copy(m_heatAix.name, sizeof m_heatAix.name, second);
        char path[kBgmNameChars];
        BgmJoinName(path, sizeof path, "data/sound/stream/hact/", second);
        m_heatAix.handle = static_cast<int32_t>(snd_stream::PrepareAix(path, 0, kBgmCategoryHeat, 0, 0));
        return;
    }
    if (window) return;
    // Reached only outside the window, where PrepareNextBgm goes on only when mission flag bit 30
    // is set.
    PrepareNextBgm(second);
}

void CActionSoundBGMManager::PlayBattleMissionBgmChecked(const char* request, int32_t heatFlag, int32_t battleKind) {
    if (m_lock != 0) return;
    m_carriedOver = 0;
    PlayBattleMissionBgm(request, heatFlag, battleKind);
}

void CActionSoundBGMManager::PlayBattleMissionBgmInWindow(const char* request) {
    // Passing heat flag 0 inside the window sends the second name to the heat slot.
    if (IsStoryPhaseWindow()) PlayBattleMissionBgm(request, 0, 0);
}

// Picks the music by precedence: the given name, then the arena pieces while the named flag is
// set, then the team piece for battle kind 2, then the protagonist's piece. Both slots are
// prepared on hold and begin with StartHeldStreams.
void CActionSoundBGMManager::PrepareEncounterBgm(const char* name, int32_t fadeFlag) {
    const int32_t h = HalfSecond();
    bgm_music::EnableRanges(0, 1);
    m_adxBattleMusic = 0;
    // The fade flag affects only the new streams; the ambience stopped below fades over half a
    // second either way.
    const int32_t fade = fadeFlag != 0 ? h : 0;
    char music[kBgmNameChars];
    if (name != nullptr && name[0] != '\0') {
        char stem[kBgmNameChars];
        vqd::path_get_part(stem, sizeof stem, name, 0);
        BgmJoinName(music, sizeof music, "", stem, ".adx");
    } else if (CScenarioState::TestNamedFlag(bgm_music::kArenaNamedFlag, 1) != 0) {
        const int32_t counter = GetBattleMissionCounter();
        const char* pick;
        // The battle counter selects the arena piece. With tournament kind 0, counter 1 gives the
        // win pose and any other value the final. With another kind, counter 2 gives the final, 3
        // the win pose and the rest the normal arena piece.
        if (g_ArenaTournamentKind == 0)
            pick = counter == 1 ? bgm_music::kArenaWinpose : bgm_music::kArenaFinal;
        else
            pick = counter == 2 ? bgm_music::kArenaFinal : counter == 3 ? bgm_music::kArenaWinpose : bgm_music::kArenaMusic;
        bgm_music::Copy(music, sizeof music, pick);
    } else if (m_battleKind == 2) {
        bgm_music::Copy(music, sizeof music, bgm_music::kTeamMusic);
    } else {
        bgm_music::Copy(music, sizeof music, bgm_music::EncounterMusic(GetCurrentProtagonist()));
    }
    SetAdxName(music, kBgmCategoryBattle, 0);
    // An ambience stream that is already stopping is left to finish its own fade.
    if (bgm_music::Active(m_aix.handle) && !snd_stream::IsStopping(bgm_music::H(m_aix.handle))) StopAix(h, 1);
    PlayAixSlot(1, 0, 100, fade);
    PlayAdxSlot(1, 0, 100, fade);
}

// ---- starting and stopping

void CActionSoundBGMManager::StartHeldStreams() {
    if (m_lock != 0) return;
    if (IsMissionFlagBit31() != 0) {
        const int32_t channel = GetShopMusicChannel(CMissionStack::GetStageId());
        if (channel >= 0) StartShopMusic(channel);
    }
    if (!AreHeldStreamsReady()) return;
    StartAdx();
    StartAix();
    if (IsSoundStoryBgmHold() && m_layerPrepared != 0) StartLayer();
    // From here on StopBattleBgm acts, and the crowd murmur manager may play.
    m_started = 1;
}

void CActionSoundBGMManager::StartHeldStreamsWithHeat() {
    if (!AreHeldStreamsReady()) return;
    if (bgm_music::Active(m_heatAix.handle)) snd_stream::StartPreparedAix(bgm_music::H(m_heatAix.handle), 0, 100);
    StartAdx();
    StartAix();
    if (IsSoundStoryBgmHold() && m_layerPrepared != 0) StartLayer();
    m_started = 1;
}

// A lock counts as ready: StartHeldStreams does nothing while locked, so a caller that waits for
// the streams would otherwise wait for a start that cannot happen.
bool CActionSoundBGMManager::AreHeldStreamsReadyOrLocked() const { return m_lock != 0 || AreHeldStreamsReady(); }

void CActionSoundBGMManager::StopBattleBgm(int32_t fade) {
    if (m_started == 0 || IsRefused()) return;
    m_musicRequested = 0;
    m_started = 0;
    StopAll(fade, 1);
    m_heatBattle = 0;
    m_areaAixName[0] = '\0';
    m_areaAdxName[0] = '\0';
    // The quiet period outlasts the fade by 120: a fade of 10 gives 130. A new request sets the
    // countdown back to -1.
    m_quietCountdown = fade + 120;
    m_layerSwapPending = 0;
    m_keptMusicName[0] = '\0';
    CSndShopcastPlayer& shop = GetShopcastPlayer();
    if (shop.IsEnabled()) {
        shop.SetEnabled(false);
        shop.Stop();
    }
    // With bit 30 set a next piece may be waiting. Clearing m_nextReady keeps PromoteNextBgm from
    // using it, and its stream stops without a fade.
    if (IsMissionFlagBit30() != 0) {
        m_nextReady = 0;
        if (bgm_music::Active(m_nextAdx.handle)) {
            snd_stream::Stop(bgm_music::H(m_nextAdx.handle), 0);
            m_nextAdx.Reset();
        }
    }
    m_battleKind = 0;
}

void CActionSoundBGMManager::StopBattleBgmForReset(int32_t fade) {
    if (m_started == 0 || m_lock != 0) return;
    CSndShopcastPlayer& shop = GetShopcastPlayer();
    if (IsMissionFlagBit31() != 0 && shop.IsEnabled()) {
        shop.SetEnabled(false);
        shop.Stop();
    }
    // Only a next piece that has not started is stopped here; one already sounding is left to the
    // steps below.
    if (bgm_music::Active(m_nextAdx.handle) && !snd_stream::IsStarted(bgm_music::H(m_nextAdx.handle)))
        snd_stream::Stop(bgm_music::H(m_nextAdx.handle), 0);
    // Ordinary music gets the full stop. Battle music in the ADX slot, or mission flag bit 30,
    // takes the other path: only the ambience stops, the ADX stream plays on and is marked as
    // carried over.
    if (m_adxBattleMusic == 0 && IsMissionFlagBit30() == 0) {
        StopBattleBgm(fade);
        return;
    }
    StopAix(fade, 1);
    m_started = 0;
    m_carriedOver = 1;
    m_musicRequested = 0;
    m_battleKind = 0;
}

// StopAll comes first because StopBattleBgm returns early when nothing was started or the manager
// refuses. The final reset also releases the current slot's loader and name.
void CActionSoundBGMManager::StopAllMusic() {
    StopAll(0, 0);
    StopBattleBgm(0);
    m_adx.Reset();
}

// ---- next music

void CActionSoundBGMManager::PrepareNextBgm(const char* name) {
    if (!IsStoryPhaseWindow() && IsMissionFlagBit30() == 0) return;
    bgm_music::Copy(m_nextAdx.name, sizeof m_nextAdx.name, name);
    // Means that a next piece is named, not that it is buffered: it is set even when
    // PrepareNextAdx finds no idle port.
    m_nextReady = 1;
    PrepareNextAdx();
}

// Takes everything from the slot, so it can be repeated without arguments. When no ADX port is
// idle the name and settings stay, the handle is -1 and m_nextRetry records that the preparation
// is still due.
void CActionSoundBGMManager::PrepareNextAdx() {
    m_nextAdx.pendingVolume = 100;
    m_nextAdx.pendingFade = 0;
    m_nextAdx.category = kBgmCategoryBattle;
    if (snd_stream::AnyAdxPortIdle()) {
        char path[kBgmNameChars];
        bgm_music::StreamPath(path, m_nextAdx.name);
        m_nextAdx.handle = static_cast<int32_t>(snd_stream::PrepareAdx(path, kBgmCategoryBattle, 0));
        m_nextRetry = 0;
    } else {
        m_nextAdx.handle = -1;
        m_nextRetry = 1;
    }
}

void CActionSoundBGMManager::PromoteNextBgm() {
    if (IsMissionFlagBit30() == 0 || m_nextReady != 1) return;
    if (bgm_music::Active(m_adx.handle) && !snd_stream::IsStopping(bgm_music::H(m_adx.handle))) StopAdx(3, 1);
    // The current slot must move to the previous one before the next slot overwrites it, or the
    // outgoing stream's handle would be lost.
    m_prevAdx.Assign(m_adx);
    m_adx.Assign(m_nextAdx);
    // The handle is -1 when no port was free for the next piece; the slot then carries the name
    // but nothing is started here.
    if (m_adx.handle != -1 && snd_stream::IsPlaying(bgm_music::H(m_adx.handle))) {
        m_adxStartState = 1;
        StartAdx();
    }
    // The moved stream now belongs to the current slot: forget it here without stopping it.
    m_nextAdx.handle = -1;
    m_nextAdx.Reset();
    m_nextReady = 0;
}

// ---- layers

void CActionSoundBGMManager::PrepareLayer(const char* name) {
    if (!IsSoundStoryBgmHold()) return;
    bgm_music::Copy(m_layerAdx.name, sizeof m_layerAdx.name, name);
    m_layerPrepared = 1;
    PrepareLayerAdx();
    // In this story window the second layer should be the one heard, so StartLayer is asked to
    // swap as soon as it runs.
    if (IsStoryWindow1434()) m_layerSwapPending = 1;
}

void CActionSoundBGMManager::PrepareLayerAdx() {
    m_layerAdx.pendingVolume = 100;
    m_layerAdx.pendingFade = 0;
    m_layerAdx.category = kBgmCategoryBattleReplacing;
    char path[kBgmNameChars];
    bgm_music::StreamPath(path, m_layerAdx.name);
    m_layerAdx.handle = static_cast<int32_t>(snd_stream::PrepareAdx(path, kBgmCategoryBattleReplacing, 0));
}

void CActionSoundBGMManager::StartLayer() {
    if (!IsSoundStoryBgmHold() || m_layerPrepared == 0) return;
    if (m_layerAdx.handle != -1 && snd_stream::IsPlaying(bgm_music::H(m_layerAdx.handle))) {
        snd_stream::StartPreparedAdx(bgm_music::H(m_layerAdx.handle), 0, 0);
        m_layerPrepared = 0;
    }
    if (m_layerSwapPending != 0) {
        if (m_layerSwapped == 0) {
            SwapLayer(0);
            m_layerSwapped = 1;
        }
        m_layerSwapPending = 0;
    }
}

// Cross-fades the two layers. SetAdxVolume acts on whatever the current slot holds, so the same
// call before and after the swap reaches different streams: with a volume of 50, the outgoing
// layer goes to 0 and the incoming one to 50. The volume must be read before the first call.
void CActionSoundBGMManager::SwapLayer(int32_t fade) {
    if (!AreLayersActive()) return;
    const int32_t v = GetAdxVolume();
    SetAdxVolume(0, fade);
    m_adx.Swap(m_layerAdx);
    bgm_music::Copy(m_keptMusicName, sizeof m_keptMusicName, m_adx.name);
    SetAdxVolume(v, fade);
}

// The swapped flag makes repeated calls harmless; without it a second call would swap the first
// layer back in.
void CActionSoundBGMManager::SelectSecondLayer(int32_t fade) {
    if (m_layerSwapped != 0) return;
    SwapLayer(fade);
    m_layerSwapped = 1;
}

void CActionSoundBGMManager::SelectFirstLayer(int32_t fade) {
    if (m_layerSwapped == 0) return;
    SwapLayer(fade);
    m_layerSwapped = 0;
}

// ---- talk music and the event song

void CActionSoundBGMManager::PlayTalkBgm(const char* name, int32_t fade) {
    // Battle music in the ADX slot outranks talk music, so the request is dropped.
    if (name == nullptr || m_adxBattleMusic != 0) return;
    char path[kBgmNameChars];
    BgmJoinName(path, sizeof path, "adv_talk_bgm/", name);
    SetAdxName(path, kBgmCategoryTalk, 0);
    PlayAdxSlot(0, 0, -1, fade);
}

void CActionSoundBGMManager::PrepareTalkBgm(const char* name) {
    if (name == nullptr || m_adxBattleMusic != 0) return;
    char path[kBgmNameChars];
    BgmJoinName(path, sizeof path, "adv_talk_bgm/", name);
    SetAdxName(path, kBgmCategoryTalk, 0);
    // Same slot and category as PlayTalkBgm, but held until it is started separately.
    PlayAdxSlot(1, 0, -1, -1);
}

void CActionSoundBGMManager::StopTalkBgm(int32_t fade) {
    if (m_adxBattleMusic != 0) return;
    // The current stream is stopped only if it is talk music; the area streams are requested again
    // in either case.
    if (m_adx.category == kBgmCategoryTalk) StopAdx(fade, 1);
    StartAreaStreams(nullptr, 0);
}

void CActionSoundBGMManager::PlayImageSong() {
    if (m_lock != 0) return;
    m_adxBattleMusic = 0;
    m_musicRequested = 1;
    m_carriedOver = 0;
    m_quietCountdown = -1;
    // Cuts the ambience at once, without a fade, so that the song is not mixed with it.
    m_aix.Reset();
    SetAdxName(bgm_music::kImageSong, kBgmCategoryEventSong, 1);
    PlayAdxSlot(1, 0, GetTargetAdxVolume(), 0);
}

// ---- shop music, bowling and minigames

void CActionSoundBGMManager::StartShopMusic(int32_t channel) {
    CSndShopcastPlayer& shop = GetShopcastPlayer();
    // A running shop player only changes channel; resetting and starting it again would interrupt
    // the programme.
    if (shop.IsEnabled()) {
        shop.SelectChannel(channel);
        return;
    }
    shop.SetEnabled(true);
    shop.Reset();
    shop.SelectChannel(channel);
    shop.Start();
}

void CActionSoundBGMManager::StopShopMusic() {
    CSndShopcastPlayer& shop = GetShopcastPlayer();
    shop.SetEnabled(false);
    shop.Stop();
}

void CActionSoundBGMManager::BeginBowlingMusic(int32_t missionType) {
    // Music requested by something else keeps playing. Since m_bowlingActive then stays 0, the
    // matching EndBowlingMusic does nothing either.
    if (m_musicRequested != 0) return;
    // Must precede PlayBattleBgm, which is refused while the bowling hold is set and this flag is
    // 0.
    m_bowlingActive = 1;
    if (missionType == 209) {
        PlayBattleBgm(nullptr, 0);
        StartShopMusic(2);
    }
}

void CActionSoundBGMManager::EndBowlingMusic() {
    if (m_bowlingActive == 0) return;
    // The active flag is cleared only after this call, because StopBattleBgm would refuse under
    // the bowling hold without it. The shop player is stopped separately, as StopBattleBgm can
    // return early.
    StopBattleBgm(10);
    StopShopMusic();
    m_bowlingActive = 0;
}

void CActionSoundBGMManager::SwitchMinigameStreamConfig(int32_t missionType) {
    if (missionType == 208 || missionType == 229 || missionType == 237)
        snd_stream::SwitchConfig(snd_stream::kConfigMngSpecial, 30);
}

void CActionSoundBGMManager::RestoreMinigameStreamConfig() {
    // While the bowling hold lasts the stream configuration stays. Afterwards busy ports are
    // stopped before the remembered configuration, if there is one, is restored.
    if (m_bowlingHold != 0) return;
    if (!snd_stream::AllPortsIdle()) snd_stream::StopAll(0);
    if (snd_stream::State().rememberedConfig != 0) snd_stream::RestoreConfig(0);
}
