// Fonts: the Windows face names mapped to installed fonts through
// fontconfig, their realisation by FreeType at pixel sizes with the metrics
// GDI reports, rendered glyphs, and font enumeration.
//
// Face names the editor and its settings use, and what they become:
//
//   ＭＳ ゴシック, MS Gothic, FixedSys, Terminal, System,
//   Courier, Courier New, OEM fixed             -> IPAGothic   (fixed pitch)
//   ＭＳ 明朝, MS Mincho                          -> IPAMincho   (fixed pitch)
//   ＭＳ Ｐゴシック, MS PGothic, MS UI Gothic,
//   MS Sans Serif, Helv, Arial                  -> IPAPGothic  (proportional)
//   ＭＳ Ｐ明朝, MS PMincho, MS Serif, Tms Rmn,
//   Times New Roman                             -> IPAPMincho  (proportional)
//   明朝, ゴシック (a printer's own faces)         -> IPAMincho, IPAGothic
//
// A printer DC offers 明朝 and ゴシック (and their vertical forms) as device
// fonts, as the printers of the era did: the editor's print settings name
// them by default.
//
// A leading '@' asks for the same face laid out for vertical writing.  Any
// other name goes to fontconfig as it stands; when fontconfig has no such
// family, or the family has no Japanese and SHIFTJIS_CHARSET was asked for,
// the pitch and family asked for choose one of the four above.
//
// Metrics are whole pixels: the cell height is the requested height (a
// positive height) or the em plus the internal leading (a negative one);
// the ascent is rounded and the descent is the rest.  In a fixed-pitch font
// every glyph advances by one half-width cell or by exactly two, so that
// full-width characters cover two columns.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H
#include <fontconfig/fontconfig.h>
#include "win.h"
#include "gdi/fonts.h"
#include "gdi/records.h"
#include "plat/unicode.h"

namespace plat {
// The kernel's converter; the C library's serves while it is absent or
// refuses.
int SjisDecode(const unsigned char* s, size_t n, char32_t* cp) __attribute__((weak));
bool SjisToUtf8(std::string_view sjis, std::string* utf8, size_t* badOffset) __attribute__((weak));
bool Utf8ToSjis(std::string_view utf8, std::string* sjis, size_t* badOffset) __attribute__((weak));
}  // namespace plat

