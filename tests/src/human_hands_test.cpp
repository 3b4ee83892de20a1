// A human's hands: taking and letting go of objects, putting them back at the hand bones, spawning props by
// name and from a crowd placement, and the motion's own sound cue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/human.h"
#include "src/human_hands.h"
#include "src/msg/placement_set.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/kind_resource.h"
#include "tests/support/body_class_scope.h"
#include "tests/support/robj_kinds_scope.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/arms_slots.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/wanderer/random15.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace human_hands_test {

// Kinds the factory gives the objects it makes, by model name.
struct KindRow {
    const char* name;
    int32_t kind;
};
constexpr KindRow kKinds[] = {{"ACYAM0300", 1}, {"ACYAM5300", 2}, {"ACBIG0001", 12}};

reactive_object* MakeObject(const uint8_t key[16], const EntityVec4& position, const float*, int32_t mode, int32_t,
                            int32_t, int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    for (const KindRow& row : kKinds) {
        uint8_t k[16];
        MakeUpperNameKey16(row.name, k);
        if (std::memcmp(k, key, 16) == 0) o->params.kind = row.kind;
    }
    o->SetPosition(position);
    o->request_mode = mode;
    return o;
}

std::string KeyName(const reactive_object* o) {
    char name[17];
    ReadNameKey16(o->params.key, name);
    return name;
}

class HumanHands : public ::testing::Test {
protected:
    void SetUp() override {
        savedServices = g_HumanMotionServices;
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &MakeObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
        g_HumanMotionServices = savedServices;
    }
    reactive_object* Spawn(const char* name) {
        uint32_t id = kEntityNoId;
        return arms->SpawnObjectByName(name, 0, 1, 1, &id);
    }

    HumanMotionServices savedServices;
    CActionManager actions;
    CActArmsDispose* arms = nullptr;
};

// Records the held mask after every change of a hands record.
struct ChangeLog {
    HumanArmsSlots* hands;
    std::vector<uint32_t> masks;
    static void Note(void* user) {
        auto* log = static_cast<ChangeLog*>(user);
        log->masks.push_back(log->hands->GetHeldMask());
    }
};

TEST_F(HumanHands, APlainHumanTakesObjectsIntoItsOwnHandsAndLetsThemGo) {
    Human h;
    reactive_object* cup = Spawn("ACYAM0300");
    reactive_object* bag = Spawn("ACYAM5300");
    h.HoldObject(cup, 1, 1);
    h.HoldObject(bag, 3, 1);  // a kind without the hand-1 grip mode: the record takes hand 0
    const HumanArmsSlots* hands = h.GetHands();
    ASSERT_EQ(hands, &h.m_hands);
    EXPECT_EQ(hands->GetObjectInHand(1), cup);
    EXPECT_EQ(hands->GetObjectInHand(0), bag);
    EXPECT_EQ(cup->HolderFighterSlot(), -1);  // no fighter holds it
    EXPECT_EQ(hands->GetHeldKind(), 1);
    EXPECT_EQ(KeyName(cup), "ACYAM0300");

    // Releasing takes hand 0 first, lets the object go where it is and makes it opaque again.
    bag->CreateRenderFromModel(nullptr);
    bag->SetAlpha(0.25f);
    EXPECT_EQ(h.ReleaseHeldObject(), bag);
    EXPECT_EQ(bag->state & (kObjHeld | kObjLandingPending), 0u) << "let go with drop flag 0";
    EXPECT_FLOAT_EQ(bag->Alpha(), 1.0f);
    EXPECT_EQ(hands->GetHeldMask(), 2u);
    EXPECT_EQ(h.ReleaseHeldObject(), cup);
    EXPECT_EQ(h.ReleaseHeldObject(), nullptr);

    // One hand at a time; a hand other than 0 or 1 is nothing.
    h.HoldObject(cup, 0, 1);
    h.DropHand(4);
    EXPECT_EQ(hands->GetHeldMask(), 1u);
    h.DropHand(0);
    EXPECT_EQ(hands->GetHeldMask(), 0u);
}

