// Signing chips: the tout's choice of a passer-by in the boxes ahead of him, the 6-step watch, the
// hand-over to the member chip, his persistence by level and the give-up that sends the member on.
#include <gtest/gtest.h>

#include "src/wanderer/fade_chips.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/signing_chips.h"
#include "src/wanderer/walk_point.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/src/wanderer/teams_fixture.h"

namespace {

class SignStreetBody : public StreetChipBody {
public:
    bool ConversationRunning() override { return conversation; }
    int32_t ConversationKind() override { return kind; }
    bool MaySearch() override { return !conversation; }
    int32_t PlacedMotion(Human*) override { return 0; }
    uint32_t PlacementWord(Human*, uint32_t offset) override { return offset == kSignKindsMaskOffset ? kinds : 0; }
    uint32_t KindBit(Human* h) override { return h->m_classBit; }
    uint32_t CharacterFlags(Human* h) override { return h == noSign ? kSignCharacterNoSign : 0; }
    void PlayAmbientVoice(Human*, int32_t category) override { voices.push_back(category); }
    void WalkersNear(const EntityVec4&, float, bool, std::vector<Human*>* out) override { *out = walkers; }
    Human* PlayerFighter() override { return player; }
    bool conversation = false;
    int32_t kind = 0;
    uint32_t kinds = 0xFFFFFFFF;
    Human* noSign = nullptr;
    Human* player = nullptr;
    std::vector<Human*> walkers;
    std::vector<int32_t> voices;
};

class SignRecordingBody : public ReactRecordingBody {
public:
    int32_t ActionSetMotion(Human*, int32_t entry) override { return entry + 10000; }
};

class SignTest : public TeamsWorldTest {
protected:
    void SetUp() override {
        TeamsWorldTest::SetUp();
        SetReactBody(&body);
        SetStreetChipBody(&street);
        body.commandState = 2;
        body.motionEnded = true;
        tout = Walker(0, 0);
        tout->SetAngle(0);
    }
    void TearDown() override {
        for (Human* h : stepped)
            if (auto* t = dynamic_cast<WandererTranslator*>(h->GetTranslator())) t->Release();
        AIChipRunner::DropPending();
        SetStreetChipBody(nullptr);
        SetReactBody(nullptr);
        TeamsWorldTest::TearDown();
    }
    AIChip_Sign* StartTout(float radius, int32_t level, float distance = 1.5f) {
        AIChipRunner::SetCurrentOwner(tout);
        auto* chip = static_cast<AIChip_Sign*>(CreateAIChipSign());
        chip->Begin(radius, level, distance);
        tout->StartAIChip(chip);
        stepped.push_back(tout);
        return chip;
    }
    void StepHuman(Human* h) {
        WandererTranslator* t = EnsureWandererTranslator(h);
        AIChipRunner::SetCurrentOwner(h);
        AIChipRunner::Step(&t->Root());
    }
    void StepAll() {
        for (Human* h : stepped) StepHuman(h);
    }
    Wanderer* Passer(float x, float z) {
        Wanderer* w = Walker(x, z);
        street.walkers.push_back(w);
        stepped.push_back(w);
        return w;
    }
    static void MoveTo(Human* h, float x, float z) { h->SetPositionRaw(EntityVec4{x, 0, z, 0}); }

