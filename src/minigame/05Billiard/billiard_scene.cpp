// Building and tearing down the billiards scene, in the order its members depend on each other.
#include "src/minigame/05Billiard/billiard_scene.h"

#include <cstdio>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/mesh.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_block_part_mesh.h"
#include "src/action/listed_entity_managers.h"

namespace {
namespace billiard_scene {

// Set before the scene's constructor builds its first member and cleared on the destructor's last
// line, so code run by a member's construction or deletion can still reach the scene. It is a
// plain pointer and owns nothing.
CBilliardScene* g_current = nullptr;

// The voice set of each opponent id 0-19.
constexpr int32_t kVoiceSetOfOpponent[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 13, 14, 12, 16, 11, 17, 18, 19};
// The two cue sheets of each voice set (0 none).
constexpr uint32_t kVoiceSheets[20][2] = {
    {0, 0},    {1207, 1442}, {1376, 1443}, {1372, 1441}, {1200, 1444}, {0, 0},   {0, 0},
    {0, 0},    {0, 0},       {0, 0},       {1375, 0},    {721, 0},     {722, 0}, {723, 0},
    {724, 0},  {725, 0},     {726, 0},     {727, 0},     {728, 0},     {729, 0},
};
// The free-play opponents whose sheets the free-mode manager holds, in loading order.
constexpr int32_t kFreePlayOpponents[4] = {15, 14, 13, 12};
// Room for four opponents times two sheets. Their voice sets have no second sheet at present, so
// four of the eight places are filled.
constexpr int32_t kFreeModeSheetCapacity = 8;

CActionPtcMan* ParticleManager() { return GetPtcManager(); }

}  // namespace billiard_scene
}  // namespace

namespace mng_billiard {

// An id outside 0-19 falls back to set 0, whose two sheets are both 0, so an unknown opponent has
// no voice sheet. The ids do not run parallel to the sets: opponent 11 has set 15, and so sheet
// 725.
int32_t BilliardVoiceSetOfOpponent(int32_t opponent) {
    return opponent >= 0 && opponent < 20 ? billiard_scene::kVoiceSetOfOpponent[opponent] : 0;
}

// A bad index answers 0, the same value the table uses for no sheet, so callers need a single
// test.
uint32_t BilliardVoiceSheet(int32_t voiceSet, int32_t which) {
    if (voiceSet < 0 || voiceSet >= 20 || which < 0 || which > 1) return 0;
    return billiard_scene::kVoiceSheets[voiceSet][which];
}

void BilliardFigureModels(int32_t opponent, bool twoPlayers, const char* out[2]) {
    if (twoPlayers) {
        out[0] = GetPlayerModelName(0);
        out[1] = GetPlayerModelName(1);
        return;
    }
    out[0] = kBilliardPlayerModel;
    const char* hostess = GetBilliardHostessModelName(opponent);
    // The name may still be null if hostess 1 has none either; MakeFigure turns a null name into
    // an empty one.
    out[1] = hostess != nullptr ? hostess : GetBilliardHostessModelName(1);
}

void CBilliardTableManager::SetTable(int32_t kind) {
    // The two flags are written together, so switching kinds never leaves both set. A kind other
    // than 0 or 1 clears both.
    SetScenarioFlagByName(kBilliardPocketTableFlag, kind == 0 ? 1 : 0);
    SetScenarioFlagByName(kBilliardCaromTableFlag, kind == 1 ? 1 : 0);
    delete m_model;
    // Kept beside the model because the allocation below may give null; GetTableKind then answers
    // from this field.
    m_kind = kind;
    m_model = new (std::nothrow) CBilliardModel(kind);
}

// Works the list out afresh from the constant tables, so loading, releasing and the readiness test
// all see the same sheets in the same order, and the manager needs no stored list.
int32_t CFreeModeCuesheetManager::ListSheets(uint32_t* out, int32_t capacity) {
    int32_t n = 0;
    for (int32_t which = 0; which < 2; ++which)
        for (int32_t opponent : billiard_scene::kFreePlayOpponents) {
            // For which = 0, opponents 15, 14, 13 and 12 map to sets 16, 12, 14 and 13, giving
            // sheets 726, 722, 724 and 723. For which = 1 the same sets give 0 and nothing is
            // added.
            const uint32_t sheet = BilliardVoiceSheet(BilliardVoiceSetOfOpponent(opponent), which);
            // Sheets beyond the capacity are dropped without notice, so a longer opponent list
            // needs a larger kFreeModeSheetCapacity.
            if (sheet != 0 && n < capacity) out[n++] = sheet;
        }
    return n;
}

CFreeModeCuesheetManager::CFreeModeCuesheetManager() {
    uint32_t sheets[billiard_scene::kFreeModeSheetCapacity];
    const int32_t n = ListSheets(sheets, billiard_scene::kFreeModeSheetCapacity);
    for (int32_t i = 0; i < n; ++i) snd_cue::LoadSheet(sheets[i], nullptr, 0, 0);
}

// Releases one sheet for each one the constructor loaded; the tables must give the same list both
// times for the two to balance.
CFreeModeCuesheetManager::~CFreeModeCuesheetManager() {
    uint32_t sheets[billiard_scene::kFreeModeSheetCapacity];
    const int32_t n = ListSheets(sheets, billiard_scene::kFreeModeSheetCapacity);
    for (int32_t i = 0; i < n; ++i) snd_cue::ReleaseSheet(sheets[i], 0, 0);
}

// One sheet that is not ready makes the whole answer false; an empty list would count as loaded.
bool CFreeModeCuesheetManager::IsLoaded() const {
    uint32_t sheets[billiard_scene::kFreeModeSheetCapacity];
    const int32_t n = ListSheets(sheets, billiard_scene::kFreeModeSheetCapacity);
    for (int32_t i = 0; i < n; ++i)
        if (snd_cue::IsSheetReady(sheets[i]) == 0) return false;
    return true;
}

}  // namespace mng_billiard

