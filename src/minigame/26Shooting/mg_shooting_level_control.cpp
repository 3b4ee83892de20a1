/*
 * Runs the gallery as a numbered state machine and places the enemy block for each level. Update
 * applies the pending request and repeats RunState until a state returns 0, then refreshes the
 * view frustum, the clock and the environment's drift. States 1 to 3 set up the game, 4 to 11 form
 * the loop played once per level, and 12 and 13 end the run when time is up. The states share
 * m_wait as their frame counter and m_level as the source of the level's shape, timing, music and
 * colour. The spawn code reads the camera history to choose a place outside the view.
 */
#include "src/minigame/26Shooting/mg_shooting_level_control.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/mg_shooting_mask.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/26Shooting/shooting_cube_form_grid.h"
#include "src/minigame/26Shooting/shooting_enemy.h"
#include "src/minigame/26Shooting/shooting_hud.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
MGShootingLevelControl* g_shootingLevelControl = nullptr;

// Levels split into a cycle number c = level / 51 and a place p = level % 51. Level 120, for
// example, is c = 2, p = 18.
constexpr uint32_t kShootingLevelCycle = 51;
constexpr uint32_t kCueGameStart = MakeCue(2, 49);
constexpr uint32_t kCueLevelStart = MakeCue(718, 0);
constexpr uint32_t kCueLevelCleared = MakeCue(1, 12);

float LevelRandom() { return float(Random15()) / 32767.0f; }

void ClearVibration() { RequestPadVibration(6, 2, 1, 0, 0); }

// The centre of a cube: the mean of its corners.
ShootingVec4 CubeCentre(const MGShootingCube* cube) {
    ShootingVec4 c;
    for (const MGShootingCubeVertex* v : cube->corners) {
        if (v == nullptr) continue;
        c.x += v->position.x / 8.0f, c.y += v->position.y / 8.0f, c.z += v->position.z / 8.0f;
    }
    c.w = 1.0f;
    return c;
}

// View point back into the world through the inverse of a rigid view matrix (rows).
void ViewToWorld(const float* view, const float* p, float* out) {
    // Removing the translation and then taking dot products with the rows applies the transposed
    // rotation. That equals the inverse only while the matrix carries no scale or shear.
    float q[3] = {p[0] - view[12], p[1] - view[13], p[2] - view[14]};
    for (int32_t r = 0; r < 3; ++r) out[r] = q[0] * view[4 * r + 0] + q[1] * view[4 * r + 1] + q[2] * view[4 * r + 2];
    out[3] = 1.0f;
}
}  // namespace

int32_t ShootingLevelStream(uint32_t level) {
    const uint32_t c = level / kShootingLevelCycle, p = level % kShootingLevelCycle;
    static const int32_t kStreams[3] = {2, 3, 4};
    // The first level of a cycle has its own stream, and the rest rotate by cycle: levels 0 and 51
    // give 1, levels 1 to 50 give 2, and levels 52 to 101 give 3.
    return p == 0 ? 1 : kStreams[c % 3];
}

ShootingBlockShape ShootingLevelShape(uint32_t level) {
    const uint32_t c = level / kShootingLevelCycle, p = level % kShootingLevelCycle;
    // The place in the cycle picks a group and the cycle number steps through that group's shapes.
    // A group must not be empty, or the remainder would divide by zero.
    return MGShootingLevelShapes::Shape(int32_t(p), int32_t(c % uint32_t(MGShootingLevelShapes::GroupSize(int32_t(p)))));
}

int32_t ShootingLevelPieceKind(uint32_t level) {
    static const int32_t kTenth[8] = {10, 2, 7, 3, 8, 4, 9, 5};
    static const int32_t kCycle[11] = {0, 1, 6, 3, 8, 2, 7, 5, 10, 4, 9};
    // Every tenth displayed level overrides the cycle's kind: level 9 reads entry 1 and gives 2,
    // while level 79 wraps to entry 0 and gives 10. Level 60 is not a tenth one and takes
    // kCycle[1], which is 1.
    if ((level + 1) % 10 == 0) return kTenth[((level + 1) / 10) % 8];
    return kCycle[(level / kShootingLevelCycle) % 11];
}

int32_t ShootingLevelColour(uint32_t level) {
    // Nonzero on the tenth levels alone, going up by one per cycle and wrapping after 4: level 9
    // gives 1, level 59 gives 2.
    return (level + 1) % 10 == 0 ? int32_t((level / kShootingLevelCycle) % 4 + 1) : 0;
}

