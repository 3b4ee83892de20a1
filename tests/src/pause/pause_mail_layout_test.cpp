// The mail page over a small "pjs_pause_keitai" and the pause root's "pjs_pause": the list rows it places,
// the read and unread kinds of row, the picture signs, the cursors and the reader's signs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_mail.h"
#include "src/mission/mission_flags.h"
#include "src/pause/pause_mail.h"
#include "src/pause/pause_texts.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/support/cse_projects.h"
#include "tests/support/mail_file_writer.h"
#include "tests/support/pause_layouts.h"

namespace {
namespace mail_layout_test {

uint32_t Node(int32_t object, uint32_t n) { return uint32_t(object) << 16 | n; }

bool NodeHidden(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
}

class MailLayout : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        savedData = g_pSaveData;
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
        ProtagonistStandIn = 0;
        zelk_test::MailSpec plain;
        plain.subject = "Hello";
        zelk_test::MailSpec pictured;
        pictured.subject = "Look";
        pictured.picture = "pic01";
        pictured.lines = {"a", "b", "c"};
        image = zelk_test::MailFileWriter().Mail(plain).Mail(pictured).Build();
        PauseLayoutCreate();
        ASSERT_TRUE(zelk_test::CseProjects::Build(*GetPauseRootLayout()));
    }
    void TearDown() override {
        page.reset();
        manager.DestroyAll();
        PauseLayoutRelease();
        g_pSaveData = savedData;
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // Opens the inbox on the written file and runs its frames until it is ready and shows the groups.
    void OpenInbox() {
        page = std::make_unique<CPauseMail>();
        auto* file = new CFileMail("");
        ASSERT_TRUE(file->table.Parse(image.data(), uint32_t(image.size())));
        file->loaded = true;
        page->UseMailFile(file);
        page->Open();
        for (int i = 0; i < 50 && !page->IsReady(); ++i) {
            zelk_test::CseProjects::Pump();
            font.UpdatePages();
        }
        ASSERT_TRUE(page->IsReady()) << std::hex << page->m_loadBits;
        Frames(3);
        ASSERT_EQ(page->m_state, CPauseMail::kGroups);
    }
    void Frames(int n, const PauseInput& in = {}) {
        for (int i = 0; i < n; ++i) {
            page->RunFrame(in);
            zelk_test::CseProjects::Frames(1);
        }
    }
    CSEObj* Obj(int32_t n) { return page->Layout()->GetObj(n); }
    static PauseInput Confirm() {
        PauseInput in;
        in.confirm = true;
        return in;
    }

    CActionManager manager;
    zelk_test::CseProjects projects{zelk_test::PausePageProjects()};
    CFont font;
    CSaveData* savedData = nullptr;
    std::unique_ptr<CSaveData> save;
    std::vector<uint8_t> image;
    std::unique_ptr<CPauseMail> page;
};

TEST_F(MailLayout, TheGroupListShowsOneRowPerGroupAtItsAnchorAndTheCursorOnTheChosenRow) {
    save->AddProtagonistValue(0, 0);
    save->AddProtagonistValue(1, 0);
    ASSERT_NE(CreateAction(kPauseRootId, nullptr), nullptr);
    OpenInbox();
    CSEObj* unread = page->GroupRow(0, false);
    ASSERT_NE(unread, nullptr);
    EXPECT_FALSE(unread->IsHidden()) << "the group has unread mail";
    EXPECT_TRUE(page->GroupRow(0, true)->IsHidden());
    EXPECT_FLOAT_EQ(unread->m_x, zelk_test::PausePageNodeX(38));
    EXPECT_FLOAT_EQ(unread->m_y, zelk_test::PausePageNodeY(38));
    for (int i = 1; i < 8; ++i) {
        EXPECT_TRUE(page->GroupRow(i, false)->IsHidden()) << i;
        EXPECT_TRUE(page->GroupRow(i, true)->IsHidden()) << i;
    }
    EXPECT_TRUE(NodeHidden(Obj(0), Node(0, 33))) << "the mail-list header is not part of the group list";
    page->Draw();
    EXPECT_FLOAT_EQ(Obj(9)->m_x, zelk_test::PausePageNodeX(38));
    bool prompt = false;
    for (const CFont::PrintRecord& r : font.m_recent)
        prompt = prompt || std::strncmp(r.text, PauseText(PauseTextId::kMailChoose), 12) == 0;
    EXPECT_TRUE(prompt) << "the prompt on the root's object 2";
}

TEST_F(MailLayout, MailRowsTakeTheReadOrUnreadKindAndShowThePictureSignOnlyForAPicture) {
    save->AddProtagonistValue(0, kMailLogRead);
    save->AddProtagonistValue(1, 0);
    OpenInbox();
    Frames(1, Confirm());
    Frames(2);
    ASSERT_EQ(page->m_state, CPauseMail::kMails);
    // Newest first: row 0 the pictured mail 1 (unread), row 1 the plain mail 0 (read).
    CSEObj* first = page->MailRow(0, false);
    CSEObj* second = page->MailRow(1, true);
    EXPECT_FALSE(first->IsHidden());
    EXPECT_TRUE(page->MailRow(0, true)->IsHidden());
    EXPECT_FALSE(second->IsHidden());
    EXPECT_TRUE(page->MailRow(1, false)->IsHidden());
    EXPECT_FLOAT_EQ(second->m_y, zelk_test::PausePageNodeY(19));
    EXPECT_FALSE(NodeHidden(first, Node(5, 2))) << "picture sign";
    EXPECT_TRUE(NodeHidden(second, Node(6, 2)));
    EXPECT_TRUE(page->MailRow(2, false)->IsHidden());
    EXPECT_FALSE(NodeHidden(Obj(0), Node(0, 33)));
    PauseInput down;
    down.pressed = kPadMenuDown;
    Frames(1, down);
    page->Draw();
    EXPECT_FLOAT_EQ(Obj(1)->m_y, zelk_test::PausePageNodeY(19)) << "the cursor on the second row";
}

TEST_F(MailLayout, TheReaderShowsTheSignsOfTheVisibleHeaderLinesAndItsScrollFrames) {
    save->AddProtagonistValue(1, 0);
    OpenInbox();
    Frames(1, Confirm());
    Frames(2);
    Frames(1, Confirm());
    Frames(2);
    ASSERT_EQ(page->m_state, CPauseMail::kRead);
    ASSERT_EQ(page->m_openMail, 1);
    page->Draw();
    EXPECT_FALSE(Obj(3)->IsHidden());
    EXPECT_FLOAT_EQ(Obj(3)->m_x, zelk_test::PausePageNodeX(18));
    EXPECT_FALSE(Obj(4)->IsHidden());
    EXPECT_FLOAT_EQ(Obj(4)->m_x, zelk_test::PausePageNodeX(19));
    EXPECT_FALSE(NodeHidden(Obj(3), Node(3, 2))) << "the mail has a picture";
    PauseInput down;
    down.pressed = kPadMenuDown;
    Frames(1, down);
    page->Draw();
    EXPECT_TRUE(Obj(3)->IsHidden()) << "the subject scrolled away";
    EXPECT_FLOAT_EQ(Obj(4)->m_x, zelk_test::PausePageNodeX(18)) << "the sender sign moves up to the first sign node";
    const CSENodeRecord* frame = Obj(2)->FindNode(Node(2, 15));
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->frame, 1.0f);
}

}  // namespace mail_layout_test
}  // namespace
