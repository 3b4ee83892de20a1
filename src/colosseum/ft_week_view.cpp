// What the training week shows and plays: the slot movies, the disciple's voices and the slot cues, the
// pointer on the running slot, the icons and the done, skip, injury and healed badges, the closing
// animations and the fade of the movie picture.
#include <algorithm>
#include <cstdio>
#include "engine/system/debug_output.h"
#include "platform/sound/movie_kit.h"

#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_window_parts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/training_icons.h"
#include "src/save_data/farm_save_block.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/sofdec_player/sofdec_player.h"
#include "src/wanderer/random15.h"

namespace {
namespace ft_week_view {

constexpr int32_t kWvSoundCategory = 18;
constexpr uint32_t kWvCueTrained = 0x91E0019, kWvCueSkipped = 0x91E001A, kWvCueSkipVoice = 0x91E001B, kWvCueNext = 0x10003;
// Objects 3, 4 and 5 are also the anchor, prompt and movie frame below, so they are restarted at
// binding and take the closing animation together with the other frames.
constexpr int32_t kWvFrameObjs[6] = {0, 1, 3, 4, 5, 6};
constexpr int32_t kWvPointerObj = 7, kWvWidePointerObj = 8, kWvDoneBadgeObj = 9, kWvInjuryBadgeObj = 11,
                  kWvHealedBadgeObj = 12, kWvSkipBadgeObj = 13;
constexpr int32_t kWvAnchorObj = 3, kWvPromptObj = 4, kWvMovieFrameObj = 5;
// Where the disciple's status window stands during the week.
constexpr int32_t kWvStatusAnchorObj = 10;
constexpr uint32_t kWvStatusAnchorNode = 0xA0000;
// Five slot anchors run from 0x3000C to 0x30010, the last for the special icon. The three two-slot
// anchors follow from 0x30011, one for each slot where road work can start with another slot after
// it.
constexpr uint32_t kWvSlotAnchor = 0x3000C, kWvWideAnchor = 0x30011, kWvPromptNode = 0x40005;
constexpr int32_t kWvAnimClose = 2;
// Indexed by the menu number, and each word is part of a file name, so neither order nor spelling
// can change without the movies.
constexpr const char* kWvMovieWords[9] = {"punch", "kick", "ground", "muscle", "loadwork", "dash", "study", "condition", "break"};
// The first of each disciple's five voices: four training voices, then the rest voice.
constexpr uint32_t kWvVoiceBase[5] = {0x91E0005, 0x91E000A, 0x91E0000, 0x91E000F, 0x91E0014};
constexpr float kWvMovieX = 860.0f, kWvMovieY = 295.0f, kWvMovieW = 384.0f, kWvMovieH = 288.0f;
constexpr uint32_t kWvMoviePriority = 0x9000;

// Leaves null and hidden objects alone, so a badge that is not on screen does not get the closing
// animation.
void WvClose(CSEObj* obj) {
    if (obj != nullptr && !obj->IsHidden()) obj->SetAnim(kWvAnimClose, 0);
}

}  // namespace ft_week_view
}  // namespace

using namespace ft_week_view;

// Adds the voice number to the disciple's base: disciple 1 with voice 2 gives 0x91E000C. Voice 4
// is the rest voice. Anything outside 0-4 gives 0, which is no voice cue.
uint32_t CActionFT_ScheduleExecWindow::TrainingVoiceCue(int32_t disciple, int32_t voice) {
    if (disciple < 0 || disciple > 4 || voice < 0 || voice > 4) return 0;
    return kWvVoiceBase[disciple] + uint32_t(voice);
}

void CActionFT_ScheduleExecWindow::PlayCue(uint32_t cue) {
    // Recorded before it is played, so m_cuesPlayed holds the cues in the order they were asked
    // for.
    m_cuesPlayed.push_back(cue);
    snd_cue::Play(cue, nullptr, 0, kWvSoundCategory);
}

// Compares addresses without touching the movie behind m_movie, which may already be freed. Code
// that uses a movie from an earlier frame has to go through here and not through m_movie.
CActionMovie* CActionFT_ScheduleExecWindow::Movie() const {
    // The movie action may have been taken down by someone else; only the one still registered is ours.
    if (m_movie == nullptr || g_pActionManager == nullptr || GetActionById(kMovieActionId) != m_movie) return nullptr;
    return m_movie;
}

