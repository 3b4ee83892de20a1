/*
 * Checks how received mails are sorted into groups and lists, and how the reader works out what a
 * scroll position shows, without a page or a layout. The list tests write a mail file in memory,
 * parse it into a loader and add entries to the save's mail log. CPauseMailSelect::Reset then
 * combines the two, so the file and the log are prepared before it is called. Mails are named by
 * their number in the file, while the cursors and flag calls work on positions in the list shown.
 * The reader tests need none of this, as CPauseMailContents is simply given a line count and
 * whether there is a picture.
 */
#include "src/pause/pause_mail_select.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/file/file_mail.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_texts.h"
#include "src/save_data/save_data.h"
#include "tests/support/mail_file_writer.h"

namespace {

using zelk_test::MailFileWriter;
using zelk_test::MailSpec;

// A mail file and a save whose mail log the test fills; the loader holds the image without a file read.
class MailLists : public ::testing::Test {
protected:
    // The save and the protagonist number are globals shared with other tests, so both are
    // remembered here and put back in TearDown. Resetting the new save gives an empty log.
    void SetUp() override {
        savedData = g_pSaveData;
        savedProtagonist = ProtagonistStandIn;
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
        ProtagonistStandIn = 0;
    }
    void TearDown() override {
        g_pSaveData = savedData;
        ProtagonistStandIn = savedProtagonist;
    }
    // Loads the file image into a mail table the select reads through a loader object.
    void UseFile(const MailFileWriter& writer) {
        image = writer.Build();
        file = std::make_unique<CFileMail>("");
        // Parsing the table is enough for the lists; the loader's loaded mark is left alone here.
        ASSERT_TRUE(file->table.Parse(image.data(), uint32_t(image.size())));
    }
    // Mails arrive in this order (the last is the newest).
    void Receive(std::initializer_list<int32_t> mails, uint32_t flags = 0) {
        // Each mail is a new log entry, and the order of entries is the order of arrival. The
        // flags apply to the whole call, so mails with different flags need separate calls.
        for (int32_t m : mails) save->AddProtagonistValue(uint32_t(m), flags);
    }
    // Lists the chosen group from top to bottom in its current order, as file mail numbers.
    std::vector<int32_t> ChosenMails(const CPauseMailSelect& s) const {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < s.MailCount(); ++k) out.push_back(s.MailAt(k));
        return out;
    }
    // A null order leaves the group without an order value, which is different from an order of
    // "0".
    static MailSpec Grouped(const char* group, const char* order, uint32_t sender = 0) {
        MailSpec m;
        m.groupName = group;
        m.groupOrder = order;
        m.senderIndex = sender;
        return m;
    }

    CSaveData* savedData = nullptr;
    int32_t savedProtagonist = 0;
    std::unique_ptr<CSaveData> save;
    std::vector<uint8_t> image;
    std::unique_ptr<CFileMail> file;
};

TEST_F(MailLists, GroupsFollowTheirOrderValuesWithTheGeneralGroupFirst) {
    // Mails 0-1 have no group; 2 is in "five" (order 5), 3 in "three" (order 3), 4 in "bare" without an order.
    UseFile(MailFileWriter()
                .Mail(MailSpec{})
                .Mail(MailSpec{})
                .Mail(Grouped("five", "5"))
                .Mail(Grouped("three", "3"))
                .Mail(Grouped("bare", nullptr)));
    // Read from newest to oldest this is 4, 1, 3, 2, 0, so the groups are made as bare, general,
    // three, five. Sorting then puts general first and the rest by value: 2, 3, 5. Mail 1 arrived
    // after mail 0 and so heads the general list.
    Receive({0, 2, 3, 1, 4});
    CPauseMailSelect s;
    s.Reset(file.get());
    ASSERT_EQ(s.GetGroupCount(), 4);
    // "bare" is made first (newest mail) and takes the running group number 2 as its order value.
    EXPECT_STREQ(s.GroupName(0), PauseText(PauseTextId::kMailInboxGroup));
    EXPECT_STREQ(s.GroupName(1), "bare");
    EXPECT_STREQ(s.GroupName(2), "three");
    EXPECT_STREQ(s.GroupName(3), "five");
    EXPECT_EQ(ChosenMails(s), (std::vector<int32_t>{1, 0})) << "newest first";
}

