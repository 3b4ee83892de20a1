// The movie-texture manager (id 172): movies that play on stage surfaces during a cut-scene. Each entry has
// a name, a texture slot and a window on the cut-scene's time line; the entries are kept ordered by start
// time with a ring of those still to come. While an entry plays, its player renders in texture mode and
// texture slot n of every stage mesh shows the player's render texture.
#pragma once

#include <cstdint>
#include <map>

#include "src/action/action_base.h"

class CSofdecPlayer;

constexpr int32_t kMovieTexManagerId = 172;
constexpr int32_t kMovieTexQueueSize = 16;
constexpr uint32_t kMovieTexNameCapacity = 256;

struct MovieTexEntry {
    float startTime = 0.0f;
    int32_t state = 0;  // 0 idle, 1 head requested, 2 preparing or prepared, 3 playing, 4 ended, 5 done
    int32_t textureSlot = 0;
    float endTime = 0.0f;
    CSofdecPlayer* player = nullptr;
    void* headBlock = nullptr;
    int32_t headArrived = 0;
    int32_t id = 0;
    char name[kMovieTexNameCapacity] = {};
    uint16_t headRequest = 0xFFFF;

    void RequestHead();
    void Release();
    static void OnHeadLoaded(void* user, uint32_t size, int32_t result, uint32_t fileHandle);
};

class CActionMovieTexManager final : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionMovieTexManager() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    int32_t Add(int32_t textureSlot, float startTime, float endTime, const char* name);
    void BuildQueue(float fromTime);
    void Remove(int32_t id, float fromTime);
    void RemoveAll();
    int32_t RequestFrontHead();
    int32_t IsFrontReady() const;
    int32_t IsFrontPlaying(int32_t id) const;
    int32_t StartFront(int32_t id);
    void PopFront(int32_t id);
    // The cut-scene's time for the current (front) movie: its head is asked for, it starts once the time
    // reaches its window and leaves the ring once the time has passed its end. Returns 1.
    int32_t SetTime(float time);

    const std::map<float, MovieTexEntry*>& Entries() const { return m_entries; }
    MovieTexEntry* Front() const { return m_count > 0 ? m_queue[m_read] : nullptr; }
    int32_t QueuedCount() const { return m_count; }

private:
    std::map<float, MovieTexEntry*> m_entries;
    MovieTexEntry* m_queue[kMovieTexQueueSize] = {};
    int32_t m_read = 0;
    int32_t m_write = 0;
    int32_t m_count = 0;
    int32_t m_nextId = 0;
};
