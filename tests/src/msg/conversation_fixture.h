// The conversation action's test fixtures: the talk side's world with the entity registry and the people
// added to it; and that world with a stage action, the placement a stage's conversation data is built from
// and the bring-up of an area until its talks run.
#pragma once

#include <memory>
#include <vector>

#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/file_ccc.h"
#include "src/msg/placement_set.h"
#include "src/stage/stage_action.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/ccc_data_writer.h"

namespace msg_test {

// The talk side's world with people in it: the entity registry the talk finds them in and the people added.
class PeopleWorld : public MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        if (HasFatalFailure()) return;
        g_pEntityManager = &registry;
    }
    void TearDown() override {
        humans.clear();
        g_pEntityManager = nullptr;
        MsgWorld::TearDown();
    }
    Human* AddPerson(uint32_t id) {
        humans.push_back(std::make_unique<Human>());
        Human* h = humans.back().get();
        h->SetIdFromValue(id);
        registry.RegisterId(h);
        return h;
    }

    CActEntityManager registry;
    std::vector<std::unique_ptr<Human>> humans;
};

class ConversationAction : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = 0;
        stage->timeOfDay = 1;
        stage->weather = 0;
    }
    void WritePlacement(const std::vector<zelk_test::PlacementRecordSpec>& records) {
        char path[260];
        ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
        dir.write(path, zelk_test::write_pac_placement(records));
    }
    // Starts the area and runs frames until the database is built and talks run.
    void BringUp() {
        conversation->StartArea(0);
        for (int i = 0; i < 10 && conversation->state != kCCCCStateBuilt; ++i) Frame();
        ASSERT_EQ(conversation->state, kCCCCStateBuilt);
        conversation->talksEnabled = 1;
        Frame();
        ASSERT_EQ(conversation->state, kCCCCStateReady);
        Frame();  // the first evaluation
        ASSERT_EQ(conversation->talkDbDirty, 0u);
    }
    // The image written and converted in place in `bytes` (null when it does not convert).
    static SMsgHeader* Converted(const zelk_test::MsgImageSpec& spec, std::vector<uint8_t>& bytes) {
        const std::string s = zelk_test::write_msg_image(spec);
        bytes.assign(s.begin(), s.end());
        const bool converted = ConvertMsgImage(bytes.data(), bytes.size(), true);
        EXPECT_TRUE(converted);
        return converted ? reinterpret_cast<SMsgHeader*>(bytes.data()) : nullptr;
    }
    static zelk_test::MsgImageSpec Talks(int n, uint8_t timeMask = 15) {
        zelk_test::MsgImageSpec image = zelk_test::one_talk_image({{"hi", -1, {}, false}});
        image.messages[0].timeMask = timeMask;
        image.messages[0].modeMask = 31;
        image.messages[0].weatherMask = 7;
        const zelk_test::MsgTalkSpec first = image.messages[0].talks[0];
        while (int(image.messages[0].talks.size()) < n) image.messages[0].talks.push_back(first);
        return image;
    }

    CActionStage* stage = nullptr;
};

}  // namespace msg_test