TEST_F(HumanHands, HoldingNothingLetsGoOfHandOneThenHandZero) {
    Human h;
    ChangeLog log{h.Hands(), {}};
    h.Hands()->SetCallbacks(nullptr, &ChangeLog::Note, &log);
    h.HoldObject(Spawn("ACYAM0300"), 0, 1);
    h.HoldObject(Spawn("ACYAM0300"), 1, 1);
    log.masks.clear();
    h.DropHeldObjects();
    EXPECT_EQ(log.masks, (std::vector<uint32_t>{1u, 0u}));
    EXPECT_EQ(h.Hands()->m_lastFlag, 1);

    // Release before deletion empties both hands too.
    h.HoldObject(Spawn("ACYAM0300"), 0, 1);
    h.HoldObject(Spawn("ACYAM0300"), 1, 1);
    h.ReleaseAttachments();
    EXPECT_EQ(h.GetHands()->GetHeldMask(), 0u);
}

TEST_F(HumanHands, AFighterHoldsThroughTheHumansRecordTaggedWithItsSlot) {
    // The fighter manager stays out of the action tree and deletes its fighters with itself.
    g_pActionManager = nullptr;
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    g_pActionManager = &actions;
    FighterSpawnRecord r = fighter_test::Record();
    r.slot = 3;
    auto* fighter = new Fighter(r, fighters);
    fighters->aliveMask |= SlotBit(3);
    Human* human = fighter;
    EXPECT_EQ(&fighter->m_arms, &human->m_hands);
    reactive_object* bat = Spawn("ACYAM0300");
    human->HoldObject(bat, 3, 1);  // the fighter's own take runs
    EXPECT_EQ(fighter->m_arms.GetObjectInHand(0), bat) << "no hand-1 grip mode: hand 0";
    EXPECT_EQ(bat->HolderFighterSlot(), 3);
    EXPECT_EQ(human->GetHands()->GetHeldMask(), 1u);
    human->DropHeldObjects();
    EXPECT_EQ(fighter->m_arms.GetHeldMask(), 0u);
    delete fighters;
}

// ---- putting held objects back at the hands

float g_handX[2] = {};
const float (*HandBones(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[70][16];
    for (auto& b : bones) {
        std::memset(b, 0, sizeof b);
        b[0] = b[5] = b[10] = b[15] = 1.0f;
    }
    for (int hand = 0; hand < 2; ++hand) {
        float* b = bones[kHumanHandBones[hand]];
        // Scaled by 2 and turned a quarter around y; the scale must not reach the object.
        std::memset(b, 0, 16 * sizeof(float));
        b[2] = -2.0f;  // x axis -> -z
        b[5] = 2.0f;
        b[8] = 2.0f;  // z axis -> x
        b[12] = g_handX[hand];
        b[13] = 1.0f;
        b[15] = 1.0f;
    }
    *count = 70;
    return bones;
}
void Lifted(Motion::HumanMotion*, float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
    out[13] = 10.0f;  // the human stands 10 up
}

TEST_F(HumanHands, AReseatPutsTheMaskedHandsObjectsAtTheirHandBones) {
    g_handX[0] = -0.5f;
    g_handX[1] = 0.5f;
    g_HumanMotionServices.boneMatrices = &HandBones;
    g_HumanMotionServices.worldMatrix = &Lifted;
    struct Case {
        uint32_t mask;
        bool hand0Moved, hand1Moved;
    };
    constexpr Case kCases[] = {{1, true, false}, {2, false, true}, {3, true, true}, {0, false, false}};
    for (const Case& c : kCases) {
        Human h;
        int motionStandIn = 0;
        h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
        reactive_object* objects[2] = {Spawn("ACYAM0300"), Spawn("ACYAM0300")};
        h.HoldObject(objects[0], 0, 1);
        h.HoldObject(objects[1], 1, 1);
        h.ReseatHeldObjects(c.mask);
        const bool moved[2] = {c.hand0Moved, c.hand1Moved};
        for (int hand = 0; hand < 2; ++hand) {
            EntityVec4 p;
            objects[hand]->GetPosition(&p);
            const float* q = objects[hand]->rotation;
            if (moved[hand]) {
                EXPECT_FLOAT_EQ(p.x, g_handX[hand]) << c.mask;
                EXPECT_FLOAT_EQ(p.y, 11.0f) << c.mask;
                // A quarter turn around y, unit length.
                EXPECT_NEAR(std::fabs(q[1]), std::sqrt(0.5f), 1e-5f) << c.mask;
                EXPECT_NEAR(std::fabs(q[3]), std::sqrt(0.5f), 1e-5f) << c.mask;
            } else {
                EXPECT_FLOAT_EQ(p.y, 0.0f) << c.mask;
                EXPECT_FLOAT_EQ(q[3], 1.0f) << c.mask;
            }
        }
        h.m_motion = nullptr;
    }
}

TEST_F(HumanHands, AReseatWithoutBoneMatricesOrWithoutAnObjectLeavesEverythingInPlace) {
    Human h;
    int motionStandIn = 0;
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    reactive_object* cup = Spawn("ACYAM0300");
    h.HoldObject(cup, 0, 1);
    g_HumanMotionServices.boneMatrices = nullptr;
    h.ReseatHeldObjects(3);
    EntityVec4 p;
    cup->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    // A skeleton too short for the hand bones.
    g_HumanMotionServices.boneMatrices = [](Motion::HumanMotion*, uint32_t* count) -> const float (*)[16] {
        static float one[1][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1}};
        *count = 1;
        return one;
    };
    g_HumanMotionServices.worldMatrix = &Lifted;
    h.ReseatHeldObjects(3);
    cup->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    h.m_motion = nullptr;
}

