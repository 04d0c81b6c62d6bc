// The print dialog's sub-dialogs, each editing the working format on OK:
// headers and footers (269), print kinsoku (272), heading lines (195) and
// shading (278).
#include "shell/print/printsub.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/colors.h"
#include "display/font.h"
#include "display/fontdlg.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "shell/messages.h"
#include "shell/print/formats.h"
#include "shell/print/headers.h"
#include "shell/print/pagelayout.h"
#include "shell/print/print.rh"
#include "shell/print/printer.h"
#include "shell/services.h"
#include "shell/settings/pageengine.h"
#include "textstore/dialogrun.h"
#include "textstore/document.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Moves values between dialog controls and the working print format, mostly through tables of
// bindings: a dialog loads its table when it opens and stores it back on OK, so that Cancel leaves
// the format as it was. Font faces and sizes live in label controls while a dialog is open and are
// parsed into the format on OK. The shading dialog has no table and copies its fields by hand.
// Idle messages drive the help line, control 500, of the header and kinsoku dialogs. The label
// brushes and the pattern brushes are shared arrays that must be freed when their use ends.
[[maybe_unused]] static const char Version[] = "@(#)printsub.cpp version=1";

// The binding tables and HeadingFonts hold addresses inside this one object, so a format is
// changed by writing into it and not by putting another object in its place.
static PrintFormat& W = PrintFormatStore.Working;
// The format's fields are signed and the bindings take unsigned ones. Both types have the same
// size, so the controls read and write the field's own bytes.
static uint16_t* U(int16_t* v) { return reinterpret_cast<uint16_t*>(v); }

// The buffer serves both ways: its first two bytes carry the control id as the key for the lookup,
// and the text shown afterwards is taken from the same buffer.
static void ShowHelp(HWND dialog, const ControlBinding* table, int id) {
    char help[PAGE_HELP_SIZE];
    uint16_t key = uint16_t(id);
    // Copied by bytes, since a char array need not be aligned for a 16-bit store.
    std::memcpy(help, &key, sizeof key);
    GetCommonPageHelp(table, help);
    SetDlgItemText(dialog, 500, help);
}

static void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// A label in the colours its syntax class has on the screen (black on
// white when it has none): its box filled with the background colour, so
// that light text of a dark screen stays readable; an empty label shows
// nothing.  The brushes live while the dialog does.
static HBRUSH LabelBrushes[21];
// The background each cached brush was made with. Slots 0..12 belong to the heading dialog's
// labels 19561..19573 and 13..20 to the shading dialog's labels 27813..27820, which makes the 21
// entries.
static COLORREF LabelBacks[21];

// The system paints the label's box with the brush returned here after the message is done, so the
// brush is cached by slot and not deleted in this call.
static BOOL ColourClassLabel(HWND label, HDC dc, int id, int slot) {
    COLORREF text = RGB(0, 0, 0), back = RGB(255, 255, 255);
    GetColorPairOfControl(id, &text, &back);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SetBkMode(dc, TRANSPARENT);
    // A null brush paints nothing, so the dialog's own background stays. It is a stock object and
    // stays out of the cache, whose entries get deleted.
    if (GetWindowTextLength(label) == 0) return BOOL(GetStockObject(NULL_BRUSH));
    // The label's colour has changed since its brush was made. The old brush is deleted before the
    // slot is refilled, or its handle would leak.
    if (LabelBrushes[slot] && LabelBacks[slot] != back) {
        DeleteObject(LabelBrushes[slot]);
        LabelBrushes[slot] = 0;
    }
    // Reached with an empty slot at the first paint and after a colour change; later paints reuse
    // the brush.
    if (!LabelBrushes[slot]) {
        LabelBrushes[slot] = CreateSolidBrush(back);
        LabelBacks[slot] = back;
    }
    return BOOL(LabelBrushes[slot]);
}

