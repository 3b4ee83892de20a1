// Entities without behaviour of their own: Invisible (a placed point that scripts can command) and
// StalkerPos (a position that stalkers walk to).
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class Invisible : public Entity {
public:
    Invisible() = default;
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;
    // Scripts command invisible points through a wanderer translator bound to them.
    translator* CreateTranslator() override;
    virtual void OnExtra();
};

class StalkerPos : public Entity {
public:
    StalkerPos() = default;
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;
    virtual void OnExtra();

    uint32_t m_state = 0;
};
