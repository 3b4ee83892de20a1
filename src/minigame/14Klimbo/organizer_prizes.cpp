// The organizer's loading step, prize bookkeeping and physics step as the phases call them.
// The booth's pack is mounted first and its files read from it (a file missing from the pack leaves its slot
// empty); a pack that cannot be read ends the visit, since the booth would stay empty. Prizes are counted
// and paid from the bodies.
#include <algorithm>
#include <cmath>

#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/minigame/14Klimbo/ufo_files.h"
#include "src/minigame/14Klimbo/render_element.h"
#include "src/action/action_manager.h"
#include "src/file/file_archive.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/item_inventory.h"
#include "src/mission/mt_random.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

namespace mg_ufo {

namespace {

constexpr uint32_t kPrizeCounted = 0x400;
constexpr uint32_t kPrizeFading = 0x40000;
constexpr uint32_t kPrizeShadowless = 0x80000;
constexpr uint32_t kPrizeOfMachine0 = 0x400000;
constexpr uint32_t kPrizeOfMachine1 = 0x800000;
constexpr uint32_t kChuteGroup = 0x80;
constexpr uint32_t kChuteMask = 0xC0;
constexpr int32_t kFlagTargetMode1 = 1385;
constexpr int32_t kFlagTargetMode2 = 1386;
constexpr float kLostBelowY = -1.0f;
constexpr float kShadowlessFromY = 0.5f;
constexpr float kShadowlessEyeBelowY = 1.0f;
constexpr float kFadePerStep = 1.0f / 30.0f;
constexpr float kPhysicsStep = 1.0f / 60.0f;
constexpr float kChuteLineY = 0.5f;
constexpr int32_t kRedrawTries = 1000;
constexpr uint32_t kFirstPrizeKindPaidAsFirst = 24;
constexpr uint32_t kCranePrizeCountsAt = 69608;
constexpr int32_t kCranePrizeCountCap = 1000000;
constexpr int32_t kTargetKindMode1 = 5;
constexpr int32_t kTargetKindsMode2From = 9;
constexpr int32_t kTargetKindsMode2To = 11;
constexpr float kWinNoticeSeconds = 6.0f;
constexpr uint16_t kPrizeItems[24] = {300, 301, 302, 303, 304, 529, 524, 523, 525, 527, 528, 526,
                                      309, 310, 312, 311, 305, 306, 308, 307, 531, 532, 530, 300};

const bux::vec4 kMachineOrigin[2] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.8198f, 0.0f, 0.0f, 0.0f}};
constexpr int32_t kFirstPartKind = 23;
constexpr int32_t kPrizeKindAfterParts = 27;
constexpr uint32_t kLayoutPrizeBit = 0x200000;
constexpr uint32_t kLayoutPartBit = 0x100000;

const bux::vec4 kClawStart[2] = {{-0.5962f, 1.72821f, 0.33969f, 0.0f}, {0.5962f, 1.72821f, 0.33969f, 0.0f}};

bool Fixed(const bux::node* n) { return (n->flags & bux::kFixed) != 0; }

// The box from the body's position plus its shape's corner, of the shape's size; bounds inclusive.
bool InsideBox(const bux::node* box, const bux::vec4& p) {
    if (box == nullptr || box->blueprint == nullptr) return false;
    const bux::mesh* m = box->blueprint->mesh;
    const bux::vec4 lo = box->position + m->bounds_min;
    const bux::vec4 hi = lo + m->bounds_size;
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

}  // namespace

