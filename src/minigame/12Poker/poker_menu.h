// The poker menus and overlays: the continue menu (select window with its decision blink) and the rule
// pictures viewer.
#pragma once

#include <cstdint>

class CSIXAXISListener;

// minimal for now: a menu of kind and cursor that takes the confirm button; the windows, their blink and
// their drawing come with the poker menus.
class PokerMenu {
public:
    void Open(int32_t kind, int32_t cursor) {
        this->kind = kind;
        this->cursor = cursor;
    }
    // Reads the cursor keys and the confirm button; 1 when confirm was pressed.
    int32_t TakeInput(CSIXAXISListener* listener);
    void Decide() { decided = 1; }
    int32_t IsBlinking() const { return 0; }
    int32_t TakeDecided() {
        const int32_t d = decided;
        decided = 0;
        return d;
    }
    void Draw() { ++draws; }
    void Release() {}

    int32_t kind = 0;
    int32_t cursor = 0;
    int32_t decided = 0;
    int32_t draws = 0;
};

// minimal for now: the rule pictures open in the page viewer with the poker menus.
class RulePictureViewer {
public:
    void Close() { open = 0; }

    int32_t open = 0;
    int32_t picture = -1;
};
