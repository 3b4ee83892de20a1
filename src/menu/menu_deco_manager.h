// The menu decoration manager (action id 146): the decoration drawn behind the menu screens, in one of its
// modes. The decoration is the layout its owner hands it (drawn by the layouts' automatic pass); the manager
// keeps its mode and the mode it replaced, lets a screen in front raise the layout's parts over its own, and
// its part 1 carries the page title.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/cse/cse_reload_base.h"
#include "src/cse/layout.h"

constexpr int32_t kMenuDecoManagerActionId = 146;

class CActionMenuDecoManager final : public CActionCseReloadBase {
public:
    // The part that carries the page title, and the title's node in it.
    static constexpr int32_t kTitlePart = 1;
    static constexpr uint32_t kTitleNode = 0x10001;
    // The part the raised decoration shows.
    static constexpr int32_t kRaisedPart = 2;
    static constexpr uint16_t kRaisedPriority = 0x8000;

    using CActionCseReloadBase::CActionCseReloadBase;

    void SetMode(int32_t mode, int32_t /*immediate*/) {
        m_previousMode = m_mode;
        m_mode = mode;
    }
    // Back to the mode the last SetMode replaced.
    void RestoreMode(int32_t /*immediate*/) { m_mode = m_previousMode; }
    int32_t GetMode() const { return m_mode; }

    // The decoration's layout (owned from here on; null drops the one held).
    void SetLayout(CCSEObjAll* layout) {
        m_layout.reset(layout);
        m_savedPriorities.clear();
    }
    CCSEObjAll* GetLayout() const { return m_layout.get(); }
    // The part that carries the page title (node kTitleNode), or null without a built layout.
    CSEObj* GetTitlePart() const { return m_layout != nullptr ? m_layout->GetObj(kTitlePart) : nullptr; }

    // Remembers every part's draw priority, raises them all to 0x8000 and shows part 2. A second raise
    // before the restore keeps the first priorities.
    void RaiseParts() {
        if (m_layout == nullptr) return;
        const int32_t n = m_layout->GetObjCount();
        if (m_savedPriorities.empty()) {
            m_savedPriorities.resize(size_t(n));
            for (int32_t i = 0; i < n; ++i) m_savedPriorities[size_t(i)] = m_layout->GetObj(i)->m_priority;
        }
        for (int32_t i = 0; i < n; ++i) m_layout->GetObj(i)->m_priority = kRaisedPriority;
        if (CSEObj* part = m_layout->GetObj(kRaisedPart)) part->SetHidden(0);
    }
    // Gives the parts the priorities RaiseParts remembered and hides part 2.
    void RestoreParts() {
        if (m_layout == nullptr) return;
        const int32_t n = m_layout->GetObjCount();
        for (int32_t i = 0; i < n && size_t(i) < m_savedPriorities.size(); ++i)
            m_layout->GetObj(i)->m_priority = m_savedPriorities[size_t(i)];
        m_savedPriorities.clear();
        if (CSEObj* part = m_layout->GetObj(kRaisedPart)) part->SetHidden(1);
    }

private:
    int32_t m_mode = 0;
    int32_t m_previousMode = 0;
    std::unique_ptr<CCSEObjAll> m_layout;
    std::vector<uint16_t> m_savedPriorities;
};