CBilliardScene* GetCurrentBilliardScene() { return billiard_scene::g_current; }

CBilliardScene::CBilliardScene(int32_t opponent) : m_opponent(opponent) {
    using namespace mng_billiard;
    m_random.Seed(1);
    InitMatchSettings(&m_matchSettings);
    billiard_scene::g_current = this;
    // Replaces the seed of 1 used while the match settings were set up, so later draws depend on
    // the frame the visit began. Without an action manager the seed is 0 and the sequence is the
    // same each time.
    m_random.Seed(g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0);
    // Made ahead of the window sets, which are handed this list when they are built.
    m_tasks = new CBilliardTaskList;
    m_pads[0] = new CBilliardInputPad(0);
    m_pads[1] = new CBilliardInputPad(8);
    m_nullInput = new CBilliardInputNull;
    m_recordedInput = new CBilliardInput;
    m_tableManager = new CBilliardTableManager;
    m_sounds = new CBilliardSoundSets;
    // Must come before SetOpponent, which looks at this pointer to decide whether the sound sets
    // load the opponent's sheets themselves. Outside free play it stays null.
    if (mng_billiard::GetPlayContext() == kBilliardFreePlay) m_freeModeSheets = new CFreeModeCuesheetManager;
    // Needs m_sounds to exist already, or the voice would not be set. The nonzero load puts off
    // binding the cue table, which CreateHumans does later.
    SetOpponent(opponent, 1);
    m_sounds->CreateCompanionSets();
    for (CBilliardWindowSet*& set : m_windowSets) set = new CBilliardWindowSet(m_tasks);
    // The hall's camera, looking from the table's own frame; the camera manager owns it once registered, and
    // the scene keeps what the manager answers for its id.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CBilliardCamera;
    // Popped straight after the allocation, so that later allocations do not land in the instance
    // category.
    vqd::heap_pop_category();
    camera->SetNameAndRegister(kBilliardCameraName);
    m_camera = camera;
    if (g_pActionCameraManager != nullptr) {
        const uint32_t id = g_pActionCameraManager->AddCamera(camera);
        // On failure m_cameraId stays -1 and m_camera still points to the new camera, which tells
        // the destructor to destroy it itself.
        if (id != kCameraIdFailure) {
            m_cameraId = static_cast<int32_t>(id);
            g_pActionCameraManager->SetCurrentCamera(m_cameraId);
            // The lookup or the cast can give null, hence the test before the origin is set.
            m_camera = dynamic_cast<CBilliardCamera*>(g_pActionCameraManager->FindCamera(m_cameraId));
        }
    }
    if (m_camera != nullptr) m_camera->SetOrigin(kBilliardTableOrigin);
    // The three layout projects, then the screens built on them, and the hall's entities.
    for (int32_t i = 0; i < kBilliardProjectCount; ++i) m_projects[i] = new CBilliardCSEProject(kBilliardProjectNames[i]);
    m_screens = new CBilliardCSEManager(m_projects);
    // A mark that fails to load gives a marker with no model, which draws nothing.
    m_pocketChoiceModel = new CMesh(kBilliardPocketChoiceModelPath, 0, 0, nullptr);
    if (m_pocketChoiceModel->model != nullptr) m_pocketChoiceView = new stage::CStageBlockPartMesh(m_pocketChoiceModel);
    m_entities = new CBilliardSceneEntities(m_pocketChoiceView);
    mng_billiard::FillBilliardEntityGeometries(*m_entities, m_entityGeometries);
    // The cue prop the result's figures hold, lying hidden in the world until then.
    if (CActArmsDispose* arms = GetArmsDispose()) {
        uint8_t key[16];
        MakeUpperNameKey16(kBilliardPropModel, key);
        uint32_t id = kEntityNoId;
        if (reactive_object* prop = arms->SpawnObjectDefault(key, 0, 0, 0, &id)) {
            reactive_object::PlaceInWorld(prop, 255);
            prop->state |= kBilliardPropFlags;
            prop->SetVisible(false);
            // The id is kept rather than the pointer, since the prop lives in the world and may
            // vanish before the scene does; GetProp looks it up each time.
            m_propId = prop->GetId();
        }
    }
    if (Motion::ResourceManager* motions = MotionManager::Get()) motions->RequestArchive(kBilliardMotionArchive, false, false);
    m_matchSettings.character[1] = static_cast<uint8_t>(opponent);
    m_cpuFile = new CFileBilliardCpu(kBilliardCpuPath, 1, 0);
    m_seTable = new CFileBilliardSETable(kBilliardSETablePath, 1, 0);
    for (int32_t i = 0; i < 2; ++i) {
        char path[vqd::kPathChars];
        std::snprintf(path, sizeof path, kBilliardTutorialInputFormat, i);
        m_tutorialInputs[i] = new CFileBilliardInput(path, 1, 0);
    }
    if (CActionPtcMan* particles = billiard_scene::ParticleManager()) {
        const uint32_t effects[2] = {kBilliardParticleA, kBilliardParticleB};
        for (int32_t i = 0; i < 2; ++i) {
            CPtcInstance* instance = particles->Play(effects[i]);
            // The link may be given null here; the destructor tests each link before it kills the
            // effect.
            m_particles[i].reset(instance);
            if (instance != nullptr) instance->SetVisible(false);
        }
    }
}

