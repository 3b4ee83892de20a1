// The talk-scene voice player: plays the voice files of a talk scene one after another, gaplessly, on two
// private stream ports used in turn; while one plays the current line the other holds the next line
// prepared and paused. These ports are outside the stream system's tables; the stream system only runs
// the controller's frame update and forwards its game-wide pauses.
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/stream_port.h"

constexpr uint32_t kAdvVoiceNameChars = 32;  // 31 characters and the terminator

class CSndADVVoiceTalkControler {
public:
    CSndADVVoiceTalkControler() = default;
    virtual ~CSndADVVoiceTalkControler();
    CSndADVVoiceTalkControler(const CSndADVVoiceTalkControler&) = delete;
    CSndADVVoiceTalkControler& operator=(const CSndADVVoiceTalkControler&) = delete;

    // Creates the two ports (a second Init first lets go of the ports of the first); nothing for a null
    // set name.
    void Init(const char* setName, int32_t archiveMode);
    // Activates the controller at the first name; refused (0) unless both ports exist.
    int32_t Start();
    void Deactivate() { m_active = 0; }
    void Terminate();
    // Appends a voice file name; names already listed, and names of 32 characters or more, are refused.
    void AddName(const char* name);
    void ClearNames();
    const char* GetNextName() const;
    void AdvanceCursor();
    uint32_t PrepareOnPort(const char* name, int32_t index);
    uint32_t ClaimPort(int32_t index, const char* name, int32_t category);
    void PlayNext();
    void Update();
    int32_t IsBusy() const;
    int32_t IsStarted() const;
    int32_t IsPaused() const;
    int32_t IsHandleStale() const;
    int32_t IsNextReady() const;
    void Pause(int32_t flag);
    void Stop(int32_t frames);
    int32_t TakeLevel();
    int32_t GetCurrentIndex() const { return m_current; }
    int32_t GetOtherIndex() const { return (m_current - 1) & 1; }
    int32_t SwapIndex();
    void DrawDebug(int32_t x, int32_t y) const;

    // Per-port accessors by index (0 or 1; anything else, or a missing port, gives 0, -1 or null).
    float GetPortSeconds96k(int32_t index) const;
    void GetPortTimeParts(int32_t index, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) const;
    const char* GetPortName(int32_t index) const;
    int32_t GetPortState(int32_t index) const;
    int32_t GetPortOutputVolume(int32_t index) const;
    void* GetPortHookA(int32_t) const { return nullptr; }
    void* GetPortHookB(int32_t) const { return nullptr; }

    bool IsActive() const { return m_active != 0; }
    bool IsCreated() const { return m_created != 0; }
    uint32_t GetCurrentHandle() const { return m_handle; }
    int32_t GetNameCount() const { return m_count; }
    CSndStreamPort* GetPort(int32_t index) const { return index == 0 || index == 1 ? m_port[index] : nullptr; }

private:
    struct NameNode {
        NameNode* previous;
        NameNode* next;
        char name[kAdvVoiceNameChars];
    };
    CSndStreamPort* Current() const { return m_port[m_current & 1]; }
    CSndStreamPort* Other() const { return m_port[GetOtherIndex()]; }

    CSndStreamPort* m_port[2] = {nullptr, nullptr};
    int32_t m_current = 1;
    uint32_t m_handle = kStreamNoHandle;
    char m_setName[kAdvVoiceNameChars] = {};
    NameNode* m_head = nullptr;
    NameNode* m_tail = nullptr;
    int32_t m_count = 0;
    NameNode* m_cursor = nullptr;
    int32_t m_active = 0;
    int32_t m_archiveMode = 0;
    int32_t m_created = 0;
    uint32_t m_serial = 0;
};

CSndADVVoiceTalkControler& GetAdvVoiceTalk();
