/*
 * Runs a quiz match between two contestants as a chain of steps: loading, title, rounds of
 * questions with a result after each, the final result and the hand-back to the mission. A step
 * either returns, to be asked again on the next frame, or does its work and names its successor
 * through Steps.Go, often with a wait in frames. Update runs the current step first and then the
 * objects it works with; drawing has step chains of its own, which start once the title is ready.
 * Screens and sequences are created and deleted along the chain, and the destructor takes down
 * whatever is left.
 */
#include "src/minigame/15Quelbo/quelbo_app.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"
#include "engine/system/debug_output.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/cse/font.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/screen_effect_params.h"
#include "src/input_device_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/minigame/15Quelbo/quelbo_effect_def.h"
#include "src/minigame/15Quelbo/quelbo_main_title_2d.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_round_end_2d.h"
#include "src/minigame/15Quelbo/quelbo_seq_chicken.h"
#include "src/minigame/15Quelbo/quelbo_seq_hayaoshi.h"
#include "src/minigame/15Quelbo/quelbo_seq_junban_infla.h"
#include "src/minigame/15Quelbo/quelbo_seq_tatou.h"
#include "src/minigame/15Quelbo/quelbo_seq_tatou_stack.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/minigame/15Quelbo/quelbo_tennai_vs_round_2d.h"
#include "src/minigame/15Quelbo/quelbo_total_result_2d.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/achievements.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/scene/shadow_map.h"
#include "src/sixaxis_slot.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_mesh_render.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/string_tbl/text_tables.h"

namespace mng_quelbo {

CQuelboApp* g_pQuelboApp = nullptr;
// This pointer and the two below are filled by the steps; the app's destructor gives up the
// objects and sets the pointers back to null.
CQuelbo2D* g_pQuelbo2D = nullptr;
CQuelboCamera* g_pQuelboCamera = nullptr;
CFileEffectDef* g_pQuelboEffectDef = nullptr;

namespace {

constexpr float kBoothPosition[2][3] = {{-2.3f, 0.0f, 0.0f}, {2.3f, 0.0f, 0.0f}};
// Headings count 65536 to a full turn, so 8192 is 45 degrees; the second contestant mirrors the
// first.
constexpr int32_t kBoothHeading[2] = {8192, -8192};
constexpr float kLightDirection[2][3] = {{-0.876061f, -0.19509f, -0.440972f}, {0.876061f, -0.19509f, -0.440972f}};
constexpr float kFinalPosition[2][3] = {{-1.1f, 0.0f, 0.3f}, {1.1f, 0.0f, 0.3f}};
constexpr float kFinalTarget[2][3] = {{-0.6f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}};
constexpr int32_t kFinalHeading[2] = {5120, -5120};
// Indexed by model kind, then by reaction band; the four values are x, y, z and heading. Band 4 of
// the first kind turns by 10012, about 55 degrees. The entry for band 2 is not read, because a
// level score leaves both contestants where they stand.
constexpr float kReactionPlace[2][5][4] = {
    {{0, 0, 2, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}, {-0.6f, 0, 1.3f, -3640}, {-0.8f, -0.07f, 1.55f, 10012}},
    {{0, 0, 2, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}, {-0.6f, 0, 1.3f, 0}, {-0.75f, -0.07f, 2.15f, 16384}}};
// Indexed by reaction band, as are the cues below, so the order has to match ReactionBand.
constexpr int32_t kReactionMotion[5] = {57, 56, 47, 53, 54};
constexpr uint32_t kReactionCue[5] = {QuelboCue(607, 1), QuelboCue(607, 1), QuelboCue(607, 0), QuelboCue(607, 3),
                                      QuelboCue(607, 3)};
constexpr uint32_t kHeapInstance = 2;
constexpr uint32_t kHeapTemp = 12;
constexpr uint32_t kListenerRow = 7;
constexpr uint32_t kFadeWhite = 0xFFFFFFFFu;
constexpr uint32_t kFadeBlack = 0xFF000000u;
constexpr const char* kStageAreaFormat = "STID_MG_QUELBO_AR%03d";
constexpr int32_t kQuelboStageActionId = 7;
constexpr float kBoothSink = -0.1638f;
constexpr float kPi = 3.14159265358979f;

// The cast gives null when the action is absent or of another type, so each caller tests the
// result.
CActionStage* Stage() { return dynamic_cast<CActionStage*>(GetActionById(kQuelboStageActionId)); }

float FrameRate() {
    return g_pActionManager != nullptr && g_pActionManager->m_framesPerSecondF > 0.0f
               ? g_pActionManager->m_framesPerSecondF
               : 60.0f;
}

// Drops the fraction of the rate; the countdowns built on it stay whole numbers of frames.
int32_t IntFrameRate() { return int32_t(FrameRate()); }

uint8_t* QuizRecord() { return g_pSaveData != nullptr ? g_pSaveData->Section(kQuizRecordSection) : nullptr; }

// The caller owns the new sequence. Kinds 0 and 7 share a class and differ in its argument, and
// kind 1 draws its argument at random. A kind without a case gives null, which StepRoundQuestions
// reports and waits on.
CQuestionSequenceBase* NewSequence(EQUIZ_KIND kind) {
    switch (kind) {
    case 0: return new CQuestionSeqHayaoshi(0);
    case 7: return new CQuestionSeqHayaoshi(1);
    case 1: return new CQuestionSeqTatou(int32_t(QuelboRandom() & 1u));
    case 6: return new CQuestionSeqTatouStack;
    case 9: return new CQuestionSeqChicken;
    case 11: return new CQuestionSeqJunbanInfla;
    default: return nullptr;
    }
}

CActionPauseMan* PauseManager() { return dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId)); }
CActionSelectPause* SelectPause() { return dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)); }

// The reaction band of a lead: a big lead, a lead, level, behind, far behind.
int32_t ReactionBand(int32_t lead) {
    // The outer bands include their limits: a lead of 30 gives 0 and 29 gives 1, while -29 gives 3
    // and -30 gives 4.
    if (lead >= 30) return 0;
    if (lead > 0) return 1;
    if (lead == 0) return 2;
    if (lead > -30) return 3;
    return 4;
}

// The root screen's fade overlay covers the screen in a colour.
void OverlayCover(uint32_t colour, float seconds) {
    if (g_pQuelbo2D == nullptr || g_pQuelbo2D->Fade == nullptr) return;
    g_pQuelbo2D->Fade->Colour = colour;
    g_pQuelbo2D->Fade->FadeOut(seconds);
}

// The overlay clears in the colour it covered the screen with: a white cover fades from white.
void OverlayClear(float seconds) {
    if (g_pQuelbo2D == nullptr || g_pQuelbo2D->Fade == nullptr) return;
    g_pQuelbo2D->Fade->FadeIn(seconds);
}

}  // namespace

// Rounds down to whole frames. At 60 frames per second 0.55 seconds is 33 frames, three more than
// the 0.5-second fades it is paired with.
int32_t QuelboFrames(float seconds) { return int32_t(std::floor(FrameRate() * seconds)); }

