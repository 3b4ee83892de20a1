// The gallery's object list: update order, destruction in the pass, pass masks and teardown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/minigame/26Shooting/shooting_obj.h"

using namespace MGShooting;

namespace {

std::vector<std::string> g_objLog;

class ProbeObj final : public MGShootingObj {
public:
    ProbeObj(std::string name, uint32_t mask) : m_name(std::move(name)) { m_passMask = mask; }
    ~ProbeObj() override { g_objLog.push_back("destroy " + m_name); }
    int32_t Update(const MGShootingUpdateContext& context) override {
        g_objLog.push_back("update " + m_name);
        lastDt = context.dt;
        if (onUpdate) onUpdate();
        return keep;
    }
    void Draw(int32_t pass) override { g_objLog.push_back("draw " + m_name + " " + std::to_string(pass)); }
    std::string m_name;
    int32_t keep = 1;
    float lastDt = 0.0f;
    std::function<void()> onUpdate;
};

struct RecordingComposer final : ShootingPassComposer {
    void BeginOffscreen(int32_t pass) override { g_objLog.push_back("offscreen " + std::to_string(pass)); }
    void EndOffscreen(int32_t pass) override { g_objLog.push_back("composite " + std::to_string(pass)); }
    void BeginGlow() override { g_objLog.push_back("glow"); }
    void EndGlow() override { g_objLog.push_back("glow composite"); }
};

ProbeObj* Spawn(const char* name, uint32_t mask) {
    auto* o = new ProbeObj(name, mask);
    EXPECT_TRUE(MGShootingObj::Register(o));
    return o;
}

class ShootingObjTest : public ::testing::Test {
protected:
    void SetUp() override { g_objLog.clear(); }
};

TEST_F(ShootingObjTest, EmptyListDoesNothing) {
    MGShootingObjList list;
    list.m_passMask = 5;
    list.Update(1.0f);
    list.UpdatePassMask();
    EXPECT_EQ(list.m_passMask, 0u);
    list.Draw();
    EXPECT_TRUE(g_objLog.empty());
}

TEST_F(ShootingObjTest, SpawnedObjectIsUpdatedInTheSamePassAfterTheOthers) {
    MGShootingObjList list;
    ProbeObj* a = Spawn("a", 0);
    Spawn("b", 0);
    a->onUpdate = [] { Spawn("c", 0); };
    list.Update(0.5f);
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"update a", "update b", "update c"}));
    EXPECT_FLOAT_EQ(a->lastDt, 0.5f);
}

TEST_F(ShootingObjTest, FinishedObjectIsDestroyedAtOnceAndTheNextStillUpdates) {
    MGShootingObjList list;
    Spawn("a", 0);
    Spawn("b", 0)->keep = 0;
    Spawn("c", 0);
    list.Update(1.0f);
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"update a", "update b", "destroy b", "update c"}));
    g_objLog.clear();
    list.Update(1.0f);
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"update a", "update c"}));
}

TEST_F(ShootingObjTest, DrawRunsThePassesOfTheUnionInOrder) {
    MGShootingObjList list;
    RecordingComposer composer;
    list.m_composer = &composer;
    Spawn("glow", 8);
    Spawn("core", 1);
    Spawn("smoke", 2);
    Spawn("shot", 16 | 32);
    list.UpdatePassMask();
    EXPECT_EQ(list.m_passMask, 59u);
    list.Draw();
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"draw core 0", "offscreen 1", "draw smoke 1", "composite 1",
                                                  "offscreen 4", "draw shot 4", "composite 4", "draw shot 5", "glow",
                                                  "draw glow 3", "glow composite"}));
}

TEST_F(ShootingObjTest, TeardownDestroysEveryObjectOnceFirstFirst) {
    {
        MGShootingObjList list;
        Spawn("a", 0);
        Spawn("b", 0);
        Spawn("c", 0);
        EXPECT_EQ(MGShootingObjList::Current(), &list);
    }
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"destroy a", "destroy b", "destroy c"}));
    EXPECT_EQ(MGShootingObjList::Current(), nullptr);
}

TEST_F(ShootingObjTest, RegisterWithoutAListRefusesAndTheFactoryDestroys) {
    ASSERT_EQ(MGShootingObjList::Current(), nullptr);
    auto* o = new ProbeObj("lonely", 0);
    EXPECT_FALSE(MGShootingObj::Register(o));
    EXPECT_EQ(MGShootingObj::RegisterOrDestroy(o), nullptr);
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"destroy lonely"}));
}

}  // namespace