// The right arm's reaches the motion was asked for.
struct Reach {
    Motion::HumanMotion* motion;
    uint32_t arm;
    float target[4];
    float weight;
};
std::vector<Reach> g_reaches;

TEST_F(HumanHands, TheRightArmReachesForTheSecondGripOfATwoHandedObjectInHandZero) {
    // The object's first grip point is at (0.1, 0.2, 0) on it, its second at (0, -0.3, 0.4).
    zelk_test::RopSpec spec = zelk_test::RopSpecOfNames({"ACTWO0001", "ACONE0001"});
    spec.rows[0].model = 0;
    spec.rows[0].grip_hands = kGripModeTwoHandedKind;
    spec.rows[1].model = 0;
    zelk_test::RopModel model;
    model.lists[0] = {zelk_test::RopPoint{{0.1f, 0.2f, 0.0f, 1.0f}}};
    model.lists[1] = {zelk_test::RopPoint{{0.0f, -0.3f, 0.4f, 1.0f}}};
    spec.models = {model};
    zelk_test::ReactiveKindsScope kinds(spec);
    // The objects hold their kinds' rows: they go before the rows do.
    struct DropObjects {
        CActionManager& actions;
        CActArmsDispose*& arms;
        ~DropObjects() {
            actions.DestroyAll();
            arms = nullptr;
        }
    } drop{actions, arms};
    g_handX[0] = -0.5f;
    g_handX[1] = 0.5f;
    g_HumanMotionServices.boneMatrices = &HandBones;
    g_HumanMotionServices.worldMatrix = &Lifted;
    g_HumanMotionServices.reachArm = [](Motion::HumanMotion* m, uint32_t arm, const float t[4], float w) {
        g_reaches.push_back({m, arm, {t[0], t[1], t[2], t[3]}, w});
    };
    struct Case {
        const char* what;
        const char* kind;
        int32_t hand;
        uint32_t state;
        bool reaches;
    };
    const Case kCases[] = {
        {"two-handed in hand 0", "ACTWO0001", 0, 0, true},
        {"one-handed", "ACONE0001", 0, 0, false},
        {"two-handed in hand 1 only", "ACTWO0001", 1, 0, false},
        {"switched off", "ACTWO0001", 0, kObjSwitchedOff, false},
        {"on its way out", "ACTWO0001", 0, kObjRemovalStarted, false},
        {"to be deleted", "ACTWO0001", 0, kObjDisposeRequested, false},
    };
    for (const Case& c : kCases) {
        g_reaches.clear();
        Human h;
        int motionStandIn = 0;
        h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
        reactive_object* o = Spawn(c.kind);
        ASSERT_NE(o, nullptr) << c.what;
        o->param = GetReactiveObjectParamRow(o->params.key);
        h.HoldObject(o, c.hand, 1);
        o->state |= c.state;
        h.UpdateHeldObject();
        ASSERT_EQ(g_reaches.size(), c.reaches ? 1u : 0u) << c.what;
        if (c.reaches) {
            const Reach& r = g_reaches[0];
            EXPECT_EQ(r.motion, h.m_motion);
            EXPECT_EQ(r.arm, 0u);  // the right arm
            EXPECT_FLOAT_EQ(r.weight, 1.0f);
            // Hand 0 stands at (-0.5, 11, 0), its x axis along -z, y up, z along x, scaled by 2: the object's
            // origin is its first grip point back from the hand, (-0.5, 10.8, 0.1), and the right hand goes
            // to the second point from there, (0, -0.3, 0.4) in those axes without the scale.
            EXPECT_NEAR(r.target[0], -0.1f, 1e-5f);
            EXPECT_NEAR(r.target[1], 10.5f, 1e-5f);
            EXPECT_NEAR(r.target[2], 0.1f, 1e-5f);
            // The object itself still sits at its first grip.
            EntityVec4 p;
            o->GetPosition(&p);
            EXPECT_NEAR(p.x, -0.5f, 1e-5f);
            EXPECT_NEAR(p.y, 10.8f, 1e-5f);
            EXPECT_NEAR(p.z, 0.1f, 1e-5f);
        }
        h.m_motion = nullptr;
    }
    // Without the hand bones there is nowhere to reach from.
    g_reaches.clear();
    g_HumanMotionServices.boneMatrices = nullptr;
    Human h;
    int motionStandIn = 0;
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    reactive_object* o = Spawn("ACTWO0001");
    o->param = GetReactiveObjectParamRow(o->params.key);
    h.HoldObject(o, 0, 1);
    h.UpdateHeldObject();
    EXPECT_TRUE(g_reaches.empty());
    h.m_motion = nullptr;
}

