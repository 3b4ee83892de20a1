// The save-data object: the game data record and the rest of what a save holds, 126,112 bytes as the save
// files and input recordings carry it. Minimal for now: the object is its byte image, copied out and back
// whole through the two image operations; the slot files of the two kinds ("sav" 0 and "clr" 1) are kept
// in memory, with a control side (PutSlotFile, the file clock) that tests drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

class CSaveData {
public:
    static constexpr size_t kImageSize = 126112;
    static constexpr int32_t kSlotLimit = 100;  // slot numbers at or above it have no file
    static constexpr int32_t kBackupCount = 4;

    // One slot file as the stand-in keeps it: its time stamp, the play time it holds (frames), the result a
    // read of it gives (0 read, another negative value a damaged or unreadable file) and its image.
    struct SlotFile {
        int64_t timestamp = 0;
        uint32_t playTime = 0;
        int32_t readResult = 0;
        std::shared_ptr<std::vector<uint8_t>> image;
    };

    CSaveData() { std::memset(m_image, 0, sizeof(m_image)); }

    // Prepares where the slot files live before the first read or write. Minimal for now: the slot files
    // are kept in memory, so there is nothing to prepare.
    static void InitStorage() {}

    // Writes the object's image (kImageSize bytes).
    void WriteImage(void* out) const { std::memcpy(out, m_image, kImageSize); }
    // Takes an image written by WriteImage; false (and nothing changed) for any other size.
    bool ReadImage(const void* image, size_t size) {
        if (image == nullptr || size != kImageSize) return false;
        std::memcpy(m_image, image, kImageSize);
        return true;
    }
    void CopyFrom(const CSaveData& other) { std::memcpy(m_image, other.m_image, kImageSize); }

    // Writes the live game data into the slot file of a kind (0 or 1); every write's kind is also kept in
    // order. Slot numbers outside 1-99 write no file.
    void WriteSlot(int32_t kind, int32_t slot) {
        m_slotWrites.push_back(kind);
        if (!ValidSlot(kind, slot)) return;
        SlotFile f;
        f.timestamp = m_fileClock >= 0 ? m_fileClock++ : static_cast<int64_t>(std::time(nullptr));
        f.playTime = m_playTime;
        f.image = std::make_shared<std::vector<uint8_t>>(m_image, m_image + kImageSize);
        m_slots[kind][slot] = f;
    }
    void DeleteSlot(int32_t kind, int32_t slot) {
        if (ValidSlot(kind, slot)) m_slots[kind].erase(slot);
    }
    // 0 when the slot file was read, -1 when the slot is out of range or its file is missing, the file's
    // own failure otherwise.
    int32_t ReadSlotFile(int32_t kind, int32_t /*flag*/, int32_t slot) const {
        const SlotFile* f = Find(kind, slot);
        return f == nullptr ? -1 : f->readResult;
    }
    // The slot file's time stamp in seconds, -1 when there is none.
    int64_t GetSlotTimestamp(int32_t kind, int32_t slot) const {
        const SlotFile* f = Find(kind, slot);
        return f == nullptr ? -1 : f->timestamp;
    }
    // Loads a readable slot into the live game data (nothing otherwise).
    void LoadSlot(int32_t kind, int32_t /*flag*/, int32_t slot) {
        const SlotFile* f = Find(kind, slot);
        if (f == nullptr || f->readResult != 0) return;
        m_playTime = f->playTime;
        if (f->image && f->image->size() == kImageSize) std::memcpy(m_image, f->image->data(), kImageSize);
    }
    uint32_t GetPlayTime() const { return m_playTime; }
    // Copies the live game data into backup n and back.
    void BackupGameData(int32_t n) {
        if (n < 0 || n >= kBackupCount) return;
        Backup& b = m_backups[n];
        if (!b.image) b.image = std::make_unique<uint8_t[]>(kImageSize);
        std::memcpy(b.image.get(), m_image, kImageSize);
        b.playTime = m_playTime;
        b.kept = true;
    }
    void RestoreGameData(int32_t n) {
        if (n < 0 || n >= kBackupCount || !m_backups[n].kept) return;
        std::memcpy(m_image, m_backups[n].image.get(), kImageSize);
        m_playTime = m_backups[n].playTime;
    }

