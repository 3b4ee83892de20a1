// CEffectPlaySubtitles (type 20) shows the spoken lines of a cut-scene or heat action at the bottom of the
// screen and puts the pictures of "<pic>" lines on screen through message-picture actions. In the English
// setting the lines come from a subtitle CSV named after the scene; in the others a listed scene's line
// text is the look-up text of a caption of string table 4. Texts stay in the bytes of their encoding
// (code page 932 for the Japanese data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/effect/effect_play.h"
#include "src/otl/trackable.h"

class CActionMsgPicture;
class CFileBase;

constexpr uint32_t kSubtitleTextBytes = 256;

// Line flags.
constexpr uint32_t kSubtitleShown = 1u << 2;
constexpr uint32_t kSubtitleShownClear = 1u << 3;  // cleared whenever the line is shown
constexpr uint32_t kSubtitlePicture = 1u << 4;
constexpr uint32_t kSubtitlePictureLoaded = 1u << 5;
constexpr uint32_t kSubtitlePictureOnScreen = 1u << 6;

// One line as the parameter block holds it (its text as big-endian words there).
struct SubtitleLine {
    int32_t start;
    int32_t end;
    uint32_t flags;
    uint32_t unused;
    char text[kSubtitleTextBytes];
};
static_assert(sizeof(SubtitleLine) == 272);

// The content the game's data supplies: the repeated short lines of the scenes that use one line several
// times with different translations (by the line numbers of the repeated-line table, 0-6), and the name
// fragments of the time-card pictures (shown in mode 5).
struct SubtitleContent {
    std::string repeatedLines[7];
    std::vector<std::string> timeCardNames;
};
SubtitleContent& GetSubtitleContent();

// Draws one subtitle text centred near the bottom of the screen; nothing below alpha 0.1 or without a font.
void DrawSubtitleText(const char* text, float alpha);
// The entry equal to name in an array sorted by unsigned byte order, or null.
const char* const* FindSortedString(const char* name, const char* const* array, int32_t count);

class CEffectPlaySubtitles final : public CEffectPlayBase {
public:
    ~CEffectPlaySubtitles() override;
    // Parameter block: line count (i32), offset of the line array from the block's start (u32).
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float) override { return true; }
    // 1 while a picture is still loading.
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Draw() override;
    void Stop() override {}
    // The line array: its first line starts with its start and end as 32-bit integers.
    const float* GetTimes() override;

    int32_t LineCount() const { return int32_t(m_lines.size()); }
    const SubtitleLine& Line(int32_t i) const { return m_lines[size_t(i)]; }
    const char* CurrentText() const { return m_current; }
    float Alpha() const { return m_alpha; }
    int32_t CaptionPosition() const { return m_captionPosition; }
    int32_t SecondPosition() const { return m_secondPosition; }
    int32_t RepeatRow() const { return m_repeatRow == 0xFF ? -1 : m_repeatRow; }
    bool HasCsvLoader() const { return m_csv != nullptr; }
    bool AlternativeOption() const { return m_alternativeOption != 0; }
    // The picture action of line i (null for a text line or once it is gone).
    CActionMsgPicture* PictureOf(int32_t i) const;
    // The text Draw shows for the current text (the caption look-up resolved), without drawing.
    const char* ResolveText();

private:
    void ApplyCsv();
    void KillPictures();

    int32_t m_alphaDrawn = 0;  // drawn since the last update
    float m_alpha = 0.0f;
    char m_current[kSubtitleTextBytes] = {};
    std::vector<SubtitleLine> m_lines;
    std::vector<otl::weak_ref<CActionMsgPicture>> m_linePictures;  // per line; only picture lines hold one
    CFileBase* m_csv = nullptr;
    std::vector<int8_t> m_occurrences;
    int32_t m_captionPosition = -1;
    int32_t m_secondPosition = -1;
    uint8_t m_repeatRow = 0xFF;
    int8_t m_currentRepeat = -1;
    uint8_t m_pictureCount = 0;
    uint8_t m_alternativeOption = 0;
    bool m_heatAction = false;
};

// Builds lines from a subtitle CSV (start, end, text per row; Shift-JIS or with a byte-order mark) followed
// by copies of the picture lines; false when the bytes do not parse.
bool ReadSubtitleCsv(const void* bytes, size_t size, const std::vector<SubtitleLine>& pictures,
                     std::vector<SubtitleLine>* out);
