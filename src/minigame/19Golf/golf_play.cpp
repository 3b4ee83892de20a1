/*
 * Runs the golf round as a state machine: Update calls the current update handler each frame, Draw
 * the current draw handler, and a state ends by installing the next one through SetUpdateHandler
 * or SetDrawHandler. A hole goes from SetupHole through UpdateWaitStage to the opening and then to
 * UpdateAddress, where aim, club, spin and power are chosen and from which the swing, the putt or
 * one of the two camera views starts. The states share the golfer in turn and its ball, the
 * predicted target point, the camera and a per-frame flag that lets one input win. ResetShotState
 * has to run before a shot is set up, since the set-up code fills in fields that it clears. Props
 * and cameras handed to their managers are kept here as ids and given back in the destructor.
 */
#include "src/minigame/19Golf/golf_play.h"

#include <cmath>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

#include "engine/collision/world_queries.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_pause.h"
#include "src/cse/layout.h"
#include "src/effect/human_talk_emotion.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/file/file_plain.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/action/screen_fade.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/input_device_manager.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/entity/entity_registry.h"
#include "src/scene/scene_pass.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "port/button_assignment.h"
#include "src/sixaxis_slot.h"
#include "src/stage/stage_wind.h"

namespace mng_golf {

namespace {

constexpr uint32_t kGolfHeapTemp = 12;
constexpr uint32_t kGolfHalfShotButton = 0x8;
constexpr uint32_t kGolfAddressLockFrames = 20;

constexpr uint32_t kGolfNextClubButton = 0x40;
constexpr uint32_t kGolfViewButton = 0x800;
constexpr float kGolfGreenViewRange = 35.0f;
constexpr float kGolfViewDistance = 17.0f;
constexpr uint32_t kGolfPreviousClubButton = 0x80;

// A missing listener, or one without an input state, reads as no press, so callers can test the
// result without checking the pad. The other pad helpers below follow the same rule.
uint32_t GolfPadRepeat(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? pad->GetRepeat(mask, 30, 2) : 0;
}

uint32_t GolfPadHeld(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? pad->held & mask : 0;
}

constexpr uint32_t kGolfAimButtons[2] = {0x80000, 0x40000};

// The aim value: the left stick's x while its channel is enabled for the reader.
float GolfPadAim(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad == nullptr) return 0.0f;
    if (pad->reader != nullptr && (pad->reader->axes & 1u) == 0) return 0.0f;
    return pad->left_x;
}

// Heading 0 points along -Z. The result has length 1, so callers multiply it by the distance they
// want from the ball.
GolfVec AimDirection(float degrees) { return RotY(GolfVec{0, 0, -1, 0}, DegToRad(degrees)); }

// Hole numbers index the table directly, and a number outside 0 to 9 reads row 0, so a bad hole
// never reads past the table.
GolfVec PlayHoleTablePoint(const GolfPoint (&table)[10], int32_t hole) {
    const GolfPoint& p = table[hole >= 0 && hole < 10 ? hole : 0];
    return {p.x, p.y, p.z, 0};
}

ct::vec4 StanceV4(GolfVec v, float w = 0) { return ct::vec4{v.x, v.y, v.z, w}; }

// The surface kind sits in bits 8 to 15 of the attribute: 0x4D00 gives 0x4D, which is 77. Only 77
// and 79 pass here, a narrower set than the 77 to 79 that GolfGroundBelow looks through.
bool StanceIsSeeThrough(const ct::hit_result& hit) {
    const uint32_t kind = (hit.attribute >> 8) & 0xFF;
    return kind == 77 || kind == 79;
}

int32_t StanceKind(const ct::hit_result& hit) { return int32_t((hit.attribute >> 8) & 0xFF); }

// Straight down from the point: 1 when the ground there is water, lies more than 0.75 above the ball, or (when
// missing counts) is not there at all.
bool StanceFootingBad(GolfVec from, float ballY, bool missIsBad) {
    ct::ray r{StanceV4(from), ct::vec4{0, -1, 0, 0}};
    ct::hit_result hit{};
    if (ct::ray_cast(&hit, r, kGolfCollisionMask) == 0) return missIsBad;
    // The comparison is strict, so ground exactly 0.75 above the ball still passes. Ground below
    // the ball is accepted at any depth.
    return StanceKind(hit) == 40 || hit.point.y > ballY + 0.75f;
}

uint32_t GolfPadTest(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? PadTestButtons(pad, mask) : 0;
}

// The named flag that says the two player slots chose their characters.
constexpr int32_t kGolfSlotChoiceFlag = 625;
constexpr uint32_t kGolfCueClub = 0x10006;
constexpr uint32_t kGolfCueSpin = 0x10001;
constexpr uint32_t kGolfCueMenu = 0x10011;
constexpr uint32_t kGolfCueLineHint = 0x2E40005;
constexpr uint32_t kGolfMenuButton = 0x4;
constexpr int32_t kGolfCompanionPose = 1517;
constexpr int32_t kGolfLineHintEmotion = 5;
constexpr int32_t kGolfHostessPose = 2525;
constexpr uint32_t kGolfCameraButtons = 0xF00000;
constexpr uint32_t kGolfViewTiltUp = 0x100000;
constexpr uint32_t kGolfViewTiltDown = 0x200000;
constexpr uint32_t kGolfViewTurnButtons = 0xC00000;
constexpr uint32_t kGolfViewTurnChannel = 0x4;
constexpr uint32_t kGolfViewTiltChannel = 0x8;
constexpr uint32_t kGolfCueHalfShot = 0x10005;

void GolfPlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel)); }

// The hostess's line as the golfer takes the address: the tee of a par 3 or 5, the putt, or the wind.
int32_t GolfHostessAddressColumn(int32_t par, int32_t stroke, bool putter, float wind) {
    // The tests run in order, so a tee shot on a par 3 or 5 gets its own line whatever the wind or
    // club. With the putter, stroke 2 on a par 4 gives 2 - 4 = -2 and column 11, while stroke 3
    // gives -1 and column 17. Wind counts only when none of these apply.
    if (stroke == 1 && par == 3) return 10;
    if (stroke == 1 && par == 5) return 9;
    if (putter) return stroke - par == -2 ? 11 : 17;
    return wind >= 4.0f ? 8 : 16;
}

// The 16-bit angle of (y, x), as the engine's atan2 gives it.
int32_t GolfAngle16(float y, float x) { return vqd::math_atan2_angle16(y, x); }

constexpr const char* kGolfPinFlagProp = "ZADOD8100";
constexpr int32_t kGolfHudObjects = 46;

// The wood, iron and putter props of each club set the gear screen can store; any other set has none.
struct GolfClubSetProps {
    int32_t set;
    const char* names[3];
};
// Looked up by the stored item number, not by position. The names are in club kind order, so kind
// 1 to 3 used by HoldClubProp is the index plus one.
constexpr GolfClubSetProps kGolfClubSetProps[] = {
    {0, {"ACYAM7100", "ACYAM7101", "ACYAM7102"}},
    {1045, {"ACSAI0017", "ACSAI0014", "ACSAI0020"}},
    {1046, {"ACSAI0018", "ACSAI0015", "ACSAI0021"}},
    {1047, {"ACSAI0019", "ACSAI0016", "ACSAI0022"}},
};

// Gives null both when there is no action manager and when the action under that id is of another
// type, so each caller tests the result before using it.
CActionCameraManager* GolfCameraManager() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
}

}  // namespace

// A cue packs the sheet number in the high 16 bits and the column in the low 16. Character 1 with
// column 5 gives 1400 << 16 | 5, or 0x5780005. Zero means there is no cue.
uint32_t GolfGolferCue(int32_t character, int32_t column) {
    static constexpr uint32_t kSheet[4] = {1205, 1400, 1408, 1410};
    // A saved character outside the four has no row; column 11 is an empty entry.
    if (character < 0 || character > 3 || column < 0 || column > 10) return 0;
    return (kSheet[character] << 16) | uint32_t(column);
}

// Columns 0 to 21 address the golf sheet of the hostess directly, while 22 to 27 are six talk
// lines found on a second sheet. Out-of-range input gives 0, which callers treat as nothing to
// play.
uint32_t GolfHostessCue(uint32_t hostess, int32_t column) {
    static constexpr uint32_t kGolfSheet[10] = {1406, 1208, 1401, 1206, 1407, 1402, 1409, 1403, 1404, 1405};
    static constexpr uint32_t kTalkSheet[10] = {1199, 1209, 1371, 1207, 1376, 1372, 1200, 1373, 1374, 1375};
    static constexpr uint32_t kLastTalkCue[10] = {18, 18, 19, 17, 18, 19, 17, 17, 17, 19};
    if (hostess >= 10 || column < 0 || column > 27) return 0;
    if (column < 22) return (kGolfSheet[hostess] << 16) | uint32_t(column);
    // The last talk line has a different number from sheet to sheet, hence the extra table.
    // Hostess 3 with column 27 takes entry 5, which is cue 17 on sheet 1207.
    const uint32_t talk[6] = {0, 1, 4, 5, 20, kLastTalkCue[hostess]};
    return (kTalkSheet[hostess] << 16) | talk[column - 22];
}

