// Who plays and who stands by: player 2's controller and golfer, the equipment levels of the golfer whose
// turn begins, the partner models that walk beside the player, and everyone's pose at the end of a round.
#include <new>

#include "engine/base/heap.h"
#include "engine/collision/world_queries.h"
#include "src/action/listed_entity_managers.h"
#include "src/cse/layout.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity_registry.h"
#include "src/input_device_manager.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/minigame_pads.h"
#include "src/motion/look_solver.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_listener.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/collision_query.h"

namespace mng_golf {

namespace {

// Sets up the people of a round and poses them when it ends. SetRivalController and
// CreateSecondPlayer prepare player 2, StartTurn loads the levels for the golfer about to play,
// and the partner methods replace one another's model, since m_partnerHuman holds a single one.
// m_partnerKind goes with that pointer (5 from CreateMissionPartner, 7 from CreateHostessPartner)
// and later decides the partner's cue and pose in PoseRoundResult. Golfers and models may be
// absent, so the pose helpers accept null.
constexpr const char* kRivalListenerName = "mng_golf::CGolfPlay::SetRivalController";
constexpr uint32_t kRivalListenerSlot = 8;
constexpr uint32_t kRivalListenerRow = 7;
constexpr int32_t kPlayerSlotChoiceFlag = 625;
constexpr int32_t kCompanionScoreFlag = 1367;
constexpr int32_t kPlayersHeap = 12;

struct GolfLevels {
    int32_t club, spin, lie;
};

// Choices 1 to 3 trade club against spin: the two add up to 3 each time, with lie at 2. Any other
// choice gets 1 for all three.
GolfLevels LevelsForChoice(int32_t choice) {
    switch (choice) {
    case 1: return {1, 2, 2};
    case 2: return {0, 3, 2};
    case 3: return {2, 1, 2};
    default: return {1, 1, 1};
    }
}

GolfVec PlayersTablePoint(const GolfPoint (&table)[10], int32_t hole) {
    // The hole number is the index itself, with nothing subtracted; a number outside 0 to 9 reads
    // entry 0 and so stays inside the table.
    const GolfPoint& p = table[hole >= 0 && hole < 10 ? hole : 0];
    return {p.x, p.y, p.z, 0};
}

// A point dropped from y = 51 onto what lies below it (lifted by 0.0165), or kept without a hit.
GolfVec DropPoint(float x, float z, float y) {
    GolfContact c;
    if (GolfRayDown(GolfVec{x, 51.0f, z, 0}, &c)) return c.point + GolfVec{0, 0.0165f, 0, 0};
    return {x, y, z, 0};
}

// A point grounded by the segment from y = 50 down by 100.
GolfVec GroundPoint(float x, float z) {
    const Brix::vec4 from{x, 50.0f, z, 1.0f};
    const Brix::vec4 to{x, -50.0f, z, 1.0f};
    uint8_t hit = 0;
    const Brix::vec4 at = CheckLineCollision(&hit, from, to, 0xFFFF, nullptr);
    return {at.x, at.y, at.z, 0};
}

void PosePlace(CGolfManager* manager, Human* human, GolfVec at, int32_t heading) {
    if (manager == nullptr || human == nullptr) return;
    const float p[4] = {at.x, at.y, at.z, 1.0f};
    manager->PlaceGolferAt(human, p, heading, 1);
}

void PoseMotion(Human* human, int32_t id) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->ChangeMotion(id);
}

void PoseEmotion(Human* human, int32_t emotion) {
    if (human == nullptr) return;
    if (auto* talk = dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName))) talk->SetEmotion(emotion);
}

void PoseCue(uint32_t cue) {
    if (cue != 0) snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel));
}

}  // namespace

// m_listener2 may be null, a listener of its own, or the same pointer as m_listener1. Only the
// second kind is deleted here, because deleting a shared one would leave player 1 with a dangling
// pointer. It is detached first, so that the device manager is not left with a freed listener.
void CGolfPlay::SetRivalController(int32_t players) {
    if (players == 1) {
        // One player: player 2 plays with player 1's controller. A listener made for an earlier answer goes.
        if (m_listener2 != nullptr && m_listener2 != m_listener1) {
            CActInputDeviceManager::DetachListener(m_listener2);
            delete m_listener2;
        }
        m_listener2 = nullptr;
        return;
    }
    if (GetAssignedPad(1) == -1) {
        if (m_listener2 != nullptr && m_listener2 != m_listener1) {
            CActInputDeviceManager::DetachListener(m_listener2);
            delete m_listener2;
        }
        m_listener2 = nullptr;
        return;
    }
    if (m_listener2 != nullptr) return;
    auto* listener = new (std::nothrow) CSIXAXISListener(kRivalListenerName);
    // If the allocation fails, a two-player round falls back on player 1's listener, which is how
    // both members can come to hold one pointer.
    if (listener == nullptr) {
        if (players == 2) m_listener2 = m_listener1;
        return;
    }
    m_listener2 = listener;
    if (players == 2) CActInputDeviceManager::AttachListener(kRivalListenerSlot, listener, kRivalListenerRow);
}