TEST_F(MailLists, AnEmptyLogOrNoFileGivesEmptyLists) {
    UseFile(MailFileWriter().Mail(MailSpec{}));
    CPauseMailSelect s;
    s.Reset(file.get());
    EXPECT_EQ(s.GetGroupCount(), 0);
    EXPECT_EQ(s.MailCount(), 0);
    // A position outside the list gives -1, which no mail of the file can have as its number.
    EXPECT_EQ(s.MailAt(0), -1);
    s.MoveMailCursor(1);
    EXPECT_EQ(s.m_mailRow, 0) << "no row to move to in an empty list";
    Receive({0});
    // The log now has a mail, so the empty result comes from the null file alone.
    s.Reset(nullptr);
    EXPECT_EQ(s.MailCount(), 0);
}

TEST_F(MailLists, LogEntriesThatAreNotMailsOfTheFileAreLeftOut) {
    UseFile(MailFileWriter().Mail(MailSpec{}));
    // The file has one mail, so 0 is the last valid number and 7 and 1000 lie past its end.
    Receive({0, 7, 1000});
    CPauseMailSelect s;
    s.Reset(file.get());
    EXPECT_EQ(ChosenMails(s), (std::vector<int32_t>{0}));
}

TEST_F(MailLists, TheSixteenthGroupDropsItsMailAndEveryOlderOne) {
    MailFileWriter w;
    std::vector<std::string> names, orders;
    for (int32_t g = 0; g < 17; ++g) {
        names.push_back("g" + std::to_string(g));
        orders.push_back(std::to_string(g));
    }
    // The strings are all in place before a c_str is taken: a growing vector may move its strings,
    // which would invalidate pointers taken earlier.
    for (int32_t g = 0; g < 17; ++g) w.Mail(Grouped(names[size_t(g)].c_str(), orders[size_t(g)].c_str()));
    UseFile(w);
    // Arrival order 0..16: the newest 15 (2..16) make groups; mail 1 would need a sixteenth, so 1 and 0 go.
    for (int32_t m = 0; m < 17; ++m) Receive({m});
    CPauseMailSelect s;
    s.Reset(file.get());
    // Mails 16 down to 2 fill the 15 groups. With order values equal to the mail numbers, the
    // sorted list runs from g2 at row 0 to g16 at row 14.
    ASSERT_EQ(s.GetGroupCount(), CPauseMailSelect::kMaxGroups);
    EXPECT_STREQ(s.GroupName(0), "g2");
    EXPECT_STREQ(s.GroupName(14), "g16");
}

TEST_F(MailLists, AGroupKeepsItsNewest128MailsAndLeavesOutOlderOnes) {
    MailFileWriter w;
    // Mails 0 to 129 share the general group, two more than its 128 places, and mail 130 goes to a
    // group of its own.
    for (int32_t m = 0; m < 130; ++m) w.Mail(MailSpec{});
    w.Mail(Grouped("other", "1"));
    UseFile(w);
    for (int32_t m = 0; m < 131; ++m) Receive({m});
    CPauseMailSelect s;
    s.Reset(file.get());
    ASSERT_EQ(s.GetGroupCount(), 2);
    ASSERT_EQ(s.MailCount(), CPauseMailSelect::kMaxGroupMails);
    const std::vector<int32_t> mails = ChosenMails(s);
    // The places are filled from the newest mail down: 129 to 2 are 128 mails.
    EXPECT_EQ(mails.front(), 129) << "newest first";
    EXPECT_EQ(mails.back(), 2) << "mails 1 and 0 are left out";
    EXPECT_STREQ(s.GroupName(1), "other") << "the next group is untouched";
    s.MoveGroupCursor(1);
    ASSERT_EQ(s.ChosenGroup(), 1);
    EXPECT_EQ(ChosenMails(s), (std::vector<int32_t>{130}));
}

