#include "engine/system/shell_util.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/packed_string.h"
#include "platform/os/known_folder.h"
#include "platform/os/shell_stub.h"
#include "platform/window/control.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::TempDir;

class ShellUtil : public ::testing::Test {
protected:
    void SetUp() override { plat::os::shell_control().clear(); }
    void TearDown() override { plat::os::shell_control().clear(); }
};

// TMPDIR pointed at a test folder for the test's duration.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const std::string& dir) {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TempFolderOverride() {
        if (had_) setenv("TMPDIR", old_.c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    bool had_;
    std::string old_;
};

TEST_F(ShellUtil, PackedStringAssignReusesABlockThatIsLargeEnough) {
    vqd::packed_string s;
    vqd::packed_string_assign(&s, "a fairly long text of forty characters..");
    const void* block = vqd::packed_block(s.handle);
    EXPECT_EQ(vqd::packed_block_size(s.handle), 48u);  // (41 + 20) rounded down to 16
    vqd::packed_string_assign(&s, "short");
    EXPECT_EQ(vqd::packed_block(s.handle), block);
    EXPECT_STREQ(s.text(), "short");
    EXPECT_EQ(s.length(), 5u);
    vqd::packed_string_assign(&s, s.text() + 2);  // from its own block
    EXPECT_STREQ(s.text(), "ort");
    const std::string big(100, 'b');
    vqd::packed_string_assign(&s, big.c_str());
    EXPECT_EQ(s.length(), 100u);
    vqd::packed_string_assign(&s, s.text() + 50);  // fits: the tail moves to the front
    EXPECT_EQ(std::string(s.text()), std::string(50, 'b'));
    vqd::packed_string_assign(&s, "");
    EXPECT_EQ(s.handle, 0u);
    vqd::packed_string_assign(&s, nullptr);
    EXPECT_EQ(s.handle, 0u);
}

TEST_F(ShellUtil, TextLogDropsItsFrontWhenFullAndShowsTheRest) {
    plat::os::EditControl edit;
    vqd::text_log* log = vqd::text_log_create(&edit, 1024);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->discard, 256u);
    std::string first(1000, 'x');
    first[0] = 'F';
    log->append_raw(first.c_str());
    EXPECT_EQ(log->length, 1000u);
    EXPECT_EQ(edit.text, first);
    const std::string more(30, 'm');
    log->append_raw(more.c_str());
    EXPECT_EQ(log->length, 1000u - 256u + 30u);
    const std::string want = first.substr(256) + more;
    EXPECT_EQ(std::string(log->buffer), want);
    EXPECT_EQ(edit.text, want);  // the control is refilled, not appended to
    vqd::text_log_destroy(log);
}

TEST_F(ShellUtil, TextLogEndsLinesWithCrLfAndConvertsToShiftJis) {
    plat::os::EditControl edit;
    vqd::text_log* log = vqd::text_log_create(&edit, 256);
    log->append("a\nb");
    vqd::text_log_printf(log, "%d\n", 42);
    log->append("\xE3\x81\x82");  // one kana: 0x82 0xA0 in Shift-JIS
    EXPECT_EQ(edit.text, "a\r\nb42\r\n\x82\xA0");
    log->clear();
    EXPECT_EQ(edit.text, "");
    vqd::text_log_printf_raw(log, "%s|%s", "p", "q");
    EXPECT_EQ(edit.text, "p|q");
    vqd::text_log_destroy(log);
}

TEST_F(ShellUtil, TextLogCutsATextLargerThanItself) {
    plat::os::EditControl edit;
    vqd::text_log* log = vqd::text_log_create(&edit, 16);
    log->append_raw("0123456789");
    log->append_raw("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(std::string(log->buffer), "abcdefghijklmn");
    EXPECT_LT(log->length, log->capacity);
    EXPECT_EQ(edit.text, "abcdefghijklmn");
    vqd::text_log_destroy(log);
    vqd::text_log* empty = vqd::text_log_create(nullptr, 0);
    empty->append("ignored");
    EXPECT_EQ(empty->length, 0u);
    vqd::text_log_destroy(empty);
}

TEST_F(ShellUtil, TextLogTakesAppendsFromManyThreads) {
    plat::os::EditControl edit;
    vqd::text_log* log = vqd::text_log_create(&edit, 4096);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([log, t] {
            for (int i = 0; i < 400; ++i) {
                vqd::text_log_printf(log, "thread %d line %d\n", t, i);
                if (i % 50 == 0) log->clear();
            }
        });
    }
    for (auto& th : threads) th.join();
    log->flush();
    EXPECT_LT(log->length, log->capacity);
    EXPECT_EQ(std::strlen(log->buffer), log->length);
    EXPECT_EQ(edit.text, std::string(log->buffer));
    vqd::text_log_destroy(log);
}

