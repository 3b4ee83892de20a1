// Motion::EventWindows: which timed event windows of the playing motion are ahead, active or over this
// frame, per event part (0-33), refreshed once a frame from the motion's event list. Fighter code and the
// human motion read it to time attacks, holds and control flags.
#pragma once

#include <cstdint>

namespace Motion {

struct ListEntry;
struct EntryList;

constexpr uint32_t kEventParts = 34;
constexpr uint32_t kMaxActiveWindows = 4;
constexpr uint32_t kControlFlagPart = 29;  // its active windows' values become the human motion's event flags

enum EventState : uint32_t {
    kEventNone = 0,
    kEventAhead = 1,
    kEventActive = 2,
    kEventOver = 3,
    kEventAheadAndOver = 4,
};

class EventWindows {
public:
    struct Part {
        uint8_t activeCount;
        uint8_t changed;
        const ListEntry* active[kMaxActiveWindows];
        const ListEntry* next;  // of the windows not yet over, the one that ends first
        uint32_t state;
        uint32_t previousState;
    };

    // The per-frame refresh: BeginFrame, then (with a list) Scan and UpdateChanged.
    void Update(const EntryList* list, float frame, float previousFrame);
    void BeginFrame();
    void Scan(const EntryList* list, float frame, float previousFrame);
    void UpdateChanged();
    void Clear();

    uint32_t GetState(uint32_t part) const { return part < kEventParts ? parts_[part].state : 0; }
    bool IsActive(uint32_t part) const { return GetState(part) == kEventActive; }
    bool HasState(uint32_t part) const { return GetState(part) != kEventNone; }
    uint32_t GetActiveCount(uint32_t part) const { return part < kEventParts ? parts_[part].activeCount : 0; }
    bool HasChanged(uint32_t part) const { return part < kEventParts && parts_[part].changed != 0; }
    const ListEntry* GetActiveEntry(uint32_t part, uint32_t k) const;
    const ListEntry* GetFirstActiveEntry(uint32_t part) const { return GetActiveEntry(part, 0); }
    const ListEntry* GetNextEntry(uint32_t part) const { return part < kEventParts ? parts_[part].next : nullptr; }
    // The part has active entries and (being active) equals expected.
    bool IsActiveAs(uint32_t part, bool expected) const;
    bool HasActiveValue(uint32_t part, uint32_t value) const;
    // Bit (31 - value) for every active window of the part whose value is 31 or less.
    uint32_t ControlFlags(uint32_t part = kControlFlagPart) const;

    // Setters for code that drives a part by hand.
    void SetUpcoming(uint32_t part);
    void SetPassed(uint32_t part);
    // State active and the entry appended (refused, with the count unchanged, when four are active);
    // returns the previous active count.
    uint32_t AddActive(uint32_t part, const ListEntry* entry);

private:
    void Touch(uint32_t part) { touched_ |= uint64_t{1} << part; }

    Part parts_[kEventParts] = {};
    // Bit n set when part n may hold anything but zeros: the frame's refresh walks only those parts (a
    // passer-by's motion has windows on a few parts of the 34, and every human refreshes them each frame).
    uint64_t touched_ = 0;
};

}  // namespace Motion