int32_t ShootingShotWait(uint32_t level) {
    const uint32_t c = level / kShootingLevelCycle, p = level % kShootingLevelCycle;
    // Odd cycles run the ramp backwards, so level 51 has d = 50 and waits 60 frames while level
    // 101 has d = 0 and waits 120. Even cycles use the whole level number, so from level 102 on
    // they stay at 60.
    const uint32_t d = c % 2 == 1 ? 50 - p : level;
    return d < 24 ? int32_t(120.0f - float(d) * (1.0f / 24.0f) * 60.0f) : 60;
}

int32_t ShootingClearWait(uint32_t level) {
    // Falls from 60 frames at level 0 through 45 at level 12 to a floor of 30 from level 24.
    return level < 24 ? int32_t(60.0f - float(level) * (1.0f / 24.0f) * 30.0f) : 30;
}

// Ten frames for every eleven enemies plus a fixed 12: 11 alive give 22 frames, none give 12.
// State 10 relies on that 12 when it schedules detonations.
int32_t ShootingBurstFrames(int32_t alive) { return int32_t(float(alive) * 0.90909094f + 12.0f); }

void ShootingLevelBannerText(uint32_t level, char (&out)[64]) {
    std::snprintf(out, sizeof out, "Level %u", level + 1u);
}

MGShootingLevelControl::MGShootingLevelControl() { g_shootingLevelControl = this; }

MGShootingLevelControl::~MGShootingLevelControl() {
    // Both cameras are removed here because the controller holds the pointers by which they are
    // replaced or ended.
    RemoveShootingCamera(m_gameCamera);
    m_gameCamera = nullptr;
    RemoveShootingCamera(m_shotCamera);
    m_shotCamera = nullptr;
    // A controller built later overwrites the global pointer, so an older one must not clear it.
    if (g_shootingLevelControl == this) g_shootingLevelControl = nullptr;
}

MGShootingLevelControl* MGShootingLevelControl::Create() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    auto* control = new (std::nothrow) MGShootingLevelControl;
    // The pop must balance the push even when the allocation yields null, hence the return comes
    // after it.
    vqd::heap_pop_category();
    return control;
}

MGShootingLevelControl* MGShootingLevelControl::Instance() { return g_shootingLevelControl; }

void MGShootingLevelControl::SetShotCamera(CCameraBase* camera) {
    // The old camera goes before the pointer is overwritten, since no other copy of it is kept
    // here. Passing null just ends the current shot.
    RemoveShootingCamera(m_shotCamera);
    m_shotCamera = camera;
}

void MGShootingLevelControl::UpdateGameCamera() {
    const MGShootingPlayer* player = MGShootingPlayer::Instance();
    const MGShootingCamHistory* history = MGShootingCamHistory::Instance();
    if (m_gameCamera == nullptr || player == nullptr || history == nullptr) return;
    m_gameCamera->PlaceBehind(player->WorldMatrix(), history->Latest().view);
}

int32_t MGShootingLevelControl::CountDown() {
    // Testing for zero first keeps the unsigned counter from wrapping. The call that takes the
    // last frame still returns 1, so a wait of 30 holds its state for 30 calls and lets the 31st
    // through.
    if (m_wait == 0) return 0;
    --m_wait;
    return 1;
}

void MGShootingLevelControl::StartEnemyCamera(int32_t aimMode, float aimBlend, int32_t motionMode, float rollRate) {
    MGShootingCamEnemyParams params;
    params.aimMode = aimMode;
    params.aimBlend = aimBlend;
    params.motionMode = motionMode;
    params.rollRate = rollRate;
    // The new camera is started before SetShotCamera removes the previous one, because the
    // argument is evaluated first.
    SetShotCamera(MGShootingCamEnemy::Start(&params));
}

void MGShootingLevelControl::AddTimeBonus() {
    // Clock ticks of 1/300 s become hundredths of a second. With 4500 ticks left, t is 1500, and
    // at m_level 4 the bonus is 5 * 1500 = 7500.
    const int32_t t = m_clock.m_time * 100 / 300;
    const int32_t level = int32_t(m_level) + 1;
    m_score.Add(uint32_t(level) * uint32_t(t));
    MGShootingSetBonusText(t, level);
}

