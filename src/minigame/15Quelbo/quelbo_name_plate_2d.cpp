/*
 * Shows one contestant's name plate: layout objects carry the plate and its rank, and the name,
 * area and venue are drawn as text at nodes of the first object. Open and Close start the
 * animations and flip IsOpen; Update then fades the text toward that state, and Draw uses the
 * resulting TextAlpha. Area and venue are copied into fixed buffers, cut between characters, while
 * the name is fetched from the player at each draw.
 */
#include "src/minigame/15Quelbo/quelbo_name_plate_2d.h"

#include <cmath>
#include <cstring>

#include "engine/base/utf8_check.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"

namespace mng_quelbo {

namespace {

constexpr uint32_t kPlateNameNode = 0x0102, kPlateAreaNode = 0x0103, kPlateVenueNode = 0x0104;

// The bytes of the character that starts at `text`, read as the font reads the whole text: UTF-8, or
// Shift-JIS when the text is not valid UTF-8 (a Shift-JIS lead byte before the terminator takes two).
size_t CharacterBytes(const char* text, bool utf8) {
    // Plain char may be signed, so without this cast the comparisons with values above 0x7F would
    // fail.
    const uint8_t c = uint8_t(text[0]);
    if (utf8) {
        // Only the continuation bytes that are really there count: a text cut inside its last character
        // still ends at its terminator.
        const size_t want = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        size_t n = 1;
        while (n < want && (uint8_t(text[n]) & 0xC0) == 0x80) ++n;
        return n;
    }
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // A lead byte right before the terminator counts as one byte, so the caller does not step past
    // the end of the text.
    return lead && text[1] != '\0' ? 2 : 1;
}

// Copies at most `room` bytes of the text, never splitting a character.
void CopyPlateText(char* out, size_t room, const char* text) {
    // The terminator is not part of the room, so the buffer needs room + 1 bytes. With room for 5
    // bytes and characters of 2 bytes each, 4 bytes are copied. A null text gives an empty string.
    size_t n = 0;
    if (text != nullptr) {
        // The encoding is settled once from the whole text, so a single text is never read partly
        // one way and partly the other.
        const bool utf8 = IsValidUtf8(text);
        while (text[n] != '\0') {
            const size_t bytes = CharacterBytes(text + n, utf8);
            if (n + bytes > room) break;
            n += bytes;
        }
    }
    if (n > 0) std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

// The mask keeps the plate number at 0 or 1, since Draw uses it to pick the player.
CNamePlateB2D::CNamePlateB2D(CCSEObjAll* layout, int32_t plate) : Plate(plate & 1) {
    const int32_t slot = layout != nullptr ? layout->GetSlot() : -1;
    for (int32_t i = 0; i < 3; ++i) {
        // An object missing from the layout leaves its pointer null, which is why the methods
        // below test before they use one.
        if (layout == nullptr || layout->GetObj(i) == nullptr) continue;
        Objects[i] = new CSEObj(slot, i, 0);
        DesignPlace(Objects[i], 0.0f, 0.0f);
    }
    SetRank(0);
}

CNamePlateB2D::~CNamePlateB2D() {
    for (CSEObj*& o : Objects) {
        delete o;
        o = nullptr;
    }
}

void CNamePlateB2D::Open() {
    if (IsOpen != 0) return;
    IsOpen = 1;
    // The third object is placed along with the others but is not animated here or in Close.
    for (int32_t i = 0; i < 2; ++i) ShowAnim(Objects[i], 0);
}

void CNamePlateB2D::Close() {
    if (IsOpen == 0) return;
    IsOpen = 0;
    for (int32_t i = 0; i < 2; ++i)
        if (Objects[i] != nullptr) Objects[i]->SetAnim(1, 0);
}

void CNamePlateB2D::SetArea(const char* text) { CopyPlateText(Area, kNamePlateAreaBytes, text); }
void CNamePlateB2D::SetVenue(const char* text) { CopyPlateText(Venue, kNamePlateVenueBytes, text); }

void CNamePlateB2D::SetRank(int32_t rank) {
    Rank = rank;
    // As unsigned, a negative rank becomes a huge number and is cut to the maximum like one that
    // is too high. Rank itself keeps the value that was passed in.
    uint32_t r = uint32_t(rank);
    if (r > uint32_t(kNamePlateMaxRank)) r = kNamePlateMaxRank;
    if (r < 10) {
        StampFrame(Objects[0], 2, 0.0f);
        // The frames run backwards here: rank 0 is frame 9 and rank 3 is frame 6. From rank 10 on,
        // animation 4 counts forward from frame 0.
        StampFrame(Objects[1], 3, float(9 - r));
    } else {
        StampFrame(Objects[0], 2, 1.0f);
        StampFrame(Objects[1], 4, float(r - 10));
    }
}

void CNamePlateB2D::SetPosition(uint32_t node, CSEObj* object, float dx, float dy) {
    if (object == nullptr) return;
    float p[2] = {0.0f, 0.0f};
    object->AttachNodePosition(node, p, 1);
    object->Evaluate();
    // Placing comes after Evaluate so that it uses the node's point and not the zeros p starts
    // with.
    Place(p[0] + dx, p[1] + dy);
}

void CNamePlateB2D::Place(float x, float y) {
    X = x;
    Y = y;
    for (CSEObj* o : Objects)
        if (o != nullptr) o->SetPosition(x, y);
}

void CNamePlateB2D::Update() {
    // A full fade takes a third of a second: at 60 frames per second the step is 1 / 20 = 0.05.
    const float step = 1.0f / (QuelboFrameRate() / 3.0f);
    if (IsOpen != 0 && TextAlpha < 1.0f) TextAlpha += step;
    else if (IsOpen == 0 && TextAlpha > 0.0f) TextAlpha -= step;
    // The last step can overshoot, and Draw turns this value into an alpha byte, so it is held
    // between 0 and 1.
    TextAlpha = TextAlpha < 0.0f ? 0.0f : (TextAlpha > 1.0f ? 1.0f : TextAlpha);
}

void CNamePlateB2D::Draw() {
    // Tests the alpha and not IsOpen, so the text stays visible while it fades out after Close.
    if (TextAlpha <= 0.0f || g_pFont == nullptr || Objects[0] == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->m_z = float(0xB000);
    const int32_t a = int32_t(std::floor(TextAlpha * 255.0f));
    // Only the top byte is filled, with the alpha; the colour bits stay zero. Half alpha gives
    // 127.
    g_pFont->m_colour = uint32_t(a) << 24;
    g_pFont->m_alpha = a;
    CPlayerBase* p = g_pQuelboApp != nullptr ? g_pQuelboApp->GetPlayer(Plate) : nullptr;
    FontSetDesignSize(26.0f);
    FontSetNodePosition(Objects[0], kPlateNameNode, kAlignCentre);
    // The name is text, never a format.
    g_pFont->DrawText(p != nullptr ? p->Name : "");
    if (Area[0] != '\0') {
        FontSetDesignSize(14.0f);
        FontSetNodePosition(Objects[0], kPlateAreaNode, kAlignCentre);
        g_pFont->DrawText(Area);
    }
    if (Venue[0] != '\0') {
        // The size is set again because the area block above may have been skipped, which would
        // leave the name's 26 in force.
        FontSetDesignSize(14.0f);
        FontSetNodePosition(Objects[0], kPlateVenueNode, kAlignLeft);
        g_pFont->DrawText(Venue);
    }
}

}  // namespace mng_quelbo
