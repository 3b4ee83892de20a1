#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/action/action_base.h"
#include "src/action/action_continue.h"
#include "src/action/action_manager.h"
#include "src/action/action_survival_caption.h"
#include "src/action/action_visible_manager.h"
#include "src/action/action_ultimate_result.h"
#include "src/action/screen_fade.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/msg/ccc.h"
#include "src/onigokko/chase_event.h"
#include "src/onigokko/survival_tag.h"
#include "src/onigokko/survival_tag_result.h"
#include "src/stage/showpub_manager.h"
#include "src/stage/stage_action.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/caption_record_writer.h"
#include "tests/support/scenario_data_install.h"

namespace {

// The story flag of that name is set in the game data.
bool NamedByText(const char* name) { return CScenarioState::IsFlagSetByName(name) != 0; }
void ForgetExtraMarks() {
    SetScenarioFlagByName(kExtraInterruptedFlagName, 0);
    SetScenarioFlagByName(kExtraEndedFlagName, 0);
}

class AdventureKindGame : public MissionGame {
protected:
    void TearDown() override {
        mission.reset();
        for (auto& entry : CScenarioState::s_names) entry[0] = '\0';
        MissionGame::TearDown();
    }
    template <typename T>
    T* Make(int32_t type) {
        desc = SMissionDesc{};
        desc.type = type;
        desc.attributes = MISSION_ATTR_ADVENTURE;
        mission.reset(CreateMission(&desc));
        T* m = dynamic_cast<T*>(mission.get());
        if (m != nullptr) {
            AttachMissionObjects(m);
            m->m_manager = g_pMissionManager;
        }
        return m;
    }
    int32_t UseScenario(const CScenarioManager::Scenario& s) {
        scenarios->m_groups.push_back(CScenarioManager::Group{7, 0, {s}});
        scenarios->m_currentScenario = 7u << 16;
        return int32_t(7u << 16);
    }
    // A stacked mission of the given type below the running one.
    void StackMission(int32_t type) {
        CMissionStack::SetMissionType(type);
        ASSERT_NE(g_missionStack, nullptr);
        ASSERT_TRUE(g_missionStack->Push());
        CMissionStack::SetMissionType(desc.type);
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            mission->Update();
            ScreenFadeUpdate();
            ++actions->m_frameCounter;
        }
    }
    CMissionImpBase* Phased() { return static_cast<CMissionImpBase*>(mission.get()); }

    SMissionDesc desc{};
    std::unique_ptr<CMission> mission;
};

TEST_F(AdventureKindGame, TheFactoryBuildsEveryAdventureKindOnItsBase) {
    EXPECT_NE(Make<CMissionMacroAdventureEscape>(301), nullptr);
    EXPECT_NE(Make<CMissionMacroAdventurePursuit>(302), nullptr);
    EXPECT_NE(Make<CMissionMacroAdventureShowPub>(303), nullptr);
    EXPECT_NE(Make<CMissionMacroAdventureSurvive>(304), nullptr);
    EXPECT_NE(Make<CMissionMacroAdventureUltimate>(306), nullptr);
}

TEST_F(AdventureKindGame, AChaseMarksItselfAsAChaseFromTheTakeOverUntilItsShutdown) {
    UseScenario({});
    auto* chase = Make<CMissionMacroAdventureEscape>(301);
    ASSERT_NE(chase, nullptr);
    GetMissionVal()->handOver = 1;
    chase->RequestPhase(4);
    Frames(1);
    EXPECT_NE(chase->m_stateFlags & kMissionChaseRunning, 0u);
    EXPECT_EQ(chase->m_requestedPhase, 5);
    EXPECT_NE(GetActionById(kChaseActionId), nullptr);
    EXPECT_NE(GetActionById(kSurvivalCaptionActionId), nullptr) << "an escape shows the survival caption";
    chase->Shutdown();
    EXPECT_EQ(chase->m_stateFlags & kMissionChaseRunning, 0u);
    EXPECT_EQ(GetActionById(kChaseActionId), nullptr);
    EXPECT_EQ(GetActionById(kSurvivalCaptionActionId), nullptr);
}

