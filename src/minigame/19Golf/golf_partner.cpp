#include "src/minigame/19Golf/golf_partner.h"

#include "src/entity/entity_registry.h"
#include "src/minigame/19Golf/golf_motion.h"

namespace mng_golf {

CGolfComputerGolfer::~CGolfComputerGolfer() {
    if (m_human == nullptr) return;
    m_human->ReleaseAttachments();
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(m_human);
    delete m_human;
}

GolfMotion* CGolfComputerGolfer::GetMotion() const { return m_human != nullptr ? m_human->GetGolfMotion() : nullptr; }

}  // namespace mng_golf
