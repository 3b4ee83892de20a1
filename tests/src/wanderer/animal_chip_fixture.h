// Fixtures for the street-character chip tests (drunks, animals, birds, police, pickpockets, referee, cook):
// a recording body that also answers the street calls, a bare owner for single-chip tests, and a world with
// the wanderer manager and the team action for the chips that recruit passers-by.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/entity/translator.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/random15.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/src/wanderer/teams_fixture.h"

class StreetRecordingBody : public ReactRecordingBody {
public:
    // Queued motions start at once when autoPlay is set (the current motion follows the queue).
    int32_t QueueMotion(Human* h, int32_t motion, bool forced) override {
        if (autoPlay) currentMotion = motion;
        return ReactRecordingBody::QueueMotion(h, motion, forced);
    }
    int32_t ActionSetMotion(Human*, int32_t entry) override {
        auto it = actionSet.find(entry);
        return it != actionSet.end() ? it->second : -1;
    }
    void SetActionSetOverride(Human*, int32_t entry, int32_t motion) override { overrides[entry] = motion; }
    void ReapplyActionSet(Human*) override {
        overrides.clear();
        ++reapplies;
    }
    void SetWalkEntry(Human*, int32_t entry) override { walkEntries.push_back(entry); }
    void RequestMotionNow(Human*, int32_t motion) override {
        requestedNow.push_back(motion);
        if (autoPlay) currentMotion = motion;
    }
    float MotionFrame(Human*) override { return frame; }
    void LookAtPoint(Human*, const EntityVec4& p) override { looks.push_back(p); }
    void ReleaseLook(Human*) override { ++lookReleases; }
    void SetCollisionSize(Human*, float size) override { collisionSize = size; }
    void SetMotionPosition(Human*, const EntityVec4& p) override { motionPositions.push_back(p); }
    void SetGroundCollision(Human*, bool on) override { groundCollision = on ? 1 : 0; }
    uint32_t FrameCounter() override { return frameCounter; }
    void PlayCueAt(uint32_t cue, const EntityVec4&, uint32_t flags, int32_t category) override {
        cues.push_back({cue, flags, category});
    }
    Entity* SpawnProp(const char* name) override {
        spawned.push_back(name);
        props.push_back(std::make_unique<reactive_object>());
        return props.back().get();
    }
    void HoldProp(Human*, int32_t hand, Entity* prop) override { holds.push_back({hand, prop}); }
    Entity* DownedFighterNear(const EntityVec4&, float) override { return downed; }
    void SetChipWritesPose(Human*, bool on) override { chipWritesPose = on; }
    int32_t ModelBones(Human*, const BoneLink** out) override {
        *out = bones.empty() ? nullptr : bones.data();
        return int32_t(bones.size());
    }
    void StoreBoneMatrix(Human*, int32_t bone, const float* m) override {
        std::array<float, 16> copy{};
        for (int i = 0; i < 16; ++i) copy[size_t(i)] = m[i];
        stored[bone] = copy;
        storedOrder.push_back(bone);
    }
    void NotifyPoseSet(Human*) override { ++poseNotices; }
    bool LineHit(const EntityVec4& from, const EntityVec4& to, uint32_t mask, EntityVec4* hit) override {
        if (lineHit) return lineHit(from, to, hit);
        return ReactRecordingBody::LineHit(from, to, mask, hit);
    }

    struct Cue {
        uint32_t cue;
        uint32_t flags;
        int32_t category;
    };
    bool autoPlay = false;
    std::map<int32_t, int32_t> actionSet;
    std::map<int32_t, int32_t> overrides;
    int32_t reapplies = 0;
    std::vector<int32_t> walkEntries;
    std::vector<int32_t> requestedNow;
    float frame = 0.0f;
    std::vector<EntityVec4> looks;
    int32_t lookReleases = 0;
    float collisionSize = 0.0f;
    std::vector<EntityVec4> motionPositions;
    int32_t groundCollision = -1;
    uint32_t frameCounter = 0;
    std::vector<Cue> cues;
    std::vector<std::string> spawned;
    std::vector<std::unique_ptr<reactive_object>> props;
    std::vector<std::pair<int32_t, Entity*>> holds;
    Entity* downed = nullptr;
    bool chipWritesPose = false;
    std::vector<BoneLink> bones;
    std::map<int32_t, std::array<float, 16>> stored;
    std::vector<int32_t> storedOrder;
    int32_t poseNotices = 0;
    std::function<bool(const EntityVec4&, const EntityVec4&, EntityVec4*)> lineHit;

    // The queued motions (not idles), in order.
    std::vector<int32_t> Motions() const {
        std::vector<int32_t> out;
        for (const Queued& q : queued)
            if (!q.idle) out.push_back(q.motion);
        return out;
    }
    int32_t Count(int32_t motion) const {
        int32_t n = 0;
        for (const Queued& q : queued) n += !q.idle && q.motion == motion ? 1 : 0;
        return n;
    }
};

// Steps one human's chip tree once.
inline void StepStreetHuman(Human* h) {
    WandererTranslator* t = EnsureWandererTranslator(h);
    AIChipRunner::SetCurrentOwner(h);
    AIChipRunner::Step(&t->Root());
}

// One owner (and a player human) with the recording body; every chip must be back in the pool at the end.
class StreetChipTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_poolWasUp = AIChipPool::Capacity() != 0;
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        m_free = AIChipPool::FreeCount();
        m_random = g_Random15State;
        SetReactBody(&body);
        owner.Place(0, 0, 0, 0);
        player.Place(0, 0, 20, 0);
        body.player = &player;
        AIChipRunner::SetCurrentOwner(&owner);
    }
    void TearDown() override {
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        SetReactBody(nullptr);
        g_Random15State = m_random;
        EXPECT_EQ(AIChipPool::FreeCount(), m_free);
        // A pool this fixture made goes with it.
        if (!m_poolWasUp) { EXPECT_TRUE(AIChipPool::Release()); }
    }
    // Makes a chip (as the owner's) and its owner's root.
    template <class T>
    T* Start(AIChip* (*create)()) {
        AIChipRunner::SetCurrentOwner(&owner);
        auto* chip = static_cast<T*>(create());
        return chip;
    }
    void Run(AIChip* chip) { owner.StartAIChip(chip); }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) StepStreetHuman(&owner);
    }
    AIChip* Root() { return GetRootAIChip(&owner); }

    StreetRecordingBody body;
    ReactTestHuman owner;
    ReactTestHuman player;
    uint32_t m_free = 0;
    uint32_t m_random = 0;
    bool m_poolWasUp = false;
};

// The team world with the recording body: walkers the manager knows, and the player as a fighter.
class StreetWorldTest : public TeamsWorldTest {
protected:
    void SetUp() override {
        TeamsWorldTest::SetUp();
        m_random = g_Random15State;
        SetReactBody(&body);
        body.player = &player;
    }
    // The team world checks that every chip is back in the pool once the world is gone.
    void TearDown() override {
        AIChipRunner::DropPending();
        TeamsWorldTest::TearDown();
        AIChipRunner::SetCurrentOwner(nullptr);
        SetReactBody(nullptr);
        g_Random15State = m_random;
    }
    StreetRecordingBody body;
    uint32_t m_random = 0;
};
