// Colour items and schemes: the colours in use, the three stored schemes
// and their [Color], [Color2], [Color3] sections, and the switch between
// schemes that re-makes every colour-dependent paint object.
#include "display/colors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "display/glyphs.h"
#include "display/paint.h"
#include "editing/caret.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/document.h"
#include "textstore/profile.h"
#include "textstore/settings.h"

// Holds the colours in use, the stored schemes and the work tables through which a change is
// handed over. LoadColorSettings reads each scheme over the built-in defaults, keeps a second copy
// as loaded, and then puts the scheme chosen in CommonSettings into use. A caller that changes
// colours fills WorkColors and WorkBold and calls SelectColorScheme, which stores them, rebuilds
// the paint objects when colours differ and repaints the open documents. SaveColorSettings
// compares each scheme with its loaded copy to find the colours to write. The scheme tables are on
// the heap, and their accessors return null until they are allocated and again after
// FreeColorSettings.
[[maybe_unused]] static const char Version[] = "@(#)colors.cpp version=1";

namespace {

struct ColorDef {
    const char* Name;
    uint8_t R, G, B;
    uint8_t Boldable;
};

// The position in this table is the item number, so the order must agree with the CI_ constants.
// The names are also the keys in the profile and in colour files; renaming one would orphan the
// values users have saved. The word and caption entries must stay consecutive, as other code adds
// an offset to the first one.
constexpr std::array<ColorDef, COLOR_ITEM_COUNT> ColorDefs = {{
    {"Text", 255, 255, 255, 0}, {"TextBack", 0, 0, 0, 0}, {"Status", 255, 255, 255, 0},
    {"StatusBack", 0, 0, 255, 0}, {"Comment", 255, 255, 255, 1}, {"CommentBack", 0, 127, 0, 0},
    {"Tab", 192, 192, 192, 0}, {"Control", 255, 0, 255, 0}, {"Word1", 255, 255, 0, 1},
    {"Word2", 255, 255, 0, 1}, {"Word3", 255, 255, 255, 1}, {"Word4", 255, 255, 255, 1},
    {"Word5", 255, 255, 255, 1}, {"Word6", 255, 255, 255, 1}, {"Word1Back", 127, 127, 127, 0},
    {"Word2Back", 0, 0, 0, 0}, {"Word3Back", 127, 127, 127, 0}, {"Word4Back", 0, 0, 255, 0},
    {"Word5Back", 0, 0, 255, 0}, {"Word6Back", 0, 0, 255, 0}, {"Modify", 255, 255, 0, 0},
    {"Mark", 255, 0, 255, 0}, {"Return", 0, 255, 0, 0}, {"PReturn", 0, 255, 0, 0},
    {"ReturnLF", 255, 0, 255, 0}, {"Fold", 0, 255, 0, 0}, {"String", 255, 255, 255, 1},
    {"StringBack", 127, 127, 127, 0}, {"NumLine", 192, 192, 192, 0}, {"Caption1", 255, 255, 255, 1},
    {"Caption2", 255, 255, 255, 1}, {"Caption3", 255, 255, 255, 1}, {"Caption4", 255, 255, 255, 1},
    {"Caption5", 255, 255, 255, 1}, {"Caption6", 255, 255, 255, 1}, {"Caption7", 255, 255, 255, 1},
    {"Caption8", 255, 255, 255, 1}, {"Caption9", 255, 255, 255, 1}, {"Caption10", 255, 255, 255, 1},
    {"CaptionNum", 255, 255, 255, 1}, {"CaptionAlp", 255, 255, 255, 1}, {"CaptionDai", 255, 255, 255, 1},
    {"Caption1Back", 127, 127, 127, 0}, {"Caption2Back", 127, 127, 127, 0},
    {"Caption3Back", 127, 127, 127, 0}, {"Caption4Back", 127, 127, 127, 0},
    {"Caption5Back", 127, 127, 127, 0}, {"Caption6Back", 127, 127, 127, 0},
    {"Caption7Back", 127, 127, 127, 0}, {"Caption8Back", 127, 127, 127, 0},
    {"Caption9Back", 127, 127, 127, 0}, {"Caption10Back", 127, 127, 127, 0},
    {"CaptionNumBack", 127, 127, 127, 0}, {"CaptionAlpBack", 127, 127, 127, 0},
    {"CaptionDaiBack", 127, 127, 127, 0}, {"ToolList", 0, 0, 0, 0}, {"ToolListBack", 255, 255, 255, 0},
    {"Modify2", 127, 127, 0, 0}, {"ZenSpace", 127, 127, 127, 0}, {"ZenSpaceBack", 0, 0, 0, 0},
    {"Underline", 255, 255, 255, 0}, {"VertRule", 127, 127, 127, 0}, {"Tooltip", 0, 0, 0, 0},
    {"TooltipBack", 192, 220, 192, 0}, {"Dictionary", 0, 0, 0, 0}, {"DictionaryBack", 255, 255, 255, 0},
    {"Num", 255, 255, 255, 0}, {"NumBack", 0, 0, 0, 0}, {"Url", 255, 255, 0, 1},
    {"UrlBack", 127, 127, 127, 0}, {"LineRule", 127, 127, 127, 0}, {"EOF", 255, 255, 255, 0},
    {"EOFBack", 0, 0, 0, 0}, {"Quote", 127, 127, 127, 1}, {"QuoteBack", 0, 0, 0, 0},
    {"Search", 255, 255, 255, 1}, {"SearchBack", 0, 0, 255, 0}, {"Select", 0, 0, 0, 0},
    {"SelectBack", 255, 255, 255, 0}, {"FrmReturn", 0, 255, 255, 0}, {"ReturnCr", 255, 0, 0, 0},
    {"Ruler", 0, 0, 0, 0}, {"RulerBack", 192, 192, 192, 0},
}};

constexpr std::array<COLORREF, BASIC_COLOR_COUNT> DefaultBasicColors = {
    RGB(0, 0, 0),       RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(255, 0, 0),
    RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(255, 255, 255), RGB(192, 192, 192), RGB(0, 0, 127),
    RGB(0, 127, 0),     RGB(0, 127, 127),   RGB(127, 0, 0),     RGB(127, 0, 127),   RGB(127, 127, 0),
    RGB(127, 127, 127), RGB(166, 202, 240), RGB(192, 220, 192), RGB(255, 251, 240), RGB(160, 160, 164),
};

// Counts the items with a bold flag at compile time, so that the assertion below stops the build
// if an edit of the table changes their number.
constexpr int BoldableCount()
{
    int n = 0;
    for (const ColorDef& d : ColorDefs) n += d.Boldable;
    return n;
}
static_assert(BoldableCount() == 24);

using ColorTable = std::array<COLORREF, COLOR_ITEM_COUNT>;
using BoldTable = std::array<uint8_t, COLOR_ITEM_COUNT>;

}  // namespace