CGolfPlay::CGolfPlay(CSIXAXISListener* listener) : m_listener1(listener), m_activeListener(listener) {
    m_course.ShowStartArea();
    ++g_EntityChangeCounter;
    // The push can fail, and the result is kept so that the category is popped only if it was
    // pushed. An unmatched pop would remove a category set by the caller.
    const bool instance = vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0) != vqd::kHeapFail;
    auto* camera = new CGolfCamera();
    if (instance) vqd::heap_pop_category();
    camera->SetNameAndRegister("CGolfCamera");
    m_camera = camera;
    if (CActionCameraManager* cameras = GolfCameraManager()) {
        const uint32_t id = cameras->AddCamera(camera);
        if (id != kCameraIdFailure) {
            // This flag settles ownership for the destructor: a registered camera is removed
            // through the manager, an unregistered one is deleted directly.
            m_cameraId = id;
            m_cameraRegistered = true;
            // The round is seen through its own camera from the first frame.
            cameras->SetCurrentCamera(int32_t(id), 1);
            if (auto* found = dynamic_cast<CGolfCamera*>(cameras->FindCamera(int32_t(id)))) m_camera = found;
        }
    }
    // Two players who chose their characters play those; otherwise the protagonist of the story plays.
    const bool slots = CScenarioState::TestNamedFlag(kGolfSlotChoiceFlag, 1) != 0;
    const int32_t character = slots ? GetPlayerSlotChoice(0) : GetCurrentProtagonist();
    m_golfer1 = new CGolfPlayer(slots ? GetPlayerModelName(0) : GetProtagonistModelName(character));
    m_golfer1->m_play = this;
    m_golfer1->m_protagonist = character;
    // Player 1 is both in turn and first to play until something changes the order. SetupHole
    // starts each hole with the honour golfer.
    m_currentGolfer = m_honourGolfer = m_golfer1;
    // 4 MiB of grid points: a refused allocation leaves the grid and the rings without points to draw.
    const bool temp = vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0) != vqd::kHeapFail;
    // The nothrow form gives null instead of throwing, and both arrays start zeroed, so a row has
    // no points until its count is raised. Users of either array have to test it for null, as
    // ResetShotState does.
    m_gridPoints = new (std::nothrow) GolfVec[kGolfGridRows * kGolfGridRowPoints]();
    m_gridCounts = new (std::nothrow) uint32_t[kGolfGridRows]();
    if (temp) vqd::heap_pop_category();
    const int32_t clubSet = GetGolfSaveBlock().ClubSetItem();
    // Names are copied only for a set found in the table. For another set the name buffers are not
    // written here, and the empty-name tests below and in HoldClubProp skip the props.
    for (const GolfClubSetProps& row : kGolfClubSetProps)
        if (row.set == clubSet)
            for (int32_t i = 0; i < 3; ++i) CopyGolfName(m_clubPropNames[i], int32_t(sizeof m_clubPropNames[i]), row.names[i]);
    // Each request made by name here is matched by a release by the same name in the destructor.
    // The two loops have to keep the same condition, or the requests and releases no longer
    // balance.
    for (const char* name : m_clubPropNames)
        if (name[0] != '\0') RequestReactiveObjectByName(name, 0, 1);
    RequestReactiveObjectByName(kGolfPinFlagProp, 0, 1);
    if (CActArmsDispose* arms = g_pActionManager != nullptr ? GetArmsDispose() : nullptr) {
        uint8_t key[16];
        MakeUpperNameKey16(kGolfPinFlagProp, key);
        uint32_t id = kEntityNoId;
        if (reactive_object* flag = arms->SpawnObjectDefault(key, 0, 0, 0, &id)) {
            // The id is stored rather than the pointer, so PinFlag can look the flag up afresh and
            // get null once the object is gone.
            m_extraProp = flag->GetId();
            reactive_object::PlaceInWorld(flag, -1);
        }
    }
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kGolfStageActionId));
    // The first two meshes are the ones DrawWorldAids needs before it draws the aim indicator.
    // Without a stage the search is given a null stage and area.
    const uint16_t meshIds[5] = {101, 102, 200, 201, 202};
    for (int32_t i = 0; i < 5; ++i)
        m_aimMeshes[i] = FindStageMeshById(stage, meshIds[i], stage != nullptr ? stage->streaming.currentArea : nullptr);
    m_selectWindow = new CSpriteSelectWindow();
    m_popupWindow = new CSprPopupWindow(0, 1);
    m_cursorSprite = new CSprite();
    m_cursorSprite->SetPosition(CRenderTarget::GetWidth(2) * 0.5f, 610.0f, 0xFFFF);
    m_cursorSprite->SetTexture(10);
    m_cursorSprite->SetSize(32.0f, 32.0f);
    m_cursorSprite->SetScale(1.5f, 1.5f);
    m_protagonist = GetCurrentProtagonist();
    // The round's own render texture (the overhead map is drawn into it).
    m_extraTexture = CRenderTarget::CreateGolfTarget() != 0 ? 1 : 0;
}

CGolfPlay::~CGolfPlay() {
    delete m_cursorSprite;
    m_cursorSprite = nullptr;
    // Destroying a loader that is still loading cancels its request, so a hole camera file that never
    // arrived is not left behind.
    delete m_pendingFile;
    m_pendingFile = nullptr;
    delete m_selectWindow;
    delete m_popupWindow;
    m_selectWindow = nullptr;
    m_popupWindow = nullptr;
    delete m_opponent;
    m_opponent = nullptr;
    // The flag object is removed before its model is released by name a few lines below. The club
    // props follow the same order: objects first, names after.
    if (reactive_object* flag = PinFlag())
        if (CActArmsDispose* arms = GetArmsDispose()) arms->RemoveObject(flag);
    m_extraProp = 0;
    ReleaseReactiveObjectByName(kGolfPinFlagProp, 0, 0);
    // The hands are emptied before the club props are destroyed, so the golfer is not left holding
    // an object that has been removed.
    EmptyGolferHands();
    for (int32_t kind = 1; kind <= 3; ++kind) DestroyClubProp(kind);
    for (const char* name : m_clubPropNames)
        if (name[0] != '\0') ReleaseReactiveObjectByName(name, 0, 0);
    CActionCameraManager* cameras = GolfCameraManager();
    if (cameras != nullptr && m_holeCameraRegistered) cameras->RequestRemove(int32_t(m_holeCameraId), 0, 0);
    // A camera the manager has accepted is only asked to be removed, because deleting it here as
    // well would destroy it twice. One that was never accepted still belongs to this object and is
    // deleted.
    if (m_cameraRegistered && cameras != nullptr)
        cameras->RequestRemove(int32_t(m_cameraId), 0, 0);
    else if (!m_cameraRegistered)
        delete m_camera;
    m_camera = nullptr;
    delete m_golfer1;
    delete m_golfer2;
    // Player 2 may share player 1's listener, which is not the round's to destroy.
    if (m_listener2 != nullptr && m_listener2 != m_listener1) {
        // Detached before it is deleted, so the input device manager is not left with a listener
        // that no longer exists.
        CActInputDeviceManager::DetachListener(m_listener2);
        delete m_listener2;
    }
    ReleasePartnerModel();
    delete[] m_gridPoints;
    delete[] m_gridCounts;
    ReleaseShotEffects();
    delete m_teammate;
    if (m_extraTexture != 0) CRenderTarget::ReleaseGolfTarget();
    for (int32_t i = 3; i >= 0; --i) m_effectRefs[i].reset(nullptr);
}

// Whose turn it is has no flag of its own: it follows from the update handler. A new state for a
// computer golfer has to be added here, or Update and Draw will treat it as a turn of the player.
bool CGolfPlay::IsOtherGolferTurn() const {
    return m_updateHandler == &CGolfPlay::UpdatePartnerTurn || m_updateHandler == &CGolfPlay::UpdateRivalTurn;
}

// The state and its answer to a pause are stored together, so an answer given for one state does
// not linger when the next is installed through this call.
void CGolfPlay::SetUpdateHandler(Handler h, PauseHandler pauseAnswer) {
    m_updateHandler = h;
    m_pauseAnswer = pauseAnswer;
}

// DrawLate acts on the overlay tag by itself, so a tag left behind by the previous draw state
// would go on being drawn. The map tag survives only under DrawPlay and DrawFlight, the hole panel
// tag only under DrawHoleIntro.
void CGolfPlay::SetDrawHandler(Handler h) {
    m_drawHandler = h;
    if (h != &CGolfPlay::DrawPlay && h != &CGolfPlay::DrawFlight && m_overlayTag == &CGolfPlay::OverlayMapPending)
        m_overlayTag = &CGolfPlay::HandlerNone;
    if (h != &CGolfPlay::DrawHoleIntro && m_overlayTag == &CGolfPlay::DrawHolePanel)
        m_overlayTag = &CGolfPlay::HandlerNone;
}

void CGolfPlay::Draw() {
    ++m_draws;
    (this->*m_drawHandler)();
    // Done after the handler has drawn. The ball of the golfer in turn is left alone while a
    // computer golfer plays.
    if (!IsOtherGolferTurn() && m_currentGolfer != nullptr) m_currentGolfer->m_ball->HideBallIfSunk();
}

// The order is fixed: who is shown and who is hidden is settled first, then the state runs, then
// the ball transform follows the position the state left.
void CGolfPlay::Update() {
    ++m_updates;
    // This happens once: the cloth weights are set on the first frame the partner's motion is
    // ready, and m_partnerReady keeps it from being repeated.
    if (m_partnerReady == 0 && m_partnerHuman != nullptr && m_partnerHuman->m_motion != nullptr &&
        m_partnerHuman->m_motion->IsMotionReady()) {
        m_partnerReady = 1;
        if (m_manager != nullptr) m_manager->SetClothWeights(m_partnerHuman, 0.0f);
    }
    if (!IsOtherGolferTurn()) {
        if (m_currentGolfer != nullptr) m_currentGolfer->ShowClub();
        // Between their turns the computer golfers stand where they last stood.
        if (m_opponent != nullptr) m_opponent->RefreshIdle();
        if (m_teammate != nullptr) m_teammate->RefreshIdle();
        // The partner keeps what she holds out of sight while she walks the course.
        if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
        if (m_mode == 6) {
            // Player 2 with a pad of its own owns the pause screens while in turn.
            const bool second = m_golfer2 != nullptr && m_currentGolfer == m_golfer2 && m_listener2 != nullptr;
            // Both pause screens are told who owns them on each frame of a mode 6 round, so
            // ownership follows the turn without a separate hand-over step.
            if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId)))
                pause->SetMode(second ? 0 : 1, second ? 1 : 0);
            if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)))
                select->SetMode(second ? 0 : 1, second ? 1 : 0);
            // The golfer out of turn has club and ball hidden. With player 1 in turn this picks
            // player 2, and the other way round.
            if (m_golfer2 != nullptr) (m_currentGolfer == m_golfer1 ? m_golfer2 : m_golfer1)->HideClubAndBall();
        }
    } else if (m_currentGolfer != nullptr) {
        m_currentGolfer->HideClubAndBall();
    }
    (this->*m_updateHandler)();
    // The turn is tested again because the handler that just ran may have passed it on.
    if (!IsOtherGolferTurn() && m_currentGolfer != nullptr) m_currentGolfer->m_ball->UpdateBallTransform();
}

int32_t CGolfPlay::CurrentScenePass() { return SceneCameras.currentPass; }

