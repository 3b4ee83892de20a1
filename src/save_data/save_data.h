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

    // ---- control side
    void PutSlotFile(int32_t kind, int32_t slot, const SlotFile& file) {
        if (ValidSlot(kind, slot)) m_slots[kind][slot] = file;
    }
    bool HasSlotFile(int32_t kind, int32_t slot) const { return Find(kind, slot) != nullptr; }

    uint8_t m_image[kImageSize];
    uint32_t m_playTime = 0;            // frames
    int64_t m_fileClock = -1;           // the next written file's time stamp; -1: the system clock
    std::vector<int32_t> m_slotWrites;  // the kind of every write, in order

private:
    struct Backup {
        std::unique_ptr<uint8_t[]> image;
        uint32_t playTime = 0;
        bool kept = false;
    };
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
inline CSaveData* g_pSaveData = nullptr;
