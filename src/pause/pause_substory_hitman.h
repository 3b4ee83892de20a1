// The hitman page of the pause menu's side-story section: it opens the wanted-list controller, lets it take
// input once it is up, follows the views it asks for, puts up the empty-list message and closes the board
// when the controller asks to.
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"

class CActionHitman;

class CPauseSubstoryHitman final : public CPauseBase {
public:
    // The list kind and mode value the controller is opened with.
    explicit CPauseSubstoryHitman(int32_t listKind = 2, int32_t modeValue = 0)
        : m_listKind(listKind), m_modeValue(modeValue) {}
    ~CPauseSubstoryHitman() override;
    void Open() override;
    void Close() override;
    void Update() override;
    int32_t IsFinished() override { return m_closed; }
    // Non-zero once the board was closed: the page asks to go back to the root menu.
    int32_t GetState() override { return m_closed; }

    // The live controller, or null (not opened yet, or closed).
    CActionHitman* GetController() const;

private:
    int32_t m_listKind;
    int32_t m_modeValue;
    bool m_open = false;
    int32_t m_closed = 0;
};