TEST_F(ShellUtil, VersionNumberPacksFourPartsCutToEightBits) {
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    std::string file;
    ASSERT_TRUE(plat::os::module_file_name(libc, &file));
    char text[64] = "junk";
    EXPECT_EQ(vqd::module_get_version_string(libc, text, sizeof(text), nullptr), vqd::kShellFail);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(vqd::module_get_version_number(libc), 0u);

    plat::os::shell_control().set_module_version(file, "\\StringFileInfo\\041103a4\\FileVersion", "1.21.300.4");
    EXPECT_EQ(vqd::module_get_version_number(libc), 0x01152C04u);
    EXPECT_EQ(vqd::module_get_version_string(libc, text, 5, nullptr), 0u);
    EXPECT_STREQ(text, "1.21");
    plat::os::shell_control().set_module_version(file, "\\StringFileInfo\\041104b0\\FileVersion", "2.3");
    EXPECT_EQ(vqd::module_get_version_number(libc), 0x02030000u);
    plat::os::shell_control().set_module_version(file, "\\Custom", "value");
    EXPECT_EQ(vqd::module_get_version_string(libc, text, sizeof(text), "\\Custom"), 0u);
    EXPECT_STREQ(text, "value");
    EXPECT_EQ(vqd::module_get_version_string(nullptr, text, sizeof(text), nullptr), vqd::kShellFail);
    dlclose(libc);
}

TEST_F(ShellUtil, ModuleDirectoryIsTheProgramsFolder) {
    char dir[260];
    vqd::module_get_directory(dir, nullptr);
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    EXPECT_EQ(std::string(exe).substr(0, std::string(exe).rfind('/')), dir);
}

TEST_F(ShellUtil, FileTimesSelectedByWhich) {
    TempDir tmp;
    const std::string path = tmp.write("t", "x");
    const struct timespec times[2] = {{1000000000, 0}, {1600000000, 500000000}};  // access, write
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    uint64_t ft = 0;
    EXPECT_EQ(vqd::file_get_time(&ft, path.c_str(), 2), 0u);
    EXPECT_EQ(ft, (1600000000ull + 11644473600ull) * 10000000ull + 5000000ull);
    EXPECT_EQ(vqd::file_get_time(&ft, path.c_str(), 1), 0u);
    EXPECT_EQ(ft, (1000000000ull + 11644473600ull) * 10000000ull);

    vqd::system_time st{};
    EXPECT_EQ(vqd::file_get_system_time(&st, path.c_str(), 5), 0u);  // last write, UTC
    EXPECT_EQ(st.year, 2020);
    EXPECT_EQ(st.month, 9);
    EXPECT_EQ(st.day, 13);
    EXPECT_EQ(st.hour, 12);
    EXPECT_EQ(st.minute, 26);
    EXPECT_EQ(st.second, 40);
    EXPECT_EQ(st.milliseconds, 500);
    EXPECT_EQ(st.day_of_week, 0);
    // 0x80000001: last access, local time.
    EXPECT_EQ(vqd::file_get_system_time(&st, path.c_str(), 0x80000001), 0u);
    const time_t access = 1000000000;
    struct tm local;
    localtime_r(&access, &local);
    EXPECT_EQ(st.year, local.tm_year + 1900);
    EXPECT_EQ(st.hour, local.tm_hour);
    EXPECT_EQ(st.minute, local.tm_min);
    EXPECT_EQ(vqd::file_get_time(&ft, tmp.path().c_str(), 2), vqd::kShellFail);  // a directory
    EXPECT_EQ(vqd::file_get_time(&ft, tmp.file("missing").c_str(), 2), vqd::kShellFail);
}

