// A running survival tag game for tests: the action manager with a conversation action, a save data with
// an empty mailbox, cleared scenario tables, a seeded generator, the player fighter, and the manager action
// (212) with its timers and protagonist action. The player "reads" mails by setting their read bit.
#pragma once

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/hud/hud_timer.h"
#include "src/minigame/survival_tag/tag_hud.h"
#include "src/minigame/survival_tag/tag_hunters.h"
#include "src/minigame/survival_tag/tag_mail.h"
#include "src/minigame/survival_tag/tag_manager.h"
#include "src/minigame/survival_tag/tag_orders.h"
#include "src/mission/mt_random.h"
#include "src/onigokko/survival_tag.h"
#include "src/save_data/save_data.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"
#include "src/reactive_object/kind_key.h"
#include "tests/support/scenario_tables_scope.h"

namespace zelk_test {

class TagGameTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        savedData = g_pSaveData;
        g_pSaveData = &save;
        save.ResetGameData();
        savedRandom = g_pMtRandom;
        random.Seed(4242u);
        g_pMtRandom = &random;
        slots.SetPlayer(&player);
        tag = dynamic_cast<CActionSurvivalTagManager*>(CreateAction(survival_tag::kTagActionId, nullptr));
        ASSERT_NE(tag, nullptr);
        m = tag->GetManager();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->mail, nullptr);
    }
    void TearDown() override {
        manager->DestroyAll();
        manager->FlushDestroyQueue();
        slots.Reset();
        g_pMtRandom = savedRandom;
        g_pSaveData = savedData;
        EntityWorldTest::TearDown();
    }
    CActionTimer* PlayTimer() const { return survival_tag::CSurvivalTagManager::PlayTimer(); }
    CActionTimer* OrderTimer() const { return survival_tag::CSurvivalTagManager::OrderTimer(); }
    void Read(int32_t mail) { save.ChangeMailFlagsById(uint32_t(m->mail->GetMessageId(mail)), survival_tag::kMailReadBit, true); }
    // The game set straight into its play state with the play timer running from `playFrames`.
    void Play(int32_t variant, int32_t playFrames) {
        m->variant = variant;
        m->sequence->Request(4, 1);
        CActionTimer* t = PlayTimer();
        t->m_direction = CActionTimer::kUp;
        t->Start();
        t->m_count = playFrames;
    }

    ScenarioTablesScope scenario{true};
    CSaveData save;
    CSaveData* savedData = nullptr;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    TestFighterSlots slots;
    Fighter player;
    CActionSurvivalTagManager* tag = nullptr;
    survival_tag::CSurvivalTagManager* m = nullptr;
};

}  // namespace zelk_test