// Takes things down so that users go before what they use, and deletes the tasks last. By then the
// sounds, screens, entities, table and inputs are already gone and their pointers null, so a
// task's destructor cannot count on them.
CBilliardScene::~CBilliardScene() {
    delete m_freeModeSheets;
    m_freeModeSheets = nullptr;
    // The hall's visit flag is cleared however the visit ends (a scene torn down before it loaded too).
    CScenarioState::SetNamedFlag(kBilliardSceneClearedFlag, 0);
    if (CActionPtcMan* particles = billiard_scene::ParticleManager()) {
        for (PtcLink& link : m_particles) {
            if (CPtcInstance* instance = link.get()) particles->Kill(instance);
            link.reset(nullptr);
        }
    }
    for (CFileBilliardInput*& input : m_tutorialInputs) {
        delete input;
        input = nullptr;
    }
    delete m_seTable;
    m_seTable = nullptr;
    delete m_cpuFile;
    m_cpuFile = nullptr;
    // The figures go before the motion archive is released, so none of them is left standing when
    // it leaves.
    DeleteHumans();
    if (Motion::ResourceManager* motions = MotionManager::Get()) motions->ReleaseArchive(kBilliardMotionArchive);
    // Emptied before the entities that filled it are deleted.
    m_entityGeometries = mng_billiard::BilliardEntityGeometries{};
    if (reactive_object* prop = GetProp())
        if (CActArmsDispose* arms = GetArmsDispose()) arms->DeleteEntity(prop);
    m_propId = 0;
    delete m_entities;
    m_entities = nullptr;
    // The view was built on the mesh and the entities were given the view, so the order is
    // entities, view, mesh.
    delete m_pocketChoiceView;
    m_pocketChoiceView = nullptr;
    delete m_pocketChoiceModel;
    m_pocketChoiceModel = nullptr;
    // The screens were built on the projects and must go before them.
    delete m_screens;
    m_screens = nullptr;
    for (mng_billiard::CBilliardCSEProject*& project : m_projects) {
        delete project;
        project = nullptr;
    }
    // Deleted while m_tasks still stands, since each set was handed that list.
    for (int32_t i = 2; i >= 0; --i) {
        delete m_windowSets[i];
        m_windowSets[i] = nullptr;
    }
    delete m_sounds;
    m_sounds = nullptr;
    // A registered camera leaves with the manager's next removal pass, so it still stands while the tasks are
    // deleted below and the main task can put its near clip back; one the manager never took is ours and goes now.
    if (m_cameraId >= 0 && g_pActionCameraManager != nullptr) {
        // Only a camera the manager still holds is known to stand; one it already let go is not touched.
        if (g_pActionCameraManager->FindCamera(m_cameraId) != m_camera) m_camera = nullptr;
        g_pActionCameraManager->RequestRemove(m_cameraId, 0, 0);
    } else {
        DestroyWorldEntity(m_camera);
        m_camera = nullptr;
    }
    m_cameraId = -1;
    delete m_tableManager;
    m_tableManager = nullptr;
    delete m_recordedInput;
    delete m_nullInput;
    delete m_pads[1];
    delete m_pads[0];
    m_recordedInput = nullptr;
    m_nullInput = nullptr;
    m_pads[0] = m_pads[1] = nullptr;
    // The current-scene pointer is still set here, so a task being deleted can find the scene.
    m_tasks->DeleteAll();
    delete m_tasks;
    m_tasks = nullptr;
    m_camera = nullptr;
    billiard_scene::g_current = nullptr;
}

