/*
 * Runs a whole session as a numbered state machine: opening, then for each level spawn, camera
 * move, fight and clearing, and at last the result screen and closing layout. Update steps the
 * clock and then runs states until one of them has to wait, so several can pass in one frame. The
 * states share the level counted from 0, a frame countdown, the current phase's shapes and one
 * temporary shot camera beside the lasting game camera. The free functions build a level's block
 * of cubes and find it a place just outside the view and above the ground.
 */
#include "src/minigame/31Shooting2/shooting2_level_control.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/31Shooting2/shooting2_background.h"
#include "src/minigame/31Shooting2/shooting2_bg_mask.h"
#include "src/minigame/31Shooting2/shooting2_cube_form_grid.h"
#include "src/minigame/31Shooting2/shooting2_enemy.h"
#include "src/minigame/31Shooting2/shooting2_hud.h"
#include "src/minigame/31Shooting2/shooting2_mask.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_ranking.h"
#include "src/msg/scenario_state.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
MGShooting2LevelControl* g_shooting2LevelControl = nullptr;

constexpr uint32_t kCueLevel2Clear = MakeCue(1, 12);
constexpr uint32_t kCueLevel2Closing = MakeCue(2, 56);
constexpr uint32_t kCueLevel2Start = MakeCue(2, 49);
constexpr int32_t kLevel2FlagA = 1387;
constexpr int32_t kLevel2FlagB = 1388;
constexpr int32_t kLevel2FlagCleared = 1393;
constexpr int32_t kLevel2FlagSet = 1394;
constexpr int32_t kLevel2EndStream = 4;
constexpr int32_t kLevel2DayBackground = 5;
constexpr float kLevel2Tiny = 1.2e-7f;
constexpr float kLevel2Reach = 1024.0f;
constexpr float kLevel2Ahead = 16.0f;

// Phases outside 0 to 2 use the nearest row, so the table is not read out of its range.
int32_t PhaseLevels(int32_t phase) { return kShooting2PhaseTable[phase < 0 ? 0 : (phase > 2 ? 2 : phase)].levels; }
int32_t PhaseStream(int32_t phase) {
    return kShooting2PhaseTable[phase < 0 ? 0 : (phase > 2 ? 2 : phase)].streamKind;
}
// The level is unsigned but the phase functions take a signed number; without the cap a huge level
// would turn negative.
int32_t LevelI(uint32_t level) { return MGShooting2LevelInPhase(int32_t(level > 0x7FFFFFFFu ? 0x7FFFFFFF : level)); }
int32_t LevelP(uint32_t level) { return MGShooting2PhaseOf(int32_t(level > 0x7FFFFFFFu ? 0x7FFFFFFF : level)); }

// The burst's length in whole frames; the clamp comes before the conversion.
uint32_t BurstFrames(float b) { return b >= 0.0f && b < 1.0e6f ? uint32_t(b) : 0u; }

// The gallery's own cameras keep their id in m_id, others are asked for theirs. The camera must
// not be null; both callers test it first.
int32_t Level2CameraId(CCameraBase* camera) {
    auto* own = dynamic_cast<MGShooting2CamBase*>(camera);
    return own != nullptr ? own->m_id : int32_t(camera->GetCameraId());
}

// All three components of v are read for each output, so out must not overlap v.
void Level2Rotate(const float* view, const float* v, float* out) {
    // A view-space direction into the world: the view's rotation transposed.
    for (int32_t c = 0; c < 3; ++c) out[c] = v[0] * view[4 * c + 0] + v[1] * view[4 * c + 1] + v[2] * view[4 * c + 2];
}
}  // namespace

void Shooting2EnemyBannerText(int32_t width, int32_t height, int32_t depth, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return;
    std::snprintf(out, size, "ENEMY:%dx%dx%d", width, height, depth);
}