    SignRecordingBody body;
    SignStreetBody street;
    Wanderer* tout = nullptr;
    std::vector<Human*> stepped;
};

TEST_F(SignTest, TheBoxesAheadDecideWhoQualifies) {
    struct Case {
        int32_t heading;
        float x, z;
        bool found;
    };
    constexpr Case kCases[] = {
        {0, 0.1f, 5.0f, true},        // beside the facing line at half the radius
        {0, -3.0f, -3.0f, false},     // behind and more than R/5 off on both axes
        {0, 0.1f, 9.9f, true},
        {0x2000, -1.5f, -1.5f, true},  // facing 45 degrees: the far boxes collapse onto P +- R/5
        {0x2000, -2.5f, 0.5f, false},
    };
    AIChip_Sign* chip = StartTout(10.0f, 1);
    Wanderer* w = Passer(0, 0);
    for (const Case& c : kCases) {
        tout->SetAngle(c.heading);
        MoveTo(w, c.x, c.z);
        chip->m_lastTarget.reset(nullptr);
        chip->m_target.reset(nullptr);
        EXPECT_EQ(chip->FindTarget() == w, c.found) << c.heading << " " << c.x << " " << c.z;
    }
    // The kinds mask, the no-sign character flag and the last target rule a walker out.
    tout->SetAngle(0);
    MoveTo(w, 0.1f, 5.0f);
    chip->m_lastTarget.reset(nullptr);
    street.kinds = 0;
    EXPECT_EQ(chip->FindTarget(), nullptr);
    street.kinds = 0xFFFFFFFF;
    street.noSign = w;
    EXPECT_EQ(chip->FindTarget(), nullptr);
    street.noSign = nullptr;
    EXPECT_EQ(chip->FindTarget(), w);
    chip->m_target.reset(nullptr);
    EXPECT_EQ(chip->FindTarget(), nullptr);  // it was the last target
}

TEST_F(SignTest, AWalkerThatKeepsItsDistanceIsDroppedAfterSixSteps) {
    AIChip_Sign* chip = StartTout(10.0f, 1);
    Wanderer* w = Passer(0, 5);
    StepHuman(tout);  // own motion
    StepHuman(tout);  // fallback motion ends
    StepHuman(tout);  // watch: finds the walker
    ASSERT_EQ(chip->m_target.get(), w);
    StepHuman(tout);  // watch with a target: start distance
    for (int i = 0; i < 5; ++i) StepHuman(tout);
    EXPECT_EQ(chip->m_target.get(), w);
    StepHuman(tout);  // the sixth step compares
    EXPECT_EQ(chip->m_target.get(), nullptr);
}

TEST_F(SignTest, ACloserWalkerIsStoppedAndHandedTheMemberChip) {
    AIChip_Sign* chip = StartTout(10.0f, 3);
    Wanderer* w = Passer(0, 5);
    for (int i = 0; i < 4; ++i) StepHuman(tout);
    MoveTo(w, 0, 4);
    for (int i = 0; i < 6; ++i) StepHuman(tout);
    ASSERT_NE(GetRootAIChip(w), nullptr);
    EXPECT_EQ(GetRootAIChip(w)->m_kind, AIChip_SignMember::kKind);
    auto* member = static_cast<AIChip_SignMember*>(GetRootAIChip(w));
    EXPECT_NEAR(member->m_point.z, 1.5f, 1e-5f);
    EXPECT_NE(w->GetFlags() & kEntityFlagEngaged, 0u);
    EXPECT_NE(tout->GetFlags() & kEntityFlagEngaged, 0u);
    EXPECT_NE(w->m_statusWord & (kWalkerSignedHold | kWalkerSignedStop), 0u);
    TeamSigning* team = teams->Find<TeamSigning>(int32_t(chip->m_teamId));
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->GetObserverCount(), 2);
}

TEST_F(SignTest, ThePlayerIsEngagedAtOnce) {
    AIChip_Sign* chip = StartTout(10.0f, 0);
    Wanderer* w = Passer(0, 5);
    street.player = w;
    for (int i = 0; i < 8; ++i) StepHuman(tout);
    // No six-step watch; level 0 makes no member: the tout only looks, turns and calls.
    EXPECT_NE(chip->State(), 429u);
    EXPECT_FALSE(body.queued.empty());
    EXPECT_EQ(street.voices, std::vector<int32_t>{13});
    EXPECT_NE(GetRootAIChip(w)->m_kind, AIChip_SignMember::kKind);
}