namespace gdi {

// ---- Shift-JIS -------------------------------------------------------------------

static bool IconvText(const char* to, const char* from, const std::string& in, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return false;
    out->assign(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out->data();
    size_t dstLeft = out->size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == (size_t)-1) return false;
    out->resize(out->size() - dstLeft);
    return true;
}

static bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

int DecodeSjis(const unsigned char* s, size_t n, char32_t* cp) {
    if (n == 0) return 0;
    if (plat::SjisDecode) {
        int len = plat::SjisDecode(s, n, cp);
        if (len > 0) return len;
    }
    unsigned char b = s[0];
    if (b < 0x80) { *cp = b; return 1; }
    if (b >= 0xA1 && b <= 0xDF) { *cp = 0xFF61 + (b - 0xA1); return 1; }
    if (IsLead(b) && n >= 2) {
        std::string out;
        if (IconvText("UTF-32LE", "CP932", std::string((const char*)s, 2), &out) && out.size() == 4) {
            *cp = (char32_t)((unsigned char)out[0] | ((unsigned char)out[1] << 8) | ((unsigned char)out[2] << 16));
            return 2;
        }
    }
    *cp = 0xFFFD;
    return 1;
}

bool SjisToUtf8Text(const std::string& sjis, std::string* utf8) {
    if (plat::SjisToUtf8 && plat::SjisToUtf8(sjis, utf8, nullptr)) return true;
    return IconvText("UTF-8", "CP932", sjis, utf8);
}

bool Utf8ToSjisText(const std::string& utf8, std::string* sjis) {
    if (plat::Utf8ToSjis && plat::Utf8ToSjis(utf8, sjis, nullptr)) return true;
    return IconvText("CP932", "UTF-8", utf8, sjis);
}

// ---- Face names -------------------------------------------------------------------

struct FaceAlias {
    const char* name;       // as the editor writes it (Shift-JIS)
    const char* family;     // fontconfig family
    bool fixed;
    BYTE family_bits;
    int fontType;           // what enumeration reports
    BYTE charSet;
};

static const FaceAlias aliases[] = {
    {"ＭＳ ゴシック", "IPAGothic", true, FF_MODERN, TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET},
    {"ＭＳ 明朝", "IPAMincho", true, FF_ROMAN, TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET},
    {"ＭＳ Ｐゴシック", "IPAPGothic", false, FF_SWISS, TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET},
    {"ＭＳ Ｐ明朝", "IPAPMincho", false, FF_ROMAN, TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET},
    {"FixedSys", "IPAGothic", true, FF_MODERN, RASTER_FONTTYPE, SHIFTJIS_CHARSET},
    {"Terminal", "IPAGothic", true, FF_MODERN, RASTER_FONTTYPE, OEM_CHARSET},
    {"System", "IPAGothic", true, FF_MODERN, RASTER_FONTTYPE, SHIFTJIS_CHARSET},
    {"Courier", "IPAGothic", true, FF_MODERN, RASTER_FONTTYPE, ANSI_CHARSET},
    {"MS Gothic", "IPAGothic", true, FF_MODERN, 0, SHIFTJIS_CHARSET},
    {"MS Mincho", "IPAMincho", true, FF_ROMAN, 0, SHIFTJIS_CHARSET},
    {"MS PGothic", "IPAPGothic", false, FF_SWISS, 0, SHIFTJIS_CHARSET},
    {"MS PMincho", "IPAPMincho", false, FF_ROMAN, 0, SHIFTJIS_CHARSET},
    {"MS UI Gothic", "IPAPGothic", false, FF_SWISS, 0, SHIFTJIS_CHARSET},
    {"Courier New", "IPAGothic", true, FF_MODERN, 0, ANSI_CHARSET},
    {"MS Sans Serif", "IPAPGothic", false, FF_SWISS, 0, ANSI_CHARSET},
    {"Helv", "IPAPGothic", false, FF_SWISS, 0, ANSI_CHARSET},
    {"Arial", "IPAPGothic", false, FF_SWISS, 0, ANSI_CHARSET},
    {"MS Serif", "IPAPMincho", false, FF_ROMAN, 0, ANSI_CHARSET},
    {"Tms Rmn", "IPAPMincho", false, FF_ROMAN, 0, ANSI_CHARSET},
    {"Times New Roman", "IPAPMincho", false, FF_ROMAN, 0, ANSI_CHARSET},
    {"明朝", "IPAMincho", true, FF_ROMAN, DEVICE_FONTTYPE, SHIFTJIS_CHARSET},
    {"ゴシック", "IPAGothic", true, FF_MODERN, DEVICE_FONTTYPE, SHIFTJIS_CHARSET},
};

static const FaceAlias* AliasOf(const std::string& name) {
    for (const FaceAlias& a : aliases)
        if (strcasecmp(a.name, name.c_str()) == 0) return &a;
    return nullptr;
}

static bool fcReady = false;
static FT_Library library = nullptr;

static bool Ready() {
    if (!fcReady) fcReady = FcInit() == FcTrue;
    if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
    return fcReady && library;
}

struct FontFile {
    std::string path;
    int index = 0;
    std::string family;   // UTF-8
    bool japanese = false;
};

// The installed file for a family; empty path when fontconfig has none.
static FontFile MatchFamily(const std::string& familyUtf8, bool exact) {
    FontFile file;
    if (!Ready()) return file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)familyUtf8.c_str());
    FcPatternAddString(pattern, FC_LANG, (const FcChar8*)"ja");
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return file;
    FcChar8* path = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    bool same = false;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (strcasecmp((const char*)family, familyUtf8.c_str()) == 0) same = true;
    if (found && (same || !exact)) {
        file.path = (const char*)path;
        file.index = index;
        FcChar8* first = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &first) == FcResultMatch) file.family = (const char*)first;
        FcLangSet* langs = nullptr;
        file.japanese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                        FcLangSetHasLang(langs, (const FcChar8*)"ja") == FcLangEqual;
    }
    FcPatternDestroy(match);
    return file;
}

static const char* DefaultFamily(BYTE pitchAndFamily) {
    BYTE family = pitchAndFamily & 0xF0;
    bool variable = (pitchAndFamily & 3) == VARIABLE_PITCH;
    if (family == FF_ROMAN) return variable ? "IPAPMincho" : "IPAMincho";
    if (family == FF_SWISS && (pitchAndFamily & 3) != FIXED_PITCH) return "IPAPGothic";
    return variable ? "IPAPGothic" : "IPAGothic";
}

