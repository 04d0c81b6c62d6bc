// Fonts: the [Font] settings, document screen fonts (rotated ones for '@'
// faces), the checks that keep a fixed-pitch Japanese font's full-width
// characters twice as wide as its half-width ones, and font queries.
#include "display/font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/glyphs.h"
#include "display/widthcache.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "shell/services.h"
#include "textstore/edit.h"
#include "textstore/profile.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

// Keeps the [Font] settings as strings and makes the bar, list and document fonts from them or
// from a face and size handed in. CreateGrowingFont creates the real font; MakeBarFont,
// CreateListFont and CreateDocumentFonts each delete the font they replace and keep the new
// handle. A null handle stands for the system font, whose metrics are reported instead.
// SetDocumentFont resets the document, makes its fonts and rewraps it when character widths may
// have changed. The TextName and TextHeight slots also carry the font dialog's result.
[[maybe_unused]] static const char Version[] = "@(#)font.cpp version=1";


namespace {

enum FontKey { TEXT_HEIGHT, TEXT_NAME, TOOLBAR_HEIGHT, TOOLBAR_NAME, LIST_HEIGHT, LIST_NAME, FONT_KEYS };
constexpr const char* FontKeyNames[FONT_KEYS] = {"TextHeight", "TextName",   "ToolBarHeight",
                                                 "ToolBarName", "ListHeight", "ListName"};
// Heap copies owned by this array, null until first set and again after FreeFontSettings;
// FontValue turns null into an empty string.
char* FontValues[FONT_KEYS];

// The old string is freed before value is copied, so value must not be a pointer FontValue
// returned for the same key. A null value is stored as an empty string.
void SetFontValue(int key, const char* value)
{
    std::free(FontValues[key]);
    FontValues[key] = strdup(value ? value : "");
}

const char* FontValue(int key) { return FontValues[key] ? FontValues[key] : ""; }

int ClampSize(int size) { return size < 10 ? 10 : size > 99 ? 99 : size; }

}  // namespace

void LoadFontSettings(Profile* profile)
{
    char value[PROFILE_LINE_SIZE];
    for (int k = 0; k < FONT_KEYS; ++k) {
        ProfileGetString(profile, "Font", FontKeyNames[k], value, sizeof value);
        // Just the text height has a default; the other keys stay empty, and an empty bar or list
        // name later selects the system font.
        if (k == TEXT_HEIGHT && value[0] == 0) std::snprintf(value, sizeof value, "18");
        SetFontValue(k, value);
    }
}

void SaveFontSettings(Profile* profile)
{
    // Starts past the two Text keys, so what the font dialog leaves in them is not written to the
    // profile.
    for (int k = TOOLBAR_HEIGHT; k < FONT_KEYS; ++k) ProfileSetString(profile, "Font", FontKeyNames[k], FontValue(k));
}

void FreeFontSettings()
{
    for (char*& v : FontValues) {
        std::free(v);
        v = nullptr;
    }
}

const char* GetTextFontSetting(int* size)
{
    *size = std::atoi(FontValue(TEXT_HEIGHT));
    return FontValue(TEXT_NAME);
}

static const char* NamedFontSetting(int nameKey, int heightKey, int* size)
{
    if (FontValue(nameKey)[0] == 0) {
        *size = SystemFontHeight;
        return "FixedSys";
    }
    *size = std::atoi(FontValue(heightKey));
    return FontValue(nameKey);
}

const char* GetToolBarFontSetting(int* size) { return NamedFontSetting(TOOLBAR_NAME, TOOLBAR_HEIGHT, size); }
const char* GetListFontSetting(int* size) { return NamedFontSetting(LIST_NAME, LIST_HEIGHT, size); }

void SetToolbarFontSetting(const char* face, int size)
{
    char number[16];
    std::snprintf(number, sizeof number, "%u", unsigned(size));
    SetFontValue(TOOLBAR_NAME, face);
    SetFontValue(TOOLBAR_HEIGHT, number);
}

// ---- Bar and list fonts -------------------------------------------------------

HFONT BarFont;
int BarCharWidth = 8, BarCharHeight = 16;
static HFONT ListFont;  // owned; 0 while the list uses the stock font