// Planes come out in the order right, left, top, bottom, with positive distances inside the view.
// A projection[0] of 2 gives a = 0.5, and the point (0.5, y, -1) then lies exactly on the right
// plane. A zero projection entry falls back to 1 to avoid the division. The construction assumes a
// view that is symmetric about its axis.
void Shooting2ViewSidePlanes(const float* view, const float* projection, float (*out)[4]) {
    const float a = projection[0] != 0.0f ? 1.0f / projection[0] : 1.0f;
    const float b = projection[5] != 0.0f ? 1.0f / projection[5] : 1.0f;
    // Inward normals in view space of the planes through the eye and the rectangle's edges at z = -1.
    const float normals[4][3] = {{-1.0f, 0.0f, -a}, {1.0f, 0.0f, -a}, {0.0f, -1.0f, -b}, {0.0f, 1.0f, -b}};
    float eye[3];
    // The view's translation is the negated eye after rotation, so rotating it back and negating
    // it gives the eye's world position.
    for (int32_t i = 0; i < 3; ++i)
        eye[i] = -(view[4 * i + 0] * view[12] + view[4 * i + 1] * view[13] + view[4 * i + 2] * view[14]);
    for (int32_t p = 0; p < 4; ++p) {
        float n[3];
        Level2Rotate(view, normals[p], n);
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n) c = l > 0.0f ? c / l : 0.0f;
        out[p][0] = n[0], out[p][1] = n[1], out[p][2] = n[2];
        // Chosen so that the plane passes through the eye.
        out[p][3] = -(n[0] * eye[0] + n[1] * eye[1] + n[2] * eye[2]);
    }
}

// The normals point inward, so the lowest dot product belongs to the edge the direction heads out
// through. For a camera looking along -z, direction (1, 0, 0) picks plane 0, the right one. On a
// tie the later plane wins.
int32_t MGShooting2ChooseSide(const float (*planes)[4], const float* direction) {
    int32_t best = 0;
    float lowest = 3.4028235e38f;
    for (int32_t p = 0; p < 4; ++p) {
        const float d = planes[p][0] * direction[0] + planes[p][1] * direction[1] + planes[p][2] * direction[2];
        if (d <= lowest) lowest = d, best = p;
    }
    return best;
}

// Starts 16 units ahead of the eye, or nearer where the line of sight meets the height y = 0
// first. From a height of 4 with f[1] = -0.5 they meet at 8, which is used; from a height of 20
// they meet at 40, so 16 stays. The test against tiny values keeps the division away from zero and
// the distance positive.
void Shooting2SpawnAnchor(const float* eye, const float* f, float* out) {
    float t = kLevel2Ahead;
    if (eye[1] > kLevel2Tiny && f[1] < -kLevel2Tiny) {
        const float meet = -eye[1] / f[1];
        if (meet < kLevel2Ahead) t = meet;
    }
    for (int32_t i = 0; i < 3; ++i) out[i] = eye[i] + f[i] * t;
    out[3] = 1.0f;
}

// Shortens the offset along its own direction: a point 2048 away has its offset halved. Nearer
// points stay untouched, and a zero distance does not reach the division.
void Shooting2ClampToReach(const float* eye, float* a) {
    const float off[3] = {a[0] - eye[0], a[1] - eye[1], a[2] - eye[2]};
    const float dist = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
    if (dist > kLevel2Reach)
        for (int32_t i = 0; i < 3; ++i) a[i] = eye[i] + off[i] * (kLevel2Reach / dist);
}