// ---- Realisation ---------------------------------------------------------------------

static std::map<std::string, std::unique_ptr<FontFace>> faces;
static std::map<std::string, FT_Face> files;   // path#index -> the open face

static int Round(double v) {
    return (int)std::lround(v);
}

static int NormalEscapement(int tenths) {
    int e = ((tenths % 3600) + 3600) % 3600;
    return ((e + 450) / 900 % 4) * 900;
}

FontFace* FaceFor(const LOGFONT& lf, int pixelHeight, int pixelWidth) {
    char name[LF_FACESIZE + 1] = {};
    memcpy(name, lf.lfFaceName, LF_FACESIZE);
    std::string asked = name;
    bool vertical = !asked.empty() && asked[0] == '@';
    if (vertical) asked.erase(0, 1);
    int escapement = NormalEscapement(lf.lfEscapement);
    bool bold = lf.lfWeight >= 600;
    std::string key = asked + '\x01' + std::to_string(pixelHeight) + ',' + std::to_string(pixelWidth) + ',' +
                      std::to_string(escapement) + ',' + std::to_string(lf.lfWeight) + ',' +
                      std::to_string(lf.lfItalic) + std::to_string(lf.lfUnderline) + std::to_string(lf.lfStrikeOut) +
                      ',' + std::to_string(lf.lfCharSet) + ',' + std::to_string(lf.lfPitchAndFamily) +
                      (vertical ? "@" : "");
    auto found = faces.find(key);
    if (found != faces.end()) return found->second.get();
    if (!Ready()) return nullptr;

    // Which file.
    const FaceAlias* alias = AliasOf(asked);
    FontFile file;
    std::string reported = asked;
    BYTE family = lf.lfPitchAndFamily & 0xF0;
    BYTE charSet = lf.lfCharSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : lf.lfCharSet;
    if (alias) {
        file = MatchFamily(alias->family, false);
        family = alias->family_bits;
    } else if (!asked.empty()) {
        std::string utf8;
        if (SjisToUtf8Text(asked, &utf8)) file = MatchFamily(utf8, true);
        // Asked for Shift-JIS text, a face without Japanese gives way to a
        // Japanese one, as the character set weighs more than the name.
        if (!file.path.empty() && charSet == SHIFTJIS_CHARSET && !file.japanese) file = FontFile{};
    }
    if (file.path.empty()) {
        file = MatchFamily(DefaultFamily(lf.lfPitchAndFamily), false);
        if (!alias) {
            // The name of the face that stands in, as the DC reports it.
            std::string sjis;
            reported = Utf8ToSjisText(file.family, &sjis) ? sjis : file.family;
            if (asked.empty()) reported = "System";
        }
    }
    if (file.path.empty()) return nullptr;
    // One open face a file; each realisation has a size of its own on it,
    // so that many sizes cost no more open files.
    std::string fileKey = file.path + '#' + std::to_string(file.index);
    FT_Face ft = nullptr;
    auto open = files.find(fileKey);
    if (open != files.end()) {
        ft = open->second;
    } else {
        if (FT_New_Face(library, file.path.c_str(), file.index, &ft) != 0) return nullptr;
        FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
        files[fileKey] = ft;
    }
    FT_Size size = nullptr;
    if (FT_New_Size(ft, &size) != 0) return nullptr;
    FT_Activate_Size(size);

    auto face = std::make_unique<FontFace>();
    FontFace* f = face.get();
    f->key = key;
    f->ft = ft;
    f->size = size;
    f->path = file.path;
    f->index = file.index;
    f->face = asked;
    f->reported = vertical ? "@" + reported : reported;
    f->vertical = vertical;
    f->escapement = escapement;
    f->weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    f->bold = bold;
    f->italic = lf.lfItalic != 0;
    f->underline = lf.lfUnderline != 0;
    f->strikeOut = lf.lfStrikeOut != 0;
    f->charSet = charSet;

    // Vertical extent of the design: the horizontal header's ascent and
    // descent, which span exactly the em in the Japanese faces (as the
    // cells of the faces they stand for do); the Windows values otherwise.
    double upem = ft->units_per_EM ? ft->units_per_EM : 1000;
    double asc = ft->ascender, desc = -ft->descender;
    if (asc + desc <= 0) {
        if (TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)) {
            asc = os2->usWinAscent;
            desc = os2->usWinDescent;
        }
    }
    if (asc + desc <= 0) { asc = upem * 0.88; desc = upem * 0.12; }
    int cell = pixelHeight == 0 ? 16 : std::abs(pixelHeight);
    double em;
    if (pixelHeight >= 0) {
        em = cell * upem / (asc + desc);
        f->height = cell;
    } else {
        em = cell;
        f->height = std::max(1, Round(em * (asc + desc) / upem));
    }
    if (em < 1) em = 1;
    f->ascent = std::min(f->height, Round(em * asc / upem));
    f->descent = f->height - f->ascent;
    f->internalLeading = std::max(0, f->height - Round(em));
    f->externalLeading = 0;

    // Fixed pitch: the natural advances of narrow and wide letters agree.
    auto unitsAdvance = [&](char32_t cp) -> long {
        FT_UInt g = FT_Get_Char_Index(ft, cp);
        if (!g || FT_Load_Glyph(ft, g, FT_LOAD_NO_SCALE) != 0) return -1;
        return ft->glyph->advance.x;
    };
    long narrow = unitsAdvance('i'), wide = unitsAdvance('M'), digit = unitsAdvance('0');
    f->fixed = narrow > 0 && narrow == wide && wide == digit;
    double widthScale = 1.0;
    double halfUnits = f->fixed ? digit : (unitsAdvance('x') > 0 ? unitsAdvance('x') : upem / 2);
    if (pixelWidth > 0 && halfUnits > 0) widthScale = pixelWidth / (em * halfUnits / upem);
    double emX = em * widthScale;
    FT_Set_Char_Size(ft, (FT_F26Dot6)std::lround(emX * 64), (FT_F26Dot6)std::lround(em * 64), 72, 72);
    f->emX = std::lround(emX * 64) / 64.0;
    f->emY = std::lround(em * 64) / 64.0;
    if (f->fixed) {
        f->half = std::max(1, Round(emX * halfUnits / upem));
        f->aveWidth = f->half;
        // A font with full-width characters is as wide as two cells at most.
        f->maxWidth = FT_Get_Char_Index(ft, 0x3042) ? 2 * f->half : f->half;
        f->family = family ? family : FF_MODERN;
    } else {
        f->aveWidth = std::max(1, Round(emX * halfUnits / upem));
        f->maxWidth = std::max(f->aveWidth, Round(emX * ft->max_advance_width / upem));
        f->family = family ? family : FF_SWISS;
    }
    faces[key] = std::move(face);
    return f;
}

