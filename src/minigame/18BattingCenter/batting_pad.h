// The pad listener of the batting centre (and of the games that share its camera and input): one listener
// at input slot 0, row 7, that masks nothing and publishes itself in the batting globals.
#pragma once

#include "src/sixaxis_listener.h"

class MGBattingPad final : public CSIXAXISListener {
public:
    // The new listener, attached and published (the newest wins the globals' slot); null without memory.
    static MGBattingPad* Create();
    ~MGBattingPad() override;

    // The configured decide button pressed this frame within the listener's enabled buttons.
    bool DecidePressed();
    // The left stick pushed further than half way (axes the listener may not read count as 0).
    bool StickDeflected();

private:
    MGBattingPad() : CSIXAXISListener("MGBattingPad") {}
};
