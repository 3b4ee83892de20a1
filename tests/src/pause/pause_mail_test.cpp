/*
 * Runs the mail page through its states one frame at a time and checks what reading a mail changes
 * in the save's log and the scenario flags. A test fills the log, opens the page on a mail file
 * parsed from memory, then sends an input for one frame and lets idle frames finish the change of
 * state. The page is used in two ways: as the inbox with its lists, or directly on a single mail.
 * The last test covers the function that builds a picture's path.
 */
#include "src/pause/pause_mail.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/file/file_mail.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_sound.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/support/mail_file_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace {

using zelk_test::MailFileWriter;
using zelk_test::MailSpec;

class MailPage : public ::testing::Test {
protected:
    void SetUp() override {
        savedData = g_pSaveData;
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
        ProtagonistStandIn = 0;
        MailSpec flagged;
        flagged.subject = "Come to the park";
        flagged.lines = {"one", "two"};
        flagged.flagGroup = 4;
        flagged.flagBit = 3;
        MailSpec plain;
        plain.subject = "Hello";
        // Mail 0 is the plain one and mail 1 names flag (4, 3). The flag is cleared next, because
        // the scenario flags outlive a single test.
        image = MailFileWriter().Mail(plain).Mail(flagged).Build();
        CScenarioState::SetFlag(4, 3, 0);
    }
    void TearDown() override {
        page.reset();
        CScenarioState::Destroy();  // a test that made a live state
        g_pSaveData = savedData;
        CScenarioState::SetFlag(4, 3, 0);
    }
    void OpenPage(int32_t directMail) {
        page = std::make_unique<CPauseMail>();
        // The mail has to be chosen before Open, which starts the page; a negative number leaves
        // it as the inbox.
        if (directMail >= 0) page->SetDirectMail(1, directMail);
        auto* file = new CFileMail("");
        ASSERT_TRUE(file->table.Parse(image.data(), uint32_t(image.size())));
        file->loaded = true;
        page->UseMailFile(file);
        page->Open();
    }
    static PauseInput Confirm() {
        PauseInput in;
        in.confirm = true;
        return in;
    }
    static PauseInput Cancel() {
        PauseInput in;
        in.cancel = true;
        return in;
    }
    void Frames(int32_t n, const PauseInput& in = PauseInput{}) {
        for (int32_t i = 0; i < n; ++i) page->RunFrame(in);
    }

    CSaveData* savedData = nullptr;
    std::unique_ptr<CSaveData> save;
    std::vector<uint8_t> image;
    std::unique_ptr<CPauseMail> page;
};

TEST_F(MailPage, DirectModeOpensTheMailAtOnceMarksItReadAndFinishesOnCancelWithoutAList) {
    save->AddProtagonistValue(1, kMailLogNew);
    OpenPage(1);
    Frames(2);  // start, then open the mail
    EXPECT_EQ(page->m_state, CPauseMail::kOpenMail);
    EXPECT_EQ(page->m_openMail, 1);
    // Compares the whole value, so a new mark left beside the read mark would fail.
    EXPECT_EQ(save->FindProtagonistValue(1), kMailLogRead) << "read set, new cleared";
    EXPECT_EQ(CScenarioState::TestFlag(4, 3, 1), 1) << "the flag the mail names";
    EXPECT_EQ(page->m_contents.m_lines, 2);
    Frames(1);
    EXPECT_EQ(page->m_state, CPauseMail::kRead);
    Frames(1, Cancel());
    // The cancel is one frame and the state change takes the next two, after which GetState
    // reports 1.
    Frames(2);
    EXPECT_EQ(page->m_state, CPauseMail::kLeaveDirect);
    EXPECT_EQ(page->GetState(), 1);
}

TEST_F(MailPage, ADirectMailOutsideTheFileOpensNothing) {
    // The file has mails 0 and 1, so 7 is past its end and m_openMail stays at -1.
    OpenPage(7);
    Frames(2);
    EXPECT_EQ(page->m_openMail, -1);
    Frames(1);
    EXPECT_EQ(page->m_state, CPauseMail::kRead) << "straight to reading with nothing to show";
}