void organizer::CreateLoaders() {
    const mg_ufo_allocator_scope scope;
    char path[128];
    for (int32_t slot = 0; slot < kUfoLayoutSlots; ++slot)
        if (UfoLayoutPath(slot, path, sizeof path)) layouts.load(uint32_t(slot), path);
    scene.transform = BoothSceneTransform();
    // The booth's fixed parts: one body per blueprint of the stage file, built before the prize files
    // take over its slots (the bodies keep the blueprints they were built with).
    const uint32_t booth = blueprints.load_blueprints(0, kUfoStageBlueprints);
    for (uint32_t k = 0; k < booth; ++k) {
        auto* n = static_cast<bux::node*>(blueprints.instantiate(2));
        if (n == nullptr) break;
        if (!blueprints.bind_blueprint(n, k)) {
            blueprints.destroy_instance(n);
            continue;
        }
        scene.add_node(n);
        n->place(bux::zero4(), bux::quat_identity());
    }
    for (int32_t slot = 0; slot < kUfoBlueprintSlots; ++slot)
        if (const char* file = UfoBlueprintPath(slot)) blueprints.load_blueprints(uint32_t(slot), file);
    for (int32_t i = 0; i < kUfoMeshes; ++i) {
        delete meshes[i];
        meshes[i] = UfoMeshPath(i, path, sizeof path) ? new mesh(path) : nullptr;
    }
    static constexpr const char* kOutBoxes[2] = {"stage_prizeout_l_bux_fixed_aabox_inside_group6_hm128",
                                                 "stage_prizeout_r_bux_fixed_aabox_inside_group6_hm128"};
    static constexpr const char* kDropBoxes[2] = {"stage_prizedrop_l_bux_fixed_aabox_inside_group6_hm128",
                                                  "stage_prizedrop_r_bux_fixed_aabox_inside_group6_hm128"};
    for (int32_t m = 0; m < 2; ++m) {
        prizeOutBox[m] = dynamic_cast<bux::node*>(blueprints.find_instance(kOutBoxes[m]));
        prizeDropBox[m] = dynamic_cast<bux::node*>(blueprints.find_instance(kDropBoxes[m]));
    }
}

void organizer::LoadStep() {
    constexpr uint32_t kAllParts = kUfoArchiveLoaded | kUfoMeshesLoaded | kUfoHudLoaded;
    if ((flags & kAllParts) == kAllParts) {
        flags |= kUfoLoaded;
        framesWithPlayer = 0;
        return;
    }
    if ((flags & kUfoHudLoaded) == 0) {
        if (!hud.HasProject()) {
            hud.Load(kUfoHudProject);
        } else if (hud.IsDone()) {
            for (int32_t i = 0; i < 8; ++i) hudElements[i] = hud.CreateElement(i);
            flags |= kUfoHudLoaded;
        }
    }
    if ((flags & kUfoArchiveLoaded) == 0) {
        if ((flags & kUfoLoadRequested) != 0) {
            flags &= ~kUfoLoadRequested;
            CreatePlayerCharacter();
            archive = new CFileArchiveBase(kUfoPack, kUfoPackHeapCategory, kUfoMount, kFileLoadAllocFlagged);
        }
        if (archive == nullptr || !archive->IsLoaded()) return;
        if (archive->result != 1 || archive->mountHandle == 0) {
            // Nothing of the booth can be built without its pack: waiting would hold the player forever.
            delete archive;
            archive = nullptr;
            if (owner != nullptr) owner->Kill();
            return;
        }
        CreateLoaders();
        flags |= kUfoArchiveLoaded;
    }
    if ((flags & kUfoMeshesLoaded) != 0) return;
    AreMeshesLoaded();
    if ((flags & kUfoMeshesLoaded) == 0) return;
    SetUpMachines();
    DrawBothLayouts();
    RefillBothMachines();
    PlaceStoryLayoutsAtLoad();
    delete archive;
    archive = nullptr;
}

void organizer::BuildClaws() {
    // Without the claw's blueprints there is nothing to hang bodies on: the claws move as points only.
    const bool parts = blueprints.slot_blueprint(kClawCarriageSlot) != nullptr &&
                       blueprints.slot_blueprint(kClawHubSlot) != nullptr &&
                       blueprints.slot_blueprint(kClawArmSlot) != nullptr;
    for (int32_t i = 0; i < 2; ++i) {
        if (parts) claws[i].Build(blueprints, scene, kClawStart[i], bux::zero4());
        else claws[i].SetPosition(kClawStart[i]);
        claws[i].ChangeState(ClawState::ReturnHome);
    }
}

