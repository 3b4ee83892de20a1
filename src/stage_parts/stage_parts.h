// CStageParts: the base of every stage gimmick. A stage part is an entity that the entity registry updates
// every frame; it remembers the layout it was placed from, follows that layout's active word (unless it is
// held) and offers four operations of its own: set-up from its record, per-frame work while active, and the
// activation and deactivation hooks.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class CFileStagePgl;
struct StagePartRecord;

class CStageParts : public Entity {
public:
    CStageParts();
    ~CStageParts() override;

    // The activation step, once a frame (see the .cpp for the order of its cases).
    void Update() override;

    // Builds the part from its record; `id` is the record's mesh id. Default: nothing.
    virtual void SetupFromRecord(uint16_t id, StagePartRecord* record);
    // Per-frame work while active. Default: every geometry's Update, in list order.
    virtual void UpdateGeometries();
    // The part has just become active and visible. Default: nothing.
    virtual void Activate();
    // The part has just become inactive and hidden. Default: nothing.
    virtual void Deactivate();

    // Active flag 1, shown, then Activate.
    void RunActivation();
    // Active flag 0, hidden, then Deactivate.
    void RunDeactivation();

    int32_t IsActive() const { return m_active; }
    void SetActiveFlag(int32_t active) { m_active = active; }
    CFileStagePgl* GetLayout() const { return m_layout; }
    void SetLayout(CFileStagePgl* layout) { m_layout = layout; }
    int32_t IsHeld() const { return m_held; }
    void SetHeld(int32_t held) { m_held = held; }
    bool IsHiddenEntity() const { return (m_flags & kEntityFlagHidden) != 0; }

protected:
    int32_t m_active = 0;
    CFileStagePgl* m_layout = nullptr;
    int32_t m_held = 0;
};
