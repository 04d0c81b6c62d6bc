// The 83 colour items, their bold flags and the three colour schemes.
#pragma once

#include <array>
#include <cstdint>

#include "win.h"

struct Profile;

enum ColorItem : int {
    CI_TEXT, CI_TEXT_BACK, CI_STATUS, CI_STATUS_BACK, CI_COMMENT, CI_COMMENT_BACK, CI_TAB, CI_CONTROL,
    CI_WORD1, CI_WORD2, CI_WORD3, CI_WORD4, CI_WORD5, CI_WORD6,
    CI_WORD1_BACK, CI_WORD2_BACK, CI_WORD3_BACK, CI_WORD4_BACK, CI_WORD5_BACK, CI_WORD6_BACK,
    CI_MODIFY, CI_MARK, CI_RETURN, CI_PRETURN, CI_RETURN_LF, CI_FOLD, CI_STRING, CI_STRING_BACK,
    CI_NUM_LINE, CI_CAPTION1,  // Caption1..Caption10, CaptionNum, CaptionAlp, CaptionDai: 29..41
    CI_CAPTION1_BACK = 42,     // their Back items: 42..54
    CI_TOOL_LIST = 55, CI_TOOL_LIST_BACK, CI_MODIFY2, CI_ZEN_SPACE, CI_ZEN_SPACE_BACK, CI_UNDERLINE,
    CI_VERT_RULE, CI_TOOLTIP, CI_TOOLTIP_BACK, CI_DICTIONARY, CI_DICTIONARY_BACK, CI_NUM, CI_NUM_BACK,
    CI_URL, CI_URL_BACK, CI_LINE_RULE, CI_EOF, CI_EOF_BACK, CI_QUOTE, CI_QUOTE_BACK, CI_SEARCH,
    CI_SEARCH_BACK, CI_SELECT, CI_SELECT_BACK, CI_FRM_RETURN, CI_RETURN_CR, CI_RULER, CI_RULER_BACK,
    COLOR_ITEM_COUNT
};
static_assert(COLOR_ITEM_COUNT == 83);
static_assert(CI_TOOL_LIST == 55 && CI_RULER_BACK == 82);

inline constexpr int COLOR_SCHEMES = 3;
inline constexpr int BASIC_COLOR_COUNT = 20;
inline constexpr int CUSTOM_COLOR_COUNT = 16;

extern std::array<COLORREF, COLOR_ITEM_COUNT> CurrentColors;
extern std::array<uint8_t, COLOR_ITEM_COUNT> BoldFlags;
extern std::array<COLORREF, COLOR_ITEM_COUNT> WorkColors;
extern std::array<uint8_t, COLOR_ITEM_COUNT> WorkBold;
extern std::array<COLORREF, BASIC_COLOR_COUNT> BasicColors;
extern std::array<COLORREF, CUSTOM_COLOR_COUNT> CustomColors;
extern uint8_t UseColorBitmap;

// The key of an item in the colour sections ("Text" ... "RulerBack").
const char* ColorItemName(int item);
COLORREF DefaultColor(int item);
int IsBoldableColorItem(int item);

void LoadColorSettings(Profile* profile);
void SaveColorSettings(Profile* profile);
void FreeColorSettings();
// Stored colours and bold flags of a scheme (0..2), null for other values.
COLORREF* SchemeColorTable(int scheme);
uint8_t* SchemeBoldTable(int scheme);
// The colours a scheme had when the settings were read (null outside 0..2).
const COLORREF* SchemeLoadedColorTable(int scheme);
void SelectColorScheme(int scheme, int reload);

COLORREF GetUnderlineColor();
COLORREF GetTextBackColor();
COLORREF GetLineRuleColor();
void GetTooltipColors(COLORREF* text, COLORREF* back);
void GetDictionaryColors(COLORREF* text, COLORREF* back);
void GetColorPairOfControl(int controlId, COLORREF* text, COLORREF* back);
// The colour page's dialog procedure (lists 23700-23702, custom colours,
// colour sets); WM_COMMAND IDOK applies the colours.
BOOL ColorPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