    // Protagonist counters and the inventory lists. Minimal for now: they live in the last 512 bytes of the
    // image (so backups carry them): 4 protagonists x 16 counters, then inventory list 0 of 48 entries
    // (item id, count, notice flag).
    static constexpr size_t kCounterAt = kImageSize - 512;
    static constexpr int32_t kCountersPerProtagonist = 16;
    static constexpr size_t kInventoryAt = kCounterAt + 4 * kCountersPerProtagonist * 4;
    static constexpr int32_t kInventorySlots = 48;
    int32_t GetCounter(int32_t protagonist, int32_t counter) const {
        int32_t v = 0;
        if (CounterOk(protagonist, counter)) std::memcpy(&v, m_image + CounterOffset(protagonist, counter), 4);
        return v;
    }
    void AddCounter(int32_t protagonist, int32_t counter, int32_t n) {
        if (!CounterOk(protagonist, counter)) return;
        const int32_t v = GetCounter(protagonist, counter) + n;
        std::memcpy(m_image + CounterOffset(protagonist, counter), &v, 4);
    }
    // The first empty slot of inventory list 0 (-1 when full), an item put into a slot, and a slot's item
    // (0 empty).
    int32_t FindEmptyInventorySlot(int32_t list) const {
        for (int32_t i = 0; list == 0 && i < kInventorySlots; ++i)
            if (GetInventoryItem(list, i) == 0) return i;
        return -1;
    }
    void AddInventoryItem(int32_t list, int32_t slot, uint16_t item, uint8_t count, uint8_t notice) {
        if (list != 0 || slot < 0 || slot >= kInventorySlots) return;
        uint8_t* e = m_image + kInventoryAt + size_t(slot) * 4;
        std::memcpy(e, &item, 2);
        e[2] = count;
        e[3] = notice;
    }
    uint16_t GetInventoryItem(int32_t list, int32_t slot) const {
        if (list != 0 || slot < 0 || slot >= kInventorySlots) return 0;
        uint16_t item;
        std::memcpy(&item, m_image + kInventoryAt + size_t(slot) * 4, 2);
        return item;
    }
    // Bit n of the game data's bit array (the coin lockers use bit 50 x bank + locker index). Minimal for now:
    // 1,024 bits in the 128 bytes before the counters; bits outside the array read 0 and are not written.
    static constexpr size_t kBitArrayAt = kCounterAt - 128;
    static constexpr int32_t kBitArrayBits = 1024;
    int32_t TestBit(int32_t n) const {
        if (n < 0 || n >= kBitArrayBits) return 0;
        return (m_image[kBitArrayAt + size_t(n / 8)] >> (n % 8)) & 1;
    }
    void SetBit(int32_t n, int32_t on) {
        if (n < 0 || n >= kBitArrayBits) return;
        uint8_t& b = m_image[kBitArrayAt + size_t(n / 8)];
        b = on != 0 ? uint8_t(b | (1u << (n % 8))) : uint8_t(b & ~(1u << (n % 8)));
    }
    // Keeps the real game data in backup 0 and starts fresh data; RestoreGameData(0) brings it back.
    void ResetGameData() {
        BackupGameData(0);
        std::memset(m_image, 0, kImageSize);
    }
    // Brings derived state up to date with the game data. Minimal for now: nothing is derived.
    void Refresh() {}

    // ---- control side
    void PutSlotFile(int32_t kind, int32_t slot, const SlotFile& file) {
        if (ValidSlot(kind, slot)) m_slots[kind][slot] = file;
    }
    bool HasSlotFile(int32_t kind, int32_t slot) const { return Find(kind, slot) != nullptr; }

    uint8_t m_image[kImageSize];
    uint32_t m_playTime = 0;            // frames
    // The game data words the mission system reads: the one-shot model-refresh request (read and cleared by
    // the switch comparison), the chosen play level (3 offers no continue) and the offset of the resume block
    // inside the image. Minimal for now (save data): plain words their owners (or tests) store.
    uint8_t m_modelRefreshRequest = 0;
    uint8_t m_chosenPlayLevel = 0;
    uint32_t m_resumeBlockOffset = 0;
    int64_t m_fileClock = -1;           // the next written file's time stamp; -1: the system clock
    std::vector<int32_t> m_slotWrites;  // the kind of every write, in order

private:
    struct Backup {
        std::unique_ptr<uint8_t[]> image;
        uint32_t playTime = 0;
        bool kept = false;
    };
    static bool CounterOk(int32_t p, int32_t c) { return p >= 0 && p < 4 && c >= 0 && c < kCountersPerProtagonist; }
    static size_t CounterOffset(int32_t p, int32_t c) { return kCounterAt + size_t(p * kCountersPerProtagonist + c) * 4; }
    static bool ValidSlot(int32_t kind, int32_t slot) {
        return (kind == 0 || kind == 1) && slot >= 1 && slot < kSlotLimit;
    }
    const SlotFile* Find(int32_t kind, int32_t slot) const {
        if (!ValidSlot(kind, slot)) return nullptr;
        const auto it = m_slots[kind].find(slot);
        return it != m_slots[kind].end() ? &it->second : nullptr;
    }
    std::map<int32_t, SlotFile> m_slots[2];
    Backup m_backups[kBackupCount];
};

// The live save data; null until the save system exists.
// ---- record values and stored names the message scripts read. Minimal for now (game data): forty plain
// record values kept within 0..999,999,999 when added to, and three stored names.
constexpr int32_t kSaveRecordValues = 40;
inline int32_t g_SaveRecordValues[kSaveRecordValues] = {};
inline int32_t GetRecordValue(int32_t n) { return n >= 0 && n < kSaveRecordValues ? g_SaveRecordValues[n] : 0; }
inline void SetRecordValue(int32_t n, int32_t v) {
    if (n >= 0 && n < kSaveRecordValues) g_SaveRecordValues[n] = v;
}
inline void AddRecordValue(int32_t n, int32_t amount) {
    if (n < 0 || n >= kSaveRecordValues) return;
    int64_t v = int64_t(g_SaveRecordValues[n]) + amount;
    v = v < 0 ? 0 : v > 999999999 ? 999999999 : v;
    g_SaveRecordValues[n] = int32_t(v);
}
inline char g_StoredNames[3][32] = {};
inline const char* GetStoredName(int32_t n) { return n >= 0 && n < 3 ? g_StoredNames[n] : ""; }

inline CSaveData* g_pSaveData = nullptr;

// The save data's control overrides by entry (0 resets an entry). Minimal for now (save data): the values
// are kept here; the override table that flags which entries reset is not loaded.
inline int32_t g_ControlOverrides[32] = {};
inline void SetControlOverride(int32_t entry, int32_t value) {
    if (entry >= 0 && entry < 32) g_ControlOverrides[entry] = value;
}
