// Makes a placement manager with a disposition of the given battle settings the live one for a test: the scope
// builds an action manager of its own that holds it, and puts the one that was live back at its end.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/file/file_enemy_dispose.h"

namespace zelk_test {

class ScopedBattleSettings {
public:
    explicit ScopedBattleSettings(const std::array<uint8_t, 12>& settings) {
        m_saved = g_pActionManager;
        m_own = new CActionManager();
        g_pActionManager = m_own;
        m_dispose = new CActionDisposeManager(kDisposeManagerActionId, 10, 2, kActionNoParent);
        auto* file = new CFileEnemyDispose(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
        file->Allocate(1);
        std::memcpy(file->header.ai, settings.data(), sizeof file->header.ai);
        m_dispose->AdoptFile(file);
    }
    ScopedBattleSettings(const ScopedBattleSettings&) = delete;
    ScopedBattleSettings& operator=(const ScopedBattleSettings&) = delete;
    ~ScopedBattleSettings() {
        m_own->DestroyAll();
        delete m_own;
        g_pActionManager = m_saved;
    }
    CActionDisposeManager* Manager() const { return m_dispose; }

private:
    CActionManager* m_saved = nullptr;
    CActionManager* m_own = nullptr;
    CActionDisposeManager* m_dispose = nullptr;
};

}  // namespace zelk_test
