/*
 * Turns a list of timed windows and a pair of frames, previous and current, into a state per event
 * part. A refresh moves the old states aside, scans one or more lists on top of the cleared parts,
 * and then compares old and new activity. The touched bit set ties these steps together: whatever
 * writes a part must mark it, or the next refresh would leave its old contents standing.
 */
#include "src/motion/event_windows.h"

#include <cstring>

#include "src/motion/file_motion_property.h"

namespace Motion {

void EventWindows::Clear() {
    std::memset(parts_, 0, sizeof parts_);
    touched_ = 0;
}

void EventWindows::BeginFrame() {
    // A part outside the touched set is all zeros and stays so: its previous state is its state, 0.
    uint64_t touched = touched_, kept = 0;
    while (touched != 0) {
        const uint32_t part = uint32_t(__builtin_ctzll(touched));
        touched &= touched - 1;
        Part& p = parts_[part];
        const uint32_t state = p.state;
        std::memset(&p, 0, sizeof p);
        p.previousState = state;
        // A part with a state stays in the set for one more refresh, because its previousState
        // must still be cleared then. With state 0 the part is now all zeros and can drop out.
        if (state != 0) kept |= uint64_t{1} << part;
    }
    touched_ = kept;
}

// An active part stays active; only none and over are changed, so the order of the windows in a
// list does not weaken a state.
void EventWindows::SetUpcoming(uint32_t part) {
    if (part >= kEventParts) return;
    Touch(part);
    uint32_t& s = parts_[part].state;
    if (s == kEventNone) s = kEventAhead;
    else if (s == kEventOver) s = kEventAheadAndOver;
}

void EventWindows::SetPassed(uint32_t part) {
    if (part >= kEventParts) return;
    Touch(part);
    uint32_t& s = parts_[part].state;
    if (s == kEventNone) s = kEventOver;
    else if (s == kEventAhead) s = kEventAheadAndOver;
}

uint32_t EventWindows::AddActive(uint32_t part, const ListEntry* entry) {
    if (part >= kEventParts) return 0;
    Touch(part);
    Part& p = parts_[part];
    const uint32_t before = p.activeCount;
    p.state = kEventActive;
    if (p.activeCount < kMaxActiveWindows) p.active[p.activeCount++] = entry;
    return before;
}

void EventWindows::Scan(const EntryList* list, float frame, float previousFrame) {
    if (list == nullptr) return;
    for (uint32_t i = 0; i < list->count; ++i) {
        const ListEntry& e = list->entries[i];
        if (e.Unused() || e.kind >= kEventParts) continue;  // only parts 0-33 have room
        const float s = float(e.start), end = float(e.end);
        bool ahead = false, active = false;
        // A window of no length fires once, when the frame crosses half a frame before it. With
        // start and end 10 the limit is 9.5: going from 9 to 10 is active, from 10 to 11 is over.
        if (e.start == e.end) {
            const float f = s - 0.5f;
            ahead = frame < f;
            active = !ahead && previousFrame < f;
        } else {
            ahead = frame < s;
            // The second test catches a window jumped over in one step. For 10 to 12, going from 9
            // to 14 is past 12.5 but still counts as active for this frame.
            active = !ahead && (frame <= end + 0.5f || previousFrame < s);
        }
        if (active)
            AddActive(e.kind, &e);
        else if (ahead)
            SetUpcoming(e.kind);
        else
            SetPassed(e.kind);
        if (frame <= end) {
            Part& p = parts_[e.kind];
            // The earliest end wins, and on equal ends the later entry of the list.
            if (p.next == nullptr || !(p.next->end < e.end)) p.next = &e;
        }
    }
}

void EventWindows::UpdateChanged() {
    // An untouched part is inactive now and was before: its changed flag is already 0.
    for (uint64_t touched = touched_; touched != 0; touched &= touched - 1) {
        Part& p = parts_[__builtin_ctzll(touched)];
        p.changed = (p.state == kEventActive) != (p.previousState == kEventActive) ? 1 : 0;
    }
}

void EventWindows::Update(const EntryList* list, float frame, float previousFrame) {
    BeginFrame();
    if (list == nullptr) return;
    Scan(list, frame, previousFrame);
    UpdateChanged();
}

const ListEntry* EventWindows::GetActiveEntry(uint32_t part, uint32_t k) const {
    if (part >= kEventParts || k >= parts_[part].activeCount) return nullptr;
    return parts_[part].active[k];
}

bool EventWindows::IsActiveAs(uint32_t part, bool expected) const {
    return GetActiveCount(part) > 0 && IsActive(part) == expected;
}

bool EventWindows::HasActiveValue(uint32_t part, uint32_t value) const {
    for (uint32_t k = 0; k < GetActiveCount(part); ++k)
        if (parts_[part].active[k]->value == value) return true;
    return false;
}

uint32_t EventWindows::ControlFlags(uint32_t part) const {
    uint32_t flags = 0;
    for (uint32_t k = 0; k < GetActiveCount(part); ++k) {
        const uint32_t v = parts_[part].active[k]->value;
        // Value 0 gives bit 31 and value 2 gives 0x20000000; larger values would make the shift
        // count wrap.
        if (v <= 31) flags |= 1u << (31 - v);
    }
    return flags;
}

}  // namespace Motion