// Clears the slots of both dialogs at once. Zeroing them lets the next dialog make its brushes
// anew instead of using deleted handles.
static void FreeLabelBrushes() {
    for (HBRUSH& b : LabelBrushes) {
        if (b) DeleteObject(b);
        b = 0;
    }
}

// ---- Headers and footers -------------------------------------------------------------

static const ControlBinding HeaderControls[] = {
    Text(26900, W.Header1, 64, "ヘッダ１"),
    Radio(26901, U(&W.HeaderPos1), 0, nullptr), Radio(26902, U(&W.HeaderPos1), 1, nullptr),
    Radio(26903, U(&W.HeaderPos1), 2, nullptr), Radio(26904, U(&W.HeaderPos1), 3, nullptr),
    Text(26910, W.Header2, 64, "ヘッダ２"),
    Radio(26911, U(&W.HeaderPos2), 0, nullptr), Radio(26912, U(&W.HeaderPos2), 1, nullptr),
    Radio(26913, U(&W.HeaderPos2), 2, nullptr), Radio(26914, U(&W.HeaderPos2), 3, nullptr),
    Text(26920, W.Header3, 64, "フッタ１"),
    Radio(26921, U(&W.HeaderPos3), 0, nullptr), Radio(26922, U(&W.HeaderPos3), 1, nullptr),
    Radio(26923, U(&W.HeaderPos3), 2, nullptr), Radio(26924, U(&W.HeaderPos3), 3, nullptr),
    Text(26930, W.Header4, 64, "フッタ２"),
    Radio(26931, U(&W.HeaderPos4), 0, nullptr), Radio(26932, U(&W.HeaderPos4), 1, nullptr),
    Radio(26933, U(&W.HeaderPos4), 2, nullptr), Radio(26934, U(&W.HeaderPos4), 3, nullptr),
    Number(26950, &W.StartPage, 4, "ページ番号の初期値"),
    Radio(26941, U(&W.PagePos), 0, nullptr), Radio(26942, U(&W.PagePos), 1, nullptr),
    Radio(26943, U(&W.PagePos), 2, nullptr), Radio(26944, U(&W.PagePos), 3, nullptr),
    Check(26946, U(&W.HeaderRule), "ヘッダの下に横線を印刷する"),
    Check(26947, U(&W.FooterRule), "フッタの上に横線を印刷する"),
    EndOfTable(),
};

// The control whose help is on show. Setting it to zero makes the next idle message rebuild the
// help line although the focus has not moved.
static HWND HeaderFocus = 0;
// The text field that receives the next choice from the escape menu.
static int EscapeTarget = 26900;
// The row of the escape list whose hint is on show; -1 makes the next idle message fetch the hint
// again.
static int HintSelection = -1;

// The first radio button of a position group, bound to the value 0, switches the item off: its
// text field and its escape button are then disabled.
static void ApplyHeaderEnabling(HWND dialog) {
    for (int base : {26900, 26910, 26920, 26930}) {
        bool on = !IsDlgButtonChecked(dialog, base + 1);
        Enable(dialog, base, on);
        // The escape buttons are numbered by ones and the fields by tens: field 26920 belongs to
        // button 26961 + 2 = 26963.
        Enable(dialog, 26961 + (base - 26900) / 10, on);
    }
    Enable(dialog, 26950, !IsDlgButtonChecked(dialog, 26941));
}

// Writes the size as points, a dot and tenths. ReadFontLabels parses this same label on OK, so the
// two must agree on the form.
static void ShowHeaderFont(HWND dialog, const char* face, int point, int tenths) {
    SetDlgItemText(dialog, 26936, face);
    char size[32];
    std::snprintf(size, sizeof size, "%d.%d ﾎﾟｲﾝﾄ", point, tenths);
    SetDlgItemText(dialog, 26937, size);
}

