// Fonts of documents, the bars and the resident list, and the [Font]
// section of the main profile.
#pragma once

#include "textstore/document.h"
#include "win.h"
#include "display/services.h"

struct Profile;

void LoadFontSettings(Profile* profile);
void SaveFontSettings(Profile* profile);
void FreeFontSettings();
const char* GetTextFontSetting(int* size);
const char* GetToolBarFontSetting(int* size);
const char* GetListFontSetting(int* size);
void SetToolbarFontSetting(const char* face, int size);

// The bar font (0: the bars use the system fixed font) and the cell every
// bar layout is measured in; written by the bar font's creation and by the
// frame when it measures the system font.
extern HFONT BarFont;
extern int BarCharWidth, BarCharHeight;
void CreateToolBarFont(HDC dc);
void CreateToolbarFontNamed(const char* face, int size);
// The resident list's font: the stock system fixed font (not owned) when no
// face is set.
HFONT CreateListFont();
HFONT SetListFont(const char* face, int size);
void DeleteBarAndListFonts();

// A document-sized font of face (a leading '@' draws downwards); 0 and the
// system font's metrics for a null or empty face.  fixed may be null.
// The font dialog's sample: a font made like CreateEditorFont, its refusals
// traced under their own line.
HFONT CreateSampleFont(HDC dc, const char* face, int size, int* width, int* height);
HFONT CreateEditorFont(HDC dc, const char* face, int size, int* width, int* height, int* fixed,
                       int keepShiftJis);
void CreateDocumentFonts(Document* doc, HDC dc, const char* face, int size);
void ResetDocumentFont(Document* doc);

int GetFontCharSet(HDC dc, const char* face);
int FontExists(HDC dc, const char* face);
int IsFixedPitchFont(HDC dc, const char* face);
int IsScalableFont(HDC dc, const char* face);

// What the font dialog chooses a font for; the number is also the dialog's
// help context.
enum FontDialogTarget : int {
    FONT_TARGET_DOCUMENT = 213,
    FONT_TARGET_BAR = 296,
    FONT_TARGET_LIST = 297,
};

// The font dialog for a FontDialogTarget from face and size; the face chosen
// (the TextName setting), or null when cancelled.  On OK size gets the
// chosen size.
const char* RunFontDialog(Document* doc, HWND owner, char* face, int* size, int target);
// TextName and TextHeight are the dialog's exchange slots.
void SetTextFontExchange(const char* face, const char* height);
const char* GetTextFontExchange(int* size);
// The font dialog in print mode on a printer DC (its dot size in 1/100
// mm): 1 on OK with face (at least 64 bytes), size and tenths set (a size
// from the printer's list as points + 10,000 with its device height), else
// the values stay.  The size is taken modulo 10,000.
int RunPrintFontDialog(HWND owner, char* face, int16_t* size, int16_t* tenths, HDC printer,
                       int32_t hundredthsMmPerUnit, int16_t* deviceHeight);
