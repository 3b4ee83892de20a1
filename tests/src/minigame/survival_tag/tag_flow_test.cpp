/*
 * Steps the survival tag game through its states, from setup and the intro mail to play, round
 * changes and the two ways of ending. Mails drive the orders: one falls due on the play timer, is
 * queued in a ring, shown, and starts its order and the order timer when read; setting the order's
 * scenario flag then lets CheckOrder book it as cleared. The tests jump into the middle of this
 * chain by writing timers, flags and counts directly, then run single updates to see one link at a
 * time. The bonus item, the chase music and the camera are covered beside it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/file/file_mail.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_texture.h"
#include "src/hact/hact_manager.h"
#include "src/human_draw.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "tests/support/mail_file_writer.h"
#include "tests/src/minigame/survival_tag/tag_game_fixture.h"

namespace {

using namespace survival_tag;

class TagFlow : public zelk_test::TagGameTest {
protected:
    // The active order as if its mail had just been read.
    void StartOrder(uint32_t order) {
        // This bypasses the mail ring, so a test can have a running order without any mail being
        // marked as shown or read.
        m->orders->current = order;
        m->orders->active = 1;
        m->StartOrderTimer(3, 0);
    }
};

TEST_F(TagFlow, TheGameMakesItsTimersAndProtagonistActionAndStartsInSetup) {
    EXPECT_NE(PlayTimer(), nullptr);
    EXPECT_NE(OrderTimer(), nullptr);
    EXPECT_NE(GetTagAlertAction(), nullptr);
    EXPECT_EQ(CScenarioState::TestNamedFlag(781, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1011, 1), 1);
    EXPECT_EQ(m->sequence->data.current.next, 1);
    // The variant is read in setup only.
    CScenarioState::SetNamedFlag(1036, 1);
    // The first update runs setup and takes the variant from flag 1036. The flag is then cleared
    // before the second update, which must leave the variant at 1.
    m->Update();
    EXPECT_EQ(m->variant, 1);
    CScenarioState::SetNamedFlag(1036, 0);
    m->Update();
    EXPECT_EQ(m->variant, 1);
    EXPECT_EQ(m->sequence->State(), 2);
}

TEST_F(TagFlow, TheFirstOrderMailOpensTheHelpOnceAndAnUnreadMailFreezesTheGame) {
    Play(0, 0);
    m->Update();  // play state: order mail of slot 0 queued, then shown
    ASSERT_EQ(m->mail->onDisplay, 1);
    const int32_t first = m->mail->current;
    // Ids below 37 are the order mails; the intro and hunter mails come after them.
    ASSERT_LT(first, 37);
    // Unread: the play timer and the hunters are frozen.
    EXPECT_EQ(PlayTimer()->m_state, CActionTimer::kPaused);
    EXPECT_NE(m->hunters->flags & kHunterFlagFrozen, 0u);
    Read(first);
    m->Update();
    EXPECT_EQ(m->mail->onDisplay, 0);
    EXPECT_EQ(m->orders->IsActive(), 1);
    EXPECT_EQ(m->orders->current, uint32_t(first));
    // A fresh order gets 10800 frames, which is three minutes at 60 frames per second.
    EXPECT_EQ(OrderTimer()->m_count, 10800);
    EXPECT_EQ(PlayTimer()->m_state, CActionTimer::kRunning);
    EXPECT_EQ(m->hunters->flags & kHunterFlagFrozen, 0u);
    auto* help = GetActionById(kHelpActionId);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(dynamic_cast<CActionSurvivalTagHelp*>(help)->opaque, 1);
    EXPECT_EQ(m->firstHelpPending, 0);
    help->DestroyNow();
    // The second order does not open the help by itself.
    CScenarioState::SetNamedFlag(m->orders->entries[first].flagB, 1);
    // The order's flag is already set, so this ends it. Without that the next order mail would
    // wait in the ring and nothing would be shown.
    m->CheckOrder();
    m->mail->Queue(int32_t(m->orders->PickNext(1)));
    m->Update();
    Read(m->mail->current);
    m->Update();
    EXPECT_EQ(GetActionById(kHelpActionId), nullptr);
}

TEST_F(TagFlow, AnOrderMailWaitsWhileAnOrderRunsOtherMailsDoNot) {
    Play(0, 1);
    StartOrder(0);
    m->mail->Queue(5);
    m->Update();
    EXPECT_EQ(m->mail->onDisplay, 0);
    EXPECT_EQ(m->mail->queued, 1);
    m->mail->Queue(40);  // behind the order mail in the ring: the order mail still blocks it
    // Moving the read position past mail 5 and correcting the count leaves mail 40 as the only one
    // queued. It is shown although order 0 is still running, so the wait applies to order mails
    // and not to the ring as a whole.
    m->mail->readPos = (m->mail->readPos + 1) % kMailRing;  // put the hunter news first
    m->mail->queued = 1;
    m->Update();
    EXPECT_EQ(m->mail->onDisplay, 1);
    EXPECT_EQ(m->mail->current, 40);
}

TEST_F(TagFlow, MailsFallDueOnThePlayTimerAcrossRounds) {
    // (rounds, order mails received, play frames) → an order mail is queued
    const struct {
        uint32_t rounds;
        int32_t received;
        int32_t frames;
        bool queued;
    } cases[] = {{0, 0, 0, true}, {0, 1, 10799, false}, {0, 1, 10800, true}, {1, 0, 37 * 10800 - 1, false},
                 {1, 0, 37 * 10800, true}};
    // An order mail is due once the play timer reaches 10800 frames for each one already received,
    // so with one received 10799 is too early and 10800 is on time. A finished round counts as 37
    // received, which moves the first mail of round two to frame 399600.
    for (const auto& c : cases) {
        m->mail->ResetAll();
        m->mail->queued = m->mail->readPos = m->mail->writePos = 0;
        save.ResetGameData();
        m->rounds = c.rounds;
        // Only the number received matters for the due time; the ids run down from 36 merely to
        // give distinct entries.
        for (int32_t i = 0; i < c.received; ++i) m->mail->received[kMailOrder].Append(uint32_t(36 - i));
        for (uint32_t news : {40u, 41u, 42u}) m->mail->received[kMailHunter].Append(news);  // no news due
        Play(0, c.frames);
        m->ScheduleMails();
        EXPECT_EQ(m->mail->queued, c.queued ? 1 : 0) << c.rounds << " " << c.frames;
    }
    // Frozen: nothing falls due.
    m->mail->ResetAll();
    m->mail->queued = 0;
    PlayTimer()->Pause();
    m->rounds = 0;
    m->ScheduleMails();
    EXPECT_EQ(m->mail->queued, 0);
}

TEST_F(TagFlow, TheThirdHunterMailOfTheLongGameIsMail43) {
    for (int32_t variant : {0, 1}) {
        m->mail->ResetAll();
        m->mail->queued = m->mail->readPos = m->mail->writePos = 0;
        save.ResetGameData();
        // Claiming all 37 order mails as received keeps them out of the ring, so the single queued
        // mail can only be hunter news.
        m->mail->received[kMailOrder].count = 37;  // no order mail due
        m->mail->received[kMailHunter].Append(40);
        m->mail->received[kMailHunter].Append(41);
        m->variant = variant;
        Play(variant, 90000);
        m->ScheduleMails();
        ASSERT_EQ(m->mail->queued, 1);
        EXPECT_EQ(m->mail->ring[m->mail->readPos], variant == 1 ? 43 : 42);
    }
}

TEST_F(TagFlow, ClearingBooksTheTimeLeftAndTimeOverIsRaisedAtZero) {
    Play(0, 0);
    StartOrder(2);
    // The hurry state begins at 1800 frames, the last 30 seconds, with that frame included; 1801
    // is still outside it.
    OrderTimer()->m_count = 1801;
    m->CheckOrder();
    EXPECT_EQ(m->hurry, 0);
    OrderTimer()->m_count = 1800;
    m->CheckOrder();
    EXPECT_EQ(m->hurry, 1);
    // Cleared on the frame the timer ran out: counts as cleared, 0 frames booked.
    OrderTimer()->m_count = 0;
    CScenarioState::SetNamedFlag(m->orders->entries[2].flagB, 1);
    // The cleared flag wins over an expired timer, so a count of 0 together with the flag gives a
    // cleared order and not a failure.
    m->CheckOrder();
    EXPECT_EQ(m->orders->IsActive(), 0);
    EXPECT_EQ(m->clearedInRound, 1u);
    EXPECT_EQ(m->GetSavedTime(), 0u);
    EXPECT_EQ(m->IsFailed(), 0);
    EXPECT_FALSE(OrderTimer()->m_started);
    // A second order cleared with 95 seconds left books them.
    StartOrder(3);
    OrderTimer()->m_count = 95 * 60;
    CScenarioState::SetNamedFlag(m->orders->entries[3].flagB, 1);
    m->CheckOrder();
    // The first order booked 0 frames, so the total is just the 95 seconds of the second, 95 times
    // 60.
    EXPECT_EQ(m->GetSavedTime(), 5700u);
    // Time over.
    StartOrder(4);
    OrderTimer()->m_count = 0;
    m->CheckOrder();
    EXPECT_EQ(m->IsFailed(), 1);
    EXPECT_EQ(m->IsFinished(), 1);
    // The failure is first noticed by the play state, which requests the next state; the update
    // after it makes the change to state 7.
    m->sequence->UpdatePlay();
    m->Update();
    EXPECT_EQ(m->sequence->State(), 7);
}

TEST_F(TagFlow, TheShortGameEndsAtTenTheLongGameStartsANewRound) {
    Play(0, 0);
    // Ten cleared orders finish the short game, which goes to state 5. The long game needs all 37
    // and goes through state 6 instead, where the round's count returns to 0 while the total keeps
    // 37 through the round counter.
    m->clearedInRound = 10;
    m->sequence->UpdatePlay();
    m->sequence->ApplyNext();
    EXPECT_EQ(m->sequence->State(), 5);
    Play(1, 0);
    m->clearedInRound = 37;
    ASSERT_EQ(m->mail->Queue(37), 1);
    while (m->mail->queued != 0) m->mail->ShowNext();
    m->sequence->UpdatePlay();
    m->Update();  // state 6: the round starts over
    EXPECT_EQ(m->rounds, 1u);
    EXPECT_EQ(m->clearedInRound, 0u);
    EXPECT_EQ(m->GetClearedOrderTotal(), 37u);
    EXPECT_EQ(m->mail->IsRead(37), 1);
    m->Update();
    EXPECT_EQ(m->sequence->State(), 4);
}

TEST_F(TagFlow, ASecondBonusAddsAMinuteWithoutRepeatingTheEffect) {
    uint8_t key[16];
    MakeUpperNameKey16("zizer4000", key);
    uint8_t other[16];
    MakeUpperNameKey16("ZIZER4001", other);
    delete player.m_humanDraw;  // the draw the fighter made, replaced by a bare one
    player.m_humanDraw = new CHumanDraw();
    uint32_t& effect = player.m_humanDraw->m_effectWord;
    // A bit set beforehand shows how the request is written: the start of the bonus adds its bit
    // and gives 0x40000001, while the end overwrites the whole word and the old bit is lost.
    effect = 0x1u;
    m->OnTouchModelKey(other);
    EXPECT_EQ(m->bonusActive, 0);
    m->OnTouchModelKey(key);
    EXPECT_EQ(m->bonusActive, 1);
    EXPECT_EQ(effect, 0x40000001u) << "the bonus look is asked for on top of what was asked";
    effect = 0x1u;
    EXPECT_EQ(m->bonusFrames, 3600u);
    EXPECT_NE(m->hunters->flags & kHunterFlagBonus, 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(933, 1), 1);
    m->UpdateBonus();
    m->OnTouchModelKey(key);
    // One frame of the first minute has been used, so the second item brings the count to 7199
    // instead of restarting it at 3600.
    EXPECT_EQ(m->bonusFrames, 3599u + 3600u);
    EXPECT_EQ(effect, 0x1u) << "a second item does not ask again";
    while (m->bonusFrames != 0) m->UpdateBonus();
    EXPECT_EQ(m->bonusActive, 1);  // expiry is reported by the call that finds 0
    m->UpdateBonus();
    EXPECT_EQ(m->bonusActive, 0);
    EXPECT_EQ(m->hunters->flags & kHunterFlagBonus, 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(933, 1), 0);
    EXPECT_EQ(effect, 0x80000000u) << "its end replaces the request";
}

TEST_F(TagFlow, APictureOrderLoadsThePictureItsMailNames) {
    // Records up to message id 101 (order 31's mail); only 101 names a picture.
    zelk_test::MailFileWriter writer;
    // The records are written in id order from 0, so the empty ones are needed to put the
    // picture's record at index 101.
    for (int32_t id = 0; id <= 101; ++id) {
        zelk_test::MailSpec spec;
        if (id == 101) spec.picture = "onigokko_pic_31";
        writer.Mail(spec);
    }
    const std::vector<uint8_t> image = writer.Build();
    CFileMail* file = m->resources->mailFile;
    ASSERT_TRUE(file->table.Parse(image.data(), uint32_t(image.size())));
    file->loaded = true;
    Play(0, 1);
    // The picture order runs first and the plain one second, with the picture deleted in between,
    // so a picture found for order 0 could not be left over from order 31.
    for (int32_t order : {31, 0}) {
        delete m->resources->hud->orderPicture;
        m->resources->hud->orderPicture = nullptr;
        ASSERT_EQ(m->mail->Queue(order), 1);
        m->Update();
        ASSERT_EQ(m->mail->current, order);
        Read(order);
        m->Update();
        CFileTexture* picture = m->resources->hud->orderPicture;
        if (order == 31) {
            ASSERT_NE(picture, nullptr);
            EXPECT_STREQ(picture->path, "data/2d/cse/mail/onigokko_pic_31.dds");
        } else {
            EXPECT_EQ(picture, nullptr) << "a plain order shows no picture";
        }
        // An active order would hold back the next order mail, so it is ended by hand before the
        // next pass.
        m->orders->active = 0;
        if (CActionBase* help = GetActionById(kHelpActionId)) help->DestroyNow();  // mails wait behind it
    }
}

}  // namespace

#include "src/action/action_sound_bgm_manager.h"

namespace {

TEST_F(TagFlow, ChaseMusicSwitchesLayersOnlyOnAChange) {
    CResourceManager* r = m->resources;
    r->SetChaseMusic(1);  // no BGM manager: only recorded
    EXPECT_EQ(r->chaseMusic, 1);
    r->SetChaseMusic(0);
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(bgm, nullptr);
    const struct {
        int32_t value;
        uint8_t swapped;
    } steps[] = {{1, 1}, {1, 1}, {0, 0}, {0, 0}, {1, 1}};
    // Each value is sent twice so that a repeat is seen to leave the layers as they are. The last
    // step goes from 0 to 1, which is why the previous value is 0 afterwards.
    for (const auto& s : steps) {
        r->SetChaseMusic(s.value);
        EXPECT_EQ(bgm->m_layerSwapped, s.swapped) << s.value;
    }
    EXPECT_EQ(r->previousChaseMusic, 0);
    // The game's update follows the chasers.
    m->hunters->SetChasing(0, 0);
    m->Update();
    EXPECT_EQ(r->chaseMusic, 0);
    EXPECT_EQ(bgm->m_layerSwapped, 0);
}

}  // namespace

namespace {

TEST_F(TagFlow, AGameThatWasNotSetUpStaysIdleAndNeverReady) {
    // With no sequence made, Update and Draw must return without touching it, and a touch must not
    // start the bonus.
    survival_tag::CSurvivalTagManager idle;  // Initialize not run, as after a failed one
    EXPECT_EQ(idle.IsReady(), 0);
    idle.Update();
    idle.Draw();
    EXPECT_EQ(idle.sequence, nullptr);
    idle.OnTouchModelKey(nullptr);
    EXPECT_EQ(idle.bonusActive, 0);
}

}  // namespace

namespace {

TEST_F(TagFlow, TheIntroMailStartsThePlayTimerWhenRead) {
    for (int32_t variant : {0, 1}) {
        save.ResetGameData();
        m->mail->ResetAll();
        m->mail->ClearCurrent();
        m->mail->onDisplay = 0;
        PlayTimer()->Reset();
        // The timer is put back to not started on each pass, otherwise the second variant would
        // find it running from the first.
        PlayTimer()->m_started = false;
        m->variant = variant;
        m->sequence->Request(3, 1);
        m->Update();
        const int32_t intro = variant == 1 ? 38 : 37;
        ASSERT_EQ(m->mail->current, intro);
        // The mail is still unread, so this extra update has to stay in state 3 with the timer
        // stopped. Reading it starts the timer on the next update, and the one after that enters
        // play.
        m->Update();
        EXPECT_EQ(m->sequence->State(), 3);
        EXPECT_FALSE(PlayTimer()->m_started);
        Read(intro);
        m->Update();
        EXPECT_TRUE(PlayTimer()->m_started);
        EXPECT_EQ(PlayTimer()->m_direction, CActionTimer::kUp);
        m->Update();
        EXPECT_EQ(m->sequence->State(), 4);
    }
}

}  // namespace

namespace {

TEST_F(TagFlow, AMailDroppedFromTheRingDoesNotRestartTheOrderReadBefore) {
    Play(0, 1);
    ASSERT_EQ(m->mail->Queue(4), 1);
    m->Update();
    Read(4);
    m->Update();
    ASSERT_EQ(m->orders->current, 4u);
    if (CActionBase* help = GetActionById(kHelpActionId)) help->DestroyNow();
    CScenarioState::SetNamedFlag(m->orders->entries[4].flagB, 1);
    m->CheckOrder();
    ASSERT_EQ(m->orders->IsActive(), 0);
    // A queued mail that was shown already is dropped without delivery.
    ASSERT_EQ(m->mail->Queue(7), 1);
    // Order 4 is still the current order here, though no longer active. Dropping mail 7 leaves
    // nothing on display, just as reading a mail does, and the game must not take that as a reason
    // to start order 4 again.
    m->mail->entries[7].shown = 1;
    m->Update();
    EXPECT_EQ(m->mail->onDisplay, 0);
    m->Update();
    EXPECT_EQ(m->orders->IsActive(), 0);
    EXPECT_FALSE(OrderTimer()->m_started);
}

TEST_F(TagFlow, SetupNamesTheProtagonistsModelForTheHeatActions) {
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    const int32_t savedProtagonist = ProtagonistStandIn;
    const char* models[4] = {"c_cm_hodan", "c_cm_sekimon", "c_cm_torigai", "c_cm_minegawa"};
    for (int32_t p = 0; p < 4; ++p) {
        ProtagonistStandIn = p;
        // Blanking the slot on each pass makes sure the name found afterwards was written by this
        // run of setup. State 1 is requested again because setup is where the name is chosen.
        hact->SetNameSlot("", 0);
        m->sequence->Request(1, 1);
        m->Update();
        ASSERT_NE(hact->GetNameSlot(0), nullptr);
        EXPECT_STREQ(hact->GetNameSlot(0), models[p]) << p;
        EXPECT_EQ(m->sequence->data.current.next, 2) << "setup hands on to the wait for readiness";
    }
    ProtagonistStandIn = savedProtagonist;
}

TEST_F(TagFlow, ClearingAPictureOrderLeavesTheFirstPersonCamera) {
    // (order, current camera kind) → a switch to the free camera is asked for
    const struct {
        uint32_t order;
        int32_t cameraKind;
        bool switches;
    } cases[] = {{31, kCameraKindFirstPerson, true}, {31, kCameraKindFree, false}, {0, kCameraKindFirstPerson, false},
                 {25, kCameraKindFirstPerson, false}};
    // A switch needs both conditions: the order is the picture order 31 and the current camera is
    // first person. Orders 0 and 25 leave a first person camera alone, and order 31 asks for
    // nothing when the view is already free.
    for (const auto& c : cases) {
        auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
        ASSERT_NE(cameras, nullptr);
        cameras->AddCamera(new CCameraStatic(kCameraKindFree));
        const uint32_t freeId = cameras->FindFreeCamera()->GetCameraId();
        const uint32_t currentId = cameras->AddCamera(new CCameraStatic(c.cameraKind));
        cameras->SetCurrentCamera(int32_t(currentId), 0);
        ASSERT_EQ(cameras->GetCurrentCamera()->GetKind(), c.cameraKind);
        Play(0, 1);
        StartOrder(c.order);
        CScenarioState::SetNamedFlag(m->orders->entries[c.order].flagB, 1);
        m->CheckOrder();
        ASSERT_EQ(m->orders->IsActive(), 0);
        const CameraRequest r = cameras->GetPendingSwitch(0);
        // An id of -1 stands for no pending switch.
        EXPECT_EQ(r.id, c.switches ? int32_t(freeId) : -1) << c.order << " " << c.cameraKind;
        if (c.switches) {
            EXPECT_EQ(r.transition, 1);
            EXPECT_EQ(r.delay, 0);
        }
        // Order 31 is used by two cases, so its flag is cleared to let the next pass start from an
        // order not yet done. The camera manager is likewise made anew each time, so no request
        // carries over.
        CScenarioState::SetNamedFlag(m->orders->entries[c.order].flagB, 0);
        cameras->DestroyNow();
    }
}

}  // namespace
