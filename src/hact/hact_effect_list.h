// Fixed-capacity effect lists: the entries of a timeline block (timed flashes, particles, sounds, character
// effects), each an effect player with its attachment. The list updates the players whose time window holds
// the frame, after the owner's binder put the right matrix on the thread's matrix stack. Entries live inside
// the list; removal moves later entries down so that dispatch order stays the block order.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/effect/effect_play.h"
#include "src/effect/effect_play_parent.h"

constexpr uint32_t kTimelineRecordHeaderBytes = 32;
constexpr int32_t kTimelineEndWord = -1;

// Entry flags.
constexpr uint8_t kEffectEntryEnabled = 0x1;
constexpr uint8_t kEffectEntryFlag3 = 0x2;
constexpr uint8_t kEffectEntryNotReady = 0x4;

struct EffectListEntry {
    CEffectPlayBase* player = nullptr;
    int32_t bone = 0;
    uint8_t flags = 0;
    uint32_t mode = 0;
};

// One record of a timeline block, read with its bounds checked.
struct TimelineRecordView {
    const uint8_t* header = nullptr;  // 32 bytes
    int32_t words[8] = {};
};

// Walks a timeline block of `size` bytes: calls fn(record) for each record until the end record, a record
// with -1 in words 0-3, or a record (header or payload) that does not fit in the bytes left. Returns false
// when the block ended because a record did not fit (the records before it were still visited).
template <typename Fn>
bool ForEachTimelineRecord(const uint8_t* block, uint32_t size, Fn&& fn) {
    if (block == nullptr) return true;
    uint32_t pos = 0;
    for (;;) {
        if (pos > size || size - pos < kTimelineRecordHeaderBytes) return false;
        TimelineRecordView r;
        r.header = block + pos;
        std::memcpy(r.words, r.header, sizeof r.words);
        if (r.words[0] == kTimelineEndWord) return true;
        for (int i = 1; i < 4; ++i)
            if (r.words[i] == kTimelineEndWord) return true;
        const uint32_t payload = static_cast<uint32_t>(r.words[5]);
        if (r.words[5] < 0 || payload > size - pos - kTimelineRecordHeaderBytes) return false;
        if (!fn(r)) return true;
        pos += kTimelineRecordHeaderBytes + payload;
    }
}

template <uint32_t N>
class TVEffectListBase {
public:
    TVEffectListBase() : items(storage) {}
    virtual ~TVEffectListBase() { Clear(); }
    TVEffectListBase(const TVEffectListBase&) = delete;
    TVEffectListBase& operator=(const TVEffectListBase&) = delete;

    // Plays one entry: the element's update with the six arguments.
    virtual int32_t PlayEntry(EffectListEntry& entry, float time, const void* model, const float* motion,
                              int32_t bones, CEffectPlayParentBase* parent, int32_t mode) {
        return entry.player->Update(time, model, motion, bones, parent, mode);
    }

    // Appends one entry per record of the block (size bytes); records past capacity are dropped.
    // Returns false when the block was cut short by a record that does not fit.
    bool AddElements(const uint8_t* block, uint32_t size, int32_t skipNotReady) {
        return ForEachTimelineRecord(block, size, [&](const TimelineRecordView& r) {
            if (count >= N) return false;
            const bool notReady = !IsEffectPlayReady(r.header);
            if (skipNotReady != 0 && notReady) return true;
            CEffectPlayBase* player = CreateEffectPlay(r.header);
            if (player == nullptr) return true;
            EffectListEntry& e = items[count++];
            e.player = player;
            e.bone = r.words[6];
            e.flags = static_cast<uint8_t>(kEffectEntryEnabled | ((r.words[7] & 0x8) != 0 ? kEffectEntryFlag3 : 0) |
                                           (notReady ? kEffectEntryNotReady : 0));
            e.mode = static_cast<uint32_t>(r.words[7]) & 0x7u;
            return true;
        });
    }

    void Clear() {
        for (uint64_t i = 0; i < count; ++i) {
            if (items[i].player != nullptr) DestroyEffectPlay(items[i].player);
            items[i] = EffectListEntry{};
        }
        count = 0;
    }

