/*
 * Checks how the billiard scene changes the draw-layer counts of its planes, balls and cues, and
 * in what order. Recording geometries take the place of the real ones: a test fills a geometry set
 * with pointers to them, calls the helpers or a match's replay, and then reads back the counts,
 * tags and call order. The replay test also follows the camera blend, which is put back or left
 * alone depending on who shoots.
 */
#include "src/minigame/05Billiard/billiard_draw_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"

namespace {

using namespace mng_billiard;

// A geometry of up to four layers, each a tag; it records the order it was changed in.
class Layers : public IBilliardLayeredGeometry {
public:
    Layers(std::string name, std::vector<std::string>* order) : name(std::move(name)), order(order) {}
    // The argument is one less than the layer count, so 3 asks for four layers. Each added layer
    // moves the tags up one slot while slot 0 keeps its value: {7, 0, 0, 0} grown by one gives {7,
    // 7, 0, 0}. Lowering the count moves nothing.
    void SetLayerCount(uint8_t k) override {
        const uint8_t count = uint8_t(k + 1);
        while (layerCount < count && layerCount < 4) {
            // Runs from the top slot down; going upwards would copy slot 0 into every slot.
            for (int i = 3; i > 0; --i) tags[i] = tags[i - 1];
            ++layerCount;
        }
        layerCount = count;
        if (order != nullptr) order->push_back(name);
    }
    uint8_t GetLayerCount() const override { return layerCount; }
    std::string name;
    std::vector<std::string>* order;
    uint8_t layerCount = 1;
    int tags[4] = {7, 0, 0, 0};
};

struct Entities {
    explicit Entities(std::vector<std::string>* order) {
        for (int i = 0; i < 16; ++i) all.emplace_back("ball" + std::to_string(i), order);
        all.emplace_back("spare", order);
        for (int i = 0; i < 4; ++i) all.emplace_back("four" + std::to_string(i), order);
        for (int i = 0; i < 2; ++i) all.emplace_back("cue" + std::to_string(i), order);
        for (int i = 0; i < 3; ++i) all.emplace_back("plane" + std::to_string(i), order);
        // Pointers are taken only once the vector has its 26 elements, because growth moves the
        // elements and would leave earlier pointers dangling. The order here must match the order
        // of creation above.
        size_t n = 0;
        for (auto*& g : set.balls) g = &all[n++];
        set.spareBall = &all[n++];
        for (auto*& g : set.fourBallBalls) g = &all[n++];
        for (auto*& g : set.cues) g = &all[n++];
        for (auto*& g : set.rewardPlanes) g = &all[n++];
    }
    std::vector<Layers> all;
    BilliardEntityGeometries set;
};

TEST(BilliardDrawLayers, CountsChangeTogetherInTheSceneOrder) {
    std::vector<std::string> order;
    Entities e(&order);
    SetEntityLayerCounts(e.set, 0);
    ASSERT_EQ(order.size(), 26u);
    EXPECT_EQ(order.front(), "plane0");
    // Three planes fill 0 to 2, the spare ball is 3, the four-ball balls are 4 to 7 and the cues 8
    // and 9.
    EXPECT_EQ(order[3], "spare");
    EXPECT_EQ(order[8], "cue0");
    EXPECT_EQ(order[10], "ball0");
    for (const Layers& g : e.all) EXPECT_EQ(g.GetLayerCount(), 1) << g.name;
    order.clear();
    ResetEntityLayerCounts(e.set);
    EXPECT_EQ(order[8], "cue0") << "planes, spare ball, four-ball balls, cues, then balls";
    EXPECT_EQ(order.back(), "ball15");
    for (const Layers& g : e.all) EXPECT_EQ(g.GetLayerCount(), 2) << g.name;

    SetBallLayerCounts(e.set, 3);
    EXPECT_EQ(e.set.balls[5]->GetLayerCount(), 4);
    EXPECT_EQ(e.set.cues[0]->GetLayerCount(), 2) << "only the balls";
    static_cast<Layers*>(e.set.balls[5])->tags[0] = 9;
    SetBallLayerCounts(e.set, 3);
    const Layers& ball = *static_cast<Layers*>(e.set.balls[5]);
    EXPECT_EQ(ball.tags[0], 9) << "four layers already: nothing shifts";
    EXPECT_EQ(ball.tags[1], 7);
    BilliardEntityGeometries none;
    SetEntityLayerCounts(none, 3);  // entities not built yet: nothing to change
}

TEST_F(BilliardHallTest, AReplayGivesTheCuesAndBallsFourLayersAndKeepsTheCameraBlend) {
    Flag(103);
    CBilliardScene scene(2);
    Entities e(nullptr);
    scene.m_entityGeometries = e.set;
    auto* camera = new CBilliardTaskCamera(scene.m_camera);
    ASSERT_TRUE(scene.m_tasks->Add(camera));
    camera->Start(5, 16, 1, 1);
    CBilliardTaskMatch match(nullptr, nullptr);
    match.m_rules.isCpu[0] = true;  // a CPU shooter's replay gives the camera back
    match.StartReplay(0);
    EXPECT_EQ(e.set.balls[0]->GetLayerCount(), 4);
    EXPECT_EQ(e.set.cues[1]->GetLayerCount(), 4);
    EXPECT_EQ(e.set.spareBall->GetLayerCount(), 1);
    // Overwrites the blend in force when the replay began, so finding frame 5 and length 16 later
    // shows a restore rather than an untouched camera.
    camera->Start(0, 120, 0, 1);  // the replay's own views
    camera->Update();
    match.EndReplay();
    for (const Layers& g : e.all) EXPECT_EQ(g.GetLayerCount(), 2) << g.name;
    EXPECT_EQ(camera->m_blend.frame, 5u) << "the blend resumes from the saved frame";
    EXPECT_EQ(camera->m_blend.length, 16u);

    // A human shooter's next turn sets its own view: the camera is not put back.
    match.m_rules.isCpu[0] = false;
    match.StartReplay(0);
    camera->Start(0, 120, 0, 1);
    camera->Update();
    match.EndReplay();
    for (const Layers& g : e.all) EXPECT_EQ(g.GetLayerCount(), 2) << g.name;
    EXPECT_EQ(camera->m_blend.length, 120u);
}

}  // namespace