// ---- spawning props

TEST_F(HumanHands, SpawningAPropByNameFollowsItsKindAndTheResourceCheck) {
    // ACBUSY0001 has files that nobody requested; the others need none.
    zelk_test::RopSpec spec = zelk_test::RopSpecOfNames({"ACYAM0300", "ACYAM5300", "ACBIG0001", "ACBUSY0001"});
    spec.rows[3].model = 0;
    spec.models = {zelk_test::RopModel{}};
    zelk_test::ReactiveKindsScope kinds(spec);
    struct Case {
        const char* name;
        int32_t hand;
        int32_t skipCheck;
        bool made;
        int32_t wantHand;
        bool hidden;
        bool large;
    };
    const Case kCases[] = {
        {nullptr, 3, 0, false, -1, false, false},
        {"", 3, 1, false, -1, false, false},
        {"acyam0300", 3, 0, true, 0, true, false},   // names are upper-cased; no hand-1 grip mode: hand 0
        {"ACYAM5300", 1, 0, true, 1, false, false},  // the one kind that stays visible
        {"ACBIG0001", 3, 0, true, 0, true, true},    // kind 12: a large prop
        {"ACBUSY0001", 3, 0, false, -1, false, false},
        {"ACBUSY0001", 0, 1, true, 0, true, false},  // the check skipped
    };
    for (const Case& c : kCases) {
        Human h;
        reactive_object* o = h.SpawnHeldObject(c.name, c.hand, c.skipCheck);
        const std::string label = c.name != nullptr ? c.name : "(null)";
        ASSERT_EQ(o != nullptr, c.made) << label;
        EXPECT_EQ((h.m_stateFlagsB & kHumanLargePropFlag) != 0, c.large) << label;
        if (o == nullptr) continue;
        EXPECT_EQ(h.GetHands()->GetObjectInHand(c.wantHand), o) << label;
        EXPECT_EQ((o->state & kObjHeldLook) != 0, c.hidden) << label;
        EXPECT_NE(o->state & kHumanHeldObjectFlag, 0u) << label;
        EXPECT_EQ(o->request_mode, 5) << label;
    }
}

