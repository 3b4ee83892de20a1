/*
 * Runs a table-tennis game as two nested state machines. The game's states load the resources,
 * play the opening heat action, create the match, wait until it is back in state 0 and fade out;
 * the match's states carry serves, strokes, heat shots, points and games. A state asks for its
 * successor through the request field and returns true to go on in the same frame or false to
 * wait. Each frame the game steps its own states, then the match, then players, balls, HUD and
 * fader. The parts find each other through pointers in g_TTennis, set in their constructors and
 * null when a part is absent, which is why those pointers are tested throughout.
 */
#include "src/minigame/29TableTennis/tt_match.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "port/letterbox.h"
#include "src/mission/mission_command.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/render_target/render_target.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/hact/hact_manager.h"
#include "src/human_draw.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/minigame/29TableTennis/tt_cameras.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/motion/motion_manager.h"
#include "src/msg/scenario_state.h"
#include "port/button_assignment.h"
#include "src/save_data/achievements.h"
#include "src/save_data/game_records.h"
#include "src/sixaxis_slot.h"
#include "src/save_data/save_data.h"
#include "src/scene/shadow_map.h"
#include "src/stage/water_map.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/wanderer/random15.h"

namespace {
constexpr int32_t kTTennisHActManagerId = 112;
constexpr int32_t kTTennisPauseManagerId = 42;
constexpr int32_t kTTennisSelectPauseId = 102;

// The columns are the archive, the heat action's name, a kind and the frame at which the striker
// changes. Row 0 is the opening, which the game's states 4 and 5 ask for by index, so it has to
// stay first. The last row has no archive and no name.
const TTennisHeatShotRow MGTTennisHeatShotTable[12] = {
    {30081, "HACT_30081", 2, 180.0f}, {30010, "HACT_30010", 0, 54.0f}, {30020, "HACT_30020", 0, 32.0f},
    {30030, "HACT_30030", 1, 33.0f},  {30040, "HACT_30040", 0, 46.0f}, {30041, "HACT_30041", 0, 46.0f},
    {30050, "HACT_30050", 1, 59.0f},  {30051, "HACT_30051", 1, 59.0f}, {30060, "HACT_30060", 2, 42.0f},
    {30070, "HACT_30070", 2, 58.0f},  {30080, "HACT_30080", 2, 62.0f}, {0, nullptr, 0, 0.0f},
};

// Looked up anew at each call, so no pointer outlives the manager. The result is null both when
// nothing has this id and when the action is of another type.
CActionHActManager* TTennisHAct() { return dynamic_cast<CActionHActManager*>(GetActionById(kTTennisHActManagerId)); }
// Dividing by 32767 instead of 32768 lets the top value reach exactly 1.0.
float TTennisMatchUnit() { return static_cast<float>(Random15()) / 32767.0f; }

// A heat action by name at the origin; true when it started. Without a heat-action manager the shot is
// played out at once, so a game never waits for a manager that does not exist.
bool TTennisStartHeatAction(const char* name) {
    CActionHActManager* hact = TTennisHAct();
    if (hact == nullptr) return true;
    // False means "not yet": the calling states return false in turn and ask again next frame, so
    // a caller may change its own state only after a true answer.
    if (!hact->CanAcceptRequest()) return false;
    const float origin[4] = {0, 0, 0, 0};
    return hact->RequestByName(name, origin, 0) != 0;
}
bool TTennisHeatActionRunning() {
    CActionHActManager* hact = TTennisHAct();
    return hact != nullptr && hact->IsActiveOrReserved();
}
// The running heat action has reached the frame (at once without a manager).
bool TTennisHeatFrameReached(float frame) { return GetTTennisHeatActionFrame() >= frame; }
// A reservation of the heat-action manager is still being taken up.
bool TTennisHeatReserved() {
    const CActionHActManager* hact = TTennisHAct();
    return hact != nullptr && (hact->m_flags & kHActFlagReserved) != 0;
}
// Only asks for the archive and does not wait. A row without an archive asks for nothing.
void TTennisRequestArchive(int32_t row) {
    CActionHActManager* hact = TTennisHAct();
    const int32_t archive = GetTTennisHeatShotRow(row).archive;
    if (hact != nullptr && hact->GetResources() != nullptr && archive != 0) hact->GetResources()->RequestArchive(archive);
}
// The archive is in (always without a manager or its resources: nothing can be waited for then).
bool TTennisArchiveResident(int32_t row) {
    CActionHActManager* hact = TTennisHAct();
    if (hact == nullptr || hact->GetResources() == nullptr) return true;
    return hact->GetResources()->FindArchive(GetTTennisHeatShotRow(row).archive) != 0;
}
void TTennisSetMinigamePlay(int32_t on) {
    if (CActionHActManager* hact = TTennisHAct()) hact->minigamePlay = on;
}
// The order decides the slots: the opening puts the protagonist in slot 0, while a heat shot puts
// the hitter there, so a shot by side 1 swaps the two. A player without a model name leaves the
// slot as it was.
void TTennisSetHActNames(const MGTTennisHuman* a, const MGTTennisHuman* b) {
    if (CActionHActManager* hact = TTennisHAct()) {
        if (a != nullptr && a->GetModelName() != nullptr) hact->SetNameSlot(a->GetModelName(), 0);
        if (b != nullptr && b->GetModelName() != nullptr) hact->SetNameSlot(b->GetModelName(), 1);
    }
}

// The five values go with the five flag names by position. MatchEnd passes {1, 0, 0, 1, 0} for a
// win of side 0 and {0, 1, 0, 0, 1} for a loss.
void TTennisStoryFlags(const int32_t (&values)[5]) {
    static const int32_t names[5] = {104, 105, 106, 414, 555};
    for (int i = 0; i < 5; ++i) CScenarioState::SetNamedFlag(names[i], values[i]);
}

// One 32-bit counter per level, side by side: level 2 lies 8 bytes after the offset. A level
// outside 0 to 2 is dropped, since it would write into neighbouring save data.
void TTennisBumpCounter(uint32_t offset, int32_t level) {
    if (g_pSaveData == nullptr || level < 0 || level > 2) return;
    uint8_t* at = g_pSaveData->Record() + offset + 4u * static_cast<uint32_t>(level);
    uint32_t v;
    // Copied through memcpy because the record is addressed in bytes and the offset need not be
    // aligned for a 32-bit access.
    std::memcpy(&v, at, 4);
    v = TTennisSaturatingAdd(v);
    std::memcpy(at, &v, 4);
}

int32_t TTennisLevel() { return g_TTennis.settings != nullptr ? g_TTennis.settings->level : 0; }
}  // namespace

// Rows outside the table, such as -1 or 12, give the end row, so callers can use the reference
// without a test. It points into a constant table and stays valid.
const TTennisHeatShotRow& GetTTennisHeatShotRow(int32_t row) {
    return MGTTennisHeatShotTable[row >= 0 && row < 12 ? row : kTTennisHeatEndRow];
}

float GetTTennisHeatActionFrame() {
    const CActionHActManager* hact = TTennisHAct();
    // The largest float passes every "frame reached" test, so without a manager the waiting states
    // go straight on.
    if (hact == nullptr) return FLT_MAX;
    const float frame = hact->m_clockCurrent;
    // In whole-frame mode the clock moves up to the next frame from three quarters on: 41.8 gives
    // 42, while 41.7 still gives 41.
    return hact->m_wholeFrame != 0 ? std::floor(frame + 0.25f) : frame;
}
// The end frame of the playing heat action: the largest float when it gives none, 0 without play data.
float GetTTennisHeatActionEndFrame() {
    CActionHActManager* hact = TTennisHAct();
    const CHActPlayData* data = hact != nullptr ? hact->GetPlayData() : nullptr;
    if (data == nullptr) return 0.0f;
    const float end = data->GetCurrentStepValue();
    // A step value of zero or less means no known end. ReactionRunning tests for the largest float
    // and then starts no timed fade.
    return end > 0.0f ? end : FLT_MAX;
}
void HoldTTennisGameForHeatAction() {
    if (CActionHActManager* hact = TTennisHAct()) hact->HoldWorld();
}
// Two separate things are switched: the players are hidden, since the game's Update hides them
// while drawEnabled is 0, and the world is held.
void BeginTTennisIntroHeatAction() {
    if (g_TTennis.game != nullptr) g_TTennis.game->drawEnabled = 0;
    HoldTTennisGameForHeatAction();
}
// Gives back the drawing but not the world. The hold is released separately, in the match's state
// 2 after the opening and in ReactionRunning after a heat shot, so it lasts across the two heat
// actions of one shot.
void EndTTennisIntroHeatAction() {
    if (g_TTennis.game != nullptr) g_TTennis.game->drawEnabled = 1;
}