std::array<COLORREF, COLOR_ITEM_COUNT> CurrentColors;
std::array<uint8_t, COLOR_ITEM_COUNT> BoldFlags;
// The work tables carry the wanted colours and bold flags into SelectColorScheme, which compares
// them with those in use.
std::array<COLORREF, COLOR_ITEM_COUNT> WorkColors;
std::array<uint8_t, COLOR_ITEM_COUNT> WorkBold;
std::array<COLORREF, BASIC_COLOR_COUNT> BasicColors = DefaultBasicColors;
std::array<COLORREF, CUSTOM_COLOR_COUNT> CustomColors;
uint8_t UseColorBitmap;

// The three scheme arrays are allocated and freed together, so either all of them exist or none
// does. SchemeColorsLoaded keeps the colours as read from the profile, for saving and for the
// page's reset.
static ColorTable* SchemeColors;
static ColorTable* SchemeColorsLoaded;
static BoldTable* SchemeBold;

// Colours in use before any scheme is read: the built-in defaults.
static const bool DefaultsSet = [] {
    // ColorDefs is a compile-time constant, so it can be read here during static initialisation.
    for (int i = 0; i < COLOR_ITEM_COUNT; ++i) CurrentColors[i] = DefaultColor(i);
    return true;
}();

const char* ColorItemName(int item)
{
    return item >= 0 && item < COLOR_ITEM_COUNT ? ColorDefs[item].Name : "";
}