// The pixels of a monochrome rendering: those at least half covered, and
// of a thin stroke that covers no pixel half (a Mincho hairline spread over
// two pixels, the stems of '[' and ']' at 16 or 20 pixels) its strongest
// pixel across the stroke, so that the stroke stays.  A pixel counts as that
// when it is stronger than its neighbour on one side and as strong as the
// one on the other, neither neighbour is inked already and the three hold
// at least a third of a pixel of ink between them.
static std::vector<uint8_t> InkOf(const std::vector<uint8_t>& coverage, int width, int height) {
    std::vector<uint8_t> ink(coverage.size(), 0);
    auto at = [&](int x, int y) -> int {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[(size_t)y * width + x];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) >= 128) ink[(size_t)y * width + x] = 255;
    auto thin = [&](int x, int y, int dx, int dy) {
        int v = at(x, y), before = at(x - dx, y - dy), after = at(x + dx, y + dy);
        return v > before && v >= after && before < 128 && after < 128 && v + before + after >= 85;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int v = at(x, y);
            if (v == 0 || v >= 128) continue;
            if (thin(x, y, 1, 0) || thin(x, y, 0, 1)) ink[(size_t)y * width + x] = 255;
        }
    return ink;
}

// The ink of a monochrome target as the font itself gives it: the face's
// hinting for one-bit pixels (or its embedded bitmap), which keeps every
// stroke a pixel at least, where a threshold of the grey rendering loses
// the thin ones.  The glyph's box becomes the union of both pictures'.
// Without such a picture (or an empty one of a glyph with ink) the glyph
// keeps the ink taken from its grey rendering.
static void MonoInk(FT_Face ft, FT_UInt index, int extra, Glyph* g) {
    if (FT_Load_Glyph(ft, index, FT_LOAD_TARGET_MONO) != 0) return;
    if (ft->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& b = ft->glyph->bitmap;
    if (b.rows == 0 || b.width == 0) return;
    const int mLeft = ft->glyph->bitmap_left, mTop = ft->glyph->bitmap_top;
    const int mWidth = (int)b.width + extra, mHeight = (int)b.rows;
    auto inked = [&](int x, int y) {
        if (b.pixel_mode == FT_PIXEL_MODE_MONO) return (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x & 7))) != 0;
        return b.pixel_mode == FT_PIXEL_MODE_GRAY && b.buffer[y * b.pitch + x] >= 128;
    };
    const bool grey = g->width > 0 && g->height > 0;
    const int left = grey ? std::min(g->left, mLeft) : mLeft, top = grey ? std::max(g->top, mTop) : mTop;
    const int right = grey ? std::max(g->left + g->width, mLeft + mWidth) : mLeft + mWidth;
    const int bottom = grey ? std::min(g->top - g->height, mTop - mHeight) : mTop - mHeight;
    const int width = right - left, height = top - bottom;
    std::vector<uint8_t> coverage((size_t)width * height, 0), ink((size_t)width * height, 0);
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x)
            coverage[(size_t)(y + top - g->top) * width + x + g->left - left] = g->coverage[(size_t)y * g->width + x];
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < (int)b.width; ++x)
            if (inked(x, y))
                for (int k = 0; k <= extra; ++k)   // emboldened: one pixel more to the right
                    ink[(size_t)(y + top - mTop) * width + x + k + mLeft - left] = 255;
    g->left = left;
    g->top = top;
    g->width = width;
    g->height = height;
    g->coverage = std::move(coverage);
    g->ink = std::move(ink);
}