void organizer::RemoveBody(bux::node* n) {
    if (n == nullptr) return;
    delete static_cast<render_element*>(n->user_data);
    n->user_data = nullptr;
    for (int32_t m = 0; m < 2; ++m) {
        if (prizeOutBox[m] == n) prizeOutBox[m] = nullptr;
        if (prizeDropBox[m] == n) prizeDropBox[m] = nullptr;
    }
    scene.remove_node(n);
    blueprints.destroy_instance(n);
}

namespace {

// Prize-set weights by stage area; no other area has a table.
constexpr float kAreaWeights[2][7] = {
    {0.25f, 0.15f, 0.0f, 0.15f, 0.15f, 0.05f, 0.25f},
    {0.25f, 0.15f, 0.15f, 0.0f, 0.15f, 0.05f, 0.25f},
};
constexpr int32_t kFirstWeightedArea = 19;


uint32_t NextRandom() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

}  // namespace

void organizer::DrawPrizeSet(int32_t m, int32_t area) {
    const int32_t row = area - kFirstWeightedArea;
    const double u = double(NextRandom()) * (1.0 / 4294967296.0);
    // Another area has no weights: the machine keeps its prize set and only the variant is drawn.
    if (row == 0 || row == 1) {
        double from = 0.0;
        for (int32_t j = 0; j < 7; ++j) {
            const double to = from + double(kAreaWeights[row][j]);
            if (u >= from && u < to) {
                prizeSet[m] = j;
                break;
            }
            from = to;
        }
    }
    variant[m] = int32_t(NextRandom() % 3u);
}

void organizer::DrawTargetLayout(int32_t m) {
    // Only a target mode steps the shared generator: without one the onlookers' draws stay where they were.
    if (stickyTargetMode != 1 && stickyTargetMode != 2) return;
    const int32_t x = Random15();
    if (stickyTargetMode == 1) {
        static constexpr int32_t kSets[3][2] = {{0, 2}, {1, 2}, {4, 0}};
        prizeSet[m] = kSets[x % 3][0];
        variant[m] = kSets[x % 3][1];
    } else if (stickyTargetMode == 2) {
        prizeSet[m] = (x & 1) == 0 ? 1 : 5;
        variant[m] = (x & 1) == 0 ? 1 : 0;
    }
}

void organizer::RedrawLayout(int32_t m) {
    if (stickyTargetMode == 1 || stickyTargetMode == 2) {
        // Mode 2 alternates by the generator's parity; bounded so a generator that repeats cannot hang.
        const int32_t previous = prizeSet[m];
        for (int32_t i = 0; i < kRedrawTries && prizeSet[m] == previous; ++i) DrawTargetLayout(m);
        return;
    }
    const int32_t previous = variant[m];
    for (int32_t i = 0; i < kRedrawTries && variant[m] == previous; ++i) variant[m] = int32_t(NextRandom() % 3u);
}

void organizer::DrawLayout(int32_t m) {
    ++refills[m];
    RedrawLayout(m);
    RefillMachine(m);
    RecountPrizesLeft();
}

void organizer::DrawBothLayouts() {
    // Without a stage there is no area to weigh the sets by: the machines keep theirs.
    if (GetActionById(kStageActionId) != nullptr) {
        const int32_t area = StageAreaNumber();
        for (int32_t m = 0; m < 2; ++m) DrawPrizeSet(m, area);
    }
    UpdateTargetMode();
    for (int32_t m = 0; m < 2; ++m) DrawTargetLayout(m);
}

