// Stream preload lists and their players. A preload list holds stream names ordered by the time at which
// a cut-scene or talk scene needs them; the BGM player (BGM-group ADX ports and the AIX ports) and the
// voice player (voice-group ADX ports) prepare the entries one after another on free ports, paused and
// buffered, so that a stream starts at once when the scene's timeline reaches it.
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/stream_port.h"

struct StreamPreloadEntry {
    StreamPreloadEntry* previous = nullptr;
    StreamPreloadEntry* next = nullptr;
    char name[kStreamNameChars] = {};
    float time = 0.0f;
    int32_t kind = 0;  // 0 ADX, 1 AIX
    int32_t mode = 0;  // the AIX port's mode
    uint32_t handle = kStreamNoHandle;
};

class stream_preloadlist {
public:
    stream_preloadlist() = default;
    virtual void Touch() {}
    virtual ~stream_preloadlist();
    stream_preloadlist(const stream_preloadlist&) = delete;
    stream_preloadlist& operator=(const stream_preloadlist&) = delete;

    // Inserts an entry in time order; nothing when the same name, time and kind are listed, or when the
    // name does not fit an entry (259 characters). 1 when added.
    int32_t AddEntry(const char* name, float time, int32_t kind, int32_t mode);
    void ClearEntries();
    void RemoveEntry(const char* name, float time, int32_t kind);
    StreamPreloadEntry* FindByName(const char* name) const;
    StreamPreloadEntry* FindEntry(const char* name, float time, int32_t kind) const;
    // Both cursors move to the first entry whose time is at least the given time.
    void SeekTime(float time);

    StreamPreloadEntry* Head() const { return m_head; }
    StreamPreloadEntry* Tail() const { return m_tail; }
    int32_t Count() const { return m_count; }
    StreamPreloadEntry* LoadCursor() const { return m_load; }
    StreamPreloadEntry* PlayCursor() const { return m_play; }
    void SetLoadCursor(StreamPreloadEntry* e) { m_load = e; }
    void SetPlayCursor(StreamPreloadEntry* e) { m_play = e; }

private:
    StreamPreloadEntry* m_head = nullptr;
    StreamPreloadEntry* m_tail = nullptr;
    int32_t m_count = 0;
    StreamPreloadEntry* m_load = nullptr;
    StreamPreloadEntry* m_play = nullptr;
};

// Player states.
enum : int32_t { kPreloadNew = 0, kPreloadFilling = 1, kPreloadWaiting = 2, kPreloadDone = 3 };

class CSndPreloadListPlayer {
public:
    CSndPreloadListPlayer() = default;
    virtual ~CSndPreloadListPlayer() = default;
    CSndPreloadListPlayer(const CSndPreloadListPlayer&) = delete;
    CSndPreloadListPlayer& operator=(const CSndPreloadListPlayer&) = delete;

    virtual void StopPorts() = 0;
    virtual void Update() { StepState(); }
    virtual bool IsFilled() const = 0;

    void StepState();
    // Installs another list; the prepared, unstarted streams of the current one are stopped and its
    // cursors put back on the earliest of them. The old list goes to *old when asked.
    void SwapList(stream_preloadlist* newList, stream_preloadlist** old);
    uint32_t GetPreloadedHandle(const char* name, float time, int32_t kind) const;
    uint32_t PlayEntry(const char* name, float time, int32_t kind, int32_t frames, int32_t volume);
    uint32_t PlayEntryByName(const char* name, int32_t frames, int32_t volume);
    uint32_t PlayNextEntry(int32_t frames, int32_t volume);
    int32_t StartEntryHandle(uint32_t handle, int32_t frames, int32_t volume);
    void SeekTime(float time);

    stream_preloadlist* GetList() const { return m_list; }
    stream_preloadlist& OwnList() { return m_own; }
    int32_t GetPlayerState() const { return m_state; }
    void SetPlayerState(int32_t state) { m_state = state; }

protected:
    // The ports SwapList looks at: the player's range (null entries skipped).
    virtual int32_t RangeCount() const = 0;
    virtual CSndStreamPort* RangePort(int32_t i) const = 0;
    // A table entry, null outside the table or when the table has no port there.
    static CSndStreamPort* PortOf(CSndStreamPort* const* table, int32_t index, int32_t capacity);
    uint32_t Start(StreamPreloadEntry* entry, int32_t frames, int32_t volume);

    stream_preloadlist* m_list = &m_own;
    stream_preloadlist m_own;
    int32_t m_state = kPreloadNew;
};

class CSndBgmPreloadPlayer final : public CSndPreloadListPlayer {
public:
    void StopPorts() override;
    void Update() override;
    bool IsFilled() const override;
    void SetPorts(CSndStreamPort* const* adx, int32_t adxFirst, int32_t adxCount, CSndStreamPort* const* aix,
                  int32_t aixFirst, int32_t aixCount);

private:
    int32_t RangeCount() const override { return m_adxCount + m_aixCount; }
    CSndStreamPort* RangePort(int32_t i) const override;
    bool AnyAdx(bool (*test)(const CSndStreamPort&)) const;
    bool AnyAix(bool (*test)(const CSndStreamPort&)) const;
    bool Place(StreamPreloadEntry* e);

    CSndStreamPort* const* m_adx = nullptr;
    CSndStreamPort* const* m_aix = nullptr;
    int32_t m_adxFirst = 0, m_adxCount = 0;
    int32_t m_aixFirst = 0, m_aixCount = 0;
};

class CSndVoicePreloadPlayer final : public CSndPreloadListPlayer {
public:
    void StopPorts() override;
    void Update() override;
    bool IsFilled() const override;
    void SetPorts(CSndStreamPort* const* adx, int32_t first, int32_t count);

private:
    int32_t RangeCount() const override { return m_count; }
    CSndStreamPort* RangePort(int32_t i) const override;

    CSndStreamPort* const* m_adx = nullptr;
    int32_t m_first = 0, m_count = 0;
};

class StreamPreloadPlayers {
public:
    // Binds both players to the ports of a configuration; 0 for configurations 0, 4 (binding left as it
    // was) and 9 or above.
    int32_t Configure(int32_t configuration);
    // Lets go of the ports (the stream system destroys them).
    void Unbind();
    void Start();
    void Clear();
    void Update();
    bool IsConfigured() const { return m_configured != 0; }
    bool IsStarted() const { return m_started != 0; }
    CSndBgmPreloadPlayer& Bgm() { return m_bgm; }
    CSndVoicePreloadPlayer& Voice() { return m_voice; }

private:
    uint8_t m_started = 0;
    uint8_t m_configured = 0;
    CSndBgmPreloadPlayer m_bgm;
    CSndVoicePreloadPlayer m_voice;
};

StreamPreloadPlayers& GetStreamPreloadPlayers();

// Names of streams inside bound archives: "BGM:", "VOICE:" or "VOICEADV:" and the path's file name (after
// the last '/', '\' or ':'), cut to the 260-character buffer.
void MakeBgmArchiveName(char* out, const char* path);
void MakeVoiceArchiveName(char* out, const char* path);
void MakeVoiceAdvArchiveName(char* out, const char* path);