// A two-player match passes 4 as the number of candidates and a single-player match 6.
CQuelboApp::CRandomQuizKind::CRandomQuizKind(bool twoPlayer) { Fill(kQuizKindCandidates, twoPlayer ? 4 : 6); }

// Reads the match's settings, draws the kinds of its rounds and changes the shared display state
// that the destructor later puts back. Contestants, screens and sound are left to the steps, which
// can wait for them to load.
CQuelboApp::CQuelboApp() {
    Protagonist = GetCurrentProtagonist();
    // The flag is read once here and kept in the member; the destructor clears the flag, so the
    // next match has to set it again.
    TwoPlayer = CScenarioState::TestNamedFlag(kTwoPlayerFlag, 1) != 0 ? 1 : 0;
    ExtraPack = IsExtraPackUnlocked() ? 1 : 0;
    IndexEntries = new SQuizIndexEntry[kQuizQuestionsPerRound];
    Questions = new CQuizQuestion[kQuizQuestionsPerRound];
    // Paired with PushClearRequest at the end of the destructor.
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    // A letterboxed display composes the quiz's cropped picture while the match lives.
    if (g_pRenderTarget != nullptr) g_pRenderTarget->m_quizView = 1;
    CShadowMap::SetMode(0);
    if (CActionStage* stage = Stage()) stage->SetFlag3(0);
    {
        CRandomQuizKind kinds(TwoPlayer != 0);
        for (SRoundRecord& round : Rounds) round.Kind = kinds.Draw();
    }
    BackdropParams = new ColorCorrectParams;
    if (TwoPlayer == 0) {
        // The first two draws add weak genres and the third is the strong one. Draws of 3, 7 and 5
        // make 3 and 7 weak and 5 strong; draws of 3, 3 and 3 leave one weak genre and no strong
        // one, since a genre is never both.
        for (int32_t d = 0; d < 3; ++d) {
            const uint32_t bit = GenreBit(int32_t(QuelboRandom() % 10u));
            if (d < 2) WeakGenres |= bit;
            else StrongGenres = (bit & WeakGenres) != 0 ? 0 : bit;
        }
    }
    if (TwoPlayer != 0) {
        if (CActionPauseMan* pause = PauseManager()) pause->SetUse2PController();
        if (CActionSelectPause* select = SelectPause()) select->SetUse2PController();
    }
    // The step chains call members of the app, so the owner is set before the first Go.
    Steps.owner = Draw3DSteps.owner = Draw2DSteps.owner = this;
    Steps.Go(&CQuelboApp::StepLoadEffects);
}