TEST_F(AdventureKindGame, AChaseEndsItsTransitionTwoHundredFortyEightFramesAfterItsOpening) {
    UseScenario({});
    auto* chase = Make<CMissionMacroAdventurePursuit>(302);
    ASSERT_NE(chase, nullptr);
    chase->m_state = eMissionStarting;
    GetMissionVal()->hideoutReturn = 1;
    actions->m_hudHideCount = 1;
    chase->OnOpeningDone();
    EXPECT_EQ(chase->endCountdown, kChaseEndCountdown);
    chase->RequestPhase(14);
    int32_t frames = 0;
    while (chase->m_requestedPhase != 0 && frames < 400) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, kChaseOpeningHoldFrames + kChaseEndCountdown + 1);
    EXPECT_EQ(actions->m_hudHideCount, 0);
    EXPECT_EQ(GetMissionVal()->hideoutReturn, 0);
}

TEST_F(AdventureKindGame, AChaseStartsOneFrameIntoHandingOverControlOnceTheDistrictHasItsPaths) {
    struct Case {
        int32_t stage;
        bool started;
    };
    // The district waits for the walkers' path groups (none here); another stage starts at once.
    for (const Case c : {Case{5, true}, Case{ST_HAZURO, false}}) {
        UseScenario({});
        auto* chase = Make<CMissionMacroAdventureEscape>(301);
        ASSERT_NE(chase, nullptr);
        chase->RequestAction(kChaseActionId, kNoActionId);
        CActionChase* action = GetChaseAction();
        ASSERT_NE(action, nullptr);
        CMissionStack::SetStageId(c.stage);
        chase->chaseStartDelay = 1;
        chase->RequestPhase(13);
        Frames(1);
        EXPECT_EQ(chase->chaseStartDelay, c.started ? 0 : 1) << c.stage;
        EXPECT_EQ((action->stateByte & kChaseStateActive) != 0, c.started) << c.stage;
        EXPECT_EQ(chase->m_phase, 13) << "control is handed over in a later frame";
        chase->Shutdown();
        mission.reset();
        scenarios->m_groups.clear();
    }
}

// A chase's start caption waits for its opening: the take-over clears the caption a mission before it left
// (a retry keeps its own), and handing over control shows the chase's caption.
TEST_F(AdventureKindGame, AChaseShowsItsStartCaptionWhenItsOpeningIsDoneFreshOrRetried) {
    const uint8_t worldReady = g_worldReady;
    auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId));
    if (caption == nullptr) caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, nullptr));
    ASSERT_NE(caption, nullptr);
    BattleCaptionRecord field;  // mode 0: the caption of a mission without the battle attribute
    field.id = 0;
    field.text = "chase";
    BattleCaptionRecord earlier;
    earlier.id = 7;
    earlier.text = "earlier";
    const std::string file = zelk_test::write_caption_records({field, earlier});
    ASSERT_TRUE(caption->LoadRecords(file.data(), file.size()));
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk == nullptr) talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    struct Case {
        int32_t type;
        int32_t retrying;
        int32_t afterTakeOver;  // the caption id shown once the stage is taken over (-1 none)
    };
    for (const Case c : {Case{301, 0, -1}, Case{302, 0, -1}, Case{306, 0, -1}, Case{301, 1, 7}}) {
        UseScenario({});
        auto* chase = Make<CMissionMacroAdventureChase>(c.type);
        ASSERT_NE(chase, nullptr);
        ASSERT_TRUE(caption->ShowById(7, 0));  // still up from the mission before
        GetMissionVal()->handOver = 1;
        chase->m_retrying = c.retrying;
        chase->RequestPhase(4);
        Frames(1);
        ASSERT_EQ(chase->m_requestedPhase, 5) << c.type;
        EXPECT_EQ(caption->GetCaptionId(), c.afterTakeOver) << c.type << " " << c.retrying;
        // Control is handed over once the chase project's opening has finished.
        CActionChase* action = GetChaseAction();
        ASSERT_NE(action, nullptr);
        action->stateByte |= kChaseStateActive;
        talk->startDone = 1;
        g_worldReady = 1;
        chase->RequestPhase(13);
        Frames(1);
        ASSERT_EQ(chase->m_requestedPhase, 14) << c.type;
        EXPECT_EQ(caption->GetCaptionId(), 0) << c.type << " " << c.retrying;
        EXPECT_EQ(caption->GetText(), "chase") << c.type << " " << c.retrying;
        chase->Shutdown();
        mission.reset();
        scenarios->m_groups.clear();
        caption->Reset();
    }
    g_worldReady = worldReady;
}

