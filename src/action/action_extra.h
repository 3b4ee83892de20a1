// The extras screen (id 219), opened from the title: a list of entries from "data/pause/extra.bin", each
// shown as up to nine pages of text. Cancel on the list ends the screen (the title waits for that).
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

class CFileExtra;
class CSIXAXISListener;

constexpr int32_t kExtraActionId = 219;

class CActionExtra final : public CActionCseReloadBase {
public:
    static constexpr const char* kTablePath = "data/pause/extra.bin";
    CActionExtra(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionExtra() override;
    void Update() override;
    void Draw() override;

    // The list cursor, and the page shown while an entry is open (-1 on the list).
    int32_t m_cursor = 0;
    int32_t m_page = -1;
    CFileExtra* m_table = nullptr;

private:
    uint32_t Rows() const;
    CSIXAXISListener* m_listener = nullptr;
};