// RollSabori must have run for this slot, since m_skipped picks the file. Menu 4 for disciple 2
// plays "training/ft_menu_loadwork_2"; a skipped slot, an empty slot or a missing disciple plays
// the sabori movie.
void CActionFT_ScheduleExecWindow::PlaySlotMovie(int32_t menu) {
    if (m_skipped != 0 || menu < 0 || menu > 8 || m_disciple < 0)
        std::snprintf(m_movieName, sizeof m_movieName, "training/ft_menu_sabori");
    else
        std::snprintf(m_movieName, sizeof m_movieName, "training/ft_menu_%s_%d", kWvMovieWords[menu], m_disciple);
    m_movieStarted = 0;
    // Clearing this blocks the confirm button in StepSlots until WatchMovie has started the new
    // movie or given it up.
    m_moviePlaying = 0;
    m_drawDelay = 0;
    // The old movie is taken down before a new one is created under the same action id, because
    // Movie() finds the action by that id.
    if (CActionMovie* old = Movie()) {
        old->Release();
        old->DestroyNow();
    }
    m_movie = g_pActionManager != nullptr ? dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr)) : nullptr;
    if (m_movie != nullptr) m_movie->Play(m_movieName, 1, 0);
    // Set even when no movie could be created. WatchMovie then finds a null movie, treats it as
    // failed and keeps the week going.
    m_movieStarted = 1;
    if (m_movieFrame != nullptr) m_movieFrame->Restart(0);
}

// A slot movie that can never play: the movie action is gone, it refused the name (too long for its path), or
// the player reports the file missing or unreadable.
static bool WvMovieFailed(const CActionMovie* movie) {
    if (movie == nullptr || movie->GetState() == kMovieStateIdle) return true;
    // A player that does not exist yet is no failure: the result is false and WatchMovie asks
    // again on the next frame.
    const CSofdecPlayer* player = movie->GetPlayer();
    return player != nullptr && player->GetState() == kSofdecStateHeader && player->GetKitPlayer() != nullptr &&
           plat::sound::movie_get_status(player->GetKitPlayer()) == plat::sound::kMovieError;
}

// Called every frame from StepSlots. It does nothing before PlaySlotMovie has run, then starts the
// movie once it is ready and hides the frame once the movie is released.
void CActionFT_ScheduleExecWindow::WatchMovie() {
    CActionMovie* movie = Movie();
    if (m_movieStarted == 0) return;
    // Without its movie the slot still has to be decidable, or the week could never go on: the movie is
    // dropped and the slot counts as shown.
    if (m_moviePlaying == 0 && WvMovieFailed(movie)) {
        vqd::debug_print("training week: a slot movie failed to load; going on without it\n");
        if (movie != nullptr) {
            movie->Release();
            movie->DestroyNow();
        }
        m_movie = nullptr;
        // Besides unlocking the slot, this turns off the failure test above, so the message is
        // printed once per failed movie.
        m_moviePlaying = 1;
        if (m_movieFrame != nullptr) m_movieFrame->SetHidden(1);
        return;
    }
    // A movie that disappears after it had started ends here; m_moviePlaying is still set, so the
    // slot can be confirmed.
    if (movie == nullptr) return;
    if (m_moviePlaying == 0 && movie->IsReady() != 0) {
        movie->Start();
        m_moviePlaying = 1;
    }
    if (movie->IsReleased() != 0 && m_movieFrame != nullptr) m_movieFrame->SetHidden(1);
}

void CActionFT_ScheduleExecWindow::PlayTrainingVoice() {
    if (m_slot >= 4) return;
    m_voiceFrames += 1;
    const int32_t m = CurrentMenu();
    if (m_skipped != 0) {
        if (m_voiceFrames != 240) return;
        PlayCue(kWvCueSkipVoice);
    } else if (m == kFtMenuBreak) {
        // The rest voice comes on the 241st counted frame and a training voice, further down, on
        // the 121st. The counter goes back to 0 each time, so voices repeat while the slot stays
        // open.
        if (m_voiceFrames <= 240) return;
        PlayCue(TrainingVoiceCue(m_disciple, 4));
    } else {
        if (m_voiceFrames <= 120) return;
        // The mask gives 0 to 3, the four training voices, so the rest voice is not picked here. A
        // cue of 0 is not played, but the wait still starts over.
        const uint32_t cue = TrainingVoiceCue(m_disciple, Random15() & 3);
        if (cue != 0) PlayCue(cue);
    }
    m_voiceFrames = 0;
}

