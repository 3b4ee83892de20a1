#include "src/minigame/survival_tag/tag_mail.h"

#include <gtest/gtest.h>

#include "src/save_data/save_data.h"

namespace {

using namespace survival_tag;

class TagMail : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pSaveData;
        g_pSaveData = &save;
        save.ResetGameData();
        ASSERT_EQ(mail.Setup(), 1);
    }
    void TearDown() override { g_pSaveData = saved; }
    uint32_t Word(int32_t m) const { return save.FindProtagonistValue(uint32_t(mail.GetMessageId(m))); }
    void Read(int32_t m) { save.ChangeMailFlagsById(uint32_t(mail.GetMessageId(m)), kMailReadBit, true); }
    CSaveData save;
    CSaveData* saved = nullptr;
    CMailManager mail;
};

TEST_F(TagMail, EachMailHasItsKindAndMessageId) {
    const struct {
        int32_t mail, kind, id;
    } cases[] = {{0, 0, 108}, {3, 0, 112}, {24, 0, 145}, {36, 0, 96}, {37, 1, 74}, {38, 1, 163},
                 {39, 1, 75}, {40, 2, 71}, {42, 2, 73}, {43, 2, 165}, {44, 3, -1}, {-1, 3, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(mail.GetKind(c.mail), c.kind) << c.mail;
        EXPECT_EQ(mail.GetMessageId(c.mail), c.id) << c.mail;
    }
}

TEST_F(TagMail, AMailIsQueuedOnceAndDeliveredOnce) {
    EXPECT_EQ(mail.GetNextKind(), kMailNone);
    EXPECT_EQ(mail.Queue(40), 1);
    EXPECT_EQ(mail.Queue(40), 0);
    EXPECT_EQ(mail.Queue(44), 0);
    EXPECT_EQ(mail.GetNextKind(), kMailHunter);
    mail.ShowNext();
    EXPECT_EQ(mail.current, 40);
    EXPECT_EQ(Word(40), kMailDeliveredWord);
    EXPECT_EQ(mail.IsCurrentUnread(), 1);
    Read(40);
    EXPECT_EQ(mail.IsCurrentUnread(), 0);
    EXPECT_EQ(mail.IsRead(40), 1);
    // Delivered: refused even after its received list is emptied.
    mail.ResetKind(kMailHunter);
    EXPECT_EQ(mail.Queue(40), 0);
}

TEST_F(TagMail, AMailAlreadyShownIsDroppedFromTheRing) {
    mail.Queue(5);
    mail.entries[5].shown = 1;
    mail.ShowNext();
    EXPECT_EQ(mail.current, kNoMail);
    EXPECT_EQ(mail.queued, 0);
    EXPECT_EQ(Word(5), 0u);
}

TEST_F(TagMail, AFullRingRefusesTheEleventhMail) {
    for (int32_t i = 0; i < kMailRing; ++i) EXPECT_EQ(mail.Queue(i), 1) << i;
    EXPECT_EQ(mail.Queue(10), 0);
    EXPECT_EQ(mail.IsReceived(10), 0);
    for (int32_t i = 0; i < kMailRing; ++i) {
        mail.ShowNext();
        EXPECT_EQ(mail.current, i);
    }
    EXPECT_EQ(mail.Queue(10), 1);  // room again
}

TEST_F(TagMail, ANewRoundRedeliversShownMastersAndHuntersAsRead) {
    for (int32_t m : {3, 37, 40}) {
        mail.Queue(m);
        mail.ShowNext();
    }
    mail.ClearMailbox();
    EXPECT_EQ(Word(37), 0u);
    mail.RedeliverShown(kMailGameMaster);
    mail.RedeliverShown(kMailHunter);
    mail.ResetKind(kMailOrder);
    EXPECT_EQ(mail.IsRead(37), 1);
    EXPECT_EQ(mail.IsRead(40), 1);
    EXPECT_EQ(mail.IsRead(38), 0);  // never shown
    EXPECT_EQ(mail.IsRead(3), 0);
    EXPECT_EQ(Word(37), kMailReadWord);
    // The order mail can come again; the others stay blocked by their mailbox entry.
    EXPECT_EQ(mail.Queue(3), 1);
    EXPECT_EQ(mail.Queue(37), 0);
}

}  // namespace