CQuelboApp::~CQuelboApp() {
    if (TwoPlayer != 0) {
        // Puts the pause screens back from the two-player controller set-up that the constructor
        // asked for.
        if (CActionPauseMan* pause = PauseManager()) pause->SetMode(1, 0);
        if (CActionSelectPause* select = SelectPause()) select->SetMode(1, 0);
    }
    CScenarioState::SetNamedFlag(kTwoPlayerFlag, 0);
    CScenarioState::SetNamedFlag(418, 0);
    CScenarioState::SetNamedFlag(419, 0);
    CScenarioState::SetNamedFlag(579, 1);
    CQuelboSoundLayer& sound = CQuelboSoundLayer::Get();
    // The music is stopped at once, with no fade, because its owner is going away; the sheets
    // follow.
    if (Bgm != kNoQuelboSound) sound.StopStream(Bgm, 0);
    for (uint32_t sheet : kQuizSheets) sound.ReleaseSheet(sheet);
    delete Sequence;
    // The effect was requested with BackdropParams, so it is stopped before they are deleted.
    StopBackdropEffect();
    delete BackdropParams;
    delete RoundScreen;
    delete[] IndexEntries;
    delete[] Questions;
    delete Loader;
    if (g_pQuelboCamera != nullptr) {
        if (CameraAdded != 0) {
            // The camera manager takes it off the registry and deletes it when it runs the request; a manager
            // that went first deleted it with its other cameras.
            if (g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(int32_t(CameraId), 0, 0);
        } else {
            // A camera that the manager never took is still ours: it leaves the active list before
            // the delete, so the list keeps no pointer to a dead object.
            if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(g_pQuelboCamera);
            delete g_pQuelboCamera;
        }
        g_pQuelboCamera = nullptr;
        CameraAdded = 0;
    }
    for (int32_t i = 0; i < 2; ++i) {
        // An input slot that went first already deleted its listener and cleared the member.
        COwnedSIXAXISListener::Release(&Pads[i]);
        // The players were built on the models inside Contestants, so they are deleted before that
        // set.
        delete Players[i];
    }
    delete Contestants;
    delete TotalResultScreen;
    delete RoundEndScreen;
    delete TitleScreen;
    delete g_pQuelbo2D;
    g_pQuelbo2D = nullptr;
    delete g_pQuelboEffectDef;
    g_pQuelboEffectDef = nullptr;
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(-1);
    CShadowMap::SetMode(1);
    if (g_pRenderTarget != nullptr) g_pRenderTarget->m_quizView = 0;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}

void CQuelboApp::StartBackdropEffect() {
    // Ends an earlier request first, as BackdropEffect can remember only one handle.
    StopBackdropEffect();
    CScreenEffectManager* effects = GetScreenEffectManager();
    if (effects == nullptr || BackdropParams == nullptr) return;
    auto* words = reinterpret_cast<uint32_t*>(BackdropParams);
    words[0] = 4;
    const float darken = -0.7f;
    // The parameters are written as raw 32-bit words; copying the bytes puts the float's bit
    // pattern in place without a conversion to an integer.
    std::memcpy(&words[3], &darken, sizeof darken);
    BackdropEffect = effects->Request(0, ScreenEffectTiming{}, BackdropParams, 0.0f, 30.0f);
}

void CQuelboApp::StopBackdropEffect() {
    // -1 means that no request is running, which lets several steps and the destructor call this
    // freely.
    if (BackdropEffect == -1) return;
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->StopRequest(0, BackdropEffect);
    BackdropEffect = -1;
}

bool CQuelboApp::Have(const void* object, uint32_t bit, const char* what) {
    if (object != nullptr) return true;
    // Each awaited object has a bit of its own, so a step that asks again every frame prints one
    // line for each object instead of one per frame. A new caller needs a bit that no other object
    // uses.
    if ((MissingReported & bit) == 0) {
        MissingReported |= bit;
        vqd::debug_print("quiz: %s is missing; the match waits\n", what);
    }
    return false;
}

// ---- per frame

bool CQuelboApp::WorldComplete() {
    // The first three steps are still creating these objects and therefore run without the test.
    // With no current step there is nothing to hold back either.
    if (Steps.current == nullptr || Steps.current == &CQuelboApp::StepLoadEffects ||
        Steps.current == &CQuelboApp::StepLoadSounds || Steps.current == &CQuelboApp::StepCreateWorld)
        return true;
    // The chain stops at the first missing object, so only that one is reported until it exists.
    return Have(Players[0], 256u, "contestant 0") && Have(Players[1], 512u, "contestant 1") &&
           Have(g_pQuelbo2D, 4u, "the root screen") && Have(RoundEndScreen, 8u, "the round-end mark") &&
           Have(g_pQuelboCamera, 1024u, "the camera");
}

void CQuelboApp::Update() {
    // Once the world is made, a step never runs without the objects every step relies on.
    if (WorldComplete()) Steps.Run();
    // These updates follow the step, so objects that a step has just created or started are
    // updated in the same frame.
    if (Loader != nullptr) Loader->Update();
    for (CPlayerBase* player : Players)
        if (player != nullptr) player->Update();
    if (Sequence != nullptr) Sequence->Update();
    if (g_pQuelbo2D != nullptr) g_pQuelbo2D->Update();
    if (RoundScreen != nullptr) RoundScreen->Update();
    if (TotalResultScreen != nullptr) TotalResultScreen->Update();
    AdvanceSlide();
}

void CQuelboApp::AdvanceSlide() {
    // Nothing moves until StepFinalResultOpen sets Sliding, and the work ends when Slide reaches
    // 0.
    if (Ready == 0 || Sliding == 0 || Slide <= 0.0f) return;
    const float frameTime = 1.0f / FrameRate();
    // Slide falls from 1 to 0, and one call per frame takes two seconds for it: 1/120 a call at 60
    // frames per second.
    Slide -= frameTime / 2.0f;
    if (Slide < 0.0f) Slide = 0.0f;
    if (Slide > 1.0f) Slide = 1.0f;
    for (int32_t i = 0; i < 2; ++i) {
        if (Players[i] == nullptr) continue;
        float p[3];
        // Squaring Slide makes the movement fast at first and slow at the end. For contestant 0, x
        // starts at -1.1, is -0.6 - 0.5 * 0.25 = -0.725 at Slide 0.5 and ends at -0.6.
        for (int32_t a = 0; a < 3; ++a)
            p[a] = kFinalTarget[i][a] + (kFinalPosition[i][a] - kFinalTarget[i][a]) * Slide * Slide;
        Players[i]->SetPosition(p);
    }
}

void CQuelboApp::Draw3D() { Draw3DSteps.Run(); }

void CQuelboApp::Draw2D() {
    Draw2DSteps.Run();
    // The sequence is drawn after the root screen, and so on top of it where the two overlap.
    if (Sequence != nullptr) Sequence->Draw();
}

void CQuelboApp::DrawBooths() {
    // BoothMesh can stay null when the stage has no matching mesh; the match then runs without
    // booths.
    if (Ready == 0 || BoothMesh == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        // The booths take no shadow: the contestants standing in them would darken their own booth.
        const StageShadowReceiveScope noShadow(0);
        // They are drawn in the characters' light state, as the contestants are, and the pass's own comes back.
        const StageLightTypeScope charaState(true);
        // Each booth is lit like its contestant: the first directional light takes that contestant's direction.
        if (CActLightManager* lights = GetLightManager()) {
            // The direction is set inside the loop because the two booths are lit from mirrored
            // sides.
            lights->SetDirLightDir(0, 0, kLightDirection[i]);
            lights->BindCharaDirLight();
        }
        // Turns the heading into radians: 8192 gives pi / 4, and the matrix below is a rotation
        // about the vertical axis with the translation in its last row.
        const float a = float(kBoothHeading[i]) * (2.0f * kPi / 65536.0f);
        const float c = std::cos(a), s = std::sin(a);
        float world[4][4] = {{c, 0.0f, -s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {s, 0.0f, c, 0.0f}, {0, 0, 0, 1.0f}};
        // Shifts the booth along its own turned z axis. For booth 0, at 45 degrees, -0.1638 *
        // 0.7071 is about -0.116 on both x and z, which puts it near (-2.416, 0, -0.116); booth 1
        // lands mirrored at x 2.416.
        for (int32_t k = 0; k < 3; ++k) world[3][k] = kBoothPosition[i][k] + kBoothSink * world[2][k];
        StagePartsSetWorldMatrix(world);
        const StagePartsNodePaletteScope nodes(BoothMesh, world);
        BoothMesh->DrawOpaqueQueueTranslucent();
        ++BoothDraws;
    }
}

void CQuelboApp::DrawScreens() {
    if (g_pQuelbo2D != nullptr) g_pQuelbo2D->Draw();
}

// ---- services of the match

int32_t CQuelboApp::ScoreOf(int32_t i) const { return Players[i & 1] != nullptr ? Players[i & 1]->Score() : 0; }

// Starts from the genre and difficulty and then follows the score. A strong genre starts at 3;
// otherwise a difficulty below 4 gives 2, or 0 for a weak genre, and a higher one gives 1, or -1.
int32_t CQuelboApp::GetCpuLevel(int32_t genre, int32_t difficulty) const {
    const uint32_t m = GenreBit(genre);
    int32_t level;
    if ((StrongGenres & m) != 0) level = 3;
    else if (difficulty < 4) level = (WeakGenres & m) != 0 ? 0 : 2;
    else level = (WeakGenres & m) != 0 ? -1 : 1;
    // The lead is contestant 0's, so the level drops when that contestant is 15 or more behind and
    // rises when 15 or more ahead. A weak genre at difficulty 5 with a lead of -20 gives -2, and a
    // strong one with a lead of 20 gives 4.
    const int32_t lead = ScoreOf(0) - ScoreOf(1);
    if (lead <= -15) --level;
    else if (lead >= 15) ++level;
    // Going through int8_t keeps negative levels intact: -2 masks to 254 and comes back as -2.
    return int32_t(int8_t(level & 0xFF));
}

bool CQuelboApp::IsExtraPackUnlocked() {
    return IsTrophyAchieved(kExtraPackTrophy) != 0 && CSystemData::HasClearMarks(g_pSystemData);
}

bool CQuelboApp::IsBgmPlaying() const { return CQuelboSoundLayer::Get().IsStreamPlaying(Bgm); }
void CQuelboApp::RestoreBgmVolume() { CQuelboSoundLayer::Get().SetStreamVolume(Bgm, 100, 0); }
// The time is given in seconds and turned into the frame count that the sound layer takes.
void CQuelboApp::StopBgm(float seconds) { CQuelboSoundLayer::Get().StopStream(Bgm, QuelboFrames(seconds)); }

// Starting is not the same as playing: the steps poll IsBgmPlaying afterwards and then restore the
// volume, so that the picture opens together with the music.
void CQuelboApp::PlayBgm(const char* path) {
    CQuelboSoundLayer& sound = CQuelboSoundLayer::Get();
    if (Bgm != kNoQuelboSound && sound.IsStreamPlaying(Bgm)) sound.StopStream(Bgm, 0);
    Bgm = sound.PlayStream(path);
}

void CQuelboApp::PlayCue(uint32_t cue) { CQuelboSoundLayer::Get().PlayCue(cue); }

PadButtonState* CQuelboApp::GetPadState(int32_t i) {
    CSIXAXISListener* pad = Pads[i & 1];
    return pad != nullptr ? pad->GetInputState() : nullptr;
}

bool CQuelboApp::PadDecides(int32_t i) const { return ListenerButton(Pads[i & 1], ConfirmButtonIndex) != 0; }

// The second pad counts only in a two-player match; against the computer its presses are ignored.
bool CQuelboApp::WaitingPadDecides() const { return PadDecides(0) || (TwoPlayer != 0 && PadDecides(1)); }


void CQuelboApp::SetPadPause(int32_t i, int32_t value) {
    // A single-player match leaves the pause screens' player settings alone, as the constructor
    // did not switch them over.
    if (TwoPlayer == 0) return;
    if (CActionPauseMan* pause = PauseManager()) pause->SetPlayerOn(i, value);
    if (CActionSelectPause* select = SelectPause()) select->SetPlayerOn(i, value);
}

void CQuelboApp::SetPadsPause(int32_t value) {
    SetPadPause(0, value);
    SetPadPause(1, value);
}

// Puts both contestants back at their booths and makes them active. StepRoundStart relies on this,
// since a round result may have moved one contestant and switched off the other.
void CQuelboApp::PlaceAtBooths() {
    for (int32_t i = 0; i < 2; ++i) {
        CPlayerBase* p = Players[i];
        if (p == nullptr) continue;
        p->SetPosition(kBoothPosition[i]);
        p->SetHeading(kBoothHeading[i]);
        p->SetLightDirection(kLightDirection[i]);
        p->SetActive(true);
    }
}

void CQuelboApp::CreateLoader() {
    // StepTitle can call this without checking; the loader is made once and serves all rounds of
    // the match.
    if (Loader != nullptr) return;
    const int32_t kinds[3] = {Rounds[0].Kind, Rounds[1].Kind, Rounds[2].Kind};
    Loader = new CQuizLoader(ExtraPack != 0 ? kLoaderMixed : 0, kinds);
}

void CQuelboApp::ChooseStageArea() {
    // One random number decides both the member and the flags. If it is odd, StageArea is 1, the
    // flag ending in 000 is cleared and the one ending in 001 is set.
    const uint32_t r = QuelboRandom();
    StageArea = int32_t(r & 1u);
    for (int32_t i = 0; i < 2; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, kStageAreaFormat, i);
        char sjis[256];
        const char* lookup = name;
        // The name is looked up in Shift-JIS; if it cannot be converted, the unconverted name is
        // used.
        if (IsValidUtf8(name) && vqd::utf8_to_sjis(sjis, int(sizeof sjis), name) >= 0) lookup = sjis;
        int32_t group = 0, bit = 0;
        // Both flags are written, not only the chosen one, so a choice left from an earlier match
        // does not stay set.
        if (CScenarioState::FindGroupByName(lookup, &group, &bit))
            CScenarioState::SetFlag(group, bit, int32_t(r & 1u) == i ? 1 : 0);
    }
}

void CQuelboApp::FillNamePlates() {
    static const char* const kArea = "東京都";
    static const char* const kVenues[2] = {"新宿店", "池袋店"};
    int32_t ranks[2] = {0, 0};
    if (TwoPlayer == 0) {
        // Starts at 255, so a record with fewer wins in some counter always replaces it.
        int32_t smallest = 255;
        const uint8_t* record = QuizRecord();
        for (int32_t c = 0; c < 6; ++c) {
            const int32_t wins = GetQuizWins(record, c);
            if (wins < smallest) smallest = wins;
        }
        // The rank rises by one for every five wins in the weakest of the six counters: counts of
        // 12, 30, 15, 20, 14 and 18 give 12 / 5 = 2.
        ranks[0] = smallest / 5;
        // The opponent's rank is within one of the player's: a rank of 2 gives 1, 2 or 3. At rank
        // 0 the draw can give -1, which the next line raises to 0.
        int32_t other = int32_t(QuelboRandom() % 3u) - 1 + smallest / 5;
        ranks[1] = other < 0 ? 0 : (other > 255 ? 255 : other);
    }
    const bool swapped = CScenarioState::TestNamedFlag(kVenueFlag, 1) != 0;
    for (int32_t i = 0; i < 2; ++i) {
        g_pQuelbo2D->SetNamePlateRank(i, ranks[i]);
        g_pQuelbo2D->SetNamePlateArea(i, kArea);
        // Without the flag contestant 0 gets the first venue and contestant 1 the second; with it
        // they trade places.
        g_pQuelbo2D->SetNamePlateVenue(i, kVenues[(i == 0) == swapped ? 1 : 0]);
    }
}

// ---- the match flow

void CQuelboApp::StepLoadEffects() {
    if (g_pQuelboEffectDef == nullptr) g_pQuelboEffectDef = new CFileEffectDef(kQuelboEffectDefPath, kHeapTemp);
    Steps.Go(&CQuelboApp::StepLoadSounds);
}

void CQuelboApp::StepLoadSounds() {
    // Returns without a successor until the definition is loaded, so this step is asked again each
    // frame.
    if (!Have(g_pQuelboEffectDef, 1u, "the effect definition") || !g_pQuelboEffectDef->IsLoaded()) return;
    if (Contestants == nullptr) Contestants = new CContestantSet;
    for (uint32_t sheet : kQuizSheets) CQuelboSoundLayer::Get().LoadSheet(sheet);
    Steps.Go(&CQuelboApp::StepCreateWorld);
}

void CQuelboApp::StepCreateWorld() {
    if (!Have(Contestants, 2u, "the contestant set")) return;
    // The contestant set is updated here because Update does not do it, and it cannot become ready
    // otherwise while this step waits.
    Contestants->Update();
    if (!Contestants->IsReady()) return;
    for (uint32_t sheet : kQuizSheets)
        if (!CQuelboSoundLayer::Get().IsSheetAvailable(sheet)) return;
    for (int32_t i = 0; i < 2; ++i)
        if (Players[i] == nullptr) Players[i] = new CPlayerBase(&Contestants->Models[i]);
    // The placement comes before the camera and the screens are made, so the contestants already
    // stand in place when the first picture appears.
    PlaceAtBooths();
    if (TwoPlayer != 0) {
        Players[0]->SetName("プレイヤー１");
        Players[1]->SetName("プレイヤー２");
    } else {
        // Masking with 3 keeps the protagonist's number inside a table of four names.
        Players[0]->SetName(ProtagonistNameTexts[Protagonist & 3]);
        Players[1]->SetName("たいせんしゃ");
    }
    ChooseStageArea();
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(2);
    for (int32_t i = 0; i < 2; ++i) {
        // Owned listeners: an input slot that goes before the match clears the member instead of leaving it.
        COwnedSIXAXISListener::Attach(&Pads[i], uint32_t(i), kListenerRow);
        // The listener keeps the name's pointer: the names live as long as the program.
        static const char* const kPadNames[2] = {"QUELBO 1P", "QUELBO 2P"};
        if (Pads[i] != nullptr) Pads[i]->m_name = kPadNames[i];
    }
    if (g_pQuelbo2D == nullptr) g_pQuelbo2D = new CQuelbo2D;
    if (RoundEndScreen == nullptr) RoundEndScreen = new CStoreFightingRoundEnd2D;
    if (g_pQuelboCamera == nullptr) CreateCamera();
    Steps.Go(&CQuelboApp::StepWaitScreens);
}

// The camera under the instance category, named, on the entity manager's active list, registered with the
// camera manager and switched to at once.
void CQuelboApp::CreateCamera() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    try {
        g_pQuelboCamera = new CQuelboCamera;
    } catch (const std::bad_alloc&) {
        g_pQuelboCamera = nullptr;
    }
    vqd::heap_pop_category();
    if (g_pQuelboCamera == nullptr) return;
    ++g_EntityChangeCounter;
    g_pQuelboCamera->SetNameAndRegister("CQuelboCamera");
    if (g_pEntityManager != nullptr) g_pEntityManager->PushActive(g_pQuelboCamera);
    if (g_pActionCameraManager == nullptr) return;
    const uint32_t id = g_pActionCameraManager->AddCamera(g_pQuelboCamera);
    // CameraAdded stays 0 when the manager refuses the camera, and the destructor then deletes it
    // itself.
    if (id == kCameraIdFailure) return;
    CameraId = id;
    CameraAdded = 1;
    g_pActionCameraManager->RequestSwitch(int32_t(id), 1, 0);
}