// A chase (the ultimate challenge included) ends its transition without handing a side story back to the
// scenario it was left at: that return belongs to the plain adventure.
TEST_F(AdventureKindGame, AChaseEndsItsTransitionWithoutTakingTheStoredReturnScenario) {
    // Group 0x0207 holds one scenario, so the stacked scenario is its group's last.
    zelk_test::ScenarioFileSpec spec;
    spec.groups = {zelk_test::SingleScenarioGroup(0x0207, 2, 0, 306)};
    zelk_test::InstalledScenarioData data(*scenarios, spec);
    ASSERT_TRUE(data.Converted());
    constexpr uint32_t kLastOfGroup = 0x02070000u;
    constexpr int32_t kLeftAt = 0x01030004;
    for (const int32_t type : {301, 302, 306}) {
        auto* chase = Make<CMissionMacroAdventureChase>(type);
        ASSERT_NE(chase, nullptr);
        CMissionStack::SetMissionType(type);
        CMissionStack::SetScenarioId(kLastOfGroup);
        CMissionStack::SetSecondScenarioId(kLeftAt);
        ASSERT_EQ(scenarios->IsAtGroupEndWithReturn(), 1) << type;
        // The opening has long finished and the end countdown has run out.
        chase->openingDoneFrame = actions->m_frameCounter - 1000;
        chase->endCountdown = 0;
        chase->RequestPhase(14);
        Frames(1);
        EXPECT_EQ(chase->m_requestedPhase, 0) << type << ": the transition did not end";
        EXPECT_EQ(CMissionStack::GetScenarioId(), kLastOfGroup) << type;
        EXPECT_EQ(CMissionStack::GetSecondScenarioId(), kLeftAt) << type;
        chase->Shutdown();
        mission.reset();
    }
}

TEST_F(AdventureKindGame, AbandoningAnExtraChaseMarksTheExtraInterruptedAndEnded) {
    for (const int32_t extra : {0, 1}) {
        UseScenario({});
        auto* chase = Make<CMissionMacroAdventureEscape>(301);
        ASSERT_NE(chase, nullptr);
        CScenarioState::SetNamedFlag(1045, extra);
        chase->Retire();
        EXPECT_EQ(NamedByText(kExtraInterruptedFlagName), extra == 1);
        EXPECT_EQ(NamedByText(kExtraEndedFlagName), extra == 1);
        for (auto& entry : CScenarioState::s_names) entry[0] = '\0';
        ForgetExtraMarks();
        scenarios->m_groups.clear();
    }
}

TEST_F(AdventureKindGame, AbandoningAShowPubOnlyEndsTheShow) {
    UseScenario({});
    auto* pub = Make<CMissionMacroAdventureShowPub>(303);
    ASSERT_NE(pub, nullptr);
    StackMission(300);
    CScenarioState::SetNamedFlag(1035, 1);
    pub->RequestAction(121, kNoActionId);
    ASSERT_NE(GetActionById(121), nullptr);
    pub->Retire();
    EXPECT_EQ(CScenarioState::TestNamedFlag(1035, 1), 1) << "the base retire does not run";
    EXPECT_EQ(CMissionStack::GetMissionType(), 303) << "the stack is not popped";
    pub->Shutdown();
    EXPECT_EQ(GetActionById(121), nullptr);
}