// ---- fader

MGTTennisFader::MGTTennisFader() { g_TTennis.fader = this; }
// The shared pointer is cleared only while it still points here, so a fader made later keeps its
// registration.
MGTTennisFader::~MGTTennisFader() {
    if (g_TTennis.fader == this) g_TTennis.fader = nullptr;
}
void MGTTennisFader::Update() {
    const float goal = toClear != 0 ? 0.0f : 1.0f;
    if (frames > 0.0f) {
        // Dividing what is left by the frames left gives equal steps: from 0 to 1 over 12 frames
        // the first step is 1/12, the next is 11/12 divided by 11, again 1/12, and the step at one
        // frame left lands on the goal.
        level += (goal - level) / frames;
        frames -= 1.0f;
    } else {
        level = goal;
    }
}

void MGTTennisFader::Draw() const {
    // Written as a negated comparison so that a level that is not a number draws nothing either.
    if (!(level > 0.0f)) return;
    // The reaction's fade can start with a fractional frame count, and a step with less than one
    // frame left goes past the goal. The level is therefore limited before it becomes a byte, and
    // Update sets it to the goal one frame later.
    const float alpha = level < 1.0f ? level : 1.0f;
    // The alpha goes to the top byte and the colour stays black: a level of 0.5 gives 127, that is
    // 0x7F000000.
    const uint32_t colour = static_cast<uint32_t>(static_cast<uint8_t>(alpha * 255.0f)) << 24;
    const Brix::im2d_descriptor quad{static_cast<int32_t>(colour), 0, CRenderTarget::GetWidth(2),
                                     CRenderTarget::GetHeight(2), {}};
    const float corner[3] = {0.0f, 0.0f, 0.0f};
    Brix::im2d_queue(&quad, corner, 0, Brix::kIm2dRaw);
}

// ---- match

MGTTennisMatch::MGTTennisMatch() { g_TTennis.match = this; }

MGTTennisMatch::~MGTTennisMatch() {
    // The HUD list owns its elements; while it lives, the match's own go with the match.
    if (g_TTennis.infos != nullptr) {
        delete pointInfo;
        delete rankingInfo;
        delete buttonInfo;
    }
    MGReleaseCamera(viewCamera);
    MGReleaseCamera(eventCamera);
    MGReleaseCamera(rallyCamera);
    if (g_TTennis.match == this) g_TTennis.match = nullptr;
}

bool MGTTennisMatch::IsRankingGame() const { return g_TTennis.settings != nullptr && g_TTennis.settings->rankingGame != 0; }

// Worked out from the points at each call and negative while nobody has won. The answer depends on
// the deuce bit, so the order in which a caller changes points and flag matters.
int32_t MGTTennisMatch::GameWinner() const { return TTennisGameWinner(points, (flags & kTTennisDeuce) != 0, IsRankingGame()); }

void MGTTennisMatch::GetLeader(int32_t* leader, int32_t* trailer) const {
    // Games decide first and points count only when the games are level. With both level the
    // comparison is false and side 1 is reported as the leader.
    const bool zero = gamesWon[0] != gamesWon[1] ? gamesWon[0] > gamesWon[1] : points[0] > points[1];
    *leader = zero ? 0 : 1;
    *trailer = zero ? 1 : 0;
}

void MGTTennisMatch::GetLastPointSides(int32_t* winner, int32_t* loser) const {
    *winner = static_cast<int32_t>(pointWinner);
    *loser = static_cast<int32_t>(pointWinner ^ 1u);
}

// What these two change is the in-play bit of both players, cleared for scenes between points and
// set again for the serve and each stroke.
void MGTTennisMatch::HideActiveRacketFlags() {
    for (MGTTennisHumanPlayer* p : players)
        if (p != nullptr) p->flags &= ~kTTennisInPlay;
}
void MGTTennisMatch::ShowActiveRacketFlags() {
    for (MGTTennisHumanPlayer* p : players)
        if (p != nullptr) p->flags |= kTTennisInPlay;
}

// Takes over the camera given: the one held before is released, so the argument has to be a new
// camera and not the current event camera. Null, from a camera that could not be made, leaves the
// present view alone.
void MGTTennisMatch::SetEventCamera(MGBattingCamBase* camera) {
    if (camera == nullptr) return;
    MGReleaseCamera(eventCamera);
    eventCamera = camera;
    MGSwitchToCamera(camera);
}

// a and b are sides, x and y the situations they speak for. The queue is emptied first, so a new
// pair replaces lines not yet spoken instead of following them.
void MGTTennisMatch::Voices(int32_t a, int32_t x, int32_t b, int32_t y) {
    if (g_TTennis.humans == nullptr) return;
    g_TTennis.humans->ClearVoices();
    g_TTennis.humans->PushVoicePair(players[a], x, players[b], y);
}

// With clear at 1 the black goes away, with 0 it comes, over n frames. States that rearrange the
// scene fade to 0 first and wait for Covered.
void MGTTennisMatch::Fade(int32_t clear, float n) {
    if (g_TTennis.fader != nullptr) g_TTennis.fader->Start(clear, n);
}

void MGTTennisMatch::HideRallyCount() {
    if (g_TTennis.infos != nullptr) HideTTennisRallyCount(&rallyCountShown, MGTTennisInfoList::MainObj(3));
    else rallyCountShown = 0;
}

// Two counts with different lives: hits belongs to the rally and goes back to 0 when the point
// ends, while rallyTotal runs through the whole game and is what the ranking counter shows.
void MGTTennisMatch::SwitchStriker() {
    striker ^= 1u;
    ++hits;
    rallyTotal = TTennisSaturatingAdd(rallyTotal);
}

void MGTTennisMatch::Frame() {
    int32_t guard = 0;
    bool again;
    do {
        // A request is taken up here and not where it is made, so a state that asks for another
        // and returns false, as states 8 and 18 do, leaves the new state for the next frame.
        if (request != kTTennisMatchNoRequest) {
            state = request;
            request = kTTennisMatchNoRequest;
        }
        // States that return true run on within the frame, at most 64 of them, so a cycle of
        // states that never waits cannot hang the game.
        again = Run(state);
    } while (again && ++guard < 64);
    // Runs once a frame after the states, whatever the state, so a rally that has just ended
    // closes the view in the same frame.
    FirstPersonView();
}

void MGTTennisMatch::FirstPersonView() {
    if (viewCamera != nullptr) {
        // The view lasts while the rally runs, the button is held and the camera is still the
        // current one. A pending switch counts too, because just after the start the manager may
        // not have changed over yet; without that the view would close at once.
        const bool keep = (flags & kTTennisRallyRunning) != 0 && g_TTennisInput.viewHeld &&
                          (g_pActionCameraManager == nullptr || viewCamera->camId < 0 ||
                           g_pActionCameraManager->GetCurrentCameraId() == viewCamera->camId ||
                           g_pActionCameraManager->GetPendingSwitches() != 0);
        if (!keep) {
            MGReleaseCamera(viewCamera);
            viewCamera = nullptr;
            if (g_TTennis.sound != nullptr) g_TTennis.sound->PlayViewOff(), g_TTennis.sound->EndMuffle();
        }
    } else if ((flags & kTTennisViewOffered) != 0 && (flags & kTTennisRallyRunning) != 0 && g_TTennisInput.viewHeld) {
        // Taking the view uses up the offer. Holding the button on does not open it again until
        // OfferViewSwitch is called, after the serve or when side 1 is to strike.
        WithdrawViewSwitch();
        TTennisCamViewParam param;
        // Fetched before the switch below, after which the current camera would be the view
        // itself.
        param.previous = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
        param.player = players[0];
        param.wantSlowMotion = 1;
        viewCamera = StartTTennisCamFirstPersonView(param);
        if (viewCamera != nullptr) {
            MGSwitchToCamera(viewCamera);
            // Clears a strike from before the view opened, so that only returns struck during the
            // view earn the extra heat.
            if (players[1] != nullptr) players[1]->flags &= ~kTTennisReturnStruck;
            if (g_TTennis.sound != nullptr) g_TTennis.sound->PlayViewOn(), g_TTennis.sound->Muffle();
        }
    }
    if (viewCamera != nullptr && players[0] != nullptr) {
        MGTTennisInfoHeat::Show();
        // The cast relies on viewCamera being set from StartTTennisCamFirstPersonView alone, in
        // the branch above.
        const float n = static_cast<float>(static_cast<MGTTennisCamFirstPersonView*>(viewCamera)->updates);
        const float a = (n + 1.0f) / 180.0f, b = n / 180.0f;
        // Each frame adds the difference of two neighbouring cubes, so the sum after n updates is
        // 0.125 * (n / 180)^3: about 0.016 after 90 updates and 0.125 after 180. Staying in the
        // view longer pays more and more.
        float d = (a * a * a - b * b * b) * 0.125f;
        // A return struck by side 1 while the view is open adds 0.125 at once. The bit is cleared
        // here, so one strike counts once.
        if (players[1] != nullptr && (players[1]->flags & kTTennisReturnStruck) != 0) {
            d += 0.125f;
            ShakeCloth(players[1]);
            players[1]->flags &= ~kTTennisReturnStruck;
        }
        players[0]->AddHeat(d);
    }
}

