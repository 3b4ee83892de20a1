#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/import_table.h"
#include "platform/os/known_folder.h"
#include "platform/os/message_box.h"
#include "platform/os/registry.h"
#include "src/app/dev_util.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DevUtil, Base64StandardAlphabetWithPadding) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Two bytes such as "fo" fill 16 bits, which take three characters and one "=". The last case
    // covers bytes above 0x7F and the end of the alphabet: FF FE splits into 63, 63 and 56, giving
    // "//4=".
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
                          {"\xff\xfe", "//4="}};
    for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.in, std::strlen(c.in)), c.out) << c.in;
}

// The input literal is split before "b" because a hex escape swallows every hex digit after it;
// joined, \x41b would be read as a single character.
TEST(DevUtil, ShiftJisBecomesSevenBitIso2022Jp) {
    // "a" + HIRAGANA A (82 A0) + KATAKANA A (83 41) + "b" + a one-byte katakana.
    const std::string out = SjisToIso2022Jp("a\x82\xa0\x83\x41" "b\xb1");
    // One escape switches to the two-byte set for both kana (82 A0 becomes 24 22, 83 41 becomes 25
    // 22) and one switches back before "b". The one-byte katakana B1 comes out as "?".
    EXPECT_EQ(out, "a\x1B$B\x24\x22\x25\x22\x1B(Bb?");
    // The cast matters where char is signed: a byte such as 0xB1 would be negative there and pass
    // the comparison.
    for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(DevUtil, ReportMailDoublesLeadingDotsAndEndsWithADot) {
    const std::string mail =
        BuildCrashReportMail("dumps/1", "line one\n.hidden\n.\nlast", {"a@x", "b@x"}, "subj", "me@x", "/bin/game");
    EXPECT_NE(mail.find("X-Mailer: VOSK-Mailer\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Subject: =?shift_jis?B?c3Viag==?=\r\n"), std::string::npos);
    // The empty line straight after the recipients ends the headers; what follows is body.
    EXPECT_NE(mail.find("To: a@x, b@x\r\n\r\n"), std::string::npos);
    EXPECT_NE(mail.find("file:///dumps/1/view.bat\r\n"), std::string::npos);
    // Bare line feeds become CRLF, and a line that starts with a dot gains another, so "." in the
    // report turns into ".." and can't end the mail early.
    EXPECT_NE(mail.find("\r\n..hidden\r\n..\r\nlast\r\n"), std::string::npos);
    EXPECT_NE(mail.find("\r\n     ExeFile:/bin/game\r\n.\r\n"), std::string::npos);
    // find() gives the first match, so a match exactly five bytes from the end, the length of the
    // pattern, proves there is no earlier one.
    EXPECT_EQ(mail.find("\r\n.\r\n"), mail.size() - 5);  // the only bare dot line is the end
}

// A one-connection mail server that answers every line and records the dialogue.
class FakeMailServer {
public:
    explicit FakeMailServer(const char* rcptAnswer) : rcptAnswer_(rcptAnswer) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        // The port stays zero from the initialiser, so bind() takes a free one and getsockname()
        // reads it back. Listening starts before the thread does, so a client may connect as soon
        // as the constructor returns.
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(listen_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeMailServer() {
        // The join waits until the one connection has been accepted and has ended, so a test that
        // creates the server must also make a client connect.
        thread_.join();
        close(listen_);
    }
    uint16_t port() const { return port_; }
    // Received lines in order, each with its CRLF replaced by a single "\n"; filled by the server
    // thread.
    std::string dialogue;

private:
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test process.
    void Answer(int fd, const std::string& text) { send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
    void Serve() {
        const int fd = accept(listen_, nullptr, nullptr);
        if (fd < 0) return;
        Answer(fd, "220 ready\r\n");
        std::string buffer;
        bool data = false;
        char chunk[512];
        for (;;) {
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<size_t>(n));
            size_t nl;
            // TCP keeps no line boundaries, so one read may hold several lines or part of one.
            // From "HELO a\r\nMA" the loop takes "HELO a" and leaves "MA" for the next read to
            // complete.
            while ((nl = buffer.find("\r\n")) != std::string::npos) {
                const std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 2);
                // Recorded before the answer goes out, so the line is already in the dialogue when
                // the client reads the reply to it.
                dialogue += line + "\n";
                // Between DATA and the lone dot the lines are mail text and get no answer; even a
                // text line reading "QUIT" is only recorded.
                if (data) {
                    if (line == ".") {
                        data = false;
                        Answer(fd, "250 queued\r\n");
                    }
                } else if (line == "DATA") {
                    data = true;
                    Answer(fd, "354 go on\r\n");
                } else if (line.rfind("RCPT", 0) == 0) {
                    Answer(fd, rcptAnswer_);
                } else if (line == "QUIT") {
                    Answer(fd, "221 bye\r\n");
                    close(fd);
                    return;
                } else {
                    Answer(fd, "250 ok\r\n");
                }
            }
        }
        close(fd);
    }
    // Only the pointer is kept, so the text must outlive the server; the tests pass string
    // literals.
    const char* rcptAnswer_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

class CrashMail : public ::testing::Test {
protected:
    void SetUp() override { plat::os::message_box_control().clear(); }
    void TearDown() override {
        // Default settings turn the mail off again, so no later test sends to a port whose server
        // has gone.
        SetCrashMailSettings(CrashMailSettings{});
        plat::os::message_box_control().clear();
    }
};

TEST_F(CrashMail, OffByDefault) {
    const char* to[] = {"dev@example"};
    EXPECT_EQ(SendCrashReportMail(nullptr, "text", to, 1, "s"), 0);
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
}

TEST_F(CrashMail, SendsTheDialogueToTheConfiguredHost) {
    FakeMailServer server("250 ok\r\n");
    // The server has to exist first, because its port is known only after construction. The call
    // below passes no recipients, so the address in the dialogue comes from these settings.
    SetCrashMailSettings(CrashMailSettings{"127.0.0.1:" + std::to_string(server.port()), "studio.example", {"qa@x"}});
    EXPECT_EQ(SendCrashReportMail(nullptr, "boom", nullptr, 0, "crash"), 1);
    const std::string& d = server.dialogue;
    // rfind() with position 0 can match only at the start, which makes this a "begins with" test.
    EXPECT_EQ(d.rfind("HELO ", 0), 0u);
    EXPECT_NE(d.find("@studio.example>\n"), std::string::npos);
    EXPECT_NE(d.find("RCPT TO: <qa@x>\nDATA\n"), std::string::npos);
    EXPECT_NE(d.find("\nboom\n"), std::string::npos);
    EXPECT_NE(d.find("\n.\nQUIT\n"), std::string::npos);
}

TEST_F(CrashMail, RefusedRecipientIsAFailure) {
    FakeMailServer server("550 no such user\r\n");
    SetCrashMailSettings(CrashMailSettings{"127.0.0.1:" + std::to_string(server.port()), "d", {}});
    const char* to[] = {"nobody@x"};
    EXPECT_EQ(SendCrashReportMail(nullptr, "boom", to, 1, "crash"), 0);
    // Unlike the case where mail is off, a failed send also shows one message box.
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 1u);
}

TEST(ArchiveTool, RunsWithAnArgumentVectorAndReturnsTheExitStatus) {
    zelk_test::TempDir temp;
    const std::string out = temp.file("args.txt");
    // The script writes its first two arguments to the output file, separated by "|", and exits
    // with 3, so both the arguments and the status can be checked.
    const std::string script =
        temp.write("tool.sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" > '" + out + "'\nexit 3\n");
    chmod(script.c_str(), 0755);
    EXPECT_EQ(RunArchiveTool("a b; rm -rf x", "pack"), -1);  // no tool configured
    SetArchiveToolPath(script);
    EXPECT_EQ(RunArchiveTool("a b; echo $HOME", "pack"), 3);
    // The semicolon and $HOME arrive untouched as one argument, which shows that no shell
    // interpreted them. The archive name has gained ".zip".
    EXPECT_EQ(temp.read("args.txt"), "a b; echo $HOME|pack.zip\n");
    SetArchiveToolPath("");
}

// With SIGCHLD ignored the child is reaped by the system and the wait can only fail: the launcher
// reports -1 instead of waiting for ever.
TEST(ArchiveTool, AChildReapedElsewhereIsAFailureNotAHang) {
    zelk_test::TempDir temp;
    const std::string script = temp.write("tool.sh", "#!/bin/sh\nexit 0\n");
    chmod(script.c_str(), 0755);
    SetArchiveToolPath(script);
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGCHLD, &ignore, &old);
    // Shared with the thread, because a launcher that hangs would outlive this test and must still
    // find a valid promise.
    auto done = std::make_shared<std::promise<int32_t>>();
    std::future<int32_t> result = done->get_future();
    // Detached rather than joined, so a hang shows up as a failure after ten seconds instead of
    // blocking the whole run.
    std::thread([done] { done->set_value(RunArchiveTool("folder", "pack")); }).detach();
    const bool finished = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The signal action and the tool path are restored before the ASSERT, which leaves the
    // function when it fails.
    sigaction(SIGCHLD, &old, nullptr);
    SetArchiveToolPath("");
    ASSERT_TRUE(finished) << "the launcher is still waiting";
    EXPECT_EQ(result.get(), -1);
}

TEST(ChildWindowStyle, ReadsWithoutCreatingAndFallsBack) {
    zelk_test::TempDir temp;
    plat::os::set_known_folder_root(temp.path());
    EXPECT_EQ(ReadChildWindowExStyle(), kDefaultChildWindowExStyle);
    plat::os::RegKey key;
    // The read above returned the default, and the key still can't be opened, so reading did not
    // create it.
    EXPECT_NE(plat::os::reg_open_key(plat::os::RegRoot::LocalMachine, kChildWindowStyleKey, &key), plat::os::kRegOk);
    WriteChildWindowExStyle(0x1234);
    EXPECT_EQ(ReadChildWindowExStyle(), 0x1234u);
    plat::os::set_known_folder_root("");
}

TEST(TextEntry, CharactersByMode) {
    struct Case {
        const char* text;
        int32_t mode;
        bool ok;
    };
    // Mode 1 takes digits, mode 2 letters and digits, mode 3 also "-" and "_", and mode 0 accepts
    // the text with a space and "!". Empty text passes in mode 1.
    const Case cases[] = {{"0123", 1, true}, {"12a", 1, false}, {"abC9", 2, true}, {"ab-9", 2, false},
                          {"a-b_9", 3, true}, {"a b", 3, false}, {"any text!", 0, true}, {"", 1, true}};
    for (const Case& c : cases) EXPECT_EQ(IsTextEntryValid(c.text, c.mode), c.ok) << c.text << " " << c.mode;
}

}  // namespace

