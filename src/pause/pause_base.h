// A page of the pause menu: the ten operations through which the pause root (and the mail notice) drive
// it. The base answers as a page that is open, unfinished and has nothing to report; the pages (items,
// mail, map, side stories, tips, options) override what they need.
#pragma once

#include <cstdint>

class CPauseBase {
public:
    virtual void DrawFrame() {}
    virtual int32_t IsFinished() { return 0; }
    virtual ~CPauseBase() = default;
    virtual void Open() {}
    virtual void Close() {}
    virtual void Update() {}
    virtual void Draw() {}
    // Non-zero when the page ends the whole pause menu.
    virtual int32_t GetResult() { return 0; }
    // Non-zero when the page asks to be closed (back to the root menu); the root's own answer is its
    // close request, which the pages poll.
    virtual int32_t GetState() { return 0; }
    virtual void Refresh() {}
};