// An item out of range gives 0, which is black.
COLORREF DefaultColor(int item)
{
    if (item < 0 || item >= COLOR_ITEM_COUNT) return 0;
    const ColorDef& d = ColorDefs[item];
    return RGB(d.R, d.G, d.B);
}

int IsBoldableColorItem(int item) { return item >= 0 && item < COLOR_ITEM_COUNT && ColorDefs[item].Boldable; }

// Three numbers 0..255 separated by blanks; false leaves *out alone.
static bool ParseRgb(const char* s, COLORREF* out)
{
    int v[3];
    for (int i = 0; i < 3; ++i) {
        while (*s == ' ' || *s == '\t') ++s;
        // Requiring a digit here refuses signs and empty text, which strtol would let through or
        // turn into 0. In "12,3,4" the second number fails at the comma.
        if (*s < '0' || *s > '9') return false;
        char* end;
        long n = std::strtol(s, &end, 10);
        // A number too large for long comes back as LONG_MAX and is refused here as well.
        if (n < 0 || n > 255) return false;
        v[i] = int(n);
        s = end;
    }
    *out = RGB(v[0], v[1], v[2]);
    // Text after the third number is not looked at: "255 0 0 red" is accepted here, while
    // ParseColorTriple refuses it.
    return true;
}

// A missing or malformed value leaves *out as it was, so callers put the default there first.
static void ReadRgbKey(Profile* profile, const char* section, const char* key, COLORREF* out)
{
    char value[PROFILE_LINE_SIZE];
    if (ProfileGetString(profile, section, key, value, sizeof value)) ParseRgb(value, out);
}

// Scheme 0 has no number in its section name; the others count from 2, so scheme 1 gives "Color2"
// and scheme 2 gives "Color3".
static void SchemeSection(int scheme, char* out, size_t size)
{
    if (scheme == 0)
        std::snprintf(out, size, "Color");
    else
        std::snprintf(out, size, "Color%d", scheme + 1);
}

// All or nothing: if one allocation fails, the others are released again, so that a non-null
// SchemeColors means that all three arrays exist. Calling it again is harmless.
static bool AllocSchemes()
{
    if (SchemeColors) return true;
    SchemeColors = new (std::nothrow) ColorTable[COLOR_SCHEMES];
    SchemeColorsLoaded = new (std::nothrow) ColorTable[COLOR_SCHEMES];
    SchemeBold = new (std::nothrow) BoldTable[COLOR_SCHEMES];
    if (SchemeColors && SchemeColorsLoaded && SchemeBold) return true;
    FreeColorSettings();
    return false;
}

void LoadColorSettings(Profile* profile)
{
    static_assert(sizeof(ColorDefs) / sizeof(ColorDefs[0]) == COLOR_ITEM_COUNT);
    if (!AllocSchemes()) return;
    char section[16], key[32], value[PROFILE_LINE_SIZE];
    // The palette starts from the defaults at each load, so that keys removed from the profile do
    // not leave old colours behind.
    BasicColors = DefaultBasicColors;
    for (int s = 0; s < COLOR_SCHEMES; ++s) {
        SchemeSection(s, section, sizeof section);
        if (s == 0) UseColorBitmap = ProfileGetString(profile, section, "UseColorBitmap", value, sizeof value) && value[0] == '1';
        // The palette is shared by all schemes, yet its keys are read from each section. A valid
        // value in a later section replaces that of an earlier one. Keys count from 1: RGB1 is
        // BasicColors[0].
        for (int i = 0; i < BASIC_COLOR_COUNT; ++i) {
            std::snprintf(key, sizeof key, "RGB%u", unsigned(i + 1));
            ReadRgbKey(profile, section, key, &BasicColors[i]);
        }
        for (int i = 0; i < COLOR_ITEM_COUNT; ++i) {
            // CurrentColors and BoldFlags serve as scratch tables while the schemes are read; the
            // scheme really in use is copied into them after the loop.
            CurrentColors[i] = DefaultColor(i);
            ReadRgbKey(profile, section, ColorDefs[i].Name, &CurrentColors[i]);
        }
        SchemeColorsLoaded[s] = CurrentColors;
        SchemeColors[s] = CurrentColors;
        BoldFlags.fill(0);
        for (int i = 0; i < COLOR_ITEM_COUNT; ++i) {
            if (!ColorDefs[i].Boldable) continue;
            std::snprintf(key, sizeof key, "Bold%s", ColorDefs[i].Name);
            // Exactly "1" means bold; a missing key or any other text means not bold.
            BoldFlags[i] = ProfileGetString(profile, section, key, value, sizeof value) && std::strcmp(value, "1") == 0;
        }
        SchemeBold[s] = BoldFlags;
    }
    // A scheme number beyond the last scheme selects the first one instead of reading past the
    // tables.
    int use = CommonSettings.ColorNum < COLOR_SCHEMES ? CommonSettings.ColorNum : 0;
    CurrentColors = SchemeColors[use];
    BoldFlags = SchemeBold[use];
    WorkColors = CurrentColors;
    WorkBold = BoldFlags;
    for (int i = 0; i < CUSTOM_COLOR_COUNT; ++i) {
        // Black is the default that ReadRgbKey leaves in place when the key is missing. The custom
        // colours belong to no scheme and have their keys in [Color].
        CustomColors[i] = RGB(0, 0, 0);
        std::snprintf(key, sizeof key, "CustRGB%u", unsigned(i + 1));
        ReadRgbKey(profile, "Color", key, &CustomColors[i]);
    }
}