void CQuelboApp::StepWaitScreens() {
    if (!Have(g_pQuelbo2D, 4u, "the root screen") || !Have(RoundEndScreen, 8u, "the round-end mark")) return;
    // Without the 2-D toolkit there is no font page to wait for.
    if (g_pFont != nullptr && g_pFont->IsPageSetLoaded(0) == 0) return;
    // The booths are stage meshes: every area must be in before the title offers the match.
    if (CActionStage* stage = Stage(); stage != nullptr && stage->AreAllAreasReady() == 0) return;
    if (!g_pQuelbo2D->IsReady() || !RoundEndScreen->IsReady()) return;
    // FillNamePlates uses the root screen without a test, so it comes after the readiness checks.
    FillNamePlates();
    if (TitleScreen == nullptr) TitleScreen = new CMainTitle2D;
    PlayBgm(kTitleBgm);
    Steps.Go(&CQuelboApp::StepWaitTitle);
}

void CQuelboApp::StepWaitTitle() {
    // Waiting for the music as well makes the title open with sound.
    if (!Have(TitleScreen, 16u, "the title screen") || !TitleScreen->IsReady() || !IsBgmPlaying()) return;
    // The booth model is the stage mesh that carries the id of the stage's current place.
    if (CActionStage* stage = Stage())
        BoothMesh = FindStageMeshById(stage, uint16_t(stage->GetAreaId()), stage->streaming.currentArea);
    g_pQuelbo2D->Timer->CreateItems(kQuizQuestionsPerRound);
    Kind = 0;
    // Ready is set once the booth search is done, and DrawBooths and AdvanceSlide do nothing
    // before it.
    Ready = 1;
    Draw3DSteps.Go(&CQuelboApp::DrawBooths);
    Draw2DSteps.Go(&CQuelboApp::DrawScreens);
    Steps.Go(&CQuelboApp::StepTitle);
}