// The late 2-D pass: the overlay half belongs to scene passes 3 and 4; the golf action calls it from pass
// 22, where the hole panel comes from the hole-intro draw alone.
void CGolfPlay::DrawLate() {
    ++m_lateDraws;
    // The map call comes before the pass test, so it runs on each call of this method, while the
    // overlays below are limited to passes 3 and 4.
    DrawOverheadMap(1);
    const int32_t pass = CurrentScenePass();
    if (pass != 3 && pass != 4) return;
    if (m_overlayTag == &CGolfPlay::OverlayMapPending)
        OverlayMapPending();
    else if (m_overlayTag == &CGolfPlay::DrawHolePanel && !IsOtherGolferTurn())
        DrawHolePanel();
}

void CGolfPlay::DrawHoleIntro() {
    m_course.Draw();
    if (!IsOtherGolferTurn()) DrawHolePanel();
}

void CGolfPlay::DrawPartnerTurn() {
    DrawHoleIntro();
    if (m_opponent != nullptr) m_opponent->Draw();
}

// The fly-over of the hole opening draws no rival.
void CGolfPlay::DrawRivalTurn() {
    DrawHoleIntro();
    if (m_teammate != nullptr && m_updateHandler != &CGolfPlay::UpdateHoleFlyOver) m_teammate->Draw();
}

// Compares the direction from the ball to the partner with the aim, and calls the line clear when
// they differ by more than 7 degrees. Distance plays no part, so a partner far down the line still
// blocks it. With no partner or no golfer the line is clear.
bool CGolfPlay::IsLineClear() const {
    if (m_partnerHuman == nullptr || m_currentGolfer == nullptr) return true;
    const CGolfBall* ball = m_currentGolfer->m_ball;
    EntityVec4 at{};
    m_partnerHuman->GetPosition(&at);
    const float dx = at.x - ball->m_pos.x;
    const float dz = at.z - ball->m_pos.z;
    const GolfVec aim = AimDirection(ball->m_heading);
    // Both directions in whole 16-bit steps, as the rest of the round measures its angles.
    const int16_t steps = int16_t(GolfAngle16(-dx, -dz) - GolfAngle16(-aim.x, -aim.z));
    // The cast to 16 bits in the step above makes the difference take the short way round. Angles
    // of 32000 and -32000 differ by 64000 steps, which wraps to -1536, or about 8.4 degrees, and
    // so count as clear.
    return std::fabs(float(steps) * (360.0f / 65536.0f)) > 7.0f;
}

// The golfer at the ball: the aim, club, spin and half-shot inputs, the menu, the view requests and the
// camera orbit behind the ball.
void CGolfPlay::UpdateAddress() {
    m_viewEntered = 0;
    // One input is served per frame. The steps below set this flag when they take a press, and
    // later steps test it, so their order is the priority between buttons.
    m_inputTaken = 0;
    SetDrawHandler(&CGolfPlay::DrawPlay);
    if (m_manager != nullptr) m_manager->m_drawHandler = &CGolfManager::DrawRound;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    m_gauge = m_shotPower = m_impact = 0;
    m_landPos = {};
    m_stateFrames = 0;
    m_motionFrames = 0;
    m_exactImpactFrames = 0;
    // The gauge and frame counters are already cleared at this point, so an early return still
    // leaves no values from the previous shot.
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    ball->Update();
    m_currentGolfer->StoreImpactOffset();
    m_addressPos = ball->m_pos;
    m_lie = uint32_t(ball->m_groundKind);
    ball->m_lost = 0;
    // Stroke 1 is the tee shot. The flag goes to the camera calls, which take it as an argument of
    // their own.
    const int32_t first = m_currentGolfer->m_stroke == 1 ? 1 : 0;
    // The partner waits beside the ball in her own pose.
    if (m_partnerHuman != nullptr && (m_partnerKind == 5 || m_partnerKind == 7)) {
        const int32_t pose = m_partnerKind == 5 ? kGolfCompanionPose : kGolfHostessPose;
        // The motion is changed only when it differs, because this runs each frame and would
        // otherwise start the pose again and again.
        if (m_partnerHuman->m_motion != nullptr && m_partnerHuman->m_motion->GetMotionId() != pose)
            m_partnerHuman->m_motion->ChangeMotion(pose);
        // She speaks once a shot; taking the swing lets her speak again at the next one.
        if (m_partnerKind == 7 && m_hostessLineDone == 0) {
            m_hostessLineDone = 1;
            const int32_t hole = CurrentHole();
            const int32_t par = kHolePar[hole >= 0 && hole < 10 ? hole : 0];
            const int32_t column = GolfHostessAddressColumn(par, m_currentGolfer->m_stroke, m_currentGolfer->m_club >= 13,
                                                            Length3(m_wind));
            if (const uint32_t cue = GolfHostessCue(m_hostessIndex, column)) GolfPlayCue(cue);
        }
    }
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    if (m_camera != nullptr) {
        const GolfVec to = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        m_camera->m_target = m_camera->m_placed != 0 ? m_camera->m_target + (to - m_camera->m_target) * 0.3f : to;
    }
    // Aim comes first and the club second, since the target point worked out below depends on
    // both. Taken in another order, the guide would show the previous frame's aim or club.
    SetAim(first);
    // On ground kind 36 ChooseClubForLie has handed out club 13, and the player cannot change it
    // there.
    if (m_lie != 36) ChangeClub();
    // Clubs run from 0 to 13 and 13 is the putter. Its target is the end of a guide along the
    // ground, while the other clubs use a predicted landing point.
    const bool putter = m_currentGolfer->m_club >= 13;
    if (putter) {
        ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
        ball->m_pinIn = 0;
        SetGolferSeeThrough();
    } else {
        ball->PredictLanding(&m_targetPos);
        ball->m_pinIn = 1;
        ChooseSpin();
        SetImpactBand(int32_t(m_lie));
        ShowPinFlag(true);
    }

    // No swing in the first frames at the ball, so a press that ended the last state does not start one.
    const uint32_t confirm = 1u << (uint32_t(ConfirmButtonIndex) & 31);
    // Counts 20 frames during which confirm is not read. The menu, half-shot and view buttons
    // further down do not wait for this count.
    if (m_subFrames < kGolfAddressLockFrames) {
        ++m_subFrames;
    } else if (m_inputTaken == 0 && IsLineClear()) {
        ball->m_guideAlpha = 100;
        if (GolfPadTest(m_activeListener, confirm) != 0) {
            m_inputTaken = 1;
            m_viewYaw = 0;
            // Zeroed so that the lock applies again when the address is next entered, for example
            // after a cancelled swing.
            m_subFrames = 0;
            m_hostessLineDone = 0;
            if (putter) {
                m_gauge = 0.03f;
                m_currentGolfer->TakeAddress();
                SetUpdateHandler(&CGolfPlay::UpdatePutt);
            } else {
                m_gauge = 2.0f / 43.0f;
                m_currentGolfer->StartBackswing();
                SetUpdateHandler(&CGolfPlay::UpdateSwing);
            }
        }
    } else if (m_inputTaken == 0) {
        // The partner stands in the line: the guide pulses and a press earns one warning per shot.
        ball->PulseGuideAlpha();
        // Confirm does not start a swing in this branch, so the partner has to be out of the line
        // first. A second press is ignored until ResetShotState clears m_lineHintGiven.
        if (m_lineHintGiven == 0 && GolfPadTest(m_activeListener, confirm) != 0) {
            m_inputTaken = 1;
            m_subFrames = 0;
            GolfPlayCue(kGolfCueLineHint);
            // The partner cannot be null here: IsLineClear answers true without one, and this
            // branch is reached only when it answered false. The talk module may still be absent,
            // hence the test.
            if (auto* talk = dynamic_cast<HumanTalkEmotion*>(m_partnerHuman->FindModuleByName(kHumanTalkEmotionName)))
                talk->SetEmotion(kGolfLineHintEmotion);
            m_lineHintGiven = 1;
        }
    }
    if (m_inputTaken == 0 && GolfPadRepeat(m_activeListener, kGolfMenuButton) != 0) {
        m_inputTaken = 1;
        // In mode 2 the press is still taken, so it blocks the later inputs of the frame, but no
        // score card opens.
        if (m_mode != 2) {
            SetDrawHandler(&CGolfPlay::HandlerNone);
            if (m_manager != nullptr) m_manager->OpenScoreCard();
            GolfPlayCue(kGolfCueMenu);
            m_aimRate = 0;
            m_viewYaw = m_viewPitch = 0;
            if (m_camera != nullptr) m_cameraSnapshot = m_camera->m_eye;
        }
    }
    if (m_inputTaken == 0 && GolfPadTest(m_activeListener, kGolfHalfShotButton) != 0) ToggleHalfShot();
    if (m_camera != nullptr) {
        // Here m_viewYaw is an offset from the ball's heading. Offsets below 0.0001 are set to
        // zero, which ends the slow return to centre made at the bottom of this method.
        if (std::fabs(m_viewYaw) > 0.0001f) {
            m_camera->m_placed = 1;
            m_camera->m_highClearance = 1;
        } else {
            m_viewYaw = 0;
        }
        // The camera swings round behind the ball a tenth of the way each frame.
        const float yaw = ball->m_heading + m_viewYaw;
        const GolfVec t = RotY(RotX(GolfVec{0, 0, -1, 0}, DegToRad(10.0f)), DegToRad(yaw + 180.0f));
        // Each frame leaves 0.9 of the gap, so after 7 frames about 0.48 of it remains. The
        // direction approaches the goal without jumping when the aim moves.
        m_camera->m_dir = m_camera->m_dir + (t - m_camera->m_dir) * 0.1f;
        m_camera->SetOrbitAndYaw(yaw, m_viewPitch, 6.8f, first);
    }
    const bool viewPressed = GolfPadTest(m_activeListener, kGolfViewButton) != 0;
    // The view opens only after a few frames at the ball, so the press that closed a view does not
    // open it again at once.
    if (m_inputTaken == 0 && m_subFrames > 3 && viewPressed) RequestView();
    // Once the camera buttons are let go the view eases back behind the ball: an offset of 30
    // degrees goes to 18, then 10.8, and so on.
    if (GolfPadHeld(m_activeListener, kGolfCameraButtons) == 0 && !viewPressed) {
        m_viewYaw *= 0.6f;
        m_viewPitch *= 0.6f;
    }
}