void organizer::PlaceStoryLayout21() {
    RemovePrizes0();
    PlaceLayout(kStoryLayoutStartSlot, kMachineOrigin[0], kPrizeOfMachine0);
    placedSlot[0] = kStoryLayoutStartSlot;
    ++placements;
    RecountPrizesLeft();
}

void organizer::PlaceStoryLayout22() {
    RemovePrizes0();
    PlaceLayout(kStoryLayoutEndSlot, kMachineOrigin[0], kPrizeOfMachine0);
    placedSlot[0] = kStoryLayoutEndSlot;
    ++placements;
    RecountPrizesLeft();
}

void organizer::PlaceStoryLayout23() {
    RemovePrizes1();
    PlaceLayout(kStoryLayoutRightSlot, kMachineOrigin[1], kPrizeOfMachine1);
    placedSlot[1] = kStoryLayoutRightSlot;
    ++placements;
    RecountPrizesLeft();
}

void organizer::RefillMachine(int32_t m) {
    if (m == 0) RemovePrizes0();
    else RemovePrizes1();
    placedSlot[m] = 3 * prizeSet[m] + variant[m];
    PlaceLayout(uint32_t(placedSlot[m]), kMachineOrigin[m], m == 0 ? kPrizeOfMachine0 : kPrizeOfMachine1);
    ++placements;
}

void organizer::RefillBothMachines() {
    RemoveAllPrizes();
    for (int32_t m = 0; m < 2; ++m) RefillMachine(m);
    RecountPrizesLeft();
}

void organizer::PlaceLayout(uint32_t slot, const bux::vec4& origin, uint32_t flagWord) {
    uint32_t word = flagWord | bux::kAsleep;
    for (uint32_t i = 0; i < layouts.record_count(slot); ++i) {
        const int32_t k = layouts.record_kind(slot, i);
        // The word keeps what earlier records added: after the first prize every later body carries the
        // prize bit, after the first machine part the part bit.
        word |= (k < kFirstPartKind || k == kPrizeKindAfterParts) ? kLayoutPrizeBit : kLayoutPartBit;
        SpawnObject(word, k, origin + layouts.record_position(slot, i), layouts.record_rotation(slot, i));
    }
}

bux::node* organizer::SpawnObject(uint32_t flagWord, int32_t kind, const bux::vec4& position,
                                  const bux::vec4& rotation) {
    if (kind < 0) return nullptr;
    auto* n = static_cast<bux::node*>(blueprints.instantiate(2));
    if (n == nullptr) return nullptr;
    // A kind with no blueprint has no shape or mass to simulate: nothing is made.
    if (!blueprints.bind_blueprint(n, uint32_t(kind))) {
        blueprints.destroy_instance(n);
        return nullptr;
    }
    scene.add_node(n);
    n->flags |= flagWord | bux::kActive;
    n->place(bux::zero4(), bux::quat_identity());
    n->position = bux::xyz(position);
    n->orientation = rotation;
    n->stale = 1;
    n->linear_velocity = bux::zero4();
    n->angular_velocity = bux::zero4();
    AddRenderElement(n);
    return n;
}

// Every body the game placed that is nearly still goes to sleep; a larger n lets faster bodies sleep too.
void organizer::Settle(int32_t n, float step) { scene.settle(float(n), step, bux::kActive); }

namespace {

// A prize lies in the chute once it is below this line and nobody has dealt with it yet.
bool FallenUncounted(const bux::node* n) {
    return n != nullptr && !Fixed(n) && (n->flags & bux::kActive) != 0 && n->position.y < kChuteLineY &&
           (n->flags & kPrizeCounted) == 0;
}

int32_t CountLive(const bux::scene& scene, uint32_t machineBit) {
    int32_t count = 0;
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        const bux::node* n = scene.node_at(i);
        if (n == nullptr) continue;
        if ((n->flags & (machineBit | kPrizeCounted | bux::kActive)) != (machineBit | bux::kActive)) continue;
        if ((n->flags & (bux::kFixture | bux::kFixed)) == (bux::kFixture | bux::kFixed)) continue;
        ++count;
    }
    return count;
}

}  // namespace