TEST_F(ShellUtil, FileCrc32cOfKnownTexts) {
    TempDir tmp;
    EXPECT_EQ(vqd::file_crc32c(tmp.write("check", "123456789").c_str()), 0xE3069283u);
    EXPECT_EQ(vqd::file_crc32c(tmp.write("empty", "").c_str()), 0u);
    EXPECT_EQ(vqd::file_crc32c(tmp.write("zeros", std::string(32, '\0')).c_str()), 0x8A9136AAu);
    EXPECT_EQ(vqd::file_crc32c(tmp.file("missing").c_str()), 0u);
}

TEST_F(ShellUtil, FileAttributesOfFilesFoldersAndPatterns) {
    TempDir tmp;
    tmp.write("data.bin", "x");
    tmp.write(".hidden", "x");
    EXPECT_EQ(vqd::file_get_attributes(tmp.path().c_str()), vqd::kFileAttributeDirectory);
    EXPECT_EQ(vqd::file_get_attributes(tmp.file("data.bin").c_str()), vqd::kFileAttributeArchive);
    EXPECT_EQ(vqd::file_get_attributes(tmp.file("*.bin").c_str()), vqd::kFileAttributeArchive);
    EXPECT_EQ(vqd::file_get_attributes(tmp.file(".hidden").c_str()) & vqd::kFileAttributeHidden, vqd::kFileAttributeHidden);
    EXPECT_EQ(vqd::file_get_attributes(tmp.file("*.none").c_str()), 0u);
    EXPECT_EQ(vqd::file_get_attributes(tmp.file("missing").c_str()), 0u);
}

TEST_F(ShellUtil, TempFilesOfAPrefixAreCreatedAndDeleted) {
    TempDir tmp;
    TempFolderOverride folder(tmp.path());
    tmp.write("abc1.tmp", "");
    tmp.write("abcd.tmp", "");
    tmp.write("other.tmp", "");
    tmp.write("abc.txt", "");
    ASSERT_EQ(mkdir(tmp.file("abcx.tmp").c_str(), 0777), 0);
    char16_t name[260] = {};
    EXPECT_EQ(vqd::temp_file_create(name, u"abcdef"), 0u);
    const std::u16string made(name);
    const std::u16string folder16(tmp.path().begin(), tmp.path().end());
    EXPECT_EQ(made.substr(0, folder16.size() + 4), folder16 + u"/abc");
    EXPECT_EQ(made.substr(made.size() - 4), u".tmp");
    EXPECT_EQ(vqd::temp_files_delete(u"abc"), 3u);
    EXPECT_EQ(vqd::file_get_attributes(tmp.file("abcx.tmp").c_str()), vqd::kFileAttributeDirectory);
    EXPECT_NE(vqd::file_get_attributes(tmp.file("other.tmp").c_str()), 0u);
    EXPECT_NE(vqd::file_get_attributes(tmp.file("abc.txt").c_str()), 0u);
}

TEST_F(ShellUtil, ShellExecuteWaitsForTheProgramWhenAsked) {
    TempDir tmp;
    const std::string marker = tmp.file("done");
    const std::string params = "-c \"sleep 0.2; echo > '" + marker + "'\"";
    EXPECT_EQ(put::shell_execute("/bin/sh", params.c_str(), 1), 0u);
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
    EXPECT_EQ(put::shell_execute("/nonexistent/program", nullptr, 1), vqd::kShellFail);
    EXPECT_EQ(put::shell_execute("true", nullptr, 0), 0u);  // found on the search path, not waited for
}

TEST_F(ShellUtil, WindowsAreFoundByClassExactlyOrBySubstring) {
    int w[20];
    plat::os::shell_control().add_window(&w[0], "Notepad");
    plat::os::shell_control().add_window(&w[1], "NotepadPlus");
    plat::os::shell_control().add_window(&w[2], "Other");
    for (int i = 3; i < 20; ++i) plat::os::shell_control().add_window(&w[i], "MANYNOTES");
    vqd::shell_window_list list;
    vqd::shell_find_windows_by_class(&list, "notepad", 0);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.windows[0], &w[0]);
    vqd::shell_window_list_free(&list);
    vqd::shell_find_windows_by_class(&list, "note", 1);
    EXPECT_EQ(list.count, 19u);
    EXPECT_EQ(list.capacity, 24u);  // 8, then 16, then 24
    vqd::shell_window_list_free(&list);
}