// Face and size labels back to a face and a size of 2..99 points.
static void ReadFontLabels(HWND dialog, int faceId, int sizeId, char* face, int faceSize, int16_t* point,
                           int16_t* tenths) {
    char text[256];
    GetDlgItemText(dialog, faceId, text, sizeof text);
    // Cut to the face's room on a character boundary.
    StrTruncateDbcs(text, uint16_t(faceSize - 1));
    // The copy takes the closing zero along; the cut to faceSize - 1 bytes above has left room for
    // it.
    std::memcpy(face, text, std::strlen(text) + 1);
    GetDlgItemText(dialog, sizeId, text, sizeof text);
    // The parser gives the tenths as an int, so they pass through t and are then narrowed to the
    // 16-bit field.
    int t = 0;
    *point = int16_t(ParseFontSize(text, &t));
    *tenths = int16_t(t);
}

// Uses the two labels as the font's storage: the font dialog starts from what they show and its
// result goes back into them. The working format is not touched until the dialog that owns the
// labels reads them on OK.
static void RunFontForLabels(HWND dialog, int faceId, int sizeId) {
    char face[80];
    int16_t point = 10, tenths = 0;
    ReadFontLabels(dialog, faceId, sizeId, face, sizeof face, &point, &tenths);
    HDC dc = GetPrinterDC();
    // Hundredths of a millimetre for one printer pixel: 280 mm over 6600 pixels gives 28000 / 6600
    // = 4. The maximum keeps a zero resolution from dividing, and without a printer the scale is
    // 0.
    int32_t scale = dc ? int32_t(int64_t(GetDeviceCaps(dc, VERTSIZE)) * 100 / std::max(1, GetDeviceCaps(dc, VERTRES))) : 0;
    int16_t height = 0;
    // Headers and headings are printed across the page: no vertical faces.
    uint8_t vertical = CommonSettings.FontListTate;
    CommonSettings.FontListTate = 0;
    RunPrintFontDialog(dialog, face, &point, &tenths, dc, scale, &height);
    // The setting is shared with other code, so it goes back as soon as the font dialog returns,
    // whatever was chosen there.
    CommonSettings.FontListTate = vertical;
    SetDlgItemText(dialog, faceId, face);
    char size[32];
    // The remainder keeps a point value's last four digits, so 10012 would show as 12; OK later
    // stores what the label shows.
    std::snprintf(size, sizeof size, "%d.%d ﾎﾟｲﾝﾄ", point % 10000, tenths);
    SetDlgItemText(dialog, sizeId, size);
}