// The effect lasts one frame, so a state that wants the golfer faded has to call this on each of
// its frames.
void CGolfPlay::SetGolferSeeThrough() {
    if (m_currentGolfer == nullptr || m_currentGolfer->m_human == nullptr) return;
    // One frame at 0.3: the putt's views look past the golfer.
    m_currentGolfer->m_human->m_oneShotAlpha = 0.3f;
    m_currentGolfer->m_human->m_oneShotAlphaFlag = 1;
}

// The putter takes no spin. For other clubs at most one nudge is made per frame, and when several
// buttons repeat together the first row of the table wins.
void CGolfPlay::ChooseSpin() {
    if (m_currentGolfer == nullptr || m_currentGolfer->m_club >= 13) return;
    // When an earlier step has already used the frame's input the last spin kind stays. Otherwise
    // it is cleared, so it names a direction only while one is being pressed.
    if (m_inputTaken == 0) m_spinKind = 0;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const int32_t margin = int32_t(m_spinLevel);
    const struct {
        uint32_t bit;
        int32_t (CGolfBall::*nudge)(int32_t);
        uint32_t kind;
    } spins[] = {
        {1u << 12, &CGolfBall::NudgeImpactYPlus, 1},
        {1u << 13, &CGolfBall::NudgeImpactYMinus, 2},
        {1u << 15, &CGolfBall::NudgeImpactXMinus, 4},
        {1u << 14, &CGolfBall::NudgeImpactXPlus, 3},
    };
    for (const auto& spin : spins) {
        if (GolfPadRepeat(m_activeListener, spin.bit) == 0) continue;
        m_inputTaken = 1;
        // The sound depends on the nudge giving a nonzero result, but the spin kind is recorded
        // either way, so a press without sound still shows its direction.
        if ((ball->*spin.nudge)(margin) != 0) GolfPlayCue(kGolfCueSpin);
        m_spinKind = spin.kind;
        return;
    }
}

// Turns the ball by the difference between its present aim and the direction to the cup. Both
// angles are in steps of 65536 to a circle, so a difference of 8192 becomes a turn of 45 degrees.
void CGolfPlay::AimAtCup() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const GolfVec toCup = ball->m_holePos - ball->m_pos;
    const int32_t a = GolfAngle16(toCup.z, toCup.x);
    const int32_t b = GolfAngle16(ball->m_aimDir.z, ball->m_aimDir.x);
    ball->Turn(float(b - a) * (360.0f / 65536.0f));
}

// Runs the gauge back to zero while the golfer returns from the backswing, waits until frame 45,
// then puts the golfer at the ball again and goes back to UpdateAddress. m_motionFrames has to be
// 0 on entry for this timing to hold.
void CGolfPlay::UpdateSwingCancel() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    if (m_camera != nullptr) m_camera->SetBehind(ball->m_heading, m_currentGolfer->m_stroke == 1 ? 1 : 0);
    ++m_motionFrames;
    const GolfMotion* motion = m_currentGolfer->GetMotion();
    const float length = motion != nullptr ? motion->GetLength() : 0.0f;
    const float k = GolfFrameRateHalved() ? 2.0f : 1.0f;
    // With length 20 at full rate this branch runs for frames 1 to 39 and takes 0.025 off the
    // gauge each time. At the halved rate it runs for 19 frames and takes 0.05. Without a motion
    // the length is 0 and only the wait remains.
    if (length > 0.0f && float(m_motionFrames) < 2.0f * length / k) {
        m_gauge -= k * 0.5f / length;
        if (m_gauge < 0.0f) m_gauge = 0.0f;
        // The motion needs no null test here, because the length is above zero only when there is
        // one.
        if (motion->MayBeLeft() && m_currentGolfer->m_club < 13) m_currentGolfer->ReturnToAddress();
    } else if (m_motionFrames < 45) {
        m_gauge = 0;
    } else {
        m_motionFrames = 0;
        if (m_manager != nullptr && m_currentGolfer->m_human != nullptr) {
            // The golfer is set back on the ball with the angle it already has, in case the motion
            // shifted it.
            const float p[4] = {ball->m_pos.x, ball->m_pos.y, ball->m_pos.z, 1.0f};
            m_manager->PlaceGolfer(m_currentGolfer->m_human, p, m_currentGolfer->m_human->GetAngle(), 1);
        }
        m_currentGolfer->TakeAddress();
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
    }
}

// Kinds are 1 to 3 and stored one lower. The lookup by id gives null for a prop that was never
// spawned or no longer exists, and HoldClubProp then spawns one.
reactive_object* CGolfPlay::ClubProp(int32_t kind) const {
    if (kind < 1 || kind > 3 || m_clubProps[kind - 1] == 0 || g_pEntityManager == nullptr) return nullptr;
    return dynamic_cast<reactive_object*>(g_pEntityManager->FindById(m_clubProps[kind - 1]));
}

// The id is cleared even when the object cannot be found, so a stale id is not looked up again.
void CGolfPlay::DestroyClubProp(int32_t kind) {
    if (kind < 1 || kind > 3) return;
    if (reactive_object* prop = ClubProp(kind))
        if (CActArmsDispose* arms = GetArmsDispose()) arms->RemoveObject(prop);
    m_clubProps[kind - 1] = 0;
}

reactive_object* CGolfPlay::PinFlag() const {
    if (m_extraProp == 0 || g_pEntityManager == nullptr) return nullptr;
    return dynamic_cast<reactive_object*>(g_pEntityManager->FindById(m_extraProp));
}

void CGolfPlay::ShowPinFlag(bool shown) {
    if (reactive_object* flag = PinFlag()) flag->SetVisible(shown);
}

void CGolfPlay::PlacePinFlag(bool hide) {
    reactive_object* flag = PinFlag();
    if (flag == nullptr) return;
    const int32_t hole = CurrentHole();
    const GolfPoint cup = kHoleCup[hole >= 0 && hole < 10 ? hole : 0];
    flag->SetPosition(EntityVec4{cup.x, cup.y, cup.z, 1.0f});
    // With no horizontal wind there is no direction to take, so the flag keeps the rotation it
    // had.
    if (m_wind.x != 0.0f || m_wind.z != 0.0f) {
        // About the vertical axis, to stream with the wind.
        const int32_t half = vqd::math_atan2_angle16(m_wind.z, -m_wind.x) / 2;
        // A quaternion takes half the angle, which is why it was divided by 2. Wind (0, 0, 3)
        // gives 16384 steps, half is 8192, or 45 degrees, and the result (0, 0.707, 0, 0.707) is a
        // quarter turn about Y.
        const float q[4] = {0, vqd::angle16_sin(half), 0, vqd::angle16_cos(half)};
        flag->SetRotation(q);
    }
    flag->SyncPose(1);
    // Hidden until the address shows it for a club other than the putter.
    if (hide) flag->SetVisible(false);
}

// This only lets go of what is held. Removing the prop is up to DestroyClubProp, so callers that
// swap clubs need both.
void CGolfPlay::EmptyGolferHands() {
    if (m_currentGolfer != nullptr && m_currentGolfer->m_human != nullptr) m_currentGolfer->m_human->DropHeldObjects();
}

// The prop is spawned the first time a kind is needed and reused while it still exists. Failure at
// any point leaves the golfer's hands as they were.
void CGolfPlay::HoldClubProp(int32_t kind) {
    if (kind < 1 || kind > 3 || m_currentGolfer == nullptr || m_currentGolfer->m_human == nullptr) return;
    CActArmsDispose* arms = GetArmsDispose();
    if (g_pActionManager == nullptr || arms == nullptr) return;
    reactive_object* prop = ClubProp(kind);
    if (prop == nullptr) {
        // A club set outside the four has no names: nothing is spawned and the golfer holds nothing.
        if (m_clubPropNames[kind - 1][0] == '\0') return;
        uint8_t key[16];
        MakeUpperNameKey16(m_clubPropNames[kind - 1], key);
        uint32_t id = kEntityNoId;
        prop = arms->SpawnObjectDefault(key, 0, 1, 1, &id);
        if (prop == nullptr) return;
        m_clubProps[kind - 1] = prop->GetId();
    }
    m_currentGolfer->m_human->HoldObject(prop, 1, 1);
}

// Expects a golfer in turn, which UpdateAddress has tested before calling. The press is taken even
// when the view is refused, and m_aimBlocked then records why.
void CGolfPlay::RequestView() {
    m_inputTaken = 1;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const int32_t first = m_currentGolfer->m_stroke == 1 ? 1 : 0;
    if (m_camera == nullptr) return;
    m_camera->SetBehind(ball->m_heading, first);
    auto viewOver = [&](GolfVec target, Handler state) {
        m_camera->m_placed = 0;
        // The meaning of m_viewYaw changes here: at the address it is an offset from the heading,
        // in the two views it is the absolute orbit angle. LeaveView sets it back to 0 for that
        // reason.
        m_viewYaw = ball->m_heading;
        m_camera->SetOrbit(target, kGolfViewDistance, ball->m_heading, m_viewPitch + 10.0f);
        SetUpdateHandler(state);
        m_viewEntered = 1;
        if (CActionCameraManager* cameras = GolfCameraManager()) cameras->m_settle = 1;
    };
    if (m_currentGolfer->m_club >= 13) {
        const GolfVec cup = ball->m_holePos;
        // After the scaling the limit of 35 corresponds to about 38.3 world units. Nearer than
        // that the view circles the cup, further away it circles the end of the putting guide.
        if (0.9144f * Length3(ball->m_pos - cup) < kGolfGreenViewRange) {
            viewOver(cup, &CGolfPlay::UpdateViewGreen);
        } else {
            ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
            GolfContact c;
            // The ray starts 2 above the guide's end, so a point lying on the ground is still hit
            // from above.
            if (GolfRayDown(m_targetPos + GolfVec{0, 2, 0, 0}, &c) && CGolfBall::IsUnplayableGround(c.kind) == 0)
                viewOver(c.point, &CGolfPlay::UpdateViewTarget);
            else
                m_aimBlocked = 1;
        }
    } else if (Length3(m_targetPos - m_addressPos) > 10.0f) {
        ball->PredictLanding(&m_targetPos);
        // The top bit of the landing flags refuses the view, which is marked with 2. A target
        // within 10 units of the ball is marked with 1 in the last branch.
        if ((ball->m_landingFlags & 0x80000000u) == 0)
            viewOver(m_targetPos, &CGolfPlay::UpdateViewTarget);
        else
            m_aimBlocked = 2;
    } else {
        m_aimBlocked = 1;
    }
    m_camera->UsePlainEye();
}

