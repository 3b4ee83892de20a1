// A world for the light-manager tests: an action manager, the engine work area, a render context of the
// calling thread (slot 0) with an identity view, and the light manager made the way the game makes it.
// Helpers build point-light descriptions and directional light files.
#pragma once

#include "src/mission/mission.h"
#include "src/msg/scenario_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/render_context.h"
#include "engine/system/thread_block.h"
#include "platform/os/message_box.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_flags.h"
#include "src/scene/scene_frame.h"
#include "src/stage/light_animation.h"
#include "tests/support/light_file_writer.h"

namespace light_manager_test {

// All sixteen elements are cleared first because the loop writes only the diagonal. With this
// view, a position keeps its coordinates when taken into view space.
inline void SetIdentityView(vqd::render_context* c) {
    std::memset(c->transform.view.m, 0, sizeof c->transform.view.m);
    for (int i = 0; i < 4; ++i) c->transform.view.m[i][i] = 1.0f;
}

// A point light of the given id at a position.
inline SLightPointDesc PointLight(uint32_t id, float x, float y, float z, float radius, uint32_t mask = 3,
                                  int32_t priority = 0) {
    // Value-initialised, so each field not set below is zero.
    SLightPointDesc d = {};
    d.light.kind = kLightKindPoint;
    d.light.colour[0] = d.light.colour[1] = d.light.colour[2] = d.light.colour[3] = 255;
    d.light.radius = radius;
    d.light.intensity = 1.0f;
    d.light.position[0] = x;
    d.light.position[1] = y;
    d.light.position[2] = z;
    d.enabled = 1;
    d.mask = mask;
    d.priority = priority;
    d.id = id;
    d.animId = -1;
    return d;
}

// The three records of a directional light file: direct (record 0), ambient (1), hemisphere (2).
struct DirFileValues {
    // The colours all differ, so a test that compares one can tell which record and field it came
    // from.
    uint8_t key[4] = {200, 100, 50, 255};
    uint8_t fill[4] = {10, 20, 30, 255};     // the ambient colour of record 0
    uint8_t ambient[4] = {40, 50, 60, 0};    // the ambient colour of record 1
    uint8_t sky[4] = {70, 80, 90, 255};
    uint8_t ground[4] = {1, 2, 3, 4};
    float intensity = 2.0f, intensity2 = 0.5f;
    float pos[4] = {0, -1, 0, 0};
    float pos1[4] = {0, 0, 1, 0};
    // From a stage file, shadowDeep ends up in shadowDensity[1], rayleigh in shadowParamA and mie
    // in shadowParamB.
    float shadowDeep = 0.3f, albedo = 0.7f, rayleigh = 0.25f, mie = 0.75f;
    // Adding bit 31 overrides both curve and length: 0xC0000000 gives curve 0 and length 0, so the
    // next blend step finishes.
    uint32_t spotFlag = 0x40000000;  // curve 1
    uint32_t length = 3;             // ROTATE_Y: the blend length
    // Only the low byte becomes the hemisphere level: 77 stays 77, while 0x1C8 gives 0xC8.
    uint32_t ambientMax = 77;
    float hemisphereShadowDeep = 0.4f;
    // With 0 the shadow direction heads for pos; with 1 it heads for record1Pos.
    uint32_t record1SpotFlag = 0;
    float record1Pos[4] = {1, -1, 0, 0};
};

// The order of the records matters: a test cuts this vector to one or two entries to get a file
// without its hemisphere record, which is then not applied.
inline std::vector<SLightData> DirRecords(const DirFileValues& v) {
    std::vector<SLightData> r(3, zelk_test::light_record());
    r[0].lightKind = 0;
    // Copies four bytes starting at red, so the colour's four byte members must lie next to each
    // other in SLightData. The other colour copies rely on the same layout.
    std::memcpy(&r[0].red, v.key, 4);
    std::memcpy(&r[0].ambientRed, v.fill, 4);
    r[0].intensity = v.intensity;
    r[0].intensity2 = v.intensity2;
    std::memcpy(r[0].pos, v.pos, sizeof r[0].pos);
    std::memcpy(r[0].pos1, v.pos1, sizeof r[0].pos1);
    r[0].shadowDeep = v.shadowDeep;
    r[0].albedo = v.albedo;
    r[0].rayleighDecrease = v.rayleigh;
    r[0].mieDecrease = v.mie;
    r[0].spotFlag = v.spotFlag;
    r[0].rotateY = v.length;
    r[1].lightKind = 3;
    std::memcpy(&r[1].ambientRed, v.ambient, 4);
    r[1].spotFlag = v.record1SpotFlag;
    std::memcpy(r[1].pos, v.record1Pos, sizeof r[1].pos);
    r[2].lightKind = 4;
    std::memcpy(&r[2].red, v.sky, 4);
    std::memcpy(&r[2].ambientRed, v.ground, 4);
    r[2].ambientMax = v.ambientMax;
    r[2].shadowDeep = v.hemisphereShadowDeep;
    return r;
}

// The number selects the target: 5 is the character file of scene 5 (set 0), 100005 its stage file
// (set 1).
inline std::string DirFile(int32_t fileNo, const DirFileValues& v = {}) {
    zelk_test::LightBinaryHeader header;
    header.kind = 0;
    header.file_no = fileNo;
    return zelk_test::light_binary_file(header, DirRecords(v));
}

// Keeps the bytes in memory order, so the result compares directly with the packed colours the
// getters return. On a little-endian machine {1, 2, 3, 4} gives 0x04030201.
inline uint32_t Colour(const uint8_t* bytes) {
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

class LightManagerTest : public ::testing::Test {
protected:
    // The order matters: the action manager, render context and slot must be in place before the
    // light manager is constructed, because its constructor also makes the light-animation action
    // and sends out the default scattering state.
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        // madeScratch is set only when this fixture created the block, so TearDown leaves a block
        // that already existed alone.
        if (vqd::g_library_context->scratch_block == nullptr) madeScratch = vqd::scratch_block_create(0x100000) == 0;
        previousContext = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        SetIdentityView(context.get());
        vqd::gs_set_current_render_context(context.get());
        previousSlot = vqd::current_thread_block().worker_number;
        vqd::current_thread_block().worker_number = 0;
        missionBits = MissionAttributeStandIn;
        // The stage's light areas act only inside a mission.
        missions = std::make_unique<CMissionManager>();
        missions->m_mainMission = &mission;
        previousMissions = g_pMissionManager;
        g_pMissionManager = missions.get();
        // Tests start without a shadow map; those that check its constants create one themselves.
        CShadowMap::Destroy();
        plat::os::message_box_control().clear();
        // Emptied before and after construction, so constructionLog holds just the constructor's
        // calls and a test counts its own from zero.
        Log() = {};
        lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
        constructionLog = Log();
        Log() = {};
    }
    void TearDown() override {
        // Actions go first, while the render context and mission manager they may use are still
        // installed.
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        vqd::gs_set_current_render_context(previousContext);
        vqd::current_thread_block().worker_number = previousSlot;
        MissionAttributeStandIn = missionBits;
        // The mission is a member of the fixture, not owned by the manager, so it is detached
        // before the manager is destroyed.
        missions->m_mainMission = nullptr;
        g_pMissionManager = previousMissions;
        missions.reset();
        CScenarioState::DiscardQueuedFlags();  // what the mission queued while the stage ran
        CShadowMap::Destroy();
        plat::os::message_box_control().clear();
        if (madeScratch) vqd::scratch_block_release();
    }

    std::unique_ptr<CMissionManager> missions;
    CMission mission;
    CMissionManager* previousMissions = nullptr;

    static vqd::gs_light_call_log& Log() { return vqd::gs_thread_light_log(); }
    const vqd::render_light_cell& Cell(uint32_t slot) const { return context->light.lightCache[slot]; }
    bool SlotOff(uint32_t slot) const { return uint32_t(Cell(slot).words[0]) == kLightSlotOff; }
    CActionLightAnimation* Animation() const {
        // Looked up on each call, so it yields null once the action is gone.
        return dynamic_cast<CActionLightAnimation*>(GetActionById(kLightAnimationActionId));
    }
    // The effect depends on requestedFileNo: a file of that scene is applied at once, any other is
    // only listed for a later SwitchLightFiles.
    void LoadDir(const std::string& file) { lights->LoadDirLightFile(file.data(), uint32_t(file.size()), "f.dlb"); }

    CActionManager* manager = nullptr;
    CActLightManager* lights = nullptr;
    vqd::gs_light_call_log constructionLog;
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previousContext = nullptr;
    uint32_t previousSlot = 0;
    uint32_t missionBits = 0;
    bool madeScratch = false;
};

}  // namespace light_manager_test
