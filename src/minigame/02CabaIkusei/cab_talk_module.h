// The club's talk module: what a club hostess does with her hands while she talks at a club table. The
// hostesses keep no talk state, so starting a talk does nothing. Minimal for now (cabaret minigames: the
// club-visit gestures are not built): a bank motion is not played.
#pragma once

#include "src/motion/talk_module.h"

class CabTalkModule : public TalkModule {
public:
    using TalkModule::TalkModule;
    void Start() override {}
};