TEST_F(MailPage, TheInboxLeadsFromTheGroupsToAMailAndBack) {
    save->AddProtagonistValue(0, 0);
    save->AddProtagonistValue(1, 0);
    OpenPage(-1);
    Frames(3);
    ASSERT_EQ(page->m_state, CPauseMail::kGroups);
    EXPECT_EQ(page->m_select.GetGroupCount(), 1);
    Frames(1, Confirm());
    Frames(2);
    ASSERT_EQ(page->m_state, CPauseMail::kMails);
    EXPECT_EQ(page->m_select.MailCount(), 2);
    PauseInput down;
    down.pressed = kPadMenuDown;
    // The newest mail, 1, is on the first row, so one step down chooses mail 0.
    Frames(1, down);
    Frames(1, Confirm());
    Frames(1);
    EXPECT_EQ(page->m_openMail, 0) << "the second row holds the older mail";
    EXPECT_NE(save->FindProtagonistValue(0) & kMailLogRead, 0u);
    Frames(1, Cancel());
    Frames(2);
    EXPECT_EQ(page->m_state, CPauseMail::kEnterMails);
    // The page is still entering the mail list here; this idle frame lets it arrive, so that the
    // next cancel is taken by the list.
    Frames(1);
    Frames(1, Cancel());
    Frames(2);
    EXPECT_EQ(page->m_state, CPauseMail::kGroups);
    Frames(1, Cancel());
    Frames(1);
    EXPECT_EQ(page->m_state, CPauseMail::kLeave);
    EXPECT_EQ(page->m_finished, 1);
}

TEST_F(MailPage, WithTheStateFileTheMailsFlagIsSetByItsNameWhereTheTableRepeatsIt) {
    // The mail names flag (1, 0), "MAIL_READ"; the table holds that name first as flag (0, 1).
    zelk_test::ScenarioStateDesc d;
    // Flag (0, 1) and flag (1, 0) share one name. A lookup by name finds the earlier group first.
    d.groups.push_back({"MAIL", {"MAIL_START", "MAIL_READ"}});
    d.groups.push_back({"MAIL2", {"MAIL_READ", "MAIL_OTHER"}});
    std::vector<uint8_t> state = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(state.data(), uint32_t(state.size())), nullptr);
    ASSERT_TRUE(CScenarioState::IsReady());
    MailSpec named;
    named.flagGroup = 1;
    named.flagBit = 0;
    MailSpec outside = named;
    outside.flagBit = 5;  // past the group's flags: no name, nothing set
    image = MailFileWriter().Mail(named).Mail(outside).Build();
    OpenPage(0);
    Frames(2);
    EXPECT_EQ(page->m_openMail, 0);
    EXPECT_EQ(CScenarioState::TestFlag(0, 1, 1), 1) << "the flag the name finds";
    EXPECT_EQ(CScenarioState::TestFlag(1, 0, 1), 0);
    // The first page is gone before the second opens, but the flags stay set from the first run.
    page.reset();
    OpenPage(1);
    Frames(2);
    EXPECT_EQ(page->m_openMail, 1);
    // Of the four flags just (0, 1) is set, left by the first mail, so opening the second one
    // changed nothing.
    for (int32_t g = 0; g < 2; ++g)
        for (int32_t b = 0; b < 2; ++b) EXPECT_EQ(CScenarioState::TestFlag(g, b, 1), g == 0 && b == 1 ? 1 : 0) << g << b;
}

TEST(MailPicturePath, IsFormattedBoundedAndStaysInTheMailFolder) {
    struct Case {
        const char* name;
        uint32_t size;
        bool ok;
        const char* path;
    };
    // The folder takes 17 characters, "pic01" 5 and ".dds" 4, so the path is 26 long and needs 27
    // bytes with its NUL. Names holding a slash or backslash are refused, which keeps the path
    // inside the folder.
    const Case cases[] = {
        {"pic01", 64, true, "data/2d/cse/mail/pic01.dds"},
        {"", 64, false, ""},
        {nullptr, 64, false, ""},
        {"../../save/system", 64, false, ""},
        {"sub/pic", 64, false, ""},
        {"sub\\pic", 64, false, ""},
        {"pic01", 20, false, ""},  // does not fit
        {"pic01", 26, false, ""},  // no room left for the closing NUL
        {"pic01", 27, true, "data/2d/cse/mail/pic01.dds"},  // fits exactly
    };
    for (const Case& c : cases) {
        // The buffer starts with text, so an empty result shows that a refusal clears it. It is 64
        // bytes long in each case; c.size is just the limit the function is told.
        char out[64] = "junk";
        EXPECT_EQ(FormatMailPicturePath(out, c.size, c.name), c.ok) << (c.name ? c.name : "null");
        EXPECT_STREQ(out, c.path);
    }
}

}  // namespace