// Builds the block from its shape, then moves an anchor in steps: ahead of the eye, out of the
// view, out of the ground, back within reach. The order matters, as each step starts from the
// position the last one left. Returns 0 when there is no cube world, no memory, no block or no
// core.
int32_t MGShooting2SpawnLevelEnemy(uint32_t level, const MGShooting2CubeFormGridTable::Entry& shape) {
    MGShooting2CubeWorld* world = MGShooting2CubeWorld::Instance();
    if (world == nullptr) return 0;
    if (const MGShooting2Resource* res = MGShooting2Resource::Instance())
        world->SetPieceMesh(res->m_pieceMeshes[level % kShooting2PieceMeshKinds]);
    auto* grid = new (std::nothrow) MGShooting2CubeFormGrid;
    auto* cubes = static_cast<MGShooting2Cube**>(vqd::heap_alloc_any_thread(216 * sizeof(MGShooting2Cube*)));
    // Every exit below this point goes through here, so the grid and the pointer array are
    // released on failure as well as on success.
    auto cleanUp = [&]() {
        delete grid;
        vqd::heap_free_any_thread(cubes);
    };
    if (grid == nullptr || cubes == nullptr) {
        cleanUp();
        return 0;
    }
    // Cleared so that the null test on the first entry means something even if few cubes are made.
    std::memset(cubes, 0, 216 * sizeof(MGShooting2Cube*));
    MGShooting2CubeFormDesc desc;
    desc.width = uint32_t(shape.first), desc.height = uint32_t(shape.second), desc.depth = uint32_t(shape.third);
    // This equals 6 to the power of level / 99: 1 at level 0, about 2.4 in the middle and 6 at
    // level 99.
    desc.heightLimit = vqd::math_pow(6.0f, float(level) / 99.0f - 1.0f) * 6.0f;
    desc.linkPattern = 0;
    desc.cellSizeIndex = int32_t(level % 5);
    const int32_t made = grid->BuildBlock(desc) != 0 ? grid->CreateCubes(cubes) : 0;
    if (made <= 0 || cubes[0] == nullptr) {
        cleanUp();
        return 0;
    }

    // Stands in when there is no camera history: identity matrices, which put the eye at the
    // origin looking along -z.
    static const MGShooting2CamSample kNoSample = [] {
        MGShooting2CamSample s;
        const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(s.view, id, sizeof id);
        std::memcpy(s.projection, id, sizeof id);
        for (int32_t i = 0; i < 4; ++i) s.eye[i] = s.target[i] = 0.0f;
        return s;
    }();
    const MGShooting2CamHistory* history = MGShooting2CamHistory::Instance();
    const MGShooting2CamSample& sample = history != nullptr ? history->Latest() : kNoSample;
    const float* view = sample.view;
    float eye[3];
    for (int32_t i = 0; i < 3; ++i) eye[i] = -(view[4 * i] * view[12] + view[4 * i + 1] * view[13] + view[4 * i + 2] * view[14]);
    // The camera looks along -z in view space, so forward is the negated third column of the
    // rotation.
    const float forward[3] = {-view[2], -view[6], -view[10]};
    float A[4];
    Shooting2SpawnAnchor(eye, forward, A);

    float D[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (history != nullptr) history->GetTargetVelocity(D);
    // Only the horizontal motion counts for choosing the side.
    D[1] = 0.0f;
    const float dl = std::sqrt(D[0] * D[0] + D[2] * D[2]);
    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    // A target that hardly moves gives no usable direction. The world's drift takes its place, or
    // +z without an environment.
    if (dl <= kLevel2Tiny) {
        for (int32_t i = 0; i < 3; ++i) D[i] = env != nullptr ? env->m_driftDir[i] : (i == 2 ? 1.0f : 0.0f);
    } else {
        D[0] /= dl, D[2] /= dl;
    }
    float planes[4][4];
    Shooting2ViewSidePlanes(view, sample.projection, planes);
    const float* side = planes[MGShooting2ChooseSide(planes, D)];
    float place[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, A[0], A[1], A[2], 1};
    // This is how far the block still reaches inside the chosen edge. Moving it back by that
    // amount puts its innermost point on the plane and the rest outside, so the enemy starts out
    // of sight.
    const float inside = cubes[0]->GetRestMaxTransformed(side, place);
    if (inside > 0.0f)
        for (int32_t i = 0; i < 3; ++i) A[i] -= side[i] * inside;
    // The ground test below measures through this matrix, so it has to carry the anchor as moved
    // so far.
    place[12] = A[0], place[13] = A[1], place[14] = A[2];

    if (env != nullptr) {
        const MGShootingCubeBounds b = cubes[0]->GetBoundsTransformed(place);
        // The query looks for the surface under a point, so the probe starts 128 above the centre
        // of the block's box; a block that is partly sunk can then still find the ground.
        const float probe[4] = {(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f + 128.0f,
                                (b.min.z + b.max.z) * 0.5f, 1.0f};
        MGShooting2GroundHit hit;
        if (env->m_ground.QueryHeight(&hit, probe)) {
            const float* n = hit.normal;
            const float plane[4] = {n[0], n[1], n[2], -(n[0] * hit.point[0] + n[1] * hit.point[1] + n[2] * hit.point[2])};
            // The ground is treated as a flat plane through the hit point. A low of -3 means that
            // the deepest point is 3 below it, and the block is moved 3 along the normal to rest
            // on it.
            const float low = cubes[0]->GetRestMinTransformed(plane, place);
            if (low < 0.0f)
                for (int32_t i = 0; i < 3; ++i) A[i] -= n[i] * low;
        }
    }
    // Comes last so that the two pushes above cannot leave the anchor more than 1024 from the eye.
    Shooting2ClampToReach(eye, A);

    const int32_t L = int32_t(level > 0x7FFFFFFFu ? 0x7FFFFFFF : level);
    const int32_t p = MGShooting2PhaseOf(L), i = MGShooting2LevelInPhase(L), n = PhaseLevels(p);
    MGShooting2EnemySpawn spawn;
    spawn.cube = cubes[0];
    spawn.value = 0;
    // Grows evenly from 0 at level 0 to 0.5 at level 99.
    spawn.sway = float(L) * (1.0f / 99.0f) * 0.5f;
    // Falls from 1/30 on a phase's first level to 1/60 on its last. The divisor n - 1 requires
    // phases of more than one level.
    spawn.planeSpeed = 1.0f / 30.0f - float(i) / float(n - 1) * (1.0f / 60.0f);
    // The last level of a phase gets its own colour, 1 to 3 for phases 0 to 2; the other levels
    // use 0.
    spawn.colourIndex = (i == n - 1 || L >= MGShooting2LevelControl::kLastLevel) ? p + 1 : 0;
    spawn.position = {A[0], A[1], A[2], 1.0f};
    // Entry 0, the cube that was measured and placed above, becomes the core. The remaining cubes
    // are spawned as parts only once that has worked.
    const bool spawned = SpawnEnemyCubeCore(spawn) != nullptr;
    if (spawned)
        for (int32_t k = 1; k < made; ++k) SpawnEnemyCubeParts(cubes[k]);
    grid->ReleaseAll();
    cleanUp();
    return spawned ? 1 : 0;
}

// ---- controller

MGShooting2LevelControl::MGShooting2LevelControl() {
    g_shooting2LevelControl = this;
    m_frustum.Update();
}

// Also runs on a controller whose Setup failed half way, so members may still be null here.
MGShooting2LevelControl::~MGShooting2LevelControl() {
    if (m_player != nullptr) m_player->Destroy(1);
    m_player = nullptr;
    RemoveShooting2Camera(m_gameCamera);
    m_gameCamera = nullptr;
    RemoveShooting2Camera(m_shotCamera);
    m_shotCamera = nullptr;
    if (m_runEnd != nullptr) m_runEnd->ReleaseLevelMap();
    delete m_runEnd;
    m_runEnd = nullptr;
    delete m_shapes;
    m_shapes = nullptr;
    if (g_shooting2LevelControl == this) g_shooting2LevelControl = nullptr;
}

MGShooting2LevelControl* MGShooting2LevelControl::Instance() { return g_shooting2LevelControl; }

MGShooting2LevelControl* MGShooting2LevelControl::Create(const float* startFrame) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    auto* level = new (std::nothrow) MGShooting2LevelControl;
    vqd::heap_pop_category();
    if (level == nullptr) return nullptr;
    // A controller that fails to set up is deleted here, and its destructor releases what Setup
    // had already made.
    if (level->Setup(startFrame) == 0) {
        delete level;
        return nullptr;
    }
    return level;
}

int32_t MGShooting2LevelControl::Setup(const float* startFrame) {
    m_clock.Reset();
    m_shapes = new (std::nothrow) MGShooting2CubeFormGridTable;
    if (m_shapes == nullptr) return 0;
    m_shapes->Build();
    static const float kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Elements 12 to 15 of the start matrix hold its position; without a matrix the player starts
    // at the origin.
    m_player = MGShooting2Player::Create(startFrame != nullptr ? startFrame + 12 : kOrigin);
    if (m_player == nullptr) return 0;
    // Queues state 1 as the last step; the first Update picks it up.
    m_request = 1;
    return 1;
}

// Takes over the new camera and removes the previous one. The new camera is started while the
// argument is evaluated, so it already exists when the old one goes. Null just removes the shot
// camera.
void MGShooting2LevelControl::SetShotCamera(CCameraBase* camera) {
    RemoveShooting2Camera(m_shotCamera);
    m_shotCamera = camera;
    if (camera != nullptr && g_pActionCameraManager != nullptr)
        g_pActionCameraManager->RequestSwitch(Level2CameraId(camera), 1, 0);
}

void MGShooting2LevelControl::Update() {
    m_clock.Update();
    // A state that returns 1 has queued its successor, which runs in the same frame. A request
    // made by a state that returns 0 is taken up in the next frame.
    do {
        if (m_request != kNoRequest) {
            m_state = m_request;
            m_request = kNoRequest;
        }
    } while (RunState() != 0);
    if (m_gameCamera != nullptr) m_frustum.Build(m_gameCamera);
}

// True means keep waiting. A wait of 3 gives true three times and false on the fourth call, and
// the count stays at 0 from then on.
bool MGShooting2LevelControl::CountDown() {
    if (m_wait == 0) return false;
    --m_wait;
    return true;
}

// Level is the running number from 0, shown plus 1; position is the place within the phase, by
// which the shape is found. Without a shape no banner appears.
void MGShooting2LevelControl::ShowBanner(uint32_t level, uint32_t position) {
    const MGShooting2CubeFormGridTable::Entry* shape = m_shapes != nullptr ? m_phase.EntryFor(position, *m_shapes) : nullptr;
    if (shape == nullptr) return;
    const MGShooting2CubeFormGridTable::Entry& e = *shape;
    MGShooting2InfoLevelSetUp setUp;
    setUp.level = level + 1;
    Shooting2EnemyBannerText(e.first, e.second, e.third, setUp.text, sizeof setUp.text);
    MGShooting2InfoLevel::Create(setUp);
}

// Announces the level after the current one while m_level still holds the old number. The phase
// must be switched first, because the banner takes its shape from it. If a new phase begins, the
// camera turns to the enemy and the background mask is raised, which state 15 then waits for.
void MGShooting2LevelControl::NextLevelStep() {
    m_bannerShown = 1;
    const uint32_t next = m_level + 1;
    if (m_shapes != nullptr && uint32_t(LevelP(next)) != m_phase.phase) m_phase.Set(uint32_t(LevelP(next)), *m_shapes);
    ShowBanner(next, uint32_t(LevelI(next)));
    if (LevelI(next) == 0) {
        MGShooting2CamPlayer2EnemyParams params{0.98f, 0.98f, 0.0f};
        SetShotCamera(MGShooting2CamPlayer2Enemy::Start(&params));
        MGShooting2BGMask::Show();
    }
}

void MGShooting2LevelControl::AddTimeBonus() {
    // Multiplying first keeps the precision of the whole-number division: a time of 450 gives 150,
    // and on level index 4 the score grows by 5 * 150 = 750.
    const int32_t t = m_clock.m_time * 100 / 300;
    if (MGShooting2Game* game = MGShooting2Game::Instance()) game->m_score.Add(uint32_t(m_level + 1) * uint32_t(t));
    MGShooting2SetBonusText(t, int32_t(m_level));
}

// Returns 1 to run the queued state at once and 0 to end the frame. A state that returns 0 without
// a request runs again next frame, which serves both for waiting and for retrying something that
// could not be made.
int32_t MGShooting2LevelControl::RunState() {
    auto next = [this](int32_t state) {
        m_request = state;
        return 1;
    };
    MGShooting2Environment* env = MGShooting2Environment::Instance();
    MGShooting2Sound* sound = MGShooting2Sound::Instance();
    const uint32_t L = m_level;
    switch (m_state) {
        case 1: {
            // The state repeats until the camera exists, and the null test keeps a repeat from
            // making a second one.
            if (m_gameCamera == nullptr) {
                MGShooting2CamGameParams params{0.87266463f, -0.56568545f};
                m_gameCamera = MGShooting2CamGame::Start(&params);
                if (m_gameCamera == nullptr) return 0;
                if (g_pActionCameraManager != nullptr)
                    g_pActionCameraManager->RequestSwitch(Level2CameraId(m_gameCamera), 1, 0);
            }
            if (env != nullptr) {
                const float z[4] = {0.0f, 0.0f, 1.0f, 0.0f};
                std::memcpy(env->m_driftDir, z, sizeof z);
                std::memcpy(env->m_baseDir, z, sizeof z);
                env->m_driftSpeed = 24.0f;
                env->SetBackground(kLevel2DayBackground);
            }
            MGShooting2Mask::Show();
            m_clock.SetTime(kStartTime);
            if (MGShooting2Game* game = MGShooting2Game::Instance()) game->m_score.Clear();
            MGShooting2ShowScore();
            MGShooting2ShowTimer();
            m_level = 0;
            PlayCue(kCueLevel2Start);
            if (m_shapes != nullptr) m_phase.Set(0, *m_shapes);
            m_burstFrames = 0;
            m_clearKind = 0;
            return next(2);
        }
        case 2:
            if (m_player != nullptr) m_player->m_state = 0;
            m_wait = 180;
            m_bannerShown = 0;
            SetShotCamera(MGShooting2CamPlayer::Start(0));
            return next(3);
        case 3:
            // With a wait of 180 the banner comes up after 150 frames. The flag keeps it from
            // being made again in the remaining 30.
            if (m_bannerShown == 0 && m_wait <= 30) {
                m_bannerShown = 1;
                ShowBanner(0, 0);
            }
            if (CountDown()) return 0;
            return next(4);
        case 4:
            if (m_player != nullptr) m_player->m_state = 2;
            MGShooting2Mask::Show();
            // Usually the phase has already been switched while the previous level was being
            // cleared; the comparison then avoids setting it twice.
            if (LevelI(L) == 0 && uint32_t(LevelP(L)) != m_phase.phase && m_shapes != nullptr)
                m_phase.Set(uint32_t(LevelP(L)), *m_shapes);
            if (env != nullptr && env->m_backgroundState != nullptr)
                env->m_backgroundState->SetLevelFraction(float(LevelI(L)) / float(PhaseLevels(LevelP(L))));
            // With the ground's cosine the water target is 2.5 at level 0, 1 at level 25 and -0.5
            // at level 50, and then rises again.
            if (env != nullptr) env->m_ground.SetWaterTarget(float(L) / 100.0f);
            return next(5);
        case 5: {
            const MGShooting2CubeFormGridTable::Entry* shape =
                m_shapes != nullptr ? m_phase.EntryFor(uint32_t(LevelI(L)), *m_shapes) : nullptr;
            // On failure the state stays as it is, so the spawn is tried again next frame.
            if (shape == nullptr || MGShooting2SpawnLevelEnemy(L, *shape) == 0) return 0;
            // The first level of a phase gets a longer look at the enemy, 90 frames instead of 60.
            // The camera is given the same length.
            m_wait = LevelI(L) == 0 ? 90 : 60;
            MGShooting2CamPlayer2EnemyParams params{1.0f, 0.9f, float(m_wait)};
            SetShotCamera(MGShooting2CamPlayer2Enemy::Start(&params));
            return next(6);
        }
        case 6:
            if (CountDown()) return 0;
            return next(7);
        case 7: {
            m_wait = 30;
            const MGShooting2CamGameParams params = MGShooting2LevelStartParams(int32_t(L > 99u ? 99u : L));
            // The game camera is aimed first, as the blend that follows uses it as its goal. Blend
            // and wait both last 30 frames, so the fight starts when the camera has arrived.
            MGShooting2CamGame::Reaim(m_gameCamera, &params);
            SetShotCamera(MGShooting2CamLerp::Start(m_gameCamera, 30.0f));
            return next(8);
        }
        case 8:
            if (CountDown()) return 0;
            MGShooting2HideLevel();
            return next(9);
        case 9:
            MGShooting2Mask::Hide();
            RemoveShooting2Camera(m_shotCamera);
            m_shotCamera = nullptr;
            if (m_player != nullptr) m_player->m_state = 4;
            m_clock.Start(600);
            // The core is told to fight only here, in the same step in which the player is
            // released and the clock starts.
            if (MGShooting2EnemyCubeCore* core = MGShooting2EnemyCube::FirstCore()) core->m_fight = 1;
            return next(10);
        case 10:
            // The core is checked before the time, so a core destroyed in the very frame the time
            // runs out still counts as a cleared level.
            if (MGShooting2EnemyCube::IsFirstCoreAlive() != 0) {
                if (m_clock.m_time != 0) return 0;
                if (sound != nullptr) sound->PlayMain(kLevel2EndStream);
                return next(19);
            }
            return next(L == uint32_t(kLastLevel) ? 17 : 11);
        case 11: {
            const bool phaseEnds = LevelI(L + 1) == 0;
            // Kind 1, the quick clearing, needs a stopped or paused clock and is not used on the
            // first level or at the end of a phase. Everything else is kind 2, with a longer burst
            // and its own camera.
            m_clearKind = (L == 0 || phaseEnds || (m_clock.m_running != 0 && m_clock.m_pause == 0)) ? 2 : 1;
            if (phaseEnds) {
                SetShotCamera(MGShooting2CamPlayer::Start(1));
            } else if (m_clearKind == 2) {
                MGShooting2CamPlayer2EnemyParams params{0.98f, 0.98f, 0.0f};
                SetShotCamera(MGShooting2CamPlayer2Enemy::Start(&params));
            }
            MGShooting2Mask::Show();
            AddTimeBonus();
            // Added after the bonus has been counted; earlier, these 300 would raise t by 100. The
            // clock's flags are also read before Stop is called on it.
            if (m_clock.m_running == 0 || m_clock.m_pause != 0) m_clock.m_time += 300;
            m_clock.Stop();
            PlayCue(kCueLevel2Clear);
            const int32_t k1 = PhaseStream(LevelP(L + 1));
            if (sound != nullptr) sound->PlayMain(k1);
            // Looks one level further ahead, so that a change of music can be loaded early. From
            // level 98 on there is no such level and the ending's stream is taken.
            const int32_t k2 = L + 2 < 100 ? PhaseStream(LevelP(L + 2)) : kLevel2EndStream;
            if (k2 != k1 && sound != nullptr) sound->Preload(k2);
            return next(12);
        }
        case 12: {
            const int32_t n = MGShooting2EnemyCube::CountAliveEnemies();
            // With 36 enemies left b is 20. Kind 1 keeps it, within 12 to 60, and waits 20 frames;
            // kind 2 raises it to 60 and waits 120, or 180 at the end of a phase.
            float b = float(n) * 0.5555556f;
            if (m_clearKind == 1) b = b < 12.0f ? 12.0f : (b > 60.0f ? 60.0f : b);
            else b = b < 60.0f ? 60.0f : b;
            MGShooting2EnemyCube::ScheduleAliveDetonations(0.0f, b);
            MGShooting2EnemyCube::ScheduleBrokenDetonations(0.0f, b);
            RequestPadVibration(6, 2, 1, 0, 0);
            m_wait = m_clearKind == 1 ? BurstFrames(b) : BurstFrames(b + 60.0f);
            if (LevelI(L + 1) == 0) m_wait += 60;
            m_burstFrames = m_wait;
            m_bannerShown = 0;
            return next(13);
        }
        case 13:
            // The banner comes up in the last 30 frames of the wait. After a short burst the wait
            // is below that from the start, so it appears at once.
            if (m_bannerShown == 0 && m_wait <= 30) NextLevelStep();
            if (CountDown()) return 0;
            // The countdown alone does not end the state: the next level must not spawn while
            // enemies of this one are still counted.
            if (MGShooting2EnemyCube::CountEnemies() != 0) return 0;
            if (m_bannerShown == 0) NextLevelStep();
            return next(LevelI(L + 1) == 0 ? 14 : 16);
        case 14:
            return next(15);
        case 15: {
            // The background is swapped only behind a fully dark mask, so the change is not seen.
            if (!MGShooting2BGMask::IsDark()) return 0;
            MGShooting2BGMask::Hide();
            static constexpr int32_t kNightKinds[5] = {0, 1, 2, 3, 4};
            const int32_t r = Random15();
            // The remainder picks one of the kinds 0 to 4, so the first phase's background, kind
            // 5, does not come back during the run.
            if (env != nullptr) env->SetBackground(kNightKinds[r % 5]);
            return next(16);
        }
        case 16:
            // The clearing states above all work with L + 1 for the coming level, so the number
            // may change only after them.
            if (m_level != UINT32_MAX) ++m_level;
            return next(4);
        // Clearing the last level: always the long burst, and no time is added to the clock. With
        // 216 enemies b is 120 and the wait 180 frames.
        case 17: {
            SetShotCamera(MGShooting2CamPlayer::Start(1));
            MGShooting2Mask::Show();
            m_clock.Stop();
            AddTimeBonus();
            if (sound != nullptr) sound->PlayMain(kLevel2EndStream);
            float b = float(MGShooting2EnemyCube::CountAliveEnemies()) * 0.5555556f;
            b = b < 60.0f ? 60.0f : b;
            MGShooting2EnemyCube::ScheduleAliveDetonations(0.0f, b);
            MGShooting2EnemyCube::ScheduleBrokenDetonations(0.0f, b);
            m_wait = BurstFrames(b + 60.0f);
            return next(18);
        }
        case 18:
            if (CountDown()) return 0;
            if (MGShooting2EnemyCube::CountEnemies() != 0) return 0;
            return next(19);
        case 19:
            // Reached both after the last level and when the time runs out. If the result screen
            // cannot be made, the state repeats and tries again.
            if (m_runEnd == nullptr) m_runEnd = MGShooting2RunEnd::Create();
            if (m_runEnd == nullptr) return 0;
            if (m_player != nullptr) m_player->m_state = 6;
            SetShotCamera(MGShooting2CamPlayer::Start(2));
            MGShooting2HideScore();
            MGShooting2HideTimer();
            // L counts from 0, so 20 means that the run got as far as the banner "LEVEL 21".
            if (CScenarioState::TestNamedFlag(kLevel2FlagA, 1) != 0 && L >= 20) {
                CScenarioState::SetNamedFlag(kLevel2FlagCleared, 1);
                CScenarioState::SetNamedFlag(kLevel2FlagSet, 0);
            }
            if (CScenarioState::TestNamedFlag(kLevel2FlagB, 1) != 0 && L >= 50) {
                CScenarioState::SetNamedFlag(kLevel2FlagCleared, 1);
                CScenarioState::SetNamedFlag(kLevel2FlagSet, 0);
            }
            return next(20);
        case 20: {
            if (m_runEnd == nullptr) return next(21);
            const MGShooting2Game* game = MGShooting2Game::Instance();
            m_runEnd->Step(int32_t(L), game != nullptr ? &game->m_score : nullptr);
            // The result screen is finished when it is in state 0 with nothing queued; a pending
            // request means that it is about to go on.
            if (m_runEnd->m_state == 0 && m_runEnd->m_request == MGShooting2RunEnd::kNoRequest) {
                m_runEnd->ReleaseLevelMap();
                delete m_runEnd;
                m_runEnd = nullptr;
                // Set directly while the frame ends with 0, so state 21 starts in the next frame.
                m_request = 21;
            }
            return 0;
        }
        case 21: {
            m_wait = 300;
            PlayCue(kCueLevel2Closing);
            if (MGShooting2Resource* res = MGShooting2Resource::Instance()) res->PlayLayoutThen(2, 0, 1);
            return next(22);
        }
        case 22: {
            // Holds the closing layout for up to 300 frames; a confirm or cancel press ends it
            // sooner.
            if (m_wait > 0) {
                --m_wait;
                const MGShooting2Game* game = MGShooting2Game::Instance();
                if (!Shooting2ConfirmOrCancelPressed(game != nullptr ? game->m_pad : nullptr)) return 0;
            }
            if (MGShooting2Resource* res = MGShooting2Resource::Instance()) res->PlayLayout(2, 2);
            return next(23);
        }
        case 23:
            return next(24);
        case 24:
            // State 0 has no case of its own, so the controller idles from here on.
            m_request = 0;
            return 0;
        default:
            return 0;
    }
}

}  // namespace MGShooting