// The cell size goes back to the system font's before anything is created, so an empty face or a
// failed creation leaves BarFont 0 with a matching cell.
static void MakeBarFont(HDC dc, const char* face, int size)
{
    if (BarFont) DeleteObject(BarFont);
    BarFont = 0;
    BarCharWidth = SystemFontWidth;
    BarCharHeight = SystemFontHeight;
    if (!face || !face[0]) return;
    int w = 0, h = 0;
    BarFont = CreateEditorFont(dc, face, size, &w, &h, nullptr, 0);
    if (BarFont) {
        BarCharWidth = w;
        BarCharHeight = h;
    }
}

void CreateToolBarFont(HDC dc) { MakeBarFont(dc, FontValue(TOOLBAR_NAME), std::atoi(FontValue(TOOLBAR_HEIGHT))); }

void CreateToolbarFontNamed(const char* face, int size)
{
    HDC dc = GetDC(FrameWindow);
    MakeBarFont(dc, face, size);
    ReleaseDC(FrameWindow, dc);
}

// The previous list font is deleted first, so a list window must be given the returned handle. The
// stock font is returned but not stored in ListFont, which keeps it away from DeleteObject.
HFONT CreateListFont()
{
    if (ListFont) DeleteObject(ListFont);
    ListFont = 0;
    if (FontValue(LIST_NAME)[0] == 0) return HFONT(GetStockObject(SYSTEM_FIXED_FONT));
    int w = 0, h = 0;
    HDC dc = GetDC(FrameWindow);
    ListFont = CreateEditorFont(dc, FontValue(LIST_NAME), std::atoi(FontValue(LIST_HEIGHT)), &w, &h, nullptr, 1);
    ReleaseDC(FrameWindow, dc);
    return ListFont ? ListFont : HFONT(GetStockObject(SYSTEM_FIXED_FONT));
}

HFONT SetListFont(const char* face, int size)
{
    char number[16];
    std::snprintf(number, sizeof number, "%u", unsigned(size));
    SetFontValue(LIST_NAME, face);
    SetFontValue(LIST_HEIGHT, number);
    return CreateListFont();
}

void DeleteBarAndListFonts()
{
    if (BarFont) DeleteObject(BarFont);
    if (ListFont) DeleteObject(ListFont);
    BarFont = ListFont = 0;
    BarCharWidth = SystemFontWidth;
    BarCharHeight = SystemFontHeight;
}

// ---- Font queries ------------------------------------------------------------

namespace {
struct EnumResult {
    int Count;
    int CharSet;       // first member's set other than Shift-JIS, 0 when none
    int FirstPitch;    // low 4 bits of the first member's pitch and family
    int Scalable;
};

int CollectMember(const LOGFONT* lf, const TEXTMETRIC*, int fontType, LPARAM data)
{
    auto* r = reinterpret_cast<EnumResult*>(data);
    if (r->Count == 0) r->FirstPitch = lf->lfPitchAndFamily & 0x0F;
    // ANSI_CHARSET is 0, so an ANSI member leaves the field open for a later one, and a final 0
    // can also mean that the members were ANSI or Shift-JIS.
    if (r->CharSet == 0 && lf->lfCharSet != SHIFTJIS_CHARSET) r->CharSet = lf->lfCharSet;
    if (fontType & 0x0C) r->Scalable = 1;
    ++r->Count;
    return 1;
}

EnumResult EnumFace(HDC dc, const char* face)
{
    EnumResult r{};
    // A null or empty face is answered with zeros here; EnumFontFamilies would take a null one as
    // a request for every family.
    if (face && face[0]) EnumFontFamilies(dc, face, CollectMember, reinterpret_cast<LPARAM>(&r));
    return r;
}
}  // namespace

int GetFontCharSet(HDC dc, const char* face) { return EnumFace(dc, face).CharSet; }
int FontExists(HDC dc, const char* face) { return EnumFace(dc, face).Count > 0; }
int IsScalableFont(HDC dc, const char* face) { return EnumFace(dc, face).Scalable; }

// Three answers: 1 fixed, 0 not fixed, -1 when the face does not exist. As a plain condition -1
// counts as true, so test for it first.
int IsFixedPitchFont(HDC dc, const char* face)
{
    EnumResult r = EnumFace(dc, face);
    if (r.Count == 0) return -1;
    return r.FirstPitch == FIXED_PITCH;
}