void CQuelboApp::StepTitle() {
    CreateLoader();
    TitleScreen->Open();
    RestoreBgmVolume();
    // These 60 frames start to count in StepTitleWait, after the wait passed to Go below.
    Countdown = 60;
    SetPadsPause(1);
    Steps.Go(&CQuelboApp::StepTitleWait, QuelboFrames(2.3333333f));
}

void CQuelboApp::StepTitleWait() {
    // The test for a positive value makes the cue play once, when the count reaches 0; a pad that
    // decides earlier leaves the title before it is heard.
    if (Countdown > 0 && --Countdown == 0) PlayCue(QuelboCue(858, 47));
    if (!WaitingPadDecides()) return;
    OverlayCover(kFadeWhite, 0.5f);
    PlayCue(QuelboCue(858, 52));
    StopBgm(0.5f);
    // The wait is 0.6 seconds for a fade of 0.5, so the title is deleted behind a fully white
    // screen.
    Steps.Go(&CQuelboApp::StepTitleClose, QuelboFrames(0.6f));
}

void CQuelboApp::StepTitleClose() {
    delete TitleScreen;
    TitleScreen = nullptr;
    Steps.Go(&CQuelboApp::StepRoundStart);
}

// Sets up one round and is entered again for each further one. The old scores and reached marks
// have to go here, because StepQuestionWait would otherwise end the new round after its first
// question.
void CQuelboApp::StepRoundStart() {
    Kind = Rounds[Round].Kind;
    Target = kQuizTarget;
    delete RoundScreen;
    const int32_t kinds[kQuizRounds] = {Rounds[0].Kind, Rounds[1].Kind, Rounds[2].Kind};
    RoundScreen = new CQuizTennaiVsRound2D(kinds);
    PlayBgm(kRoundBgm);
    PlaceAtBooths();
    for (int32_t i = 0; i < 2; ++i) {
        // The last round result faded the contestants to 0, so they are made fully visible again.
        Players[i]->SetFade(1.0f);
        Players[i]->PlayMotion(42, 0, 1, 0);
        ClearScoreRecord(Players[i]->Record);
        Reached[i] = 0;
    }
    SetPadsPause(1);
    g_pQuelboCamera->ShotRoundStart();
    QuestionNo = 0;
    Steps.Go(&CQuelboApp::StepRoundSequence);
}

void CQuelboApp::StepRoundSequence() {
    if (!Have(RoundScreen, 32u, "the round screen") || !RoundScreen->IsReady()) return;
    delete Sequence;
    // Created before the intro is shown, so that its loading is hidden behind the covered screen.
    Sequence = NewSequence(Kind);
    Steps.Go(&CQuelboApp::StepRoundQuestions);
}

void CQuelboApp::StepRoundQuestions() {
    if (!Have(Sequence, 64u, "the question sequence") || !Have(Loader, 128u, "the question loader")) return;
    if (!Sequence->IsReady() || !Loader->IsReady(Round)) return;
    // All questions of the round are drawn in advance, which lets the timer show the genre of each
    // one from the start.
    for (int32_t n = 0; n < kQuizQuestionsPerRound; ++n) {
        Loader->DrawQuestion(&IndexEntries[n], &Questions[n], Round);
        g_pQuelbo2D->Timer->SetItemIcon(n, 2, IndexEntries[n].Genre);
    }
    Steps.Go(&CQuelboApp::StepRoundIntro);
}

