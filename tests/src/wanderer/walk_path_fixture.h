// A world for the walking, wandering, crosswalk and chase chip tests: the path managers with graphs made in
// code, a recording ReactBody and WalkBody, an owner whose chip tree the test steps, and the check that every
// chip went back to the pool.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/entity/translator.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/walk_path_body.h"
#include "tests/src/wanderer/path_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"

// Stands in for the walking services: commands are written down in the order they arrive, and
// questions are answered from fields the test sets beforehand. Nothing here moves the owner or
// changes its speed, so a test that needs a new position or heading must place the owner itself.
class WalkRecordingBody : public WalkBody {
public:
    void SteerByHeading(Human*, int32_t heading, float) override { headings.push_back(heading); }
    void SetMoveSpeed(Human*, float speed) override { speeds.push_back(speed); }
    void ForceMoveSpeed(Human*, float speed) override { forcedSpeeds.push_back(speed); }
    // Goes through the default calculation when realSpeedShare is set; otherwise a test can pin
    // the share without giving the owner a motion.
    float MotionSpeedShare(Human* h) override { return realSpeedShare ? WalkBody::MotionSpeedShare(h) : speedShare; }
    void SetSteeringPoint(Human*, const EntityVec4& p) override { steeringPoint = p; }
    void ChooseWalkActionSet(Human*, bool staggering) override { stanceSets.push_back(staggering); }
    void SetWanderingMotionBit(Human*, bool on) override { wanderingBit = on; }
    void ApplyKindActionSet(Human*, int32_t entry) override { kindSets.push_back(entry); }
    void OverrideActionSetEntry(Human*, int32_t entry, int32_t from) override { overrides.push_back({entry, from}); }
    bool MotionMayBeLeft(Human*) override { return mayLeave; }
    Entity* AvoidPartner(Human*) override { return partner; }
    EntityVec4 PassPoint(Human*) override { return passPoint; }
    bool PartnerHasRightOfWay(Human*) override { return rightOfWay; }
    int32_t StageNumber() override { return stage; }
    void PlayAmbientVoice(uint32_t, int32_t, int32_t line, int32_t) override { lines.push_back(line); }
    bool InCutAreaLoose(Human*) override { return cutLoose; }
    PathEdge* DetourEdgeNear(PathEdge*, const EntityVec4&) override { return detourEdge; }
    PathEdge* CutEdgeHolding(PathEdge*) override { return cutEdge; }
    int32_t PedestrianSignalState() override { return signal; }
    int32_t CarryCategory(Human*) override { return carry; }
    // The list holds std::string, so the name is copied and the record stays valid after the
    // caller's buffer is gone.
    void SpawnHeldObject(Human*, const char* model, int32_t, int32_t) override { held.push_back(model); }
    void HoldNothing(Human*, int32_t) override { ++emptied; }
    int32_t LookAroundChance(Human*) override { return lookChance; }
    int32_t Weather() override { return weather; }
    uint32_t HumanRecordFlags(Human*) override { return recordFlags; }
    int32_t HumanKind(Human*) override { return humanKind; }
    int32_t ModelIdleMotion(Human*) override { return idleMotion; }
    int32_t HeadHeading(Human*) override { return headHeading; }
    // Hands out the pointer the test put in control and makes nothing; with none set the chip gets
    // null. The record number is kept so a test can see which one was asked for.
    IChaserControl* CreateChaserControl(Human*, uint32_t record) override {
        chaseRecord = record;
        return control;
    }
    void SetHeatNameSlot(const char* name, int32_t slot) override {
        heatName = name;
        heatSlot = slot;
    }

    std::vector<int32_t> headings;
    std::vector<float> speeds, forcedSpeeds;
    float speedShare = 1.0f;
    bool realSpeedShare = false;  // the default body's share, from the owner's motion
    EntityVec4 steeringPoint;
    std::vector<bool> stanceSets;
    bool wanderingBit = false;
    std::vector<int32_t> kindSets;
    std::vector<std::pair<int32_t, int32_t>> overrides;
    bool mayLeave = true;
    Entity* partner = nullptr;
    EntityVec4 passPoint;
    bool rightOfWay = false;
    // Starts at -1, which is none of the stages the tests treat as quiet.
    int32_t stage = -1;
    std::vector<int32_t> lines;
    bool cutLoose = false;
    PathEdge* detourEdge = nullptr;
    PathEdge* cutEdge = nullptr;
    int32_t signal = 0;
    int32_t carry = 0;
    std::vector<std::string> held;
    int32_t emptied = 0;
    int32_t lookChance = 0;
    int32_t weather = 0;
    uint32_t recordFlags = 0;
    int32_t humanKind = 0;
    int32_t idleMotion = 0;
    int32_t headHeading = 0;
    IChaserControl* control = nullptr;
    uint32_t chaseRecord = 0;
    std::string heatName;
    int32_t heatSlot = -1;
};

// Sets up one owner and drives its chip tree by hand. Chips come from a shared pool, so each test
// must give back what it took, and the tear-down checks that by count.
class WalkChipTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        // Counted before any chip exists; the tear-down compares against this number.
        m_free = AIChipPool::FreeCount();
        SetReactBody(&body);
        SetWalkBody(&walk);
        owner.Place(0, 0, 0, 0);
        AIChipRunner::SetCurrentOwner(&owner);
        // A fixed generator state makes the drawn speeds and waits repeat from run to run. A test
        // that predicts a draw sets or reads the state itself.
        g_Random15State = 1234;
    }
    void TearDown() override {
        // The tree goes first, because chip exits still call into the two recording bodies. The
        // cast gives null when the owner has no wanderer translator, and then there is no tree to
        // release.
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        // The bodies are members of the fixture, so the global pointers must be cleared before it
        // is destroyed.
        SetReactBody(nullptr);
        SetWalkBody(nullptr);
        // Comes after both the tree and the pending chips are dropped; a chip still held by either
        // would show as a missing block.
        EXPECT_EQ(AIChipPool::FreeCount(), m_free);
        PathWorldTest::TearDown();
    }
    void Start(AIChip* chip) { owner.StartAIChip(chip); }
    void Step(int32_t n = 1) {
        // The root is fetched afresh on each pass since a step can end, replace or cover the root
        // chip. The owner is set again as well, because the current owner is shared state.
        for (int32_t i = 0; i < n; ++i) {
            WandererTranslator* t = EnsureWandererTranslator(&owner);
            AIChipRunner::SetCurrentOwner(&owner);
            AIChipRunner::Step(&t->Root());
        }
    }
    AIChip* Root() { return GetRootAIChip(&owner); }
    // A straight street along +x from 0 to 20, wide enough for every walker.
    PathEdge* Street(PathGroup** outGroup = nullptr) {
        PathGroup* g = MakeGroup();
        PathEdge* e = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 20, 0, 0), 1.0f, 1.0f);
        // Leaves room for more than one walker; tests that build an edge by hand set its capacity
        // too.
        e->m_capacity = 10;
        if (outGroup != nullptr) *outGroup = g;
        return e;
    }

    ReactRecordingBody body;
    WalkRecordingBody walk;
    ReactTestHuman owner;
    uint32_t m_free = 0;
};
