// The karaoke visit around a song: placing the singers for the context, loading a song (chart, artwork and
// streams) and the end of a song with its final score and records.
#include <cstdio>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/texture_handle.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_hact_archive.h"
#include "src/file/file_texture.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/minigame/06Karaoke/karaoke_cse.h"
#include "src/minigame/06Karaoke/karaoke_flashback.h"
#include "src/minigame/06Karaoke/karaoke_judge.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_ranking.h"
#include "src/minigame/06Karaoke/karaoke_results.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/game_records.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

namespace mng_karaoke {

namespace {

constexpr int32_t kVisitLoaderCategory = 2;
constexpr uint32_t kVisitChartCategory = 12;
constexpr int32_t kVisitFacing = 0x8000;
constexpr uint32_t kVisitSoloSpot = 0x1630034;
constexpr uint32_t kVisitPlayerSpot = 0x1630033;
constexpr uint32_t kVisitStageSpot = 0x1630038;
constexpr uint32_t kVisitFaceSpot = 0x1630037;
constexpr uint32_t kVisitDuetPlayerSpot = 0x1A90000;
constexpr uint32_t kVisitDuetPartnerSpot = 0x1A90001;
constexpr int32_t kVisitFirstVisitSlot = 602;
constexpr int32_t kVisitLoadHoldFrames = 120;
constexpr uint32_t kVisitArtworkPriority = 0x3000;
constexpr int32_t kVisitAddressClamp = 0;
constexpr int32_t kVisitAmbienceFade = 60;
constexpr int32_t kVisitScoringFrames = 30;
constexpr uint32_t kVisitLeaveSpot = 0x1630009;
constexpr uint32_t kVisitFadeOutCue = 0x1DB0014;
constexpr uint32_t kVisitLeaveCue = 0x1DB0015;
constexpr uint32_t kVisitRoomSpeaker = 0x1630085;
constexpr int32_t kVisitRoomTalk = 17;
constexpr int32_t kVisitSingerTalk = 16;
constexpr int32_t kVisitPauseManagerId = 42;
constexpr int32_t kVisitSelectPauseId = 102;
// Story challenges: (slot, threshold); a reached threshold clears the failure slot and sets the success slot.
constexpr int32_t kVisitChallenges[3][2] = {{1359, 750}, {1360, 850}, {1390, 950}};
constexpr int32_t kVisitChallengeSuccess = 1393;
constexpr int32_t kVisitChallengeFailure = 1394;
constexpr int32_t kVisitOutcomeSlots[3] = {588, 589, 590};
constexpr int32_t kVisitDeveloperVariantRow = 10;
constexpr uint32_t kVisitDeveloperVariantContext = 12;
constexpr int32_t kVisitDeveloperVariantSlots[2] = {1016, 1018};
constexpr int32_t kVisitDeveloperX = 200;
constexpr int32_t kVisitDeveloperY = 100;
constexpr int32_t kVisitDeveloperStep = 28;
constexpr int32_t kVisitDeveloperTextSize = 9;
constexpr uint32_t kVisitDeveloperChosen = 0xFF0000FFu;

// A loader is done once its request has completed, whether it delivered or failed.
bool LoaderDone(const CFileBase* loader) { return loader == nullptr || loader->loaded; }
// A loader whose request completed without delivering.
bool LoadFailed(const CFileBase* loader) { return loader != nullptr && loader->loaded && loader->result != 1; }
// A picture also fails when its data arrived but made no texture.
bool LoadFailed(const CFileTexture* picture) {
    // The cast selects the CFileBase overload; without it the call would resolve to this function
    // again and never end. The texture is tested only once loaded is set, so a picture still on
    // its way is not taken for a failed one.
    return LoadFailed(static_cast<const CFileBase*>(picture)) || (picture != nullptr && picture->loaded && picture->texture == -1);
}

HACT::ResourceManager* HActResources() {
    CActionHActManager* hact = GetHActManager();
    return hact != nullptr ? hact->GetResources() : nullptr;
}
// The song's heat-action archive has finished loading. A song without a spot performance (archive 0), a game
// without the heat-action manager, an archive the cache could not take or one whose load failed does not hold
// the song back: it only has no spot performance.
bool SpotArchiveSettled(int32_t archive) {
    HACT::ResourceManager* resources = HActResources();
    if (resources == nullptr || archive == 0) return true;
    const HActArchiveSlot* slot = resources->FindSlot(archive);
    // A slot that exists without a loader is settled too, because LoaderDone takes null as done.
    return slot == nullptr || LoaderDone(slot->loader);
}

}  // namespace

// ---- the developer's chooser

void MiniGameKaraoke::DeveloperSelectEnter() { developerRow = 0; }

// The pad is read here and the result handed on as a plain record, so DeveloperSelectStep itself
// never touches the listener.
void MiniGameKaraoke::DeveloperSelectUpdate() { DeveloperSelectStep(ReadKaraokeMenuInput(listener)); }

// The row of context 10 plays the story variant of context 12 instead.
void MiniGameKaraoke::DeveloperSelectStep(const KaraokeMenuInput& in) {
    // Both directions wrap: up from row 0 gives kKaraokeContextCount - 1, and down from there
    // gives 0. The row therefore stays a valid index into kKaraokeContexts.
    if (in.up) developerRow = developerRow == 0 ? kKaraokeContextCount - 1 : developerRow - 1;
    if (in.down) developerRow = developerRow == kKaraokeContextCount - 1 ? 0 : developerRow + 1;
    if (!in.confirm) return;
    const auto setSlot = [this](int32_t slot) {
        // Only flags this chooser raised itself go into developerSlots; one that was already set
        // is neither changed nor recorded. The limit of two is tested before the flag is set, so
        // no flag is raised here without being recorded.
        if (slot <= 0 || CScenarioState::TestNamedFlag(slot, 1) != 0 || developerSlotCount >= 2) return;
        CScenarioState::SetNamedFlag(slot, 1);
        developerSlots[developerSlotCount++] = slot;
    };
    if (developerRow == kVisitDeveloperVariantRow) {
        context = kVisitDeveloperVariantContext;
        storyVariant = true;
        // The first slot stands for the pair: when it is already set, neither of the two is
        // touched.
        if (CScenarioState::TestNamedFlag(kVisitDeveloperVariantSlots[0], 1) == 0)
            for (int32_t slot : kVisitDeveloperVariantSlots) setSlot(slot);
    } else {
        context = static_cast<uint32_t>(developerRow);
        setSlot(kKaraokeContexts[developerRow].storySlot);
    }
    requested = eKaraokePlaceSingers;
}

void MiniGameKaraoke::DeveloperSelectDraw() {
    if (g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    // The font is shared through g_pFont, so its size and colour are kept here and put back after
    // the last row.
    const int32_t savedSize = font.SetSize(kVisitDeveloperTextSize);
    const uint32_t savedColour = font.m_colour;
    for (int32_t row = 0; row < kKaraokeContextCount; ++row) {
        font.m_x = kVisitDeveloperX;
        font.m_y = kVisitDeveloperY + kVisitDeveloperStep * row;
        font.m_colour = row == developerRow ? kVisitDeveloperChosen : 0xFFFFFFFFu;
        font.DebugPrintf("context %02d (story slot %d)", row, kKaraokeContexts[row].storySlot);
    }
    font.m_colour = savedColour;
    font.SetSize(savedSize);
}

// ---- placing the singers

void MiniGameKaraoke::PlaceSingersEnter() {
    // The scope object covers the whole method, so both singers are allocated under this heap
    // category.
    MemoryCategoryScopeExit category(vqd::heap_push_category(kVisitLoaderCategory, 0));
    for (CSEObj* obj : windowObjects)
        if (obj != nullptr) KaraokeHoldHide(obj);
    if (camera != nullptr) camera->SetShot(0);
    // The comparison is unsigned, so a value of -1 also counts as too large. The fallback has to
    // come before the table is indexed on the next line.
    if (context >= static_cast<uint32_t>(kKaraokeContextCount)) context = 4;
    const KaraokeContext& c = kKaraokeContexts[context];
    playerModel = KaraokePlayerModel(c.protagonist);
    // Row 10 of the developer's chooser arrives here as context 12 with storyVariant set. That
    // swaps the partner's model alone; the protagonist, sheet and first song still come from table
    // row 12.
    partnerModel = context == 12 && storyVariant ? kKaraokeVariantModel : c.partnerModel;
    partnerSheet = c.partnerSheet;
    songIndex = static_cast<uint32_t>(c.firstSong);
    for (KaraokeSinger*& singer : singers) {
        delete singer;
        singer = nullptr;
    }
    // activeSinger only borrows one of the two singers just deleted, so it must be cleared with
    // them. SongLoadExit chooses it anew for each song.
    activeSinger = nullptr;
    singers[0] = new KaraokeSinger(0, playerModel);
    // With partnerKind 0 the second entry stays null, which is why later code tests singers[1]
    // before using it.
    if (c.partnerKind != 0) singers[1] = new KaraokeSinger(c.partnerKind, partnerModel);
    // Sets a scenario flag looked up by its name; a name that is not found changes nothing.
    const auto slot = [](const char* name, int32_t value) {
        char copy[256];
        std::snprintf(copy, sizeof(copy), "%s", name);
        int32_t group = -1, bit = -1;
        if (CScenarioState::FindFlagByName(copy, &group, &bit)) CScenarioState::SetFlag(group, bit, value);
    };
    // From context 15 on the player stands alone on the solo spot and SCN001 is the scene flag
    // set. Below that the partner takes the solo spot, the player has a spot of his own, and
    // either SCN002 or SCN003 is set: context 14 sets SCN003 and clears SCN002, context 4 does the
    // reverse.
    if (context > 14) {
        singers[0]->PlaceAt(kVisitSoloSpot, kVisitFacing);
        slot("STID_ST_KARAOKE_SCN001", 1);
        slot("STID_ST_KARAOKE_SCN002", 0);
        slot("STID_ST_KARAOKE_SCN003", 0);
        slot("STID_ST_KARAOKE_SCN004", 0);
    } else {
        singers[0]->PlaceAt(kVisitPlayerSpot, kVisitFacing);
        if (singers[1] != nullptr) singers[1]->PlaceAt(kVisitSoloSpot, kVisitFacing);
        const bool tamsel = context == 0 || context == 14;
        slot("STID_ST_KARAOKE_SCN001", 0);
        slot("STID_ST_KARAOKE_SCN002", tamsel ? 0 : 1);
        slot("STID_ST_KARAOKE_SCN003", tamsel ? 1 : 0);
    }
}

void MiniGameKaraoke::PlaceSingersUpdate() {
    // One model that is not ready holds back the reactions, the fade-in and the state change, so
    // the room is not revealed with a singer still missing.
    for (KaraokeSinger* singer : singers)
        if (singer != nullptr && !singer->IsModelReady()) return;
    for (KaraokeSinger* singer : singers)
        if (singer != nullptr) singer->SetReaction(0);
    // The slot is set as soon as it is found clear, so the introduction is asked for once.
    // stateStep has to be 0 because IntroductionUpdate starts from that step, and it starts the
    // fade and the ambience itself, which is why this branch returns before doing so.
    if (CScenarioState::TestNamedFlag(kVisitFirstVisitSlot, 1) == 0) {
        CScenarioState::SetNamedFlag(kVisitFirstVisitSlot, 1);
        stateStep = 0;
        requested = eKaraokeIntroduction;
        return;
    }
    // A fade target of 0.0 uncovers the picture and 1.0 covers it.
    ScreenFadeStart(kVisitAmbienceFade, 0.0f, kScreenFadeDefaultPriority);
    if (ambienceStream != kKaraokeNoStream) KaraokeSound().StartStream(ambienceStream, 100, kVisitAmbienceFade);
    requested = eKaraokeMainMenu;
}

// The first visit: the room fades in and the room's talk introduces the game before the menu opens.
void MiniGameKaraoke::IntroductionUpdate() {
    // At most one step runs per frame, and each one-off action advances stateStep before returning
    // so that it is not repeated. The talk waits for the fade to end, and the menu is asked for
    // one frame after the talk's end has been handled.
    switch (stateStep) {
    case 0:
        ScreenFadeStart(kVisitAmbienceFade, 0.0f, kScreenFadeDefaultPriority);
        if (ambienceStream != kKaraokeNoStream) KaraokeSound().StartStream(ambienceStream, 100, kVisitAmbienceFade);
        stateStep = 1;
        return;
    case 1:
        if (FadeRamping()) return;
        ApplyFontMode(-1);
        StartTalk(kVisitRoomSpeaker, 0, kVisitRoomTalk);
        stateStep = 2;
        return;
    case 2:
        if (TalkRunning()) return;
        if (g_pActionManager != nullptr) SetActionPauseFlags(g_pActionManager->GetById(kVisitPauseManagerId), 2);
        ApplyFontMode(2);
        stateStep = 3;
        return;
    default:
        requested = eKaraokeMainMenu;
        return;
    }
}

// ---- loading a song

void MiniGameKaraoke::SongLoadEnter() {
    const int32_t song = static_cast<int32_t>(songIndex);
    const int32_t ctx = static_cast<int32_t>(context);
    {
        // The loaders and streams are created under the loader category. The enclosing block ends
        // it before the timing bars and the marker are made under the instance category.
        MemoryCategoryScopeExit category(vqd::heap_push_category(kVisitLoaderCategory, 0));
        char path[kKaraokePathChars];
        // The pointer is cleared before the path is looked up, so a song without an artwork path
        // leaves it null. SongLoadUpdate takes null as done and not as failed, and the song then
        // runs without a picture.
        delete artwork;
        artwork = nullptr;
        if (KaraokeArtworkPath(path, sizeof(path), song))
            artwork = new (std::nothrow) CFileTexture(path, vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
        for (CSEObj* obj : windowObjects)
            if (obj != nullptr) KaraokeHoldHide(obj);
        noteCount = 0;
        // The spot performance's archive, requested also when the song has none (0).
        if (HACT::ResourceManager* resources = HActResources()) resources->RequestArchive(KaraokeSpotArchive(ctx, song));
        // The stream is stopped but its id is kept, because SingingExit starts the same ambience
        // again after the song.
        if (ambienceStream != kKaraokeNoStream && KaraokeSound().IsStreamStarted(ambienceStream))
            KaraokeSound().StopStream(ambienceStream, kVisitAmbienceFade);
        delete chartLoader;
        chartLoader = nullptr;
        // Without a chart path the loader stays null. That neither blocks SongLoadUpdate nor
        // counts as a failure there, so the case is only reported.
        if (KaraokeChartPath(path, sizeof(path), ctx, song, static_cast<int32_t>(difficulty)))
            chartLoader = new (std::nothrow) CFileKaraokeData(path, kVisitChartCategory, 0);
        else
            vqd::debug_print("karaoke: no chart for context %d song %d\n", ctx, song);
        KaraokeStreamPaths streams;
        // Streams left from an earlier song are stopped at once and their ids cleared first. When
        // KaraokeSongStreams finds nothing, no old id can then pass for one of this song's
        // streams.
        for (int32_t* stream : {&vocalStream, &vocalStream2, &backingStream}) {
            if (*stream != kKaraokeNoStream) KaraokeSound().StopStream(*stream, 0);
            *stream = kKaraokeNoStream;
        }
        if (KaraokeSongStreams(&streams, ctx, song, storyVariant)) {
            // The streams are only prepared here, not started; SongLoadUpdate waits until the
            // backing one is buffered. A song with a single vocal has an empty second path and
            // leaves vocalStream2 at kKaraokeNoStream.
            vocalStream = KaraokeSound().PrepareStream(streams.vocal);
            if (streams.vocal2[0] != '\0') vocalStream2 = KaraokeSound().PrepareStream(streams.vocal2);
            backingStream = KaraokeSound().PrepareStream(streams.backing);
        }
        // The previous song's sheet is given up before the new one is taken. A result of 0 means
        // there is no sheet to wait for in SongLoadUpdate.
        DropSheet(&songCueSheet);
        songCueSheet = HoldSheet(KaraokeSongCueSheet(ctx, song));
        songFrames = 0;
        songLoadFrames = 0;
        noteWeightTotal = 0;
    }
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    const int32_t slot = MainSlot();
    // Without a main slot no marker is made for this song, so code that uses the marker has to
    // test it for null.
    if (slot < 0) return;
    MakeTimingBars();
    // A new mood indicator for each song, its look chosen by the shared generator.
    const int32_t variant = static_cast<int32_t>(g_Random15State & 1u);
    Random15();
    delete marker;
    marker = new KaraokeCSEMarker(slot, variant);
    marker->Hide();
    marker->SetZone(1);
    earlyCuePlayed = false;
}

// Waits for the chart, the artwork, the song's cue sheet, the lyric pictures and the backing stream to play. A chart,
// artwork or lyric picture whose load fails, or a backing stream that cannot be prepared, would leave the
// game waiting for ever or singing without its song: the failure is reported and the visit ends instead. (A
// chart that loads but holds no valid lines still plays, without notes.)
void MiniGameKaraoke::SongLoadUpdate() {
    // Every check that is not yet met returns and is tried again on the next frame. Failures are
    // looked at only when both loaders are done, and the chart is named first when both have
    // failed.
    if (!LoaderDone(chartLoader) || !LoaderDone(artwork)) return;
    const char* failed = LoadFailed(chartLoader) ? "chart" : (LoadFailed(artwork) ? "artwork" : nullptr);
    if (failed != nullptr) {
        // The first letter of the chosen word decides whose path is printed. That loader cannot be
        // null, because LoadFailed is false for null.
        vqd::debug_print("karaoke: the song's %s %s could not be read\n", failed,
                         failed[0] == 'c' ? chartLoader->path : artwork->path);
        requested = eKaraokeExit;
        return;
    }
    if (!SpotArchiveSettled(KaraokeSpotArchive(static_cast<int32_t>(context), static_cast<int32_t>(songIndex)))) return;
    if (songCueSheet != 0 && !KaraokeSound().IsSheetLoaded(songCueSheet)) return;
    // A line without a picture does not block, since LoaderDone accepts null, but each entry below
    // lineCount must itself be non-null. The loop stops at the first unfinished picture, so a
    // later failure is reported only once those before it have arrived.
    for (uint64_t i = 0; i < lineCount; ++i) {
        if (!LoaderDone(lines[i]->picture)) return;
        if (LoadFailed(lines[i]->picture)) {
            vqd::debug_print("karaoke: the lyric picture %s could not be read\n", lines[i]->picture->path);
            requested = eKaraokeExit;
            return;
        }
    }
    // Validity comes before the playing test, because a stream that could not be prepared would
    // otherwise be waited for without end.
    if (!KaraokeSound().IsStreamValid(backingStream)) {
        vqd::debug_print("karaoke: the song's backing stream could not be prepared\n");
        requested = eKaraokeExit;
        return;
    }
    // The song starts on the next frames: its backing must already have its data in and its voice running.
    if (!KaraokeSound().IsStreamPlaying(backingStream)) return;
    // The counter, reset in SongLoadEnter, moves only on frames that pass all the checks above.
    // With a limit of 120, singing is asked for on the 121st such frame, which keeps the artwork
    // up even when everything loads quickly.
    if (++songLoadFrames <= kVisitLoadHoldFrames) return;
    // The artwork covers the whole screen: its edges must not wrap round.
    if (artwork != nullptr && artwork->texture != -1)
        vqd::gs_set_texture_address(artwork->texture, kVisitAddressClamp, kVisitAddressClamp, -1);
    delete chartLoader;
    chartLoader = nullptr;
    requested = eKaraokeSinging;
}

void MiniGameKaraoke::SongLoadDraw() {
    // Frames before the picture has arrived draw no artwork. Once there it fills the 1280 by 720
    // screen.
    if (artwork != nullptr && artwork->loaded && artwork->texture != -1) {
        CSprite sprite;
        sprite.SetTextureHandle(artwork->texture);
        sprite.SetUvMode(0);
        sprite.SetPosition(0.0f, 0.0f, kVisitArtworkPriority);
        sprite.SetSize(1280.0f, 720.0f);
        sprite.SetColor(0xFFFFFFFFu);
        sprite.DrawDirect(0);
    }
    if (marker != nullptr) marker->PauseWithGame();
}

// Sets the stage for singing: it prepares the scoring, turns the camera to the stage and decides
// who stands where and who counts as the active singer.
void MiniGameKaraoke::SongLoadExit() {
    PrepareScoring();
    if (camera != nullptr) camera->SetShot(1);
    KaraokeSinger* player = singers[0];
    KaraokeSinger* partner = singers[1];
    if (player == nullptr) return;
    const int32_t song = static_cast<int32_t>(songIndex);
    const int32_t ctx = static_cast<int32_t>(context);
    activeSinger = nullptr;
    // The branches are tried in order, and the first match decides who takes the stage. Songs 1
    // and 7 below context 16, and song 8 in contexts 15 and 16, go to the player. Song 8 in
    // context 11 with a partner passes the first three tests and becomes the duet, while song 3 in
    // context 4 with a partner reaches the last branch, where the partner sings and the player
    // watches.
    if (((song == 1 || song == 7) && ctx < 16) || (song == 8 && ctx == 15)) {
        player->PlaceAt(kVisitStageSpot, kVisitFacing);
        player->SetReaction(song == 8 ? 9 : 2);
        // Context 15 also enters this branch, so the partner's part is limited to contexts below
        // 15.
        if (ctx < 15 && partner != nullptr) {
            partner->SetReaction(1);
            partner->LookAtFace(kVisitFaceSpot, 0.5f);
        }
        player->ResetBlend();
        activeSinger = player;
    } else if (song == 8 && ctx == 16) {
        player->PlaceAt(kVisitStageSpot, kVisitFacing);
        player->SetReaction(9);
        player->ResetBlend();
        activeSinger = player;
    } else if (ctx >= 15 || partner == nullptr) {
        // activeSinger stays null on this path, so its users have to test it.
        player->PlaceAt(kVisitSoloSpot, kVisitFacing);
        player->SetReaction(1);
    } else if (song == 8) {
        player->PlaceAt(kVisitDuetPlayerSpot, kVisitFacing);
        player->ResetBlend();
        partner->PlaceAt(kVisitDuetPartnerSpot, kVisitFacing);
        player->SetReaction(9);
        partner->SetReaction(9);
        // Both singers take reaction 9, but only the player becomes activeSinger; SpotStep reaches
        // the other one through Partner().
        activeSinger = player;
    } else {
        partner->PlaceAt(kVisitStageSpot, kVisitFacing);
        partner->SetReaction(2);
        activeSinger = partner;
        player->SetReaction(1);
        player->LookAtFace(kVisitFaceSpot, 0.5f);
    }
}

// ---- the end of a song

void MiniGameKaraoke::SingingExit() {
    // Closes the song in a fixed order: the song's sound and heat action are given up first, then
    // the score is settled and written to the records, and the artwork goes last.
    if (g_pActionManager != nullptr) SetActionPauseMenu(g_pActionManager->GetById(kVisitSelectPauseId), 0);
    if (timingBar != nullptr) {
        timingBar->HideFollowers();
        timingBar->SetDuetIcons(0);
    }
    DropSheet(&songCueSheet);
    // A spot performance may still be playing when the song ends. SpotStep belongs to the singing
    // state and will not run again to finish it.
    FinishSpotHeatAction();
    ReleaseSong();
    if (ambienceStream != kKaraokeNoStream) KaraokeSound().StartStream(ambienceStream, 100, 30);
    if (marker != nullptr) marker->Hide();
    if (timingBar != nullptr) timingBar->Hide();
    finalScore = KaraokeFinalScore(score);
    // A failed song is still recorded and ranked below; the flag only withholds the completion
    // bits in the talks after the song.
    songFailed = failureCounter > 0;
    // RankingEnter reads this to tell a board that follows a song from one opened from the menu.
    songEnded = true;
    const int32_t song = static_cast<int32_t>(songIndex);
    const KaraokeRecordKey key = KaraokeRecordKeyFor(static_cast<int32_t>(context), song);
    uint8_t* block = KaraokeRecordBlock();
    // The old best has to be read before RecordKaraokeResult changes the block, or the result
    // sheet would compare the score with itself. It sits from bit 20 upwards in the song's word:
    // 0x35200000 shifted right by 20 is 0x352, which is 850.
    previousBest = static_cast<int32_t>(KaraokeSongWord(block, song) >> 20);
    rankingPosition = RecordKaraokeResult(block, song, key.context, finalScore);
    // SpotStep clears spotCompleted when the singer drops out of the upper zone during the
    // performance, so one that was broken off does not open its gallery entry.
    if (spotCompleted) SetKaraokeFlashbackBit(block, key.performance);
    // Tested after the result has been recorded, so that the song just sung counts towards the
    // full set.
    if (KaraokeAllSongsSung(block)) UnlockTrophy(kKaraokeKingAchievement);
    delete artwork;
    artwork = nullptr;
}

// The judges' panel on its own layout; once it is done the camera returns to the room and the result follows
// half a second later. A panel layout that cannot be read ends the visit.
void MiniGameKaraoke::ScoringEnter() {
    HideWindowObjects();
    for (KaraokeCSETimingBarBack* back : timingBacks)
        if (back != nullptr) back->Hide();
    stateStep = 0;
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    // The layout is only created here; ScoringUpdate waits for it to be built before it puts the
    // panel on it.
    if (layoutJudge == nullptr) layoutJudge = new CCSEObjAll("pjs_mg_karaoke_saiten", 0);
}

void MiniGameKaraoke::ScoringUpdate() {
    // This block runs until the panel exists and then no more. IsBuilt is asked again after Setup
    // because the layout may need further frames, in which case the next frame tries again.
    if (judgeStage == nullptr) {
        if (layoutJudge == nullptr) return;
        if (layoutJudge->HasFailed()) {
            vqd::debug_print("karaoke: the judges' layout could not be read\n");
            requested = eKaraokeExit;
            return;
        }
        if (!layoutJudge->IsBuilt()) layoutJudge->Setup(0);
        if (!layoutJudge->IsBuilt()) return;
        MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
        judgeStage = new KaraokeCSEJudgeStage(layoutJudge->GetSlot(), finalScore);
        judgeStage->Show();
    }
    judgeStage->Update();
    if (stateStep == 0) {
        // Panel state 4 is the finished one. Step 0 lasts until then; the camera returns on that
        // same frame.
        if (judgeStage->state != 4) return;
        judgeStage->Hide();
        stateStep = 1;
        if (camera != nullptr) camera->SetShot(0);
        return;
    }
    // From here stateStep serves as a frame counter. It starts at 1 when the panel is hidden and
    // reaches 31, the first value above the limit, on the 30th frame after that.
    if (++stateStep > kVisitScoringFrames) requested = eKaraokeResult;
}

void MiniGameKaraoke::ScoringExit() {
    // The panel was built on a slot of layoutJudge, so it is deleted before the layout.
    delete judgeStage;
    judgeStage = nullptr;
    // The fader may be left over from a spot performance in the song. It is freed here and
    // spotState goes back to 0 below, so the next song starts with no performance under way.
    delete fader;
    fader = nullptr;
    delete layoutJudge;
    layoutJudge = nullptr;
    for (KaraokeCSETimingBarBack* back : timingBacks)
        if (back != nullptr) back->Hide();
    spotState = 0;
}

// The result sheet on the window layout: the grade shares, the score against the best before the song and the
// new-best badge.
void MiniGameKaraoke::ResultEnter() {
    ShowWindowObjects();
    delete result;
    result = nullptr;
    const int32_t slot = WindowSlot();
    // Without a window slot the sheet stays null, and ResultUpdate then goes straight on to the
    // ranking.
    if (slot < 0) return;
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    result = new KaraokeCSEResult(slot, static_cast<int32_t>(songIndex), static_cast<int32_t>(difficulty),
                                  gradeCounts[0], gradeCounts[1], gradeCounts[2], gradeCounts[3], finalScore,
                                  previousBest, static_cast<int32_t>(noteCount));
    result->Show();
}

void MiniGameKaraoke::ResultUpdate() {
    if (result == nullptr) {
        requested = eKaraokeRanking;
        return;
    }
    result->Update();
    if (result->state != 2) return;
    requested = eKaraokeRanking;
    delete result;
    result = nullptr;
}

void MiniGameKaraoke::ResultExit() {
    // Normally null by now, since ResultUpdate frees the sheet when it closes; this covers leaving
    // the state before that.
    delete result;
    result = nullptr;
}

void MiniGameKaraoke::ResultDraw() {
    if (result != nullptr)
        result->Draw(KaraokeRecordKeyFor(static_cast<int32_t>(context), static_cast<int32_t>(songIndex)).context);
}

// ---- after the result

void MiniGameKaraoke::RankingEnter() {
    const int32_t ctx = static_cast<int32_t>(context);
    const int32_t song = static_cast<int32_t>(songIndex);
    // Settles where the board leads before anything is shown: back to the menu when it was opened
    // from there, to a talk in a partner visit, and to another song or the way out in a free
    // visit.
    if (!songEnded) {
        returnState = eKaraokeMainMenu;
        returningToMenu = true;
    } else if (ctx < 15) {
        // Song 8 belongs to the duet talk except in context 13, so that pair has to be tested
        // first.
        if (song == 8 && ctx == 13)
            returnState = eKaraokeAfterTalk;
        else if (song == 8 || song == 1 || song == 7)
            returnState = eKaraokeAfterTalkDuet;
        else
            returnState = eKaraokeAfterTalk;
    } else {
        // The first song of a free visit brings the count to 1 and returns to the menu; the second
        // brings it to 2 and leads to leaving.
        ++songsThisVisit;
        returnState = songsThisVisit >= 2 ? eKaraokeLeave : eKaraokeMainMenu;
    }
    // Taken before songEnded is cleared on the next line. Clearing it keeps a later look at the
    // board from the menu from being treated as the end of a song.
    const bool fromMenu = !songEnded;
    songEnded = false;
    stateStep = 0;
    delete ranking;
    ranking = nullptr;
    const int32_t slot = WindowSlot();
    // With no board, RankingUpdate skips the wait for the player and moves on to returnState.
    if (slot < 0) return;
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    ranking = new KaraokeCSERanking(slot, fromMenu ? 1 : 0);
    const uint8_t* block = KaraokeRecordBlock();
    for (int32_t i = 0; i < kKaraokeRankingEntries; ++i) {
        const KaraokeRankingRow row = KaraokeRankingAt(block, i);
        // rankingPosition belongs to the last song sung, so a row is marked only when the board
        // follows a song, not when it is opened from the menu.
        ranking->SetRow(i, row.context, row.song, row.score, !fromMenu && i == rankingPosition ? 1 : 0);
    }
    ranking->Show();
}

// The board closes on any confirm or cancel. Before leaving after the second song of a free visit the room
// fades out and in again.
void MiniGameKaraoke::RankingUpdate() {
    // The board is updated in step 0 only. Once it has reached state 3, the later steps run the
    // fade without it.
    if (ranking != nullptr && stateStep == 0) {
        ranking->Update();
        if (ranking->state != 3) return;
    }
    if (returnState != eKaraokeLeave) {
        requested = returnState;
        delete ranking;
        ranking = nullptr;
        return;
    }
    switch (stateStep) {
    case 0:
        HideWindowObjects();
        // stateStep does not advance while the font pages are missing, so this step, including the
        // hiding above, repeats on each frame until they are there.
        if (!FontPagesLoaded()) return;
        ApplyFontMode(-1);
        stateStep = 1;
        return;
    case 1:
        ScreenFadeStart(kVisitAmbienceFade, 1.0f, kScreenFadeDefaultPriority);
        // The voice is kept in cueVoice because LeaveUpdate stops this cue once the room is
        // visible again.
        KaraokeSound().PlayCue(kVisitFadeOutCue, &cueVoice);
        stateStep = 2;
        return;
    default:
        if (FadeRamping()) return;
        // The fade-in starts together with the state change, and the first step of LeaveUpdate
        // waits for it to end.
        ScreenFadeStart(kVisitAmbienceFade, 0.0f, kScreenFadeDefaultPriority);
        requested = returnState;
        delete ranking;
        ranking = nullptr;
        return;
    }
}

void MiniGameKaraoke::RankingExit() {
    delete ranking;
    ranking = nullptr;
    if (singers[0] != nullptr) singers[0]->SetReaction(0);
}

void MiniGameKaraoke::RankingDraw() {
    if (ranking != nullptr) ranking->Draw();
}

void MiniGameKaraoke::AfterTalkEnter() {
    SetPauseMenuFlags();
    HideWindowObjects();
    // The challenges share one success and one failure slot, and those whose own slot is clear are
    // skipped. With slot 1360 set, a final score of 800 misses 850 and raises the failure slot,
    // while 850 exactly is enough to succeed.
    for (const auto& challenge : kVisitChallenges) {
        if (CScenarioState::TestNamedFlag(challenge[0], 1) == 0) continue;
        if (finalScore >= challenge[1]) {
            CScenarioState::SetNamedFlag(kVisitChallengeFailure, 0);
            CScenarioState::SetNamedFlag(kVisitChallengeSuccess, 1);
        } else {
            CScenarioState::SetNamedFlag(kVisitChallengeFailure, 1);
        }
    }
    const int32_t ctx = static_cast<int32_t>(context);
    const int32_t song = static_cast<int32_t>(songIndex);
    if (ctx < 15) {
        const int32_t tier = KaraokeScoreTierOf(finalScore);
        // Tier 0 gives outcome 2, tiers 1 and 2 give 1, and the remaining tiers 0. LeaveUpdate
        // turns the outcome into the story slots.
        visitOutcome = tier == 0 ? 2 : (tier <= 2 ? 1 : 0);
        StartTalk(partnerModel, tier == 0 ? 4 : (tier <= 2 ? 2 : 3), kVisitSingerTalk);
        if (!songFailed) {
            if (song == 0 && (ctx == 0 || ctx == 14)) SetMinigameCompletionBit(974);
            if (song == 9 && ctx == 11) SetMinigameCompletionBit(975);
            if (song == 9 && (ctx == 12 || ctx == 13)) SetMinigameCompletionBit(977);
            if (song == 8 && (ctx == 12 || ctx == 13)) SetMinigameCompletionBit(978);
        }
        if (camera != nullptr) camera->SetShot(0);
    }
    stateStep = 0;
}

void MiniGameKaraoke::AfterTalkDuetEnter() {
    SetPauseMenuFlags();
    HideWindowObjects();
    const int32_t ctx = static_cast<int32_t>(context);
    const int32_t song = static_cast<int32_t>(songIndex);
    if (ctx < 15) {
        const int32_t tier = KaraokeScoreTierOf(finalScore);
        StartTalk(partnerModel, tier == 0 ? 7 : (tier <= 2 ? 5 : 6), kVisitSingerTalk);
        // Adds this song's value to the outcome so far and folds the sum back into 0 to 2. A sum
        // of 0 or 1 gives 0, 2 gives 1, and 3 or 4 gives 2: an earlier 1 with tier 0 now makes 3,
        // hence 2.
        const int32_t raised = visitOutcome + (tier == 0 ? 2 : (tier <= 2 ? 1 : 0));
        visitOutcome = raised < 2 ? 0 : (raised == 2 ? 1 : 2);
        if (!songFailed) {
            if (song == 8 && ctx == 11) SetMinigameCompletionBit(976);
            if (song == 8 && (ctx == 12 || ctx == 13)) SetMinigameCompletionBit(978);
        }
        if (camera != nullptr) camera->SetShot(0);
    }
    stateStep = 0;
}

// The partner's talk after the song. A partner who may ask for another song does so after a good score when
// the talk's answer (set by the message script) is 0; otherwise the room fades out and the player leaves.
void MiniGameKaraoke::AfterTalkUpdate() {
    if (TalkRunning()) {
        // Saved on each frame of the talk, so that the last emotion can be restored when the talk
        // is over.
        if (Partner() != nullptr) Partner()->SaveTalkEmotion();
        // A talk still reported as running after the fade-out does not hold the visit back. This
        // path starts no fade-in; AfterTalkExit does it, since no fade is running then.
        if (stateStep == 2 && !FadeRamping() && FontPagesLoaded()) requested = eKaraokeLeave;
        return;
    }
    if (stateStep == 0) {
        // Lets one frame pass after the talk before its answer is read from menuChoice.
        stateStep = 1;
        return;
    }
    if (stateStep == 1) {
        const int32_t ctx = static_cast<int32_t>(context);
        // In these contexts the partner does not ask for another song and the room fades out
        // directly. Context 12 is among them only in its story variant.
        const bool quiet =
            ctx == 1 || ctx == 3 || ctx == 5 || ctx == 6 || ctx == 13 || ctx == 14 || (ctx == 12 && storyVariant);
        if (ctx < 15 && !quiet) {
            if (Partner() != nullptr) Partner()->RestoreTalkEmotion();
            if (finalScore >= 750) {
                if (menuChoice == 0) {
                    // The song selection opens on song 1 at difficulty 0. If that song is sung,
                    // RankingEnter leads to the duet talk, which adds its value to the
                    // visitOutcome set after this first song.
                    againFlag = true;
                    songIndex = 1;
                    difficulty = 0;
                    requested = eKaraokeSongSelect;
                    return;
                }
                // Any other answer after a score of 750 or more lowers an outcome of 2 to 1.
                if (visitOutcome == 2) visitOutcome = 1;
            }
        }
        ScreenFadeStart(kVisitAmbienceFade, 1.0f, kScreenFadeDefaultPriority);
        KaraokeSound().PlayCue(kVisitFadeOutCue, &cueVoice);
        stateStep = 2;
        return;
    }
    if (FadeRamping() || !FontPagesLoaded()) return;
    ScreenFadeStart(kVisitAmbienceFade, 0.0f, kScreenFadeDefaultPriority);
    requested = eKaraokeLeave;
}

void MiniGameKaraoke::AfterTalkDuetUpdate() {
    if (TalkRunning()) {
        if (Partner() != nullptr) Partner()->SaveTalkEmotion();
        return;
    }
    // This talk offers no further song, so its end leads straight to the fade-out and then to
    // leaving.
    if (Partner() != nullptr) Partner()->RestoreTalkEmotion();
    if (stateStep == 0) {
        ScreenFadeStart(kVisitAmbienceFade, 1.0f, kScreenFadeDefaultPriority);
        KaraokeSound().PlayCue(kVisitFadeOutCue, &cueVoice);
        stateStep = 1;
        return;
    }
    if (FadeRamping() || !FontPagesLoaded()) return;
    ScreenFadeStart(kVisitAmbienceFade, 0.0f, kScreenFadeDefaultPriority);
    requested = eKaraokeLeave;
}

void MiniGameKaraoke::AfterTalkExit() {
    // AfterTalkUpdate usually starts the fade-in itself just before asking to leave; testing for a
    // running fade keeps it from being started a second time.
    if (!FadeRamping()) ScreenFadeStart(kVisitAmbienceFade, 0.0f, kScreenFadeDefaultPriority);
}

void MiniGameKaraoke::AfterTalkDuetExit() {
    if (!FadeRamping() && FontPagesLoaded()) ScreenFadeStart(kVisitAmbienceFade, 0.0f, kScreenFadeDefaultPriority);
}

void MiniGameKaraoke::LeaveEnter() {
    for (CSEObj* obj : windowObjects)
        if (obj != nullptr) KaraokeHoldHide(obj);
    if (singers[0] != nullptr) {
        singers[0]->PlaceAt(kVisitLeaveSpot, kVisitFacing);
        // Reaction 6 begins the motion that step 1 of LeaveUpdate waits for; 7 and 8 follow there,
        // during and after the talk.
        singers[0]->SetReaction(6);
        singers[0]->ResetBlend();
    }
    if (camera != nullptr) camera->SetShot(4);
    stateStep = 0;
}

// Leaving: the player takes the phone, says goodbye in the room's talk and hangs up; a partner visit then
// writes its outcome for the story, a free visit may go back to the menu when the last choice was to sing.
void MiniGameKaraoke::LeaveUpdate() {
    KaraokeSinger* player = singers[0];
    switch (stateStep) {
    case 0:
        if (FadeRamping()) return;
        KaraokeSound().PlayCue(kVisitLeaveCue, nullptr);
        // This ends the cue started at the fade-out by the ranking or by one of the talks. The
        // handle is then reset to -1 so that a voice already stopped is not stopped again.
        if (cueVoice != -1) KaraokeSound().StopCue(cueVoice);
        cueVoice = -1;
        stateStep = 1;
        return;
    case 1: {
        if (player != nullptr && !player->IsMotionDone()) return;
        // Picks the goodbye talk. In a partner visit protagonist 16 gets 2, 17 gets 3 and all
        // others 1; in a free visit the number follows from the context, so 15 gives 4 and 16
        // gives 5.
        int32_t variant = 1;
        if (context < 15) {
            const int32_t protagonist = kKaraokeContexts[context].protagonist;
            variant = protagonist == 16 ? 2 : (protagonist == 17 ? 3 : 1);
        } else {
            variant = static_cast<int32_t>(context) - 11;
        }
        StartTalk(kVisitRoomSpeaker, variant, kVisitRoomTalk);
        if (player != nullptr) player->SetReaction(7);
        stateStep = 2;
        return;
    }
    case 2:
        if (TalkRunning()) return;
        ApplyFontMode(-1);
        stateStep = 3;
        return;
    case 3:
        if (!FontPagesLoaded()) return;
        if (player != nullptr) player->SetReaction(8);
        stateStep = 4;
        return;
    case 4:
        // Waits until the motion has passed frame 4, so that the hanging up is under way before
        // the visit ends or goes on. Without a player there is nothing to wait for.
        if (player != nullptr && player->GetMotionFrame() <= 4.0f) return;
        if (context < 15) {
            // Outcome 0 sets the last slot, 1 the middle one, 2 the first.
            if (visitOutcome >= 0 && visitOutcome <= 2)
                for (int32_t i = 0; i < 3; ++i)
                    CScenarioState::SetNamedFlag(kVisitOutcomeSlots[i], i == 2 - visitOutcome ? 1 : 0);
            // A partner visit ends here whatever menuChoice holds; the choice below concerns free
            // visits alone.
            requested = eKaraokeExit;
            return;
        }
        if (menuChoice != 0) {
            requested = eKaraokeExit;
            return;
        }
        ApplyFontMode(-1);
        // Starting again from 0 allows two more songs before RankingEnter leads back to leaving.
        songsThisVisit = 0;
        stateStep = 5;
        return;
    case 5:
        if (!FontPagesLoaded()) return;
        ScreenFadeStart(kVisitAmbienceFade, 1.0f, kScreenFadeDefaultPriority);
        stateStep = 6;
        return;
    default:
        if (FadeRamping()) return;
        returningToMenu = false;
        requested = eKaraokeMainMenu;
        return;
    }
}

}  // namespace mng_karaoke
