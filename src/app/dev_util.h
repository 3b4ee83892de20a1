// Developer utilities that no game path calls: the crash-report mailer, the archive-tool launcher, the
// child-window style value in the registry, message boxes with renamed buttons, the one-line text-entry
// dialog, bitmap files and the save-error names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- crash-report mail
// Where crash reports go. Empty host (the default) turns the mailer off. The host may carry ":port";
// otherwise the port of the "mail" service is used, else 25.
struct CrashMailSettings {
    std::string host;
    std::string domain;
    std::vector<std::string> recipients;  // used when the caller names none
};
void SetCrashMailSettings(const CrashMailSettings& settings);
const CrashMailSettings& GetCrashMailSettings();

constexpr const char* kCrashMailer = "VOSK-Mailer";
constexpr uint16_t kDefaultMailPort = 25;

// Standard Base64 with "=" padding.
std::string Base64Encode(const void* data, size_t size);
// Shift-JIS text as 7-bit ISO-2022-JP: two-byte characters between ESC $ B and ESC ( B; a one-byte
// katakana, which the character set lacks, becomes "?".
std::string SjisToIso2022Jp(const std::string& sjis);
// The headers and body of a report up to and including the terminating ".", lines ended by CR LF, body
// lines that begin with "." doubled.
std::string BuildCrashReportMail(const char* dumpFolder, const char* reportText, const std::vector<std::string>& to,
                                 const char* subject, const std::string& from, const std::string& exePath);
// Sends one report; 1 when the server took it, 0 on any failure (shown in a message box) or when the
// mailer is off.
int32_t SendCrashReportMail(const char* dumpFolder, const char* reportText, const char* const* recipients,
                            int32_t recipientCount, const char* subject);

// ---- archive tool
// The developer archive tool's program; empty (the default) leaves the launcher off.
void SetArchiveToolPath(const std::string& path);
// Runs the tool with the folder and "<archive>.zip" as two arguments (no shell) and waits for it: its exit
// status, or -1 when it cannot be run.
int32_t RunArchiveTool(const char* folder, const char* archiveName);

// ---- the child-window style value
constexpr const char* kChildWindowStyleKey = "SOFTWARE\\ORVO\\GRUE3";
constexpr const char* kChildWindowStyleValue = "ChildWinExStyle";
constexpr uint32_t kDefaultChildWindowExStyle = 0x40000;
// Read-only: the stored value, or 0x40000 when the key or value cannot be read.
uint32_t ReadChildWindowExStyle();
void WriteChildWindowExStyle(uint32_t value);

// ---- message boxes with renamed buttons
// While the box is shown, a hook on the calling thread relabels its abort, retry and ignore buttons
// (ids 3, 4, 5) when a window titled with the box's caption is activated; the second variant relabels
// only the first two. Returns the box's answer.
int32_t MessageBoxWithRenamedButtons(void* window, const char* text, const char* caption, uint32_t type);
int32_t MessageBoxWithRenamedButtons2(void* window, const char* text, const char* caption, uint32_t type);
constexpr int32_t kRenamedButtonCount = 3;
constexpr int32_t kRenamedButtonIds[kRenamedButtonCount] = {3, 4, 5};
extern const char* const kRenamedButtonLabels[kRenamedButtonCount];
// What the activation hook sees of an activated window: its title, and how to set the text of one of
// its buttons by control id.
struct ActivatedWindow {
    const char* title;
    void* context;
    void (*set_button_text)(void* context, int32_t id, const char* text);
};
// The platform calls this when a window of the calling thread is activated; it relabels the buttons
// while a renaming box of this thread is shown and the title matches. Then the event passes on.
void OnWindowActivatedForRenamedButtons(const ActivatedWindow& window);

// ---- the one-line text entry
// Mode 1: digits only; 2: letters and digits; 3: letters, digits, "-" and "_"; other modes accept any text.
bool IsTextEntryValid(const char* text, int32_t mode);

constexpr int32_t kTextEntryEditId = 1002;
// The dialog's messages (start-up, command) and the ids of its OK and Cancel buttons.
constexpr uint32_t kDialogInitMessage = 0x0110;
constexpr uint32_t kDialogCommandMessage = 0x0111;
constexpr int32_t kDialogOk = 1;
constexpr int32_t kDialogCancel = 2;
// What the dialog procedure does to its dialog; the platform's dialog (or a test) provides it.
struct TextEntryDialogOps {
    void* context;
    void (*set_item_text)(void* context, int32_t id, const char* text);
    void (*select_all)(void* context, int32_t id);
    void (*set_title)(void* context, const char* title);
    std::string (*get_item_text)(void* context, int32_t id);
    void (*end_dialog)(void* context, intptr_t result);
};
// The text, title and mode the next dialog shows; the dialog keeps the entered text here.
void SetTextEntryDialog(const char* text, const char* title, int32_t mode);
const std::string& GetTextEntryDialogText();
// The dialog procedure: on start-up shows the stored text (all selected) and title; on OK or Cancel
// takes the edit control's text, shows an error box when a character does not fit the mode, else ends
// the dialog with the button's id. True when it handled the message.
bool TextEntryDialogProc(const TextEntryDialogOps& dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);

// ---- bitmap files
// A picture as the screen copy hands it over: rows bottom-up, each padded to 4 bytes.
struct BitmapPixels {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    const void* pixels = nullptr;
    size_t size = 0;  // bytes at pixels
};
constexpr uint32_t kBitmapHeaderBytes = 54;
// Scan-line length in bytes: width x bits rounded up to a multiple of 4 bytes.
uint32_t BitmapStride(int32_t width, uint16_t bitsPerPixel);
// Writes "BM", the 40-byte info header and the pixels. False for fewer than 16 bits per pixel, pixels
// shorter than the image, or a file that cannot be written.
bool WriteBitmapFile(const BitmapPixels& bitmap, const char* fileName);

// ---- save errors
// The names of the save errors known by name; the table of the save code has nine rows, the last one
// used for any index above 8.
constexpr int32_t kSaveErrorRows = 9;
constexpr int32_t kKnownSaveErrorNames = 3;
extern const char* const kSaveErrorNames[kKnownSaveErrorNames];
// The row's name; an empty text for the rows without a known name (an index above 8, or negative,
// selects the ninth row).
const char* SaveErrorName(int32_t index);

// ---- small helpers
// Appends " ExeFile:" and the executable's path.
std::string& AppendExeFile(std::string& text);
// Neither maximised nor minimised.
bool IsWindowNormal(void* window);
