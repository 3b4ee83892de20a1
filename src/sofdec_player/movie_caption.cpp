// The caption lines of the one movie that carries them, drawn over the movie in the languages other than
// Japanese when captions are on.
#include <cstring>
#include <string>

#include "src/cse/font.h"
#include "src/msg/language_index.h"
#include "src/msg/str_tbl4_lookup.h"
#include "src/save_data/system_data.h"
#include "src/sofdec_player/sofdec_player.h"

namespace {
namespace movie_caption {

constexpr const char* kCaptionedMovie = "c03_0010";
constexpr int32_t kCaptionOption = 5;
// The row of db table 4 whose caption table holds this movie's captions, named by their keys.
constexpr uint32_t kCaptionKind = 25;

struct MovieCaptionRow {
    uint16_t first;
    uint16_t last;
    int32_t lower;
    int32_t key;
};

// The caption keys: runs of '?' with the bytes between them.
std::string Run(size_t n) { return std::string(n, '?'); }
const std::string& CaptionKey(int32_t key) {
    static const std::string kKeys[10] = {
        Run(9),
        Run(4) + " " + Run(6),
        Run(14),
        Run(20),
        Run(21),
        Run(11),
        Run(21) + "\x85",
        Run(7) + "\x85",
        Run(18) + "\x85\x85",
        Run(11) + " " + Run(12),
    };
    return kKeys[key];
}

constexpr MovieCaptionRow kCaptionRows[] = {
    {708, 983, 0, 0},    {984, 1377, 0, 1},   {1378, 1606, 1, 2}, {1636, 1940, 0, 3},
    {1941, 2087, 0, 4},  {2088, 2208, 0, 5},  {2231, 2616, 1, 2}, {2617, 3456, 0, 6},
    {3457, 3834, 0, 7},  {3835, 3922, 0, 8},  {4515, 5040, 1, 9},
};

}  // namespace movie_caption
}  // namespace

void DrawMovieCaption(int32_t frame, const char* path) {
    const int language = GetLanguageIndex();
    if (language == 0 || CSystemData::GetOption(g_pSystemData, movie_caption::kCaptionOption) == 0) return;
    if (path == nullptr || std::strstr(path, movie_caption::kCaptionedMovie) == nullptr || g_pFont == nullptr) return;
    const movie_caption::MovieCaptionRow* row = nullptr;
    for (const movie_caption::MovieCaptionRow& r : movie_caption::kCaptionRows) {
        if (r.first <= frame && frame <= r.last) {
            row = &r;
            break;
        }
    }
    if (row == nullptr) return;
    const char* text = FindStrTbl4TextByKey(movie_caption::kCaptionKind, movie_caption::CaptionKey(row->key).c_str());
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.m_z = 20480.0f;
    font.SetSize(language == 2 ? 34 : 36);
    font.m_linePitch = language == 2 ? 38 : 40;
    font.m_colour = 0xFFFFFFFFu;
    font.m_edgeColour = 0x000000FFu;
    font.m_style = 2;
    font.m_x = 640;
    font.m_align = 18;
    font.m_y = row->lower != 0 ? 534 : (font.GetTextHeight(text) <= 40 ? 66 : 78);
    font.Printf("(%s)", text);
}