// A spawned prop is found by its kind's model name, written in any case.
TEST_F(HumanHands, ASpawnedPropIsFoundByItsKindName) {
    Human h;
    EXPECT_FALSE(h.HoldsObjectOfKind("acoka0185"));
    ASSERT_NE(h.SpawnHeldObject("ACOKA0185", 1, 0), nullptr);
    struct Case {
        const char* kind;
        bool held;
    };
    constexpr Case kCases[] = {
        {"acoka0185", true}, {"ACOKA0185", true}, {"ACOKA018", false}, {"ACYAM0300", false}, {"", false},
    };
    for (const Case& c : kCases) EXPECT_EQ(h.HoldsObjectOfKind(c.kind), c.held) << c.kind;
    EXPECT_FALSE(h.HoldsObjectOfKind(nullptr));
    h.DropHeldObjects();
    EXPECT_FALSE(h.HoldsObjectOfKind("acoka0185"));
}

TEST_F(HumanHands, NoPropIsSpawnedWithoutTheWorldObjectsAction) {
    actions.DestroyAll();
    arms = nullptr;
    Human h;
    EXPECT_EQ(h.SpawnHeldObject("ACYAM0300", 3, 1), nullptr);
    EXPECT_EQ(h.GetHands()->GetHeldMask(), 0u);
}

// A crowd placement payload of `size` bytes with prop names written after the fixed fields.
struct PropPayload {
    std::vector<uint8_t> bytes;
    explicit PropPayload(size_t size = 160) : bytes(size, 0) {}
    // Puts a name at `at` and points prop slot i at it.
    void Name(int i, size_t at, const char* name) {
        std::memcpy(bytes.data() + at, name, std::strlen(name) + 1);
        Offset(i, int32_t(at) - int32_t(kHumanPropNameField + 4 * i));
    }
    void Offset(int i, int32_t offset) { std::memcpy(bytes.data() + kHumanPropNameField + 4 * i, &offset, 4); }
};

TEST_F(HumanHands, CrowdPropsGoIntoTheirHandsUnlessTheirSlotFlagIsSet) {
    PropPayload payload;
    payload.Name(0, 100, "ACYAM0300");
    payload.Name(1, 112, "ACYAM5300");
    payload.Name(3, 124, "ACBIG0001");
    {
        Human h;
        EXPECT_EQ(h.SpawnWandererProps(payload.bytes.data(), payload.bytes.size()), 3);
        // Prop 0 into either hand, prop 1 into hand 0, prop 3 into either hand. These kinds have no hand-1
        // grip mode, so either hand is hand 0: each prop takes the place of the one before it.
        EXPECT_EQ(KeyName(h.GetHands()->GetObjectInHand(0)), "ACBIG0001");
        EXPECT_EQ(h.GetHands()->GetObjectInHand(1), nullptr);
    }
    {
        Human h;
        h.m_stateFlagsA = kHumanPropSlotFlag[0];
        h.m_placementFlags = kHumanPropSlotFlag[1];
        EXPECT_EQ(h.SpawnWandererProps(payload.bytes.data(), payload.bytes.size()), 1);
        EXPECT_EQ(KeyName(h.GetHands()->GetObjectInHand(0)), "ACBIG0001");
        EXPECT_EQ(h.GetHands()->GetObjectInHand(1), nullptr);
    }
}

TEST_F(HumanHands, CrowdPropNamesOutsideThePayloadOrUnterminatedAreSkipped) {
    PropPayload payload(130);
    payload.Offset(0, 4000);          // far past the end
    payload.Offset(1, -1000);         // before the start
    payload.Name(2, 100, "ACYAM0300");
    std::memset(payload.bytes.data() + 120, 'A', 10);  // runs to the end without a terminator
    payload.Offset(3, 120 - int32_t(kHumanPropNameField + 12));
    Human h;
    EXPECT_EQ(h.SpawnWandererProps(payload.bytes.data(), payload.bytes.size()), 1);
    EXPECT_EQ(h.GetHands()->GetObjectInHand(1), arms->GetObject(0));
    // A payload too short for the name fields spawns nothing.
    EXPECT_EQ(h.SpawnWandererProps(payload.bytes.data(), kHumanPropNameField + 2), 0);
    EXPECT_EQ(h.SpawnWandererProps(nullptr, 100), 0);
}

