// The mail page over a small "pjs_pause_keitai" and the pause root's "pjs_pause": the list rows it places,
// the read and unread kinds of row, the picture signs, the cursors and the reader's signs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_device.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_mail.h"
#include "src/input_device_manager.h"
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

// Packs an object index into the high 16 bits and a node number into the low 16, the key that
// FindNode takes. Node(2, 15) is 2 << 16 | 15 = 0x2000F. The shift binds tighter than the or, so
// no inner brackets are needed; n has to stay below 65536 or it would change the object part.
uint32_t Node(int32_t object, uint32_t n) { return uint32_t(object) << 16 | n; }

// A null object or an unknown node reads as not hidden, so a true result proves that the node was
// found and carries the flag, while a false result does not prove that it exists.
bool NodeHidden(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
}

// Owns everything the page reaches through globals: the action manager, the font and a fresh save.
// SetUp installs them and TearDown takes them out again, so each test starts with an empty mail
// log.
class MailLayout : public ::testing::Test {
protected:
    // The pause layout has to be created before its projects can be built, because
    // GetPauseRootLayout is dereferenced here. The written file holds mail 0, plain, and mail 1,
    // with a picture and three body lines; neither names a group.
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
    // The page goes first, while the save, font and manager globals still point at live objects,
    // and the actions go before the pause layout is released. The save pointer gets its earlier
    // value back; the font and manager pointers become null.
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
        // The page is given this raw pointer through UseMailFile and the fixture does not delete
        // it. Setting loaded by hand stands for a finished read, since the table is parsed from
        // memory.
        auto* file = new CFileMail("");
        ASSERT_TRUE(file->table.Parse(image.data(), uint32_t(image.size())));
        file->loaded = true;
        page->UseMailFile(file);
        page->Open();
        // Loading takes several rounds of the layout projects and the font pages. The limit of 50
        // turns a load that does not finish into a failed assert showing the load bits in hex,
        // instead of an endless loop.
        for (int i = 0; i < 50 && !page->IsReady(); ++i) {
            zelk_test::CseProjects::Pump();
            font.UpdatePages();
        }
        ASSERT_TRUE(page->IsReady()) << std::hex << page->m_loadBits;
        // Being ready is not yet being in the group list: the page's state machine needs these
        // idle frames to get to kGroups.
        Frames(3);
        ASSERT_EQ(page->m_state, CPauseMail::kGroups);
    }
    // Gives the same input to each of the n frames, so a key press is sent with n = 1 and followed
    // by idle frames; Frames(2, Confirm()) would confirm twice.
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
    // Parsed by OpenInbox, so a test or derived fixture that wants other mails replaces it before
    // that call.
    std::vector<uint8_t> image;
    std::unique_ptr<CPauseMail> page;
};

TEST_F(MailLayout, TheGroupListShowsOneRowPerGroupAtItsAnchorAndTheCursorOnTheChosenRow) {
    // Log flags of 0 leave both mails unread. Having no group name, they fall into one group,
    // which is why a single row is expected below.
    save->AddProtagonistValue(0, 0);
    save->AddProtagonistValue(1, 0);
    // The prompt is printed through the pause root, so the root action has to exist before the
    // page draws.
    ASSERT_NE(CreateAction(kPauseRootId, nullptr), nullptr);
    OpenInbox();
    // The second argument picks the kind of row: false is the unread one, true the read one. Both
    // exist for each row position and at most one of the two is shown.
    CSEObj* unread = page->GroupRow(0, false);
    ASSERT_NE(unread, nullptr);
    EXPECT_FALSE(unread->IsHidden()) << "the group has unread mail";
    EXPECT_TRUE(page->GroupRow(0, true)->IsHidden());
    EXPECT_FLOAT_EQ(unread->m_x, zelk_test::PausePageNodeX(38));
    EXPECT_FLOAT_EQ(unread->m_y, zelk_test::PausePageNodeY(38));
    // Rows 1 to 7 have no group behind them, so both kinds have to be hidden.
    for (int i = 1; i < 8; ++i) {
        EXPECT_TRUE(page->GroupRow(i, false)->IsHidden()) << i;
        EXPECT_TRUE(page->GroupRow(i, true)->IsHidden()) << i;
    }
    EXPECT_TRUE(NodeHidden(Obj(0), Node(0, 33))) << "the mail-list header is not part of the group list";
    // The cursor object and the printed prompt are looked at after a Draw, with the cursor
    // expected on node 38, the same anchor as row 0.
    page->Draw();
    EXPECT_FLOAT_EQ(Obj(9)->m_x, zelk_test::PausePageNodeX(38));
    bool prompt = false;
    // Searches all recent print records, since other text may be printed in the same draw;
    // comparing the first 12 bytes is enough to recognise the prompt.
    for (const CFont::PrintRecord& r : font.m_recent)
        prompt = prompt || std::strncmp(r.text, PauseText(PauseTextId::kMailChoose), 12) == 0;
    EXPECT_TRUE(prompt) << "the prompt on the root's object 2";
}