int32_t organizer::CountPrizes0() const { return CountLive(scene, kPrizeOfMachine0); }

int32_t organizer::CountPrizes1() const { return CountLive(scene, kPrizeOfMachine1); }

int32_t organizer::PrizeKindOf(const bux::node* n) const {
    // The kind is the slot the body's blueprint was registered in; a body of no known slot, and the
    // machine parts past the prizes, pay out as the first kind.
    if (n == nullptr || n->blueprint == nullptr) return 0;
    for (uint32_t slot = 0; slot < kFirstPrizeKindPaidAsFirst; ++slot)
        if (blueprints.slot_blueprint(slot) == n->blueprint) return int32_t(slot);
    return 0;
}

bool organizer::HasFallenPrize() const {
    for (uint32_t i = 0; i < scene.node_count(); ++i)
        if (FallenUncounted(scene.node_at(i))) return true;
    return false;
}

void organizer::DiscardFallenPrizes() {
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        bux::node* n = scene.node_at(i);
        if (FallenUncounted(n)) n->flags |= kPrizeCounted;
    }
    FadeCountedPrizes();
}

bool organizer::FallenPrizeOfMachine() const {
    // Only the first fallen prize is looked at: one of the other machine ahead of it answers no this frame.
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        const bux::node* n = scene.node_at(i);
        if (!FallenUncounted(n)) continue;
        return (n->flags & (machine == 0 ? kPrizeOfMachine0 : kPrizeOfMachine1)) != 0;
    }
    return false;
}

void organizer::AwardFallenPrizes() {
    bool first = true;
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        bux::node* n = scene.node_at(i);
        if (!FallenUncounted(n)) continue;
        n->flags |= kPrizeCounted;
        const int32_t kind = PrizeKindOf(n);
        if (uint32_t(kind) < wonByKind.count) wonByKind.data[kind] += 1;
        if (g_pSaveData != nullptr) {
            const uint32_t at = kCranePrizeCountsAt + 4u * uint32_t(kind);
            g_pSaveData->WriteS32(at, std::min(g_pSaveData->ReadS32(at) + 1, kCranePrizeCountCap));
        }
        int32_t count = 1;
        const bool wanted = (targetMode == 1 && kind == kTargetKindMode1) ||
                            (targetMode == 2 && kind >= kTargetKindsMode2From && kind <= kTargetKindsMode2To);
        if (wanted && targetWon == 0) {
            // The story takes the target prize through its flags on leaving, not as an item.
            targetWon = 1;
            count = 0;
        }
        if ((flags & kUfoWinBanner) != 0 && CountEmptyInventorySlots(0) == 0 && hudElements[kHudWinBanner] != nullptr)
            hudElements[kHudWinBanner]->Hide(0);
        ChangeItemCount(kPrizeItems[kind], count, first ? 1 : 0, 1, 0);
        first = false;
        ++awardedPrizes;
        flags |= kUfoWinNotice;
        winNoticeTimer = kWinNoticeSeconds;
    }
    RecountPrizesLeft();
}

void organizer::RegroupChutePrizes() {
    const int32_t m = machine == 1 ? 1 : 0;
    auto regroup = [&](const bux::node* box) {
        if (box == nullptr) return;
        for (uint32_t i = 0; i < scene.node_count(); ++i) {
            bux::node* n = scene.node_at(i);
            if (n == nullptr || Fixed(n) || (n->flags & bux::kActive) == 0 || !InsideBox(box, n->position)) continue;
            n->group = kChuteGroup;
            n->mask = kChuteMask;
            if ((n->flags & bux::kAsleep) != 0) n->flags |= bux::kWakeRequest;
        }
    };
    if (prizeSet[m] == 1 && variant[m] == 0) regroup(prizeDropBox[m]);
    regroup(prizeOutBox[m]);
}