TEST_F(ShellUtil, DroppedFilesArriveAsOneBlock) {
    int window;
    vqd::packed_string names[3];
    vqd::packed_string_assign(&names[0], "a");
    vqd::packed_string_assign(&names[2], "bc");  // names[1] is a null handle: an empty name
    EXPECT_FALSE(vqd::shell_drop_files(&window, names, 3));  // nobody takes drops
    plat::os::shell_control().accept_drops(&window);
    EXPECT_TRUE(vqd::shell_drop_files(&window, names, 3));
    const auto blocks = plat::os::shell_control().dropped_blocks();
    ASSERT_EQ(blocks.size(), 1u);
    const uint32_t header[5] = {20, 8, 8, 1, 0};
    const std::string want = std::string(reinterpret_cast<const char*>(header), 20) + std::string("a\0\0bc\0\0", 7);
    EXPECT_EQ(blocks[0], want);  // names + 1 each, + 21
    vqd::packed_string_assign(&names[0], nullptr);
    vqd::packed_string_assign(&names[2], nullptr);
}

TEST_F(ShellUtil, DialogsAreCancelledUnlessAnswered) {
    char out[260] = "unchanged";
    EXPECT_EQ(vqd::shell_open_file_dialog(out, nullptr, "Open", "/data", "Text|*.txt|All|*.*", "txt"), vqd::kShellFail);
    EXPECT_STREQ(out, "unchanged");
    plat::os::shell_control().answer_next_dialog("/data/a.txt");
    EXPECT_EQ(vqd::shell_save_file_dialog(out, nullptr, "Save", "/data", "Text|*.txt", "txt"), 0u);
    EXPECT_STREQ(out, "/data/a.txt");
    EXPECT_EQ(vqd::shell_browse_folder(out, nullptr, "Pick", nullptr), vqd::kShellFail);
    const auto calls = plat::os::shell_control().dialog_calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].filter, std::string("Text\0*.txt\0All\0*.*\0\0", 20));
    EXPECT_EQ(calls[0].flags, 0x1804u);
    EXPECT_EQ(calls[1].flags, 0x804u);
    EXPECT_EQ(calls[2].kind, plat::os::ShellDialogCall::kBrowseFolder);
}

// A folder dialog given an initial folder opens on it, and shows the chosen folder in its status line;
// without one it has no callback and is sent nothing.
TEST_F(ShellUtil, FolderDialogSelectsTheInitialFolderAndShowsTheSelection) {
    char out[260] = "";
    plat::os::shell_control().answer_next_dialog("/data/picked");
    EXPECT_EQ(vqd::shell_browse_folder(out, nullptr, "Pick", "/data/start"), 0u);
    EXPECT_STREQ(out, "/data/picked");
    const auto sent = plat::os::shell_control().dialog_messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, 1127u);  // select, by path
    EXPECT_EQ(sent[0].flag, 1u);
    EXPECT_EQ(sent[0].text, "/data/start");
    EXPECT_EQ(sent[1].message, 1124u);  // status text
    EXPECT_EQ(sent[1].text, "/data/picked");
    EXPECT_NE(sent[0].dialog, nullptr);
    EXPECT_EQ(sent[1].dialog, sent[0].dialog);

    // Cancelled: the initial folder was still selected, no selection was shown.
    EXPECT_EQ(vqd::shell_browse_folder(out, nullptr, "Pick", "/data/other"), vqd::kShellFail);
    ASSERT_EQ(plat::os::shell_control().dialog_messages().size(), 3u);
    EXPECT_EQ(plat::os::shell_control().dialog_messages()[2].text, "/data/other");

    plat::os::shell_control().answer_next_dialog("/data/picked");
    EXPECT_EQ(vqd::shell_browse_folder(out, nullptr, "Pick", nullptr), 0u);
    EXPECT_EQ(plat::os::shell_control().dialog_messages().size(), 3u);

    // An item without a file-system path shows nothing; other messages are ignored.
    EXPECT_EQ(vqd::shell_browse_folder_callback(sent[0].dialog, 2, nullptr, "/data/start"), 0);
    EXPECT_EQ(vqd::shell_browse_folder_callback(sent[0].dialog, 3, const_cast<char*>("/x"), "/data/start"), 0);
    EXPECT_EQ(plat::os::shell_control().dialog_messages().size(), 3u);
}