// Glyphs are cached by code point; vertical forms, which have none, by
// their glyph index with this bit set.
constexpr uint32_t verticalKey = 0x80000000u;

static const Glyph& Render(FontFace* f, uint32_t key, FT_UInt index) {
    Glyph g;
    FT_Face ft = (FT_Face)f->ft;
    FT_Activate_Size((FT_Size)f->size);
    // Italics lean by a fifth of the height.
    FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};
    FT_Set_Transform(ft, f->italic ? &shear : nullptr, nullptr);
    int natural = 0;
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT) == 0) {
        natural = (int)((ft->glyph->advance.x + 32) >> 6);
        // The hinter can collapse a stroke thinner than a pixel (the low
        // line of the Japanese faces at 12, 16 or 20 pixels) to nothing:
        // such a glyph is drawn unhinted.
        if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE && ft->glyph->outline.n_contours > 0 &&
            FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0 && ft->glyph->bitmap.rows == 0)
            FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING);
        if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = ft->glyph->bitmap;
            g.left = ft->glyph->bitmap_left;
            g.top = ft->glyph->bitmap_top;
            g.width = (int)b.width;
            g.height = (int)b.rows;
            int extra = f->bold ? 1 : 0;
            g.coverage.assign((size_t)(g.width + extra) * g.height, 0);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    uint8_t v = b.buffer[y * b.pitch + x];
                    if (b.pixel_mode == FT_PIXEL_MODE_MONO) v = (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x & 7))) ? 255 : 0;
                    uint8_t& out = g.coverage[(size_t)y * (g.width + extra) + x];
                    out = std::max(out, v);
                    // Emboldening overprints one pixel to the right.
                    if (extra) {
                        uint8_t& next = g.coverage[(size_t)y * (g.width + extra) + x + 1];
                        next = std::max(next, v);
                    }
                }
            // A horizontal stroke one or two pixels high that the
            // rasteriser left faint (the low lines) is drawn at full strength,
            // as a line of the text colour.
            uint8_t strongest = 0;
            for (uint8_t v : g.coverage) strongest = std::max(strongest, v);
            if (g.height <= 2 && g.width > 2 * g.height && strongest > 0 && strongest < 255)
                for (uint8_t& v : g.coverage) v = uint8_t(v * 255 / strongest);
            g.width += extra;
            g.ink = InkOf(g.coverage, g.width, g.height);
            MonoInk(ft, index, extra, &g);
            // A mark wholly below the baseline (a low line) that would pass
            // the cell's descent is raised into the cell, where the clip of
            // the text's box cannot take it away.
            if (!f->vertical && g.height > 0 && g.top <= 0 && g.height - g.top > f->descent)
                g.top = g.height - f->descent;
        }
    }
    // Fixed-pitch text advances by its bytes (text.cpp); this is the
    // advance of a proportional face.
    g.advance = natural;
    return f->glyphs.emplace(key, std::move(g)).first->second;
}

