// The dealer's talk.
#include "src/minigame/11Roulette/roulette_talk.h"

#include "src/msg/ccc.h"

namespace mng_roulette {

CRouletteTaskTalk::CRouletteTaskTalk() : CRouletteTask(0, kRouletteTaskPrecedence) { ResetHandlers(); }

void CRouletteTaskTalk::Start(uint8_t talkKind) {
    kind = talkKind;
    framesWithoutTalkSystem = 0;
    ResetHandlers();
    SetState(&CRouletteTaskTalk::RequestDealerTalk);
    m_idle = 0;
}

void CRouletteTaskTalk::RequestDealerTalk() {
    // Another talk, a heat action or a caption holds talks back: ask again next frame.
    CCCC* talk = GetCCCC();
    if (talk == nullptr) {
        GiveUpWithoutTalkSystem();
        return;
    }
    framesWithoutTalkSystem = 0;
    if (!talk->CanStartTalk()) return;
    talk->RequestTalk(kRouletteDealerSpeaker, kind, kRouletteDealerTalkGroup, kRouletteDealerSpeaker, 0);
    SetState(&CRouletteTaskTalk::WaitDealerTalk);
}

void CRouletteTaskTalk::WaitDealerTalk() {
    const CCCC* talk = GetCCCC();
    if (talk == nullptr) {
        GiveUpWithoutTalkSystem();
        return;
    }
    framesWithoutTalkSystem = 0;
    if (!talk->CanStartTalk() || talk->talkPlayer != nullptr) return;
    Finish();
}

void CRouletteTaskTalk::GiveUpWithoutTalkSystem() {
    // The stage creates its talk system with itself, so one missing for a whole second is missing for good:
    // nobody could ever speak, and the visit goes on without the dealer rather than wait for ever. A talk
    // that is only held back (the system is there) is waited for however long it takes.
    if (++framesWithoutTalkSystem >= kRouletteTalkSystemWait) Finish();
}

void CRouletteTaskTalk::Finish() {
    Unbind(mng_billiard::kBindState);
    m_idle = 1;
}

}  // namespace mng_roulette