// ---- Document fonts --------------------------------------------------------------

static void SystemFontMetrics(int* width, int* height)
{
    *width = SystemFontWidth;
    *height = SystemFontHeight;
}

// The document font and the dialog's sample grow alike past refused
// fonts; a refusal is traced as "bad font2" resp. "bad font".
static HFONT CreateGrowingFont(HDC dc, const char* face, int size, int* width, int* height, int* fixed,
                               int keepShiftJis, bool sample)
{
    int dummy;
    if (!fixed) fixed = &dummy;
    if (!face || !face[0]) {
        SystemFontMetrics(width, height);
        *fixed = 1;
        return 0;
    }
    size = ClampSize(size);
    // At most three heights are tried. With size 18 in double-byte mode, a fixed font of average
    // width 8 and maximum 18 is refused (16 is not 18) and height 19 follows; 9 and 18 is
    // accepted. The third try is kept whatever its widths, so the loop ends. The added height is
    // not clamped: 99 may reach 101.
    for (int tries = 0;; ++tries) {
        LOGFONT lf{};
        lf.lfHeight = int16_t(size + tries);
        lf.lfCharSet = BYTE(DoubleByteMode() || keepShiftJis ? SHIFTJIS_CHARSET : GetFontCharSet(dc, face));
        lf.lfPitchAndFamily = BYTE(FF_MODERN | (CommonSettings.FontListPro ? DEFAULT_PITCH : FIXED_PITCH));
        lf.lfQuality = PROOF_QUALITY;
        // Escapement is in tenths of a degree: 2700 turns the line by 270 degrees, so that '@'
        // text runs downwards.
        if (face[0] == '@') lf.lfEscapement = 2700;
        // Faces may be up to 63 bytes long; the font record holds 31.
        StrCopyNDbcs(lf.lfFaceName, face, LF_FACESIZE);
        HFONT font = CreateFontIndirect(&lf);
        if (!font) {
            SystemFontMetrics(width, height);
            *fixed = 1;
            return 0;
        }
        TEXTMETRIC tm{};
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetrics(dc, &tm);
        // The font leaves the DC before it is returned or deleted, since a font still selected
        // must not be deleted.
        SelectObject(dc, old);
        // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts. Those skip the width
        // check, as do all fonts in single-byte mode.
        bool variable = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
        if (!DoubleByteMode() || 2 * tm.tmAveCharWidth == tm.tmMaxCharWidth || variable || tries == 2) {
            *width = tm.tmAveCharWidth;
            *height = tm.tmHeight;
            *fixed = variable ? 0 : 1;
            DebugPrintf("Fixed=%d ", *fixed);
            return font;
        }
        DeleteObject(font);
        if (sample) DebugPrintf("bad font %d %d\n", tm.tmMaxCharWidth, tm.tmAveCharWidth);
        else DebugPrintf("bad font2 %d %d\n", tm.tmMaxCharWidth, tm.tmAveCharWidth);
    }
}

HFONT CreateEditorFont(HDC dc, const char* face, int size, int* width, int* height, int* fixed,
                       int keepShiftJis)
{
    return CreateGrowingFont(dc, face, size, width, height, fixed, keepShiftJis, false);
}

HFONT CreateSampleFont(HDC dc, const char* face, int size, int* width, int* height)
{
    return CreateGrowingFont(dc, face, size, width, height, nullptr, 0, true);
}

// Makes the fonts, then derives the document's cell from the screen font: a height of 18 with 2
// spacing pixels gives a row pitch of 20. The measures are stored in bytes. Layout is skipped
// while the document has no real window.
void CreateDocumentFonts(Document* doc, HDC dc, const char* face, int size)
{
    int w = 0, h = 0, fixed = 1;
    bool vertical = face && face[0] == '@';
    // A document opened again keeps no font of its previous opening.
    RestoreMeasureFont();
    if (doc->ScreenFont) DeleteObject(doc->ScreenFont);
    if (doc->UprightFont) DeleteObject(doc->UprightFont);
    // An '@' face also gets an upright font from the same name without the '@'. It is made first
    // because both calls write w and h, and the screen font's values must remain.
    doc->UprightFont = vertical ? CreateEditorFont(dc, face + 1, size, &w, &h, nullptr, 0) : 0;
    doc->ScreenFont = CreateEditorFont(dc, face, size, &w, &h, &fixed, 0);
    doc->InterLinePixels = uint8_t(LineSpacingPixels(doc->InterLine, h));
    doc->CharWidth = doc->DigitWidth = uint8_t(w);
    doc->CharHeight = uint8_t(h);
    doc->RowPitch = uint8_t(h + doc->InterLinePixels);
    doc->TateYoko = vertical;
    doc->FixedPitch = uint8_t(fixed);
    BuildWidthCache(doc);
    if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) LayoutDocumentWindow(doc);
}