TEST_F(HumanHands, ARecordsPayloadNamesTheProps) {
    // The header: id, then at byte 8 the payload's offset counted from byte 8.
    PropPayload payload;
    payload.Name(0, 100, "ACYAM5300");
    std::vector<uint8_t> data(16 + payload.bytes.size(), 0);
    const int32_t offset = 8;
    std::memcpy(data.data() + 8, &offset, 4);
    std::memcpy(data.data() + 16, payload.bytes.data(), payload.bytes.size());
    PlacementRecord record;
    record.header = data.data();
    record.extent = data.size();
    Human h;
    EXPECT_EQ(h.SpawnRecordObjects(&record), 1);
    ASSERT_NE(h.GetHands()->GetObjectInHand(0), nullptr) << "prop 0 into either hand: hand 0 for this kind";
    EXPECT_EQ(KeyName(h.GetHands()->GetObjectInHand(0)), "ACYAM5300");
    EXPECT_EQ(h.SpawnRecordObjects(nullptr), 0);
}

// ---- the masked-hand operations

TEST_F(HumanHands, MaskedOperationsTouchOnlyTheObjectsOfTheMaskedHands) {
    struct Op {
        const char* what;
        void (*run)(Human& h, uint32_t mask);
        bool (*touched)(const reactive_object& o);
    };
    const Op kOps[] = {
        {"activate", [](Human& h, uint32_t m) {
             h.DeactivateHeldObjects(3);
             h.ActivateHeldObjects(m);
         },
         [](const reactive_object& o) { return (o.state & kObjSwitchedOff) == 0; }},
        {"deactivate", [](Human& h, uint32_t m) { h.DeactivateHeldObjects(m); },
         [](const reactive_object& o) { return (o.state & kObjSwitchedOff) != 0; }},
        {"skip flag", [](Human& h, uint32_t m) { h.FlagHeldObjectsSkipped(m); },
         [](const reactive_object& o) { return (o.renderFlags & kHeldObjectSkipDraw) != 0; }},
        {"wear", [](Human& h, uint32_t m) { h.WearHeldObjects(-30, m); },
         [](const reactive_object& o) { return o.durability == 70; }},
        {"hide pieces", [](Human& h, uint32_t m) { h.HideHeldObjectPieces(m); },
         [](const reactive_object& o) { return o.piecesVisible == 0; }},
        {"show pieces", [](Human& h, uint32_t m) {
             h.HideHeldObjectPieces(3);
             h.ShowHeldObjectPieces(m);
         },
         [](const reactive_object& o) { return o.piecesVisible == 1; }},
        {"draw skip", [](Human& h, uint32_t m) { if (m == 3) h.RequestDrawSkip(); else h.FlagHeldObjectsSkipped(m); },
         [](const reactive_object& o) { return (o.renderFlags & kHeldObjectSkipDraw) != 0; }},
        {"effect slots", [](Human& h, uint32_t m) {
             if (m & 1u) h.SetHeldObjectEffect(0, 9);
             if (m & 2u) h.SetHeldObjectEffect(1, 9);
         },
         [](const reactive_object& o) { return o.effectSlotValue == 9; }},
        {"detach", [](Human& h, uint32_t m) { h.DetachHeldObjects(m); },
         [](const reactive_object& o) { return (o.state & kObjHeld) == 0; }},
    };
    for (const Op& op : kOps) {
        for (uint32_t mask : {1u, 2u, 3u}) {
            Human h;
            reactive_object* objects[2] = {Spawn("ACYAM0300"), Spawn("ACYAM0300")};
            for (int hand = 0; hand < 2; ++hand) {
                objects[hand]->durability = 100;
                h.HoldObject(objects[hand], hand, 1);
            }
            op.run(h, mask);
            for (int hand = 0; hand < 2; ++hand)
                EXPECT_EQ(op.touched(*objects[hand]), (mask & (1u << hand)) != 0) << op.what << " mask " << mask;
            // Detaching lets the masked hands go; the others keep holding.
            if (std::strcmp(op.what, "detach") == 0) {
                EXPECT_EQ(h.GetHands()->GetHeldMask(), 3u & ~mask);
            }
            h.DropHeldObjects();
        }
    }
    // Nothing held: nothing happens.
    Human empty;
    empty.ActivateHeldObjects(3);
    empty.WearHeldObjects(-10, 3);
    empty.DetachHeldObjects(3);
    EXPECT_EQ(empty.GetHands()->GetHeldMask(), 0u);
}

