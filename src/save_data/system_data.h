// The system data of the save: the option bytes the player sets, whether the game was cleared, and the
// movie gallery's viewed words (one per scenario group of kind 4) and watched words (one per chapter), in
// both of which bit 31 - n stands for item n. Minimal for now: the record is kept in memory and written to
// and read from an image of the system file's size (our own layout, little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int32_t kSystemOptionCount = 64;
constexpr int32_t kSystemOptionGameCursor = 23;  // set: the game's own cursor instead of the arrow
constexpr int32_t kSystemViewedWords = 64;
constexpr int32_t kSystemWatchedWords = 32;

class CSystemData {
public:
    static constexpr size_t kImageSize = 0x20000;

    // Resets the live system data at boot. Minimal for now: the record goes back to its defaults (all
    // zero); the mode word is kept for when the system data has more than one way to start.
    static void Init(int32_t mode);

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

    // The image of the system file: options at 0, the clear mark at 64, the viewed words at 128, the
    // watched words after them; the rest zero.
    void WriteImage(uint8_t* out) const {
        std::memset(out, 0, kImageSize);
        std::memcpy(out, m_options, sizeof m_options);
        out[64] = m_clearMarks;
        PutWords(out + kViewedOffset, m_viewed, kSystemViewedWords);
        PutWords(out + kWatchedOffset, m_watched, kSystemWatchedWords);
    }
    // False (nothing changed) for any other size.
    bool ReadImage(const uint8_t* image, size_t size) {
        if (image == nullptr || size != kImageSize) return false;
        std::memcpy(m_options, image, sizeof m_options);
        m_clearMarks = image[64];
        GetWords(image + kViewedOffset, m_viewed, kSystemViewedWords);
        GetWords(image + kWatchedOffset, m_watched, kSystemWatchedWords);
        return true;
    }

    uint8_t m_options[kSystemOptionCount] = {};
    uint8_t m_clearMarks = 0;
    uint32_t m_viewed[kSystemViewedWords] = {};
    uint32_t m_watched[kSystemWatchedWords] = {};

private:
    static constexpr size_t kViewedOffset = 128;
    static constexpr size_t kWatchedOffset = kViewedOffset + 4 * kSystemViewedWords;
    static void PutWords(uint8_t* out, const uint32_t* words, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    }
    static void GetWords(const uint8_t* in, uint32_t* words, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            words[i] = uint32_t(in[4 * i]) | uint32_t(in[4 * i + 1]) << 8 | uint32_t(in[4 * i + 2]) << 16 |
                       uint32_t(in[4 * i + 3]) << 24;
    }

public:
    // ---- what the system and story missions ask. Minimal for now (system data): the unlock words are the
    // watched words above; Read and Write keep the record in memory (the system file is not written yet)
    // and count the calls; the mirror's four request slots are plain words their writers (or tests) set.
    // Sets bit (31 - bit) of unlock word n; nothing outside the words or for a bit above 31.
    static void SetUnlockBit(CSystemData* data, int32_t word, int32_t bit) { SetWatchedBit(data, word, bit); }
    // Sets (on) or clears the bits of the clear flags.
    static void SetClearFlag(CSystemData* data, uint32_t bits, bool on) {
        if (data == nullptr) return;
        data->m_clearMarks = on ? uint8_t(data->m_clearMarks | bits) : uint8_t(data->m_clearMarks & ~bits);
    }
    static void Read(CSystemData* data) {
        if (data != nullptr) ++data->m_reads;
    }
    static void Write(CSystemData* data) {
        if (data != nullptr) ++data->m_writes;
    }
    int32_t m_reads = 0;
    int32_t m_writes = 0;
};

// The system-data mirror: the copy of the system data the front end reads, with its four pending request
// slots (slot 0 a request the title takes over). Minimal for now (system data).
struct SystemDataMirror {
    int32_t requests[4] = {};
    int32_t refreshes = 0;
};
inline SystemDataMirror g_SystemDataMirror;
inline void ClearSystemDataRequests() {
    for (int32_t& r : g_SystemDataMirror.requests) r = 0;
}
inline void RefreshSystemDataMirror() { ++g_SystemDataMirror.refreshes; }
inline bool IsTitleRequestPending() { return g_SystemDataMirror.requests[0] != 0; }

inline CSystemData* g_pSystemData = nullptr;
inline void CSystemData::Init(int32_t mode) {
    (void)mode;
    if (g_pSystemData != nullptr) *g_pSystemData = CSystemData();
}
