// The system data: what belongs to the player rather than to one play-through. The option bytes, the
// milestone flags of finished play-throughs, the gallery's viewed words (one per scenario group of kind 4)
// and movie watched words, in both of which bit 31 - n stands for item n. It lives in one file of the remote
// storage, 131,072 bytes, little-endian, read at start-up and rewritten after every save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/save_data/game_records.h"

constexpr int32_t kSystemOptionCount = 64;
constexpr int32_t kSystemOptionGameCursor = 23;  // set: the game's own cursor instead of the arrow
// The gallery keeps one viewed word per scenario group of kind 4, as many as the system file holds.
constexpr int32_t kSystemViewedWords = 16;
constexpr int32_t kSystemWatchedWords = 32;

class CSystemData {
public:
    static constexpr size_t kImageSize = 0x20000;

    // Puts the live system data to its defaults and, when `read` is non-zero, reads the file over them.
    static void Init(int32_t read);
    // The defaults of a fresh system file (the camera inversions depend on the language).
    void SetDefaults();
    // The options page's reset: the volumes, 9, 17 and 25-42 stay.
    void ResetOptions();
    // Pushes the options to their users (mouse, keyboard repeat): 1 when option 20 is 1.
    int32_t ApplyOptions();
    // Hands option 19 to the input layer as its pad kind.
    void ApplyPadKind() const;

    // The option byte n, or 0 without system data or outside the options.
    static uint8_t GetOption(const CSystemData* data, int32_t n) {
        if (data == nullptr || n < 0 || n >= kSystemOptionCount) return 0;
        return data->m_options[n];
    }
    static bool HasClearMarks(const CSystemData* data) { return data != nullptr && data->m_clearMarks != 0; }
    // 1 while the scene's watched bit is clear (the scene is new to the gallery); 0 outside the words.
    static int32_t TestUnlockBit(const CSystemData* data, int32_t chapter, int32_t position) {
        if (data == nullptr || chapter < 0 || chapter >= kSystemWatchedWords || position < 0 || position > 31) return 0;
        return (data->m_watched[chapter] & (1u << (31 - position))) == 0 ? 1 : 0;
    }
    static void SetWatchedBit(CSystemData* data, int32_t chapter, int32_t position) {
        if (data == nullptr || chapter < 0 || chapter >= kSystemWatchedWords || position < 0 || position > 31) return;
        data->m_watched[chapter] |= 1u << (31 - position);
    }
    // The viewed word of the n-th scenario group of kind 4 (null outside the words).
    static uint32_t* ViewedWord(CSystemData* data, int32_t n) {
        if (data == nullptr || n < 0 || n >= kSystemViewedWords) return nullptr;
        return &data->m_viewed[n];
    }

    // The system file's image (kImageSize bytes).
    void WriteImage(uint8_t* out) const;
    // Takes a system file's image: false (nothing changed) unless it is kImageSize bytes with the format
    // word. Every option read is clamped to its range.
    bool ReadImage(const uint8_t* image, size_t size);

    uint8_t m_options[kSystemOptionCount] = {};
    uint8_t m_clearMarks = 0;
    uint32_t m_viewed[kSystemViewedWords] = {};
    uint32_t m_watched[kSystemWatchedWords] = {};

    uint32_t m_milestones = 0;       // the clear flags are its low four bits
    uint32_t m_completionBits = 0;   // bit 31 - n for completion unlock n
    uint32_t m_minigameBits = 0;     // bit k for minigame id 969 + k
    uint8_t m_titleOpened[8] = {};
    uint8_t m_challenges[35][8] = {};
    uint32_t m_unusedFlagWord = 0;

public:
    // ---- what the system and story missions ask: the unlock words are the watched words above; Read and
    // Write also count their calls.
    // Sets bit (31 - bit) of unlock word n; nothing outside the words or for a bit above 31.
    static void SetUnlockBit(CSystemData* data, int32_t word, int32_t bit) { SetWatchedBit(data, word, bit); }
    // Sets (on) or clears the bits of the clear flags.
    static void SetClearFlag(CSystemData* data, uint32_t bits, bool on) {
        if (data == nullptr) return;
        data->m_clearMarks = on ? uint8_t(data->m_clearMarks | bits) : uint8_t(data->m_clearMarks & ~bits);
    }
    // Reads the system file over the record. A missing, mis-sized or foreign file (the last announced by a
    // box) is replaced by the record as it stands, and read again; after a bounded number of rounds the
    // record in memory is kept. 0.
    static int32_t Read(CSystemData* data);
    // Writes the record as the system file, replacing the old one only through a whole write: 0, or -1
    // after the box "game data save failed." (the old file kept).
    static int32_t Write(CSystemData* data);
    int32_t m_reads = 0;
    int32_t m_writes = 0;

    // ---- milestone flags, completion and minigame bits, the title mode
    int32_t TestMilestoneFlags(uint32_t mask) const { return (Milestones() & mask) != 0 ? 1 : 0; }
    void SetMilestoneFlags(uint32_t mask, bool on) {
        const uint32_t v = on ? Milestones() | mask : Milestones() & ~mask;
        m_milestones = v;
        m_clearMarks = uint8_t(v & 0xFF);
    }
    // Any of the four clear flags (one per starting difficulty).
    int32_t HasClearFlags() const { return TestMilestoneFlags(0xF); }
    int32_t TestCompletionBit(int32_t n) const {
        return n >= 0 && n <= 31 && (m_completionBits & (1u << (31 - n))) != 0 ? 1 : 0;
    }
    void SetCompletionBit(int32_t n) {
        if (n >= 0 && n <= 31) m_completionBits |= 1u << (31 - n);
    }
    int32_t IsMovieBitClear(int32_t word, int32_t n) const { return TestUnlockBit(this, word, n); }
    void SetMovieBit(int32_t word, int32_t n) { SetWatchedBit(this, word, n); }
    // Minigame ids 969-978 own bits 0-9; any other id changes nothing.
    void SetMinigameCompletionBit(int32_t id) {
        if (id >= 969 && id <= 978) m_minigameBits |= 1u << (id - 969);
    }
    uint32_t MinigameCompletionBits() const { return m_minigameBits; }
    int32_t SetTitleMode(int32_t m) {
        m_titleMode = m == 0 || m == 1 ? 1 : 2;
        return 0;
    }
    int32_t m_titleMode = 0;  // not saved

private:
    uint32_t Milestones() const { return (m_milestones & ~0xFFu) | m_clearMarks; }
};

// Option 20, pad vibration (1 on): the mouse device's switch and the pad vibration flag the input layer
// tests before it sends a pad any vibration.
void ApplyPadVibrationOption(uint8_t value);

// The 512 transient bits the title screen fills and the menus test; never saved.
inline uint32_t g_SystemBits[16] = {};
inline int32_t TestSystemBit(int32_t n) { return n >= 0 && n < 512 && (g_SystemBits[n / 32] >> (n % 32) & 1u) != 0 ? 1 : 0; }
inline void SetSystemBit(int32_t n) {
    if (n >= 0 && n < 512) g_SystemBits[n / 32] |= 1u << (n % 32);
}
inline void ClearSystemBits() {
    for (uint32_t& w : g_SystemBits) w = 0;
}

// Hand-over record 0 is a request that the title screen takes over.
inline bool IsTitleRequestPending() { return IsHandOverRecordValid(0) != 0; }

inline CSystemData* g_pSystemData = nullptr;
// The system file's name in the remote storage.
constexpr const char* kSystemFileName = "save/system.sys";
constexpr uint32_t kSystemFormatWord = 0x0C020000u;