TEST_F(HumanHands, HeldObjectsTakeTheHumansOpacityAndAreSkippedWhenNearlyClear) {
    struct Case {
        float alpha, fade;
        float want;
        bool skipped;
    };
    constexpr Case kCases[] = {{1.0f, 1.0f, 1.0f, false}, {0.5f, 0.5f, 0.25f, false}, {0.1f, 0.2f, 0.02f, true}};
    for (const Case& c : kCases) {
        Human h;  // no geometry of its own: counts as visible
        reactive_object* objects[2] = {Spawn("ACYAM0300"), Spawn("ACYAM0300")};
        for (reactive_object* o : objects) o->CreateRenderFromModel(nullptr);
        h.HoldObject(objects[0], 0, 1);
        h.HoldObject(objects[1], 1, 1);
        h.m_alpha = c.alpha;
        h.m_fade = c.fade;
        h.UpdateHeldObjectAlpha();
        for (reactive_object* o : objects) {
            EXPECT_FLOAT_EQ(o->Alpha(), c.want) << c.alpha;
            EXPECT_EQ((o->renderFlags & kHeldObjectSkipDraw) != 0, c.skipped) << c.alpha;
        }
        h.DropHeldObjects();
    }
}

TEST_F(HumanHands, ARandomPropComesFromTheListOfTheBodyKind) {
    struct Case {
        int32_t body;
        uint32_t state;  // the generator's state before the draw
        const char* want;
    };
    // From state 0 the next value is 127 (127 % 5 = 2, 127 & 3 = 3); from 1 it is 212 (2, 0).
    const Case kCases[] = {
        {13, 0, "ACYAM0305"}, {41, 1, "ACYAM0305"}, {10, 0, "ACYAM0302"}, {10, 1, "ACYAM0303"},
    };
    for (const Case& c : kCases) {
        zelk_test::BodyClassScope body("c_em_default", c.body);  // the model of a name without info
        Human h;
        h.CreateDrawByName("c_em_a", 0, 0, -1);
        g_Random15State = c.state;
        reactive_object* o = h.SpawnRandomProp();
        ASSERT_NE(o, nullptr) << c.body;
        EXPECT_EQ(KeyName(o), c.want) << c.body << " " << c.state;
        EXPECT_EQ(h.GetHands()->GetObjectInHand(0), o);
    }
    // Restoring spawns again only for a human that had a large prop.
    Human h;
    const uint32_t before = arms->GetObjectCount();
    h.RestoreRandomProp();
    EXPECT_EQ(arms->GetObjectCount(), before);
    h.m_stateFlagsB |= kHumanLargePropFlag;
    h.RestoreRandomProp();
    EXPECT_EQ(arms->GetObjectCount(), before + 1);
}

// ---- the motion's cue

constexpr uint32_t kCueSheet = 510;
uint32_t g_motionCue = 0;

class HumanMotionCue : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("motion_cues", zelk_test::numbered_cues(4, 0, 0));
        InstallTable({{kCueSheet, "motion_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kCueSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kCueSheet));
        g_HumanMotionCueQuery = [](Motion::HumanMotion*, uint32_t* cue) {
            *cue = g_motionCue;
            return g_motionCue != 0;
        };
    }
    void TearDown() override {
        g_HumanMotionCueQuery = nullptr;
        SoundCoreTest::TearDown();
    }
};

TEST_F(HumanMotionCue, TheCueOfTheCurrentMotionPlaysAtTheHuman) {
    Human h;
    h.SetPosition(EntityVec4{2, 0, 7, 1});
    int motionStandIn = 0;
    // Without a motion nothing plays.
    g_motionCue = kCueSheet << 16 | 2;
    h.PlayMotionCue();
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    // A motion without a cue plays nothing.
    g_motionCue = 0;
    h.PlayMotionCue();
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
    g_motionCue = kCueSheet << 16 | 2;
    h.PlayMotionCue();
    ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 1);
    const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(0);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(v->m_position[2], 7.0f);
    h.m_motion = nullptr;
}

}  // namespace human_hands_test
}  // namespace