// Returns the camera to its place behind the ball and hands over to UpdateReturnToAddress, after
// undoing what the view did to yaw and pitch.
void CGolfPlay::LeaveView() {
    if (m_camera != nullptr && m_currentGolfer != nullptr) {
        const CGolfBall* ball = m_currentGolfer->m_ball;
        m_camera->m_placed = 0;
        m_camera->m_target = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        m_camera->SetBehind(ball->m_heading, m_currentGolfer->m_stroke == 1 ? 1 : 0);
    }
    // Starting at 2 shortens the return: the next state raises it to 3, passes its test for more
    // than 2, and installs the address after one frame instead of three.
    m_stateFrames = 2;
    SetUpdateHandler(&CGolfPlay::UpdateReturnToAddress);
    m_hudHoldFrames = 1;
    // At the address these are offsets from the heading, so an absolute angle left here would
    // swing the camera away from the ball.
    m_viewYaw = m_viewPitch = 0;
    if (m_currentGolfer != nullptr && m_currentGolfer->m_club >= 13) SetGolferSeeThrough();
    // The view jumps back to the ball this frame.
    if (CActionCameraManager* cameras = GolfCameraManager()) cameras->m_cut = 1;
}

namespace {

// The analogue view values, each only while its channel is enabled for the reader.
float GolfPadChannel(CSIXAXISListener* listener, uint32_t channel, bool tilt) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad == nullptr) return 0.0f;
    if (pad->reader != nullptr && (pad->reader->axes & channel) == 0) return 0.0f;
    return tilt ? pad->right_y : pad->right_x;
}

// The ground straight below, looking through the kinds the views see through (77-79), `step` lower each time.
bool GolfGroundBelow(GolfVec from, float step, GolfContact* out) {
    // At most five layers are passed, so the loop ends even over stacked surfaces, and the last
    // hit is then reported whatever its kind. The step has to be positive, or the next ray could
    // start on the surface just hit.
    for (int32_t i = 0; i < 5; ++i) {
        if (!GolfRayDown(from, out)) return false;
        if (out->kind < 77 || out->kind > 79) return true;
        from = out->point - GolfVec{0, step, 0, 0};
    }
    return true;
}

}  // namespace

// Taking a turn or tilt sets m_inputTaken, so a view cannot be closed on the same frame it is
// being moved.
void CGolfPlay::TurnAndTiltView(bool wrapToZero) {
    if (GolfPadHeld(m_activeListener, kGolfViewTurnButtons) != 0) {
        m_inputTaken = 1;
        // The angle moves only while it lies between -360 and 360. At -361.2 the next held frame
        // sets it to 0 when wrapToZero is given, otherwise it becomes -1.2 and the camera stays
        // where it was.
        if (m_viewYaw > -360.0f && m_viewYaw < 360.0f)
            m_viewYaw += 1.5f * GolfPadChannel(m_activeListener, kGolfViewTurnChannel, false);
        else if (wrapToZero)
            m_viewYaw = 0;
        else
            m_viewYaw += m_viewYaw <= -360.0f ? 360.0f : -360.0f;
    }
    const float tilt = 1.5f * GolfPadChannel(m_activeListener, kGolfViewTiltChannel, true);
    if (GolfPadHeld(m_activeListener, kGolfViewTiltUp) != 0) {
        m_inputTaken = 1;
        // The limit is tested before the step is applied, so the pitch can pass 50 by part of one
        // step. The other button works in the same way against -10.
        if (m_viewPitch < 50.0f) m_viewPitch -= tilt;
    }
    if (GolfPadHeld(m_activeListener, kGolfViewTiltDown) != 0) {
        m_inputTaken = 1;
        if (m_viewPitch > -10.0f) m_viewPitch -= tilt;
    }
}

// Sweeps from the camera's target to its eye and reports whether something lies between. The kind
// is written only on a hit, so the caller has to give it a starting value.
bool CGolfPlay::IsViewLineBlocked(uint32_t* kind) const {
    if (m_camera == nullptr) return false;
    GolfContact c;
    const GolfVec lift{0, 2, 0, 0};
    // Both ends are raised by 2, which keeps the ground at the target itself from counting as an
    // obstacle.
    if (!GolfSweep(m_camera->m_target + lift, m_camera->m_eye + lift, &c)) return false;
    if (kind != nullptr) *kind = uint32_t(c.kind);
    return true;
}

// Turns the aim from within a view. A turn is kept only if the swing has room at the ball and the
// new landing point lies on playable ground, otherwise it is taken back with the opposite turn.
void CGolfPlay::SetViewAim() {
    if (m_currentGolfer == nullptr || m_camera == nullptr) return;
    if (IsViewLineBlocked(nullptr)) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const GolfVec flat{m_targetPos.x - ball->m_pos.x, 0, m_targetPos.z - ball->m_pos.z, 0};
    const float d = Length3(flat);
    // Probes the ground at the present flat distance with the aim turned by the given angle,
    // casting from 50 above. No ground counts as not allowed.
    auto allows = [&](float turn) {
        GolfVec p = ball->m_pos + AimDirection(ball->m_heading + turn) * d;
        p.y += 50.0f;
        GolfContact c;
        return GolfRayDown(p, &c) && CGolfBall::IsUnplayableGround(c.kind) == 0;
    };
    const bool minusAllowed = allows(-0.9f), plusAllowed = allows(0.9f);
    const struct {
        uint32_t button;
        bool allowed;
        float offset;
    } sides[] = {{kGolfAimButtons[0], minusAllowed, 0.24f}, {kGolfAimButtons[1], plusAllowed, -0.24f}};
    bool held = false;
    // Only the first held button is handled, so holding both acts as the first. A side whose probe
    // failed is refused before the ball is turned.
    for (const auto& side : sides) {
        if (GolfPadHeld(m_activeListener, side.button) == 0) continue;
        held = true;
        if (!side.allowed) {
            m_aimBlocked = 3;
            break;
        }
        m_inputTaken = 1;
        m_aimRate = 0.8f * GolfPadAim(m_activeListener);
        ball->Turn(-m_aimRate);
        if (IsSwingBlocked(side.offset) == 1) {
            m_aimBlocked = 2;
            ball->Turn(m_aimRate);
            break;
        }
        ball->PrepareShot();
        ball->PredictLanding(&m_targetPos);
        m_camera->SetOrbit(m_targetPos, kGolfViewDistance, m_viewYaw, m_viewPitch + 10.0f);
        GolfContact c;
        // The target has already been moved by the prediction above. Both views work it out again
        // after this call, so undoing only the turn is enough.
        if (!GolfRayDown(m_targetPos + GolfVec{0, 50, 0, 0}, &c) || CGolfBall::IsUnplayableGround(c.kind) != 0) {
            m_aimBlocked = 3;
            ball->Turn(m_aimRate);
        }
        break;
    }
    if (!held) {
        m_aimRate = 0;
        // The value 2 is kept here because UpdateViewTarget also uses it for a blocked camera and
        // clears it once the camera is free.
        if (m_aimBlocked == 1 || m_aimBlocked == 3) m_aimBlocked = 0;
    }
}

void CGolfPlay::UpdateViewGreen() {
    m_viewEntered = 0;
    m_inputTaken = 0;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    ball->Update();
    SetGolferSeeThrough();
    m_currentGolfer->StoreImpactOffset();
    if (m_camera != nullptr && std::fabs(m_viewYaw) > 0.001f)
        m_camera->m_placed = 1;
    else
        m_viewYaw = 0;
    TurnAndTiltView(true);
    const uint32_t confirm = 1u << (uint32_t(ConfirmButtonIndex) & 31);
    bool leave = false;
    // Either confirm or the view button closes the view, but only on a frame that neither turned
    // nor tilted it.
    if (m_inputTaken == 0 && GolfPadTest(m_activeListener, confirm | kGolfViewButton) != 0)
        leave = true;
    else if (m_inputTaken == 0 && GolfPadTest(m_activeListener, kGolfHalfShotButton) != 0)
        ToggleHalfShot();
    if (leave) {
        LeaveView();
        return;
    }
    SetViewAim();
    // The shot is prepared after the aim and the power have been settled for the frame, so the
    // guide's end matches both.
    ball->PrepareShot();
    ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
    if (m_camera != nullptr) {
        const int32_t hole = CurrentHole();
        const GolfPoint cup = kHoleCup[hole >= 0 && hole < 10 ? hole : 0];
        // The camera circles the cup and not the target, so moving the aim leaves the picture
        // still.
        m_camera->SetOrbit(GolfVec{cup.x, cup.y, cup.z, 0}, kGolfViewDistance, m_viewYaw, m_viewPitch + 10.0f);
    }
}