// Any slot outside 0-3 hides both pointers, which is how -1 and the end of the week are handled.
// Slot 3 does not get the wide pointer, because no slot follows it to share.
void CActionFT_ScheduleExecWindow::ShowPointerOn(int32_t slot) {
    const bool wide = slot >= 0 && slot < 3 && m_slots[slot] == kFtMenuRoadWork;
    const bool any = slot >= 0 && slot < 4;
    if (m_pointer != nullptr && (!any || wide)) m_pointer->SetHidden(1);
    if (m_widePointer != nullptr && (!any || !wide)) m_widePointer->SetHidden(1);
    CSEObj* shown = !any ? nullptr : wide ? m_widePointer : m_pointer;
    // Restarts a hidden pointer only; one that is already visible keeps its animation running as
    // it moves on.
    if (shown != nullptr && shown->IsHidden()) shown->Restart(0);
    // Places by m_slot and not by the argument, so StepSlots moves m_slot on before it calls this
    // function.
    PlacePointers();
}

void CActionFT_ScheduleExecWindow::PlacePointers() {
    if (m_anchors == nullptr) return;
    float slotAt[5][2] = {}, wideAt[3][2] = {};
    // The anchor requests are collected first and a single Evaluate then fills both arrays, so
    // nothing may read them before that call.
    for (int32_t i = 0; i < 5; ++i) m_anchors->AttachNodePosition(kWvSlotAnchor + uint32_t(i), slotAt[i], 1);
    for (int32_t i = 0; i < 3; ++i) m_anchors->AttachNodePosition(kWvWideAnchor + uint32_t(i), wideAt[i], 1);
    m_anchors->Evaluate();
    if (m_slot >= 0 && m_slot < 4) {
        const bool wide = m_slot < 3 && m_slots[m_slot] == kFtMenuRoadWork;
        if (wide && m_widePointer != nullptr) m_widePointer->SetPosition(wideAt[m_slot][0], wideAt[m_slot][1]);
        if (!wide && m_pointer != nullptr) m_pointer->SetPosition(slotAt[m_slot][0], slotAt[m_slot][1]);
    }
    for (int32_t i = 0; i < 5; ++i) {
        // Road work that has run puts its badge at the two-slot anchor while its icon stays at the
        // slot's own. The i < 3 test matters because wideAt has three entries, and m_twoSlot can
        // be set for slot 3 too.
        const float* at = m_twoSlot[i] != 0 && i < 3 ? wideAt[i] : slotAt[i];
        if (m_icons[i] != nullptr) m_icons[i]->SetPosition(slotAt[i][0], slotAt[i][1]);
        for (CSEObj* badge : {m_doneBadges[i], m_skipBadges[i]})
            if (badge != nullptr) badge->SetPosition(at[0], at[1]);
    }
}

// The window owns its icons, so the old one is deleted before its pointer is replaced. Index 4 is
// the special schedule, which has no facility and takes the look of level 0. m_iconLayout has to
// be set beforehand, as BindLayouts does.
void CActionFT_ScheduleExecWindow::ReplaceIcon(int32_t slot, int32_t kind, int32_t code) {
    if (slot < 0 || slot > 4) return;
    delete m_icons[slot];
    m_icons[slot] = MakeTrainingMenuIcon(m_iconLayout, kind, code, kTrainingIconSlot);
    const int32_t level = kind == kTrainingIconRegular ? GetFarmSaveBlock().GetFacilityLevel(code) : 0;
    SetTrainingMenuIconLook(m_icons[slot], TrainingIconLevelLook(level));
}