static HWND FontWindow() { return FrameWindow; }

void ApplyDocumentFont(Document* doc)
{
    if (!doc) return;
    HDC dc = GetDC(FontWindow());
    CreateDocumentFonts(doc, dc, doc->Fontname, doc->Fontsize);
    // A document is loaded before its window exists: its marks are made
    // here all the same, so that the window's first paint has them.
    FreeMarkGlyphs(doc);
    BuildMarkGlyphs(doc, dc);
    ReleaseDC(FontWindow(), dc);
}

void ResetDocumentFont(Document* doc)
{
    RestoreMeasureFont();
    if (doc->ScreenFont) DeleteObject(doc->ScreenFont);
    if (doc->UprightFont) DeleteObject(doc->UprightFont);
    doc->ScreenFont = doc->UprightFont = 0;
    doc->FixedPitch = 1;
    doc->CharWidth = doc->DigitWidth = uint8_t(SystemFontWidth);
    doc->CharHeight = uint8_t(SystemFontHeight);
    doc->InterLinePixels = uint8_t(LineSpacingPixels(0, SystemFontHeight));
    doc->RowPitch = uint8_t(doc->CharHeight + doc->InterLinePixels);
    FreeWidthCache(doc);
}

// With redraw false the work ends once the fonts, marks and stored name and size are set;
// selection, wrapping, scroll ranges and repainting are left alone.
static void ChangeDocumentFont(Document* doc, const char* face, int size, bool redraw)
{
    if (!doc) return;
    // Read before ResetDocumentFont, which sets FixedPitch to 1.
    int oldFixed = doc->FixedPitch;
    if (!face || !face[0]) face = "FixedSys";
    size = ClampSize(size);
    char faceCopy[FONT_NAME_SIZE];
    StrCopyNDbcs(faceCopy, face, sizeof faceCopy);  // face may be doc->Fontname itself
    HDC dc = GetDC(FontWindow());
    ResetDocumentFont(doc);
    CreateDocumentFonts(doc, dc, faceCopy, size);
    if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) {
        FreeMarkGlyphs(doc);
        BuildMarkGlyphs(doc, dc);
    }
    ReleaseDC(FontWindow(), dc);
    if (doc->Fontname) StrCopyN(doc->Fontname, faceCopy, FONT_NAME_SIZE);
    doc->Fontsize = uint8_t(size);
    if (!redraw) return;
    doc->SelectState = 0;
    // Going from one fixed font to another keeps the row breaks. A change of pitch, or a new font
    // of variable pitch, needs a rewrap, with the view's lines remembered before it and restored
    // after it.
    if (oldFixed != doc->FixedPitch || !doc->FixedPitch) {
        RememberViewLines(doc);
        RewrapDocument(doc);
        RestoreViewLines(doc);
    }
    ResetScrollRanges(doc);
    LayoutDocumentWindow(doc);
    InvalidateDocument(doc);
}

void SetDocumentFont(Document* doc, const char* face, int size) { ChangeDocumentFont(doc, face, size, true); }
void SetDocumentFontNoRedraw(Document* doc, const char* face, int size) { ChangeDocumentFont(doc, face, size, false); }

// height is text; GetTextFontExchange reads it with atoi, so "12.5" would give 12.
void SetTextFontExchange(const char* face, const char* height)
{
    SetFontValue(TEXT_NAME, face);
    SetFontValue(TEXT_HEIGHT, height);
}

// The returned pointer belongs to the TextName slot and lasts until that slot is next set or
// freed.
const char* GetTextFontExchange(int* size)
{
    *size = std::atoi(FontValue(TEXT_HEIGHT));
    return FontValue(TEXT_NAME);
}
