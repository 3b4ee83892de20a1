// Karaoke's talk module: the gestures of a human talking in the karaoke room. Minimal for now: karaoke's own
// start, gestures and bank motions are not built; it does what the base talk module does (nothing).
#pragma once

#include "src/motion/talk_module.h"

class KaraokeTalkModule : public TalkModule {
public:
    using TalkModule::TalkModule;
};
