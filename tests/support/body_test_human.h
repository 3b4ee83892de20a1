// A human for the body-effect tests: a bare human whose motion is a stand-in that answers a bone table of
// the test's own (model-space bone matrices, identity rotations unless set) and a model matrix, with the
// draw's bone count set. The motion services are restored when the fixture goes. Header-only.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/human.h"
#include "src/human_draw.h"

namespace zelk_test {

class BodyTestHuman {
public:
    static constexpr uint32_t kMaxBones = 128;

    explicit BodyTestHuman(uint32_t bones) : saved_(g_HumanMotionServices) {
        Current() = this;
        boneCount = bones;
        for (uint32_t i = 0; i < kMaxBones; ++i) {
            std::memset(matrices[i], 0, sizeof matrices[i]);
            matrices[i][0] = matrices[i][5] = matrices[i][10] = matrices[i][15] = 1.0f;
        }
        std::memset(model, 0, sizeof model);
        model[0] = model[5] = model[10] = model[15] = 1.0f;
        g_HumanMotionServices.boneMatrices = &Bones;
        g_HumanMotionServices.worldMatrix = &Model;
        g_HumanMotionServices.poseComputed = &PoseComputed;
        human.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn_);
        human.GetDraw()->m_boneCount = bones;
    }
    ~BodyTestHuman() {
        human.m_motion = nullptr;
        g_HumanMotionServices = saved_;
        Current() = nullptr;
    }
    BodyTestHuman(const BodyTestHuman&) = delete;
    BodyTestHuman& operator=(const BodyTestHuman&) = delete;

    void SetBonePosition(uint32_t bone, float x, float y, float z) {
        matrices[bone][12] = x;
        matrices[bone][13] = y;
        matrices[bone][14] = z;
    }
    // The motion has no pose (its bone table is not there yet).
    void DropPose() { posed = false; }
    // The motion has bone matrices but its first full update has not run yet.
    void BeforeFirstUpdate() { firstUpdateDone = false; }

    Human human;
    uint32_t boneCount;
    bool posed = true;
    bool firstUpdateDone = true;
    float matrices[kMaxBones][16];
    float model[16];

private:
    static BodyTestHuman*& Current() {
        static BodyTestHuman* current = nullptr;
        return current;
    }
    static const float (*Bones(Motion::HumanMotion*, uint32_t* count))[16] {
        BodyTestHuman* h = Current();
        if (h == nullptr || !h->posed) return nullptr;
        *count = h->boneCount;
        return h->matrices;
    }
    static bool PoseComputed(Motion::HumanMotion*) {
        BodyTestHuman* h = Current();
        return h != nullptr && h->firstUpdateDone;
    }
    static void Model(Motion::HumanMotion*, float out[16]) {
        if (BodyTestHuman* h = Current()) std::memcpy(out, h->model, sizeof h->model);
    }

    HumanMotionServices saved_;
    int motionStandIn_ = 0;
};

}  // namespace zelk_test