// The group cursor survives a rebuild while its group still exists; when the lists shrink below it, it
// goes back to the first group instead of pointing past the last one.
TEST_F(MailLists, TheGroupCursorGoesBackToTheFirstGroupWhenTheListsShrinkBelowIt) {
    UseFile(MailFileWriter().Mail(MailSpec{}).Mail(Grouped("a", "1")).Mail(Grouped("b", "2")));
    Receive({0, 1, 2});
    CPauseMailSelect s;
    s.Reset(file.get());
    ASSERT_EQ(s.GetGroupCount(), 3);
    s.MoveGroupCursor(1);
    s.MoveGroupCursor(1);
    ASSERT_EQ(s.ChosenGroup(), 2);
    s.Reset(file.get());
    EXPECT_EQ(s.ChosenGroup(), 2) << "reopening keeps the cursor";
    // The same log read against a file in which only mail 1 is grouped: two groups.
    const std::unique_ptr<CFileMail> kept = std::move(file);
    // UseFile puts a new loader into file; the first one lives on in kept, since the select was
    // last reset on it.
    UseFile(MailFileWriter().Mail(MailSpec{}).Mail(Grouped("a", "1")).Mail(MailSpec{}));
    s.Reset(file.get());
    ASSERT_EQ(s.GetGroupCount(), 2);
    // The cursor stood at 2, but two groups allow just 0 and 1. Mail 2 has lost its group name and
    // now joins mail 0 in the general list.
    EXPECT_EQ(s.ChosenGroup(), 0);
    EXPECT_EQ(ChosenMails(s), (std::vector<int32_t>{2, 0}));
}

TEST_F(MailLists, ALongGroupNameIsCutAt259Bytes) {
    const std::string longName(400, 'n');
    UseFile(MailFileWriter().Mail(Grouped(longName.c_str(), nullptr)).Mail(Grouped(longName.c_str(), nullptr)));
    Receive({0, 1});
    CPauseMailSelect s;
    s.Reset(file.get());
    // The cut has to apply to the comparison as well: a full 400-byte name would differ from the
    // stored 259 bytes, and the second mail would start another group.
    ASSERT_EQ(s.GetGroupCount(), 1) << "both mails match the cut name";
    EXPECT_EQ(std::string(s.GroupName(0)), longName.substr(0, 259));
    EXPECT_EQ(s.MailCount(), 2);
}

TEST_F(MailLists, OrdersAndTheirDirectionsCycleWithTheSenderOrderOnlyInTheFirstGroup) {
    // General group mails 0-3 with senders 1, 0, 1, 0; mail 1 and 2 read. A second group "other" with mail 4.
    MailSpec s0, s1;
    s0.senderIndex = 0;
    s1.senderIndex = 1;
    // Two senders are written so that sender index 1 exists in the file.
    UseFile(MailFileWriter().Senders(2).Mail(s1).Mail(s0).Mail(s1).Mail(s0).Mail(Grouped("other", "1")));
    Receive({0});
    Receive({1, 2}, kMailLogRead);
    Receive({3, 4});
    CPauseMailSelect s;
    s.Reset(file.get());
    struct Step {
        int32_t mode, reverse;
        std::vector<int32_t> mails;
    };
    // Reversing the sender order swaps the senders but keeps the oldest mail first within each:
    // {1, 3, 0, 2} becomes {0, 2, 1, 3}, not a plain back-to-front {2, 0, 3, 1}. The other two
    // modes do reverse the whole list. The last entry shows the cycle returning to its start after
    // six states.
    const Step steps[] = {
        {0, 0, {3, 2, 1, 0}},  // newest first
        {0, 1, {0, 1, 2, 3}},  // oldest first
        {1, 0, {0, 3, 1, 2}},  // unread then read, each oldest first
        {1, 1, {2, 1, 3, 0}},  // read then unread, each newest first
        {2, 0, {1, 3, 0, 2}},  // sender 0 then 1, oldest first within
        {2, 1, {0, 2, 1, 3}},  // sender 1 then 0
        {0, 0, {3, 2, 1, 0}},
    };
    for (const Step& step : steps) {
        // Checked before CycleOrder, so the first pass tests the order that Reset leaves.
        EXPECT_EQ(s.m_orderMode, step.mode);
        EXPECT_EQ(s.m_orderReverse, step.reverse);
        EXPECT_EQ(ChosenMails(s), step.mails) << step.mode << "," << step.reverse;
        s.CycleOrder();
    }
    // In the second group the cycle skips the order by sender.
    s.ResetOrder();
    s.MoveGroupCursor(1);
    ASSERT_EQ(s.ChosenGroup(), 1);
    std::vector<int32_t> modes;
    for (int32_t i = 0; i < 5; ++i) {
        // Packs mode and direction into one number: mode 1 reversed is 11. The 0 that follows 11
        // shows that 20 and 21, the sender order, are left out.
        modes.push_back(s.m_orderMode * 10 + s.m_orderReverse);
        s.CycleOrder();
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 10, 11, 0}));
}

