// The ranking screen both galleries show after a run: the 32 places of the record and the run's own row in
// a framed window, one row tall at first and, on a press, the whole list scrolled with the pad. The screen
// class of each gallery builds on it and gives what differs: its object root, its entry (and so its
// score), where the window stands, its picture, its cue and how it enters draw pass 3.
#pragma once

#include <cstdint>

class CSIXAXISListener;

namespace MGShooting {

template <class Entry>
struct MGShootingRankSnapshotOf {
    int32_t place = -1;  // 0-31, or 32 when the run is not ranked
    Entry entries[33];
};

template <class Entry>
struct MGShootingRankRow {
    float pos[4] = {};
    Entry entry;
    int32_t digitCount = 0;
    uint8_t digits[decltype(Entry::score)::kMaxDigits] = {};
};

// Place i as its ordinal format: 0 "st", 1 "nd", 2 "rd", 3 "th", by the place's last digit from 20 on.
int32_t ShootingOrdinalKind(int32_t place);

// `Derived` gives: static float WindowTop(height, screen height, scale) for the window's top edge,
// static int32_t PictureId() for the glyph texture, static void PlayOpenCue(), and may hide OnSetUp (run at
// the end of SetUp) and OnRegistered (run once the screen is on the object list).
template <class Derived, class Obj, class Context, class Entry>
class MGShootingRankScreen : public Obj {
public:
    using Snapshot = MGShootingRankSnapshotOf<Entry>;
    using Row = MGShootingRankRow<Entry>;
    using Score = decltype(Entry::score);
    static constexpr int32_t kRows = 33;

    ~MGShootingRankScreen() override {
        if (s_instance == this) s_instance = nullptr;
    }
    // Creates the screen under the effect heap and puts it on the object list; a screen that exists already
    // stops closing. True when a screen exists afterwards.
    static bool Show(const Snapshot& snapshot);
    static void Close() {
        if (s_instance != nullptr) s_instance->m_closing = 1;
    }
    static bool IsDone() { return s_instance == nullptr || s_instance->m_state > 5; }
    static Derived* Instance() { return static_cast<Derived*>(s_instance); }
    // The pad the screen reads (the game's listener); null reads no buttons.
    static inline CSIXAXISListener* s_pad = nullptr;

    void SetUp(const Snapshot& snapshot);
    int32_t Update(const Context& context) override;
    // The framed window with its title, the rows' backgrounds and their texts, clipped to the window.
    void Draw(int32_t pass) override;

    void OnSetUp() {}
    void OnRegistered() {}

    int32_t m_state = 1;
    int32_t m_wait = 0;
    int32_t m_closing = 0;
    Row m_rows[kRows];
    int32_t m_place = 0;
    float m_scroll = 0.0f;
    float m_scrollTarget = 0.0f;
    float m_height = 0.0f;
    float m_heightTarget = 0.0f;
    float m_levelWidth = 0.0f;
    float m_scoreWidth = 0.0f;

private:
    static inline MGShootingRankScreen* s_instance = nullptr;
};

}  // namespace MGShooting