void CGolfPlay::UpdateViewTarget() {
    m_viewEntered = 0;
    m_inputTaken = 0;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    if (m_currentGolfer == nullptr || m_camera == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    ball->Update();
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    const GolfVec keptTarget = m_targetPos;
    // Kept so that a turn or tilt that brings the eye to a forbidden place can be undone, both
    // after the ground test and after the line-of-sight test.
    const float keptYaw = m_viewYaw, keptPitch = m_viewPitch;
    m_currentGolfer->StoreImpactOffset();
    if (std::fabs(m_viewYaw) > 0.001f)
        m_camera->m_placed = 1;
    else
        m_viewYaw = 0;
    TurnAndTiltView(false);

    // The eye may not come down over ground the ball cannot be played from.
    m_camera->SetOrbit(m_targetPos, kGolfViewDistance, m_viewYaw, m_viewPitch + 10.0f);
    GolfContact under;
    if (GolfGroundBelow(m_camera->m_eye, 0.1f, &under) && CGolfBall::IsUnplayableGround(under.kind) != 0) {
        m_viewYaw = keptYaw;
        m_viewPitch = keptPitch;
        m_aimBlocked = 2;
    } else if (m_aimBlocked == 2) {
        m_aimBlocked = 0;
    }

    const uint32_t confirm = 1u << (uint32_t(ConfirmButtonIndex) & 31);
    bool leave = false;
    if (m_inputTaken == 0 && GolfPadTest(m_activeListener, confirm | kGolfViewButton) != 0) {
        leave = true;
    } else if (m_inputTaken == 0 && GolfPadTest(m_activeListener, kGolfHalfShotButton) != 0) {
        ToggleHalfShot();
        ball->PrepareShot();
        GolfVec landing{};
        ball->PredictLanding(&landing);
        m_camera->m_distance = Length3(landing - ball->m_pos) - 1.0f;
        m_camera->ApplyEye(0);
        m_hudHoldFrames = 2;
        m_targetPos = keptTarget;
    }

    SetViewAim();
    ball->PrepareShot();
    if (m_currentGolfer->m_club >= 13)
        ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
    else
        ball->PredictLanding(&m_targetPos);

    uint32_t kind = 0;
    // Only kinds 78 and 79 undo the camera's move. Other obstacles in the line leave it, although
    // SetViewAim does not turn the aim while they are there.
    if (IsViewLineBlocked(&kind) && (kind == 78 || kind == 79)) {
        m_viewYaw = keptYaw;
        m_viewPitch = keptPitch;
        m_aimBlocked = 2;
    } else if (m_aimBlocked == 2) {
        m_aimBlocked = 0;
    }

    // Placed again because the aim, the power or the yaw and pitch may have changed since the
    // first placement in this frame.
    m_camera->SetOrbit(m_targetPos, kGolfViewDistance, m_viewYaw, m_viewPitch + 10.0f);
    GolfContact ground;
    const bool playable =
        GolfGroundBelow(m_targetPos + GolfVec{0, 50, 0, 0}, 0.5f, &ground) && CGolfBall::IsUnplayableGround(ground.kind) == 0;
    // The view also ends by itself when the target is no longer over playable ground, not only on
    // a press.
    if (!playable || leave) {
        LeaveView();
        return;
    }
    if (m_lie != 36) {
        ChooseSpin();
        ChangeClub();
        SetImpactBand(int32_t(m_lie));
        ball->PrepareShot();
        // Only on the frame of the change: the flash it starts runs on for a while after.
        if (m_clubChanged == 1) {
            // ChangeClub has already moved the target to the new club's landing point. The old one
            // is put back for this frame, and the next frame works it out anew.
            m_hudHoldFrames = 2;
            m_targetPos = keptTarget;
        }
    }
}

void CGolfPlay::ToggleHalfShot() {
    if (m_currentGolfer == nullptr) return;
    m_inputTaken = 1;
    // The mode takes only the values 1.0 and 0.5 here, and testing against 0.8 tells them apart
    // without comparing floats for equality.
    m_powerMode = m_powerMode > 0.8f ? 0.5f : 1.0f;
    const float power = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club).power;
    // Worked out from the club's own power and not from the ball's present one, so repeated
    // toggling does not shrink the shot.
    m_currentGolfer->m_ball->m_power = GolfLaunchPower(power, m_powerMode, m_lieFactor);
    GolfPlayCue(kGolfCueHalfShot);
}

// Works for a golfer who is not in turn as well, but then only the club and the launch change,
// because the props belong to whoever is in turn.
void CGolfPlay::ChooseClubByDistance(CGolfPlayer* golfer) {
    if (golfer == nullptr) return;
    const float d = 0.9144f * golfer->GetDistanceToCup();
    golfer->m_club = GolfClubForDistance(d, m_clubLevel);
    // The club of the shot before is taken away, not dropped on the course.
    if (golfer == m_currentGolfer) {
        ReleaseClubProps();
        HoldClubProp(golfer->m_club <= 3 ? 1 : 2);
    }
    const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, golfer->m_club);
    // The launch values include the lie factor, so the lie has to be set before a club is chosen.
    golfer->m_ball->SetClub(launch.power, launch.loft, m_lieFactor);
    golfer->TakeAddress();
}

// On ground kind 36 the golfer gets the putter and the contour grid is built. Elsewhere the
// distance to the cup decides the club.
void CGolfPlay::ChooseClubForLie() {
    if (m_currentGolfer == nullptr) return;
    if (m_currentGolfer->m_ball->m_groundKind != 36) {
        ChooseClubByDistance(m_currentGolfer);
        return;
    }
    BuildGreenGrid();
    m_currentGolfer->m_club = 13;
    const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, 13);
    m_currentGolfer->m_ball->SetClub(launch.power, launch.loft, m_lieFactor);
    m_currentGolfer->TakeAddress();
    ReleaseClubProps();
    HoldClubProp(3);
    // From close to the cup the flag would stand in the putt's view.
    ShowPinFlag(m_currentGolfer->GetDistanceToCup() > 5.0f);
}

// Moves one club at a time between 0 and 13. Everything that depends on the club follows in order:
// launch, pose, prop, power, then the target point.
void CGolfPlay::ChangeClub() {
    if (m_currentGolfer == nullptr) return;
    int32_t step = 0;
    // The previous button has priority, and the next button is ignored while it is held. A press
    // at either end of the range is still taken but changes nothing and makes no sound.
    if (GolfPadRepeat(m_activeListener, kGolfPreviousClubButton) != 0) {
        m_inputTaken = 1;
        if (m_currentGolfer->m_club > 0) step = -1;
    } else if (GolfPadHeld(m_activeListener, kGolfPreviousClubButton) == 0 &&
               GolfPadRepeat(m_activeListener, kGolfNextClubButton) != 0) {
        m_inputTaken = 1;
        if (m_currentGolfer->m_club < 13) step = 1;
    }
    if (step == 0) return;
    m_currentGolfer->m_club += step;
    const int32_t club = m_currentGolfer->m_club;
    const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, club);
    m_currentGolfer->m_ball->SetClub(launch.power, launch.loft, m_lieFactor);
    m_currentGolfer->TakeAddress();
    // Crossing from one club group to the next swaps the prop in the golfer's hands.
    const struct {
        // Each row gives the step, the club arrived at, the prop kind to remove and the kind to
        // hold. Going from 3 to 4 matches {1, 4, 1, 2}: kind 1 is destroyed and kind 2 goes into
        // the hands. Steps inside a group match no row and keep the prop.
        int32_t step, club, drop, hold;
    } swaps[] = {{-1, 3, 2, 1}, {-1, 12, 3, 2}, {1, 4, 1, 2}, {1, 13, 2, 3}};
    for (const auto& swap : swaps) {
        if (swap.step != step || swap.club != club) continue;
        DestroyClubProp(swap.drop);
        EmptyGolferHands();
        HoldClubProp(swap.hold);
    }
    m_clubChanged = 1;
    // Set again after SetClub so that the half-shot mode also applies to the new club.
    m_currentGolfer->m_ball->m_power = GolfLaunchPower(launch.power, m_powerMode, m_lieFactor);
    // The putter has no spin input, so an offset chosen with another club could not be taken off
    // again by the player.
    if (m_currentGolfer->m_club == 13) m_currentGolfer->m_ball->ClearImpactOffset();
    // The aim point moves with the club: along the ground for the putter, to the landing point otherwise.
    if (m_currentGolfer->m_club >= 13)
        m_currentGolfer->m_ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
    else
        m_currentGolfer->m_ball->PredictLanding(&m_targetPos);
    GolfPlayCue(kGolfCueClub);
}

int32_t CGolfPlay::IsSwingBlocked(float offset) const {
    if (m_currentGolfer == nullptr || m_currentGolfer->m_ball == nullptr) return 0;
    return IsSwingBlockedAt(*m_currentGolfer->m_ball, offset);
}

// Answers 1 when there is no room to swing. It tests in turn the line across the ball, a sphere at
// the far end of that line, and the footing around the ball. It takes the ball as an argument, so
// it can be asked about one other than that of the golfer in turn.
int32_t CGolfPlay::IsSwingBlockedAt(const CGolfBall& ball, float offset) const {
    const GolfVec b = ball.m_pos;
    const float y = ball.m_heading;
    const GolfVec lift{0, 0.63f, 0, 0};
    // The line runs 0.63 above the ball, from 0.3 on one side to 1.0 on the other, at nearly a
    // right angle to the heading. The offset turns the whole set of probes a little, which lets a
    // caller test slightly beyond the present aim.
    const GolfVec head = b + lift + AimDirection(y + 95.0f - offset) * 1.0f;
    const GolfVec heel = b + lift + AimDirection(y - 95.0f - offset) * 0.3f;
    const GolfVec d = head - heel;
    const float length = Length3(d);
    ct::hit_result hit{};
    ct::segment seg{StanceV4(heel), StanceV4(Unit3(d)), StanceV4(head, length)};
    // The first hit settles the answer at once: a see-through kind gives 0, any other kind 1. The
    // length test keeps a zero-length segment from being cast.
    if (length > 0.0f && ct::segment_cast(&hit, seg, kGolfCollisionMask) != 0) return StanceIsSeeThrough(hit) ? 0 : 1;
    ct::sphere club{StanceV4(head, 0.4f)};
    if (ct::sphere_overlap(&hit, club, kGolfCollisionMask) != 0) return StanceIsSeeThrough(hit) ? 0 : 1;
    // Six footing probes, at 0.5, 1.0 and 1.5 from the ball in two directions, cast from 5 above
    // it. A probe that finds no ground is ignored here.
    for (int32_t i = 1; i <= 3; ++i) {
        for (float side : {125.0f, 65.0f}) {
            GolfVec p = b + AimDirection(y + side - offset) * (float(i) * 0.5f);
            p.y = b.y + 5.0f;
            if (StanceFootingBad(p, b.y, false)) return 1;
        }
    }
    // The last probe lies 1.5 out at the side where the line ends, and there missing ground counts
    // as blocked too.
    GolfVec p = b + AimDirection(y + 95.0f - offset) * 1.5f;
    p.y = b.y + 10.0f;
    return StanceFootingBad(p, b.y, true) ? 1 : 0;
}