void CQuelboApp::StepRoundIntro() {
    // The white cover from the title, or the black one from the last result, stays up until the
    // music is heard.
    if (!IsBgmPlaying()) return;
    RestoreBgmVolume();
    OverlayClear(0.1f);
    RoundScreen->SetRound(Round);
    for (int32_t r = 0; r < kQuizRounds; ++r) {
        RoundScreen->SetRoundOutcome(r, Rounds[r].Result);
        // The scores are stored by contestant first and round second, while the screen takes the
        // round first.
        for (int32_t i = 0; i < 2; ++i) RoundScreen->SetRoundScore(r, i, RoundScores[i][r]);
    }
    RoundScreen->SetTarget(Target);
    RoundScreen->Start();
    Steps.Go(&CQuelboApp::StepRoundIntroWait);
}

void CQuelboApp::StepRoundIntroWait() {
    // The loader is asked again because the drawn questions may still be loading after the intro
    // has ended.
    if (!Loader->IsReady(Round) || !RoundScreen->IsFinished()) return;
    OverlayCover(kFadeWhite, 0.5f);
    StopBgm(0.5f);
    Steps.Go(&CQuelboApp::StepRoundIntroClose, QuelboFrames(0.55f));
}

void CQuelboApp::StepRoundIntroClose() {
    delete RoundScreen;
    RoundScreen = nullptr;
    Steps.Go(&CQuelboApp::StepQuestionsBgm);
}

void CQuelboApp::StepQuestionsBgm() {
    PlayBgm(kQuestionBgm);
    StopBackdropEffect();
    SetPadsPause(1);
    Steps.Go(&CQuelboApp::StepQuestionsOpen);
}

void CQuelboApp::StepQuestionsOpen() {
    // The screen stays covered until the question music plays, and the frame, plates and gauge are
    // opened in the same step in which the overlay starts to clear.
    if (!IsBgmPlaying()) return;
    OverlayClear(0.5f);
    g_pQuelbo2D->Common->OpenFrame(1);
    g_pQuelbo2D->OpenNamePlates();
    g_pQuelbo2D->PlaceNamePlates(0.0f, 0.0f);
    g_pQuelbo2D->QuizResult->EnterScoreCounters();
    // The counters take the current scores, which StepRoundStart has cleared for this round.
    for (int32_t i = 0; i < 2; ++i) g_pQuelbo2D->QuizResult->SetScore(i, ScoreOf(i));
    g_pQuelbo2D->Common->OpenGauge();
    g_pQuelbo2D->Common->SetGauge(1.0f, 1.0f);
    g_pQuelbo2D->Common->SetGaugeTime(0.0f);
    g_pQuelbo2D->Timer->SetCountdownHidden(true);
    g_pQuelbo2D->Timer->Open();
    // Round counts from 0 and the display from 1.
    g_pQuelbo2D->Timer->SetRound(Round + 1);
    g_pQuelbo2D->Timer->SetTime(90);
    g_pQuelbo2D->Timer->Open();
    TimerRunning = 0;
    // TimeLeft is set to the same 90 that the timer shows, and the countdown stays stopped until
    // something sets TimerRunning.
    TimeLeft = 90.0f;
    g_pQuelboCamera->ShotQuestionPhase();
    for (CPlayerBase* p : Players) p->PlayMotion(42, 0, 1, 0);
    RestoreBgmVolume();
    Steps.Go(&CQuelboApp::StepAnnounceTarget, QuelboFrames(0.5f));
}

void CQuelboApp::StepAnnounceTarget() {
    // The cues run downwards as the target rises: 10 is cue 31, 50 is cue 27 and 100 is cue 22. A
    // target that is not a multiple of ten in this range is shown without a voice.
    if (Target % 10 == 0 && Target >= 10 && Target <= 100) PlayCue(QuelboCue(862, uint32_t(32 - Target / 10)));
    g_pQuelbo2D->QuizResult->SetTarget(Target);
    g_pQuelbo2D->QuizResult->ShowTarget(1);
    Steps.Go(&CQuelboApp::StepFight, QuelboFrames(2.0f));
}

void CQuelboApp::StepFight() {
    g_pQuelbo2D->QuizResult->ShowTarget(0);
    g_pQuelbo2D->ShowFight();
    Steps.Go(&CQuelboApp::StepFightHandOn, QuelboFrames(1.3333334f));
}

// The fight banner holds two frames more, one for each of these, before the first question comes.
void CQuelboApp::StepFightHandOn() { Steps.Go(&CQuelboApp::StepFightHandOnLast); }
void CQuelboApp::StepFightHandOnLast() { Steps.Go(&CQuelboApp::StepNextQuestion); }

void CQuelboApp::StepNextQuestion() {
    for (int32_t i = 0; i < 2; ++i) {
        Players[i]->ClearMaskShown();
        // PointsRight still has its value from the previous question here, as StepQuestionShow
        // resets it later. With a target of 50 and 10 points, the mark appears from a score of 40.
        if (ScoreOf(i) + PointsRight >= Target) g_pQuelbo2D->QuizResult->ShowReachIndicator(i, 1);
    }
    SetPadsPause(1);
    Sequence->Clear();
    Sequence->SetQuestion(&IndexEntries[QuestionNo], &Questions[QuestionNo]);
    // From here on QuestionNo is the count of questions asked, one more than the index of the
    // current one.
    ++QuestionNo;
    Steps.Go(&CQuelboApp::StepQuestionShow);
}

void CQuelboApp::StepQuestionShow() {
    // The last question is shown as -1 instead of its number, since the count then equals the
    // round's total.
    g_pQuelbo2D->Common->ShowQuestionNumber(QuestionNo < kQuizQuestionsPerRound ? QuestionNo : -1);
    g_pQuelbo2D->Timer->AdvanceItems();
    g_pQuelboCamera->ShotQuestion(QuestionNo > 1 ? 1 : 0);
    PointsRight = 10;
    PointsWrong = -10;
    // Keeps the score from before the question, while nothing has been added or taken for it yet.
    for (CPlayerBase* p : Players) KeepPreviousScore(p->Record);
    const int32_t d = ScoreOf(0) - ScoreOf(1);
    // Each contestant gets the difference from its own side: at 30 to 20 the first takes 10 and
    // the second -10.
    Players[0]->PlayStance(d);
    Players[1]->PlayStance(-d);
    Steps.Go(&CQuelboApp::StepQuestionBegin, QuelboFrames(1.0f));
}

void CQuelboApp::StepQuestionBegin() {
    Sequence->Begin();
    Steps.Go(&CQuelboApp::StepQuestionWait);
}