    // Clears the attached bit of the entries (not of unready ones with keepUnready) and removes those whose
    // element has finished; a detached element then runs to its own end.
    void Disable(int32_t keepUnready) {
        for (uint64_t i = 0; i < count; ++i) {
            EffectListEntry& e = items[i];
            if (!(keepUnready != 0 && (e.flags & kEffectEntryNotReady) != 0)) e.flags &= ~kEffectEntryEnabled;
            if (e.player != nullptr && e.player->IsFinished()) Drop(e);
        }
        Compact();
    }

    // Plays the attached entries whose window holds the time and the detached ones at -1 until they finish;
    // returns the OR of what the played elements answered.
    int32_t Update(float time, const void* model, const float* motion, int32_t bones, CEffectPlayParentBase* parent,
                   int32_t mode) {
        int32_t result = 0;
        for (uint64_t i = 0; i < count; ++i) {
            EffectListEntry& e = items[i];
            if (e.player == nullptr) continue;
            if ((e.flags & kEffectEntryEnabled) != 0) {
                if (e.player->IsActive(time)) result |= PlayEntry(e, time, model, motion, bones, parent, mode);
            } else if (e.player->IsFinished()) {
                Drop(e);
            } else {
                result |= PlayEntry(e, -1.0f, model, motion, bones, parent, mode);
            }
        }
        Compact();
        return result;
    }

    uint64_t GetCount() const { return count; }
    static constexpr uint32_t Capacity() { return N; }

    EffectListEntry* items;
    uint64_t count = 0;
    EffectListEntry storage[N];

private:
    static void Drop(EffectListEntry& e) {
        DestroyEffectPlay(e.player);
        e.player = nullptr;
    }
    void Compact() {
        uint64_t w = 0;
        for (uint64_t r = 0; r < count; ++r)
            if (items[r].player != nullptr) items[w++] = items[r];
        for (uint64_t r = w; r < count; ++r) items[r] = EffectListEntry{};
        count = w;
    }
};

template <typename T, uint32_t N>
class TVEffectList : public TVEffectListBase<N> {
public:
    // The binder leaves the element's parent matrix on the top of the thread's matrix stack before it plays.
    using Binder = void (*)(T* owner, EffectListEntry& entry, float time, const void* model);
    // Each placement starts from the matrix the owner left on the stack top and gives it back afterwards, so
    // a later element on the owner's own matrix, and the owner's children, never ride an earlier placement.
    int32_t PlayEntry(EffectListEntry& entry, float time, const void* model, const float* motion, int32_t bones,
                      CEffectPlayParentBase* parent, int32_t mode) override {
        if (owner == nullptr || binder == nullptr)
            return TVEffectListBase<N>::PlayEntry(entry, time, model, motion, bones, parent, mode);
        // The stack the binders and elements write: the thread's drawing stack, else its spare one.
        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        const bool pushed = stack != nullptr && stack->push();
        binder(owner, entry, time, model);
        const int32_t result = TVEffectListBase<N>::PlayEntry(entry, time, model, motion, bones, parent, mode);
        if (pushed) stack->pop();
        return result;
    }
    T* owner = nullptr;
    Binder binder = nullptr;
};

// A binder that hands the entry to an owner's member.
template <typename T, void (T::*Place)(EffectListEntry&)>
void PlaceByMember(T* owner, EffectListEntry& entry, float /*time*/, const void* /*model*/) {
    (owner->*Place)(entry);
}

template <typename T, uint32_t N>
class TVEffectListCustom : public TVEffectList<T, N> {
public:
    int32_t PlayEntry(EffectListEntry& entry, float time, const void* model, const float* motion, int32_t bones,
                      CEffectPlayParentBase* parent, int32_t mode) override {
        if (typeFilter != 0 && static_cast<uint32_t>(entry.player->GetTypeId()) != typeFilter) return 0;
        TVEffectList<T, N>::PlayEntry(entry, time, model, motion, bones, parent, mode);
        return 1;
    }
    uint32_t typeFilter = 0;
};