// True means "run the next state in this frame", false means "wait". Go only files the request, so
// the code after it still belongs to the old state.
bool MGTTennisMatch::Run(int32_t s) {
    MGTTennisHumanSet* set = g_TTennis.humans;
    switch (s) {
        // The resting state. The game takes state 0 with no request as the end of the match.
        case 0: return false;
        case 1: {
            for (int32_t side = 0; side < 2; ++side) {
                // State 1 may run over several frames; whatever was made earlier is kept and only
                // the rest is tried again.
                if (players[side] != nullptr) continue;
                TTennisPlayerParam param;
                param.transform = GetTTennisSideTransform(side);
                param.side = side;
                const MGTTennisSettings* settings = g_TTennis.settings;
                if (side == 0) {
                    param.SetProtagonistCharacter(settings != nullptr ? settings->protagonist : 0);
                    param.kind = 2;
                    // With the largest float any distance counts as arrived for side 0, while side
                    // 1 has to come within 0.2, whose square is 0.04.
                    param.arriveRadiusSq = FLT_MAX;
                } else {
                    // The fallbacks for absent settings, 0 and 11, are the same as in the loader,
                    // so the player asks for the character whose model was loaded. Change them
                    // together.
                    param.SetOpponentCharacter(settings != nullptr ? settings->hostessIndex : 11);
                    param.kind = IsRankingGame() ? 1 : 0;
                    param.mayUseHeat = 0;
                    param.arriveRadiusSq = 0.04f;
                }
                players[side] = CreateTTennisPlayer(set, param);
                if (players[side] == nullptr) return false;
                players[side]->StartTalkEmotion(4);
            }
            // Comes after the players because the camera is built on players[0].
            if (rallyCamera == nullptr) {
                rallyCamera = StartTTennisCamRally(players[0]);
                MGSwitchToCamera(rallyCamera);
            }
            if (pointInfo == nullptr) pointInfo = MGTTennisInfoPoint::Create();
            if (buttonInfo == nullptr) buttonInfo = MGTTennisInfoButton::Create(players[0]);
            if (IsRankingGame() && rankingInfo == nullptr) rankingInfo = MGTTennisInfoRankingPoint::Create();
            // An element that could not be made is tried again next frame. The score board is waited for only
            // while its layout is there: a layout that failed to load never comes, and the match plays without
            // the board rather than standing here for ever.
            if (buttonInfo == nullptr || (IsRankingGame() && rankingInfo == nullptr) ||
                (pointInfo == nullptr && MGTTennisInfoList::MainObj(5) != nullptr))
                return false;
            gamesStarted = 0;
            gamesWon[0] = gamesWon[1] = 0;
            players[0]->SetHeat(0.0f);
            players[1]->SetHeat(0.0f);
            Go(2);
            return true;
        }
        case 2:
            if (!players[0]->HoldsRacket() || !players[1]->HoldsRacket()) return false;
            // Ends the hold on the world that the opening heat action took. It waits until both
            // players hold their rackets, so nothing moves before that.
            if (CActionHActManager* hact = TTennisHAct()) hact->ReleaseWorld();
            Go(3);
            return true;
        // The first game starts directly at state 11. Later games first show the break scene and
        // the warm-ups, states 4 to 10.
        case 3: Go(gamesStarted > 0 ? 4 : 11); return true;
        case 4: {
            // pointWinner still names the side that took the last point of the game before, which
            // is the winner of that game.
            const int32_t w = static_cast<int32_t>(pointWinner), l = w ^ 1;
            timer = 180;
            players[0]->PlaceAtReadyPosition();
            players[1]->PlaceAtReadyPosition();
            players[w]->PlayWaitMotion();
            players[l]->PlayWait2Motion();
            Voices(w, 10, l, 13);
            // The break scenes take turns: odd counts circle the players, even counts frame one of
            // them. The counts live in g_TTennis and not in the match.
            if ((g_TTennis.breakCameraCount & 1u) != 0) {
                SetEventCamera(StartTTennisCamAround(players[0]->GetPosition() + MGBattingVec{0, 1, 0, 0},
                                                     players[1]->GetPosition() + MGBattingVec{0, 1, 0, 0}, 270.0f));
            } else {
                TTennisCamHumanParam p;
                // Counts only the breaks that use this camera, so the framing alternates between
                // sets 5 and 4 whatever the outer count is.
                p.framingSet = (g_TTennis.breakCameraKind++ & 1u) != 0 ? 4 : 5;
                p.twoPlayer = 1;
                const int32_t first = TTennisMatchUnit() < 0.5f ? 0 : 1;
                p.player = players[first];
                p.other = players[first ^ 1];
                SetEventCamera(StartTTennisCamHuman(p));
            }
            ++g_TTennis.breakCameraCount;
            HideActiveRacketFlags();
            // Needed after a game won by a heat shot, whose reaction fades to black. After a point
            // from a miss the game reaches this scene without a fade.
            Fade(1, 24.0f);
            Go(5);
            return true;
        }
        case 5:
            if (timer > 0) --timer;
            // The scene lasts until the timer is out, the queued voices have all been taken and
            // neither player is speaking.
            if (timer > 0 || (set != nullptr && !set->voices.empty()) || players[0]->IsVoicePlaying() ||
                players[1]->IsVoicePlaying())
                return false;
            Fade(0, 12.0f);
            Go(6);
            return true;
        case 6:
            if (g_TTennis.fader != nullptr && !g_TTennis.fader->Covered()) return false;
            Go(7);
            return true;
        case 7:
            // From here to state 10 the timer is no countdown but the side whose warm-up is shown:
            // 0 and then 1. The waiting uses the player's own timer.
            timer = 0;
            Fade(1, 24.0f);
            if (g_TTennis.sound != nullptr) g_TTennis.sound->PlayBgm(0);
            Go(8);
            return true;
        case 8: {
            MGTTennisHumanPlayer* p = players[timer & 1u];
            p->PlayWarmUp();
            p->PlayVoice(0);
            TTennisCamHumanParam param;
            param.PickRandomFraming();
            param.player = p;
            SetEventCamera(StartTTennisCamHuman(param));
            p->timer = 30.0f;
            Go(9);
            // Ends the frame although state 9 is requested, so the humans get an update with the
            // new motion and voice before state 9 asks whether the player still speaks.
            return false;
        }
        case 9: {
            MGTTennisHumanPlayer* p = players[timer & 1u];
            // Confirm cuts the warm-up short; otherwise both the player's timer and the voice must
            // have ended.
            if (!ConfirmPressed() && (p->timer > 0.0f || p->IsVoicePlaying())) return false;
            Go(10);
            return true;
        }
        case 10:
            ++timer;
            Go(timer < 2 ? 8 : 11);
            return true;
        case 11:
            gamesStarted = TTennisSaturatingAdd(gamesStarted);
            flags &= ~kTTennisDeuce;
            // Side 0 serves first in each game. The games won are left alone here, as they count
            // through the match.
            server = serveCount = 0;
            pointsPlayed = 0;
            heatShotsWon = 0;
            points[0] = points[1] = 0;
            rallyTotal = 0;
            if (pointInfo != nullptr) {
                const MGTTennisSettings* settings = g_TTennis.settings;
                pointInfo->SetPoints(0, 0);
                pointInfo->SetPoints(1, 0);
                pointInfo->SetName(0, GetTTennisCharacterName(GetTTennisProtagonistRow(settings != nullptr ? settings->protagonist : 0)));
                pointInfo->SetName(1, GetTTennisCharacterName(GetTTennisOpponentRow(settings != nullptr ? settings->hostessIndex : 11)));
            }
            Go(12);
            return true;
        case 12: return PointStart();
        case 13:
            // Waits for the serving player to report the serve; until then the receiver's return
            // is not planned.
            if (players[server]->served == 0) return false;
            OfferViewSwitch();
            Go(14);
            return true;
        case 14:
            // State 14 runs once per stroke and state 15 waits for its result. States 16 and 23
            // come back here, so what is set here must bear being set again.
            players[striker]->PlanReturn();
            flags |= kTTennisRallyRunning;
            MGTTennisInfoHeat::Show();
            // Skipped while hits is 0, so that the serve does not put a zero on the screen.
            if (hits > 0 && g_TTennis.infos != nullptr) ShowTTennisRallyCount(&rallyCountShown, hits, MGTTennisInfoList::MainObj(3));
            if (!IsRankingGame() && pointInfo != nullptr) pointInfo->Show();
            ShowButtons(true);
            // Offered again for each stroke of side 1, when the player of side 0 has no ball to
            // hit.
            if (striker == 1) OfferViewSwitch();
            ShowActiveRacketFlags();
            Go(15);
            return true;
        case 15: {
            const int32_t r = players[striker]->result;
            // Kept because PointFromMiss and PointReactions ask later how the rally ended.
            lastStrikerResult = r;
            // A returned ball goes on to the next stroke, a miss or an outgoing ball to the point,
            // a heat shot to its own states. Any other result means the stroke is still open.
            if (r == kTTennisResultReturned) Go(16);
            else if (r == kTTennisResultMissedOnTable || r == kTTennisResultIncomingOut) flags &= ~kTTennisRallyRunning, Go(25);
            else if (r == kTTennisResultHeat) flags &= ~kTTennisRallyRunning, Go(17);
            else return false;
            return true;
        }
        case 16:
            // The switch comes first because it adds the stroke to rallyTotal, which the ranking
            // counter shows next.
            SwitchStriker();
            if (rankingInfo != nullptr) rankingInfo->SetCount(rallyTotal);
            Go(14);
            return true;
        case 17: HeatShot(); Go(18); return true;
        case 18:
            if (timer > 0) --timer;
            // The timer set by HeatShot lets the slow-motion flight of the ball be seen before the
            // world is held for the heat action.
            if (timer > 0) return false;
            HoldTTennisGameForHeatAction();
            Go(19);
            return false;
        case 19: return HitterHeatAction();
        case 20: return HitterRunning();
        case 21: return Reaction();
        case 22: return ReactionRunning();
        case 23: {
            MGReleaseCamera(eventCamera);
            eventCamera = nullptr;
            // Both heat actions have switched the striker, so it is the hitter again: after a shot
            // by side 0 it went 0, 1, 0. The other side, which held out against the shot, now
            // plays the ball back.
            MGTTennisHumanPlayer* other = players[striker ^ 1u];
            // Asked again each frame until the ball is struck. The lines before it are then
            // repeated, with the event camera already null.
            if (!other->StrikeFromRacket(0.075f)) return false;
            other->PlayStrokeFollowThrough(0.075f, GetTTennisHeatShotRow(reactionRow).kind != 0 ? 1 : 0);
            players[striker]->PlanReturn();
            if (g_TTennis.game != nullptr) g_TTennis.game->slowMotion.Push(60.0f, 0.1f);
            Go(14);
            return true;
        }
        case 24:
            pointWinner = striker;
            // HeatShot adds the point without looking at deuce, so a heat shot that makes it 10 to
            // 10 is marked here, before Decision picks the server.
            if (points[0] == 10 && points[1] == 10) flags |= kTTennisDeuce;
            hits = 0;
            // The score and the reaction were already shown by the heat action, so the point skips
            // states 26 to 29.
            Go(30);
            return true;
        case 25: PointFromMiss(); Go(26); return true;
        case 26: {
            MGTTennisBallPlaying* ball = g_TTennis.ball;
            // The score changes when the ball's flight is over or the ball is gone, and at the
            // latest when the timer runs out below. ScoreDisplay clears the bit, so it happens
            // once.
            if ((flags & kTTennisScorePending) != 0 && (ball == nullptr || ball->clock >= ball->duration)) ScoreDisplay(false);
            if (timer > 0) --timer;
            if (timer > 0) return false;
            if ((flags & kTTennisScorePending) != 0) ScoreDisplay(false);
            pointsPlayed = TTennisSaturatingAdd(pointsPlayed);
            hits = 0;
            // The ranking run ends with the first point of side 1, whatever the score. A deciding
            // point goes directly to Decision without the reaction scene.
            const bool ended = IsRankingGame() ? pointWinner == 1 : GameWinner() >= 0;
            Go(ended ? 30 : 27);
            return true;
        }
        case 27: PointReactions(); Go(28); return true;
        case 28:
            if (timer > 0) --timer;
            if (!ConfirmPressed() && (timer > 0 || players[focusPlayer]->IsVoicePlaying())) return false;
            // Goes to black before the players are put back for the next serve; PointStart clears
            // it again.
            Fade(0, 12.0f);
            Go(29);
            return true;
        case 29:
            if (g_TTennis.fader != nullptr && !g_TTennis.fader->Covered()) return false;
            players[0]->StartTalkEmotion(4);
            players[1]->StartTalkEmotion(4);
            Go(30);
            return true;
        case 30: Go(Decision()); return true;
        case 31:
            // Two games won decide the match, so it takes at most three games.
            if (gamesWon[0] > 1 || gamesWon[1] > 1) {
                Go(32);
                return true;
            }
            // Winner and games won stay for the break scene, and only the points start again.
            points[0] = points[1] = 0;
            HideRallyCount();
            players[0]->SetUndressStage(0);
            players[1]->SetUndressStage(0);
            MGTTennisInfoHeat::Hide();
            HidePointInfo();
            ShowButtons(false);
            Go(3);
            return true;
        case 32: Fade(0, 12.0f); Go(33); return true;
        case 33:
            // The players are moved to their end positions only behind the black screen.
            if (g_TTennis.fader != nullptr && !g_TTennis.fader->Covered()) return false;
            MatchEnd();
            Go(34);
            return true;
        case 34:
            if (timer > 0) --timer;
            if (timer > 0 && !ConfirmPressed()) return false;
            Go(37);
            return true;
        case 35: RankingEnd(); Go(36); return true;
        case 36:
            if (timer > 0) --timer;
            if ((timer > 0 && !ConfirmPressed()) || players[focusPlayer]->IsVoicePlaying()) return false;
            if (rankingInfo != nullptr) rankingInfo->Hide();
            Go(37);
            return true;
        case 37: Go(38); return true;
        // Going to 0 lets the loop settle in the resting state within this frame, which the game's
        // state 11 looks for.
        case 38: Go(0); return true;
        default: return false;
    }
}

