// A small world of human motions for tests: one skeleton (center_n > kosi_n > face, with pattern_n) that
// serves as bank 10 and as the root bank, a property file whose motion 1 walks forward in a loop, motion 12
// stands still and motion 2 starts turned, and helpers that run frames and lay floors.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "engine/model/model_instance.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace motion_test {

inline vqd::cgs_model*& PlacementModel() {
    static vqd::cgs_model* model = nullptr;
    return model;
}
inline vqd::cgs_model* PlacementBank(int32_t bank) { return bank == 10 || bank == Motion::kRootBank ? PlacementModel() : nullptr; }

// A looping 10-frame motion named `name` with the given node tracks (keys at frames 0 and 10).
inline vqd::cgs_motion* MakeLoopingMotion(const std::string& name, const std::vector<zelk_test::gmt_node>& nodes) {
    zelk_test::gmt_spec spec;
    spec.name = name;
    zelk_test::gmt_motion m;
    m.length = 10;
    m.loop = 1;
    m.key_times = {{0, 10}};
    m.nodes = nodes;
    spec.motions = {m};
    std::vector<uint8_t> image = zelk_test::gmt_build(spec);
    return Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size()));
}

constexpr int32_t kStill = 12;     // plays data 0: the root stays put
constexpr int32_t kForward = 1;    // loops data 1: the root walks 1.0 forward every 10 frames
constexpr int32_t kTurnedStart = 2;  // data 0, attribute byte 6 asks for a quarter turn at the start
constexpr int32_t kPatterned = 3;    // data 2: hand patterns 2 (left) and 5 (right) on its "pattern_n" track
constexpr int32_t kFast = 4;         // loops data 4: the root walks 2.0 forward every 10 frames
constexpr int32_t kWindows = 5;      // data 0, with event windows of part 3 at frames 10-20 and 40-50
constexpr int32_t kNotLoaded = 6;    // data 5, never in memory
constexpr int32_t kPartLayered = 7;  // data 0, with a part layer of data 3 (kosi_n at (1, 2, 3)) on mask 1
constexpr int32_t kRaised = 8;       // data 6: the root stands 0.6 up; what follows it starts at the root's height

class HumanWorld : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        ct::init_primitive_pool();
        zelk_test::gmd_spec spec;
        spec.name = "placement10";
        spec.meshes = 0;
        for (const char* n : {"center_n", "kosi_n", "face", "pattern_n"}) {
            zelk_test::gmd_node node;
            node.name = n;
            spec.nodes.push_back(node);
        }
        spec.nodes[0].first_child = 1;
        spec.nodes[1].first_child = 2;
        spec.nodes[2].next_sibling = 3;
        spec.bones = 4;
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        PlacementModel() = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(PlacementModel(), nullptr);
        MotionManager::SetBankModelSource(PlacementBank);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"still", "forward", "patterned", "Hand_parts_1_Gu", "fast", "absent", "raised"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("p" + std::to_string(i), 0));
        props.motions[kForward] = zelk_test::motion_playing("Forward", 1, Motion::kAttrLoops);
        props.motions[kTurnedStart] = zelk_test::motion_playing("Turned", 0);
        props.motions[kTurnedStart].attributes[6] = 0x40;
        props.motions[kPatterned] = zelk_test::motion_playing("Patterned", 2, Motion::kAttrLoops);
        props.motions[kFast] = zelk_test::motion_playing("Fast", 4, Motion::kAttrLoops);
        props.motions[kWindows] = zelk_test::motion_playing("Windows", 0);
        for (uint16_t start : {40, 10}) {
            zelk_test::motion_list_entry e;
            e.start = start;
            e.end = uint16_t(start + 10);
            e.kind = 3;
            props.motions[kWindows].events.push_back(e);
        }
        props.motions[kNotLoaded] = zelk_test::motion_playing("NotLoaded", 5);
        props.motions[kRaised] = zelk_test::motion_playing("Raised", 6, Motion::kAttrLoops);
        props.motions[kRaised].attributes[4] = 2;
        props.motions[kPartLayered] = zelk_test::motion_playing("PartLayered", 0);
        {
            zelk_test::motion_list_entry part;
            part.kind = 2;
            part.value = 3;
            part.end = 10;
            part.flags = 1;  // the lower-body mask: kosi_n and what hangs below it
            props.motions[kPartLayered].alternatives.push_back(part);
        }
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        manager->AdoptMotion(0, MakeMotion("still", 0.0f), 1u << 8);
        manager->AdoptMotion(1, MakeMotion("forward", 1.0f), 1u << 8);
        manager->AdoptMotion(4, MakeMotion("fast", 2.0f), 1u << 8);
        manager->AdoptMotion(6, MakeMotionWith("raised", {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0.6f, 0, 0, 0.6f, 0})}}}}),
                             1u << 8);
        {
            // Left hand pattern 2, right hand pattern 5 throughout.
            using zelk_test::gmt_track;
            // It also carries an attachment node that is not a bone: "attach_n" at (1, 2, 3).
            manager->AdoptMotion(2, MakeMotionWith("patterned", {{"pattern_n", {gmt_track{4, 0, 28, 0, zelk_test::gmt_shorts({2, 2, 2, 2})},
                                                                                gmt_track{4, 1, 28, 0, zelk_test::gmt_shorts({5, 5, 5, 5})}}},
                                                                 {"attach_n", {gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({1, 2, 3, 1, 2, 3})}}}}),
                                 1u << 8);
            // A hand pose: kosi_n stands at (1, 2, 3).
            manager->AdoptMotion(3, MakeMotionWith("gu", {{"kosi_n", {gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({1, 2, 3, 1, 2, 3})}}}}),
                                 1u << 8);
        }
        human = NewHuman();
    }
    void TearDown() override {
        for (Motion::HumanMotion* h : others) delete h;
        delete human;
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(PlacementModel());
        PlacementModel() = nullptr;
        ct::init_primitive_pool();
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // A looping 10-frame motion whose root bone moves from 0 to (0, 0, z) over its length.
    static vqd::cgs_motion* MakeMotion(const std::string& name, float z) {
        return MakeMotionWith(name, {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, z})}}}});
    }
    // A looping 10-frame motion with the given node tracks (keys at frames 0 and 10).
    static vqd::cgs_motion* MakeMotionWith(const std::string& name, const std::vector<zelk_test::gmt_node>& nodes) {
        return MakeLoopingMotion("place_" + name, nodes);
    }
    Motion::HumanMotion* NewHuman() {
        auto* h = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
        EXPECT_NE(h, nullptr);
        // Floating: no ground pulls these characters down unless a test asks for it.
        h->collision.SetNoGravity(true);
        return h;
    }
    Motion::HumanMotion* Another() {
        others.push_back(NewHuman());
        return others.back();
    }
    static void Frame(Motion::HumanMotion* h) {
        h->UpdateMotion();
        h->UpdateAfterPhysics();
        h->EvaluatePose(0);
        h->FinishFrame();
    }
    void Floor(float top) {
        ct::aabox floor{};
        floor.centre = {0.0f, top - 0.5f, 0.0f, 20.02f};
        floor.half = {20.0f, 0.5f, 20.0f, 0.0f};
        ASSERT_NE(ct::add_aabox(floor, 7, 0xffff), 0xFFFFFFFFu);
    }
    std::unique_ptr<MotionManager> manager;
    Motion::HumanMotion* human = nullptr;
    std::vector<Motion::HumanMotion*> others;
};

}  // namespace motion_test