// Meant to be polled. Missing screens or sounds do not hold it back, but a missing data file does.
// The motion test asks whether the manager as a whole is idle, so other pending motion loads delay
// the answer too.
bool CBilliardScene::IsLoaded() const {
    if (m_screens != nullptr && !m_screens->AreProjectsReady()) return false;
    if (m_sounds != nullptr && !m_sounds->AreLoaded()) return false;
    if (const Motion::ResourceManager* motions = MotionManager::Get(); motions != nullptr && !motions->IsIdle()) return false;
    if (m_cpuFile == nullptr || !m_cpuFile->IsLoaded()) return false;
    if (m_seTable == nullptr || !m_seTable->IsLoaded()) return false;
    if (m_freeModeSheets != nullptr && !m_freeModeSheets->IsLoaded()) return false;
    return true;
}

void CBilliardScene::SetOpponent(int32_t opponent, int32_t load) {
    // Stored even when there are no sounds, because CreateHumans picks the hostess model from it.
    // Figures already standing keep their model until CreateHumans runs again.
    m_opponent = opponent;
    if (m_sounds == nullptr) return;
    // The free-play manager already holds the free-play opponents' sheets.
    m_sounds->SetOpponent(mng_billiard::BilliardVoiceSetOfOpponent(opponent), GetPlayerSlotChoice(1), mng_billiard::IsVersusMode(),
                          m_freeModeSheets == nullptr ? 1 : 0, load == 0);
}

namespace {
namespace billiard_scene {

// The caller owns the figure and must give it back through DestroyWorldEntity, as DeleteHumans
// does.
Human* MakeFigure(const char* model) {
    auto* human = new Human(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f}, 0x8000, 1, model != nullptr ? model : "",
                            kBilliardFigureHeight, -1);
    human->SetNameAndRegister("Human");
    if (Motion::HumanMotion* motion = human->m_motion) {
        motion->ResetPose(kBilliardFigurePose);
        motion->SetGroundCollision(true);
    }
    human->SetHidden(0);
    return human;
}

}  // namespace billiard_scene
}  // namespace

void CBilliardScene::CreateHumans() {
    // Completes what SetOpponent put off when it was called with a nonzero load.
    if (m_sounds != nullptr) m_sounds->BindCueTables();
    // Without this a second game would overwrite the pointers and leave the earlier figures in the
    // world.
    DeleteHumans();
    const char* models[2];
    mng_billiard::BilliardFigureModels(m_opponent, mng_billiard::IsVersusMode(), models);
    for (int32_t i = 0; i < 2; ++i) m_humans[i] = billiard_scene::MakeFigure(models[i]);
    if (m_entities != nullptr) {
        if (m_entities->arrow != nullptr) m_entities->arrow->SetHidden(0);
        if (m_entities->marker != nullptr) m_entities->marker->SetHidden(0);
    }
}

void CBilliardScene::DeleteHumans() {
    for (Human*& human : m_humans) {
        if (human == nullptr) continue;
        DestroyWorldEntity(human);
        // Nulled so that a repeated call does nothing; both CreateHumans and the destructor call
        // this whether or not figures exist.
        human = nullptr;
    }
}

reactive_object* CBilliardScene::GetProp() const {
    if (m_propId == 0 || g_pEntityManager == nullptr) return nullptr;
    // Gives null when the id is no longer found or belongs to an entity of another type, so
    // callers must test the result.
    return dynamic_cast<reactive_object*>(g_pEntityManager->FindById(m_propId));
}

void CBilliardScene::ShowProp(bool shown) const {
    if (reactive_object* prop = GetProp()) prop->SetVisible(shown);
}
