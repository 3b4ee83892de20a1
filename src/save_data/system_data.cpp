/*
 * Converts the player-wide record to and from a fixed-size file image and passes its option bytes
 * on to sound, mouse, keyboard and pad state. InstallSaveDataObjects has to run before Init, which
 * does nothing while g_pSystemData is null. Init lays down defaults, optionally reads the stored
 * file over them, and then derives the pad glyph from the result. Read and Write go through
 * ReadImage and WriteImage, and Read replaces a file it cannot use with the record in memory
 * before trying again.
 */
#include "src/save_data/system_data.h"

#include <vector>

#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "platform/os/message_box.h"
#include "src/cse/font.h"
#include "platform/store/store.h"
#include "src/msg/language_index.h"
#include "src/save_data/save_data.h"
#include "src/save_data/save_data_objects.h"
#include "src/snd_sys_adx2/sound_core.h"

namespace {

namespace system_file {
// Byte offsets in the stored image; changing one makes existing files read wrongly. Sections must
// not overlap: 16 gallery words from 8 end at 72, 43 option bytes from 72 end at 115, and 32 movie
// words from 664 end at 792.
constexpr size_t kMilestonesAt = 4;
constexpr size_t kGalleryAt = 8;
constexpr int32_t kGalleryWords = kSystemViewedWords;
constexpr size_t kOptionsAt = 72;
// The record holds 64 option bytes but the file carries the first 43; a read leaves bytes 43 to 63
// as they are in memory.
constexpr int32_t kOptions = 43;
constexpr size_t kChallengesAt = 116;
constexpr size_t kTitleOpenedAt = 628;
constexpr size_t kCompletionBitsAt = 660;
constexpr size_t kMoviesAt = 664;
constexpr size_t kFlagWordAt = 792;
constexpr size_t kMinigamesAt = 796;
// A read that keeps failing is answered by writing the record and reading again this many times at most.
constexpr int32_t kReadRounds = 3;

// The range each option may hold; a file's value outside it is clamped (the controls page indexes its game-mode
// and device lists with bytes 15 and 16). A fresh file's value stands even where the options page would not
// offer it (option 39 starts at 0 below its page's 50-200), so that the defaults read back as written.
struct OptionRange {
    uint8_t low, high;
    // A value equal to this passes even outside low to high. It matters for option 39 alone, whose
    // 0 lies below 50; the other ranges start at 0.
    uint8_t fresh = 0;
};
constexpr OptionRange kOptionRanges[kOptions] = {
    {0, 1},   {0, 1}, {0, 1}, {0, 100}, {0, 100}, {0, 1}, {0, 1}, {0, 200}, {0, 2},  {0, 255}, {0, 1},
    {0, 1},   {0, 1}, {0, 100}, {0, 100}, {0, 30}, {0, 1}, {0, 255}, {0, 1}, {0, 3}, {0, 1}, {0, 100},
    {0, 100}, {0, 1}, {0, 1}, {0, 2}, {0, 2}, {0, 10}, {0, 1}, {0, 1}, {0, 2}, {0, 4}, {0, 1}, {0, 1},
    {0, 2},   {0, 4}, {0, 2}, {0, 3}, {0, 2}, {50, 200}, {0, 1}, {0, 100}, {0, 1},
};

// Writes the low byte first whatever the machine's byte order: 0x0C020000 becomes 00 00 02 0C.
void PutU32(uint8_t* p, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[b] = uint8_t(v >> (8 * b));
}
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Bytes 1, 2, 10 and 11: the camera inversions, off in every language but the first three.
uint8_t DefaultInversion() { return GetLanguageIndex() == 3 ? 0 : 1; }
// Options 21 and 22 follow the mouse device's two values.
void TakeMouseValues(uint8_t* options) {
    // Without a mouse device both options keep the values they had, which are zero right after
    // SetDefaults has cleared the record.
    if (const InputMouse* mouse = g_pInputMouse.load()) {
        options[21] = mouse->m_optionValues[0];
        options[22] = mouse->m_optionValues[1];
    }
}
void SetKeyboardRepeat(int32_t value) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetRepeatParam(value);
}
// The device kind the input layer reports for a pad under pad kinds 0-3.
constexpr int32_t kPadKindDevices[4] = {2, 5, 3, 6};
}  // namespace system_file

}  // namespace

