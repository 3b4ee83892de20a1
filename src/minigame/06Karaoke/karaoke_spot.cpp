// The spot performance of a song (the step of Singing that whitens the screen, plays the heat action in step
// with the song and fades back) and its replay from the flashback gallery with the performance's own vocal.
#include <cmath>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/minigame/06Karaoke/karaoke_cse.h"
#include "src/minigame/06Karaoke/karaoke_flashback.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/mission/mission_flags.h"
#include "src/sixaxis_slot.h"

namespace mng_karaoke {

namespace {

constexpr uint32_t kSpotWhite = 0xFFFFFFFFu;
constexpr float kSpotLeadMs = 1000.0f;       // the chance is decided this long before the spot time
constexpr float kSpotEndLeadFrames = 30.0f;  // the song's heat action fades out this far before its end
constexpr float kReplayEndLeadFrames = 60.0f;
constexpr uint32_t kReplaySkipButton = 0x100;
constexpr int32_t kSpotVocalFadeFrames = 60;
constexpr int32_t kSpotEmotionSong = 8;
constexpr int32_t kSpotUpperZone = 2;
// A heat action asked for that has not begun after this many frames is given up.
constexpr int32_t kSpotStartFrames = 120;
// The heat action is asked for with an empty parameter block.
constexpr float kSpotParameters[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// v passes this frame: the last song time lies before it and the song time at or after it.
bool SpotPasses(float last, float now, float v) { return last < v && v <= now; }

HACT::ResourceManager* SpotResources(CActionHActManager* hact) {
    return hact != nullptr ? hact->GetResources() : nullptr;
}

bool SpotArchiveResident(CActionHActManager* hact, int32_t archive) {
    HACT::ResourceManager* resources = SpotResources(hact);
    return resources != nullptr && archive != 0 && resources->FindArchive(archive) != 0;
}

// 1 resident, 0 still loading, -1 never to be had (no manager, no archive, not asked for, or its load failed).
int32_t SpotArchiveState(CActionHActManager* hact, int32_t archive) {
    HACT::ResourceManager* resources = SpotResources(hact);
    if (resources == nullptr || archive == 0) return -1;
    if (resources->FindArchive(archive) != 0) return 1;
    const HActArchiveSlot* slot = resources->FindSlot(archive);
    if (slot == nullptr || slot->loader == nullptr || slot->loader->loaded) return -1;
    return 0;
}

// Asks for the heat action of (context, song): false when there is none or the manager refuses it.
bool SpotRequest(CActionHActManager* hact, int32_t context, int32_t song) {
    char name[32];
    if (hact == nullptr || !KaraokeSpotRequestName(context, song, name, sizeof name)) return false;
    return hact->RequestByName(name, kSpotParameters, 0) != 0;
}

void SpotFinishPlaying(CActionHActManager* hact) {
    if (hact != nullptr && hact->m_state == eHActPlay) hact->FinishNow();
}

// The heat action's end frame: the play data's current step value, or what was known before.
float SpotEndFrame(const CActionHActManager* hact, float known) {
    const CHActPlayData* data = hact != nullptr ? hact->GetPlayData() : nullptr;
    return data != nullptr ? data->GetCurrentStepValue() : known;
}

// A heat action that counts whole frames is given whole frames.
float SpotRounded(const CActionHActManager* hact, float frame) {
    return hact != nullptr && hact->m_wholeFrame != 0 ? std::floor(frame) : frame;
}

}  // namespace

bool KaraokeSpotRequestName(int32_t context, int32_t song, char* out, size_t size) {
    // Song 1 takes its heat action from row 15 in every visit.
    return KaraokeSpotActionName(song == 1 ? 15 : context, song, out, size);
}

float MiniGameKaraoke::HActFrameFromSongTime(float spotTime) {
    return KaraokeHActFrame(songTime, lastSongTime, spotTime, &hactAccumulator);
}

bool MiniGameKaraoke::SpotZoneShown() const {
    return marker != nullptr ? marker->zone == kSpotUpperZone : zone == kSpotUpperZone;
}

void MiniGameKaraoke::FadeSpot(int32_t toWhite) {
    if (fader != nullptr) fader->Start(toWhite != 0 ? 1 : 2, toWhite != 0 ? kSpotWhite : 0u);
}

void MiniGameKaraoke::FinishSpotHeatAction() { SpotFinishPlaying(GetHActManager()); }

// ---- the song's spot performance

void MiniGameKaraoke::SpotStep() {
    const int32_t song = static_cast<int32_t>(songIndex);
    const int32_t ctx = static_cast<int32_t>(context);
    if (!(ctx < 15 || (ctx == 15 && (song == 1 || song == 7))) || fader == nullptr) return;
    CActionHActManager* hact = GetHActManager();
    const float spotTime = KaraokeSpotTime(song);
    const bool chance = SpotPasses(lastSongTime, songTime, spotTime - kSpotLeadMs);
    // 1. The chance comes only to a singer in the upper zone at that moment.
    if (SpotZoneShown() && chance && spotState == 0 && !spotWindow) {
        FadeSpot(1);
        spotState = 3;
        SpotFinishPlaying(hact);
    }
    // 2.
    if (chance) spotWindow = true;
    // 3. The screen is white at the spot time: the heat action starts. One that cannot start gives the screen
    // back and the song goes on without a performance.
    if (spotState == 3 && SpotPasses(lastSongTime, songTime, spotTime)) {
        const bool started = fader->state == 3 && SpotArchiveResident(hact, KaraokeSpotArchive(ctx, song)) &&
                             SpotRequest(hact, ctx, song);
        if (!started) {
            vqd::debug_print("karaoke: the spot performance of context %d song %d could not start\n", ctx, song);
            FadeSpot(0);
            spotState = 0;
            spotCompleted = false;
        }
    }
    // A heat action asked for at the spot time that never begins leaves the screen white no longer.
    if (spotState == 3 && songTime > spotTime && (hact == nullptr || !hact->IsActive())) {
        if (++spotWaitFrames > kSpotStartFrames) {
            FadeSpot(0);
            spotState = 0;
            spotCompleted = false;
        }
    } else {
        spotWaitFrames = 0;
    }
    // 4.
    if (hact != nullptr && hact->IsActive()) {
        if (hact->m_state == eHActPlay && (hact->GetPlaySubState() == 2 || (!spotCompleted && !spotWindow)) &&
            spotState == 3) {
            FadeSpot(0);
            spotState = 1;
            spotCompleted = true;
        }
        const float frame = SpotRounded(hact, HActFrameFromSongTime(spotTime));
        spotEndFrame = SpotEndFrame(hact, spotEndFrame);
        hact->PlayFrame(frame);
        if (spotState == 1) {
            if (fader->state == 0) spotState = 2;
        } else if (spotState == 2) {
            const bool inZone = SpotZoneShown();
            if (frame >= spotEndFrame - kSpotEndLeadFrames || !inZone) {
                FadeSpot(1);
                spotState = 4;
                spotWindow = true;
                if (!inZone) spotCompleted = false;
                if (song == kSpotEmotionSong) {
                    if (activeSinger != nullptr) activeSinger->SetTalkEmotionActive(0);
                    if (ctx != 15 && ctx != 16 && Partner() != nullptr) Partner()->SetTalkEmotionActive(0);
                }
            }
        } else if (spotState == 4) {
            if (!SpotZoneShown()) spotCompleted = false;
            if (fader->state == 3) {
                SpotFinishPlaying(hact);
                FadeSpot(0);
                spotState = 0;
            }
        }
    } else if (spotState == 4) {
        // 5.
        if (!SpotZoneShown()) spotCompleted = false;
        if (fader->state == 3) {
            FadeSpot(0);
            spotState = 0;
            SpotFinishPlaying(hact);
        }
    }
    // 6. A white screen with a performance under way: a heat action still playing is finished, one that has
    // ended gives the screen back.
    if (fader->state == 3 && spotState != 0 && hact != nullptr) {
        if (hact->m_state == eHActPlay) {
            SpotFinishPlaying(hact);
        } else if (hact->m_state == eHActFinish) {
            FadeSpot(0);
            spotState = 0;
        }
    }
}

// ---- the replay of a performance from the gallery

void MiniGameKaraoke::FlashBackPlayEnter() {
    HideWindowObjects();
    CActionHActManager* hact = GetHActManager();
    if (HACT::ResourceManager* resources = SpotResources(hact))
        resources->RequestArchive(KaraokeSpotArchive(flashbackContext, flashbackSong));
    delete fader;
    fader = new KaraokeFader();
    FadeSpot(1);
    spotState = 3;
    if (IsMissionFlagBit27() != 0)
        if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId))) pause->m_pauseAllowed = 0;
    char path[kKaraokePathChars];
    if (spotVocal != -1) KaraokeSound().StopStream(spotVocal, 0);
    spotVocal = -1;
    if (KaraokeSpotVocalPath(PerformanceIndex(flashbackContext, flashbackSong), path, sizeof(path)))
        spotVocal = KaraokeSound().PrepareStream(path);
    stateStep = 0;
    songTime = 0.0f;
    lastSongTime = -1.0f;
    hactAccumulator = 0.0f;
    spotEndFrame = 3000.0f;
}

