// The night's result board of the club-training game: the club's sales, the hostess's sales, nominations,
// bonus, total, funds increase and balance, revealed line by line, then closed on confirm.
#pragma once

#include <cstddef>
#include <cstdint>

class CCameraCabaiku;
class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;

// The night's figures (thousands, nominations a count).
struct CabaikuNightResult {
    int32_t storeSales = 0;
    int32_t nominations = 0;
    int32_t bonus = 0;
};

constexpr int32_t kCabaikuResultLines = 7;
constexpr int32_t kCabaikuFundsMax = 99999000;

class CCabaikuResultCse {
public:
    CCabaikuResultCse(CCSEObjAll* layout, const CabaikuNightResult* result);
    virtual ~CCabaikuResultCse();
    virtual void Update();
    virtual void Draw();
    void ShowBoard();
    void CloseBoard();
    // Shows one line, or every line for -1; answers how many lines were newly shown.
    int32_t ShowLine(int32_t line);

    // The value text of a line (amounts in the display units of the language), bounded to size.
    void FormatValue(int32_t line, char* out, size_t size) const;
    // The label of line 1: the hostess's name and the sales suffix, cut to fit the 512-byte buffer.
    static void FormatSalesLabel(const char* name, char* out, size_t size);
    // That label for the current hostess: her own name, or her built-in one while she has none.
    static void FormatCurrentSalesLabel(char* out, size_t size);

    CCSEObjAll* m_layout;
    CSEObj* m_badges[kCabaikuResultLines] = {};
    bool m_built = false;
    uint32_t m_shownLines = 0;
    const CabaikuNightResult* m_result;
    int32_t m_lineCues = 0;  // line cues played

private:
    CSEObj* Board() const;
};

enum : uint32_t {
    kCabResultFadeStarted = 0x1,
    kCabResultBoardShown = 0x2,
    kCabResultInputOpen = 0x4,
    kCabResultClosing = 0x8,
    kCabResultAllShown = 0x10,
    kCabResultClosed = 0x40000000,
};

class CCabaikuResult {
public:
    // The club camera is not owned; the board puts it on the result view.
    CCabaikuResult(CCameraCabaiku* camera, CCSEObjAll* layout, const CabaikuNightResult* result);
    virtual ~CCabaikuResult();
    // True on the frame the last line is shown or the reveal is skipped.
    virtual bool Update();
    virtual void Draw();

    CSIXAXISListener* m_listener = nullptr;
    int32_t m_timer = 60;
    int32_t m_prevReveal = 0;
    int32_t m_reveal = 0;
    uint32_t m_flags = 0;
    CCameraCabaiku* m_camera;
    CCabaikuResultCse* m_board;
};
