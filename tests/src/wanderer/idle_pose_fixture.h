// A ChipPoseBody for the idle, turn, sensing and display chip tests: it records the looks, the idle set-up
// and answers motion names, properties, positions and the conversation from fields the test sets.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/idle_body.h"
#include "tests/src/wanderer/react_body_fixture.h"

class IdleRecordingPose : public ChipPoseBody {
public:
    void AimLook(Human*, const EntityVec4& point) override {
        looking = true;
        aims.push_back(point);
    }
    void ReleaseLook(Human*) override {
        looking = false;
        ++releases;
    }
    void SetIdleParameter(Human*, float value) override { idleParameter = value; }
    void SetModuleFlag(Human*, uint32_t bit, bool on) override {
        moduleFlags = on ? (moduleFlags | bit) : (moduleFlags & ~bit);
    }
    void SetHumanMotionFlag(Human*, uint32_t flag) override { humanMotionFlags |= flag; }
    uint32_t MotionPropertyFlags(int32_t motion) override {
        auto it = properties.find(motion);
        return it != properties.end() ? it->second : 0u;
    }
    int32_t MotionIdByName(Human*, const char* name) override {
        if (name == nullptr) return 0;
        auto it = motionNames.find(name);
        return it != motionNames.end() ? it->second : 0;
    }
    bool ActionExists(int32_t id) override { return liveActions.count(id) != 0; }
    // The reference and key-bone positions stand 1.5 above the entity's position.
    EntityVec4 RefPosition(Entity* e) override {
        EntityVec4 p{};
        e->GetPosition(&p);
        p.y += 1.5f;
        return p;
    }
    EntityVec4 KeyBonePosition(Entity* e) override { return RefPosition(e); }
    bool BoneMatrix(Human*, int32_t bone, float out[16]) override {
        auto it = bones.find(bone);
        if (it == bones.end()) return false;
        for (int i = 0; i < 16; ++i) out[i] = it->second[size_t(i)];
        return true;
    }
    int32_t ConversationState() override { return conversationState; }
    uint32_t ConversationPartnerId() override { return partnerId; }
    bool ConversationRunning() override { return conversationRunning; }

    bool looking = false;
    std::vector<EntityVec4> aims;
    int32_t releases = 0;
    float idleParameter = -1.0f;
    uint32_t moduleFlags = 0;
    uint32_t humanMotionFlags = 0;
    std::map<int32_t, uint32_t> properties;
    std::map<std::string, int32_t> motionNames;
    std::map<int32_t, int> liveActions;
    std::map<int32_t, std::vector<float>> bones;
    int32_t conversationState = kConversationStateNone;
    uint32_t partnerId = 0;
    bool conversationRunning = false;
};

// The recording body with a standing idle in the action set (entry 95).
class IdleRecordingBody : public ReactRecordingBody {
public:
    int32_t ActionSetMotion(Human* h, int32_t entry) override {
        return entry == 95 ? standMotion : ReactRecordingBody::ActionSetMotion(h, entry);
    }
    void SetGroundCollision(Human*, bool on) override { groundCollision = on; }
    int32_t standMotion = 4095;
    bool groundCollision = true;
};

// The reaction chips' fixture with the standing idle and a recording pose body installed as well; the
// wanderer manager's cached player position starts far away.
class IdleChipTest : public ReactChipTest {
protected:
    void SetUp() override {
        ReactChipTest::SetUp();
        SetReactBody(&b);
        SetChipPoseBody(&pose);
        GetWandererPlayerCache().position = EntityVec4{100, 0, 0, 1};
    }
    void TearDown() override {
        ReactChipTest::TearDown();
        SetChipPoseBody(nullptr);
        GetWandererPlayerCache() = WandererPlayerCache{};
    }
    // Releases the owner's chip tree (every exit runs).
    void ReleaseTree() {
        AIChipRunner::SetCurrentOwner(&owner);
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
    }
    IdleRecordingBody b;
    IdleRecordingPose pose;
};
