/*
 * Exercises the fishing line and rod, first apart, then joined to each other and to a fish, and at
 * last as the whole tackle being drawn. Objects are wired by hand through their rod, line and fish
 * pointers, and a pad is faked by writing the state that the listener reads. Rod tests without a
 * mesh cover input and timing; those with a chain of bones cover posing, bending and skinning.
 * Matrices have to be updated before input, bending or posing, and the guides and the line's tip
 * come from the frames computed after the pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/model/model_instance.h"
#include "src/action/action_frame_double_step.h"
#include "src/input_device_manager.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage_parts/stage_parts_car_posed.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/util/pad_vibration.h"

namespace {

// A pad on input slot 0 read through a listener, as the fishing manager reads it.
class TacklePad : public ::testing::Test {
protected:
    void SetUp() override {
        // The result is not kept because the manager is reached through g_pInputDeviceManager,
        // which TearDown deletes.
        new CActInputDeviceManager();
        listener = new CSIXAXISListener("TacklePad");
        CActInputDeviceManager::AttachListener(0, listener, 7);
    }
    void TearDown() override {
        // The listener is detached while both it and the manager are alive, so that the slot does
        // not keep a pointer to a deleted listener.
        CActInputDeviceManager::DetachListener(listener);
        delete listener;
        delete g_pInputDeviceManager;
    }
    // Gives out the slot's own state by reference, so a test presses buttons and tilts sticks by
    // plain assignment.
    PadButtonState& Pad() { return g_pInputDeviceManager->GetSlot(0)->m_state; }
    CSIXAXISListener* listener = nullptr;
};

TEST(FishingLine, LaunchSpeedRisesInFiveSegmentsAndIsZeroOutsideThePowers) {
    // The slope changes at 30, 60, 90 and 120. In the first segment a unit of power adds 0.36, so
    // 29 gives 10.5 + 29 × 0.36 = 20.94. The ends 0 and 150 still throw; -1 and 151 give no speed.
    const struct {
        int32_t power;
        float speed;
    } cases[] = {{-1, 0.0f},  {0, 10.5f},   {29, 20.94f}, {30, 21.3f},  {59, 28.55f}, {60, 28.8f},
                 {90, 35.0f}, {120, 40.3f}, {150, 44.8f}, {151, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(FishingLaunchSpeed(c.power), c.speed, 1e-4f) << c.power;
}

TEST(FishingLine, ThrowStandsTheLineOverTheTipAndPaysOutOnlyWhileTheLureMoves) {
    CFishingLine line(nullptr);
    line.Bind();
    line.UpdateCast(0);
    ASSERT_EQ(line.lineState, 1);
    // Node 0 is the lure's end and stands highest, 16 × 0.25 = 4 above the tip, and the last node
    // lies on the tip at height 0.
    for (int32_t i = 0; i <= kFishingLineStartLinks; ++i)
        EXPECT_FLOAT_EQ(line.nodes[i].position[1], float(kFishingLineStartLinks - i) * 0.25f) << i;
    line.UpdateCast(0);
    // The count is taken after the second call, so the ten calls that follow are measured from a
    // line already thrown.
    const int32_t links = line.linkCount;
    for (int32_t i = 0; i < 10; ++i) line.UpdateCast(0);  // nothing moved: no more line
    EXPECT_EQ(line.linkCount, links);
    // There is one node more than links at any length; several tests below lean on this.
    EXPECT_EQ(line.nodeCount, links + 1);
}

TEST(FishingLine, ResetLaysTheLineFromTheShoreToTheTipAndFreeNodesFallByTheHalfStep) {
    CFishingRod rod(nullptr);
    CFishingLine line(nullptr);
    line.rod = &rod;
    rod.tipPoint[0] = 1.0f;
    rod.tipPoint[1] = 2.0f;
    rod.tipPoint[2] = 60.0f;
    line.Reset();
    // The line lies flat along z: the tip node is at 60 and node 0, sixteen links back, at 56.
    for (int32_t i = 0; i <= kFishingLineStartLinks; ++i) {
        EXPECT_FLOAT_EQ(line.nodes[i].position[0], 1.0f);
        EXPECT_FLOAT_EQ(line.nodes[i].position[2], 60.0f - float(16 - i) * 0.25f) << i;
    }
    const uint8_t saved = FrameDoubleStep;
    for (const uint8_t doubled : {uint8_t(0), uint8_t(1)}) {
        FrameDoubleStep = doubled;
        line.Reset();
        line.lineState = 1;  // out of the hand
        // The first step uses the forces that the reset cleared and leaves the weight for the next
        // one, so speed shows only after the second call.
        line.Integrate();
        EXPECT_EQ(line.nodes[5].velocity[1], 0.0f);  // the reset cleared its force
        line.Integrate();
        // Then node 5 falls under its weight: dt = 0.01 × h.
        const float dt = doubled != 0 ? 0.01f : 0.005f;
        EXPECT_NEAR(line.nodes[5].velocity[1], -9.8f * dt, 1e-6f) << int(doubled);
    }
    FrameDoubleStep = saved;
}

TEST(FishingLine, LureTouchingTheWaterLandsOnceAndStops) {
    CFishingFishCtrl fish;
    CFishingLine line(nullptr);
    line.Bind();
    line.fish = &fish;
    line.UpdateCast(100);
    // The lure is set down by hand after the throw has begun, so the test does not depend on the
    // flight.
    line.endNode->position[1] = -2.05f;
    line.UpdateCast(100);
    EXPECT_EQ(line.lineState, 2);
    EXPECT_EQ(line.landed, 1);
    EXPECT_EQ(fish.lureLanded, 1);
    EXPECT_EQ(line.endNode->velocity[0], 0.0f);
    EXPECT_EQ(line.endNode->velocity[2], 0.0f);
    // The mark is wiped from the outside: if the line reported its landing again, the next call
    // would set it once more.
    fish.lureLanded = 0;
    line.UpdateCast(100);
    EXPECT_EQ(fish.lureLanded, 0);  // landed once
}

TEST(FishingLine, ALineThatWouldOutgrowItsArraysIsRebuiltWithinThem) {
    CFishingFishCtrl fish;
    fish.hooked = 1;
    CFishingLine line(nullptr);
    line.Bind();
    line.fish = &fish;
    line.straight = 1;
    // At the start spacing of 0.25 a link, a length of 1000 would ask for 4000 links, far beyond
    // the arrays. The rebuild must stop at the limit.
    line.tautLength = 1000.0f;
    line.RelaxReeling();
    EXPECT_EQ(line.linkCount, kFishingLineLinkLimit);
    EXPECT_EQ(line.nodeCount, kFishingLineLinkLimit + 1);
    // The tip stays the last node, whose index equals the number of links.
    EXPECT_EQ(line.tipIndex, kFishingLineLinkLimit);
}

TEST_F(TacklePad, ReelingOutOfTheFightShortensTheLineALinkAtATimeDownToOne) {
    CFishingLine line(nullptr);
    line.Bind();
    line.endNode->position[2] = 100.0f;  // over the water
    Pad().held = kFishingReelButton;
    int32_t calls = 0;
    // The bound of 100 ends the loop if the line should stop getting shorter.
    while (line.linkCount > 1 && calls < 100) {
        line.UpdateReel(listener, 4);
        ++calls;
    }
    // Sixteen links of 0.25 less the last one, at 0.08 a call.
    EXPECT_EQ(line.linkCount, 1);
    // 16 × 0.25 - 0.25 = 3.75 to wind in, and 3.75 / 0.08 = 46.9, so the 47th call removes the
    // last spare link.
    EXPECT_EQ(calls, 47);
    EXPECT_EQ(line.tipIndex, line.nodeCount - 1);
    const float z = line.endNode->position[2];
    line.UpdateReel(listener, 4);
    EXPECT_EQ(line.linkCount, 1);
    EXPECT_EQ(line.endNode->position[2], z);  // one link left: nothing reels
    EXPECT_EQ(line.reelSound, 0);
}

TEST_F(TacklePad, ReelButtonsInTheFightChangeTheTautLengthAndTheReelSound) {
    // State 7 is the fight. A button changes the taut length by 0.08 and picks the sound: 2 for
    // reeling in, 1 for letting out, 0 for silence. The earlier sound is set so that a change
    // shows: letting out in state 4 leaves the 2 standing, while both buttons together turn it to
    // 0.
    const struct {
        const char* what;
        uint32_t held;
        int32_t state;
        float taut;
        int32_t soundBefore, sound;
    } cases[] = {
        {"reel in", kFishingReelButton, 7, 9.92f, 0, 2},
        {"let out", kFishingLetOutButton, 7, 10.08f, 0, 1},
        {"let out before the fight changes nothing", kFishingLetOutButton, 4, 10.0f, 2, 2},
        {"both silence the reel", kFishingReelButton | kFishingLetOutButton, 7, 10.0f, 2, 0},
        {"neither", 0, 7, 10.0f, 1, 0},
    };
    for (const auto& c : cases) {
        CFishingFishCtrl fish;
        CFishingLine line(nullptr);
        line.Bind();
        line.fish = &fish;
        line.endNode->position[2] = 100.0f;
        line.straight = 1;
        line.tautLength = 10.0f;
        line.reelSound = c.soundBefore;
        Pad().held = c.held;
        line.UpdateReel(listener, c.state);
        EXPECT_NEAR(line.tautLength, c.taut, 1e-5f) << c.what;
        EXPECT_EQ(line.reelSound, c.sound) << c.what;
    }
}

TEST(FishingLine, AFishSwimmingOnAStraightLinePullsTheTipAtMostTenOnEachAxis) {
    CFishingFishCtrl fish;
    fish.hooked = 1;
    fish.biteState = kFishingBiteBiting;
    CFishingLine line(nullptr);
    line.Bind();
    line.fish = &fish;
    line.straight = 1;
    // The end node is put far beyond a taut length of 2, so the pull grows with each call until
    // the limit holds it.
    line.tautLength = 2.0f;
    line.endNode->position[0] = 40.0f;
    line.endNode->position[2] = 60.0f;
    for (int32_t i = 0; i < 5; ++i) {
        line.ApplyFishPull();
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::fabs(line.pull[c]), 10.0f) << i;
    }
    // The limit works on each axis by itself: with x and z both at 10 the whole pull is already
    // above 14.
    EXPECT_FLOAT_EQ(line.pull[0], 10.0f);
    EXPECT_FLOAT_EQ(line.pull[2], 10.0f);
    // Struck, the pull is ten along the line towards the fish.
    fish.biteState = kFishingBiteStruck;
    line.ApplyFishPull();
    // Once the fish is struck, the length of the whole vector is ten, no longer each axis.
    EXPECT_NEAR(std::sqrt(line.pull[0] * line.pull[0] + line.pull[1] * line.pull[1] + line.pull[2] * line.pull[2]),
                10.0f, 1e-4f);
}

TEST(FishingRod, CastSwingAfterTheLandingEndsOnThe181stFrame) {
    CFishingLine line(nullptr);
    CFishingRod rod(nullptr);
    rod.line = &line;
    rod.UpdateMatrices();
    // State 2 is a lure that has landed; the swing's count is tested from there.
    line.lineState = 2;
    rod.tensionDelta = 3.0f;
    for (int32_t frame = 1; frame <= 180; ++frame) {
        // Asking is what advances the swing, so it must happen exactly once a frame; a second
        // query in the loop would use up the 180 frames twice as fast.
        ASSERT_FALSE(rod.IsCastDone()) << frame;
        EXPECT_EQ(rod.swingLate, frame > 60 ? 1 : 0) << frame;
    }
    EXPECT_TRUE(rod.IsCastDone());
    // The change of 3 set above is dropped at the end of the swing, so none of it is carried into
    // the tension.
    EXPECT_EQ(rod.tensionDelta, 0.0f);
}

TEST_F(TacklePad, StickPullsThePitchTowardsMinus40WithoutTension) {
    CFishingRod rod(nullptr);
    rod.UpdateMatrices();
    Pad().left_y = 1.0f;
    float expected = 0.0f;
    for (int32_t i = 0; i < 10; ++i) {
        rod.UpdateInput(listener, 7);
        // Each call covers 0.3 of the way still left to -40: -12, then -20.4, then -26.28. The
        // pitch comes ever closer without overshooting.
        expected += (-40.0f - expected) * 0.3f;
        EXPECT_NEAR(rod.angles[0], expected, 1e-3f) << i;
        EXPECT_EQ(rod.tensionDelta, 0.0f);
        EXPECT_EQ(rod.pulling, 1);
        // On the pier the pitch bends the line's end along z, the yaw along x.
        EXPECT_NEAR(rod.lineBend[2], 0.3f * expected / 40.0f, 1e-4f) << i;
        EXPECT_NEAR(rod.lineBend[0], -0.3f * rod.angles[2] / 70.0f, 1e-6f) << i;
    }
}

TEST_F(TacklePad, WithTheKeyboardAndMouseTheCursorIsTheStick) {
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    // The cursor steers while the keyboard and mouse are in use, or beside a pad while it is shown.
    const struct {
        int32_t device;
        uint8_t pointer;
        float pitch;
    } cases[] = {{1, 0, -12.0f}, {3, 1, -12.0f}, {3, 0, 12.0f}};
    for (const auto& c : cases) {
        keyboard.SetActiveDevice(c.device);
        mouse.m_pointerMode = c.pointer;
        mouse.m_cursorX = 1280;  // stick (1, 1)
        mouse.m_cursorY = 720;
        Pad().left_y = -1.0f;    // the pad pushes forward
        Pad().held = 0;
        CFishingRod rod(nullptr);
        rod.UpdateMatrices();
        rod.UpdateInput(listener, 7);
        EXPECT_NEAR(rod.angles[0], c.pitch, 1e-4f) << c.device << " " << int(c.pointer);
    }
    // The keyboard and mouse are locals, so the globals must be put back before they go out of
    // scope.
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(TacklePad, ReelClicksMoreSparselyTheSmallerTheReelStep) {
    // A step of 0.08 clicks on each call, 0.04 on every third and 0.01 on the fifth. The counter
    // shows the calls since the last click.
    const struct {
        float step;
        std::vector<uint32_t> counters;  // the click counter after each call: 0 when it clicked
    } cases[] = {{0.08f, {0, 0, 0, 0}}, {0.04f, {1, 2, 0, 1, 2, 0}}, {0.01f, {1, 2, 3, 4, 0}}};
    for (const auto& c : cases) {
        CFishingFishCtrl fish;
        // The rod reads its reel step from place 6 of the fish's reel row, so the fish sets the
        // pace of the clicks.
        fish.reelRow[6] = c.step;
        CFishingRod rod(nullptr);
        rod.UpdateMatrices();
        rod.fish = &fish;
        Pad().held = kFishingReelButton;
        Pad().left_y = 0.0f;
        for (size_t i = 0; i < c.counters.size(); ++i) {
            rod.UpdateInput(listener, 4);
            EXPECT_EQ(rod.stepCounter, c.counters[i]) << c.step << " call " << i;
        }
    }
}

TEST_F(TacklePad, AHeavyFishPullsTheRodDownUnlessTheStickFightsIt) {
    // With the stick at rest the pull grows by 0.15, the third value of the heavy row, up to 40.
    // Half a stick back takes off 0.35, so 10 becomes 9.65 and 0.2 stops at 0. Half a stick
    // forward carries it to 20 in a single call.
    const struct {
        float stick;
        float before, after;
    } cases[] = {{0.0f, 0.0f, 0.15f}, {0.0f, 39.9f, 40.0f}, {0.5f, 10.0f, 9.65f}, {0.5f, 0.2f, 0.0f}, {-0.5f, 0.0f, 20.0f}};
    for (const auto& c : cases) {
        CFishingFishCtrl fish;
        fish.hooked = 1;
        fish.fishClass = 3;
        const float heavy[5] = {0.04f, 0.04f, 0.15f, 0.5f, 0.001f};
        for (int i = 0; i < 5; ++i) fish.heavyRow[i] = heavy[i];
        CFishingRod rod(nullptr);
        rod.UpdateMatrices();
        rod.fish = &fish;
        rod.fishPull = c.before;
        Pad().held = 0;
        Pad().left_y = c.stick;
        rod.UpdateInput(listener, 7);
        EXPECT_NEAR(rod.fishPull, c.after, 1e-5f) << c.stick << " " << c.before;
        // Pulling back a heavy fish reels at its base step; released, the step follows the heavy reel.
        const float reelStep = c.stick > 0.0f ? 0.04f : rod.heavyReel;
        EXPECT_FLOAT_EQ(fish.reelRow[6], reelStep) << c.stick;
    }
}

// A rod mesh of its own: a first-child chain of bones along y from the root and the bones after it.
class RodMesh final : public IStagePartMesh, public IStagePartPosedMesh {
public:
    RodMesh(int32_t chain, int32_t extra) : nodes(size_t(chain + extra)) {
        // Chain bones are linked by first_child up to the last one. The extra bones name the root
        // as their parent, but no child or sibling link leads to them, so a walk down the chain
        // does not meet them.
        for (int32_t i = 0; i < chain + extra; ++i) {
            vqd::cgs_model_node& n = nodes[size_t(i)];
            n.index = uint16_t(i);
            n.first_child = i + 1 < chain ? uint16_t(i + 1) : 0xFFFF;
            n.next_sibling = 0xFFFF;
            n.parent = i == 0 ? 0xFFFF : uint16_t(i < chain ? i - 1 : 0);
            // The offsets are relative to the parent: 0.3 between chain bones, 0.1 for an extra
            // bone, and none for the root.
            n.vectors[0][1] = i == 0 ? 0.0f : (i < chain ? 0.3f : 0.1f);
        }
        // The model points into the vector's storage, so the nodes may be edited later but the
        // vector must not grow.
        model.nodes = nodes.data();
        model.node_count = uint32_t(nodes.size());
        model.bone_count = uint32_t(nodes.size());
    }
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return uint32_t(partAttributes.size()); }
    uint16_t PartMaterialAttribute(uint32_t part) const override {
        return part < partAttributes.size() ? partAttributes[part] : 0;
    }
    void DrawPartItems(uint32_t part) override { plain.push_back(part); }
    void DrawPartItemsPosed(uint32_t part, const float (*palette)[16], uint32_t count) override {
        posed.push_back(part);
        // The palette is copied because the pointer is the caller's; 16 floats for each matrix,
        // and a later call replaces the earlier copy.
        lastPalette.assign(&palette[0][0], &palette[0][0] + 16 * count);
    }
    void ApplyPartMaterial(uint32_t part) override { materials.push_back(part); }
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        for (int32_t i = 0; i < 4; ++i) centre[i] = halfExtents[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model); }

    std::vector<vqd::cgs_model_node> nodes;
    vqd::cgs_model model{};
    // The parts' material attributes, and what was drawn of them: parts with their material applied,
    // drawn posed (the last palette kept) or plain.
    std::vector<uint16_t> partAttributes;
    std::vector<uint32_t> materials, posed, plain;
    std::vector<float> lastPalette;
};

TEST(FishingRod, MeshWithoutABendableChainOrAReelBoneIsRefused) {
    // A rod needs three chain bones and one more after them: 2 + 1 is too short, 6 + 0 lacks the
    // reel's bone, and 3 + 1 is just enough.
    const struct {
        int32_t chain, extra;
        bool accepted;
    } cases[] = {{2, 1, false}, {6, 0, false}, {3, 1, true}, {7, 2, true}};
    for (const auto& c : cases) {
        RodMesh mesh(c.chain, c.extra);
        CFishingRod rod(&mesh);
        EXPECT_EQ(rod.HasChain(), c.accepted) << c.chain << "+" << c.extra;
        EXPECT_EQ(rod.chainCount, c.accepted ? c.chain : 0);
        // These calls also run on the refused meshes, where they must cope with a chain count of
        // 0.
        rod.UpdateMatrices();
        rod.UpdateFrames();
        rod.Integrate();
        rod.Bend(50.0f);
    }
}

TEST(FishingRod, ChainFollowsThePoseAndTheLineTipIsTheLastGuide) {
    RodMesh mesh(7, 2);
    CFishingRod rod(&mesh);
    ASSERT_TRUE(rod.HasChain());
    rod.UpdateMatrices();
    for (int32_t j = 0; j < rod.jointCount; ++j) EXPECT_NEAR(rod.restLengths[j], 0.3f, 1e-6f) << j;
    // Seven bones have six joints between them: 6 × 0.3 = 1.8.
    EXPECT_NEAR(rod.restTotal, 1.8f, 1e-5f);
    // The pose carries the chain rigidly: its links keep their lengths.
    const float pose[4] = {30.0f, 0.0f, 10.0f, 0.0f};
    const float offset[4] = {0.0f, 0.0f, 0.6f, 0.0f};
    rod.PoseChain(pose, 0.0f, offset, 0.0f);
    for (int32_t j = 0; j < rod.jointCount; ++j) EXPECT_NEAR(rod.distanceLinks[j].GetLength(), 0.3f, 1e-4f) << j;
    // The guides are placed from the posed nodes, so the frames have to be rebuilt after the pose.
    rod.UpdateFrames();
    EXPECT_EQ(rod.guideCount, 4);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(rod.tipPoint[c], rod.guides[3][c]);
    // Guide 1 stands 0.06 off chain node 1.
    float d[4];
    for (int c = 0; c < 4; ++c) d[c] = rod.guides[1][c] - rod.nodes[1].position[c];
    EXPECT_NEAR(FishingLength3(d), 0.06f, 1e-5f);
}

}  // namespace

namespace {

TEST(FishingRod, AHookedFishPulsesTheRodForSixFramesAndShakesThePadWhileItIsPulled) {
    // Kind 0 is a big fish and kind 3 is not. Higher tension and an ordinary fish give the higher
    // pattern numbers.
    const struct {
        float tension;
        int32_t chosen;
        int32_t half, full;  // the patterns at the half and at the end of the pulse
    } cases[] = {{80.0f, 3, 6, 6}, {80.0f, 0, 3, 3}, {40.0f, 3, 3, 3}, {40.0f, 0, 1, 0}};
    for (const auto& c : cases) {
        RodMesh mesh(7, 2);
        CFishingFishCtrl fish;
        fish.hooked = 1;
        fish.fishClass = 2;
        fish.chosen = c.chosen;
        CFishingLine line(nullptr);
        CFishingRod rod(&mesh);
        rod.line = &line;
        rod.fish = &fish;
        line.rod = &rod;
        line.fish = &fish;
        rod.UpdateMatrices();
        line.Bind();
        // With no delay left the pulse starts on the first frame, so its six angles can be
        // compared one by one.
        rod.pulseDelay = 0;
        std::vector<float> angles;
        Brix::reset_pad_vibration();
        int32_t half = -1;
        for (int32_t frame = 0; frame < 6; ++frame) {
            rod.pulling = 1;
            rod.Bend(c.tension);
            angles.push_back(rod.pulseAngle);
            // At frame 2 the angle is 210, the first value past half a turn, and that is where the
            // first shake is due. The state is cleared afterwards, so the pattern read at the end
            // cannot be this one left over.
            if (frame == 2) {
                half = Brix::vibration_state.slots[0].state;
                Brix::reset_pad_vibration();
            }
        }
        // The angle advances by 70 a frame; the sixth step would make 420, past a full turn, and
        // ends the pulse at 0.
        EXPECT_EQ(angles, (std::vector<float>{70, 140, 210, 280, 350, 0})) << c.tension << " " << c.chosen;
        EXPECT_EQ(half, c.half) << c.tension << " " << c.chosen;
        EXPECT_EQ(Brix::vibration_state.slots[0].state, c.full) << c.tension << " " << c.chosen;
        EXPECT_EQ(rod.pulseWait, 0u);
    }
    Brix::reset_pad_vibration();
}

}  // namespace

#include <cstring>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "tests/support/recording_context.h"

namespace {

// The tackle drawn on the pier with the stage's directional light: the rod's mesh in the opaque pass,
// the line's and the rod's strips in the two line passes.
class FishingTackleDraw : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        // The action manager is in place before the light manager is built, because it takes that
        // one over and deletes it in the end.
        g_pActionManager = &actions;
        savedLights = g_pLightManager;
        lights = std::make_unique<CActLightManager>(kLightManagerActionId, 27, 2, kActionNoParent);
        g_pLightManager = lights.get();
        // Four different bytes, so a swapped channel or a replaced alpha shows up in the
        // comparisons with the vertex colours.
        const uint8_t bytes[4] = {0x40, 0x80, 0xC0, 0x11};
        std::memcpy(&lightColour, bytes, 4);
        lights->SetDirLightColor(1, 0, lightColour);
        const float dir[4] = {0.6f, -0.8f, 0.0f, 0.0f};
        lights->SetDirLightDir(1, 0, dir);
        rodMesh = &mesh;
        // The lambda captures nothing and finds the mesh through the static rodMesh, which
        // therefore has to be set before a tackle is made.
        savedLookup = SetStageMeshLookup([](CActionStage*, uint16_t id, stage::CStageArea*) -> IStagePartMesh* {
            return id == 500 ? rodMesh : nullptr;
        });
        // The opaque pass takes parts that share a bit with 0x11: 0x01 and 0x10 do, 0x22 and 0x44
        // do not, which leaves parts 0 and 2.
        mesh.partAttributes = {0x01, 0x22, 0x10, 0x44};
        // The reel sits off the rod's axis, on the side the guides face.
        mesh.nodes[7].vectors[0][0] = 0.08f;
        mesh.nodes[7].vectors[0][1] = 0.05f;
    }
    void TearDown() override {
        SetStageMeshLookup(savedLookup);
        rodMesh = nullptr;
        g_pLightManager = savedLights;
        lights.release();  // the action manager deletes it with its animation action
        actions.DestroyAll();
        g_pActionManager = savedActions;
    }
    static inline IStagePartMesh* rodMesh = nullptr;
    RodMesh mesh{7, 2};
    uint32_t lightColour = 0;
    std::unique_ptr<CActLightManager> lights;
    CActionManager actions;
    CActionManager* savedActions = nullptr;
    CActLightManager* savedLights = nullptr;
    StageMeshLookup savedLookup = nullptr;
};

TEST_F(FishingTackleDraw, TheRodMeshIsSkinnedOnItsBonesAndTheStripsTakeTheLightColour) {
    // Made after the fixture has installed its lookup, since the tackle finds its mesh in the
    // constructor.
    CFishingTackle tackle;
    ASSERT_EQ(tackle.rodMesh, &mesh);
    tackle.Setup();
    // Set up, the bones stand in the mesh's bind pose at the rod's base, turned by its base angles
    // (-20 degrees about x): the chain climbs 0.3 a bone along the turned y axis.
    const float base[3] = {-17.239f, 0.355f, 50.487f};
    // The y axis turned by -20 degrees about x is (0, 0.940, -0.342). Bone 6 is 1.8 along it: y =
    // 0.355 + 1.691 and z = 50.487 - 0.616.
    const float up[3] = {0.0f, std::cos(20.0f * 0.017453292f), -std::sin(20.0f * 0.017453292f)};
    for (int32_t bone = 0; bone < 7; ++bone)
        for (int c = 0; c < 3; ++c) {
            // A bone matrix keeps its position in elements 12 to 14 and its second axis, the one
            // along the rod, in 4 to 6.
            EXPECT_NEAR(tackle.rod->boneMatrices[bone][12 + c], base[c] + 0.3f * float(bone) * up[c], 1e-4f) << bone;
            EXPECT_NEAR(tackle.rod->boneMatrices[bone][4 + c], up[c], 1e-5f) << bone;
        }
    for (int32_t frame = 0; frame < 30; ++frame) tackle.Update(nullptr);  // the rod is being raised
    const CFishingRod& rod = *tackle.rod;
    const CFishingLine& line = *tackle.line;
    zelk_test::recording_context recorder;

    // Passes 12 and 22 are not the tackle's, so neither a strip nor a posed part may appear.
    for (int32_t pass : {12, 22}) tackle.Draw(pass);
    EXPECT_TRUE(recorder.draws().empty());
    EXPECT_TRUE(mesh.posed.empty());

    // Pass 10: the opaque parts (0x11) with their materials, on the palette of the bones' frames.
    tackle.Draw(10);
    EXPECT_TRUE(recorder.draws().empty());
    EXPECT_EQ(mesh.materials, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(mesh.posed, (std::vector<uint32_t>{0, 2}));
    EXPECT_TRUE(mesh.plain.empty());
    ASSERT_EQ(mesh.lastPalette.size(), size_t(16 * 9));
    // The palette holds the matrices transposed: a position at 12, 13 and 14 in the bone matrix
    // arrives at 3, 7 and 11.
    for (int32_t bone = 0; bone < 9; ++bone)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_FLOAT_EQ(mesh.lastPalette[size_t(16 * bone + 4 * c + r)], rod.boneMatrices[bone][4 * r + c])
                    << bone << " " << r << " " << c;
    // The bones follow the chain: bone 1 sits on node 1 and runs from node 0 towards node 2; every bone's
    // third axis, and with it the guide it carries, turns to the reel's side of the rod.
    float along[4], unit[4], reel[4];
    for (int c = 0; c < 4; ++c) along[c] = rod.nodes[2].position[c] - rod.nodes[0].position[c];
    FishingNormalize(unit, along);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(rod.boneMatrices[1][12 + c], rod.nodes[1].position[c], 1e-5f) << c;
        EXPECT_NEAR(rod.boneMatrices[1][4 + c], unit[c], 1e-3f) << c;
    }
    for (int c = 0; c < 4; ++c) reel[c] = rod.nodes[rod.chainCount].position[c] - rod.nodes[0].position[c];
    // The part of the reel's offset that runs along the rod is taken out, which leaves the
    // direction straight out from the rod towards the reel.
    const float reelAlong = reel[0] * unit[0] + reel[1] * unit[1] + reel[2] * unit[2];
    float side[4] = {reel[0] - reelAlong * unit[0], reel[1] - reelAlong * unit[1], reel[2] - reelAlong * unit[2], 0.0f};
    FishingNormalize(side, side);
    for (int32_t bone = 0; bone < rod.chainCount - 1; ++bone) {
        const float* m = rod.boneMatrices[bone];
        // Both vectors have length one, so the product is the cosine of the angle between them;
        // 0.99 allows about 8 degrees.
        EXPECT_GT(m[8] * side[0] + m[9] * side[1] + m[10] * side[2], 0.99f) << bone;
    }
    float guide[4];
    // Divided by the guide's distance of 0.06, the offset becomes a unit vector and can be held to
    // the same limit.
    for (int c = 0; c < 4; ++c) guide[c] = (rod.guides[1][c] - rod.nodes[1].position[c]) / 0.06f;
    EXPECT_GT(guide[0] * side[0] + guide[1] * side[1] + guide[2] * side[2], 0.99f);

    const vqd::float4* registers = recorder.context()->vs_registers;
    for (int32_t pass : {13, 18}) {
        // Cleared for each pass, so that exactly two strips are counted: the line's first, then
        // the rod's.
        recorder.clear();
        tackle.Draw(pass);
        const std::vector<zelk_test::recorded_draw> draws = recorder.draws();
        ASSERT_EQ(draws.size(), 2u) << pass;
        EXPECT_EQ(draws[0].count, uint32_t(line.linkCount + 1));
        EXPECT_EQ(draws[1].count, uint32_t(rod.guideCount));
        // Pass 13 draws in white and pass 18 in the light's colour. The alpha is masked off here
        // because line and rod treat it differently.
        const uint32_t rgb = pass == 13 ? 0xFFFFFFu : (lightColour & 0xFFFFFFu);
        for (const auto& d : draws) {
            EXPECT_EQ(d.stride, 28u);
            FishingLineVertex first;
            std::memcpy(&first, d.vertices.data(), sizeof first);
            EXPECT_EQ(first.colour & 0xFFFFFFu, rgb) << pass;
        }
        // The line fades with world x beyond the fishing stage's edge; over the pier it is opaque, and the
        // rod's stretch never fades.
        FishingLineVertex lineFirst, rodFirst;
        std::memcpy(&lineFirst, draws[0].vertices.data(), sizeof lineFirst);
        std::memcpy(&rodFirst, draws[1].vertices.data(), sizeof rodFirst);
        // Opaque alpha replaces the light's own on the line, while the rod keeps the light's
        // colour whole in pass 18.
        EXPECT_EQ(lineFirst.colour >> 24, 255u) << pass;
        EXPECT_EQ(rodFirst.colour, pass == 13 ? 0xFFFFFFFFu : lightColour) << pass;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rodFirst.position[c], rod.nodes[rod.chainCount].position[c] + rod.reelPoint[c], 1e-5f);
        // The line shaders' constants: the light reversed, the pass constant, the width in target pixels.
        const float lightRow[4] = {-0.6f, 0.8f, -0.0f, 0.0f};
        const float paramRow[4] = {pass == 13 ? 5.0f : 0.1f, pass == 13 ? 5.0f : 0.1f, pass == 13 ? 5.0f : 0.0f,
                                   pass == 13 ? 5.0f : 0.0f};
        // A width of five pixels as a share of a 1280 × 720 target, about 0.0039 across and 0.0069
        // down.
        const float widthRow[4] = {5.0f / 1280.0f, 5.0f / 720.0f, 0.0f, 0.0f};
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(registers[kFishingLineConstantRegister].v[c], lightRow[c]) << pass << " " << c;
            EXPECT_FLOAT_EQ(registers[kFishingLineConstantRegister + 3].v[c], paramRow[c]) << pass << " " << c;
            EXPECT_FLOAT_EQ(registers[kFishingLineConstantRegister + 4].v[c], widthRow[c]) << pass << " " << c;
        }
    }
}

}  // namespace

namespace {

TEST_F(TacklePad, SteeringWithTheFishEasesTheLineAndAgainstItAddsTension) {
    // The reel and tension rows of a class-2 fish.
    const float reel[8] = {0.06f, 0.3f, 0.2f, 0.06f, 0.2f, 0.06f, 0.08f, 0.08f};
    const float tension[8] = {0.1f, -0.25f, -0.5f, 0.75f, 0.0f, 0.3f, 0.5f, -1.0f};
    // Moving the stick the same way as the fish is with it, whatever the side. Moving against its
    // direction depends on the line's angle: up against a falling fish eases the line when the
    // angle is negative, and down against a rising one when it is positive.
    const struct {
        const char* what;
        float fishRel;  // below the rod's last value (0): the fish moves down
        float stick;    // > 0 turns the yaw up
        float lureX;    // the lure's side: −5 gives a negative line angle, +5 a positive one
        bool with;
    } cases[] = {
        {"falling, up, negative", -0.5f, 0.5f, -5.0f, true},
        {"falling, up, positive", -0.5f, 0.5f, 5.0f, false},
        {"falling, down", -0.5f, -0.5f, 5.0f, true},
        {"rising, down, positive", 0.5f, -0.5f, 5.0f, true},
        {"rising, down, negative", 0.5f, -0.5f, -5.0f, false},
        {"rising, up", 0.5f, 0.5f, -5.0f, true},
    };
    for (const auto& c : cases) {
        RodMesh mesh(7, 2);
        CFishingFishCtrl fish;
        fish.hooked = 1;
        fish.fishClass = 2;
        fish.relPos = c.fishRel;
        for (int i = 0; i < 8; ++i) {
            fish.reelRow[i] = reel[i];
            fish.tensionRow[i] = tension[i];
        }
        CFishingLine line(nullptr);
        CFishingRod rod(&mesh);
        rod.line = &line;
        rod.fish = &fish;
        line.rod = &rod;
        line.fish = &fish;
        rod.UpdateMatrices();
        line.Bind();
        // The rod points along +z from the origin; the line comes from the lure to its tip at the origin.
        for (int k = 0; k < 3; ++k) rod.nodes[0].position[k] = rod.nodes[1].position[k] = 0.0f;
        // The rod's direction is taken from node 0 to node 1, so these two nodes are enough to
        // point it.
        rod.nodes[1].position[2] = 1.0f;
        for (int k = 0; k < 3; ++k) line.nodes[line.tipIndex].position[k] = 0.0f;
        line.endNode->position[0] = c.lureX;
        line.endNode->position[2] = -10.0f;
        // Starts at a rate that neither outcome gives, 0.2 with the fish and 0.06 against it, so
        // both must visibly change it.
        rod.followRates[2] = 0.3f;
        Pad().held = 0;
        Pad().left_x = c.stick;
        Pad().left_y = 0.0f;
        rod.UpdateInput(listener, 7);
        // Released (f = 0): the base change is the release's −0.25.
        EXPECT_EQ(rod.steer, c.with ? 1 : 2) << c.what;
        EXPECT_FLOAT_EQ(rod.followRates[2], c.with ? 0.2f : 0.06f) << c.what;
        // The steering adds its own value to the release's -0.25: -0.5 with the fish makes -0.75,
        // and +0.75 against it makes 0.5.
        EXPECT_FLOAT_EQ(rod.tensionDelta, c.with ? -0.75f : 0.5f) << c.what;
    }
    Pad().left_x = 0.0f;
}

}  // namespace