TEST_F(MailLayout, MailRowsTakeTheReadOrUnreadKindAndShowThePictureSignOnlyForAPicture) {
    // Mail 0 is logged as read and mail 1 as unread, so the two rows below need different kinds.
    save->AddProtagonistValue(0, kMailLogRead);
    save->AddProtagonistValue(1, 0);
    OpenInbox();
    // One frame carries the confirm and two idle frames let the page pass from the group list to
    // the mail list.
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
    // The high half of the node key differs with the kind of row: 5 for the unread row, 6 for the
    // read one. Node(6, 2) is 0x60002.
    EXPECT_FALSE(NodeHidden(first, Node(5, 2))) << "picture sign";
    EXPECT_TRUE(NodeHidden(second, Node(6, 2)));
    EXPECT_TRUE(page->MailRow(2, false)->IsHidden());
    // The same header node is hidden while the groups are shown, so entering the mail list has to
    // bring it back.
    EXPECT_FALSE(NodeHidden(Obj(0), Node(0, 33)));
    // A single frame with the key pressed moves the cursor from row 0 to row 1, whose anchor is
    // node 19.
    PauseInput down;
    down.pressed = kPadMenuDown;
    Frames(1, down);
    page->Draw();
    EXPECT_FLOAT_EQ(Obj(1)->m_y, zelk_test::PausePageNodeY(19)) << "the cursor on the second row";
}

TEST_F(MailLayout, TheMobileGlyphsGoWithThePageEvenWhileTheyStillLoadAndOnlyOnce) {
    // The mail notice ends before its page is ready: the page's glyph set was still loading.
    auto* notice = dynamic_cast<CActionMailDisplay*>(CreateAction(kMailDisplayActionId, nullptr));
    ASSERT_NE(notice, nullptr);
    // The mail number is set before the first frame, because that frame is where the notice makes
    // its mail page.
    notice->SetMailNumber(0);
    manager.RunFrame();
    ASSERT_NE(notice->m_mail, nullptr);
    ASSERT_EQ(font.GetAltKind(), kFontAltMobile);
    // Guards the point of the test: if the set had finished loading by now, the release during
    // loading would not be exercised.
    ASSERT_EQ(font.IsPageSetLoaded(1), 0) << "still loading";
    notice->DestroyNow();
    EXPECT_EQ(font.GetAltKind(), kFontAltNone) << "not left selected";
    // A page closed once holds no glyphs: going away later leaves the set another screen chose since.
    page = std::make_unique<CPauseMail>();
    page->Open();
    page->Close();
    EXPECT_EQ(font.GetAltKind(), kFontAltNone);
    // Another glyph set is selected between Close and the destructor. If the destructor released
    // the glyphs a second time, this choice would be lost and the last check would fail.
    font.LoadAltPages(kFontAltCabaret);
    page.reset();
    EXPECT_EQ(font.GetAltKind(), kFontAltCabaret);
}

TEST_F(MailLayout, TheReaderShowsTheSignsOfTheVisibleHeaderLinesAndItsScrollFrames) {
    // Just the pictured mail is logged, so the first confirm opens its group and the second opens
    // the mail on row 0. m_openMail holds its number in the file, 1, not its row.
    save->AddProtagonistValue(1, 0);
    OpenInbox();
    Frames(1, Confirm());
    Frames(2);
    Frames(1, Confirm());
    Frames(2);
    ASSERT_EQ(page->m_state, CPauseMail::kRead);
    ASSERT_EQ(page->m_openMail, 1);
    page->Draw();
    // Unscrolled, the subject sign stands on node 18 and the sender sign on node 19.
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
    // After one line of scrolling the scroll node of object 2 has to stand on frame 1.
    const CSENodeRecord* frame = Obj(2)->FindNode(Node(2, 15));
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->frame, 1.0f);
}