TEST_F(MailLists, TheMailCursorScrollsOnceItLeavesTheFourthRow) {
    UseFile(MailFileWriter().Mail(MailSpec{}).Mail(MailSpec{}).Mail(MailSpec{}).Mail(MailSpec{}).Mail(MailSpec{}));
    Receive({0, 1, 2, 3, 4});
    CPauseMailSelect s;
    s.Reset(file.get());
    for (int32_t i = 0; i < 3; ++i) s.MoveMailCursor(1);
    EXPECT_EQ(s.m_mailRow, 3);
    EXPECT_EQ(s.m_mailTop, 0);
    // The cursor is already on the fourth visible row, so the list moves under it. The chosen
    // position is top plus row, here 1 + 3 = 4.
    s.MoveMailCursor(1);
    EXPECT_EQ(s.m_mailRow, 3);
    EXPECT_EQ(s.m_mailTop, 1) << "the list scrolls by one";
    s.MoveMailCursor(1);
    EXPECT_EQ(s.ChosenPosition(), 4) << "the last mail stops the cursor";
    s.ScrollMails(1);
    EXPECT_EQ(s.m_mailTop, 1) << "no row below the last one";
    // Three steps take the cursor from row 3 to row 0, and the fourth scrolls the top from 1 back
    // to 0.
    for (int32_t i = 0; i < 4; ++i) s.MoveMailCursor(-1);
    EXPECT_EQ(s.m_mailRow, 0);
    EXPECT_EQ(s.m_mailTop, 0);
    s.SetMailRow(3);
    EXPECT_EQ(s.m_mailRow, 3);
    s.SetMailRow(4);
    EXPECT_EQ(s.m_mailRow, 3) << "a hover below the visible rows is ignored";
}

TEST_F(MailLists, ReadingAMailFlagsItInTheLogAndSetsTheFlagItNames) {
    MailSpec named;
    named.flagGroup = 5;
    named.flagBit = 9;
    UseFile(MailFileWriter().Mail(named).Mail(MailSpec{}));
    Receive({0, 1}, kMailLogNew);
    // The scenario flags are global and not part of the fixture's save, so this one is cleared
    // before the test and again at its end.
    CScenarioState::SetFlag(5, 9, 0);
    CPauseMailSelect s;
    s.Reset(file.get());
    EXPECT_EQ(s.UnreadCount(), 2);
    ASSERT_EQ(s.MailAt(1), 0);
    // The first argument is a position in the list, not a mail number: mail 1 is newer, so mail 0
    // stands at position 1.
    s.SetMailFlags(1, kMailLogRead);
    EXPECT_TRUE(s.IsRead(1));
    EXPECT_EQ(s.UnreadCount(), 1);
    EXPECT_EQ(CScenarioState::TestFlag(5, 9, 1), 1);
    // Mail 1 in the same group is still unread, so the group does not count as read until both
    // are.
    EXPECT_FALSE(s.AllRead(0));
    s.SetMailFlags(0, kMailLogRead);
    EXPECT_TRUE(s.AllRead(0));
    CScenarioState::SetFlag(5, 9, 0);
}