// The caught screen's end follows the game's variant: the long game moves the story on, the short game
// (and a game caught before its setup ran) goes to the prize screen.
TEST_F(AdventureKindGame, TheTagGameReadsItsVariantAfterTheCaughtScreen) {
    struct Case {
        bool manager;
        int32_t longGame;  // named flag 1036
        bool setUp;        // the game has run its setup state
        int32_t next;
    };
    for (const Case c : {Case{true, 1, true, 0}, Case{true, 0, true, 44}, Case{true, 1, false, 44},
                         Case{false, 1, true, 44}}) {
        UseScenario({});
        auto* tag = Make<CMissionMacroAdventureSurvive>(304);
        ASSERT_NE(tag, nullptr);
        CScenarioState::SetNamedFlag(1036, c.longGame);
        if (c.manager) {
            tag->RequestKindActions();
            ASSERT_NE(GetSurvivalTagAction(), nullptr);
            if (c.setUp) GetSurvivalTagAction()->Update();
            ASSERT_EQ(GetSurvivalTagManager()->variant, c.setUp ? c.longGame : 2);
        }
        CScenarioState::DiscardQueuedFlags();
        tag->RequestPhase(33);
        Frames(1);
        EXPECT_EQ(tag->m_requestedPhase, c.next) << c.manager << " " << c.longGame << " " << c.setUp;
        EXPECT_EQ(NamedByText(kExtraEndedFlagName), c.next == 0);
        EXPECT_EQ(CScenarioState::QueuedCount() != 0, c.next == 0) << "the escaped flag is queued";
        mission.reset();
        for (auto& entry : CScenarioState::s_names) entry[0] = '\0';
        ForgetExtraMarks();
        scenarios->m_groups.clear();
    }
}

// The tag game's settings keep the game data as it was, then start the protagonists' mailboxes empty; its end
// gives the player's own mail back.
TEST_F(AdventureKindGame, TheTagGameStartsWithEmptyMailboxesAndGivesTheMailBackAtItsEnd) {
    CScenarioManager::Scenario s;
    s.rules[38] = {{5, "", 1, 1}};  // a scenario that can be lost keeps a resume point
    UseScenario(s);
    save->AddProtagonistValue(0x100, 0xC4000000u);
    save->AddProtagonistValue(0x101, 0x28000000u);
    ASSERT_EQ(save->GetMailCount(), 2);
    auto* tag = Make<CMissionMacroAdventureSurvive>(304);
    ASSERT_NE(tag, nullptr);
    tag->RequestPhase(1);
    Frames(1);
    EXPECT_EQ(save->GetMailCount(), 0);
    EXPECT_EQ(save->FindProtagonistValue(0x100), 0u);
    uint32_t version = 0;
    std::memcpy(&version, save->Section(12), sizeof version);
    EXPECT_EQ(version, 2u) << "the mail lists keep their version";
    tag->OnKindEnd();
    EXPECT_EQ(save->GetMailCount(), 2);
    EXPECT_EQ(save->FindProtagonistValue(0x101), 0x28000000u);
}

// The tag game's caption is asked for as control is handed over, once the conversation has staged its
// start and the world has been culled again.
TEST_F(AdventureKindGame, TheTagGameCaptionWaitsForTheTalkStartAndTheCulledWorld) {
    const uint8_t worldReady = g_worldReady;
    struct Case {
        uint32_t startDone;
        uint8_t world;
        bool caption;
    };
    for (const Case c : {Case{0, 1, false}, Case{1, 0, false}, Case{1, 1, true}}) {
        UseScenario({});
        auto* tag = Make<CMissionMacroAdventureSurvive>(304);
        ASSERT_NE(tag, nullptr);
        auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
        if (talk == nullptr) talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
        ASSERT_NE(talk, nullptr);
        talk->startDone = c.startDone;
        g_worldReady = c.world;
        tag->RunPhase(13);
        EXPECT_EQ(GetActionById(kSurvivalCaptionActionId) != nullptr, c.caption) << c.startDone << " " << int(c.world);
        mission.reset();
        scenarios->m_groups.clear();
    }
    g_worldReady = worldReady;
}