void MGShootingLevelControl::BurstAtCore(float strength, float radius) {
    const MGShootingEnemyCore* core = MGShootingEnemyCore::First();
    MGShootingCubeWorld* world = MGShootingCubeWorld::Instance();
    if (core == nullptr || world == nullptr || core->GetCube() == nullptr) return;
    // The centre is taken once, so the impulse and the detaching act around the same point.
    const ShootingVec4 centre = CubeCentre(core->GetCube());
    world->AddRadialImpulse(centre, strength, 0.5f);
    world->DetachCubesNear(centre, radius);
}

void MGShootingLevelControl::Update() {
    // Several states can pass in one frame: when everything can be created, the first Update runs
    // states 1, 2 and 3 before it stops. A state that returns nonzero must have queued a request,
    // otherwise it would run again at once without end.
    do {
        if (m_request != kShootingLevelNoRequest) {
            m_state = m_request;
            m_request = kShootingLevelNoRequest;
        }
    } while (RunState() != 0);
    MGShootingViewFrustum* frustum = MGShootingViewFrustum::Instance();
    // Built after the states have run, so a game camera moved in this frame is already in the
    // planes and in the drift direction taken from them below.
    if (m_gameCamera != nullptr && frustum != nullptr) frustum->Build(m_gameCamera);
    m_clock.Update();
    MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    if (env == nullptr) return;
    env->UpdateTimeOfDay(float(m_clock.m_shown));
    float v = env->m_driftSpeed;
    // Below 16 the speed closes one percent of the gap per frame, whatever the clock does. Above
    // 16 it falls by 1/30 per frame, and only while the clock runs unpaused, so a boost from 16 to
    // 24 lasts about 240 frames of play.
    if (v < 16.0f) {
        v += (16.0f - v) * 0.01f;
    } else if (m_clock.m_running != 0 && m_clock.m_pause == 0) {
        v -= 0.033333335f;
        if (v < 16.0f) v = 16.0f;
    }
    env->m_driftSpeed = v < 32.0f ? v : 32.0f;
    if (frustum != nullptr)
        for (int32_t i = 0; i < 3; ++i) env->m_driftDir[i] = -frustum->m_rows[4][i];
    env->m_driftDir[3] = 0.0f;
}