bool MGTTennisMatch::PointStart() {
    delete g_TTennis.ball;
    if (g_TTennis.game != nullptr) g_TTennis.game->Hold(1);
    MGReleaseCamera(eventCamera);
    eventCamera = nullptr;
    // The receiver is the first striker. The serve is therefore not a stroke of the rally, and
    // hits starts to count with the first return.
    striker = server ^ 1u;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t o = side ^ 1;
        float strength = 0.0f, mix = 0.0f;
        // Each side's stamina follows the other side's points and games, and it is filled to its
        // maximum at each serve, so tiredness does not carry over from one rally to the next.
        TTennisStaminaInputs(points[o], gamesWon[o], &strength, &mix);
        MGTTennisHumanPlayer* p = players[side];
        p->staminaRecord.SetFromLevel(TTennisLevel(), strength, mix);
        p->stamina = p->staminaRecord.maxStamina;
    }
    MGTTennisHumanPlayer* s = players[server];
    MGTTennisHumanPlayer* r = players[server ^ 1u];
    s->PlaceAtServePosition();
    // True for the first serve of a game, when nobody has a point.
    s->BeginServe(points[0] + points[1] == 0);
    r->PlaceAtReadyPosition();
    // The receiver's motion follows the server's score as a share of 11: 5 points give about 0.45.
    // After a deuce the points can pass 11, hence the limit.
    r->PlayScoreReadyMotion(std::clamp(static_cast<float>(points[server]) / 11.0f, 0.0f, 1.0f));
    // Each side's stage comes from the points of the other side, not from its own.
    for (int32_t side = 0; side < 2; ++side) players[side]->SetUndressStage(TTennisUndressStage(points[side ^ 1]));
    MGTTennisInfoHeat::Show();
    if (!IsRankingGame() && pointInfo != nullptr) {
        pointInfo->Show();
        pointInfo->SetServer(static_cast<int32_t>(server));
    } else if (rankingInfo != nullptr) {
        rankingInfo->Show();
    }
    WithdrawViewSwitch();
    ShowActiveRacketFlags();
    if (rallyCamera != nullptr) rallyCamera->Reset();
    Fade(1, 24.0f);
    Go(13);
    return true;
}