TEST_F(AdventureKindGame, ACaughtTagGameAnswersOnlyToTheEndRule) {
    for (const bool rule : {false, true}) {
        CScenarioManager::Scenario s;
        if (rule) s.rules[38] = {{5, "", 1, 1}};
        UseScenario(s);
        auto* tag = Make<CMissionMacroAdventureSurvive>(304);
        ASSERT_NE(tag, nullptr);
        CScenarioState::SetNamedFlag(10, 1);
        tag->RequestPhase(21);
        Frames(2);
        EXPECT_EQ(tag->m_phase, rule ? 32 : 21);
        scenarios->m_groups.clear();
    }
}

TEST_F(AdventureKindGame, TheTagGameResultScreenEndsThePopOfTheStack) {
    UseScenario({});
    auto* tag = Make<CMissionMacroAdventureSurvive>(304);
    ASSERT_NE(tag, nullptr);
    StackMission(300);
    CScenarioState::SetNamedFlag(12, 1);
    tag->RequestPhase(21);
    Frames(2);
    EXPECT_EQ(tag->m_phase, 44) << "a cleared tag game shows its result";
    EXPECT_EQ(actions->m_hudHideCount, 1);
    Frames(1);
    ASSERT_NE(GetActionById(kSurvivalTagResultActionId), nullptr);
    Frames(2);
    EXPECT_EQ(tag->m_phase, 45) << "waits for the result screen";
    GetActionById(kSurvivalTagResultActionId)->DestroyNow();  // the player leaves the result screen
    Frames(3);
    EXPECT_EQ(tag->m_phase, 0);
    EXPECT_EQ(actions->m_hudHideCount, 0);
    EXPECT_EQ(Manager().m_requestedType, 300) << "the stacked mission is handed on";
}

TEST_F(AdventureKindGame, TheUltimateChaseAlwaysPushesTheStackAndReturnsAfterItsResult) {
    struct Case {
        bool cleared;
        bool success;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        CScenarioManager::Scenario s;
        s.ints[28] = 2;
        UseScenario(s);
        CMissionStack::SetMissionType(300);
        auto* challenge = Make<CMissionMacroAdventureUltimate>(306);
        ASSERT_NE(challenge, nullptr);
        const int32_t depth = g_missionStack->Top();
        challenge->Start();
        EXPECT_EQ(g_missionStack->Top(), depth + 1) << "pushed once";
        const int32_t pushedType = CMissionStack::GetMissionType();
        CMissionStack::SetMissionType(0);
        challenge->RequestAction(kUltimateResultActionId, kNoActionId);
        auto* screen = dynamic_cast<CActionUltimateResult*>(GetActionById(kUltimateResultActionId));
        ASSERT_NE(screen, nullptr);
        CScenarioState::SetNamedFlag(c.cleared ? 12 : 10, 1);
        challenge->RequestPhase(21);
        Frames(2);
        EXPECT_EQ(challenge->m_phase, 44);
        EXPECT_NE(screen->state & (c.success ? kUltimateSucceeded : kUltimateFailed), 0u);
        screen->state &= ~(kUltimateSuccessPlaying | kUltimateFailurePlaying);  // the banner has played
        Frames(1);
        EXPECT_EQ(challenge->m_requestedPhase, c.success ? 45 : 46);
        if (c.success) {
            EXPECT_NE(screen->state & kUltimateCloseRequested, 0u);
        }
        challenge->ReleaseAction(kUltimateResultActionId);
        Frames(3);
        EXPECT_EQ(challenge->m_phase, 0);
        EXPECT_EQ(g_missionStack->Top(), depth) << "popped on the way out";
        EXPECT_EQ(Manager().m_requestedType, pushedType) << "the pushed mission is handed on";
        CScenarioState::SetNamedFlag(12, 0);
        CScenarioState::SetNamedFlag(10, 0);
        mission.reset();
        scenarios->m_groups.clear();
    }
}

}  // namespace
