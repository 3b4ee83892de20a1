// The 2-D toolkit's one text renderer, reached through g_pFont. Callers set its draw state directly.
// Minimal for now: nothing is drawn; a print keeps the text, the position and the mode it was made at.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstddef>
#include <cstdio>

class CFont {
public:
    static constexpr int32_t kTextCapacity = 1024;

    // Draws at the current position in draw mode 2.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        Print(2, format, args);
        va_end(args);
    }
    // The same in draw mode 1.
    void PrintfMode1(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        Print(1, format, args);
        va_end(args);
    }

    // Takes the font pages whose textures finished loading. Minimal for now: pages are not loaded; the
    // calls are counted.
    void UpdatePages() { ++m_pageUpdates; }
    int32_t m_pageUpdates = 0;

    // Draw state.
    int32_t m_x = 0;  // layout units (1280 x 720)
    int32_t m_y = 0;
    float m_z = 0.0f;
    int32_t m_mode = 2;
    uint32_t m_colour = 0xFFFFFFFFu;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int32_t m_size = 0;
    int32_t m_linePitch = 0;
    int32_t m_align = 0;
    uint32_t m_edgeColour = 0;
    int32_t m_style = 0;

    // Back to the default draw state.
    void ResetDrawState() {
        m_x = m_y = 0;
        m_z = 0.0f;
        m_mode = 2;
        m_colour = 0xFFFFFFFFu;
        m_scaleX = m_scaleY = 1.0f;
        m_size = m_linePitch = m_align = m_style = 0;
        m_edgeColour = 0;
    }
    void SetSize(int32_t size, int32_t linePitch) {
        m_size = size;
        m_linePitch = linePitch;
    }
    // The height of a text at the current size: its line count times the line pitch.
    int32_t GetTextHeight(const char* text) const {
        int32_t lines = 1;
        for (const char* c = text; c != nullptr && *c != '\0'; ++c) lines += *c == '\n' ? 1 : 0;
        return lines * m_linePitch;
    }

    // The debug text lines queued this frame. Minimal for now: only counted; a draw adds the queued
    // count to the drawn total.
    void AddDebugLine() { ++m_debugLinesQueued; }
    void DrawDebugLines() { m_debugLinesDrawn += m_debugLinesQueued; }
    void ClearDebugLines() { m_debugLinesQueued = 0; }
    int32_t m_debugLinesQueued = 0;
    int32_t m_debugLinesDrawn = 0;

    // What the last print drew.
    char m_lastText[kTextCapacity] = {};
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    int32_t m_lastMode = 0;
    float m_lastScaleX = 1.0f;
    int32_t m_prints = 0;
    // The start of the last eight prints, print n at n % 8.
    struct PrintRecord {
        char text[32];
        int32_t x, y;
        uint32_t colour;
    };
    PrintRecord m_recent[8] = {};

private:
    void Print(int32_t mode, const char* format, va_list args) {
        std::vsnprintf(m_lastText, sizeof m_lastText, format, args);
        m_lastX = m_x;
        m_lastY = m_y;
        m_lastMode = mode;
        m_lastScaleX = m_scaleX;
        PrintRecord& r = m_recent[m_prints % 8];
        size_t n = 0;
        for (; n + 1 < sizeof r.text && m_lastText[n] != '\0'; ++n) r.text[n] = m_lastText[n];
        r.text[n] = '\0';
        r.x = m_x;
        r.y = m_y;
        r.colour = m_colour;
        ++m_prints;
    }
};

// The one font; null until the 2-D toolkit's first load creates it.
inline CFont* g_pFont = nullptr;
