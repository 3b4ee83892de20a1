/*
 * Computes the step by which effect managers age elements, reading the action manager afresh each
 * call.
 */
#include "src/effect/effect_manager.h"

#include "src/action/action_manager.h"

float EffectFrameStep() {
    if (g_pActionManager == nullptr) return 0.0f;
    float step = g_pActionManager->GetScaledDeltaTime(0);
    if (g_pActionManager->m_gameSpeed > 1) step *= float(g_pActionManager->m_gameSpeed);
    return step;
}