static void WriteRgb(Profile* profile, const char* section, const char* key, COLORREF c)
{
    char value[32];
    std::snprintf(value, sizeof value, "%u %u %u", unsigned(GetRValue(c)), unsigned(GetGValue(c)),
                  unsigned(GetBValue(c)));
    ProfileSetString(profile, section, key, value);
}

// Without scheme tables or a profile nothing is written, so a failed allocation cannot overwrite
// saved settings.
void SaveColorSettings(Profile* profile)
{
    if (!SchemeColors || !profile) return;
    char section[16], key[32];
    for (int s = 0; s < COLOR_SCHEMES; ++s) {
        SchemeSection(s, section, sizeof section);
        // Colours equal to the loaded ones are skipped, so an untouched default such as Text 255
        // 255 255 adds no key to the profile. The bold flags and custom colours below are written
        // without such a comparison.
        for (int i = 0; i < COLOR_ITEM_COUNT; ++i)
            if (SchemeColors[s][i] != SchemeColorsLoaded[s][i]) WriteRgb(profile, section, ColorDefs[i].Name, SchemeColors[s][i]);
        for (int i = 0; i < COLOR_ITEM_COUNT; ++i) {
            if (!ColorDefs[i].Boldable) continue;
            std::snprintf(key, sizeof key, "Bold%s", ColorDefs[i].Name);
            ProfileSetString(profile, section, key, SchemeBold[s][i] ? "1" : "0");
        }
    }
    for (int i = 0; i < CUSTOM_COLOR_COUNT; ++i) {
        std::snprintf(key, sizeof key, "CustRGB%u", unsigned(i + 1));
        WriteRgb(profile, "Color", key, CustomColors[i]);
    }
}

// Also serves AllocSchemes after a partial failure, as delete[] accepts null. Clearing the
// pointers makes the accessors return null and lets the tables be allocated again.
void FreeColorSettings()
{
    delete[] SchemeColors;
    delete[] SchemeColorsLoaded;
    delete[] SchemeBold;
    SchemeColors = SchemeColorsLoaded = nullptr;
    SchemeBold = nullptr;
}

// Returns the live table, not a copy: writing through it changes the stored scheme, and the
// pointer is invalid after FreeColorSettings.
COLORREF* SchemeColorTable(int scheme)
{
    return SchemeColors && scheme >= 0 && scheme < COLOR_SCHEMES ? SchemeColors[scheme].data() : nullptr;
}

uint8_t* SchemeBoldTable(int scheme)
{
    return SchemeBold && scheme >= 0 && scheme < COLOR_SCHEMES ? SchemeBold[scheme].data() : nullptr;
}

// Paint objects and every open window's mark glyphs in the new colours.
static void RemakeColorObjects()
{
    HDC dc = GetDC(FrameWindow);
    // The old paint objects are released before new ones are made. The glyphs of each document
    // follow and share the same device context, which has to be released at the end.
    DeletePaintObjects();
    CreatePaintObjects(dc);
    for (Document& d : DocumentTable) {
        // Table entries without a window or with a hidden buffer have nothing on screen to
        // rebuild.
        if (d.Window == 0 || d.Window == BUFFER_WINDOW_HIDDEN) continue;
        FreeMarkGlyphs(&d);
        BuildMarkGlyphs(&d, dc);
    }
    ReleaseDC(FrameWindow, dc);
}