void MGTTennisMatch::HeatShot() {
    MGTTennisHumanPlayer* h = players[striker];
    MGTTennisHumanPlayer* r = players[striker ^ 1u];
    r->OnHeatShotTaken();
    // Tested after the receiver has taken the shot, so it judges the stamina that the shot left.
    // The result picks the kind of second heat action and decides whether this is a point.
    heatSuccess = IsTTennisOpponentExhausted(h, r) ? 1u : 0u;
    hitterRow = NextTTennisStrikerHeatRow();
    reactionRow = heatSuccess != 0 ? NextTTennisFinishHeatRow() : NextTTennisReactionHeatRow();
    if (heatSuccess != 0) heatShotsWon = TTennisSaturatingAdd(heatShotsWon);
    TTennisSetHActNames(h, r);
    // Asked for now, so that the archive can come in during the 60 frames that state 18 waits. If
    // it takes longer, state 19 keeps asking for the start.
    TTennisRequestArchive(hitterRow);
    if (g_TTennis.ball != nullptr) SetEventCamera(StartTTennisCamBall(g_TTennis.ball));
    HideRallyCount();
    HidePointInfo();
    ShowButtons(false);
    timer = 60;
    // The slow-motion factor is the hitter's heat window divided by 60, held between 0.01 and 0.1:
    // a window of 3 gives 0.05 and any window from 6 up gives 0.1.
    if (g_TTennis.game != nullptr)
        g_TTennis.game->slowMotion.Push(60.0f, std::clamp(h->heatWindow / 60.0f, 0.01f, 0.1f));
    if (heatSuccess != 0) {
        // The hitter's point: the reaction's score display and its jingle follow this winner, not the
        // winner of the point before.
        pointWinner = striker;
        // The point is counted here but the board changes later, when the reaction reaches its
        // switch frame.
        points[striker] = TTennisSaturatingAdd(points[striker]);
        if (GameWinner() == static_cast<int32_t>(striker)) gamesWon[striker] = TTennisSaturatingAdd(gamesWon[striker]);
    }
    // Shuts the pause menu while the heat actions run; ReactionRunning opens it again.
    if (CActionBase* select = GetActionById(kTTennisSelectPauseId)) SetActionPauseMenu(select, 1);
}

bool MGTTennisMatch::HitterHeatAction() {
    // Nothing has changed yet at this point, so a refused start can be repeated next frame.
    if (!TTennisStartHeatAction(GetTTennisHeatShotRow(hitterRow).name)) return false;
    TTennisSetMinigamePlay(1);
    BeginTTennisIntroHeatAction();
    MGReleaseCamera(eventCamera);
    eventCamera = nullptr;
    delete g_TTennis.ball;
    MGTTennisInfoHeat::Hide();
    // The hitter is reset while drawing is off, so the jump to the ready stance is not seen. The
    // heat is spent here.
    MGTTennisHumanPlayer* h = players[striker];
    h->SetHeat(0.0f);
    h->FaceTable();
    h->PlayScoreReadyMotion(1.0f - h->StaminaFraction());
    // Loads the second heat action while the first one plays.
    TTennisRequestArchive(reactionRow);
    flags |= kTTennisSwitchPending;
    Go(20);
    return true;
}

bool MGTTennisMatch::HitterRunning() {
    // While the start is only reserved, the frame read below would not yet belong to this heat
    // action.
    if (TTennisHeatReserved()) return false;
    if ((flags & kTTennisSwitchPending) != 0 && TTennisHeatFrameReached(GetTTennisHeatShotRow(hitterRow).switchFrame)) {
        flags &= ~kTTennisSwitchPending;
        SwitchStriker();
    }
    if (TTennisHeatActionRunning()) return false;
    // A heat action can end without a frame at or past the switch frame having been seen. The
    // switch is then made here, so each of the two actions switches exactly once and the striker
    // ends up right.
    if ((flags & kTTennisSwitchPending) != 0) {
        flags &= ~kTTennisSwitchPending;
        SwitchStriker();
    }
    EndTTennisIntroHeatAction();
    Go(21);
    return true;
}

bool MGTTennisMatch::Reaction() {
    if (!TTennisStartHeatAction(GetTTennisHeatShotRow(reactionRow).name)) return false;
    BeginTTennisIntroHeatAction();
    // Score and fade belong to a shot that wins the point; otherwise bits left from before are
    // cleared and the rally goes on without them.
    if (heatSuccess != 0) flags |= kTTennisScorePending | kTTennisFadePending;
    else flags &= ~(kTTennisScorePending | kTTennisFadePending);
    flags |= kTTennisSwitchPending;
    Go(22);
    return true;
}

bool MGTTennisMatch::ReactionRunning() {
    if (TTennisHeatReserved()) return false;
    const bool reached = TTennisHeatFrameReached(GetTTennisHeatShotRow(reactionRow).switchFrame);
    if ((flags & kTTennisScorePending) != 0 && reached) ScoreDisplay(true);
    // The fade ends with the reaction: it starts once at most twelve of the fader's frames (six of the
    // heat action's) are left, over the frames that are left.
    if ((flags & kTTennisFadePending) != 0) {
        const float end = GetTTennisHeatActionEndFrame();
        // One frame of the heat action counts as two of the fader: with the end at 100 and the
        // clock at 94.5, 11 are left and the fade starts over 11 frames. Without play data the end
        // is 0, the difference is negative and the fade is immediate.
        const float left = end != FLT_MAX ? (end - GetTTennisHeatActionFrame()) * 2.0f : FLT_MAX;
        if (left <= 12.0f) {
            flags &= ~kTTennisFadePending;
            Fade(0, std::max(0.0f, left));
        }
    }
    if ((flags & kTTennisSwitchPending) != 0 && reached) {
        flags &= ~kTTennisSwitchPending;
        SwitchStriker();
    }
    if (TTennisHeatActionRunning()) return false;
    // What was still waiting for the switch frame is made up for when the heat action is over.
    if ((flags & kTTennisScorePending) != 0) ScoreDisplay(true);
    if ((flags & kTTennisSwitchPending) != 0) {
        flags &= ~kTTennisSwitchPending;
        SwitchStriker();
    }
    flags &= ~kTTennisFadePending;
    EndTTennisIntroHeatAction();
    if (CActionHActManager* hact = TTennisHAct()) hact->ReleaseWorld();
    // The pause menu, shut for the heat shot, may open and move again.
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kTTennisSelectPauseId))) {
        select->m_menuKind = 1;
        select->m_menuFlag = 1;
    }
    // A winning shot closes the point; after any other one the opponent plays the ball back.
    Go(heatSuccess != 0 ? 24 : 23);
    return true;
}

void MGTTennisMatch::PointFromMiss() {
    const int32_t r = lastStrikerResult;
    // A striker who misses a ball that was on the table loses the point; a ball that came in out
    // gives it to the striker. With side 1 striking, a miss scores for side 0 and an out for side
    // 1.
    pointWinner = r == kTTennisResultMissedOnTable ? striker ^ 1u : striker;
    points[pointWinner] = TTennisSaturatingAdd(points[pointWinner]);
    if (GameWinner() == static_cast<int32_t>(pointWinner))
        gamesWon[pointWinner] = TTennisSaturatingAdd(gamesWon[pointWinner]);
    // Set after the winner was asked for, so the point that makes 10 to 10 is still judged without
    // deuce and the next one with it.
    if ((flags & kTTennisDeuce) == 0 && points[0] == 10 && points[1] == 10) flags |= kTTennisDeuce;
    if (g_TTennis.ball != nullptr) SetEventCamera(StartTTennisCamBall(g_TTennis.ball));
    flags |= kTTennisScorePending;
    ShowButtons(false);
    const bool ended = IsRankingGame() ? pointWinner == 1 : GameWinner() >= 0;
    // State 26 waits twice as long after a point that ends the game or the ranking run.
    timer = ended ? 120 : 60;
}

