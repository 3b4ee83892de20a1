// A camera manager inside a fresh action manager, a camera class that counts the manager's calls, and the
// game-state stand-ins the cameras read, reset around every test.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/fighter_slots.h"
#include "tests/support/range_file_writer.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_stage.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/camera/camera_area_ranges.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_range_check.h"
#include "src/stage/stage_range_check_file.h"

namespace camtest {

// A camera that counts what the manager calls on it.
class Counting : public CCameraBase {
public:
    explicit Counting(int32_t kind = kCameraKindBase) { m_kind = kind; }
    void Update() override { ++updates; }
    void UpdateView() override {
        ++views;
        CCameraBase::UpdateView();
    }
    void Enter() override { ++enters; }
    void EnterBlended() override {
        ++blended;
        CCameraBase::EnterBlended();
    }
    void EnterCut() override { ++cuts; }
    void Leave() override { ++leaves; }
    int updates = 0, views = 0, enters = 0, blended = 0, cuts = 0, leaves = 0;
};

// Where a point lands on the 1280 x 720 screen (x from the left, y from the top) through the view and
// projection a camera builds looking from eye to look with the field of view; false behind the eye.
inline bool ProjectToScreen(const float eye[4], const float look[4], float fov, const float p[4], float* sx,
                            float* sy) {
    CCameraStatic view;
    std::memcpy(view.m_eye, eye, 16);
    std::memcpy(view.m_target, look, 16);
    view.SetFov(fov);
    view.UpdateView();
    const float in[4] = {p[0], p[1], p[2], 1.0f};
    float v[4] = {}, c[4] = {};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) v[j] += in[k] * view.m_view[k * 4 + j];
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) c[j] += v[k] * view.m_projection[k * 4 + j];
    if (!(c[3] > 0.0f)) return false;
    *sx = (c[0] / c[3] + 1.0f) * 0.5f * 1280.0f;
    *sy = (1.0f - c[1] / c[3]) * 0.5f * 720.0f;
    return true;
}

// Gives fighters a stand-in motion whose bone n stands `heights[n]` above the fighter (0 for bones not listed),
// through the human's bone service; the motion pointer is a tag the stub never follows. Restores both on
// destruction.
class BoneStub {
public:
    explicit BoneStub(std::initializer_list<Fighter*> fighters) : saved_(g_HumanMotionServices), fighters_(fighters) {
        for (Fighter* f : fighters_) f->m_motion = reinterpret_cast<Motion::HumanMotion*>(static_cast<Human*>(f));
        g_HumanMotionServices.boneWorldPosition = [](Motion::HumanMotion* m, int32_t bone, float out[4]) {
            EntityVec4 p;
            reinterpret_cast<Human*>(m)->GetPosition(&p);
            out[0] = p.x;
            out[1] = p.y + (bone >= 0 && bone < 64 ? heights[bone] : 0.0f);
            out[2] = p.z;
            out[3] = 1.0f;
            return true;
        };
    }
    ~BoneStub() {
        for (Fighter* f : fighters_) f->m_motion = nullptr;
        g_HumanMotionServices = saved_;
        for (float& h : heights) h = 0.0f;
    }
    static inline float heights[64] = {};

private:
    HumanMotionServices saved_;
    std::vector<Fighter*> fighters_;
};

class CameraTest : public ::testing::Test {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        savedAttributes_ = MissionAttributeStandIn;
        manager = new CActionManager();
        g_pActionManager = manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        ResetWorld();
    }
    void TearDown() override {
        if (stageRanges != nullptr) stageRanges->UnloadRanges();
        rangeFiles.clear();
        fighterSlots.Reset();  // before the fighter manager (when one was created) is destroyed
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        ResetWorld();
        // Tests of other areas that run after this one expect the attributes as they found them.
        MissionAttributeStandIn = savedAttributes_;
    }
    uint32_t savedAttributes_ = 0;
    static void ResetWorld() {
        MissionAttributeStandIn = 0;
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
        MissionFinishingStandIn = 0;
        CurrentMissionStandIn = nullptr;
        for (float& p : PlayerPositionStandIn) p = 0.0f;
        StageCameraCutFlag = 0;
    }
    // Registers a camera (failing the test when no id is given) and returns its id.
    template <class T>
    int32_t Add(T* camera) {
        const uint32_t id = cameras->AddCamera(camera);
        EXPECT_NE(id, kCameraIdFailure);
        return static_cast<int32_t>(id);
    }
    void Frame() { cameras->Update(); }
    // A stage action whose range checks hold the given ranges; the cameras find it as the game does.
    stage::CStageRangeCheckMan* LoadStageRanges(const std::vector<zelk_test::RangeFileSpec>& specs) {
        if (stageRanges == nullptr) {
            auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
            EXPECT_NE(stageAction, nullptr);
            if (stageAction == nullptr) return nullptr;
            stageRanges = stageAction->rangeChecks;
        }
        stageRanges->UnloadRanges();
        rangeFiles.clear();
        std::vector<stage::CFileStageRange*> raw;
        for (const auto& spec : specs) {
            rangeFiles.push_back(std::make_unique<stage::CFileStageRange>(nullptr, 2, 0, 0));
            const std::string bytes = zelk_test::RangeFile(spec);
            EXPECT_TRUE(rangeFiles.back()->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            raw.push_back(rangeFiles.back().get());
        }
        stageRanges->LoadRanges(raw.data(), uint32_t(raw.size()));
        return stageRanges;
    }
    // A box range of one item (kind, value).
    static zelk_test::RangeFileSpec AreaBox(uint16_t id, std::array<float, 4> centre, std::array<float, 4> half,
                                            uint16_t kind, int16_t value) {
        zelk_test::RangeFileSpec s;
        s.id = id;
        s.centre = centre;
        s.extents = half;
        s.items = {{kind, value}};
        return s;
    }

    CActionManager* manager = nullptr;
    CActionCameraManager* cameras = nullptr;
    CMission mission;
    stage::CStageRangeCheckMan* stageRanges = nullptr;
    std::vector<std::unique_ptr<stage::CFileStageRange>> rangeFiles;
};

}  // namespace camtest