// Puts a scheme into use. With reload -1 the stored scheme is first copied into the work tables;
// otherwise the caller must have filled them. With 0 an unchanged set of tables ends the call
// without repainting, and with 1 the documents are repainted even then.
void SelectColorScheme(int scheme, int reload)
{
    if (scheme < 0 || scheme >= COLOR_SCHEMES || !AllocSchemes()) return;
    if (reload == -1) {
        WorkBold = SchemeBold[scheme];
        WorkColors = SchemeColors[scheme];
    }
    // Set before the comparison, so that switching to a scheme with identical colours still
    // records the new number.
    CommonSettings.ColorNum = uint16_t(scheme);
    // Different colours need new paint objects, and RemakeColorObjects must come after the
    // assignment so that the new colours are already in use. If just the bold flags differ,
    // storing them and repainting is enough.
    if (CurrentColors != WorkColors) {
        BoldFlags = SchemeBold[scheme] = WorkBold;
        CurrentColors = SchemeColors[scheme] = WorkColors;
        RemakeColorObjects();
    } else if (BoldFlags != WorkBold) {
        BoldFlags = SchemeBold[scheme] = WorkBold;
    } else if (reload == 0) {
        return;
    }
    for (Document& d : DocumentTable)
        if (d.Window != 0 && d.Window != BUFFER_WINDOW_HIDDEN) InvalidateDocument(&d);
    RepaintToolList();
}

COLORREF GetUnderlineColor() { return CurrentColors[CI_UNDERLINE]; }
COLORREF GetTextBackColor() { return CurrentColors[CI_TEXT_BACK]; }
COLORREF GetLineRuleColor() { return CurrentColors[CI_LINE_RULE]; }

void GetTooltipColors(COLORREF* text, COLORREF* back)
{
    *text = CurrentColors[CI_TOOLTIP];
    *back = CurrentColors[CI_TOOLTIP_BACK];
}

void GetDictionaryColors(COLORREF* text, COLORREF* back)
{
    *text = CurrentColors[CI_DICTIONARY];
    *back = CurrentColors[CI_DICTIONARY_BACK];
}

// Maps ranges of control ids to items by their offset from the first id: 27815 is 27815 - 27813 =
// 2, so it gives the items two after CI_WORD1 and CI_WORD1_BACK. The first range covers all 13
// captions, the second the first 10.
void GetColorPairOfControl(int controlId, COLORREF* text, COLORREF* back)
{
    int item = -1, backItem = -1;
    if (controlId >= 19561 && controlId <= 19573) {
        item = CI_CAPTION1 + (controlId - 19561);
        backItem = CI_CAPTION1_BACK + (controlId - 19561);
    } else if (controlId >= 24910 && controlId <= 24919) {
        item = CI_CAPTION1 + (controlId - 24910);
        backItem = CI_CAPTION1_BACK + (controlId - 24910);
    } else if (controlId >= 27813 && controlId <= 27818) {
        item = CI_WORD1 + (controlId - 27813);
        backItem = CI_WORD1_BACK + (controlId - 27813);
    } else if (controlId == 27819) {
        item = CI_COMMENT;
        backItem = CI_COMMENT_BACK;
    } else if (controlId == 27820) {
        item = CI_STRING;
        backItem = CI_STRING_BACK;
    }
    // An id outside the ranges leaves *text and *back unchanged, so the caller needs to have set
    // them beforehand.
    if (item < 0) return;
    *text = CurrentColors[item];
    *back = CurrentColors[backItem];
}

static_assert(sizeof(COLORREF) == 4);

// Read-only, since SaveColorSettings relies on this copy to tell which colours have changed.
const COLORREF* SchemeLoadedColorTable(int scheme)
{
    if (scheme < 0 || scheme >= COLOR_SCHEMES || !SchemeColorsLoaded) return nullptr;
    return SchemeColorsLoaded[scheme].data();
}
