// A world for the pair and scenario crowd chip tests: the team world's managers, player and walkers, with a
// recording pair body, the reaction test body and hooks that make controllable stand-in children for the
// wandering chips and record how they were asked for.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "src/entity/translator.h"
#include "src/wanderer/pair_body.h"
#include "src/wanderer/random15.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/src/wanderer/teams_fixture.h"

// A child that runs until the test ends it with a result.
class PairTestChild : public AIChip {
public:
    int32_t Update() override { return endWith != 0 ? endWith : kAIChipRunning; }
    int32_t endWith = 0;
    std::vector<int32_t> args;
    Entity* target = nullptr;
};

struct PairChildCall {
    std::string what;
    std::vector<int32_t> args;
    Entity* target = nullptr;
    PairTestChild* chip = nullptr;
};

inline std::vector<PairChildCall>& PairChildCalls() {
    static std::vector<PairChildCall> calls;
    return calls;
}

inline AIChip* PairRecordChild(const char* what, uint16_t kind, std::vector<int32_t> args, Entity* target) {
    auto* chip = CreateAIChipOfKind<PairTestChild>(kind);
    if (chip != nullptr) {
        chip->args = args;
        chip->target = target;
    }
    PairChildCalls().push_back({what, std::move(args), target, chip});
    return chip;
}

class PairRecordingBody : public PairBody {
public:
    EntityVec4 BonePosition(Human* human, uint32_t bone) override {
        EntityVec4 p;
        human->GetPosition(&p);
        p.y += bone == 49 ? handBoneHeight : 1.0f;
        return p;
    }
    void SetArmTarget(Human* human, int32_t solver, const EntityVec4& target, float weight) override {
        armTargets[{human, solver}] = target;
        armWeights[{human, solver}] = weight;
    }
    void SetHandRotation(Human* human, int32_t solver, const float rotation[4]) override {
        for (int i = 0; i < 4; ++i) rotations[{human, solver}][i] = rotation[i];
    }
    void AimLook(Human* human, const EntityVec4& point) override { looks.push_back({human, point}); }
    void FollowPartner(Human* follower, Human* leader, const EntityVec4& offset) override {
        follows.push_back({follower, leader});
        followOffset = offset;
    }
    void StopFollow(Human* human) override { stops.push_back(human); }
    int32_t HumanInfoKind(Human* human) override {
        auto it = infoKinds.find(human);
        return it != infoKinds.end() ? it->second : 0;
    }
    int32_t CharacterRecordWord(Human*, int32_t n) override { return n == 9 ? recordWord9 : 0; }

    using Key = std::pair<Human*, int32_t>;
    std::map<Key, EntityVec4> armTargets;
    std::map<Key, float> armWeights;
    std::map<Key, std::array<float, 4>> rotations;
    std::vector<std::pair<Human*, EntityVec4>> looks;
    std::vector<std::pair<Human*, Human*>> follows;
    EntityVec4 followOffset;
    std::vector<Human*> stops;
    std::map<Human*, int32_t> infoKinds;
    int32_t recordWord9 = 0;
    float handBoneHeight = 1.5f;
};

// The reaction body with the action-set motions a test names.
class PairReactBody : public ReactRecordingBody {
public:
    int32_t ActionSetMotion(Human*, int32_t entry) override {
        auto it = actionSet.find(entry);
        return it != actionSet.end() ? it->second : -1;
    }
    std::map<int32_t, int32_t> actionSet;
};

class PairWorldTest : public TeamsWorldTest {
protected:
    void SetUp() override {
        TeamsWorldTest::SetUp();
        SetPairBody(&body);
        SetReactBody(&react);
        PairChildCalls().clear();
        PairChipHooks& h = GetPairChipHooks();
        h.wandering = [](float lateral, PathEdge*, int32_t avoid, int32_t stagger, int32_t fixed, int32_t noLook) {
            return PairRecordChild("wandering", 3, {int32_t(lateral * 1000), avoid, stagger, fixed, noLook}, nullptr);
        };
        h.wanderingRandomOffset = [] { return PairRecordChild("wanderingRandom", 3, {}, nullptr); };
        h.walkerLookAt = [](Entity* target) { return PairRecordChild("lookAt", 160, {}, target); };
        h.partsMot = [](Human* partner, int32_t a, int32_t key, int32_t b, int32_t c) {
            return PairRecordChild("partsMot", 164, {a, key, b, c}, partner);
        };
        h.partsMotWithMotion = [](Human* partner, int32_t a, int32_t d, int32_t b, int32_t c) {
            return PairRecordChild("partsMotWithMotion", 164, {a, d, b, c}, partner);
        };
    }
    void TearDown() override {
        AIChipRunner::DropPending();
        GetPairChipHooks() = PairChipHooks{};
        SetPairBody(nullptr);
        SetReactBody(nullptr);
        TeamsWorldTest::TearDown();
    }
    // Makes the chip for the owner with its creator and starts it as the owner's only chip.
    template <class T>
    T* Start(Human* owner, AIChip* (*create)()) {
        AIChipRunner::SetCurrentOwner(owner);
        auto* chip = static_cast<T*>(create());
        return chip;
    }
    static void Step(Human* h) { h->GetTranslator()->Step(); }
    static std::vector<PairChildCall> CallsOf(const char* what) {
        std::vector<PairChildCall> out;
        for (const PairChildCall& c : PairChildCalls())
            if (c.what == what) out.push_back(c);
        return out;
    }

    PairRecordingBody body;
    PairReactBody react;
};