// While the dialog is open only controls change; the format is written on OK. OK and Cancel both
// end with -1, so the result does not tell a caller which of them was chosen.
BOOL HeaderFooterDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        // These variables are static and keep their values from the last opening, so they are
        // reset before the first idle message looks at them.
        HintSelection = -1;
        HeaderFocus = 0;
        LoadCommonPageControls(dialog, HeaderControls);
        // Reads the radio buttons, so it has to follow the loading of the table.
        ApplyHeaderEnabling(dialog);
        FillEscapeList(EscapeDocument, GetDlgItem(dialog, 26945), nullptr);
        ShowHeaderFont(dialog, W.FontH, W.PointH % 10000, W.PointH2);
        // The first field may be disabled: the focus starts on OK then.
        if (!IsWindowEnabled(GetDlgItem(dialog, 26900))) {
            SetFocus(GetDlgItem(dialog, IDOK));
            // FALSE tells the dialog manager that the focus has been set here; with TRUE it would
            // move the focus to its own first control.
            return FALSE;
        }
        return TRUE;
    }
    case WM_COMMAND: {
        // The notification code is taken from the high word of lParam, the 16-bit layout of
        // WM_COMMAND.
        int id = LOWORD(wParam), code = int16_t(HIWORD(lParam));
        LastDialogCloseId = id;
        // Ids from 1500 up are choices from the escape menu, which come back as commands of their
        // own. An entry without a character is swallowed and inserts nothing.
        if (id >= 1500 && id < 1500 + ESCAPE_ENTRY_COUNT) {
            char c = EscapeCharOfMenuIndex(id - 1500);
            if (c) {
                char text[4];
                // The doubled percent sign prints one, so the character x gives "%x": two
                // characters and the closing zero, within the four bytes.
                std::snprintf(text, sizeof text, "%%%c", c);
                // A start of -1 drops the field's selection, so that the escape is inserted and
                // does not replace selected text.
                SendDlgItemMessage(dialog, EscapeTarget, EM_SETSEL, 0, MAKELONG(-1, 0));
                SendDlgItemMessage(dialog, EscapeTarget, EM_REPLACESEL, 0, LPARAM(text));
            }
            return TRUE;
        }
        // The last digit picks out the position buttons, such as 26911..26914. Ids between the
        // groups, such as field 26920 or button 26935, fail the test and go on to the switch.
        if (id >= 26901 && id <= 26944 && id % 10 >= 1 && id % 10 <= 4) {
            ApplyHeaderEnabling(dialog);
            return TRUE;
        }
        switch (id) {
        case 26961: case 26962: case 26963: case 26964:
            // Button 26962 gives 26900 + 1 * 10 = 26910. The target is set before the menu opens,
            // because the choice arrives later and carries no field.
            EscapeTarget = 26900 + (id - 26961) * 10;
            ShowEscapeMenuAtControl(dialog, id, 1500, 0);
            return TRUE;
        case 26900: case 26910: case 26920: case 26930:
            if (code == EN_CHANGE) {
                // The field's text has changed under an unmoved focus, so the focus is forgotten
                // and an idle message posted to build the help line again.
                HeaderFocus = 0;
                PostMessage(dialog, WM_DIALOG_IDLE, 0, 0);
            }
            return TRUE;
        case 26945:
            if (code == LBN_SELCHANGE) {
                HeaderFocus = 0;
                PostMessage(dialog, WM_DIALOG_IDLE, 0, 0);
            }
            return TRUE;
        case 26935:
            RunFontForLabels(dialog, 26936, 26937);
            return TRUE;
        case IDOK: {
            int16_t point, tenths;
            // The face goes straight into the format, with its size as the limit; point and tenths
            // pass through locals.
            ReadFontLabels(dialog, 26936, 26937, W.FontH, sizeof W.FontH, &point, &tenths);
            W.PointH = point;
            W.PointH2 = tenths;
            StoreCommonPageControls(dialog, HeaderControls);
            EndDialog(dialog, -1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, -1);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        break;
    }
    if (msg == WM_DIALOG_IDLE) {
        // Kept from before the call, which gets the address of HeaderFocus and may change it.
        HWND before = HeaderFocus;
        int id = GetNewFocusId(dialog, &HeaderFocus);
        // No new focus while one was known means that the help line is up to date. If HeaderFocus
        // had been zeroed, the code goes on and takes the id of the focused control.
        if (!id && before) return TRUE;
        if (!id) id = GetDlgCtrlID(GetFocus());
        if (id == 26900 || id == 26910 || id == 26920 || id == 26930) {
            // Goes in as the field's raw text, and what FillEscapeList leaves in it is shown on
            // the help line.
            char text[130];
            GetDlgItemText(dialog, id, text, 129);
            FillEscapeList(EscapeDocument, 0, text);
            SetDlgItemText(dialog, 500, text);
        } else if (id == 26945) {
            int sel = int(SendDlgItemMessage(dialog, 26945, LB_GETCURSEL, 0, 0));
            // The hint is fetched again only when the selected row differs, so idle messages do
            // not keep rewriting the same text.
            if (sel != HintSelection) {
                char hint[130];
                EscapeHintOfListItem(GetDlgItem(dialog, 26945), hint);
                SetDlgItemText(dialog, 500, hint);
                HintSelection = sel;
            }
        } else {
            // Leaving the list forgets the row, so that its hint appears again on return even if
            // the selection is the same.
            HintSelection = -1;
            ShowHelp(dialog, HeaderControls, id);
        }
        return TRUE;
    }
    return FALSE;
}

// ---- Print kinsoku ------------------------------------------------------------------

static const ControlBinding KinsokuControls[] = {
    Text(27200, W.TouKinsoku, 161, "行頭禁則文字列"),
    Text(27201, W.MatuKinsoku, 161, "行末禁則文字列"),
    Number(27250, &W.TouKinCount, 1, "行頭禁則処理をする文字数"),
    Number(27251, &W.MatuKinCount, 1, "行末禁則処理をする文字数"),
    Check(27204, U(&W.TouKin), "行頭にあってはいけない文字を前の行にぶら下げる"),
    Check(27205, U(&W.MatuKin), "行末にあってはいけない文字を次の行に追い出す"),
    Check(27206, U(&W.Wordrap), "１つの単語が２行に分かれないようにワードラップ"),
    EndOfTable(),
};
static HWND KinsokuFocus = 0;

// Each character list and its count follow their own check box. The word wrap box depends on
// neither and stays enabled.
static void ApplyKinsokuEnabling(HWND dialog) {
    bool top = IsDlgButtonChecked(dialog, 27204) != 0, end = IsDlgButtonChecked(dialog, 27205) != 0;
    Enable(dialog, 27200, top);
    Enable(dialog, 27250, top);
    Enable(dialog, 27201, end);
    Enable(dialog, 27251, end);
}

// OK stores the table and ends with 1, Cancel ends with 0, so the result tells whether the format
// was written.
BOOL PrintKinsokuDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        KinsokuFocus = 0;
        LoadCommonPageControls(dialog, KinsokuControls);
        ApplyKinsokuEnabling(dialog);
        return TRUE;
    case WM_COMMAND:
        LastDialogCloseId = LOWORD(wParam);
        switch (LOWORD(wParam)) {
        case 27204: case 27205: ApplyKinsokuEnabling(dialog); return TRUE;
        case IDOK: StoreCommonPageControls(dialog, KinsokuControls); EndDialog(dialog, 1); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default:
        break;
    }
    if (msg == WM_DIALOG_IDLE) {
        // An id of zero leaves the help line as it is.
        if (int id = GetNewFocusId(dialog, &KinsokuFocus)) ShowHelp(dialog, KinsokuControls, id);
        return TRUE;
    }
    return FALSE;
}