// The turn is made first and tested afterwards, because the swing test reads the ball's heading.
// When blocked, the same amount is turned back.
void CGolfPlay::SetAim(int32_t first) {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    if (m_camera != nullptr) m_camera->SetBehind(ball->m_heading, first);
    if (GolfPadHeld(m_activeListener, kGolfAimButtons[0] | kGolfAimButtons[1]) != 0) {
        m_inputTaken = 1;
        m_aimRate = 0.8f * GolfPadAim(m_activeListener);
        // At the halved frame rate each step is twice as large, so the aim moves at the same
        // speed. A full stick value of 1 gives 0.808 degrees per frame at full rate.
        const float h = GolfFrameRateHalved() ? 2.0f : 1.0f;
        ball->Turn(-1.01f * m_aimRate * h);
        if (IsSwingBlocked(0.8f) == 1) {
            ball->Turn(1.01f * m_aimRate * h);
            m_aimBlocked = 1;
        } else {
            m_aimBlocked = 0;
        }
    } else {
        m_aimRate = 0;
        m_aimBlocked = 0;
    }
}

void CGolfPlay::SetLieFactor(int32_t groundKind) { m_lieFactor = GolfLieFactor(groundKind, m_lieFactor); }

void CGolfPlay::SetImpactBand(int32_t groundKind) {
    if (m_currentGolfer == nullptr) return;
    m_impactBand = GolfImpactBand(groundKind, m_currentGolfer->m_club, int32_t(m_lieLevel), m_impactBand);
}

void CGolfPlay::UpdateTurnStart() {
    if (m_currentGolfer != nullptr) {
        CGolfBall* ball = m_currentGolfer->m_ball;
        ball->Update();
        m_addressPos = ball->m_pos;
        m_lie = uint32_t(ball->m_groundKind);
        SetImpactBand(int32_t(m_lie));
        // The lie factor has to be set before the power below, which is multiplied by it.
        SetLieFactor(int32_t(m_lie));
        ball->m_groundKind = int32_t(m_lie);
        m_motionFrames = 0;
        m_exactImpactFrames = 0;
        ball->m_power = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club).power * m_lieFactor;
        m_landPos = {};
        m_currentGolfer->StoreImpactOffset();
        if (m_currentGolfer->m_club >= 13) {
            ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
            SetGolferSeeThrough();
        } else {
            ball->PredictLanding(&m_targetPos);
        }
    }
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    ++m_stateFrames;
    // Buttons are ignored for the first 15 frames, so a press carried over from the last state
    // does not skip this one. Without a press the state ends by itself on frame 101.
    const bool pressed = m_stateFrames >= 16 && GolfPadHeld(m_activeListener, 0x0F0000CFu) != 0;
    if (pressed || m_stateFrames > 100) {
        m_stateFrames = 0;
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
        // The address also runs at once, so its reset of the shot fields takes effect on this
        // frame and not the next.
        UpdateAddress();
    }
}

void CGolfPlay::UpdateReturnToAddress() {
    ++m_stateFrames;
    if (CActionCameraManager* cameras = GolfCameraManager()) cameras->m_settle = 1;
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    m_viewEntered = 0;
    if (m_currentGolfer != nullptr) {
        CGolfBall* ball = m_currentGolfer->m_ball;
        const bool putter = m_currentGolfer->m_club >= 13;
        // In these modes the previous target is set together with the new one, because
        // DrawWorldAids draws the aim indicator at the previous one and would otherwise show an
        // old place first.
        if (m_mode == 2 || m_mode == 4 || m_mode == 8) {
            m_currentGolfer->ShowClub();
            if (putter)
                ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
            else
                ball->PredictLanding(&m_targetPos);
            m_prevTargetPos = m_targetPos;
        }
        if (putter) SetGolferSeeThrough();
    }
    if (m_camera != nullptr && m_currentGolfer != nullptr) {
        const CGolfBall* ball = m_currentGolfer->m_ball;
        m_camera->m_placed = 0;
        m_camera->m_target = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        m_camera->SetOrbitAndYaw(ball->m_heading + m_viewYaw, m_viewPitch, 6.8f, m_currentGolfer->m_stroke == 1 ? 1 : 0);
    }
    // Reached on the third frame from a count of 0, or on the first after LeaveView, which starts
    // the count at 2.
    if (m_stateFrames > 2) {
        m_stateFrames = 0;
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
    }
}

void CGolfPlay::UpdateWaitStage() {
    ++m_subFrames;
    if (m_currentGolfer != nullptr) m_currentGolfer->HideClubAndBall();
    if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
    // Without a stage there are no areas to wait for.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kGolfStageActionId));
    if (stage != nullptr && (stage->IsLoaded() == 0 || stage->AreAllAreasReady() == 0)) return;
    // Mode 4 also waits for the hole camera file when one was requested. The other modes leave
    // here while it may still be loading.
    if (m_mode == 4 && m_pendingFile != nullptr && !m_pendingFile->IsLoaded()) return;
    // UpdateAddress counts its lock on the same field, so a count left from waiting would let a
    // press through at once.
    m_subFrames = 0;
    // The doubles partner and the versus opponent are made on the first hole that needs them.
    if (m_mode == 8 && m_teammate == nullptr) {
        // Assigned directly and not through SetUpdateHandler, so the stored pause answer is left
        // as it is.
        m_updateHandler = &CGolfPlay::UpdateCreateRival;
    } else if (m_mode == 8) {
        // The hole opening starts from black.
        CMissionCommand(GetCurrentMission()).FadeScreen(1, 30.0f, 0, 0);
        SetUpdateHandler(&CGolfPlay::UpdateHoleCamera);
    } else if (m_mode == 4) {
        if (m_manager != nullptr) m_manager->ResetSelectPauseOptions();
        CMissionCommand(GetCurrentMission()).FadeScreen(0, 150.0f, 0, 0);
        if (m_opponent == nullptr) {
            SetUpdateHandler(&CGolfPlay::UpdateCreateCooperatorA);
        } else {
            // The side with the worse score on the last hole plays first; on hole 1 the player starts.
            const int32_t last = CurrentHole() - 1;
            const int32_t mine = m_manager != nullptr ? m_manager->GetHoleEntryA(last) : 0;
            const int32_t hers = m_manager != nullptr ? m_manager->GetHoleEntryB(last) : 0;
            // With 5 for the player and 4 for the partner the partner starts. Equal scores leave
            // the first shot to the player.
            SetUpdateHandler(mine > hers ? &CGolfPlay::UpdatePartnerTurn : &CGolfPlay::UpdateAddress);
        }
    } else {
        SetUpdateHandler(&CGolfPlay::UpdateHoleCamera);
    }
}

void CGolfPlay::UpdatePartnerTurn() {
    SetDrawHandler(&CGolfPlay::DrawPartnerTurn);
    if (m_opponent != nullptr) m_opponent->Update();
}

void CGolfPlay::UpdateRivalTurn() {
    if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
    SetDrawHandler(&CGolfPlay::DrawRivalTurn);
    if (m_teammate != nullptr) m_teammate->Update();
}

void CGolfPlay::UpdateTalkEvent() {
    if (m_camera != nullptr) {
        m_camera->m_placed = 0;
        m_camera->UsePlainEye();
    }
    Human* golfer = m_currentGolfer != nullptr ? m_currentGolfer->m_human : nullptr;
    if (golfer != nullptr) {
        // Set on each frame of the talk because it holds for one frame only. The golfer comes back
        // as soon as this state stops setting it.
        golfer->m_oneShotAlpha = 0.0f;
        golfer->m_oneShotAlphaFlag = 1;
    }
    if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
    SetDrawHandler(&CGolfPlay::HandlerNone);
    CGolfTalkEvent* talk = m_manager != nullptr ? m_manager->m_talkEvent : nullptr;
    if (talk != nullptr) talk->Update();
    if (ScreenFadeIsDone()) {
        // Behind the black screen the golfer puts the club away and the HUD goes (its extra-pass opacity was
        // cleared as the talk began, above).
        if (golfer != nullptr) {
            golfer->FlagHeldObjects();
            golfer->DeactivateHeldObjects(3);
        }
        HideHud();
    }
    // Without a talk event the state ends on its first frame, so the round cannot be stuck waiting
    // here.
    if (talk == nullptr || talk->m_state == CGolfTalkEvent::kFinished) SetUpdateHandler(&CGolfPlay::UpdateAddress);
}

// Takes two frames: the first creates the golfer and returns, the second finds it there and gives
// it the hole before going on to the opening.
void CGolfPlay::UpdateCreateRival() {
    if (m_currentGolfer != nullptr) m_currentGolfer->HideClubAndBall();
    if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
    const int32_t hole = CurrentHole();
    if (m_teammate == nullptr) {
        // The golfer made here is given player 1's ball and not one of its own, so both play the
        // same ball.
        m_teammate = new CGolfCooperator(kPartnerKindCooperator, m_listener1, m_golfer1 != nullptr ? m_golfer1->m_ball : nullptr,
                                         m_partnerCharacter);
        m_teammate->m_play = this;
        m_teammate->m_camera = m_camera;
        m_teammate->CreateSpectator();
        return;
    }
    // Her ball is player 1's, which the hole set-up has already put on the tee: only her hole is set.
    m_teammate->m_target = PlayHoleTablePoint(kHoleCup, hole);
    m_teammate->m_hole = uint32_t(hole);
    m_teammate->m_strokes = 0;
    SetDrawHandler(&CGolfPlay::DrawRivalTurn);
    SetUpdateHandler(&CGolfPlay::UpdateHoleCamera);
}

// Like UpdateCreateRival this creates on one frame and sets the hole on the next, but it then goes
// straight to the address.
void CGolfPlay::UpdateCreateCooperatorA() {
    if (m_opponent == nullptr) {
        m_opponent = new CGolfPartner(kPartnerKindOpponent, m_partnerCharacter, m_listener1);
        m_opponent->m_play = this;
        m_opponent->m_camera = m_camera;
        return;
    }
    const int32_t hole = CurrentHole();
    m_opponent->m_target = PlayHoleTablePoint(kHoleCup, hole);
    m_opponent->m_hole = uint32_t(hole);
    m_opponent->m_strokes = 0;
    SetDrawHandler(&CGolfPlay::DrawPartnerTurn);
    SetUpdateHandler(&CGolfPlay::UpdateAddress);
}

void CGolfPlay::UpdateIdle() {
    for (CGolfPlayer* g : {m_golfer1, m_golfer2})
        if (g != nullptr) g->HideClubAndBall();
    if (m_opponent != nullptr) m_opponent->RefreshIdle();
    if (m_teammate != nullptr) m_teammate->RefreshIdle();
    if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
}

