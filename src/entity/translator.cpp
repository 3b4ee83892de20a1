#include "src/entity/translator.h"

#include "src/wanderer/ai_chip.h"

void translator::Stop() {}
bool translator::Command(int32_t, const void*) { return false; }
bool translator::CommandAfter(int32_t, const void*) { return false; }
bool translator::CommandQueued(int32_t, const void*) { return false; }
void translator::Step() {}
bool translator::IsRunning() { return false; }

namespace {

AIChip* LastAlongChildren(AIChip* chip) {
    while (chip->m_child != nullptr) chip = chip->m_child;
    return chip;
}

}  // namespace

void ReleaseChipChain(AIChip** holder, int32_t keepChild) {
    AIChip* chip = *holder;
    if (chip == nullptr) return;
    if (keepChild != 0) chip->m_child = nullptr;
    if (chip->m_followUp != nullptr) {
        AIChip* last = LastAlongChildren(chip->m_followUp);
        ReleaseChipChainAfter(&last->m_followUp);
        ReleaseChipChain(&chip->m_followUp, 0);
        chip->m_followUp = nullptr;
    }
    AIChip* child = chip->m_child;
    if ((chip->m_flags & kAIChipNoStopOnRelease) == 0) chip->Stop();
    delete chip;
    *holder = nullptr;
    if (child != nullptr) ReleaseChipChain(&child, 0);
}

void ReleaseChipChainAfter(AIChip** holder) {
    if (*holder == nullptr) return;
    AIChip* last = LastAlongChildren(*holder);
    ReleaseChipChainAfter(&last->m_followUp);
    ReleaseChipChain(holder, 0);
}

WandererTranslator::~WandererTranslator() { WandererTranslator::Stop(); }

void WandererTranslator::Stop() {
    if (m_chain == nullptr) return;
    AIChipRunner::SetCurrentOwner(m_owner);
    AIChip* last = LastAlongChildren(m_chain);
    if (last->m_followUp != nullptr) ReleaseChipChainAfter(&last->m_followUp);
    ReleaseChipChain(&m_chain, 0);
}