const Glyph& GlyphOf(FontFace* f, char32_t cp) {
    auto found = f->glyphs.find(cp);
    if (found != f->glyphs.end()) return found->second;
    return Render(f, cp, FT_Get_Char_Index((FT_Face)f->ft, cp));
}

unsigned GlyphIndexOf(FontFace* f, char32_t cp) {
    return FT_Get_Char_Index((FT_Face)f->ft, cp);
}

const Glyph* VerticalGlyphOf(FontFace* f, char32_t cp) {
    FT_UInt index = FT_Get_Char_Index((FT_Face)f->ft, cp);
    uint16_t vertical = 0;
    if (!index || !VerticalForm(f->ft, (uint16_t)index, &vertical)) return nullptr;
    auto found = f->glyphs.find(verticalKey | vertical);
    if (found != f->glyphs.end()) return &found->second;
    return &Render(f, verticalKey | vertical, vertical);
}

void FaceRelease(FontFace*) {
    // Realisations stay cached for the next font of the same kind.
}

FontFace* FaceOfDC(DC* dc) {
    Font* font = FontOf(dc->state.font);
    if (!font) font = FontOf(GetStockObject(SYSTEM_FONT));
    if (!font) return nullptr;
    const LOGFONT& lf = font->logFont;
    int h = lf.lfHeight, w = lf.lfWidth;
    if (dc->state.mapMode != MM_TEXT) {
        h = ToDeviceHeight(dc, h) * (lf.lfHeight < 0 ? -1 : 1);
        w = ToDeviceWidth(dc, w);
    }
    if (h == 0) h = 16;
    font->face = FaceFor(lf, h, w);
    return font->face;
}

// ---- Enumeration ------------------------------------------------------------------

static void MetricsOf(const FontFace* f, TEXTMETRIC* tm) {
    memset(tm, 0, sizeof *tm);
    tm->tmHeight = f->height;
    tm->tmAscent = f->ascent;
    tm->tmDescent = f->descent;
    tm->tmInternalLeading = f->internalLeading;
    tm->tmExternalLeading = f->externalLeading;
    tm->tmAveCharWidth = f->aveWidth;
    tm->tmMaxCharWidth = f->maxWidth;
    tm->tmWeight = f->weight;
    tm->tmItalic = f->italic;
    tm->tmUnderlined = f->underline;
    tm->tmStruckOut = f->strikeOut;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // The low bit set means variable pitch.
    tm->tmPitchAndFamily = (BYTE)(f->family | (f->fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
    tm->tmCharSet = f->charSet;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
}

void FaceMetrics(const FontFace* f, TEXTMETRIC* tm) {
    MetricsOf(f, tm);
}

struct EnumEntry {
    std::string name;     // Shift-JIS
    int fontType;
    BYTE charSet;
    bool fixed;
    BYTE family;
};

// The families enumeration shows: the Windows names first (with their
// vertical forms), then every installed family fontconfig knows.
static std::vector<EnumEntry> Families(HDC dc) {
    std::vector<EnumEntry> list;
    DC* d = DCOf(dc);
    bool printer = d && d->kind == DCKind::Printer;
    for (const FaceAlias& a : aliases) {
        if (!a.fontType || (a.fontType == DEVICE_FONTTYPE && !printer)) continue;
        list.push_back({a.name, a.fontType, a.charSet, a.fixed, a.family_bits});
        if (a.fontType == TRUETYPE_FONTTYPE || a.fontType == DEVICE_FONTTYPE)
            list.push_back({std::string("@") + a.name, a.fontType, a.charSet, a.fixed, a.family_bits});
    }
    if (!Ready()) return list;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_LANG, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set) return list;
    std::vector<std::string> seen;
    for (int i = 0; i < set->nfont; ++i) {
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
        FcLangSet* langs = nullptr;
        bool japanese = FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &langs) == FcResultMatch &&
                        FcLangSetHasLang(langs, (const FcChar8*)"ja") == FcLangEqual;
        // A family may have names in several languages; each is a face.
        FcChar8* family = nullptr;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
            std::string sjis;
            if (!Utf8ToSjisText((const char*)family, &sjis) || sjis.empty() || sjis.size() >= LF_FACESIZE) continue;
            if (std::find(seen.begin(), seen.end(), sjis) != seen.end()) continue;
            seen.push_back(sjis);
            list.push_back({sjis, TRUETYPE_FONTTYPE, (BYTE)(japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET),
                            spacing >= FC_MONO, (BYTE)(spacing >= FC_MONO ? FF_MODERN : FF_SWISS)});
        }
    }
    FcFontSetDestroy(set);
    return list;
}