TEST(MailReader, ABodyOfThirtyLinesWithoutAPictureScrollsFrom0To21) {
    CPauseMailContents c;
    c.Start(30, false);
    int32_t steps = 0;
    while (c.Scroll(1)) ++steps;
    // Scroll returns false once it can go no further. The range is 30 + 3 = 33 rows, and the last
    // position, 21, leaves 12 of them.
    EXPECT_EQ(steps, 21);
    EXPECT_EQ(c.m_scroll, 21);
    EXPECT_TRUE(c.EndVisible());
    EXPECT_EQ(c.EndRow(), 11);
    // The two header lines scroll away first, so the first body line is 21 - 2 = 19, and 30 - 19
    // leaves 11 lines.
    EXPECT_EQ(c.FirstBodyLine(), 19);
    EXPECT_EQ(c.VisibleBodyLines(), 11) << "lines 19-29: never a line past the body";
    EXPECT_EQ(c.ScrollRange(), 33);
    EXPECT_TRUE(c.Scroll(-1));
    EXPECT_EQ(c.m_scroll, 20);
}

TEST(MailReader, VisibleLinesEndAndPictureFollowTheScroll) {
    struct Case {
        int32_t lines;
        bool picture;
        int32_t scroll;
        int32_t visible;
        bool end;
        int32_t endRow;
        bool pictureVisible;
    };
    // For 12 lines, the first two steps each push out a header line and uncover a body line,
    // giving 10, 11, 12. The third step drops the first body line and brings in the end. With a
    // picture, 4 lines are gone at scroll 6, the two headers plus the body.
    const Case cases[] = {
        {5, false, 0, 5, true, 5, true},      // short mail: everything and the end at row L
        {12, false, 0, 10, false, 11, false},
        {12, false, 1, 11, false, 11, false},
        {12, false, 2, 12, false, 11, true},
        {12, false, 3, 11, true, 11, true},
        {4, true, 0, 4, false, 11, true},     // with a picture the end waits for the body to scroll away
        {4, true, 6, 0, true, 11, true},
    };
    for (const Case& k : cases) {
        CPauseMailContents c;
        c.Start(k.lines, k.picture);
        // Set directly to test one position at a time; nothing here depends on the steps that led
        // to it.
        c.m_scroll = k.scroll;
        EXPECT_EQ(c.VisibleBodyLines(), k.visible) << k.lines << "/" << k.scroll;
        EXPECT_EQ(c.EndVisible(), k.end) << k.lines << "/" << k.scroll;
        EXPECT_EQ(c.EndRow(), k.endRow) << k.lines << "/" << k.scroll;
        EXPECT_EQ(c.PictureVisible(), k.pictureVisible) << k.lines << "/" << k.scroll;
    }
    CPauseMailContents c;
    c.Start(4, true);
    EXPECT_EQ(c.ScrollRange(), 4 + 3 + 10) << "320 / 32 more rows for the picture";
    int32_t steps = 0;
    while (c.Scroll(1)) ++steps;
    EXPECT_EQ(steps, 6) << "until the body has scrolled away";
    EXPECT_FLOAT_EQ(c.PictureAlpha(), 1.0f);
    c.m_scroll = 0;
    // With the gap at 8 the alpha is (192 - 8) / 320 = 0.575, where 192 is the six rows to scroll
    // at 32 each.
    c.m_pictureGap = 8.0f;
    EXPECT_FLOAT_EQ(c.PictureAlpha(), (6 * 32.0f - 8.0f) / 320.0f);
    EXPECT_FLOAT_EQ(c.PictureOffset(), 4 * 32.0f);
}

}  // namespace