void CGolfPlay::HideHud() {
    if (m_layout == nullptr) return;
    for (int32_t i = 0; i < kGolfHudObjects; ++i)
        if (CSEObj* o = m_layout->GetObj(i)) o->SetHidden(1);
}

// Each HUD object is put back to its start, held there and hidden, so nothing from the last hole
// is still playing when it is shown again.
void CGolfPlay::ResetHud() {
    if (m_layout == nullptr) return;
    for (int32_t i = 0; i < kGolfHudObjects; ++i) {
        CSEObj* o = m_layout->GetObj(i);
        if (o == nullptr) continue;
        o->Restart(0);
        o->m_flags |= kCseHeld;
        o->SetHidden(1);
    }
}

void CGolfPlay::DrawWorldAids() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    ball->Draw();
    m_course.Draw();
    const bool putter = m_currentGolfer->m_club >= 13;
    if (!putter) DrawImpactBandArc(m_impactBand);
    // The hold counts down once per drawn frame, and the green contours are left out while it
    // runs.
    if (m_landingHoldFrames != 0)
        --m_landingHoldFrames;
    else if (ball->m_groundKind == GroundGreen)
        DrawGreenContours();
    if (putter)
        ball->DrawGroundGuide(m_powerMode);
    else
        ball->DrawAimLine(0);
    // The indicator uses the target of the frame before, and the present one is stored after it is
    // drawn. The two lines have to stay in this order.
    if (m_aimMeshes[0] != nullptr && m_aimMeshes[1] != nullptr)
        DrawAimIndicator(m_prevTargetPos, Length3(m_prevTargetPos - m_cameraSnapshot));
    m_prevTargetPos = m_targetPos;
}

// Puts the partner 3 units from the ball, at the given angle from its heading. Without the cast
// she gets the ball's height, with it the height of the ground.
void CGolfPlay::PlacePartnerModel(float turn, bool cast) {
    if (m_partnerHuman == nullptr || m_manager == nullptr || m_currentGolfer == nullptr) return;
    const CGolfBall* ball = m_currentGolfer->m_ball;
    const float heading = ball->m_heading + turn;
    GolfVec at = ball->m_pos + AimDirection(heading) * 3.0f;
    if (cast) {
        GolfContact c;
        // The ray starts at height 50. If it finds no ground she is placed at -50, which gives her
        // a defined position even then.
        const GolfVec top{at.x, 50.0f, at.z, 0};
        at = GolfRayDown(top, &c) ? c.point : GolfVec{at.x, -50.0f, at.z, 0};
    }
    const float p[4] = {at.x, at.y, at.z, 1.0f};
    // The factor is 65536 / 360, which turns degrees into 16-bit angle steps: 90 degrees becomes
    // 16384.
    m_manager->PlaceGolfer(m_partnerHuman, p, int32_t(heading * 182.04445f), 1);
}

int32_t CGolfPlay::CurrentHole() const { return m_manager != nullptr ? int32_t(m_manager->m_hole) : 1; }

// Clears what belongs to one shot and leaves the club, the wind, the stroke count and the ball
// alone. Both set-up methods call it first, since it also resets the lie factor that the launch
// values use.
void CGolfPlay::ResetShotState() {
    m_gauge = m_shotPower = m_impact = 0;
    m_lieFactor = 1.0f;
    m_impactBand = 0.2f;
    // A height of -50 keeps the target away from the play until the first prediction replaces it.
    m_targetPos = m_prevTargetPos = GolfVec{0, -50, 0, 0};
    // Zeroing the counts is enough to empty the grid, and the points themselves may stay. The
    // array can be null after a refused allocation.
    if (m_gridCounts != nullptr)
        for (uint32_t i = 0; i < kGolfGridRows; ++i) m_gridCounts[i] = 0;
    m_landPos = {};
    m_stateFrames = m_subFrames = 0;
    m_aimRate = 0;
    m_clubChanged = m_spinKind = 0;
    m_lineHintGiven = 0;
    m_powerMode = 1.0f;
    m_aimBlocked = 0;
    // The aim-blocked cursor starts hidden rather than fading out from the last shot.
    m_cursorAlpha = 0;
    m_inputTaken = 0;
    m_viewYaw = m_viewPitch = 0;
    m_hudHoldFrames = 0;
    m_viewEntered = 0;
    m_motionFrames = 0;
    // No launch of this shot has been recorded yet, and no round-result pose is standing.
    m_replayVel = m_replaySpinAxis = m_replayAimDir = m_replayNormal = GolfVec{};
    m_replayLoft = m_replayHeading = 0;
    m_resultScene = 0;
    m_exactImpactFrames = 0;
    m_maxPowerFlag = 0;
}

void CGolfPlay::SetupPracticeShot() {
    const uint32_t choice = m_windowChoice;
    ResetShotState();
    m_windowChoice = choice;
    m_windArrowRequested = 0;
    DrawGolfWind(&m_wind);
    if (m_currentGolfer != nullptr) {
        const int32_t hole = CurrentHole();
        CGolfBall* ball = m_currentGolfer->m_ball;
        ball->ResetBall();
        const GolfPoint tee = kHoleTee[hole >= 0 && hole < 10 ? hole : 0];
        const GolfPoint cup = kHoleCup[hole >= 0 && hole < 10 ? hole : 0];
        ball->m_pos = {tee.x, tee.y, tee.z, 0};
        ball->m_holePos = {cup.x, cup.y, cup.z, 0};
        const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club);
        ball->SetClub(launch.power, launch.loft, m_lieFactor);
        // Only the horizontal part of the wind reaches the ball. The wind was drawn above, so this
        // has to come after that call.
        ball->m_wind = {m_wind.x, 0, m_wind.z, 0};
        if (m_camera != nullptr) {
            m_camera->m_placed = 0;
            m_camera->m_target = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
            m_camera->SetBehind(ball->m_heading, 0);
        }
        if (m_currentGolfer->m_human != nullptr)
            m_currentGolfer->m_human->SetAngle(int32_t((ball->m_heading + 180.0f) * 182.04445f));
        // The club props of the shot before are taken away before this shot's club is given.
        ReleaseClubProps();
        const int32_t club = m_currentGolfer->m_club;
        // Clubs 0 to 3 take prop kind 1, clubs 4 to 12 kind 2 and club 13 kind 3, the same borders
        // at which ChangeClub swaps them.
        HoldClubProp(club <= 3 ? 1 : (club <= 12 ? 2 : 3));
        m_currentGolfer->TakeAddress();
        m_addressPos = ball->m_pos;
        m_lie = uint32_t(ball->m_groundKind);
    }
    PlacePinFlag(false);
    ApplyGolfStageWind(g_pStageWind, m_wind, true);
    PlacePartnerModel(60.0f, true);
    SetUpdateHandler(&CGolfPlay::UpdateAddress);
    SetDrawHandler(&CGolfPlay::DrawPracticeRings);
    m_hudHoldFrames = 1;
    if (CActionCameraManager* cameras = GolfCameraManager()) cameras->m_cut = 1;
}

// Prepares both golfers, the cameras and the HUD for the hole, then hands over to UpdateWaitStage,
// which holds the round until the stage is ready.
void CGolfPlay::SetupHole() {
    if (m_manager != nullptr) m_manager->DisableSelectPauseMenu();
    ResetShotState();
    m_windArrowRequested = 0;
    if (m_currentGolfer != nullptr) m_currentGolfer->m_stroke = 1;
    m_windowChoice = 0;
    DrawGolfWind(&m_wind);
    if (m_camera != nullptr) m_camera->Enter();
    const int32_t hole = CurrentHole();
    m_course.SetHoleArea(hole);
    // Player 2 is set up only in mode 6. The wind was drawn before the loop, so both balls get the
    // same one.
    for (CGolfPlayer* g : {m_golfer1, m_mode == 6 ? m_golfer2 : nullptr}) {
        if (g == nullptr) continue;
        g->m_hole = uint32_t(hole);
        g->StartHole(m_manager);
        g->m_ball->m_wind = {m_wind.x, 0, m_wind.z, 0};
    }
    // The turn is handed out only after both golfers have been put on the hole, and the address
    // position below is read after StartTurn.
    if (m_honourGolfer != nullptr) m_currentGolfer = m_honourGolfer;
    StartTurn(m_currentGolfer != nullptr && m_currentGolfer == m_golfer2 ? 1 : 0);
    ApplyGolfStageWind(g_pStageWind, m_wind, false);
    if (m_currentGolfer != nullptr) {
        m_addressPos = m_currentGolfer->m_ball->m_pos;
        m_lie = uint32_t(m_currentGolfer->m_ball->m_groundKind);
    }
    PlacePinFlag(true);
    ResetHud();

    delete m_pendingFile;
    m_pendingFile = nullptr;
    CActionCameraManager* cameras = GolfCameraManager();
    // Only a fly-over camera this object registered is removed: on the first hole there is none, and the id
    // it would name may be another camera's.
    if (cameras != nullptr && m_holeCameraRegistered) cameras->RequestRemove(int32_t(m_holeCameraId), 0, 0);
    m_holeCameraRegistered = false;
    // A hole without a camera file gets neither a loader nor a motion camera, and the flag cleared
    // above stays false, so nothing is removed for it later.
    if (const char* file = GolfHoleCameraFile(hole)) {
        m_pendingFile = new CFileDefault(file, kGolfHeapTemp);
        ++g_EntityChangeCounter;
        if (cameras != nullptr) {
            const bool instance = vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0) != vqd::kHeapFail;
            auto* motion = new CCameraMotion();
            if (instance) vqd::heap_pop_category();
            motion->SetNameAndRegister("CCameraMotion");
            const uint32_t id = cameras->AddCamera(motion);
            // If the manager refuses the camera it is deleted here, because otherwise nobody would
            // own it.
            if (id != kCameraIdFailure) {
                m_holeCameraId = id;
                m_holeCameraRegistered = true;
            } else
                delete motion;
        }
    }
    // No ray is cast, since the stage areas are only known to be ready once UpdateWaitStage has
    // let the round go on.
    PlacePartnerModel(200.0f, false);
    SetDrawHandler(&CGolfPlay::DrawHoleIntro);
    SetUpdateHandler(&CGolfPlay::UpdateWaitStage);
}

}  // namespace mng_golf
