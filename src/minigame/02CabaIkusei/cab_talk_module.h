// The club's talk module: what a club hostess does with her hands while she talks at a club table. The
// hostesses keep no talk state, so starting a talk does nothing; a bank motion of the talk is played as a club
// gesture through the club-visit manager.
#pragma once

#include "src/motion/talk_module.h"

class CabTalkModule : public TalkModule {
public:
    using TalkModule::TalkModule;
    void Start() override {}
    void PlayBankMotion(int32_t motion, uint8_t ground, uint8_t applyNow) override;
};