void CQuelboApp::StepQuestionWait() {
    // The sequence sets the pace; this step only waits for it to finish and then judges the
    // scores.
    if (!Sequence->Finished) return;
    const int32_t s0 = int16_t(ScoreOf(0)), s1 = int16_t(ScoreOf(1));
    Reached[0] = s0 >= Target ? 1 : 0;
    Reached[1] = s1 >= Target ? 1 : 0;
    // The round goes on when neither has the target, or when both have it with equal scores. With
    // a target of 50, 50 to 50 continues and 60 to 50 ends it. Running out of questions ends it in
    // either case.
    const bool undecided = (Reached[0] == 0 && Reached[1] == 0) || (Reached[0] != 0 && Reached[1] != 0 && s0 == s1);
    if (undecided && QuestionNo < kQuizQuestionsPerRound) Steps.Go(&CQuelboApp::StepNextQuestion);
    else Steps.Go(&CQuelboApp::StepRoundOver);
}

void CQuelboApp::StepRoundOver() {
    // The target is shown only if exactly one contestant has reached it; otherwise the mark gets
    // 0.
    RoundEndScreen->Show(Reached[0] + Reached[1] == 1 ? Target : 0);
    PlayCue(QuelboCue(858, 24));
    StopBgm(0.0f);
    Steps.Go(&CQuelboApp::StepRoundEndClose, QuelboFrames(1.6666666f));
}

void CQuelboApp::StepRoundEndClose() {
    RoundEndScreen->Hide();
    g_pQuelbo2D->Timer->Close();
    g_pQuelbo2D->Common->OpenFrame(0);
    g_pQuelbo2D->CloseNamePlates();
    g_pQuelbo2D->QuizResult->LeaveScoreCounters();
    g_pQuelbo2D->Common->ShutGauge();
    SetPadsPause(1);
    Steps.Go(&CQuelboApp::StepRoundResult, QuelboFrames(0.5f));
}

// Closes the books on a round: stores the scores, counts the win, fills the result plates and
// stages the reaction. All of it is seen from one contestant, the focus, which is contestant 0
// against the computer and the winner between two players.
void CQuelboApp::StepRoundResult() {
    const int32_t s0 = int16_t(ScoreOf(0)), s1 = int16_t(ScoreOf(1));
    const int32_t r = Round;
    for (CPlayerBase* p : Players) p->ClearMaskShown();
    RoundScores[0][r] = s0;
    RoundScores[1][r] = s1;
    int32_t focus = 0;
    if (s0 == s1) {
        Rounds[r].Result = kResultDraw;
        // In a drawn round between two players the focus goes to the one with fewer round wins: at
        // 1 to 0 that is contestant 1. With equal wins it stays on contestant 0.
        if (TwoPlayer != 0 && Wins[0] != Wins[1]) focus = Wins[0] > Wins[1] ? 1 : 0;
    } else {
        const int32_t winner = s0 > s1 ? 0 : 1;
        ++Wins[winner];
        Rounds[r].Result = winner;
        focus = TwoPlayer != 0 ? winner : 0;
    }
    const int32_t other = OtherPlayer(focus);
    g_pQuelbo2D->Result->SetHeader(r + 4);
    g_pQuelbo2D->Result->SetScores(s0, s1);
    g_pQuelbo2D->Result->SetRoundWins(Wins[0], Wins[1], kQuizRounds);
    // Against the computer the focus may have lost, so the highlight is worked out from the scores
    // and not taken for granted.
    g_pQuelbo2D->Result->SetHighlight(int16_t(ScoreOf(focus)) > int16_t(ScoreOf(other)) ? 1 : 0);
    // The result plates' three figures of the round's kind.
    const uint8_t* b0 = Players[0]->Record.stats;
    const uint8_t* b1 = Players[1]->Record.stats;
    const float frameSeconds = 1.0f / FrameRate();
    // Each kind keeps different figures in the same stats bytes, so the row labels and the way the
    // bytes are read must be changed together. Kinds 0 and 7 use the default.
    switch (Kind) {
    case 1:
        g_pQuelbo2D->Result->SetRow(0, 6, b0[2], b1[2]);
        g_pQuelbo2D->Result->SetRow(1, 7, CountViewCounter(b0, 0), CountViewCounter(b1, 0));
        g_pQuelbo2D->Result->SetRow(2, 8, b0[3], b1[3]);
        break;
    case 6:
        g_pQuelbo2D->Result->SetRow(0, 9, RateOfFirst(b0), RateOfFirst(b1));
        g_pQuelbo2D->Result->SetRow(1, 10, RateOfThird(b0), RateOfThird(b1));
        g_pQuelbo2D->Result->SetRow(2, 11, CountViewCounter(b0, 1), CountViewCounter(b1, 1));
        break;
    case 9:
        g_pQuelbo2D->Result->SetRow(0, 3, b0[0], b1[0]);
        g_pQuelbo2D->Result->SetRow(1, 4, b0[1], b1[1]);
        g_pQuelbo2D->Result->SetRow(2, 5, AveragePercent(b0), AveragePercent(b1));
        break;
    case 11:
        g_pQuelbo2D->Result->SetRow(0, 0, b0[0], b1[0]);
        g_pQuelbo2D->Result->SetRow(1, 1, b0[1], b1[1]);
        g_pQuelbo2D->Result->SetRow(2, 12, b0[2], b1[2]);
        break;
    default:
        g_pQuelbo2D->Result->SetRow(0, 0, b0[0], b1[0]);
        g_pQuelbo2D->Result->SetRow(1, 1, b0[1], b1[1]);
        g_pQuelbo2D->Result->SetRow(2, 2, AverageHundredths(b0, frameSeconds), AverageHundredths(b1, frameSeconds));
        break;
    }
    if (s0 == s1) g_pQuelbo2D->Result->ShowBanner(kBannerDraw);
    else if (TwoPlayer == 0 && s1 > s0) g_pQuelbo2D->Result->ShowBanner(kBannerLost);
    else g_pQuelbo2D->Result->ShowBanner(kBannerWon);
    g_pQuelbo2D->Result->Show(true);
    // Between two players the focus is ahead or level, so bands 3 and 4 come up only against the
    // computer. A loss of 20 to 50 gives -30 and band 4.
    const int32_t band = ReactionBand(ScoreOf(focus) - ScoreOf(other));
    CPlayerBase* f = Players[focus];
    // On a level score both stay at their booths and play the same motion; otherwise the focus is
    // moved alone before the camera and the other contestant is switched off.
    if (band == 2) {
        Players[other]->PlayMotion(47, 0, 1, 0);
    } else {
        const float* place = kReactionPlace[f->ModelKind() & 1][band];
        f->SetPlacement(place, int32_t(place[3]));
        Players[other]->SetActive(false);
    }
    f->PlayMotion(kReactionMotion[band], 0, 1, 0);
    f->PlayRoundReaction(band);
    PlayCue(kReactionCue[band]);
    g_pQuelboCamera->ShotRoundResult(focus, f->ModelKind() & 1, band);
    if (TwoPlayer == 0) {
        SetStoryFlagWithGroup(kRoundPlayedFlag);
        // Only wins over the computer are counted, by kind; FillNamePlates builds the rank from
        // these counters.
        if (s0 > s1) CountQuizWin(QuizRecord(), Kind);
    } else {
        SetMinigameCompletionBit(kTwoPlayerRoundFlag);
    }
    Steps.Go(&CQuelboApp::StepRoundResultEffect, QuelboFrames(3.5f));
}

