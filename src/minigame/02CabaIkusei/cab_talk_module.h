// The club's talk module: the gestures of a human talking at a club table. Minimal for now: the club's own
// start, gestures and bank motions are not built; it does what the base talk module does (nothing).
#pragma once

#include "src/motion/talk_module.h"

class CabTalkModule : public TalkModule {
public:
    using TalkModule::TalkModule;
};