// Returns 1 after queuing the next state, which Update then enters in the same frame, and 0 to
// wait for the next frame. A state that fails to create something returns 0 without a request and
// is thus tried again.
int32_t MGShootingLevelControl::RunState() {
    auto next = [this](int32_t state) {
        m_request = state;
        return 1;
    };
    MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    MGShootingSound* sound = MGShootingSound::Instance();
    MGShootingPlayer* player = MGShootingPlayer::Instance();
    switch (m_state) {
        case 1:
            MGShootingMask::Show();
            if (sound != nullptr) {
                sound->PlayMain(1);
                sound->Preload(2);
            }
            return next(2);
        case 2: {
            m_level = 0;
            if (env != nullptr) env->m_driftSpeed = 32.0f;
            // The player and the game camera are made only when absent, so a retry after a failure
            // keeps what already exists.
            if (player == nullptr) {
                float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                if (const MGShootingCamHistory* h = MGShootingCamHistory::Instance())
                    for (int32_t i = 0; i < 3; ++i) at[i] = h->Latest().eye[i];
                // Puts the new player 4 drift lengths from the latest eye position, or from the
                // origin when there is no history.
                if (env != nullptr)
                    for (int32_t i = 0; i < 3; ++i) at[i] += 4.0f * env->m_driftDir[i];
                if (!MGShootingPlayer::Create(at)) return 0;
                player = MGShootingPlayer::Instance();
            }
            if (m_gameCamera == nullptr) {
                m_gameCamera = MGShootingCamGame::Start(player != nullptr ? player->WorldMatrix() : nullptr);
                if (m_gameCamera == nullptr) return 0;
            }
            if (g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestSwitch(m_gameCamera->m_id, 1, 0);
            m_clock.SetTime(kShootingStartTime);
            MGShootingShowTimer();
            if (env != nullptr) env->m_timeOfDayRate = 1.0f / float(kShootingStartTime);
            SetShotCamera(MGShootingCamPlayer::Start(0));
            PlayCue(kCueGameStart);
            m_score.Clear();
            MGShootingShowScore();
            m_wait = 240;
            return next(3);
        }
        case 3:
            UpdateGameCamera();
            if (m_wait > 0) {
                // Dividing the remaining gap by the remaining frames gives equal steps: from 32
                // with 240 frames left the first is -16 / 240. The test above keeps the divisor
                // from being zero.
                if (env != nullptr) env->m_driftSpeed += (16.0f - env->m_driftSpeed) / float(m_wait);
                --m_wait;
                return 0;
            }
            SetShotCamera(nullptr);
            return next(4);
        case 4: {
            UpdateGameCamera();
            const uint32_t p = m_level % kShootingLevelCycle;
            if (p == 0 && env != nullptr) {
                // At the start of each cycle the rate is rebased on the time now left; the test
                // avoids dividing by zero.
                if (m_clock.m_time > 0) env->m_timeOfDayRate = 1.0f / float(m_clock.m_time);
                if (m_level > 0) env->m_cloudThresholdTarget = 0.3f + LevelRandom() * 0.4f;
            }
            ReleaseAllEnemyCubes();
            // Spawning comes before the banner, camera and cue, so a failed attempt repeats next
            // frame without showing or playing them twice.
            if (MGShootingSpawnLevelEnemy(m_level) == 0) return 0;
            MGShootingInfoSetUp banner;
            banner.life = 180.0f;
            banner.space = 2;
            banner.position[3] = 1.0f;
            ShootingLevelBannerText(m_level, banner.text);
            MGShootingInfoObj::Create(banner);
            StartEnemyCamera(0, LevelRandom() * 0.5f, 1, ShootingRollRate(int32_t(m_level)));
            m_wait = uint32_t(ShootingShotWait(m_level));
            m_clock.m_pause = kShootingLevelPause;
            PlayCue(kCueLevelStart);
            return next(5);
        }
        case 5:
            UpdateGameCamera();
            if (CountDown() != 0) return 0;
            // Equals the 30 frames given to the blend camera below; state 6 merely counts them
            // out. Change both together, or the shot camera is removed before or after the blend
            // ends.
            m_wait = 30;
            if (player != nullptr) player->m_state = MGShootingPlayer::kStateReady;
            UpdateGameCamera();
            SetShotCamera(MGShootingCamLerp::Start(m_gameCamera, 30.0f));
            return next(6);
        case 6:
            if (CountDown() != 0) return 0;
            return next(7);
        case 7:
            MGShootingMask::Hide();
            SetShotCamera(nullptr);
            if (player != nullptr) player->m_state = MGShootingPlayer::kStatePlay;
            m_clock.Start(kShootingLevelPause);
            if (MGShootingEnemyCore* core = MGShootingEnemyCore::First()) core->m_mode = MGShootingEnemyCore::kModeStayInView;
            return next(8);
        case 8:
            // Time up is tested before the core, so if the core dies in the frame where the clock
            // reads zero, the run still ends.
            if (m_clock.m_running != 0 && m_clock.m_time == 0) return next(12);
            if (IsFirstCoreAlive() != 0) return 0;
            return next(9);
        case 9: {
            if (player != nullptr) player->m_state = MGShootingPlayer::kStateDrift;
            MGShootingMask::Show();
            m_clock.Stop();
            m_wait = uint32_t(ShootingClearWait(m_level));
            const int32_t g = ShootingBurstFrames(CountAliveEnemies());
            // Stretches the wait so that it and the estimated burst total at least 60 frames. With
            // a wait of 30 and 11 enemies alive, g is 22 and the wait becomes 38.
            if (int32_t(m_wait) + g < 60) m_wait = uint32_t(60 - g);
            StartEnemyCamera(0, 0.5f + LevelRandom() * 0.5f, 1, ShootingRollRate(int32_t(m_level)));
            if (env != nullptr) env->m_driftSpeed = env->m_driftSpeed + 8.0f < 32.0f ? env->m_driftSpeed + 8.0f : 32.0f;
            PlayCue(kCueLevelCleared);
            ScheduleBrokenDetonations(0.0f, 6.0f);
            DetonateCore(0.0f);
            // m_level still names the cleared level, hence the + 1. A changed stream is stopped
            // and preloaded now, ahead of the PlayMain call in state 11.
            if (sound != nullptr && ShootingLevelStream(m_level + 1) != sound->GetMainKind()) {
                sound->StopMain();
                sound->Preload(ShootingLevelStream(m_level + 1));
            }
            ClearVibration();
            // Must follow the clock's stop and come before state 11 raises m_level, so the bonus
            // uses the cleared level's number.
            AddTimeBonus();
            return next(10);
        }
        case 10: {
            if (CountDown() != 0) return 0;
            BurstAtCore(0.1f, 2.0f * (1.0f + LevelRandom()));
            // Counted again after the burst, which may have changed how many are alive. The
            // detonations below are spread over this wait less 12 frames: 11 alive give 22 frames
            // and a spread of 10.
            m_wait = uint32_t(ShootingBurstFrames(CountAliveEnemies()));
            StartEnemyCamera(1, 0.5f + LevelRandom() * 0.5f, 1, ShootingRollRate(int32_t(m_level)));
            ScheduleAliveDetonations(0.0f, float(m_wait) - 12.0f);
            ClearVibration();
            return next(11);
        }
        case 11:
            if (CountDown() != 0) return 0;
            // At the cap the number stays put and the same level is played again.
            if (m_level < kShootingMaxLevel) ++m_level;
            if (sound != nullptr) {
                sound->PlayMain(ShootingLevelStream(m_level));
                sound->Preload(ShootingLevelStream(m_level + 1));
            }
            return next(4);
        case 12:
            if (player != nullptr) player->m_state = MGShootingPlayer::kStateEnded;
            MGShootingMask::Show();
            MGShootingHideTimer();
            MGShootingHideScore();
            if (MGShootingEnemyCore* core = MGShootingEnemyCore::First()) core->m_mode = MGShootingEnemyCore::kModeHold;
            StartEnemyCamera(0, LevelRandom() * 0.5f, 0, 0.01f);
            m_wait = 60;
            return next(13);
        case 13:
            if (m_wait > 0) {
                --m_wait;
                // Fires once, on the frame where the wait reaches zero. State 13 queues no
                // successor, so the machine rests here.
                if (m_wait == 0) BurstAtCore(0.05f, 1.0f + LevelRandom());
            }
            return 0;
        default:
            return 0;
    }
}

// Builds the block through a temporary grid, finds a spot just outside the view, then spawns cube
// 0 as the core and the others as plain enemy cubes. A return of 0 makes state 4 try again.
int32_t MGShootingSpawnLevelEnemy(uint32_t level) {
    auto* grid = new (std::nothrow) MGShootingCubeFormGrid;
    if (grid == nullptr) return 0;
    MGShootingCubeWorld* world = MGShootingCubeWorld::Instance();
    const MGShootingResource* res = MGShootingResource::Instance();
    if (world != nullptr && res != nullptr) world->SetPieceMesh(res->GetPieceMesh(ShootingLevelPieceKind(level)));
    const uint32_t c = level / kShootingLevelCycle;
    const ShootingBlockShape shape = ShootingLevelShape(level);
    MGShootingCubeFormDesc desc;
    desc.width = shape.x, desc.height = shape.y, desc.depth = shape.z;
    desc.linkPattern = 0;
    desc.cellSizeIndex = int32_t(level % 5);
    desc.startRowOffset = c;
    MGShootingCube* cubes[MGShootingCubeFormGrid::kCells] = {};
    int32_t made = 0;
    if (world != nullptr && grid->BuildBlock(desc) != 0) made = grid->CreateCubes(cubes);
    if (made <= 0 || cubes[0] == nullptr) {
        delete grid;
        return 0;
    }

    static const MGShootingCamSample kNoSample;
    const MGShootingCamHistory* history = MGShootingCamHistory::Instance();
    const MGShootingCamSample& sample = history != nullptr ? history->Latest() : kNoSample;
    const float* view = sample.view;
    // Heading: the camera's z axis in the world, flattened and reversed.
    float d[3] = {view[2], 0.0f, view[10]};
    float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    // A camera looking straight up or down leaves nothing after flattening, so a fixed axis stands
    // in and the division stays valid.
    if (len <= 1.2e-7f) d[0] = 0.0f, d[2] = 1.0f, len = 1.0f;
    d[0] = -d[0] / len, d[2] = -d[2] / len;
    float right[3] = {d[2], 0.0f, -d[0]};  // (0, 1, 0) x d
    const float rl = std::sqrt(right[0] * right[0] + right[2] * right[2]);
    if (rl > 0.0f) right[0] /= rl, right[2] /= rl;
    const float up[3] = {d[1] * right[2] - d[2] * right[1], d[2] * right[0] - d[0] * right[2],
                         d[0] * right[1] - d[1] * right[0]};
    // The frame, then the view: rows of (frame x view).
    const float frame[3][3] = {{right[0], right[1], right[2]}, {up[0], up[1], up[2]}, {d[0], d[1], d[2]}};
    float m[16] = {};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t col = 0; col < 4; ++col)
            m[4 * r + col] = frame[r][0] * view[col] + frame[r][1] * view[4 + col] + frame[r][2] * view[8 + col];
    for (int32_t col = 0; col < 4; ++col) m[12 + col] = view[12 + col];
    // The block is measured along the camera's axes, as it will be turned. Only the half sizes h
    // are used afterwards, so the translation copied into m cancels out.
    const MGShootingCubeBounds b = cubes[0]->GetBoundsTransformed(m);
    const float mid[3] = {(b.min.x + b.max.x) / 2.0f, (b.min.y + b.max.y) / 2.0f, (b.min.z + b.max.z) / 2.0f};
    const float h[3] = {b.max.x - mid[0], b.max.y - mid[1], b.max.z - mid[2]};
    // This is the view depth of the block's far face, negative being in front: a half depth of 5
    // gives -10 and centre z = -5, a half depth of 2 gives -8 and z = -6.
    const float depth = std::fmin(-(2.0f * h[2]), -8.0f);
    const float px = sample.projection[0] != 0.0f ? sample.projection[0] : 1.0f;
    const float py = sample.projection[5] != 0.0f ? sample.projection[5] : 1.0f;
    const float z = h[2] + depth;
    // Below, above, right and left of the view, in that order. The view is widest at the far face,
    // so clearing its edge there clears it nearer too: depth -8, py 2 and half height 1 give y =
    // -4 - 1 = -5, with the block's top on the edge at -4.
    const float candidates[4][3] = {{0.0f, depth / py - h[1], z},
                                    {0.0f, -depth / py + h[1], z},
                                    {-depth / px + h[0], 0.0f, z},
                                    {depth / px - h[0], 0.0f, z}};
    float pan[3] = {};
    if (history != nullptr) {
        float te[4], ee[4];
        history->GetTargetVelocity(te);
        history->GetEyeVelocity(ee);
        const float w[3] = {te[0] - ee[0], te[1] - ee[1], te[2] - ee[2]};
        // The target's motion relative to the eye, turned into view x and y, tells which way the
        // camera is swinging.
        for (int32_t col = 0; col < 2; ++col) pan[col] = w[0] * view[col] + w[1] * view[4 + col] + w[2] * view[8 + col];
    }
    float position[4] = {};
    float best = 0.0f;
    for (int32_t k = 0; k < 4; ++k) {
        const float* cand = candidates[k];
        const float cl = std::sqrt(cand[0] * cand[0] + cand[1] * cand[1]);
        // The part of the swing that points at this edge. A pan of (3, 1) scores 3 on the right, 1
        // above, -1 below and -3 on the left, so the block waits where the view is heading.
        const float score = cl > 0.0f ? (cand[0] * pan[0] + cand[1] * pan[1]) / cl : 0.0f;
        float world_at[4];
        ViewToWorld(view, cand, world_at);
        if (k == 0) {
            for (int32_t i = 0; i < 4; ++i) position[i] = world_at[i];
            // With no pan all scores are 0 and the first candidate stays. If it lies under y = 0
            // it gets the lowest float instead, so any later score beats it.
            best = world_at[1] < 0.0f ? -3.4028235e38f : score;
        } else if (score > best) {
            for (int32_t i = 0; i < 4; ++i) position[i] = world_at[i];
            if (world_at[1] >= 0.0f) best = score;
        }
    }
    if (position[1] < 0.0f) position[1] = 0.0f;

    MGShootingEnemySpawn spawn;
    spawn.cube = cubes[0];
    spawn.levelBand = c;
    spawn.level = level;
    spawn.pullIndex = int32_t(level % 3);
    spawn.swayIndex = int32_t(level % 4);
    spawn.colourIndex = ShootingLevelColour(level);
    for (int32_t r = 0; r < 3; ++r) spawn.rows[r] = {frame[r][0], frame[r][1], frame[r][2], 0.0f};
    spawn.position = {position[0], position[1], position[2], 1.0f};
    SpawnEnemyCore(spawn);
    for (int32_t i = 1; i < made; ++i) {
        MGShootingEnemyCubeSpawn cube;
        cube.cube = cubes[i];
        cube.levelBand = c;
        SpawnEnemyCube(cube);
    }
    // The grid was needed only to lay out and create the cubes, which have now been handed to the
    // enemies.
    delete grid;
    return 1;
}

}  // namespace MGShooting