void CGolfPlay::CreateSecondPlayer() {
    // Made once: later calls keep the first golfer, even if the model name or slot choice has
    // changed since. Index 1 below means player 2.
    if (m_golfer2 != nullptr) return;
    m_golfer2 = new CGolfPlayer(GetPlayerModelName(1));
    m_golfer2->m_play = this;
    m_golfer2->m_protagonist = GetPlayerSlotChoice(1);
}

// Levels come from one of two sources. With the flag set they follow the slot choice of the golfer
// named, where anything but 0 means player 2. Otherwise they come from the save block and the
// argument plays no part, so both golfers get the same levels.
void CGolfPlay::StartTurn(int32_t golfer) {
    if (CScenarioState::TestNamedFlag(kPlayerSlotChoiceFlag, 1) != 0) {
        const GolfLevels l = LevelsForChoice(GetPlayerSlotChoice(golfer != 0 ? 1 : 0));
        m_clubLevel = l.club;
        m_spinLevel = uint32_t(l.spin);
        m_lieLevel = uint32_t(l.lie);
        return;
    }
    // Saved bytes: each is checked to the five levels before it indexes a table.
    const GolfSaveBlock block = GetGolfSaveBlock();
    m_clubLevel = GolfCheckedLevel(block.ClubLevel());
    m_spinLevel = uint32_t(GolfCheckedLevel(block.SpinLevel()));
    m_lieLevel = uint32_t(GolfCheckedLevel(block.LieLevel()));
}

namespace {

constexpr float kPartnerLookWeight = 0.01f;

// A partner model of the player's side: built, named and registered, its motion restarted on the ground.
Human* MakePartnerModel(GolfVec at, const char* model, int32_t motion) {
    ++g_EntityChangeCounter;
    // The pop below depends on this push having succeeded, so a failed push does not remove a
    // category that was already on the stack.
    const bool pushed = vqd::heap_push_category(kPlayersHeap, 0) != vqd::kHeapFail;
    Human* human = new (std::nothrow) Human(EntityVec4{at.x, at.y, at.z, 1}, 0, 1, model != nullptr ? model : "", 170, -1);
    if (pushed) vqd::heap_pop_category();
    if (human == nullptr) return nullptr;
    human->SetNameAndRegister("Human");
    if (Motion::HumanMotion* m = human->m_motion) {
        m->ResetPose(motion);
        m->SetGroundCollision(true);
        // The partner walks beside the player without turning her chest or head after what she looks at.
        for (Motion::ILookSolver* solver : m->lookSolvers)
            if (solver != nullptr) solver->SetMaxWeight(kPartnerLookWeight);
    }
    return human;
}

}  // namespace

// Does nothing without a model. m_partnerKind is left as it was, so the create methods set it
// right after this call, and readers test m_partnerHuman as well as the kind.
void CGolfPlay::ReleasePartnerModel() {
    if (m_partnerHuman == nullptr) return;
    DestroyWorldEntity(m_partnerHuman);
    m_partnerHuman = nullptr;
    // A model made in its place is set up afresh once its motion is there.
    m_partnerReady = 0;
}

void CGolfPlay::CreateHostessPartner(int32_t hostess) {
    m_hostessIndex = uint32_t(hostess);
    // In doubles the hostess is the one who plays beside the player: a story companion who joined the
    // round first leaves the course, so her poses and lines are the ones the round plays.
    ReleasePartnerModel();
    m_partnerKind = 7;
    m_partnerHuman = MakePartnerModel(GolfVec{-3, 0, -2, 0}, GolfHostessModelName(hostess), 2525);
}

void CGolfPlay::CreateMissionPartner() {
    ReleasePartnerModel();
    m_partnerKind = 5;
    m_partnerHuman = MakePartnerModel(GolfVec{24.28f, 3.675f, 147.24f, 0}, GetMissionDescriptorName(1), 5648);
    PoseEmotion(m_partnerHuman, 0);
}

void CGolfPlay::SetStrokes(int32_t strokes) {
    if (m_currentGolfer != nullptr) m_currentGolfer->m_stroke = strokes;
}

void CGolfPlay::StartPartnerTurn() {
    if (m_camera != nullptr) m_camera->m_placed = 0;
    if (m_manager != nullptr) m_manager->FinishHole();
    // Read after FinishHole, so the cup and tee handed to the opponent belong to whatever hole is
    // current by then.
    const int32_t hole = CurrentHole();
    if (m_opponent != nullptr) m_opponent->StartHole(PlayersTablePoint(kHoleCup, hole), hole, PlayersTablePoint(kHoleTee, hole));
    if (m_opponent != nullptr) m_opponent->m_strokes = 0;
    SetDrawHandler(&CGolfPlay::DrawPartnerTurn);
    SetUpdateHandler(&CGolfPlay::UpdatePartnerTurn);
}

void CGolfPlay::ClearGolferGhost() {
    if (m_currentGolfer != nullptr && m_currentGolfer->m_human != nullptr) m_currentGolfer->m_human->m_oneShotAlpha = 0.0f;
}