void CActionFT_ScheduleExecWindow::BindLayouts(CCSEObjAll* const* layouts) {
    auto* main = dynamic_cast<CActionFighterTrainingMain*>(GetParent());
    if (auto* schedule = main != nullptr ? main->Child<CActionFT_Schedule>(300) : nullptr) {
        // The schedule window's slots replace those the constructor read from the save, through
        // the same sanitizing, so later code can rely on one form of slot value.
        for (int32_t i = 0; i < 4; ++i) m_slots[i] = FtSanitizeSlot(schedule->m_slots[i]);
        m_special = FtSanitizeSpecial(schedule->m_special);
    }
    CCSEObjAll* training = layouts != nullptr ? layouts[kFtBindTraining] : nullptr;
    m_iconLayout = layouts != nullptr ? layouts[kFtBindIcon] : nullptr;
    // The old icons and badges go before new ones are made, so binding a second time does not leak
    // them.
    DestroyViews();
    if (training != nullptr) {
        for (int32_t i = 0; i < 6; ++i) {
            m_frames6[i] = training->GetObj(kWvFrameObjs[i]);
            if (m_frames6[i] != nullptr) m_frames6[i]->Restart(0);
        }
        m_anchors = training->GetObj(kWvAnchorObj);
        m_promptPanel = training->GetObj(kWvPromptObj);
        m_movieFrame = training->GetObj(kWvMovieFrameObj);
        m_pointer = training->GetObj(kWvPointerObj);
        m_widePointer = training->GetObj(kWvWidePointerObj);
        m_injuryBadge = training->GetObj(kWvInjuryBadgeObj);
        m_healedBadge = training->GetObj(kWvHealedBadgeObj);
        // These come back through Restart: the pointers when a slot is shown, the badges when an
        // injury or a recovery happens.
        for (CSEObj* obj : {m_pointer, m_widePointer, m_injuryBadge, m_healedBadge})
            if (obj != nullptr) obj->SetHidden(1);
        if (training->IsBuilt()) {
            for (int32_t i = 0; i < 5; ++i) {
                // Five separate copies of one layout object are made, because several slots can
                // show a badge at the same time. They are owned here, unlike the GetObj results
                // above. The count test skips the badge if the layout has no object with that
                // number.
                if (kWvDoneBadgeObj < training->GetObjCount()) m_doneBadges[i] = new CSEObj(training->GetSlot(), kWvDoneBadgeObj, 0);
                if (kWvSkipBadgeObj < training->GetObjCount()) m_skipBadges[i] = new CSEObj(training->GetSlot(), kWvSkipBadgeObj, 0);
            }
        }
    }
    // The disciple's status window comes in beside the week, at the training layout's anchor.
    if (CActionFT_HumanWindow* human = Human(); human != nullptr && training != nullptr) {
        float at[2];
        ft_parts::NodePosition(training->GetObj(kWvStatusAnchorObj), kWvStatusAnchorNode, at);
        human->MoveTo(at[0], at[1]);
        human->PlayIn();
    }
    // A continuation slot gets no icon; the road work icon of the slot before stands for both.
    for (int32_t i = 0; i < 4; ++i)
        if (m_slots[i] != kFtSlotContinuation) ReplaceIcon(i, kTrainingIconRegular, m_slots[i]);
    ReplaceIcon(4, kTrainingIconSpecial, m_special);
    ShowPointerOn(0);
}

// Used at binding and by the destructor. Pointers are set to null after the delete, so calling it
// twice in a row does no harm.
void CActionFT_ScheduleExecWindow::DestroyViews() {
    for (int32_t i = 0; i < 5; ++i) {
        for (CSEObj** obj : {&m_icons[i], &m_doneBadges[i], &m_skipBadges[i]}) {
            delete *obj;
            *obj = nullptr;
        }
    }
}

void CActionFT_ScheduleExecWindow::PlayCloseAnimations() {
    for (CSEObj* frame : m_frames6)
        if (frame != nullptr) frame->SetAnim(kWvAnimClose, 0);
    // Passing -1 hides both pointers at once instead of animating them out.
    ShowPointerOn(-1);
    for (int32_t i = 0; i < 5; ++i) {
        WvClose(m_doneBadges[i]);
        WvClose(m_skipBadges[i]);
        if (m_icons[i] != nullptr) SetTrainingMenuIconLook(m_icons[i], kTrainingIconClose);
    }
    WvClose(m_injuryBadge);
}

void CActionFT_ScheduleExecWindow::Draw() {
    if (m_hidden != 0) return;
    CActionMovie* movie = Movie();
    if (movie != nullptr && m_moviePlaying != 0) {
        if (m_drawDelay == 0) {
            // The first frame after the start has no picture yet.
            m_drawDelay = 1;
        } else {
            CSprite sprite;
            sprite.SetPosition(kWvMovieX, kWvMovieY, kWvMoviePriority);
            sprite.SetSize(kWvMovieW, kWvMovieH);
            sprite.SetUv(0.0f, 0.0f, 1.0f, 1.0f);
            sprite.SetColor(0xFFFFFFFFu);
            // Update lowers m_alpha in phase 2, which fades the picture out. The clamp comes
            // before the cast because 256 would otherwise wrap to 0.
            sprite.SetAlpha(uint8_t(std::clamp(m_alpha, 0, 255)));
            sprite.SetTextureHandle(movie->GetMovieTexture());
            sprite.Draw();
        }
    }
    if (m_promptPanel != nullptr && g_pFont != nullptr) {
        m_promptPanel->SetupFontFromNode(kWvPromptNode, 0);
        g_pFont->Printf("%s", "<Action:Button_Cross@UI>");
    }
}