// ---- Heading lines ------------------------------------------------------------------

static const ControlBinding HeadingControls[] = {
    Check(19500, U(&W.CaptionPrint), nullptr),
    DropDown(19501, U(&W.CapIndex[0]), nullptr), DropDown(19502, U(&W.CapIndex[1]), nullptr),
    DropDown(19503, U(&W.CapIndex[2]), nullptr), DropDown(19504, U(&W.CapIndex[3]), nullptr),
    DropDown(19505, U(&W.CapIndex[4]), nullptr), DropDown(19506, U(&W.CapIndex[5]), nullptr),
    DropDown(19507, U(&W.CapIndex[6]), nullptr), DropDown(19508, U(&W.CapIndex[7]), nullptr),
    DropDown(19509, U(&W.CapIndex[8]), nullptr), DropDown(19510, U(&W.CapIndex[9]), nullptr),
    DropDown(19511, U(&W.CapIndexNum), nullptr), DropDown(19512, U(&W.CapIndexAlp), nullptr),
    DropDown(19513, U(&W.CapIndexDai), nullptr),
    Check(19539, U(&W.Italic1), nullptr), Check(19540, U(&W.Italic2), nullptr), Check(19541, U(&W.Italic3), nullptr),
    Check(19542, U(&W.Bold1), nullptr), Check(19543, U(&W.Bold2), nullptr), Check(19544, U(&W.Bold3), nullptr),
    EndOfTable(),
};