static int Report(HDC, const EnumEntry& e, int height, FONTENUMPROC proc, LPARAM data) {
    LOGFONT lf{};
    lf.lfHeight = (int16_t)height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = e.charSet;
    lf.lfPitchAndFamily = (BYTE)((e.fixed ? FIXED_PITCH : VARIABLE_PITCH) | e.family);
    lf.lfEscapement = e.name[0] == '@' ? 2700 : 0;
    lf.lfQuality = PROOF_QUALITY;
    strncpy(lf.lfFaceName, e.name.c_str(), LF_FACESIZE - 1);
    NEWTEXTMETRIC ntm{};
    if (FontFace* f = FaceFor(lf, height, 0)) {
        MetricsOf(f, (TEXTMETRIC*)&ntm);
        ntm.tmCharSet = e.charSet;
        ntm.tmPitchAndFamily = (BYTE)(e.family | (e.fixed ? 0 : TMPF_FIXED_PITCH) |
                                      (e.fontType == TRUETYPE_FONTTYPE ? TMPF_VECTOR | TMPF_TRUETYPE : 0) |
                                      (e.fontType == DEVICE_FONTTYPE ? TMPF_DEVICE : 0));
        lf.lfWidth = (int16_t)f->aveWidth;
    }
    ntm.ntmSizeEM = 2048;
    ntm.ntmCellHeight = (UINT)height;
    ntm.ntmAvgWidth = (UINT)lf.lfWidth;
    return proc(&lf, (const TEXTMETRIC*)&ntm, e.fontType, data);
}

// One family: a scalable face once, a raster face in each of its sizes.
static int EnumerateFamily(HDC dc, const EnumEntry& e, FONTENUMPROC proc, LPARAM data, int* result) {
    static const int rasterSizes[] = {12, 16, 20, 24};
    if (e.fontType == RASTER_FONTTYPE) {
        for (int h : rasterSizes) {
            *result = Report(dc, e, h, proc, data);
            if (!*result) return 0;
        }
        return 1;
    }
    *result = Report(dc, e, 16, proc, data);
    return *result;
}

static int Enumerate(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data, bool families) {
    if (!proc) return 0;
    int result = 1;
    std::vector<EnumEntry> list = Families(dc);
    for (const EnumEntry& e : list) {
        if (face && *face) {
            if (strcasecmp(e.name.c_str(), face) != 0) continue;
            EnumerateFamily(dc, e, proc, data, &result);
            return result;
        }
        // Without a face, one entry a family; EnumFonts gives raster faces
        // in each of their sizes.
        if (families) result = Report(dc, e, 16, proc, data);
        else if (!EnumerateFamily(dc, e, proc, data, &result)) return 0;
        if (!result) return 0;
    }
    if (face && *face) return 1;   // no such face: nothing reported
    return result;
}

}  // namespace gdi

using namespace gdi;

int EnumFonts(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
    return Enumerate(dc, face, proc, data, false);
}

int EnumFontFamilies(HDC dc, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
    return Enumerate(dc, family, proc, data, true);
}

int AddFontResource(LPCSTR file) {
    if (!file || !Ready()) return 0;
    return FcConfigAppFontAddFile(nullptr, (const FcChar8*)file) == FcTrue ? 1 : 0;
}

BOOL RemoveFontResource(LPCSTR) {
    return FALSE;
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return 0;
    HFONT h = NewHandle(Kind::Font);
    if (!h) return 0;
    Font* f = FontOf(h);
    f->logFont = *font;
    f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return h;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = (int16_t)height;
    lf.lfWidth = (int16_t)width;
    lf.lfEscapement = (int16_t)escapement;
    lf.lfOrientation = (int16_t)orientation;
    lf.lfWeight = (int16_t)weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}