void ApplyPadVibrationOption(uint8_t value) {
    const uint8_t on = value == 1 ? 1 : 0;
    if (InputMouse* mouse = g_pInputMouse.load()) mouse->m_optionSwitch = on;
    if (InputDeviceStatus* device = g_pInputDeviceStatus) device->m_vibrationEnabled = on;
}

// Assigning a fresh object also clears the flags, the read and write counters and the title mode,
// not just the options.
void CSystemData::SetDefaults() {
    using namespace system_file;
    *this = CSystemData();
    for (int32_t n : {0, 5, 8, 20, 23}) m_options[n] = 1;
    for (int32_t n : {3, 4, 7, 13, 14}) m_options[n] = 100;
    for (int32_t n : {1, 2, 10, 11}) m_options[n] = DefaultInversion();
    TakeMouseValues(m_options);
}

int32_t CSystemData::ApplyOptions() {
    using namespace system_file;
    // The four volume factors: master (13), music (3), effects (4) and cut-scenes (14).
    g_MasterVolumeFactor = float(m_options[13]) / 100.0f;
    snd_cue::Core().volumes.stream[0] = float(m_options[3]) / 100.0f;
    snd_cue::Core().volumes.se = float(m_options[4]) / 100.0f;
    snd_cue::Core().volumes.stream[1] = float(m_options[14]) / 100.0f;
    // Values run from the device into the record here, so with a mouse present they replace what
    // the file gave for options 21 and 22.
    TakeMouseValues(m_options);
    ApplyPadVibrationOption(m_options[20]);
    SetKeyboardRepeat(m_options[24]);
    return m_options[20] == 1 ? 1 : 0;
}

void CSystemData::ApplyPadKind() const {
    using namespace system_file;
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    if (keyboard == nullptr) return;
    // A kind above 3 falls back to 0, which keeps the index inside the four-entry table. Kind 2
    // gives forced glyph 3 with the automatic choice off.
    const uint8_t kind = m_options[19] < 4 ? m_options[19] : 0;
    keyboard->m_automaticGlyph = kind == 0 ? 1 : 0;
    keyboard->m_forcedGlyph = kPadKindDevices[kind];
}

// Works on the record in place, so milestones, gallery words and saved challenges survive, unlike
// SetDefaults.
void CSystemData::ResetOptions() {
    using namespace system_file;
    for (int32_t n : {0, 5, 8, 20, 23}) m_options[n] = 1;
    for (int32_t n : {1, 2, 10, 11}) m_options[n] = DefaultInversion();
    for (int32_t n : {6, 12, 15, 16, 18, 19, 24}) m_options[n] = 0;
    m_options[7] = 100;
    m_options[21] = m_options[22] = 50;
    if (GetLanguageIndex() == 0 && g_pFont != nullptr) g_pFont->UpdateFaceVariant(-1);
    SetKeyboardRepeat(m_options[24]);
}

void CSystemData::Init(int32_t read) {
    if (g_pSystemData == nullptr) return;
    g_pSystemData->SetDefaults();
    system_file::SetKeyboardRepeat(0);
    // The defaults must already stand, because Read leaves the record alone when there is no
    // storage. The pad kind comes last since option 19 may come from the file and ApplyOptions
    // does not handle it.
    if (read != 0) Read(g_pSystemData);
    g_pSystemData->ApplyPadKind();
}

void CSystemData::WriteImage(uint8_t* out) const {
    using namespace system_file;
    // The gaps between sections, such as byte 115, are written as zero. The caller must provide
    // room for all kImageSize bytes.
    std::memset(out, 0, kImageSize);
    PutU32(out, kSystemFormatWord);
    // The low byte comes from m_clearMarks, because SetClearFlag changes that byte alone:
    // milestones 0x1200 with marks 0x05 are stored as 0x1205.
    PutU32(out + kMilestonesAt, (m_milestones & ~0xFFu) | m_clearMarks);
    for (int32_t i = 0; i < kGalleryWords; ++i) PutU32(out + kGalleryAt + 4 * size_t(i), m_viewed[i]);
    std::memcpy(out + kOptionsAt, m_options, kOptions);
    std::memcpy(out + kChallengesAt, m_challenges, sizeof m_challenges);
    std::memcpy(out + kTitleOpenedAt, m_titleOpened, sizeof m_titleOpened);
    PutU32(out + kCompletionBitsAt, m_completionBits);
    for (int32_t i = 0; i < kSystemWatchedWords; ++i) PutU32(out + kMoviesAt + 4 * size_t(i), m_watched[i]);
    PutU32(out + kFlagWordAt, m_unusedFlagWord);
    PutU32(out + kMinigamesAt, m_minigameBits);
}