// One check box governs the lists, the font buttons and the italic and bold boxes. The ids between
// them, 19533..19538, are the face and size labels and are left alone.
static void ApplyHeadingEnabling(HWND dialog) {
    bool on = IsDlgButtonChecked(dialog, 19500) != 0;
    for (int id = 19501; id <= 19513; ++id) Enable(dialog, id, on);
    for (int id = 19530; id <= 19532; ++id) Enable(dialog, id, on);
    for (int id = 19539; id <= 19544; ++id) Enable(dialog, id, on);
}

// Pointers into the working format, so that three fonts whose fields have separate names can be
// handled by index.
struct HeadingFont {
    int16_t* Point;
    int16_t* Tenths;
    char* Face;
};
// Entry i belongs to font button 19530 + i, face label 19533 + i and size label 19536 + i.
static HeadingFont HeadingFonts[3] = {{&W.Cap1Point, &W.Cap1Point2, W.FontCap1},
                                      {&W.Cap2Point, &W.Cap2Point2, W.FontCap2},
                                      {&W.Cap3Point, &W.Cap3Point2, W.FontCap3}};

BOOL PrintHeadingsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        // The labels from 19561 take the active document's heading strings. Without a document, or
        // where a string is null, a label keeps the text of the dialog template.
        if (ActiveDocumentWindow) {
            if (Document* doc = DocumentFromWindow(ActiveDocumentWindow))
                for (int i = 0; i < 10; ++i)
                    if (doc->Caption[i]) SetDlgItemText(dialog, 19561 + i, doc->Caption[i]);
        }
        // The lists need their items before the table is loaded, since a selection can only name
        // an item that exists. Item 0 stands for no font and items 1..3 for the three heading
        // fonts, the numbering on which the rendering relies.
        for (int id = 19501; id <= 19513; ++id)
            for (const char* item : {"なし", "1", "2", "3"}) SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, LPARAM(item));
        for (int i = 0; i < 3; ++i) {
            SetDlgItemText(dialog, 19533 + i, HeadingFonts[i].Face);
            char size[32];
            std::snprintf(size, sizeof size, "%u.%u ﾎﾟｲﾝﾄ", unsigned(*HeadingFonts[i].Point % 10000),
                          unsigned(*HeadingFonts[i].Tenths));
            SetDlgItemText(dialog, 19536 + i, size);
        }
        LoadCommonPageControls(dialog, HeadingControls);
        ApplyHeadingEnabling(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        LastDialogCloseId = LOWORD(wParam);
        switch (LOWORD(wParam)) {
        case 19500: ApplyHeadingEnabling(dialog); return TRUE;
        case 19530: case 19531: case 19532: {
            // Button 19531 gives 1, hence face label 19534 and size label 19537.
            int i = LOWORD(wParam) - 19530;
            RunFontForLabels(dialog, 19533 + i, 19536 + i);
            return TRUE;
        }
        case IDOK:
            // The limit of 80 bytes passed for the face must not exceed the room of any of the
            // three face fields.
            for (int i = 0; i < 3; ++i)
                ReadFontLabels(dialog, 19533 + i, 19536 + i, HeadingFonts[i].Face, 80, HeadingFonts[i].Point,
                               HeadingFonts[i].Tenths);
            StoreCommonPageControls(dialog, HeadingControls);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    // The heading labels get their class colours; FALSE leaves the other controls to the default
    // painting.
    case WM_CTLCOLOR: {
        HWND label = HWND(LOWORD(lParam));
        int id = GetDlgCtrlID(label);
        return id >= 19561 && id <= 19573 ? ColourClassLabel(label, HDC(wParam), id, id - 19561) : FALSE;
    }
    // Freed when the window goes and not already at EndDialog, as labels may still be painted in
    // between.
    case WM_DESTROY:
        FreeLabelBrushes();
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- Shading -----------------------------------------------------------------------

static HBRUSH ShadingBrushes[6];

// The slots are overwritten without a look at what they hold, so each load needs its own
// FreeShadingBrushes. Slot 0 stays empty, which makes the pattern number the index.
void LoadShadingBrushes() {
    for (int n = 1; n <= 5; ++n) {
        // Pattern 1 comes from bitmap resource 21 and pattern 5 from 25. If a bitmap does not
        // load, hatch style n - 1 stands in for it.
        HBITMAP b = LoadBitmap(hInstance, MAKEINTRESOURCE(20 + n));
        ShadingBrushes[n] = b ? CreatePatternBrush(b) : CreateHatchBrush(n - 1, RGB(0, 0, 0));
        // The brush no longer needs the bitmap once it has been made.
        if (b) DeleteObject(b);
    }
}

// The zeroed slots make ShadingBrush return 0 until the next load.
void FreeShadingBrushes() {
    for (HBRUSH& b : ShadingBrushes) {
        if (b) DeleteObject(b);
        b = 0;
    }
}

// Gives 0 for a number outside 1..5 and for brushes not loaded, so a caller has to test the result
// before filling with it.
HBRUSH ShadingBrush(int pattern) { return pattern >= 1 && pattern <= 5 ? ShadingBrushes[pattern] : 0; }

// Lists enabled by the document's language: keywords 1-3, 4-6, comment, string.
static const uint8_t LanguageLists[10][4] = {
    {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0, 1, 1},
    {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1},
};

// Decides which lists and comment options can be used, from the main check box 27810 and the
// document's language. It runs at the start and after each click on that box.
static void ApplyShadingEnabling(HWND dialog) {
    if (ActiveDocumentWindow) ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT);
    Document* doc = CurrentDocument;
    // Without a current document the controls keep the state they have.
    if (!doc) return;
    bool on = IsDlgButtonChecked(dialog, 27810) != 0;
    // A language number past the table has no row to look up, so every list and both comment
    // options follow the main check box alone.
    if (doc->Language >= 10) {
        for (int id = 27800; id <= 27807; ++id) Enable(dialog, id, on);
        Enable(dialog, 27811, on);
        Enable(dialog, 27812, on);
        return;
    }
    const uint8_t* row = LanguageLists[doc->Language];
    for (int i = 0; i < 8; ++i) {
        // Lists 0..2 share the first column and 3..5 the second; 6 and 7 have one each. For
        // language 4, whose row is 1, 0, 1, 1, lists 0..2, 6 and 7 are open and 3..5 disabled.
        int column = i < 3 ? 0 : i < 6 ? 1 : i == 6 ? 2 : 3;
        Enable(dialog, 27800 + i, on && row[column]);
    }
    bool comment = on && row[2];
    Enable(dialog, 27812, comment);
    // Of the ten languages in the table, 1 and 9 alone open this option, and only while the
    // comment list is open.
    Enable(dialog, 27811, comment && (doc->Language == 1 || doc->Language == 9));
}

// Gives the eight separately named fields an index that matches list id 27800 + i. The index must
// lie in 0..7.
static int16_t* AmiField(int i) {
    int16_t* fields[8] = {&W.Ami1, &W.Ami2, &W.Ami3, &W.Ami4, &W.Ami5, &W.Ami6, &W.Ami7, &W.Ami8};
    return fields[i];
}

// The lists are drawn with the pattern brushes, so these must be loaded before the dialog opens
// and live until it has closed, as ShadingDialog arranges.
BOOL ShadingDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        CheckDlgButton(dialog, 27810, W.Ami);
        CheckDlgButton(dialog, 27811, W.AmiNotTop);
        CheckDlgButton(dialog, 27812, W.AmiCmtRight);
        TEXTMETRIC tm{};
        HDC dc = GetDC(dialog);
        // The height of this fixed font becomes the row height of the lists. The old font is
        // selected again before the DC is released.
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(dialog, dc);
        for (int i = 0; i < 8; ++i) {
            HWND list = GetDlgItem(dialog, 27800 + i);
            // The lists are owner-drawn: the number itself is stored in place of a string and
            // comes back as itemData in WM_DRAWITEM.
            for (int n = 0; n < 6; ++n) SendMessage(list, LB_ADDSTRING, 0, LPARAM(n));
            SendMessage(list, LB_SETITEMHEIGHT, 0, tm.tmHeight);
            int16_t v = *AmiField(i);
            // A stored pattern outside 0..5 selects item 0, so the list never starts without a
            // valid choice.
            SendMessage(list, LB_SETCURSEL, WPARAM(v < 0 || v > 5 ? 0 : v), 0);
        }
        ApplyShadingEnabling(dialog);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // Data above 5 names no pattern, so the item is reported as handled with nothing drawn.
        if (d->itemData > 5) return TRUE;
        bool disabled = (d->itemState & ODS_DISABLED) != 0;
        HBRUSH b = d->itemData == 0 ? HBRUSH(GetStockObject(disabled ? GRAY_BRUSH : WHITE_BRUSH))
                                    : ShadingBrush(int(d->itemData));
        // A monochrome pattern brush is painted in the DC's text and background colours, so they
        // are set before the fill; this is how a disabled list turns gray.
        SetTextColor(d->hDC, RGB(0, 0, 0));
        SetBkColor(d->hDC, disabled ? RGB(127, 127, 127) : RGB(255, 255, 255));
        if (b) FillRect(d->hDC, &d->rcItem, b);
        // The frame of the selected item is solid when this drawing comes from a focus change and
        // dotted otherwise. The null brush keeps the pattern inside it visible.
        if (d->itemState & ODS_SELECTED) {
            HPEN pen = CreatePen((d->itemAction & ODA_FOCUS) ? PS_SOLID : PS_DOT, 1, RGB(0, 0, 255));
            HGDIOBJ old = SelectObject(d->hDC, pen);
            HGDIOBJ brush = SelectObject(d->hDC, GetStockObject(NULL_BRUSH));
            Rectangle(d->hDC, d->rcItem.left, d->rcItem.top, d->rcItem.right, d->rcItem.bottom);
            // The old brush and pen go back first, since a pen still selected in a DC must not be
            // deleted.
            SelectObject(d->hDC, brush);
            SelectObject(d->hDC, old);
            DeleteObject(pen);
        }
        return TRUE;
    }
    case WM_CTLCOLOR: {
        HWND label = HWND(LOWORD(lParam));
        int id = GetDlgCtrlID(label);
        // Slots start at 13, behind those of the heading labels: label 27815 uses slot 15.
        return id >= 27813 && id <= 27820 ? ColourClassLabel(label, HDC(wParam), id, 13 + id - 27813) : FALSE;
    }
    case WM_DESTROY:
        FreeLabelBrushes();
        return FALSE;
    case WM_COMMAND:
        LastDialogCloseId = LOWORD(wParam);
        switch (LOWORD(wParam)) {
        case 27810: ApplyShadingEnabling(dialog); return TRUE;
        case IDOK:
            // The comparison stores a plain 0 or 1, whatever check state the button reports.
            W.Ami = int16_t(IsDlgButtonChecked(dialog, 27810) != 0);
            W.AmiNotTop = int16_t(IsDlgButtonChecked(dialog, 27811) != 0);
            W.AmiCmtRight = int16_t(IsDlgButtonChecked(dialog, 27812) != 0);
            for (int i = 0; i < 8; ++i) {
                // A list with no selection keeps its pattern.
                int sel = int(SendDlgItemMessage(dialog, 27800 + i, LB_GETCURSEL, 0, 0));
                if (sel >= 0 && sel <= 5) *AmiField(i) = int16_t(sel);
            }
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, -1); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

// Loads the brushes the lists draw with, runs the dialog and frees them. It returns 1 however the
// dialog closed, since the dialog writes the format itself.
int ShadingDialog(HWND owner) {
    LoadShadingBrushes();
    RunDialog(ShadingDlgProc, IDD_PRINT_SHADING, owner);
    FreeShadingBrushes();
    return 1;
}