void MGTTennisMatch::ShowScore() {
    if (pointInfo == nullptr || IsRankingGame()) return;
    for (int32_t side = 0; side < 2; ++side) {
        pointInfo->SetPoints(side, points[side]);
        pointInfo->SetGames(side, gamesWon[side]);
    }
}

void MGTTennisMatch::ScoreDisplay(bool reaction) {
    // Cleared first, as this bit is what keeps the callers from showing the same point twice.
    flags &= ~kTTennisScorePending;
    ShowScore();
    const bool over = IsRankingGame() ? pointWinner == 1 : GameWinner() >= 0;
    if (g_TTennis.sound != nullptr) {
        if (over) {
            g_TTennis.sound->PlayGameOverJingle();
            g_TTennis.sound->StopBgm(30);
        } else if (pointWinner == 0) {
            // Only a point of side 0 gets the point jingle; side 1 scoring without ending the game
            // stays silent.
            g_TTennis.sound->PlayPointJingle();
        }
    }
    // heatShotsWon goes back to 0 with each game, so this takes three winning heat shots within
    // one game. It waits for the reaction to show the score.
    if (reaction && heatShotsWon == 3) {
        UnlockTrophy(26);
        trophyUnlocked = 1;
    }
}

void MGTTennisMatch::PointReactions() {
    MGTTennisInfoHeat::Hide();
    HideActiveRacketFlags();
    const int32_t w = static_cast<int32_t>(pointWinner), l = w ^ 1;
    const float lw = players[w]->PlayWaitMotion();
    const float ll = players[l]->PlayWait2Motion();
    if (lastStrikerResult == kTTennisResultIncomingOut) players[l]->StartTalkEmotion(0);
    const int32_t k = TTennisMatchUnit() < 0.5f ? 15 : players[w]->lastSituation;
    Voices(w, 12, l, k);
    // The scene alternates between the players. State 26 has already counted the point, so the
    // first point of a game shows side 1. The ranking run stays with side 0.
    focusPlayer = IsRankingGame() ? 0u : (pointsPlayed & 1u);
    TTennisCamHumanParam p;
    p.PickRandomFraming();
    p.player = players[focusPlayer];
    SetEventCamera(StartTTennisCamHuman(p));
    HideRallyCount();
    // Lasts as long as the motion of the player in view. The limit at 0 matters because the timer
    // is unsigned.
    timer = static_cast<uint32_t>(std::max(0.0f, static_cast<int32_t>(focusPlayer) == w ? lw : ll));
}

int32_t MGTTennisMatch::Decision() {
    if (IsRankingGame()) {
        if (pointWinner == 1) return 35;
    } else if (GameWinner() >= 0) {
        return 31;
    }
    // From 10 to 10 on the serve changes after every point. Before that it changes after two: the
    // count goes from 0 to 1 and the server stays, then to 2, which passes the serve on and starts
    // again at 0.
    if ((flags & kTTennisDeuce) != 0) {
        server ^= 1u;
        serveCount = 0;
    } else if (++serveCount >= 2) {
        server ^= 1u;
        serveCount = 0;
    }
    return 12;
}

void MGTTennisMatch::MatchEnd() {
    MGTTennisInfoHeat::Hide();
    Fade(1, 24.0f);
    const bool won = gamesWon[1] < gamesWon[0];
    // Both players are placed at the loser's end of the table: side 1's place when side 0 has won.
    const TTennisFrame f = GetTTennisSideTransform(won ? 1 : 0);
    for (int32_t side = 0; side < 2; ++side) {
        TTennisFrame t = f;
        // Half a unit back along the third axis and 0.32 to either side along the first, so the
        // two stand 0.64 apart.
        t.axis[3] = f.axis[3] - f.axis[2] * 0.5f + f.axis[0] * (side == 0 ? -0.32f : 0.32f);
        players[side]->SetTransform(t);
    }
    const int32_t winner = won ? 0 : 1, loser = winner ^ 1;
    const float lw = players[winner]->PlayWinMotion();
    const float ll = players[loser]->PlayLoseMotion();
    Voices(winner, 11, loser, 14);
    TTennisCamHumansParam p;
    p.framingSetA = 2;
    p.framingSetB = 3;
    p.playerA = players[winner];
    p.playerB = players[loser];
    SetEventCamera(StartTTennisCamHumans(p));
    HideRallyCount();
    HidePointInfo();
    if (g_TTennis.game != nullptr) g_TTennis.game->Hold(1);
    if (won) {
        // The win counter is kept per level and counts wins of side 0 only.
        TTennisBumpCounter(kTTennisWinCounterOffset, TTennisLevel());
        TTennisStoryFlags({1, 0, 0, 1, 0});
    } else {
        TTennisStoryFlags({0, 1, 0, 0, 1});
    }
    HideActiveRacketFlags();
    // Ends 135 frames before the shorter of the two motions does: lengths of 300 and 240 give 105.
    // A motion shorter than 135 gives 0 instead of wrapping in the unsigned timer.
    timer = static_cast<uint32_t>(std::max(0.0f, std::min(lw, ll) - 135.0f));
}

void MGTTennisMatch::RankingEnd() {
    MGTTennisInfoHeat::Hide();
    const uint64_t best = g_pSaveData != nullptr ? GetRankingA(g_pSaveData->Section(42), kTTennisRankingRecord) : 0;
    float length;
    // The best count must be beaten, so equalling it plays the disappointed scene. The record is
    // only read here, not written.
    if (best < rallyTotal) {
        length = players[0]->PlayWaitMotion();
        players[1]->PlayWaitMotion();
        players[0]->StartTalkEmotion(4);
        players[1]->StartTalkEmotion(4);
        Voices(0, 22, 1, 22);
    } else {
        length = players[0]->PlayWait2Motion();
        players[1]->PlayWait2Motion();
        players[0]->StartTalkEmotion(1);
        players[1]->StartTalkEmotion(1);
        Voices(0, 15, 1, 15);
    }
    TTennisCamHumanParam p;
    p.PickRandomFraming();
    p.player = players[0];
    SetEventCamera(StartTTennisCamHuman(p));
    HideRallyCount();
    focusPlayer = 0;
    timer = static_cast<uint32_t>(std::max(0.0f, length - 135.0f));
}

// ---- loader

bool (*MGTTennisLoader::loadSheet)(uint32_t) = [](uint32_t sheet) { return snd_cue::LoadSheet(sheet, nullptr, 1, 0) != 0; };
// Both sheet functions are replaceable pointers and are tested before use. A null loadSheet keeps
// LoadSheets from finishing, a null releaseSheet skips the release.
void (*MGTTennisLoader::releaseSheet)(uint32_t) = [](uint32_t sheet) { snd_cue::ReleaseSheet(sheet, 0, 0); };

MGTTennisLoader::MGTTennisLoader() {
    MakeUpperNameKey16("REMAT0001", itemKeys[0]);
    MakeUpperNameKey16("ACMAT0002", itemKeys[1]);
    g_TTennis.loader = this;
}
CMesh* MGTTennisLoader::GetItemMesh(int32_t i) const {
    if (i < 0 || i > 1) return nullptr;
    return GetReactiveObjectResource(itemKeys[i]);
}
MGTTennisLoader::~MGTTennisLoader() {
    if (waterMap != nullptr) waterMap->Release();
    waterMap = nullptr;
    for (CHumanDraw*& d : draws) {
        delete d;
        d = nullptr;
    }
    if (CActArmsDispose* arms = GetArmsDispose())
        for (uint32_t& id : items) {
            // The items are kept as ids and looked up again, so an object already removed
            // elsewhere is simply not found.
            if (id == kNoItem) continue;
            if (Entity* e = arms->FindEntityById(id)) arms->DeleteEntity(e);
            id = kNoItem;
        }
    delete rankingLayout;
    rankingLayout = nullptr;
    delete mainLayout;
    mainLayout = nullptr;
    // Releases what was recorded as loaded, which also holds when loading stopped halfway.
    for (uint32_t i = 0; i < loadedCount; ++i)
        if (releaseSheet != nullptr) releaseSheet(loadedSheets[i]);
    if (g_TTennis.loader == this) g_TTennis.loader = nullptr;
}