namespace {

TEST(BitmapFile, HeaderAndPaddedRows) {
    zelk_test::TempDir temp;
    // 3 x 2 pixels of 24 bits: rows of 9 bytes padded to 12.
    EXPECT_EQ(BitmapStride(3, 24), 12u);
    std::string pixels(24, '\x7f');
    BitmapPixels bmp{3, 2, 24, pixels.data(), pixels.size()};
    const std::string path = temp.file("shot.bmp");
    ASSERT_TRUE(WriteBitmapFile(bmp, path.c_str()));
    const std::string file = temp.read("shot.bmp");
    // The 54 bytes are the 14-byte file header and the 40-byte info header; the pixels add 2 rows
    // of 12.
    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    uint32_t size = 0, offset = 0, image = 0;
    // The file size, pixel offset and image size sit at bytes 2, 10 and 34, which are not
    // multiples of four, so they are copied out rather than read through a cast pointer.
    std::memcpy(&size, file.data() + 2, 4);
    std::memcpy(&offset, file.data() + 10, 4);
    std::memcpy(&image, file.data() + 34, 4);
    EXPECT_EQ(size, 78u);
    EXPECT_EQ(offset, 54u);
    EXPECT_EQ(image, 24u);
}

TEST(BitmapFile, RefusesPalettesAndShortPixels) {
    zelk_test::TempDir temp;
    std::string pixels(64, '\0');
    // 64 bytes are more than 4 x 4 pixels of 8 bits need, so it is the depth that is refused here,
    // not the length.
    EXPECT_FALSE(WriteBitmapFile(BitmapPixels{4, 4, 8, pixels.data(), pixels.size()}, temp.file("a.bmp").c_str()));
    // 4 x 4 pixels of 32 bits need 64 bytes; 63 is one short, and the next case has exactly
    // enough.
    EXPECT_FALSE(WriteBitmapFile(BitmapPixels{4, 4, 32, pixels.data(), 63}, temp.file("b.bmp").c_str()));
    EXPECT_TRUE(WriteBitmapFile(BitmapPixels{4, 4, 32, pixels.data(), 64}, temp.file("c.bmp").c_str()));
}

TEST(DevUtil, ExeFileIsAppended) {
    std::string text = "report";
    AppendExeFile(text);
    EXPECT_EQ(text.rfind("report ExeFile:/", 0), 0u);
}

// ---- message boxes with renamed buttons

struct ButtonLabels {
    std::vector<std::pair<int32_t, std::string>> set;
};
void RecordLabel(void* context, int32_t id, const char* text) {
    static_cast<ButtonLabels*>(context)->set.emplace_back(id, text);
}
// Globals, because the replacement message box is a plain function and the test can't hand it an
// object of its own.
ButtonLabels g_whileShown, g_otherTitle;
std::string g_shownCaption;

// The platform's box: activates the box window (titled with the caption) and an unrelated window.
int32_t ActivatingMessageBox(void*, const char*, const char* caption, uint32_t) {
    g_shownCaption = caption;
    OnWindowActivatedForRenamedButtons(ActivatedWindow{caption, &g_whileShown, RecordLabel});
    OnWindowActivatedForRenamedButtons(ActivatedWindow{"Other", &g_otherTitle, RecordLabel});
    return 4;
}

TEST(RenamedButtons, BoxButtonsAreRelabelledOnlyWhileTheBoxIsShown) {
    struct Case {
        int32_t (*show)(void*, const char*, const char*, uint32_t);
        size_t relabelled;
    };
    const Case cases[] = {{MessageBoxWithRenamedButtons, 3}, {MessageBoxWithRenamedButtons2, 2}};
    for (const Case& c : cases) {
        g_whileShown = {};
        g_otherTitle = {};
        // Installed again on each pass, since restore_imports() below takes it out before the
        // checks.
        plat::os::imports().MessageBoxA = ActivatingMessageBox;
        EXPECT_EQ(c.show(nullptr, "text", "Crash", plat::os::kMbAbortRetryIgnore), 4);
        plat::os::restore_imports();
        EXPECT_EQ(g_shownCaption, "Crash");
        // Must stop the test on a mismatch, because the loop below indexes the recorded labels up
        // to this count.
        ASSERT_EQ(g_whileShown.set.size(), c.relabelled);
        for (size_t i = 0; i < c.relabelled; ++i) {
            EXPECT_EQ(g_whileShown.set[i].first, kRenamedButtonIds[i]);
            EXPECT_EQ(g_whileShown.set[i].second, kRenamedButtonLabels[i]);
        }
        EXPECT_TRUE(g_otherTitle.set.empty());
        // The hook is gone once the box has returned.
        ButtonLabels after;
        // The title is the one that matched before, so an empty record means the relabelling has
        // ended, not that the title differs.
        OnWindowActivatedForRenamedButtons(ActivatedWindow{"Crash", &after, RecordLabel});
        EXPECT_TRUE(after.set.empty());
    }
}

// ---- the text-entry dialog

struct FakeDialog {
    std::string editText;
    int32_t selectedId = 0;
    std::string title;
    // -1 means still open; it differs from the button ids that end the dialog.
    intptr_t ended = -1;
};
TextEntryDialogOps OpsOf(FakeDialog* d) {
    TextEntryDialogOps ops{};
    // The lambdas capture nothing and reach the dialog through this pointer, so it must outlive
    // the returned calls.
    ops.context = d;
    ops.set_item_text = [](void* c, int32_t id, const char* text) {
        if (id == kTextEntryEditId) static_cast<FakeDialog*>(c)->editText = text;
    };
    ops.select_all = [](void* c, int32_t id) { static_cast<FakeDialog*>(c)->selectedId = id; };
    ops.set_title = [](void* c, const char* title) { static_cast<FakeDialog*>(c)->title = title; };
    ops.get_item_text = [](void* c, int32_t) { return static_cast<FakeDialog*>(c)->editText; };
    ops.end_dialog = [](void* c, intptr_t result) { static_cast<FakeDialog*>(c)->ended = result; };
    return ops;
}

TEST(TextEntryDialog, ShowsTheStoredTextSelectedAndItsTitle) {
    SetTextEntryDialog("abc", "Name", 2);
    FakeDialog d;
    EXPECT_TRUE(TextEntryDialogProc(OpsOf(&d), kDialogInitMessage, 0, 0));
    EXPECT_EQ(d.editText, "abc");
    EXPECT_EQ(d.selectedId, kTextEntryEditId);
    EXPECT_EQ(d.title, "Name");
    EXPECT_EQ(d.ended, -1);
}

TEST(TextEntryDialog, EndsOnlyWhenTheTextFitsTheMode) {
    struct Case {
        int32_t mode;
        const char* entered;
        int32_t button;
        bool ends;
    };
    // Both buttons check the text: Cancel with "A_9" in mode 2 leaves the dialog open just as OK
    // would.
    const Case cases[] = {{1, "0042", kDialogOk, true},      {1, "4x2", kDialogOk, false},
                          {2, "Ab9", kDialogCancel, true},   {2, "A_9", kDialogCancel, false},
                          {3, "a-b_c", kDialogOk, true},     {3, "a.b", kDialogOk, false}};
    for (const Case& c : cases) {
        plat::os::message_box_control().clear();
        // "before" differs from every entered text, so the checks can tell whether the stored text
        // was replaced.
        SetTextEntryDialog("before", "T", c.mode);
        FakeDialog d;
        d.editText = c.entered;
        EXPECT_TRUE(TextEntryDialogProc(OpsOf(&d), kDialogCommandMessage, static_cast<uintptr_t>(c.button), 0));
        const auto boxes = plat::os::message_box_control().calls();
        if (c.ends) {
            EXPECT_EQ(d.ended, c.button) << c.entered;
            EXPECT_TRUE(boxes.empty()) << c.entered;
            EXPECT_EQ(GetTextEntryDialogText(), c.entered);
        } else {
            EXPECT_EQ(d.ended, -1) << c.entered;
            ASSERT_EQ(boxes.size(), 1u) << c.entered;
            EXPECT_EQ(GetTextEntryDialogText(), "before");
        }
    }
    plat::os::message_box_control().clear();
    FakeDialog d;
    // A command carrying the edit field's own id is left unhandled and the dialog stays open.
    EXPECT_FALSE(TextEntryDialogProc(OpsOf(&d), kDialogCommandMessage, kTextEntryEditId, 0));  // not a button
    EXPECT_FALSE(TextEntryDialogProc(OpsOf(&d), 0x000F, 0, 0));
    EXPECT_EQ(d.ended, -1);
}

TEST(SaveErrors, NamedRowsAndTheLastRowForLargeIndexes) {
    struct Case {
        int32_t index;
        const char* name;
    };
    // Only the first three rows have names. The other indexes, -1 included, must give an empty
    // string and not null, since EXPECT_STREQ tells the two apart.
    const Case cases[] = {{0, "CONTENTS DIRECTORY OPEN"}, {1, "CONTENTS DIRECTORY READ"}, {2, "GAMEDATA FILE CREATE"},
                          {3, ""}, {8, ""}, {9, ""}, {-1, ""}};
    for (const Case& c : cases) EXPECT_STREQ(SaveErrorName(c.index), c.name) << c.index;
}

}  // namespace

