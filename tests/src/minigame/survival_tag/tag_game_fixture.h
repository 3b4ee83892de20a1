// A running survival tag game for tests: the action manager with a conversation action, a save data with
// an empty mailbox, cleared scenario tables, a seeded generator, the player fighter, and the manager action
// (212) with its timers and protagonist action. The player "reads" mails by setting their read bit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gs/sprite_list.h"
#include "src/cse/layout_internal.h"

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

// A quad the 2-D code drew: its texture word, first corner's colour and extent.
struct TagQuad {
    uint16_t texture;
    uint32_t colour;
    float width, height;
};

// The quads `draw` puts on the 2-D list, in the order it drew them.
template <typename Draw>
std::vector<TagQuad> CaptureTagQuads(Draw draw) {
    std::vector<uint8_t> room(16 * 112);
    vqd::cgs_sprite_list quads{room.data(), nullptr, uint32_t(room.size()), 0, 0};
    cse_system::g_QuadRedirect = &quads;
    draw();
    cse_system::g_QuadRedirect = nullptr;
    std::vector<TagQuad> out;
    for (const vqd::gs_sprite_record* r = quads.last; r != nullptr;) {
        const auto* c = reinterpret_cast<const vqd::gs_sprite_corner*>(r->corners());
        const int n = (r->flags & 0x80u) != 0 ? 4 : 2;
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (int i = 1; i < n; ++i) {
            x0 = std::min(x0, c[i].x), x1 = std::max(x1, c[i].x);
            y0 = std::min(y0, c[i].y), y1 = std::max(y1, c[i].y);
        }
        out.insert(out.begin(), TagQuad{r->texture, c[0].colour, x1 - x0, y1 - y0});
        if (r->link == 0) break;
        r = reinterpret_cast<const vqd::gs_sprite_record*>(reinterpret_cast<const uint8_t*>(&r->link) + r->link);
    }
    return out;
}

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