TEST_F(ShellUtil, LinksResolveOnlyWhenKnown) {
    char out[260];
    EXPECT_EQ(vqd::shell_resolve_link_path(out, nullptr, "/x/game.lnk"), vqd::kShellFail);
    EXPECT_STREQ(out, "/x/game.lnk");
    vqd::packed_string target;
    vqd::shell_resolve_link(&target, nullptr, "/x/game.lnk");
    EXPECT_EQ(target.handle, 0u);
    plat::os::shell_control().set_link_target("/x/game.lnk", "/opt/game/run");
    EXPECT_EQ(vqd::shell_resolve_link_path(out, nullptr, "/x/game.lnk"), 0u);
    EXPECT_STREQ(out, "/opt/game/run");
    vqd::shell_resolve_link(&target, nullptr, "/x/game.lnk");
    EXPECT_STREQ(target.text(), "/opt/game/run");
    vqd::packed_string_assign(&target, nullptr);
}

TEST_F(ShellUtil, FoldersComeFromTheKnownFoldersAndTheCurrentDirectory) {
    TempDir tmp;
    plat::os::set_known_folder_root(tmp.path());
    char path[260];
    EXPECT_TRUE(vqd::shell_get_appdata_path(path, nullptr, 1));
    EXPECT_EQ(std::string(path), plat::os::known_folder_path(plat::os::KnownFolder::LocalAppData));
    vqd::packed_string dir;
    vqd::shell_get_appdata_dir(&dir, nullptr, 0);
    EXPECT_STREQ(dir.text(), path);
    plat::os::set_known_folder_root("");
    char cwd[260];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    vqd::shell_get_current_dir(&dir);
    EXPECT_STREQ(dir.text(), cwd);
    vqd::packed_string_assign(&dir, nullptr);
}

TEST_F(ShellUtil, ProcessorSignatureAndFixedConversions) {
    uint32_t signature = 0, features = 0;
    EXPECT_EQ(vqd::cpu_get_signature(&signature, &features), signature);
    EXPECT_NE(signature, 0u);
    char out[16];
    EXPECT_GT(vqd::utf8_to_sjis_4096(out, "\xE3\x81\x82"), 0);
    EXPECT_STREQ(out, "\x82\xA0");
}

// The window helpers size and redraw the program's windows.
TEST_F(ShellUtil, ClientSizeTakesTheBarAndKeepsANegativeSide) {
    namespace pw = plat::window;
    pw::control().reset();
    pw::WindowClass cls;
    cls.proc = pw::default_window_proc;
    cls.class_name = "SHELL_UTIL_SIZE_TEST";
    ASSERT_NE(pw::register_class(cls), 0);
    const auto menu = reinterpret_cast<pw::Menu>(uintptr_t(0x51));
    pw::Window w = pw::create_window(0, "SHELL_UTIL_SIZE_TEST", "w", pw::kWsOverlappedWindow, 5, 7, 300, 200, nullptr,
                                     menu, nullptr, nullptr);
    pw::Window bar = pw::create_window(0, "SHELL_UTIL_SIZE_TEST", "bar", pw::kWsPopup, 0, 0, 100, 30, nullptr,
                                       nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(bar, nullptr);
    auto client = [](pw::Window window) {
        pw::Rect r;
        pw::get_client_rect(window, &r);
        return std::make_pair(r.right - r.left, r.bottom - r.top);
    };
    EXPECT_EQ(vqd::window_set_client_size(w, 640, 480, nullptr), 0u);
    EXPECT_EQ(client(w), std::make_pair(640, 480));
    pw::Rect placed;
    pw::get_window_rect(w, &placed);
    EXPECT_EQ(placed.left, 5);  // sized, not moved
    EXPECT_EQ(placed.top, 7);
    vqd::window_set_client_size(w, -1, 300, nullptr);
    EXPECT_EQ(client(w), std::make_pair(640, 300));
    vqd::window_set_client_size(w, 320, -1, bar);  // the bar's height is added
    EXPECT_EQ(client(w), std::make_pair(320, 330));
    EXPECT_TRUE(vqd::window_redraw(w));
    pw::destroy_window(bar);
    pw::destroy_window(w);
    EXPECT_FALSE(vqd::window_redraw(w));
    EXPECT_EQ(vqd::window_set_client_size(w, 10, 10, nullptr), 0u);
    pw::unregister_class("SHELL_UTIL_SIZE_TEST", nullptr);
    pw::control().reset();
}

}  // namespace
