// The cue-sheet file object of a sheet slot: one asynchronous read of one cue-sheet file, into the slot's
// preallocated block or into a buffer of its own.
#pragma once

#include <cstdint>

// States: 0 idle, 1 reading, 2 loaded, 3 cancelling, 4 cancelled.
constexpr uint32_t kCueSheetFileIdle = 0;
constexpr uint32_t kCueSheetFileReading = 1;
constexpr uint32_t kCueSheetFileLoaded = 2;
constexpr uint32_t kCueSheetFileCancelling = 3;
constexpr uint32_t kCueSheetFileCancelled = 4;

class snd_sys_cuesheet_file_base {
public:
    virtual ~snd_sys_cuesheet_file_base() = default;
    // 1, or 0 when a read already exists.
    virtual int32_t Load(const char* path, void* block, uint32_t capacity) = 0;
    virtual void Reserved() {}
    virtual void Cancel() = 0;
    virtual void Update() = 0;
    virtual void* GetData() const = 0;
    virtual uint32_t GetSize() const = 0;
    virtual void Release() = 0;
    virtual void Close() = 0;
    virtual const char* GetFileName() const = 0;
    virtual uint32_t GetState() const { return m_state; }

protected:
    snd_sys_cuesheet_file_base() = default;
    uint32_t m_state = kCueSheetFileIdle;
};

class CFileCueSheet;

// Reads through a cue-sheet loader of the game's file manager; the manager runs the loader's completion on
// the main thread, and Update takes up its result.
class snd_sys_cuesheet_file_vosk final : public snd_sys_cuesheet_file_base {
public:
    snd_sys_cuesheet_file_vosk() = default;
    ~snd_sys_cuesheet_file_vosk() override;
    snd_sys_cuesheet_file_vosk(const snd_sys_cuesheet_file_vosk&) = delete;
    snd_sys_cuesheet_file_vosk& operator=(const snd_sys_cuesheet_file_vosk&) = delete;

    int32_t Load(const char* path, void* block, uint32_t capacity) override;
    void Cancel() override;
    void Update() override;
    void* GetData() const override;
    uint32_t GetSize() const override;
    void Release() override;
    void Close() override;
    const char* GetFileName() const override;

    // True while a read exists that may still write into its block.
    bool IsBusy() const;

private:
    void DeleteRead();
    CFileCueSheet* m_read = nullptr;
};