// scene chooses where people stand, result how they behave. The golfer gets a motion first, then
// the scene places people and camera, then the partner is posed near the cup, and ApplyEye comes
// last so that it works from the finished camera settings. An unknown scene places no golfer and
// sets no view, yet the partner step and ApplyEye still run.
void CGolfPlay::PoseRoundResult(int32_t scene, int32_t result) {
    m_resultScene = scene;
    Human* golfer = m_currentGolfer != nullptr ? m_currentGolfer->m_human : nullptr;
    if (golfer != nullptr) golfer->m_oneShotAlpha = 0.0f;
    PoseMotion(golfer, result == 4 ? 3279 : result == 3 ? 3280 : result == 2 ? 3282 : 3281);
    const int32_t hole = CurrentHole();
    const GolfVec c = PlayersTablePoint(kHoleCup, hole);
    const GolfVec t = PlayersTablePoint(kHoleTee, hole);
    auto viewOf = [&](GolfVec at) {
        if (m_camera == nullptr) return;
        m_camera->SetPuttView(at + GolfVec{0, 1.5f, 0, 0});
        m_camera->SetBehind(0, 0);
        // Set after SetPuttView and SetBehind, so that the distance of 4 stands whatever those two
        // calls choose.
        m_camera->m_distance = 4.0f;
    };
    switch (scene) {
    case 1:
    case 2: {
        // Scenes 1 and 2 differ only in the spot, cup or tee. The golfer stands 0.8 to one side
        // along x, while the camera is aimed above the spot itself.
        const GolfVec at = scene == 1 ? c : t;
        PosePlace(m_manager, golfer, DropPoint(at.x - 0.8f, at.z, at.y), 0);
        viewOf(at);
        break;
    }
    case 3: {
        viewOf(c);
        if (m_golfer1 != nullptr) {
            PosePlace(m_manager, m_golfer1->m_human, GroundPoint(c.x - 1.5f, c.z - 1), 0);
            PoseMotion(m_golfer1->m_human, result == 4 ? 3279 : result == 2 ? 3280 : 3281);
        }
        const GolfVec second = GroundPoint(c.x + 1.5f, c.z - 1);
        if (m_mode == 6) {
            if (m_golfer2 != nullptr) {
                PosePlace(m_manager, m_golfer2->m_human, second, 0);
                // Mirrors the first golfer: result 4 gives 3279 to the first and 3281 to the
                // second, result 2 gives 3280 to both, and any other result swaps 3279 and 3281.
                PoseMotion(m_golfer2->m_human, result == 4 ? 3281 : result == 2 ? 3280 : 3279);
            }
        } else if (m_opponent != nullptr) {
            PosePlace(m_manager, m_opponent->m_human, second, 0);
            PoseMotion(m_opponent->m_human, result == 4 ? 6554 : result == 2 ? 5648 : 6553);
        }
        break;
    }
    case 4:
        PosePlace(m_manager, golfer, DropPoint(c.x - 0.8f, c.z, c.y), 0);
        if (m_opponent != nullptr) m_opponent->PoseAt(result != 4 ? 1 : 0, GroundPoint(c.x - 1.8f, c.z - 1.5f), 0);
        viewOf(c);
        break;
    default: break;
    }
    if (m_partnerHuman != nullptr && (m_partnerKind == 5 || m_partnerKind == 7)) {
        PosePlace(m_manager, m_partnerHuman, GroundPoint(c.x - 1.5f, c.z - 1.5f), 0);
        if (m_partnerKind == 5) {
            // These defaults serve a result other than 2, 3 or 4: PoseCue plays nothing for cue 0,
            // and emotion 6 is set.
            uint32_t cue = 0;
            int32_t emotion = 6;
            if (CScenarioState::TestNamedFlag(kCompanionScoreFlag, 1) != 0) {
                // With the flag set the score total replaces result: a total of 3 gives cue
                // 0x2E40005 and emotion 6, a total of 2 gives 0x2E40001 and emotion 0. A missing
                // manager counts as the low case. The golfer's earlier motion is replaced to
                // match.
                const bool high = m_manager != nullptr && m_manager->GetScoreTotal() >= 3;
                cue = high ? 0x2E40005 : 0x2E40001;
                emotion = high ? 6 : 0;
                PoseMotion(golfer, high ? 3282 : 3279);
            } else if (result == 4) {
                cue = 0x2E40001, emotion = 0;
            } else if (result == 3) {
                cue = 0x2E40000, emotion = 1;
            } else if (result == 2) {
                cue = 0x2E40006, emotion = 5;
            }
            PoseCue(cue);
            PoseEmotion(m_partnerHuman, emotion);
        } else {
            // Results 3 and 4 share one cue and one motion. Result 2 shares its cue with the
            // remaining results but has a motion of its own.
            const bool good = result == 4 || result == 3;
            PoseCue(GolfHostessCue(m_hostessIndex, good ? 27 : 26));
            PoseMotion(m_partnerHuman, good ? 5648 : result == 2 ? 6555 : 6554);
        }
    }
    if (m_camera != nullptr) m_camera->ApplyEye(0);
}

}  // namespace mng_golf