bool MGTTennisLoader::LoadSheets() {
    // Sheets per bit of the needed set, in table order; bit 16 stands for the ranking layout, no sheet.
    static const uint32_t kSheets[16][3] = {
        {1187, 2, 1}, {1247, 151, 0}, {1471, 1370, 0}, {1477, 1347, 0}, {1479, 1348, 0}, {1478, 0, 0},
        {1188, 1199, 0}, {1473, 1209, 0}, {1472, 1371, 0}, {1475, 1207, 0}, {1476, 1376, 0}, {1474, 1372, 0},
        {1189, 1200, 0}, {1373, 0, 0}, {1374, 0, 0}, {1375, 0, 0},
    };
    const uint32_t needed = NeededSheets();
    // A sheet that will not load does not stop the others: the rest are still asked for, and the
    // next call tries again just the ones not in.
    bool all = true;
    for (uint32_t bit = 0; bit < 16; ++bit) {
        if (((needed >> bit) & 1u) == 0) continue;
        for (uint32_t sheet : kSheets[bit]) {
            if (sheet == 0) continue;
            bool have = false;
            // Skips sheets already recorded, so calling this each frame loads a sheet once and the
            // destructor releases it once.
            for (uint32_t i = 0; i < loadedCount && !have; ++i) have = loadedSheets[i] == sheet;
            if (have) continue;
            if (loadSheet == nullptr || !loadSheet(sheet)) {
                all = false;
                continue;
            }
            // The table names 29 different sheets, so 32 places are enough. A table that grows
            // past that needs a larger array, as a sheet that is not recorded is not released
            // either.
            if (loadedCount < 32) loadedSheets[loadedCount++] = sheet;
        }
    }
    return all;
}

uint32_t MGTTennisLoader::NeededSheets() const {
    const MGTTennisSettings* s = g_TTennis.settings;
    const int32_t protagonist = s != nullptr ? s->protagonist : 0;
    const int32_t hostess = s != nullptr ? s->hostessIndex : 11;
    const bool ranking = s != nullptr && s->rankingGame != 0;
    // The bits of both characters are joined. Bit 0 is always set, and the ranking run adds bit
    // 16: 0x10001 is both.
    return GetTTennisCharacterMask(GetTTennisProtagonistRow(protagonist)) |
           GetTTennisCharacterMask(GetTTennisOpponentRow(hostess)) | (ranking ? 0x10001u : 1u);
}

// Load spawns the held items and asks for the cue sheets, the layouts, the motion sets and the players'
// draws, polling each until it is in; IsReady then waits for what is still being built.
namespace {
// The players' motion sets: 4972-4976, 5212-5227 and 5343-5360.
template <typename F>
bool TTennisEachMotionSet(F f) {
    // Both ends count, which makes 5, 16 and 18, together 39 sets. The walk stops at the first
    // false, so the request below returns true to reach them all.
    const int32_t ranges[3][2] = {{4972, 4976}, {5212, 5227}, {5343, 5360}};
    for (const auto& r : ranges)
        for (int32_t id = r[0]; id <= r[1]; ++id)
            if (!f(id)) return false;
    return true;
}
}  // namespace

bool MGTTennisLoader::Load() {
    MakeUpperNameKey16("REMAT0001", itemKeys[0]);
    MakeUpperNameKey16("ACMAT0002", itemKeys[1]);
    // The two held items are spawned once, so that their models come in with the game.
    if (CActArmsDispose* arms = GetArmsDispose())
        for (int32_t i = 0; i < 2; ++i) {
            if (items[i] != kNoItem) continue;
            reactive_object* item = arms->SpawnObjectDefault(itemKeys[i], 0, 0, 0, nullptr);
            // False tells the game's state 2 to call Load again next frame. Each step tests what
            // it has already made, so repeating it costs nothing twice.
            if (item == nullptr) return false;
            items[i] = item->GetId();
        }
    if (!LoadSheets()) return false;
    if (!loaded_) {
        ready = 0;
        if (mainLayout == nullptr) mainLayout = new (std::nothrow) CCSEObjAll("pjs_mg_onsentakkyu", 0);
        if (rankingLayout == nullptr && (NeededSheets() & 0x10000u) != 0)
            rankingLayout = new (std::nothrow) CCSEObjAll("pjs_mg_net_ranking", 0);
        if (mainLayout == nullptr) return false;
    }
    if (motionSetsRequested == 0) {
        if (MotionManager* motions = MotionManager::Get())
            TTennisEachMotionSet([motions](int32_t id) {
                motions->RequestMotionSet(id);
                return true;
            });
        motionSetsRequested = 1;
    }
    // The players' models start loading now, so that the match finds them in.
    const MGTTennisSettings* settings = g_TTennis.settings;
    const int32_t rows[2] = {GetTTennisProtagonistRow(settings != nullptr ? settings->protagonist : 0),
                             GetTTennisOpponentRow(settings != nullptr ? settings->hostessIndex : 11)};
    // Three models for each of the two characters: index 4 is the second model of the opponent. A
    // character with fewer models leaves the place null.
    for (int32_t i = 0; i < 6; ++i) {
        if (draws[i] != nullptr) continue;
        const char* model = GetTTennisCharacterModel(rows[i / 3], i % 3);
        if (model == nullptr || model[0] == '\0') continue;
        // The category applies to the allocations between push and pop, so the two calls have to
        // stay paired around the constructor.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        draws[i] = new (std::nothrow) CHumanDraw(model, 1, 0, -1, 1, nullptr, 0);
        vqd::heap_pop_category();
        if (draws[i] != nullptr) CHumanDraw::UpdateDrawObjects(draws[i]);
    }
    if (waterMap == nullptr) waterMap = CreateWaterMapRenderDefault();
    loaded_ = true;
    return true;
}

int32_t MGTTennisLoader::GetWaterMapId() const { return waterMap != nullptr ? waterMap->GetMapId() : -1; }
// Ready once loaded, the players' models in, each layout set up (objects hidden and held) and every motion
// set in (without a motion manager there is nothing to wait for). A layout that cannot be read is not
// waited for: the HUD then stays off rather than the game never starting.
bool MGTTennisLoader::IsReady() {
    if (!loaded_) return false;
    bool drawsIn = true;
    // Every draw is asked, without stopping at the first unfinished one, because this call also
    // moves the loading forward.
    for (CHumanDraw* d : draws)
        if (d != nullptr && CHumanDraw::UpdateLoadState(d) != CHumanDraw::kReady) drawsIn = false;
    const auto setUp = [this](CCSEObjAll* layout, uint32_t bit) {
        if (layout == nullptr || (ready & bit) != 0) return true;
        if (layout->Setup(0) == 1 || layout->IsBuilt()) ready |= bit;
        // A failed layout counts as finished but leaves its ready bit clear.
        return (ready & bit) != 0 || layout->HasFailed();
    };
    const bool main = setUp(mainLayout, 1u);
    // Both layouts are set up before either result is tested, so they advance side by side.
    const bool ranking = setUp(rankingLayout, 2u);
    if (!main || !ranking || !drawsIn) return false;
    const MotionManager* motions = MotionManager::Get();
    return motions == nullptr || TTennisEachMotionSet([motions](int32_t id) { return motions->IsMotionSetResident(id) != 0; });
}

// ---- game

MGTTennisGame::MGTTennisGame() {
    g_TTennis.game = this;
    if (g_pActionManager != nullptr) {
        // Each request pushed is counted in requestDepth, and the destructor clears as many as are
        // left.
        g_pActionManager->PushRequest(1);
        requestDepth = 1;
    }
    if (settings.rankingGame != 0) {
        const int32_t v[5] = {0, 0, 0, 0, 0};
        TTennisStoryFlags(v);
        CScenarioState::SetNamedFlag(556, 1);
    } else {
        // These are the values of a lost match. Unless MatchEnd sets the winning ones, a game that
        // is left early counts as lost.
        const int32_t v[5] = {0, 1, 0, 0, 1};
        TTennisStoryFlags(v);
        CScenarioState::SetNamedFlag(556, 0);
    }
    CRenderTarget::SetPingPong(1);
    // The table draws its own shadows: the shadow map's pass and its second switch are off for the game.
    CShadowMap::SetAuxFlag(0);
    CShadowMap::SetMode(0);
    cameraHistory.Reset();
}

