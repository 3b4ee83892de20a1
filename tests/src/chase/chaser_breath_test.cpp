// A tired chaser pants: the breath effect plays its cue at the chaser's root while it runs and stops it
// when the effect ends.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_fighter_manager.h"
#include "src/chase/chaser_control.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/chaser.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/chaser_type_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace chaser_breath_test {

constexpr uint32_t kSystemSheet = 1;

class ChaserBreath : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("console", zelk_test::numbered_cues(16, 0, 0));  // play until stopped
        InstallTable({{kSystemSheet, "console"}});
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        ASSERT_EQ(snd_cue::LoadSheet(kSystemSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kSystemSheet));
        StartActions();
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the fighter manager stays out of the action tree
        fighters = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
    }
    void TearDown() override {
        fighters.reset();
        SoundCoreTest::TearDown();
    }
    // A fresh chaser whose chaser type has the breath flag or not.
    Chaser* Tired(uint32_t typeFlags) {
        FighterSpawnRecord r = fighter_test::Record(uint8_t(kRoleChaser), 100);
        r.slot = 1;
        r.byte97 = 6;
        auto* f = new Chaser(r, fighters.get());
        f->OnSetup();
        f->SetPosition(EntityVec4{3, 0, -2, 0});
        zelk_test::ChaserTypeRowSpec row;
        row.flags = typeFlags;
        const auto image = zelk_test::ChaserTypeWriter().Row(row).Build();
        ChaserTypeTable table;
        EXPECT_TRUE(table.Parse(image.data(), image.size()));
        f->chaseParams = *table.GetRecord(0);
        status.chaseStamina = status.chaseStaminaMax = 5000;
        f->status = &status;
        f->state = 0;
        return f;
    }
    std::unique_ptr<CActionFighterManager> fighters;
    FighterStatusRecord status{};
};

// A worn-out chaser whose type pants plays the cue once at its root and stops it when it is too spent; a
// chaser type without the breath flag stays quiet.
TEST_F(ChaserBreath, AWornOutChaserPantsAtItsRootUntilItsVitalityRunsLow) {
    struct Case {
        const char* what;
        uint32_t typeFlags;
        bool pants;
    };
    const Case cases[] = {{"a panting chaser type", kChaserTypeBreath, true}, {"a quiet chaser type", 0, false}};
    for (const Case& k : cases) {
        Chaser* f = Tired(k.typeFlags);
        auto control = std::make_unique<CChaserControlEnemy>(f, nullptr, kChaseRunAway, nullptr);
        control->SetGiveUp(300);  // worn out: the breath timer runs while it stands
        FighterInputRecord in{};
        control->GetMoveInput(&in);
        ASSERT_EQ(snd_sys_cue::ActiveVoices().count, k.pants ? 1 : 0) << k.what;
        if (k.pants) {
            const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(int32_t(control->breathCue & 0xFF));
            ASSERT_NE(v, nullptr);
            EntityVec4 root{};
            f->GetRootPoint(&root);
            EXPECT_FLOAT_EQ(v->m_position[0], root.x);
            EXPECT_FLOAT_EQ(v->m_position[2], root.z);
            control->GetMoveInput(&in);
            EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 1) << "started once";
            control->ForceVitalityLow(60);  // too spent to pant
            control->GetMoveInput(&in);
            Frames(2);
            EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0) << k.what;
        }
        control.reset();
        f->status = nullptr;
        delete f;
    }
}

}  // namespace chaser_breath_test
}  // namespace
