/*
 * Gathers developer and error-reporting helpers: a crash report sent by SMTP, an external archive
 * tool, a registry value, a bitmap writer, message boxes with renamed buttons, a one-line text
 * dialog and save-error names. For a report, SendCrashReportMail connects, walks through the SMTP
 * exchange and sends the text that BuildCrashReportMail encodes. The mail settings, the tool path
 * and the dialog's text are plain file-level state without locks, set through their setters before
 * use. The button-renaming state is kept per thread and is in force just while a box is open.
 */
#include "src/app/dev_util.h"

#include <netdb.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/os/import_table.h"
#include "platform/os/message_box.h"
#include "platform/os/registry.h"
#include "platform/window/window.h"

// The environment of this process, which posix_spawn hands on to the archive tool.
extern char** environ;

namespace {

CrashMailSettings s_mailSettings;
std::string s_archiveToolPath;

constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kReportFirstLine = "A crash report follows.";
constexpr const char* kMailErrorCaption = "Mail";

void MailError(const char* text) { plat::os::imports().MessageBoxA(nullptr, text, kMailErrorCaption, plat::os::kMbOk); }

// The gap from 0xA0 to 0xDF is left out because Shift-JIS keeps its single-byte katakana there.
bool IsSjisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// One connection's line reader and writer.
class SmtpConnection {
public:
    // Takes over the descriptor: the destructor closes it, so the caller must not.
    explicit SmtpConnection(int fd) : fd_(fd) {}
    ~SmtpConnection() {
        if (fd_ >= 0) close(fd_);
    }
    bool Send(const std::string& text) {
        size_t sent = 0;
        while (sent < text.size()) {
            // send may accept just a part of the text, hence the loop. MSG_NOSIGNAL makes a
            // connection closed by the server an error result here instead of a SIGPIPE that would
            // end the process.
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads one reply (continuation lines "NNN-" included); false when the connection ends first or the
    // server refuses (4xx or 5xx).
    bool Reply() {
        for (;;) {
            std::string line;
            if (!ReadLine(&line)) return false;
            // In a reply of "250-first" and "250 last" the first line is skipped and the second
            // one decides.
            if (line.size() >= 4 && line[3] == '-') continue;
            return !line.empty() && line[0] != '4' && line[0] != '5';
        }
    }
    bool Command(const std::string& text) { return Send(text + "\r\n") && Reply(); }

private:
    bool ReadLine(std::string* out) {
        for (;;) {
            // The buffer is searched before the socket is read: one recv can bring several lines
            // or half of one, and whatever follows the newline must wait for the next call.
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                *out = buffer_.substr(0, nl);
                if (!out->empty() && out->back() == '\r') out->pop_back();
                buffer_.erase(0, nl + 1);
                return true;
            }
            char chunk[512];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    int fd_;
    std::string buffer_;
};

// Returns a connected socket that the caller owns, or -1 after telling the user why. "relay:2525"
// splits at its last colon into host and port; without a colon the port comes from the system's
// service list, then from the default.
int ConnectTo(const std::string& hostSetting) {
    std::string host = hostSetting;
    std::string port;
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    } else if (servent* service = getservbyname("mail", "tcp")) {
        // s_port is in network byte order, so it is converted before it becomes text.
        port = std::to_string(ntohs(static_cast<uint16_t>(service->s_port)));
    } else {
        MailError("The mail service port is unknown: the default port 25 is used.");
        port = std::to_string(kDefaultMailPort);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        MailError("The mail host cannot be found.");
        return -1;
    }
    int fd = -1;
    bool socketMade = false;
    // Tries the resolved addresses in turn and stops at the first that connects; a failed one is
    // closed and fd goes back to -1 so that the loop continues.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        socketMade = true;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    // Released after the loop, since the loop walks through this list.
    freeaddrinfo(found);
    if (fd < 0) MailError(socketMade ? "The mail host cannot be reached." : "No socket can be made.");
    return fd;
}

std::string ThisHostName() {
    char name[256] = {};
    // One byte is held back because a truncated host name may come without its zero; the
    // zero-filled array supplies it.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

std::string ExecutablePath() {
    char path[4096] = {};
    // readlink writes no terminating zero, so the string is built from the returned length. An
    // empty string stands for failure.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

void SetCrashMailSettings(const CrashMailSettings& settings) { s_mailSettings = settings; }
const CrashMailSettings& GetCrashMailSettings() { return s_mailSettings; }

std::string Base64Encode(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    // Each group of three bytes becomes four characters, with "=" in place of those that missing
    // bytes would fill. The bytes 0x41 0x42 give v = 0x414200, the indices 16, 20 and 8, and so
    // "QUI=".
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t b0 = p[i];
        const uint32_t b1 = i + 1 < size ? p[i + 1] : 0;
        const uint32_t b2 = i + 2 < size ? p[i + 2] : 0;
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < size ? kBase64[v & 63] : '=';
    }
    return out;
}

// Recodes Shift-JIS text as 7-bit ISO-2022-JP, writing an escape sequence just where the character
// set changes. A lead byte at the very end of the input has no partner and becomes "?", as do
// other single bytes from 0x80 up.
std::string SjisToIso2022Jp(const std::string& sjis) {
    std::string out;
    bool kanji = false;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const auto c = static_cast<uint8_t>(sjis[i]);
        if (IsSjisLead(c) && i + 1 < sjis.size()) {
            auto c1 = static_cast<uint32_t>(c);
            auto c2 = static_cast<uint32_t>(static_cast<uint8_t>(sjis[++i]));
            // Shift-JIS row and cell back to the JIS X 0208 pair.
            c1 -= c1 >= 0xE0 ? 0xB0 : 0x70;
            // One Shift-JIS lead byte covers two JIS rows, and the trail byte tells which. 82 A0
            // gives 0x12 * 2 = 0x24 and 0xA0 - 0x7E = 0x22; 83 41 gives 0x13 * 2 - 1 = 0x25 and
            // 0x41 - 0x1F = 0x22.
            c1 = c1 * 2;
            if (c2 >= 0x9F) {
                c2 -= 0x7E;
            } else {
                c1 -= 1;
                // Shift-JIS skips the trail byte 0x7F, so values from 0x80 up are taken down by
                // one more.
                c2 -= c2 >= 0x80 ? 0x20 : 0x1F;
            }
            if (!kanji) out += "\x1B$B";
            kanji = true;
            out += static_cast<char>(c1 & 0x7F);
            out += static_cast<char>(c2 & 0x7F);
            continue;
        }
        // A newline handled here also switches back to ASCII first, so the next line starts in
        // ASCII and a "." at its start is a real full stop.
        if (kanji) out += "\x1B(B";
        kanji = false;
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    // The text must end in ASCII, or whatever follows it would be read as kanji.
    if (kanji) out += "\x1B(B";
    return out;
}

// Builds all that follows the DATA command: headers, body and the closing "." line. A null subject
// or report counts as empty text, and a null folder leaves out the three file links.
std::string BuildCrashReportMail(const char* dumpFolder, const char* reportText, const std::vector<std::string>& to,
                                 const char* subject, const std::string& from, const std::string& exePath) {
    std::string mail;
    const std::string subjectText = subject != nullptr ? subject : "";
    mail += "X-Mailer: " + std::string(kCrashMailer) + "\r\n";
    mail += "Content-Type: text/plain; charset=ISO-2022-JP\r\n";
    mail += "Content-Transfer-Encoding: 7bit\r\n";
    // Headers must be ASCII, so the subject's bytes travel as a Base64 encoded word labelled
    // shift_jis, while the body is recoded to ISO-2022-JP.
    mail += "Subject: =?shift_jis?B?" + Base64Encode(subjectText.data(), subjectText.size()) + "?=\r\n";
    mail += "From: " + from + " \r\n";
    mail += "To: ";
    for (size_t i = 0; i < to.size(); ++i) mail += (i > 0 ? ", " : "") + to[i];
    // The second line break makes the empty line that ends the headers.
    mail += "\r\n\r\n";

    std::string body = std::string(kReportFirstLine) + "\n";
    if (dumpFolder != nullptr) {
        body += "file:///" + std::string(dumpFolder) + "\n";
        body += "file:///" + std::string(dumpFolder) + "/view.bat\n";
        body += "file:///" + std::string(dumpFolder) + "/core.bat\n";
    }
    body += "\n";
    body += reportText != nullptr ? reportText : "";
    if (!body.empty() && body.back() != '\n') body += "\n";
    body += "     ExeFile:" + exePath + "\n";

    // Line by line: CR LF endings, and a leading "." doubled so that no line ends the data early.
    const std::string encoded = SjisToIso2022Jp(body);
    size_t start = 0;
    while (start < encoded.size()) {
        // A last line without a newline ends at the end of the text; start then becomes size + 1
        // and the loop stops.
        size_t nl = encoded.find('\n', start);
        if (nl == std::string::npos) nl = encoded.size();
        std::string line = encoded.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '.') line.insert(line.begin(), '.');
        mail += line + "\r\n";
        start = nl + 1;
    }
    // Added after the loop so that this "." is not doubled: alone on its line, it tells the server
    // that the message is complete.
    mail += ".\r\n";
    return mail;
}

// Returns 1 once the server has accepted the report, else 0. With no host set, or no recipient in
// either the arguments or the settings, it gives up without a message. Recipients passed in
// replace those of the settings.
int32_t SendCrashReportMail(const char* dumpFolder, const char* reportText, const char* const* recipients,
                            int32_t recipientCount, const char* subject) {
    const CrashMailSettings& settings = s_mailSettings;
    if (settings.host.empty()) return 0;
    std::vector<std::string> to;
    for (int32_t i = 0; recipients != nullptr && i < recipientCount; ++i)
        if (recipients[i] != nullptr) to.emplace_back(recipients[i]);
    if (to.empty()) to = settings.recipients;
    if (to.empty()) return 0;

    const int fd = ConnectTo(settings.host);
    if (fd < 0) return 0;
    // From here on the connection object closes the socket on every return.
    SmtpConnection smtp(fd);
    const std::string host = ThisHostName();
    const std::string from = host + "@" + settings.domain;
    // The server speaks first, so its greeting is read before HELO. The && chain stops at the
    // first refusal, and nothing more is sent.
    bool ok = smtp.Reply() && smtp.Command("HELO " + host) && smtp.Command("MAIL FROM: <" + from + ">");
    // One refused recipient makes the whole send fail.
    for (size_t i = 0; ok && i < to.size(); ++i) ok = smtp.Command("RCPT TO: <" + to[i] + ">");
    // The server answers DATA with 354, which Reply accepts because it refuses just the codes that
    // begin with 4 or 5.
    ok = ok && smtp.Command("DATA");
    ok = ok && smtp.Send(BuildCrashReportMail(dumpFolder, reportText, to, subject, from, ExecutablePath())) &&
         smtp.Reply();
    if (!ok) {
        MailError("The mail server did not take the report.");
        return 0;
    }
    // The report is already accepted, so the answer to QUIT does not change the result.
    smtp.Command("QUIT");
    return 1;
}

void SetArchiveToolPath(const std::string& path) { s_archiveToolPath = path; }

// Runs the tool with the folder and "archiveName.zip" as its two arguments and waits for it to
// end. Returns its exit code, or -1 when an argument or the tool path is missing, or when it
// cannot start or ends by a signal.
int32_t RunArchiveTool(const char* folder, const char* archiveName) {
    if (s_archiveToolPath.empty() || folder == nullptr || archiveName == nullptr) return -1;
    std::string tool = s_archiveToolPath;
    std::string dir = folder;
    std::string zip = std::string(archiveName) + ".zip";
    // argv takes writable characters, hence the local string copies, which must live until the
    // spawn call returns.
    char* argv[] = {tool.data(), dir.data(), zip.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    // Only an interrupted wait is retried: any other failure (the child already reaped, SIGCHLD
    // ignored) leaves no status to report.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t ReadChildWindowExStyle() {
    plat::os::RegKey key;
    if (plat::os::reg_open_key(plat::os::RegRoot::LocalMachine, kChildWindowStyleKey, &key) != plat::os::kRegOk)
        return kDefaultChildWindowExStyle;
    uint32_t value = kDefaultChildWindowExStyle;
    // The default is assigned again on failure, so the result does not depend on what a failed
    // query left in value.
    if (plat::os::reg_query_dword(key, kChildWindowStyleValue, &value) != plat::os::kRegOk)
        value = kDefaultChildWindowExStyle;
    plat::os::reg_close_key(&key);
    return value;
}

void WriteChildWindowExStyle(uint32_t value) {
    plat::os::RegKey key;
    if (plat::os::reg_create_key(plat::os::RegRoot::LocalMachine, kChildWindowStyleKey, &key) != plat::os::kRegOk)
        return;
    plat::os::reg_set_dword(key, kChildWindowStyleValue, value);
    plat::os::reg_close_key(&key);
}

// Mode 1 allows digits, mode 2 adds ASCII letters and mode 3 adds "-" and "_"; other modes accept
// everything. "a-1" fails in mode 2 and passes in mode 3. Null and empty text are valid in every
// mode.
bool IsTextEntryValid(const char* text, int32_t mode) {
    if (text == nullptr) return true;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (mode == 1 && !digit) return false;
        if (mode == 2 && !digit && !letter) return false;
        if (mode == 3 && !digit && !letter && c != '-' && c != '_') return false;
    }
    return true;
}

// Bitmap rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
// 3 words, so 12 bytes. A negative width counts as 0.
uint32_t BitmapStride(int32_t width, uint16_t bitsPerPixel) {
    const uint64_t bits = static_cast<uint64_t>(width < 0 ? 0 : width) * bitsPerPixel;
    return static_cast<uint32_t>(((bits + 31) / 32) * 4);
}

namespace {
void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
// memcpy is used because some header fields, such as the one at offset 2, are not aligned to four
// bytes.
void DevPut32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
}  // namespace

// Depths below 16 bits are refused: they would need a palette, and none is written. The rows are
// written as they stand, and a positive height means bottom-up in this format, so the caller
// supplies the lowest row first, padded as BitmapStride counts.
bool WriteBitmapFile(const BitmapPixels& bitmap, const char* fileName) {
    if (fileName == nullptr || bitmap.bitsPerPixel < 16 || bitmap.width <= 0 || bitmap.height <= 0) return false;
    const uint64_t imageSize = static_cast<uint64_t>(bitmap.height) * BitmapStride(bitmap.width, bitmap.bitsPerPixel);
    // The header stores the file size in 32 bits, so headers and pixels together must fit; the
    // pixel buffer must also hold all padded rows.
    if (imageSize > 0xFFFFFFFFull - kBitmapHeaderBytes || bitmap.pixels == nullptr || bitmap.size < imageSize)
        return false;
    uint8_t header[kBitmapHeaderBytes] = {};
    header[0] = 'B';
    header[1] = 'M';
    DevPut32(header + 2, static_cast<uint32_t>(kBitmapHeaderBytes + imageSize));
    DevPut32(header + 10, kBitmapHeaderBytes);
    DevPut32(header + 14, 40);
    DevPut32(header + 18, static_cast<uint32_t>(bitmap.width));
    DevPut32(header + 22, static_cast<uint32_t>(bitmap.height));
    Put16(header + 26, 1);
    Put16(header + 28, bitmap.bitsPerPixel);
    DevPut32(header + 34, static_cast<uint32_t>(imageSize));
    FILE* f = std::fopen(fileName, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
                    std::fwrite(bitmap.pixels, 1, imageSize, f) == imageSize;
    // fclose comes first in the test so that the file is closed even after a failed write, and an
    // error while flushing also counts as failure.
    return std::fclose(f) == 0 && ok;
}

std::string& AppendExeFile(std::string& text) {
    text += " ExeFile:";
    text += ExecutablePath();
    return text;
}

bool IsWindowNormal(void* window) {
    auto* w = static_cast<plat::window::Window>(window);
    return !plat::window::is_zoomed(w) && !plat::window::is_iconic(w);
}

// ---- message boxes with renamed buttons

const char* const kRenamedButtonLabels[kRenamedButtonCount] = {"報告する", "再試行", "続行"};

namespace {

// The renaming hook of this thread while one of its boxes is shown.
struct RenamingHook {
    bool installed = false;
    int32_t buttons = 0;  // how many of the ids are relabelled
    std::string caption;
};
// Kept per thread, so a box open on one thread does not relabel windows activated on another.
thread_local RenamingHook t_renamingHook;

int32_t ShowWithRenamedButtons(void* window, const char* text, const char* caption, uint32_t type, int32_t buttons) {
    // The earlier state is kept and put back, so a box opened while another is showing on this
    // thread does not end the outer one's renaming. The hook must be set before the call, because
    // the box is activated during it.
    const RenamingHook previous = t_renamingHook;
    t_renamingHook = RenamingHook{true, buttons, caption != nullptr ? caption : ""};
    const int32_t answer = plat::os::imports().MessageBoxA(window, text, caption, type);
    t_renamingHook = previous;
    return answer;
}

}  // namespace

int32_t MessageBoxWithRenamedButtons(void* window, const char* text, const char* caption, uint32_t type) {
    return ShowWithRenamedButtons(window, text, caption, type, kRenamedButtonCount);
}

// Relabels the first two ids, for boxes without a third button.
int32_t MessageBoxWithRenamedButtons2(void* window, const char* text, const char* caption, uint32_t type) {
    return ShowWithRenamedButtons(window, text, caption, type, 2);
}

void OnWindowActivatedForRenamedButtons(const ActivatedWindow& window) {
    const RenamingHook& hook = t_renamingHook;
    if (!hook.installed || window.title == nullptr || window.set_button_text == nullptr) return;
    // Other windows can be activated on this thread while the box is open; the title picks out the
    // box itself. A null caption was stored as empty text and matches an empty title.
    if (hook.caption != window.title) return;
    for (int32_t i = 0; i < hook.buttons; ++i)
        window.set_button_text(window.context, kRenamedButtonIds[i], kRenamedButtonLabels[i]);
}

// ---- the one-line text entry dialog

namespace {

struct TextEntryState {
    std::string text;
    std::string title;
    int32_t mode = 0;
};
// One state for the dialog: it holds the starting text and, once the dialog closes, the entered
// text.
TextEntryState s_textEntry;

constexpr const char* kTextEntryErrorCaption = "入力エラー";
const char* TextEntryError(int32_t mode) {
    switch (mode) {
        case 1: return "数字以外の文字は入力できません。";
        case 2: return "英数字以外の文字は入力できません。";
        // Mode 3 ends here; modes outside 1 to 3 reject nothing and so bring up no error.
        default: return "英数字と「-」「_」以外の文字は入力できません。";
    }
}

}  // namespace

void SetTextEntryDialog(const char* text, const char* title, int32_t mode) {
    s_textEntry.text = text != nullptr ? text : "";
    s_textEntry.title = title != nullptr ? title : "";
    s_textEntry.mode = mode;
}

const std::string& GetTextEntryDialogText() { return s_textEntry.text; }

// Returns true for the messages it has handled. SetTextEntryDialog must run before the dialog
// opens, since the initial message copies its text and title into the window.
bool TextEntryDialogProc(const TextEntryDialogOps& dialog, uint32_t message, uintptr_t wparam, intptr_t /*lparam*/) {
    if (message == kDialogInitMessage) {
        dialog.set_item_text(dialog.context, kTextEntryEditId, s_textEntry.text.c_str());
        dialog.select_all(dialog.context, kTextEntryEditId);
        dialog.set_title(dialog.context, s_textEntry.title.c_str());
        return true;
    }
    if (message != kDialogCommandMessage) return false;
    // The low 16 bits of wparam hold the control id; the high bits can carry a notification code
    // and are masked off.
    const auto command = static_cast<int32_t>(wparam & 0xFFFF);
    if (command != kDialogOk && command != kDialogCancel) return false;
    std::string entered = dialog.get_item_text(dialog.context, kTextEntryEditId);
    if (!IsTextEntryValid(entered.c_str(), s_textEntry.mode)) {
        plat::os::imports().MessageBoxA(nullptr, TextEntryError(s_textEntry.mode), kTextEntryErrorCaption,
                                        plat::os::kMbOk | plat::os::kMbIconError);
        // The dialog stays open with the entry as typed, so the user can correct it.
        return true;
    }
    // Stored before the dialog ends, so the text is in place when the code that opened the dialog
    // goes on.
    s_textEntry.text = std::move(entered);
    dialog.end_dialog(dialog.context, command);
    return true;
}

// ---- save errors

const char* const kSaveErrorNames[kKnownSaveErrorNames] = {"CONTENTS DIRECTORY OPEN", "CONTENTS DIRECTORY READ",
                                                            "GAMEDATA FILE CREATE"};

// Always returns a string. A negative index becomes a huge unsigned value and is held to the last
// row, like one that is too large; rows beyond the known names give empty text.
const char* SaveErrorName(int32_t index) {
    const auto last = static_cast<uint32_t>(kSaveErrorRows - 1);
    const uint32_t row = static_cast<uint32_t>(index) > last ? last : static_cast<uint32_t>(index);
    return row < kKnownSaveErrorNames ? kSaveErrorNames[row] : "";
}