TEST_F(SignTest, PersistenceByLevel) {
    struct Case {
        int32_t level;
        int32_t leastWork, mostWork;  // steps of work before the give-up
    };
    for (const Case& c : {Case{1, 0, 1}, Case{3, 91, 92}}) {
        AIChip_Sign* chip = StartTout(10.0f, c.level);
        // The player stands on the stand-off point: engaged at once, and a member arrives there at once.
        Wanderer* w = Passer(0, 1.5f);
        street.player = w;
        int32_t steps = 0, work = 0;
        while (chip->State() != 547u && steps < 400) {
            StepAll();
            ++steps;
            if (chip->State() == 527u) ++work;
        }
        ASSERT_EQ(chip->State(), 547u) << c.level;
        EXPECT_GE(work, c.leastWork) << c.level;
        EXPECT_LE(work, c.mostWork) << c.level;
        // Below level 3 the passer-by answered briefly and walked on; from level 3 he is still being worked on.
        auto* member = dynamic_cast<AIChip_SignMember*>(GetRootAIChip(w));
        EXPECT_EQ(member != nullptr, c.level >= 3);
        StepHuman(tout);  // no conversation: event 9 goes to the member, the tout turns back
        if (member != nullptr) {
            EXPECT_EQ(member->m_done, 1);
            EXPECT_EQ(member->m_observer, nullptr);
        }
        EXPECT_EQ(tout->GetFlags() & kEntityFlagEngaged, 0u);
        street.player = nullptr;
        street.walkers.clear();
        for (Human* h : stepped)
            if (auto* t = dynamic_cast<WandererTranslator*>(h->GetTranslator())) t->Release();
        stepped.clear();
    }
}

TEST_F(SignTest, AToutReleasedDuringAnEncounterSendsTheMemberOn) {
    AIChip_Sign* chip = StartTout(10.0f, 3);
    Wanderer* w = Passer(0, 5);
    street.player = nullptr;
    for (int i = 0; i < 4; ++i) StepHuman(tout);
    MoveTo(w, 0, 4);
    for (int i = 0; i < 6; ++i) StepHuman(tout);
    auto* member = dynamic_cast<AIChip_SignMember*>(GetRootAIChip(w));
    ASSERT_NE(member, nullptr);
    const uint32_t teamId = chip->m_teamId;
    EnsureWandererTranslator(tout)->Release();
    EXPECT_EQ(member->m_done, 1);
    EXPECT_EQ(member->m_observer, nullptr);
    EXPECT_EQ(w->GetFlags() & kEntityFlagEngaged, 0u);
    EXPECT_EQ(teams->Find<TeamSigning>(int32_t(teamId)), nullptr);
}

TEST_F(SignTest, AMemberInTheCutAreaDuringATalkFadesOutAndLetsTheToutGoOn) {
    struct Case {
        int32_t kind;
        bool inCutArea;
        bool fades;
    };
    for (const Case& c : {Case{0, true, true}, Case{3, true, false}, Case{0, false, false}}) {
        AIChip_Sign* sign = StartTout(10.0f, 2);
        Wanderer* w = Passer(0, 1.5f);
        AIChipRunner::SetCurrentOwner(w);
        auto* member = static_cast<AIChip_SignMember*>(CreateAIChipSignMember());
        member->Begin(tout, 2, sign->m_teamId, EntityVec4{0, 0, 1.5f, 1});
        w->StartAIChip(member);
        street.conversation = true;
        street.kind = c.kind;
        body.inCutArea = c.inCutArea;
        for (int i = 0; i < 40 && GetRootAIChip(w) != nullptr && GetRootAIChip(w)->m_kind != AIChip_FadeOut::kKind; ++i)
            StepHuman(w);
        AIChip* root = GetRootAIChip(w);
        EXPECT_EQ(root != nullptr && root->m_kind == AIChip_FadeOut::kKind, c.fades) << c.kind << c.inCutArea;
        if (c.fades) {
            for (int i = 0; i < 40 && GetRootAIChip(w) != nullptr; ++i) StepHuman(w);
            EXPECT_EQ(sign->m_memberDone, 1);  // the member's part ended: event 8
        } else {
            // A talk without the fade: the member finishes its part at once and walks on.
            EXPECT_EQ(sign->m_memberDone, 1);
        }
        street.conversation = false;
        body.inCutArea = false;
        street.walkers.clear();
        for (Human* h : stepped)
            if (auto* t = dynamic_cast<WandererTranslator*>(h->GetTranslator())) t->Release();
        stepped.clear();
    }
}

}  // namespace
