// The message picture screen (id 137). Minimal for now (story screens): the mode that the letterbox
// decision reads, and the settings the subtitle element hands it; no picture is loaded or drawn yet, so a
// named picture counts as loaded at once.
#pragma once

#include <cstdint>
#include <cstdio>

#include "src/action/action_base.h"
#include "src/otl/trackable.h"

class CActionMsgPicture : public CActionBase, public otl::trackable<CActionMsgPicture> {
public:
    using CActionBase::CActionBase;
    // The screen's mode; mode 6 shows the picture in 16:9.
    int32_t GetState() const { return m_state; }
    int32_t m_state = 0;

    // Starts loading the picture of that name.
    void SetPicture(const char* name) {
        std::snprintf(m_picture, sizeof m_picture, "%s", name != nullptr ? name : "");
        m_pictureLoaded = m_picture[0] != '\0';
    }
    void SetFadeTime(float frames) { m_fadeTime = frames; }
    void SetMode(int32_t mode) { m_mode = mode; }
    void SetHidden(int32_t hidden) { m_hidden = hidden != 0; }
    bool IsPictureLoaded() const { return m_pictureLoaded; }
    // Hides both pictures.
    void Reset() {
        m_hidden = true;
        ++m_resets;
    }

    char m_picture[64] = {};
    bool m_pictureLoaded = false;
    float m_fadeTime = 0.0f;
    int32_t m_mode = 0;
    bool m_hidden = false;
    int32_t m_resets = 0;
};