void MiniGameKaraoke::FlashBackPlayUpdate() {
    CActionHActManager* hact = GetHActManager();
    if (listener != nullptr)
        if (const PadButtonState* pad = listener->GetInputState()) padHeld = pad->held;
    if (stateStep == 0) {
        SpotFinishPlaying(hact);
        const bool vocalReady = KaraokeSound().IsStreamValid(spotVocal);
        const int32_t archive = SpotArchiveState(hact, KaraokeSpotArchive(flashbackContext, flashbackSong));
        if (fader == nullptr || fader->state != 3) return;
        // The archive still on its way, or the vocal not yet buffered: the replay would start out of step.
        if (vocalReady && (archive == 0 || !KaraokeSound().IsStreamPlaying(spotVocal))) return;
        if (vocalReady && archive == 1 && SpotRequest(hact, flashbackContext, flashbackSong)) {
            stateStep = 1;
            spotWaitFrames = 0;
            return;
        }
        // Nothing to replay (no vocal, no archive, no heat action): the screen comes back and the gallery opens.
        vqd::debug_print("karaoke: the replay of context %d song %d could not start\n", flashbackContext,
                         flashbackSong);
        FadeSpot(0);
        spotState = 0;
        stateStep = 1;
        return;
    }
    if (hact != nullptr && hact->IsActive()) {
        if (spotState == 3) {
            if (hact->m_state == eHActPlay && hact->GetPlaySubState() == 2) {
                FadeSpot(0);
                spotState = 1;
                KaraokeSound().StartStream(spotVocal, 100, 0);
            }
        } else if (spotState == 1 || spotState == 2) {
            lastSongTime = songTime;
            if (KaraokeSound().IsStreamStarted(spotVocal)) songTime = KaraokeSound().StreamSeconds(spotVocal) * 1000.0f;
            const float frame = SpotRounded(hact, HActFrameFromSongTime(0.0f));
            hact->PlayFrame(frame);
            if (spotState == 1) {
                if (fader != nullptr && fader->state == 0) spotState = 2;
            } else {
                spotEndFrame = SpotEndFrame(hact, spotEndFrame);
                const float g = hact->m_wholeFrame != 0 ? std::floor(hact->m_clockCurrent + 0.25f) : hact->m_clockCurrent;
                const bool stalled = g <= 1.0f && lastSongTime >= songTime;
                if (g >= spotEndFrame - kReplayEndLeadFrames || (padHeld & kReplaySkipButton) != 0 || g <= 1.0f ||
                    lastSongTime >= songTime) {
                    FadeSpot(1);
                    spotState = 4;
                    KaraokeSound().StopStream(spotVocal, kSpotVocalFadeFrames);
                    if (stalled) {
                        SpotFinishPlaying(hact);
                        FadeSpot(0);
                    }
                }
            }
        } else if (spotState == 4) {
            if (fader == nullptr || fader->state == 3 || fader->state == 0) {
                SpotFinishPlaying(hact);
                KaraokeSound().StopStream(spotVocal, 0);
            }
        }
        return;
    }
    if (spotState == 4) {
        if (fader == nullptr || fader->state == 3 || fader->state == 0) {
            SpotFinishPlaying(hact);
            FadeSpot(0);
            spotState = 0;
        }
    } else if (spotState == 0 && (fader == nullptr || fader->state == 0)) {
        requested = eKaraokeFlashBack;
    } else if (spotState == 1 || spotState == 2 || (spotState == 3 && ++spotWaitFrames > kSpotStartFrames)) {
        // The heat action is gone before the replay reached its end, or never began: give the screen back.
        KaraokeSound().StopStream(spotVocal, 0);
        FadeSpot(0);
        spotState = 0;
    }
}

void MiniGameKaraoke::FlashBackPlayExit() {
    delete fader;
    fader = nullptr;
    if (spotVocal != -1) KaraokeSound().StopStream(spotVocal, 0);
    spotVocal = -1;
    if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId))) pause->m_pauseAllowed = 1;
}

}  // namespace mng_karaoke