// The inbox driven by the mouse alone through the page's own frame: the pointer over a row takes the cursor,
// a click over it is injected as the next frame's cross (confirm here), the second button as circle
// (cancel). Each frame's pad step adds what the previous frame injected, as the pad update does.
class MailLayoutMouse : public MailLayout {
protected:
    // Replaces the base image with three mails: 0 and 1 without a group and 2 in "club", giving
    // two group rows. The base SetUp runs first because this one builds on its globals.
    void SetUp() override {
        MailLayout::SetUp();
        zelk_test::MailSpec club;
        club.subject = "Club news";
        club.groupName = "club";
        image = zelk_test::MailFileWriter().Mail(zelk_test::MailSpec{}).Mail(zelk_test::MailSpec{}).Mail(club).Build();
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        // Points the library's device table at the fixture's own pads, so that Mouse can write
        // button states directly.
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The pointer is not kept: the manager is reached, and deleted in TearDown, through
        // g_pInputDeviceManager.
        new CActInputDeviceManager();
        savedMouse = g_pInputMouse.exchange(&mouse);
        savedStatus = g_pInputDeviceStatus;
        g_pInputDeviceStatus = &status;
        savedConfirm = ConfirmButtonIndex;
        savedCancel = CancelButtonIndex;
        ConfirmButtonIndex = 0;  // cross confirms, as the click command assumes
        CancelButtonIndex = 1;
    }
    // The page is destroyed while the mouse and status globals still point at members of this
    // fixture. The base TearDown comes last, and its own page reset then finds nothing to do.
    void TearDown() override {
        page.reset();
        ConfirmButtonIndex = savedConfirm;
        CancelButtonIndex = savedCancel;
        g_pInputDeviceStatus = savedStatus;
        g_pInputMouse.store(savedMouse);
        delete g_pInputDeviceManager;
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the context can be null
        // here.
        if (context != nullptr) {
            context->input_device_table = nullptr;
            context->input_device_count = 0;
        }
        MailLayout::TearDown();
    }
    // One frame with the pointer at (x, y), the given mouse button clicked (-1 none), pad buttons newly
    // pressed and the wheel turned down (1) or up (-1).
    void Mouse(int32_t x, int32_t y, int32_t click = -1, uint32_t padButtons = 0, int32_t wheel = 0) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        if (click >= 0) mouse.m_clicks[click] = 1;
        mouse.m_wheelDown = wheel > 0 ? 1.0f : 0.0f;
        mouse.m_wheelUp = wheel < 0 ? 1.0f : 0.0f;
        // -1 means that nothing was injected; other values are a button mask. It is taken and
        // cleared before the page runs, so a click injected in one frame reaches the pad in
        // exactly the next one.
        const uint32_t injected = status.m_injectedButtons != -1 ? uint32_t(status.m_injectedButtons) : 0u;
        status.m_injectedButtons = -1;
        pads[0].held = injected | padButtons;
        // A button counts as pressed on the frame it goes down: held 1 with previous 0 gives 1,
        // while held 1 with previous 1 gives 0.
        pads[0].pressed = pads[0].held & ~pads[0].previous;
        g_pInputDeviceManager->PreUpdate();
        // The page update has to sit between PreUpdate and PostUpdate of the device manager to see
        // this frame's input.
        page->Update();
        g_pInputDeviceManager->PostUpdate();
        zelk_test::CseProjects::Frames(1);
        // Remembers the buttons for the next edge test, then clears the clicks and the wheel so
        // that each lasts one frame.
        pads[0].previous = pads[0].held;
        pads[0].held = pads[0].pressed = 0;
        mouse.m_clicks[0] = mouse.m_clicks[1] = 0;
        mouse.m_wheelDown = mouse.m_wheelUp = 0.0f;
    }
    // Frames with the pointer resting at (x, y) until the page is in the state (at most 6).
    bool MouseUntil(int32_t x, int32_t y, int32_t state) {
        // The state is tested before each frame, so no frame runs if it is already reached.
        // Otherwise the first one delivers the button that the preceding click injected.
        for (int i = 0; i < 6 && page->m_state != state; ++i) Mouse(x, y);
        return page->m_state == state;
    }
    // The horizontal middle of a row: left edge 385 plus half of its width of 500, which is 635.
    static constexpr int32_t kLeft = 385 + 250;
    // A y near the middle of a group row: row 0 gives 209 and row 1 gives 245. The step of 36 is
    // the height of 35 plus the gap of 1.
    static int32_t GroupRowY(int32_t row) { return 192 + row * 36 + 17; }
    // The step of 68 is the height of 65 plus the gap of 3, so row 1 gives 292.
    static int32_t MailRowY(int32_t row) { return 192 + row * 68 + 32; }

    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    InputMouse mouse;
    InputMouse* savedMouse = nullptr;
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = nullptr;
    int32_t savedConfirm = 1, savedCancel = 0;
};

