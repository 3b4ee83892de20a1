// The markup inside printed texts, read one token at a time: characters (UTF-8, or Shift-JIS through the
// engine's code-page-932 table), line breaks and the tags
//   <Color:n>            UI palette colour n (animated colours from 1000)
//   <Color:r,g,b,a>      a colour of its own, four components 0-255
//   <Color:Default>      back to the draw state's colour
//   <Action:NAME>        the glyph bound to an input action in the current context,
//   <Action:NAME,CONTEXT> in a named context (a space may follow the comma), <Action:NAME@MODE> in a mode
//                        (names of letters, digits, '_', '-' and '/', as the input system spells them)
//   <Sign:n>             the glyph of a sign code
//   <FontWnn>            the following glyphs at nn per cent of their width (FontW100 back to full width)
// A '<' that does not open one of these whole tags is an ordinary character. Nothing here reads past the
// terminator.
#pragma once

#include <cstddef>
#include <cstdint>

enum FontTokenKind : uint8_t {
    kFontTokenEnd,
    kFontTokenChar,      // code: the character (0xFFFD for a byte that is no character)
    kFontTokenBreak,     // a line feed; a carriage return before it belongs to it
    kFontTokenSkip,      // a carriage return of its own
    kFontTokenColour,    // value: palette entry
    kFontTokenColourDefault,
    kFontTokenColourRgba,  // code: the colour word (ARGB)
    kFontTokenAction,    // name, context (empty: the current one); mode set for the '@' form
    kFontTokenSign,      // value: sign code
    kFontTokenWidth,     // value: per cent
};

constexpr size_t kFontTagNameChars = 48;
constexpr uint32_t kFontNoCharacter = 0xFFFD;

struct FontToken {
    FontTokenKind kind = kFontTokenEnd;
    uint32_t code = 0;
    int32_t value = 0;
    bool mode = false;
    char name[kFontTagNameChars] = {};
    char context[kFontTagNameChars] = {};
};

// Reads the token at `text` (terminated); sjis: the characters are Shift-JIS. Returns the bytes it took (0
// at the terminator, with kind kFontTokenEnd).
size_t FontReadToken(const char* text, bool sjis, FontToken* out);
// Reads one character without tags: the bytes it took (0 at the terminator).
size_t FontReadChar(const char* text, bool sjis, uint32_t* code);