void CQuelboApp::StepRoundResultEffect() {
    // A fixed 30 frames, the same number that StepRoundResultFade divides by; the two have to
    // change together.
    Countdown = 30;
    StartBackdropEffect();
    Steps.Go(&CQuelboApp::StepRoundResultFade);
}

void CQuelboApp::StepRoundResultFade() {
    --Countdown;
    // The first pass sets 29/30 and the thirtieth sets 0, after which the guide opens.
    for (CPlayerBase* p : Players) p->SetFade(float(Countdown) / 30.0f);
    if (Countdown > 0) return;
    g_pQuelbo2D->Guide->Open(0);
    Countdown = QuelboFrames(5.0f);
    Steps.Go(&CQuelboApp::StepRoundResultWait);
}

void CQuelboApp::StepRoundResultWait() {
    // A press sets the count to 0 and the next line takes it below, so the flow moves on in the
    // same frame without waiting out the five seconds.
    if (WaitingPadDecides()) Countdown = 0;
    if (--Countdown > 0) return;
    OverlayCover(kFadeBlack, 0.5f);
    g_pQuelbo2D->Guide->Close();
    Steps.Go(&CQuelboApp::StepRoundFinish, QuelboFrames(0.55f));
}

void CQuelboApp::StepRoundFinish() {
    // The result and the sequence are taken away behind the black cover, which has had 0.05
    // seconds more than its fade needs.
    StopBackdropEffect();
    delete Sequence;
    Sequence = nullptr;
    g_pQuelbo2D->Result->Hide();
    g_pQuelbo2D->QuizResult->HideAll();
    ++Round;
    // Round has already been raised here, so it is the number of rounds played. The match ends
    // early once either contestant has enough round wins.
    if (Round < kQuizRounds && Wins[0] < kQuizRoundWinsToEnd && Wins[1] < kQuizRoundWinsToEnd)
        Steps.Go(&CQuelboApp::StepRoundStart);
    else
        Steps.Go(&CQuelboApp::StepFinalResult);
}

void CQuelboApp::StepFinalResult() {
    delete TotalResultScreen;
    // Made here and started in the next step, which waits until the screen is ready.
    TotalResultScreen = new CTotalResult2D;
    // The stage's own parts are switched off behind the final result, as the booths stop drawing.
    if (CActionStage* stage = Stage()) stage->SetFlag3(1);
    Draw3DSteps.Clear();
    StopBackdropEffect();
    for (int32_t i = 0; i < 2; ++i) {
        CPlayerBase* p = Players[i];
        p->SetPosition(kFinalPosition[i]);
        p->SetHeading(kFinalHeading[i]);
        p->SetLightDirection(kLightDirection[i]);
        // Undoes the fade and the switching off that the last round result left behind.
        p->SetFade(1.0f);
        p->SetActive(true);
    }
    SetPadsPause(1);
    // Only the starting value is set; StepFinalResultOpen starts the movement as the overlay
    // clears, so none of it is lost behind the cover.
    Slide = 1.0f;
    g_pQuelboCamera->ShotFinal();
    if (Wins[0] == Wins[1]) {
        FinalWinner = kResultDraw;
        for (CPlayerBase* p : Players) p->PlayMotion(50, 0, 1, 0);
    } else {
        FinalWinner = Wins[0] > Wins[1] ? 0 : 1;
        // The winner's motion depends on which side won, while the loser's is the same for both.
        Players[FinalWinner]->PlayMotion(FinalWinner == 0 ? 51 : 52, 0, 1, 0);
        Players[OtherPlayer(FinalWinner)]->PlayMotion(55, 0, 1, 0);
    }
    PlayBgm(kFinalBgm);
    Steps.Go(&CQuelboApp::StepFinalResultOpen);
}

void CQuelboApp::StepFinalResultOpen() {
    if (!Have(TotalResultScreen, 2048u, "the total-result screen") || !TotalResultScreen->IsReady() ||
        !IsBgmPlaying())
        return;
    for (int32_t r = 0; r < kQuizRounds; ++r) TotalResultScreen->SetRoundOutcome(r, Rounds[r].Result);
    TotalResultScreen->Start();
    OverlayClear(0.5f);
    Sliding = 1;
    Steps.Go(&CQuelboApp::StepFinalJingle);
}

void CQuelboApp::StepFinalJingle() {
    uint32_t cue = QuelboCue(607, 6);
    if (FinalWinner == kResultDraw) cue = QuelboCue(607, 0);
    else if (TwoPlayer == 0 && FinalWinner == 1) cue = QuelboCue(607, 5);
    JingleSound = CQuelboSoundLayer::Get().PlayCue(cue);
    Steps.Go(&CQuelboApp::StepFinalJingleWait);
}

void CQuelboApp::StepFinalJingleWait() {
    const int32_t status = CQuelboSoundLayer::Get().CueStatus(JingleSound);
    // Holds the flow while the jingle has any other status, so the music's full volume and the
    // final countdown come after it.
    if (status != 3 && status != 0) return;
    RestoreBgmVolume();
    Countdown = 11 * IntFrameRate();
    Steps.Go(&CQuelboApp::StepFinalResultWait);
}

void CQuelboApp::StepFinalResultWait() {
    --Countdown;
    // Update calls this as well, so the slide moves at twice its usual speed during this step:
    // 1/60 a frame at 60 frames per second.
    AdvanceSlide();
    const int32_t guideAt = 8 * IntFrameRate();
    // At 60 frames per second the count runs from 660 and the guide opens at 480, three seconds
    // in. Presses count only after that, so a button still held from before cannot skip the result
    // at once.
    if (Countdown == guideAt) g_pQuelbo2D->Guide->Open(0);
    else if (Countdown < guideAt && WaitingPadDecides()) Countdown = 0;
    if (Countdown <= 0) Steps.Go(&CQuelboApp::StepFinalResultClose);
}

void CQuelboApp::StepFinalResultClose() {
    g_pQuelbo2D->Guide->Close();
    StopBgm(0.5f);
    Steps.Go(&CQuelboApp::StepFinalResultStop, QuelboFrames(0.5f));
}

void CQuelboApp::StepFinalResultStop() {
    Sliding = 0;
    Steps.Go(&CQuelboApp::StepLeave);
}

void CQuelboApp::StepLeave() {
    CMissionCommand(GetCurrentMission()).FadeScreen(1, float(2 * IntFrameRate()), 0, 0);
    // The music fades over the same two seconds as the screen.
    CQuelboSoundLayer::Get().StopStream(Bgm, 2 * IntFrameRate());
    // One frame more than the fade, 121 at 60 frames per second, so the mission is finished only
    // after the screen has gone.
    Steps.Go(&CQuelboApp::StepLeaveDone, 2 * IntFrameRate() + 1);
}

void CQuelboApp::StepLeaveDone() {
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    Steps.Stop();
}

}  // namespace mng_quelbo
