// The costume window of the home menu (action 198): the current protagonist's four costumes, the first
// being the protagonist's own clothes. The choice is stored in the save data, which raises the costume
// changed flag; the mission layer rebuilds the player's model in the chosen costume at its next switch.
#pragma once

#include <cstdint>

#include "src/menu/home_menu_base.h"

class CSIXAXISListener;

constexpr int32_t kCostumeChangeActionId = 198;

class CActionCostumeChange final : public CActionHomeMenuBase {
public:
    using CActionHomeMenuBase::CActionHomeMenuBase;
    ~CActionCostumeChange() override;

    void Update() override;
    // Opens the window on the current protagonist, the cursor on the costume worn now.
    void Setup(int32_t mode) override;
    int32_t IsClosed() override { return m_closed; }
    void Cleanup() override;

    bool IsOpen() const { return m_open != 0; }
    // The save-data value of costume row `row`: the own clothes are the default choice.
    static uint8_t ChoiceOfRow(int32_t row);
    static int32_t RowOfChoice(uint8_t choice);

    int32_t m_open = 0;
    int32_t m_closed = 0;
    int32_t m_person = 0;
    int32_t m_cursor = 0;
    int32_t m_quietFrame = 0;

private:
    void Finish();
    CSIXAXISListener* m_listener = nullptr;
};