TEST_F(MailLayoutMouse, ClicksOpenAGroupAndAMailAndTheSecondButtonLeavesEachListInTurn) {
    for (uint32_t mail : {0u, 1u, 2u}) save->AddProtagonistValue(mail, 0);
    OpenInbox();
    ASSERT_EQ(page->m_select.GetGroupCount(), 2);
    // Group rows: 500 x 35 from (385, 192), one pixel apart.
    Mouse(kLeft, GroupRowY(1));
    EXPECT_EQ(page->m_select.m_groupRow, 1);
    // GroupRowY(1) + 18 is 263, while row 1 covers 228 to 262. The cursor therefore keeps its last
    // row.
    Mouse(kLeft, GroupRowY(1) + 18);  // the pixel between the rows holds no row
    EXPECT_EQ(page->m_select.m_groupRow, 1);
    Mouse(100, GroupRowY(0), 0);
    EXPECT_EQ(status.m_injectedButtons, -1) << "a click beside the rows chooses nothing";
    // Button index 0 gives the mask 1 << 0 = 1. The page itself has not confirmed yet; the next
    // frame reads the mask as a pad press.
    Mouse(kLeft, GroupRowY(0), 0);
    EXPECT_EQ(page->m_select.m_groupRow, 0);
    EXPECT_EQ(status.m_injectedButtons, 1) << "a click on a row is the confirm command";
    ASSERT_TRUE(MouseUntil(kLeft, GroupRowY(0), CPauseMail::kMails));
    ASSERT_EQ(page->m_select.MailCount(), 2);
    // Mail rows: 500 x 65 from (385, 192), three pixels apart.
    Mouse(kLeft, MailRowY(1));
    EXPECT_EQ(page->m_select.m_mailRow, 1);
    Mouse(kLeft, MailRowY(1), 0);
    ASSERT_TRUE(MouseUntil(kLeft, MailRowY(1), CPauseMail::kRead));
    EXPECT_EQ(page->m_openMail, 0) << "the second row holds the older mail";
    Mouse(kLeft, MailRowY(1), 1);
    ASSERT_TRUE(MouseUntil(kLeft, MailRowY(1), CPauseMail::kMails)) << "the second button closes the mail";
    Mouse(kLeft, MailRowY(1), 1);
    ASSERT_TRUE(MouseUntil(kLeft, MailRowY(1), CPauseMail::kGroups)) << "and leaves the mail list";
    Mouse(kLeft, GroupRowY(0), 1);
    ASSERT_TRUE(MouseUntil(kLeft, GroupRowY(0), CPauseMail::kLeave)) << "and the inbox";
    EXPECT_EQ(page->m_finished, 1);
}

TEST_F(MailLayoutMouse, AWheelTurnOnTheFrameOfACancelScrollsTheMailAndStillClosesIt) {
    zelk_test::MailSpec longMail;
    // Thirty lines are more than the reader shows at once, so there is room to scroll.
    for (int i = 0; i < 30; ++i) longMail.lines.push_back("line");
    image = zelk_test::MailFileWriter().Mail(longMail).Build();
    save->AddProtagonistValue(0, 0);
    OpenInbox();
    Mouse(kLeft, GroupRowY(0), 0);
    // The pointer may already rest at the mail row's y of 224, since that also lies inside group
    // row 0, which covers 192 to 226.
    ASSERT_TRUE(MouseUntil(kLeft, MailRowY(0), CPauseMail::kMails));
    Mouse(kLeft, MailRowY(0), 0);
    ASSERT_TRUE(MouseUntil(kLeft, MailRowY(0), CPauseMail::kRead));
    Mouse(kLeft, MailRowY(0), -1, 0, 1);
    ASSERT_EQ(page->m_contents.m_scroll, 1) << "the wheel turned down scrolls on by a line";
    // Cancel and wheel arrive in one frame. The check reads m_nextState because the change is
    // requested in this frame and m_state follows later.
    Mouse(kLeft, MailRowY(0), -1, 1u << CancelButtonIndex, -1);
    EXPECT_EQ(page->m_contents.m_scroll, 0) << "the wheel turned up scrolls back";
    EXPECT_EQ(page->m_nextState, CPauseMail::kCloseMail) << "and the cancel of the same frame is not lost";
}

}  // namespace mail_layout_test
}  // namespace
