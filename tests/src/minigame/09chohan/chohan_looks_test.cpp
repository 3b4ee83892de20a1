// How the people at the chohan mat look and react as the table plays: what reaches their motions and look
// controllers, and the shaker's cup and dice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "src/minigame/09chohan/chohan_game.h"
#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_manager.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "tests/src/human_motion_fixture.h"

using namespace NameChohan;

namespace chohan_test {
namespace {

// People of the mat on the small motion world: an entity registry takes them in (which runs their set-up)
// and each frame their motion plays, then their step runs, as the table drives them.
class ChohanLooks : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
    }
    void TearDown() override {
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    template <class T>
    T* Seat(T* h, const char* name) {
        h->SetFlags(h->GetFlags() | kEntityFlagActive);
        h->SetNameAndRegister(name);
        if (h->m_motion != nullptr) h->m_motion->collision.SetNoGravity(true);
        return h;
    }
    static void Play(ChohanBaseHuman& h) {
        Frame(h.m_motion);
        h.Step();
    }
    // Whether every look solver of the person keeps its target from frame to frame.
    static bool LooksKept(const ChohanBaseHuman& h) {
        bool all = true;
        for (Motion::ILookSolver* s : h.m_motion->lookSolvers) {
            auto* l = dynamic_cast<Motion::LookSolver*>(s);
            if (l != nullptr) all = all && (l->flags & Motion::kLookKeepTarget) != 0;
        }
        return all;
    }
    HumanMotionServices saved_;
    CActEntityManager registry;
};

}  // namespace

TEST_F(ChohanLooks, AReactionPlaysAtSeventyPerCentForAsLongAsItLastsAndEveryThrowAlike) {
    std::unique_ptr<CMngChohanNPC> g(Seat(new CMngChohanNPC(0, 1, 0, 3218, 0xD500), "CMngChohanNPC"));
    for (int32_t throwNo = 0; throwNo < 3; ++throwNo) {
        g->React(3213, 3211);
        for (int32_t f = 0; f < 20; ++f) {
            Play(*g);
            // What the motion plays its next frame at: it gave its own speed back after the last one.
            EXPECT_FLOAT_EQ(g->m_motion->playSpeed, 0.7f) << "throw " << throwNo << " frame " << f;
        }
        g->ResetToSeat();  // the next throw
        Play(*g);
        EXPECT_FLOAT_EQ(g->m_motion->playSpeed, 1.0f) << throwNo;
    }
}

TEST_F(ChohanLooks, TheLookSolversAreSwitchedAndTheLookWeightReachesTheHeadLook) {
    std::unique_ptr<ChohanHodan> p(Seat(new ChohanHodan("c_cm_hodan", 0xC000, 4), "ChohanHodan"));
    auto* head = dynamic_cast<Motion::LookSolver*>(p->m_motion->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    const float kept = head->maxWeight;  // what his set-up found
    EXPECT_GT(kept, 0.0f);
    for (const bool on : {true, false, true}) {
        p->SetLookSolver(on);
        Play(*p);
        EXPECT_EQ(LooksKept(*p), on);
    }
    p->SetLookWeight(0.25f);
    EXPECT_FLOAT_EQ(head->maxWeight, 0.25f);
    p->RestoreLookWeight();
    EXPECT_FLOAT_EQ(head->maxWeight, kept);
}

TEST(ChohanShakerParts, TheCupAndTheDiceAreNamedAndTheThrowLaysTheDiceDownUnturned) {
    parts_test::PartsWorld world;
    world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x22}));
    world.AddMesh(1, parts_test::PartsTestMesh::WithMaterials({0x22}));
    CActEntityManager registry;
    g_pEntityManager = &registry;
    {
        CTuboFuriHuman s("c_cw_tsubofuri", 0x4000, 2);
        for (CStagePartsChohan* part : {s.cupPart, s.dieParts[0], s.dieParts[1]}) {
            ASSERT_NE(part, nullptr);
            EXPECT_STREQ(part->GetName(), "CStagePartsChohan");
        }
        // The cup is only updated; the dice are active as well.
        std::vector<Entity*> active;
        for (Entity** e = registry.ActiveBegin(); e != registry.ActiveEnd(); e = registry.ActiveNext(e)) active.push_back(*e);
        EXPECT_EQ(std::count(active.begin(), active.end(), s.cupPart), 0);
        EXPECT_EQ(std::count(active.begin(), active.end(), s.dieParts[0]), 1);

        s.SetDiceFaces(6, 3);  // as the last reveal left them
        s.StartThrow();
        for (int32_t f = 0; f <= 200; ++f) s.UpdateThrow(1);
        for (int32_t i = 0; i < 2; ++i) {
            const CStagePartsChohanGeometry* g = s.dieParts[i]->m_geometry;
            ASSERT_NE(g, nullptr);
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(g->m_face[r][c], r == c ? 1.0f : 0.0f) << "die " << i;
        }
    }
    g_pEntityManager = nullptr;
}

TEST_F(ChohanVisit, TheGamblerFileIsReadInTheCallerBufferModeIntoABufferOfItsOwn) {
    ASSERT_TRUE(RunUntil([&] { return Game() != nullptr && Game()->gamblerFile->IsDone(); }));
    EXPECT_EQ(Game()->gamblerFile->loadMode, kFileLoadCallerBuffer);
    EXPECT_EQ(Game()->gamblerFile->Result(), 1);
    EXPECT_STRNE(Game()->gamblerFile->Text(kLineCallCho, 0), "");
}

}  // namespace chohan_test