bool CSystemData::ReadImage(const uint8_t* image, size_t size) {
    using namespace system_file;
    // These tests come before the first assignment, so a refused image leaves the record as it
    // was; the size is checked before the format word is read.
    if (image == nullptr || size != kImageSize || GetU32(image) != kSystemFormatWord) return false;
    m_milestones = GetU32(image + kMilestonesAt);
    m_clearMarks = uint8_t(m_milestones & 0xFF);
    for (uint32_t& w : m_viewed) w = 0;
    for (int32_t i = 0; i < kGalleryWords; ++i) m_viewed[i] = GetU32(image + kGalleryAt + 4 * size_t(i));
    for (int32_t n = 0; n < kOptions; ++n) {
        const uint8_t v = image[kOptionsAt + size_t(n)];
        const OptionRange& r = kOptionRanges[n];
        // For option 39 a stored 30 becomes 50, 250 becomes 200 and 0 stays 0.
        m_options[n] = v == r.fresh ? v : v < r.low ? r.low : v > r.high ? r.high : v;
    }
    std::memcpy(m_challenges, image + kChallengesAt, sizeof m_challenges);
    std::memcpy(m_titleOpened, image + kTitleOpenedAt, sizeof m_titleOpened);
    m_completionBits = GetU32(image + kCompletionBitsAt);
    for (int32_t i = 0; i < kSystemWatchedWords; ++i) m_watched[i] = GetU32(image + kMoviesAt + 4 * size_t(i));
    m_unusedFlagWord = GetU32(image + kFlagWordAt);
    m_minigameBits = GetU32(image + kMinigamesAt);
    return true;
}

int32_t CSystemData::Read(CSystemData* data) {
    using namespace system_file;
    if (data == nullptr) return 0;
    ++data->m_reads;
    const plat::store::RemoteStorage* storage = plat::store::remote_storage();
    // Without the platform's storage the record in memory (the defaults at start-up) stands.
    if (storage == nullptr) return 0;
    std::vector<uint8_t> buffer(kImageSize);
    // With no file, the first round writes the record and the second reads it back and applies the
    // options.
    for (int32_t round = 0; round < kReadRounds; ++round) {
        if (storage->file_exists(kSystemFileName) && storage->file_size(kSystemFileName) == int32_t(kImageSize) &&
            storage->file_read(kSystemFileName, buffer.data(), int32_t(kImageSize)) == int32_t(kImageSize)) {
            if (data->ReadImage(buffer.data(), buffer.size())) {
                data->ApplyOptions();
                return 0;
            }
            plat::os::SystemMessageBoxA(nullptr, "system data ???????????\n?????????????",
                                        "system data ???????????\n?????????????", plat::os::kMbOk);
        }
        // The file is replaced by the record as it stands; the next round reads that back.
        if (Write(data) != 0) break;
    }
    return 0;
}

// Without storage this answers 0, just like a successful write; m_writes counts that call too.
int32_t CSystemData::Write(CSystemData* data) {
    if (data == nullptr) return 0;
    ++data->m_writes;
    plat::store::RemoteStorage* storage = plat::store::remote_storage();
    if (storage == nullptr) return 0;
    std::vector<uint8_t> image(kImageSize);
    data->WriteImage(image.data());
    if (storage->file_write(kSystemFileName, image.data(), int32_t(kImageSize))) return 0;
    plat::os::SystemMessageBoxA(nullptr, "game data save failed.", "game data save failed.", plat::os::kMbOk);
    return -1;
}

void InstallSaveDataObjects() {
    // Static objects last until the program ends, so the global pointers stay valid. A pointer
    // that is already set is kept.
    static CSaveData saveData;
    static CSystemData systemData;
    if (g_pSaveData == nullptr) g_pSaveData = &saveData;
    if (g_pSystemData == nullptr) g_pSystemData = &systemData;
}