MGTTennisGame::~MGTTennisGame() {
    // Deleted in the body, before the members go, so the HUD list still exists and the match can
    // delete its own elements from it.
    delete match;
    match = nullptr;
    delete pad;
    pad = nullptr;
    if (g_pActionManager != nullptr)
        for (; requestDepth > 0; --requestDepth) g_pActionManager->PushClearRequest();
    CRenderTarget::SetPingPong(0);
    CShadowMap::SetAuxFlag(1);
    CShadowMap::SetMode(1);
    TTennisSetMinigamePlay(0);
    if (g_TTennis.game == this) g_TTennis.game = nullptr;
}

float MGTTennisGame::Step() {
    if (g_pActionManager == nullptr) return 0.5f;
    const uint32_t m = g_pActionManager->m_gameSpeed;
    // Half the scaled time multiplied by the game speed: a time of 1 at speed 2 gives 1.0. A speed
    // of 0 counts as 1, and 0.5 without a manager equals a time of 1 at normal speed.
    return g_pActionManager->GetScaledDeltaTime(0) * (m != 0 ? static_cast<float>(m) : 1.0f) * 0.5f;
}

void MGTTennisGame::Hold(int32_t frames) {
    // A call during a hold restarts the count without a second request, so the single clear in
    // Update is enough. Hold(1) lasts until the start of the next Update.
    holdFrames = frames;
    if (holding == 0) {
        holding = 1;
        ++requestDepth;
        if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    }
}

bool TTennisMouseCounts() {
    if (IsKeyboardMouseActive()) return true;
    const InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr && mouse->m_pointerMode.load() != 0;
}

void MGTTennisGame::ReadInput() {
    if (padSource != nullptr) {
        // A replacement source takes over completely and has to fill g_TTennisInput itself.
        padSource();
        return;
    }
    TTennisInput in;
    // With the keyboard and mouse active, or the mouse in use, the mouse's buttons swing and take the heat
    // shot and its movement steers; the pad counts only with the buttons and axes its listener has enabled.
    const InputMouse* mouse = TTennisMouseCounts() ? g_pInputMouse.load() : nullptr;
    if (pad != nullptr) {
        if (const PadButtonState* st = pad->GetInputState()) {
            // Without a reader all buttons and axes count as enabled.
            const uint32_t enabled = st->reader != nullptr ? static_cast<uint32_t>(st->reader->buttons) : 0xFFFFFFFFu;
            const uint32_t axes = st->reader != nullptr ? st->reader->axes : 0xFFu;
            const uint32_t held = st->held & enabled;
            // The mask keeps the shift below 32, where a shift of a 32-bit value is defined.
            const uint32_t confirm = 1u << (static_cast<uint32_t>(ConfirmButtonIndex) & 31u);
            in.swingHeld = (held & confirm) != 0;
            in.heatHeld = (held & 8u) != 0;
            in.viewHeld = (held & 16u) != 0;
            in.confirmPressed = PadTestButtons(st, confirm) != 0;
            in.h = (axes & 1u) != 0 ? st->left_x : 0.0f;
            in.v = (axes & 2u) != 0 ? st->left_y : 0.0f;
        }
    }
    if (mouse != nullptr) {
        in.swingHeld = in.swingHeld || mouse->GetButtonHeld(0) != 0;
        in.heatHeld = in.heatHeld || mouse->GetButtonHeld(1) != 0;
        // A movement of 3 units or more is full deflection and 1.5 is half. It is added to the
        // stick, so both can steer.
        in.h += std::clamp(mouse->GetMoveX() / 3.0f, -1.0f, 1.0f);
        in.v += std::clamp(mouse->GetMoveY() / 3.0f, -1.0f, 1.0f);
    }
    g_TTennisInput = in;
}

void MGTTennisGame::Update(float dt) {
    // Counted down before anything else, so a hold set by the match in one frame is over before
    // the match runs again.
    if (holdFrames != 0 && --holdFrames == 0) {
        --requestDepth;
        holding = 0;
        if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    }
    slowMotion.Update(g_pActionManager != nullptr && g_pActionManager->m_gameSpeed > 1 ? static_cast<float>(g_pActionManager->m_gameSpeed) : 1.0f);
    cameraHistory.Record(dt);
    ReadInput();
    int32_t guard = 0;
    bool again;
    do {
        if (request != kTTennisGameNoRequest) {
            state = request;
            request = kTTennisGameNoRequest;
        }
        again = Run(state);
    } while (again && ++guard < 32);
    // The match steps before the players and balls, so its placements and orders take effect in
    // this same frame.
    if (match != nullptr) match->Frame();
    humans.Update(dt);
    balls.Update(dt);
    infos.Update(dt);
    fader.Update();
    // Has to follow the humans' update and is repeated each frame, since it hides them for one
    // frame at a time.
    if (drawEnabled == 0) humans.HideAllForFrame();
    sound.Update(dt);
}

bool MGTTennisGame::Run(int32_t s) {
    switch (s) {
        case 0: return false;
        case 1: request = 2; return true;
        case 2:
            if (!loader.Load()) return false;
            // The first visit: the pause manager keeps the game's pause flags from now on.
            if (CScenarioState::TestNamedFlag(1552, 1) == 0) {
                CScenarioState::SetNamedFlag(1552, 1);
                if (CActionBase* pause = GetActionById(kTTennisPauseManagerId)) SetActionPauseFlags(pause, 6);
            }
            request = 3;
            return true;
        case 3:
            if (!loader.IsReady()) return false;
            // With a replacement input source no pad is needed.
            if (pad == nullptr && padSource == nullptr) {
                pad = MGBattingPad::Create();
                if (pad == nullptr) return false;
            }
            drawEnabled = 1;
            // The heat actions' voices are those of this opponent.
            if (auto* sys = dynamic_cast<CActionSoundSysManager*>(GetActionById(kSoundSysManagerActionId)))
                sys->m_hostessVoiceOverride = GetTTennisOpponentHActNumber(settings.hostessIndex);
            // States wait by returning false above this point, so the game is counted as played
            // once, when loading is over.
            TTennisBumpCounter(kTTennisPlayCounterOffset, settings.level);
            request = 4;
            return true;
        case 4:
            if (CActionHActManager* hact = TTennisHAct()) {
                const char* protagonist = GetTTennisProtagonistModel(settings.protagonist);
                const char* opponent = GetTTennisCharacterModel(GetTTennisOpponentRow(settings.hostessIndex), 0);
                if (protagonist != nullptr) hact->SetNameSlot(protagonist, 0);
                if (opponent != nullptr) hact->SetNameSlot(opponent, 1);
            }
            TTennisRequestArchive(0);
            request = 5;
            return true;
        case 5:
            // The start is requested only once the archive is in. After that a refused start is
            // tried again next frame.
            if (!TTennisArchiveResident(0) || !TTennisStartHeatAction(GetTTennisHeatShotRow(0).name)) return false;
            TTennisSetMinigamePlay(1);
            BeginTTennisIntroHeatAction();
            request = 6;
            return true;
        case 6:
            // The opening plays once the manager has started it.
            if (TTennisHAct() != nullptr && !TTennisHAct()->IsPlaying() && TTennisHeatActionRunning()) return false;
            sound.PlayBgm(0);
            request = 7;
            return true;
        case 7:
            if (TTennisHeatActionRunning()) return false;
            // Brings the players back into view. The world stays held until the match has both
            // rackets in hand.
            EndTTennisIntroHeatAction();
            request = 8;
            return true;
        case 8: request = 9; return true;
        case 9: request = 10; return true;
        case 10:
            match = new (std::nothrow) MGTTennisMatch;
            if (match == nullptr) return false;
            // Without this request the new match would stand in its resting state, and state 11
            // below would take it for finished.
            match->request = 1;
            request = 11;
            return true;
        case 11:
            // Both tests are needed: a match with a request still waiting is not at its end even
            // if its state is 0.
            if (match->state != 0 || match->request != kTTennisMatchNoRequest) return false;
            request = 12;
            return true;
        case 12:
            // The whole-screen fade of the mission, black and drawn over the game's own screens.
            CMissionCommand(GetCurrentMission()).FadeScreen(1, 120.0f, 0, 0);
            sound.StopBgm(120);
            request = 13;
            return true;
        case 13:
            if (!ScreenFadeIsDone()) return false;
            // Back to the resting state, which marks the end of the whole game once the screen is
            // black.
            request = 0;
            return true;
        default: return false;
    }
}
