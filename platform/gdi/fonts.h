// Realised fonts: a LOGFONT at a pixel size on an installed font file,
// with the metrics GDI reports and a cache of rendered glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "win/gdi.h"

namespace gdi {

struct Glyph {
    int left = 0;       // from the pen position to the bitmap's left edge
    int top = 0;        // from the baseline up to the bitmap's top row
    int width = 0;
    int height = 0;
    int advance = 0;    // pixels the pen moves
    std::vector<uint8_t> coverage;   // width x height, 0..255
    std::vector<uint8_t> ink;        // the same for a monochrome target: 0 or 255
};

struct FontFace {
    std::string key;
    int refs = 0;
    void* ft = nullptr;            // FT_Face, shared by the realisations of a file
    void* size = nullptr;          // FT_Size of this realisation
    std::string path;              // the font file and the face's index in it
    int index = 0;
    double emX = 0, emY = 0;       // the em in device pixels (printers draw outlines)
    std::string face;              // the face asked for, '@' removed (Shift-JIS)
    std::string reported;          // what GetTextFace answers (Shift-JIS)
    bool vertical = false;         // asked with a leading '@'
    int escapement = 0;            // 0, 900, 1800 or 2700
    int height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveWidth = 0, maxWidth = 0;
    int half = 0;                  // fixed pitch: the half-width cell
    bool fixed = false;
    int weight = FW_NORMAL;
    bool bold = false;             // drawn emboldened (the files have no bold)
    bool italic = false, underline = false, strikeOut = false;
    BYTE charSet = SHIFTJIS_CHARSET;
    BYTE family = FF_MODERN;
    std::unordered_map<uint32_t, Glyph> glyphs;   // by code point
};

// The realisation of a font for a pixel height and width (0: natural).
FontFace* FaceFor(const LOGFONT& lf, int pixelHeight, int pixelWidth);
const Glyph& GlyphOf(FontFace* face, char32_t cp);
unsigned GlyphIndexOf(FontFace* face, char32_t cp);   // in the font file, 0 none
// The glyph a vertical line uses for a character when the face has one of
// its own for it (brackets, small kana, punctuation); null otherwise.
const Glyph* VerticalGlyphOf(FontFace* face, char32_t cp);

// vertical.cpp: the vertical forms of a font file (its 'vert' and 'vrt2'
// substitutions); false when the glyph has none.
bool VerticalForm(void* ftFace, uint16_t glyph, uint16_t* vertical);
void FaceMetrics(const FontFace* face, TEXTMETRIC* metrics);   // device units

// Decodes one Shift-JIS character (1 or 2 bytes; a broken pair counts as
// one byte with the code point 0xFFFD).
int DecodeSjis(const unsigned char* s, size_t n, char32_t* cp);
bool SjisToUtf8Text(const std::string& sjis, std::string* utf8);
bool Utf8ToSjisText(const std::string& utf8, std::string* sjis);

}  // namespace gdi
