// The mail page of the pause menu (the phone inbox), also shown on its own by the mail notice. Minimal for
// now (pause menu pages and map): the page keeps the mail it was asked to show directly and is closed when
// told to.
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"

class CPauseMail : public CPauseBase {
public:
    void Open() override { m_open = 1; }
    void Close() override { m_open = 0; }
    // Shows one mail at once instead of the inbox (mode 1).
    void SetDirectMail(int32_t mode, int32_t mail) {
        m_directMode = mode;
        m_directMail = mail;
    }
    int32_t GetResult() override { return m_result; }
    int32_t GetState() override { return m_state; }

    int32_t m_open = 0;
    int32_t m_directMode = 0;
    int32_t m_directMail = -1;
    int32_t m_result = 0;
    int32_t m_state = 0;
};
