/*
 * Keeps the stack as a doubly linked list threaded through the sources themselves, with its top in
 * one file-wide pointer. Push unlinks before it links, so a source is in the list at most once,
 * and destruction takes it out.
 */
#include "src/action/action_event_sea_frame.h"

namespace {
namespace sea_frame {

EffectSeaFrameBase* g_top = nullptr;

}  // namespace sea_frame
}  // namespace

void EffectSeaFrameBase::Push() {
    Unlink();
    next = sea_frame::g_top;
    if (next != nullptr) next->previous = this;
    sea_frame::g_top = this;
    owner = &sea_frame::g_top;
}

EffectSeaFrameBase::~EffectSeaFrameBase() { Unlink(); }

void EffectSeaFrameBase::Unlink() {
    if (owner == nullptr) return;
    if (previous != nullptr) {
        previous->next = next;
    } else if (*owner == this) {
        *owner = next;
    }
    if (next != nullptr) next->previous = previous;
    next = previous = nullptr;
    owner = nullptr;
}

EffectSeaFrameBase* EffectSeaFrameBase::Current() { return sea_frame::g_top != nullptr ? sea_frame::g_top->self : nullptr; }