namespace {

template <typename Pick>
void RemoveWhere(organizer& o, Pick pick) {
    for (uint32_t i = 0; i < o.scene.node_count(); ++i) {
        bux::node* n = o.scene.node_at(i);
        if (n == nullptr) continue;
        if (Fixed(n) && (n->flags & bux::kFixture) == 0) continue;
        if (pick(n->flags)) o.RemoveBody(n);
    }
}

}  // namespace

void organizer::RemoveAllPrizes() {
    RemoveWhere(*this, [](uint32_t f) { return (f & bux::kActive) != 0; });
}

void organizer::RemovePrizes0() {
    RemoveWhere(*this, [](uint32_t f) { return (f & bux::kActive) != 0 && (f & kPrizeOfMachine0) != 0; });
}

void organizer::RemovePrizes1() {
    RemoveWhere(*this, [](uint32_t f) { return (f & bux::kActive) != 0 && (f & kPrizeOfMachine1) != 0; });
}

void organizer::FadeCountedPrizes() {
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        bux::node* n = scene.node_at(i);
        if (n == nullptr || Fixed(n)) continue;
        if ((n->flags & bux::kActive) != 0 && (n->flags & kPrizeCounted) != 0) n->flags |= kPrizeFading;
    }
    RecountPrizesLeft();
}

void organizer::UpdateTargetMode() {
    targetMode = 0;
    if (CScenarioState::TestNamedFlag(kFlagTargetMode1, 1) != 0) targetMode = stickyTargetMode = 1;
    else if (CScenarioState::TestNamedFlag(kFlagTargetMode2, 1) != 0) targetMode = stickyTargetMode = 2;
    if (targetMode != 0 && audienceKind != 1) targetMode = 0;
}

void organizer::ReleaseSpecialPrizes() {
    // Both machines: the special layout's prizes sleep until the claw has risen.
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        bux::node* n = scene.node_at(i);
        if (n == nullptr || Fixed(n)) continue;
        if ((n->flags & (bux::kActive | bux::kAsleep)) == (bux::kActive | bux::kAsleep)) n->flags |= bux::kWakeRequest;
    }
}
void organizer::RecountPrizesLeft() {
    prizesLeft[0] = CountPrizes0();
    prizesLeft[1] = CountPrizes1();
}

void organizer::StepPhysics(float dt) {
    scene.begin_frame();
    // The 60 Hz frames this frame covers: the action manager's game speed (a frame that caught up runs
    // several), and at least the two of a half-rate frame, whose game speed stays 1.
    const int32_t speed = g_pActionManager != nullptr ? int32_t(g_pActionManager->m_gameSpeed) : 1;
    const int32_t n = std::max({1, int32_t(std::lround(dt * 60.0f)), speed});
    physicsSteps = n;
    for (int32_t i = 0; i < n; ++i) {
        claws[0].ApplyToBodies(kPhysicsStep);
        claws[1].ApplyToBodies(kPhysicsStep);
        scene.step(kPhysicsStep);
    }
    scene.end_frame();
    scene.set_iterations(0);

    float eye[4];
    cam.GetEye(eye);
    const bool shadowless = (phase == 3 || phase == 4 || phase == 8) && eye[1] < kShadowlessEyeBelowY;
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        bux::node* b = scene.node_at(i);
        if (b == nullptr || Fixed(b)) continue;
        if (b->position.y < kLostBelowY) {
            RemoveBody(b);
            continue;
        }
        if (!shadowless) b->flags &= ~kPrizeShadowless;
        else if (b->position.y >= kShadowlessFromY && (b->flags & kPrizeCounted) == 0) b->flags |= kPrizeShadowless;
        if ((b->flags & kPrizeFading) != 0) {
            b->user_value -= kFadePerStep;
            if (b->user_value < 0.0f) RemoveBody(b);
        }
    }
}

}  // namespace mg_ufo
