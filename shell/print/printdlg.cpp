// The print dialog and the print entry points: the working format edited
// field by field, what it gives on the chosen paper, the sub-dialogs, the
// printer setup, the preview, and the print itself.
#include "shell/print/printdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/font.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "shell/messages.h"
#include "shell/print/formats.h"
#include "shell/print/headers.h"
#include "shell/print/pagelayout.h"
#include "shell/print/printpreview.h"
#include "shell/print/print.rh"
#include "shell/print/printer.h"
#include "shell/print/storedfmt.h"
#include "shell/print/printjob.h"
#include "shell/print/printsub.h"
#include "shell/services.h"
#include "shell/settings/pageengine.h"
#include "textstore/dialogrun.h"
#include "textstore/document.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

// Runs the print dialog around one shared working format. PrintDocument backs that format up,
// opens a printer DC, runs the dialog modally, then prints or puts the backup back. While the
// dialog is up, edits pass through TrackChanges to ComputePrintLayout, which stores the controls
// into the format, measures fonts when needed and has LayoutPrintPage work out the page. Its
// result drives the labels, the enabled controls and the check before printing or previewing.
// PrintPageCount is shared by these steps: -1 means not counted, and changes that make the count
// stale set it back to that.
[[maybe_unused]] static const char Version[] = "@(#)printdlg.cpp version=2";

PrintStateRecord PrintState = {nullptr, 0, 0, 1, 0, 0};

// A reference to the store's working format, not a copy. Assigning a whole format to W overwrites
// the fields in place, so the pointers in PrintControls stay valid.
static PrintFormat& W = PrintFormatStore.Working;
// The Check and Radio rows take unsigned pointers, while the format's fields are signed; C++
// allows access through the unsigned form of the same type.
static uint16_t* U(int16_t* v) { return reinterpret_cast<uint16_t*>(v); }

// Ties control ids to fields of W. Loading, storing and the help line all use this one table.
// HelpOnly rows have a text but no field, and the three rows on RangeKind share one field with the
// values 0, 1 and 2.
static const ControlBinding PrintControls[] = {
    Number(26850, &W.Width, 3, "横方向に印刷する文字数（半角文字単位）"),
    Number(26851, &W.Height, 3, "縦方向に印刷する文字数"),
    Number(26852, &W.SpaceTop, 2, "紙の上の余白"),
    Number(26853, &W.SpaceLeft, 2, "紙の左の余白"),
    Number(26854, &W.SpaceRight, 2, "紙の右の余白"),
    Number(26855, &W.SpaceBottom, 2, "紙の下の余白"),
    Number(26856, &W.SpaceHeader, 2, "ヘッダと文書部分との余白"),
    Number(26857, &W.SpaceFooter, 2, "フッタと文書部分との余白"),
    Number(26858, &W.SpaceTozi, 2, "ページの間の余白"),
    Number(26862, &W.SpaceDan, 2, "段組間の余白"),
    Number(26859, &W.Dankkumi, 1, "１枚の紙に印刷するページ数(1～5)"),
    Number(26861, &W.Dankkumi2, 1, "１ページを何段(1～5)かに分けて印刷する"),
    Check(26811, U(&W.Number), "行番号を印刷（改行番号か表示番号かは書式設定で設定する）"),
    Radio(26837, U(&W.RangeKind), 0, "文書全体を印刷します"),
    Radio(26838, U(&W.RangeKind), 1, "選択範囲のみを印刷します"),
    Radio(26839, U(&W.RangeKind), 2, "指定したページを印刷します"),
    Check(26823, U(&W.Frame), "文書の外側に枠線を印刷"),
    Radio(26813, U(&W.PaperOrientation), 0, "紙を縦方向にして印刷する（縦長）"),
    Radio(26814, U(&W.PaperOrientation), 1, "紙を横方向にして印刷する（横長）"),
    HelpOnly(26800, "ヘッダ・フッタ・ページ番号の設定"),
    HelpOnly(26819, "印刷時に使用するフォントの設定"),
    HelpOnly(26821, "印刷イメージを表示"),
    HelpOnly(26820, "プリンタの設定"),
    HelpOnly(1, "印刷を開始します"),
    HelpOnly(2, "編集に戻ります。SHIFT ESC で変更内容を有効にしたまま戻ります"),
    HelpOnly(26829, "禁則処理に関する設定をします"),
    HelpOnly(26827, "印刷に要するページ数を計算します"),
    HelpOnly(26830, "印刷書式を読み込みます"),
    HelpOnly(26831, "現在の設定を保存します"),
    Number(26860, &W.KeisenLine, 2, "指定した行数おきに罫線を印刷（０で印刷しない）"),
    HelpOnly(26834, "キーワード・文字列・コメントの強調印刷（網掛け）を設定をします"),
    HelpOnly(26832, "文書の書式(横幅/フォント名/禁則処理)を印刷書式にコピーします"),
    Check(26835, U(&W.Kumimoji), "縦書きの時の(全角文字が後ろにある)半角２文字を横印刷する"),
    Check(26836, U(&W.Memo), "｛ ｝で囲まれた文字を無視して印刷"),
    Number(26863, &W.FromPage, 4, "印刷する開始ページ番号"),
    Number(26864, &W.ToPage, 4, "印刷する終了ページ番号（何も入力しないと最後まで印刷）"),
    HelpOnly(26840, "見出し行のフォント設定"),
    EndOfTable(),
};

// ---- The layout as the dialog shows it -------------------------------------------

static bool FirstLayout = true;
// Kept between layout runs, so a run without recompute reuses the last measurement. The first run
// after ForgetPrintLayout replaces these starting values.
static PrintFontCells Cells = {15, 30, 15, 30};
// What the four layout labels show now, kept for SetIfChanged to compare against.
static char ShownWidth[48], ShownHeight[48], ShownTop[16], ShownRight[16];
// Heights in device units for sizes picked from the printer's own list; 0 makes MeasureFonts work
// from the point size instead.
int16_t PrintFontDeviceHeight = 0, PrintHeaderDeviceHeight = 0;

// Needed for each new dialog: its labels start blank, so the remembered texts no longer match the
// screen and unchanged ones would not be written.
void ForgetPrintLayout() { FirstLayout = true; }

// Layout runs on each keystroke in most number fields; skipping equal texts avoids needless
// repainting. The shown buffer must be as large as the label it mirrors, or a cut text would
// differ every time.
static void SetIfChanged(HWND dialog, int id, char* shown, size_t size, const char* text) {
    if (std::strcmp(shown, text) == 0) return;
    std::snprintf(shown, size, "%s", text);
    SetDlgItemText(dialog, id, text);
}

static void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// The font cells measured on the printer DC (no DC: a height of 0).
static void MeasureFonts(HDC dc) {
    const PrintFormat& f = W;
    auto measure = [&](const char* face, int16_t point, int16_t tenths, int16_t listed, int rotated, int16_t* width,
                       int16_t* height) {
        // The conversions below use the metrics last passed to OrientPrinterMetrics, so that call
        // has to come before this one.
        int32_t size = PrintSizeHundredthsMm(point, tenths);
        int16_t w, h;
        // A point value above 10000 marks a size from the printer's list: 10012 is 12 points. Its
        // known device height is then used as it is, with half of it as the starting width.
        if (point > 10000 && listed) {
            h = listed;
            w = int16_t(h / 2);
        } else {
            // Converts first and divides by 100 afterwards to keep the fraction. At 10 units per
            // mm, a size of 423 gives 4230 / 100 / 2 = 21 wide and 42 high.
            w = int16_t(MmToDeviceX(size) / 100 / 2);
            h = int16_t(MmToDeviceY(size) / 100);
        }
        *width = w;
        *height = 0;
        // Without a DC the width stays an estimate and the height stays 0, which LayoutPrintPage
        // takes as not printable.
        if (!dc) return;
        int16_t fixed = 0;
        // Passes the wanted size in w and h and gets the real cell back in them; the width becomes
        // 0 for a proportional face.
        HFONT font = CreatePrintFont(dc, face, &w, &h, &fixed, rotated, 0, 400, 0);
        if (!font) return;
        // The font was made only to be measured; the caller keeps just the cell size.
        DeleteObject(font);
        *width = w;
        *height = h;
    };
    bool vertical = f.Font[0] == '@';
    measure(f.Font[0] ? f.Font : "明朝", f.Point, f.Point2, PrintFontDeviceHeight, 0, &Cells.CharWidth,
            &Cells.CharHeight);
    // The header face is measured without its '@'. Whether the text runs vertically is decided by
    // the body font and passed as the rotated flag.
    const char* header = f.FontH[0] == '@' ? f.FontH + 1 : f.FontH;
    measure(header[0] ? header : "明朝", f.PointH, f.PointH2, PrintHeaderDeviceHeight, vertical, &Cells.HeaderWidth,
            &Cells.HeaderHeight);
    if (!dc) Cells.HeaderHeight = 0;
}

// Reads the controls into W, lays the page out and refreshes what depends on it; returns 0 or the
// id of the wrong field. Pass recompute as 1 when a font or the printer may have changed. Since
// the controls overwrite W, a caller that changes a bound field of W must load it into the
// controls first.
int16_t ComputePrintLayout(HWND dialog, int recompute) {
    if (FirstLayout) {
        FirstLayout = false;
        ShownWidth[0] = ShownHeight[0] = ShownTop[0] = ShownRight[0] = '\0';
        recompute = 1;
    }
    StoreCommonPageControls(dialog, PrintControls);
    // The corrections go into W only, so the user's typing is not disturbed. A ToPage of 0 means
    // no end and is left alone; from 5 to 3 becomes from 5 to 5.
    if (W.FromPage < 1) W.FromPage = 1;
    if (W.ToPage != 0 && W.ToPage < W.FromPage) W.ToPage = W.FromPage;
    bool range = IsDlgButtonChecked(dialog, 26839) != 0;
    Enable(dialog, 26863, range);
    Enable(dialog, 26864, range);

    HDC dc = GetPrinterDC();
    // Zeroed, so that without a DC the sizes count as unknown and an A4 page is assumed.
    PrinterMetrics m{};
    if (dc) {
        m.HorzSize = int16_t(GetDeviceCaps(dc, HORZSIZE));
        m.VertSize = int16_t(GetDeviceCaps(dc, VERTSIZE));
        m.HorzRes = GetDeviceCaps(dc, HORZRES);
        m.VertRes = GetDeviceCaps(dc, VERTRES);
    }
    m.PaperWidth = PrinterState.PaperWidth;
    m.PaperLength = PrinterState.PaperLength;
    // Called for its side effect: it sets the metrics MeasureFonts converts with. The returned
    // copy is not needed here.
    OrientPrinterMetrics(m, W.PaperOrientation);
    // Without a DC this runs every time, so the heights drop to 0 and cells from an earlier
    // printer cannot make the page look printable.
    if (recompute || !dc) MeasureFonts(dc);
    PrintLayoutLabels labels{};
    int16_t error = LayoutPrintPage(m, Cells, &labels);
    SetIfChanged(dialog, 26817, ShownTop, sizeof ShownTop, labels.TopBorder);
    SetIfChanged(dialog, 26818, ShownRight, sizeof ShownRight, labels.RightBorder);
    SetIfChanged(dialog, 26815, ShownWidth, sizeof ShownWidth, labels.Width);
    SetIfChanged(dialog, 26816, ShownHeight, sizeof ShownHeight, labels.Height);
    Enable(dialog, 26850, labels.WidthEditable);
    Enable(dialog, 26811, labels.WidthEditable);
    Enable(dialog, IDOK, labels.Printable);
    Enable(dialog, 26821, labels.Printable);
    char count[32];
    if (PrintPageCount >= 0) {
        std::snprintf(count, sizeof count, "%u ページ", unsigned(PrintPageCount));
        SetDlgItemText(dialog, 26828, count);
        Enable(dialog, 26827, false);
    } else {
        GetDlgItemText(dialog, 26828, count, sizeof count);
        // A text that already starts with '?' is left alone, again to avoid repainting.
        if (count[0] != '?') SetDlgItemText(dialog, 26828, "?? ページ");
        Enable(dialog, 26827, labels.Printable);
    }
    // These flags are filled in by LayoutPrintPage, so they are read only after it has run.
    Enable(dialog, 26856, CurrentPrintLayout.HeaderPresent);
    Enable(dialog, 26857, CurrentPrintLayout.FooterPresent);
    return error;
}

// ---- Service routines ------------------------------------------------------------

void ShowPrintFontInfo(HWND dialog) {
    // An empty name shows the same default face that MeasureFonts uses.
    SetDlgItemText(dialog, 26825, CurrentPrintLayout.Font[0] ? CurrentPrintLayout.Font : "明朝");
    // Converts the measured height back with the metrics of the last layout run, so
    // ComputePrintLayout comes first. A result of 42 shows as 4.2mm.
    unsigned tenth = unsigned(DeviceToTenthMmY(CurrentPrintLayout.CharHeight));
    char text[64];
    // The remainder takes off the printer list mark: 10012 shows as 12.
    std::snprintf(text, sizeof text, "%u.%uﾎﾟｲﾝﾄ(%u.%umm)", unsigned(CurrentPrintLayout.Point % 10000),
                  unsigned(CurrentPrintLayout.Point2), tenth / 10, tenth % 10);
    SetDlgItemText(dialog, 26826, text);
}

// The buttons carry short marks for the settings that are on: with TouKin and Wordrap set, the
// first reads "禁則(&K)頭W".
void UpdatePrintButtonLabels(HWND dialog) {
    char text[64];
    std::snprintf(text, sizeof text, "禁則(&K)%s%s%s", W.TouKin ? "頭" : "", W.MatuKin ? "末" : "", W.Wordrap ? "W" : "");
    SetDlgItemText(dialog, 26829, text);
    std::snprintf(text, sizeof text, "強調(&A)%s", W.Ami ? "網" : "");
    SetDlgItemText(dialog, 26834, text);
    SetDlgItemText(dialog, 26840, W.CaptionPrint ? "○見出し行(&C)" : "見出し行(&C)...");
}

// Reads a number by hand so that an empty field can be told from a zero. Leading blanks and a
// minus sign are accepted, and reading stops at the first other character. The value is capped at
// 100000 after each digit, so a long entry cannot overflow.
static long ReadField(HWND dialog, int id, bool* empty) {
    char text[16];
    GetDlgItemText(dialog, id, text, sizeof text);
    *empty = text[0] == '\0';
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = *p == '-';
    if (negative) ++p;
    long v = 0;
    // Blanks alone or other text give 0 with empty false, so callers treat them as a wrong value
    // rather than a missing one.
    if (*p < '0' || *p > '9') return 0;
    while (*p >= '0' && *p <= '9') v = std::min(v * 10 + (*p++ - '0'), 100000L);
    return negative ? -v : v;
}

// Holds pages per sheet and columns to 1 through 5 in the fields themselves. An empty field is
// left empty, so the user can delete a digit and type another. Writing a field sends EN_CHANGE and
// comes back here, but the value is then in range and nothing more is written: 7 becomes 5, and 5
// stays.
void ClampPagesPerSheet(HWND dialog) {
    bool empty = false;
    long pages = ReadField(dialog, 26859, &empty);
    if (pages <= 0) {
        if (!empty) SetDlgItemInt(dialog, 26859, 1, FALSE);
        pages = 1;
    } else if (pages > 5) {
        SetDlgItemInt(dialog, 26859, 5, FALSE);
        pages = 5;
    }
    // The gap between pages matters only with more than one page on the sheet; an empty field
    // counts as one page here.
    Enable(dialog, 26858, pages != 1);
    long columns = ReadField(dialog, 26861, &empty);
    if (empty) {
        Enable(dialog, 26862, false);
        return;
    }
    if (columns >= 1 && columns <= 5) {
        Enable(dialog, 26862, columns != 1);
        return;
    }
    // Only values outside 1 to 5 get here: 8 becomes 5, while 0 and -2 become 1.
    columns = columns > 5 ? 5 : 1;
    SetDlgItemInt(dialog, 26861, UINT(columns), FALSE);
    Enable(dialog, 26862, columns != 1);
}

// Turns the dialog's range into the one used for preview and printing. For a page range, an open
// end becomes 9999; for the whole document or the selection both ends become 0.
void ClampPageRange() {
    if (W.RangeKind == 2) {
        if (W.ToPage == 0) W.ToPage = 9999;
        if (W.ToPage < W.FromPage) W.ToPage = W.FromPage;
    } else {
        W.FromPage = W.ToPage = 0;
    }
}

// ---- The dialog ----------------------------------------------------------------

static HWND RememberedFocus = 0;

// The last steps shared by opening the dialog and loading a stored format; the controls must
// already be filled.
static void CommonTail(HWND dialog) {
    // Both 0 and 9999 stand for printing to the end, which the dialog shows as a blank field.
    if (W.ToPage == 0 || W.ToPage == 9999) SetDlgItemText(dialog, 26864, "");
    ClampPagesPerSheet(dialog);
    SetItemFixedFont(dialog, 26815);
    SetItemFixedFont(dialog, 26816);
    bool range = IsDlgButtonChecked(dialog, 26839) != 0;
    Enable(dialog, 26863, range);
    Enable(dialog, 26864, range);
    if (PrintState.PrintAtOnce) {
        // Posted, not sent, so OK is handled after the set-up has finished and passes the same
        // layout check as a click. Clearing the flag keeps a later format load from printing
        // again.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
        PrintState.PrintAtOnce = 0;
    }
    SetPrintDialogTitle(dialog, PrinterState.DeviceName);
    UpdatePrintButtonLabels(dialog);
    SetCursor(LoadCursor(0, IDC_ARROW));
}

// A layout check: false (focus on the wrong field, a beep) when the
// format does not fit.
static bool LayoutFits(HWND dialog) {
    int16_t wrong = ComputePrintLayout(dialog, 0);
    if (!wrong) return true;
    // The error is itself a control id, so it leads straight to the field to correct.
    SetFocus(GetDlgItem(dialog, wrong));
    BeepUnlessMuted();
    return false;
}

static void FillControls(HWND dialog) {
    // Filling the edit fields sends EN_CHANGE. With the flag set, TrackChanges ignores it;
    // otherwise the first field filled would start a layout that stores the controls not yet
    // filled back over W.
    PrintState.Initialising = 1;
    LoadCommonPageControls(dialog, PrintControls);
    PrintState.Initialising = 0;
}

static void OnInit(HWND dialog) {
    PrintState.Initialising = 1;
    RememberedFocus = 0;
    Document* doc = PrintState.Printed;
    HDC dc = GetPrinterDC();
    // A document with TateYoko set gets the '@' form of the chosen face, provided the printer has
    // it.
    if (doc && doc->TateYoko && W.Font[0] != '@' && dc) {
        char face[90];
        std::snprintf(face, sizeof face, "@%s", W.Font);
        // The extra '@' can make the name too long, so it is taken only if it fits with its
        // terminator, which the copy includes.
        if (std::strlen(face) < sizeof W.Font && FontExists(dc, face)) std::memcpy(W.Font, face, std::strlen(face) + 1);
    }
    W.FromPage = 1;
    W.ToPage = 0;
    int selected = doc && (doc->SelectState == 1 || doc->SelectState == 2 || doc->SelectState == 5 ||
                           doc->SelectState == 6);
    // A selection wins; without one, the PDlgPage setting chooses between a page range and the
    // whole document.
    W.RangeKind = selected ? 1 : CommonSettings.PDlgPage ? 2 : 0;
    // Must come before ComputePrintLayout, which reads the controls back into W.
    LoadCommonPageControls(dialog, PrintControls);
    ShowPaperInfo(dialog);
    ForgetPrintLayout();
    PrintPageCount = -1;
    ComputePrintLayout(dialog, 1);
    ShowPrintFontInfo(dialog);
    if (!selected) {
        Enable(dialog, 26838, false);
        CheckDlgButton(dialog, 26838, 0);
    }
    // The three button ids follow RangeKind in order, so kind 1 checks 26838.
    CheckRadioButton(dialog, 26837, 26839, 26837 + W.RangeKind);
    PrintState.Initialising = 0;
    CommonTail(dialog);
}

static void CopyDocumentFormat(HWND dialog) {
    Document* doc = PrintState.Printed;
    if (!doc) return;
    HDC dc = GetPrinterDC();
    // The document's font is taken over only if the printer has it; otherwise the print font
    // stays.
    if (doc->Fontname && dc && FontExists(dc, doc->Fontname)) std::snprintf(W.Font, sizeof W.Font, "%s", doc->Fontname);
    std::snprintf(W.TouKinsoku, sizeof W.TouKinsoku, "%s", CommonSettings.TopKinsoku);
    std::snprintf(W.MatuKinsoku, sizeof W.MatuKinsoku, "%s", CommonSettings.BottomKinsoku);
    W.TouKinCount = doc->cntTopKinsoku;
    W.MatuKinCount = doc->cntBottomKinsoku;
    W.TouKin = doc->TopKinsoku;
    W.MatuKin = doc->BottomKinsoku;
    W.Wordrap = doc->Wordwrap;
    // The width goes into the control, not into W, because the layout run below stores the control
    // over W.Width.
    SetDlgItemInt(dialog, 26850, UINT(uint16_t(doc->Width)), FALSE);
    PrintPageCount = -1;
    ComputePrintLayout(dialog, 1);
    ShowPrintFontInfo(dialog);
    SetFocus(GetDlgItem(dialog, IDOK));
}

// Decides which edits make the page count stale and which need a new layout. It does nothing while
// the controls are being filled.
static void TrackChanges(HWND dialog, int id, int code) {
    if (PrintState.Initialising) return;
    switch (id) {
    case 26850: case 26851: case 26853: case 26854: case 26858: case 26862: case 26863: case 26864:
        // Only a change of text counts; focus notifications from the same fields leave the count
        // valid.
        if (code == EN_CHANGE) PrintPageCount = -1;
        break;
    case 26811: case 26813: case 26814: case 26836: case 26837: case 26838: case 26839:
        PrintPageCount = -1;
        ComputePrintLayout(dialog, 0);
        break;
    case 26835:
        ComputePrintLayout(dialog, 0);
        break;
    default:
        break;
    }
    // Number fields are laid out again as the user types. The page range fields, 26863 and 26864,
    // lie outside these ids and only drop the count.
    if (id >= 26850 && id <= 26862 && code == EN_CHANGE) ComputePrintLayout(dialog, 0);
}

static void FormatMenu(HWND dialog) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1600, "印刷書式読込(&R)...");
    AppendMenu(menu, MF_STRING, 1601, "印刷書式保存(&S)...");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 1602, "文書書式読込(&D)");
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, 26841), &r);
    // The choice comes back to the dialog as a WM_COMMAND with 1600 to 1602, which OnCommand
    // handles, so the menu can be destroyed once this call returns.
    TrackPopupMenu(menu, TPM_LEFTBUTTON, r.right, r.top, 0, dialog, nullptr);
    DestroyMenu(menu);
}

static void OnCommand(HWND dialog, int id, int code) {
    TrackChanges(dialog, id, code);
    LastDialogCloseId = id;
    Document* doc = PrintState.Printed;
    switch (id) {
    case IDOK:
        // A format that does not fit keeps the dialog open, with the focus on the wrong field.
        if (!LayoutFits(dialog)) return;
        StoreCommonPageControls(dialog, PrintControls);
        // Counted here even if the count button was used, so CurrentPrintLayout holds a page count
        // for the format just stored.
        PrintPageCount = int16_t(CountPrintPages(doc, GetPrinterDC()));
        CurrentPrintLayout.PageCount = PrintPageCount;
        EndDialog(dialog, 1);
        return;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return;
    case 26800:
        RunDialog(HeaderFooterDlgProc, IDD_PRINT_HEADERS, dialog);
        // Recomputes in full so that the header font's cell is measured again.
        ComputePrintLayout(dialog, 1);
        return;
    case 26819: {
        // The font dialog works on a copy, so the stored height changes only when it returns 1.
        int16_t height = PrintFontDeviceHeight;
        // Hundredths of a mm per device unit, truncated: 297 mm over 3000 units gives 29700 / 3000
        // = 9. It is 0 when the layout has no vertical resolution.
        int32_t scale = CurrentPrintLayout.VertRes ? int32_t(int64_t(GetDeviceCaps(GetPrinterDC(), VERTSIZE)) * 100 /
                                                             std::max(1, GetDeviceCaps(GetPrinterDC(), VERTRES)))
                                                   : 0;
        if (RunPrintFontDialog(dialog, W.Font, &W.Point, &W.Point2, GetPrinterDC(), scale, &height) == 1) {
            PrintFontDeviceHeight = height;
            PrintPageCount = -1;
            ComputePrintLayout(dialog, 1);
        }
        ShowPrintFontInfo(dialog);
        return;
    }
    case 26820:
        // A null DC means nothing was chosen, and the current one stays. Otherwise the old DC is
        // deleted before PrinterState takes over the new one.
        if (HDC dc = PrinterSetupDialog(dialog)) {
            DeletePrinterDC();
            PrinterState.PrinterDC = dc;
            RememberDCNames();
        }
        PrintPageCount = -1;
        ShowPaperInfo(dialog);
        ComputePrintLayout(dialog, 1);
        SetPrintDialogTitle(dialog, PrinterState.DeviceName);
        return;
    case 26821:
        if (!LayoutFits(dialog)) return;
        // LayoutFits has just stored the controls into W, so the range is put in its final form
        // after it.
        ClampPageRange();
        ShowPrintPreview(doc, dialog);
        return;
    case 26827: {
        if (!LayoutFits(dialog)) return;
        SetDlgItemText(dialog, 500, "計算中");
        // Counting keeps the message loop from running, so the notice is painted at once.
        UpdateWindow(GetDlgItem(dialog, 500));
        PrintPageCount = int16_t(CountPrintPages(doc, GetPrinterDC()));
        // Makes -1 the one value for an unknown count, whichever negative number came back.
        if (PrintPageCount < 0) PrintPageCount = -1;
        SetDlgItemText(dialog, 500, "");
        ComputePrintLayout(dialog, 0);
        // The layout run has just disabled the count button if a count was found; moving the focus
        // keeps it off a disabled control.
        SetFocus(GetDlgItem(dialog, IDOK));
        return;
    }
    case 26829:
        if (RunDialog(PrintKinsokuDlgProc, IDD_PRINT_KINSOKU, dialog) == 1) {
            // These rules affect where lines break, so the old page count no longer holds.
            PrintPageCount = -1;
            ComputePrintLayout(dialog, 0);
            UpdatePrintButtonLabels(dialog);
        }
        return;
    case 26834:
        ShadingDialog(dialog);
        ComputePrintLayout(dialog, 0);
        UpdatePrintButtonLabels(dialog);
        return;
    case 26840:
        if (RunDialog(PrintHeadingsDlgProc, IDD_PRINT_HEADINGS, dialog) == 1) {
            PrintPageCount = -1;
            ComputePrintLayout(dialog, 1);
            UpdatePrintButtonLabels(dialog);
        }
        return;
    case 26841:
        FormatMenu(dialog);
        return;
    case 1600: case 1601: case 1602:
        // Maps 1600, 1601 and 1602 to 26830, 26831 and 26832, so the menu and those commands share
        // one handling.
        PostMessage(dialog, WM_COMMAND, WPARAM(26830 + id - 1600), 0);
        return;
    case 26830: {
        PrintFormatListMode = 0;
        // Loading replaces the working format. The kind of range chosen for this print is kept
        // across it, and the pages start again from 1 with an open end.
        int16_t kind = W.RangeKind;
        if (RunDialog(PrintFormatListDlgProc, IDD_PRINT_FORMAT_LOAD, dialog) == 1) {
            PrintPageCount = -1;
            W.FromPage = 1;
            W.ToPage = 0;
            W.RangeKind = kind;
            // The loaded format has to reach the controls before the layout run, which would
            // otherwise store the old control values over it.
            FillControls(dialog);
            ShowPaperInfo(dialog);
            ComputePrintLayout(dialog, 1);
            ShowPrintFontInfo(dialog);
            CommonTail(dialog);
        }
        return;
    }
    case 26831:
        PrintFormatListMode = 1;
        RunDialog(PrintFormatListDlgProc, IDD_PRINT_FORMAT_SAVE, dialog);
        return;
    case 26832:
        CopyDocumentFormat(dialog);
        return;
    case 26859: case 26861:
        if (code == EN_CHANGE && !PrintState.Initialising) ClampPagesPerSheet(dialog);
        return;
    default:
        return;
    }
}

BOOL PrintDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dialog);
        return TRUE;
    case WM_COMMAND:
        // The notification code travels in the high word of lParam, as in 16-bit Windows, and
        // wParam holds the control id.
        OnCommand(dialog, LOWORD(wParam), int16_t(HIWORD(lParam)));
        return TRUE;
    case WM_ENTERIDLE: {
        // A dialog of ours waits for input: it gets its idle message, once
        // for each focus it waits with (posting on every idle turn would
        // keep its loop from ever waiting).
        static HWND postedTo = 0, postedFocus = 0;
        HWND waiting = HWND(LOWORD(lParam));
        // A wParam of 0 is MSGF_DIALOGBOX; idling in a menu gets no message.
        if (wParam == 0 && waiting && (waiting != postedTo || GetFocus() != postedFocus)) {
            postedTo = waiting;
            postedFocus = GetFocus();
            PostMessage(waiting, WM_DIALOG_IDLE, 0, 0);
        }
        return FALSE;
    }
    default:
        break;
    }
    if (msg == WM_DIALOG_IDLE) {
        // Waits for the first idle message, so the dialog is set up before the preview opens over
        // it. The flag is cleared so that this happens once.
        if (PrintState.PreviewAtOnce) {
            PostMessage(dialog, WM_COMMAND, 26821, 0);
            PrintState.PreviewAtOnce = 0;
        }
        int id = GetNewFocusId(dialog, &RememberedFocus);
        if (id) {
            char help[PAGE_HELP_SIZE];
            uint16_t key = uint16_t(id);
            // The buffer works both ways: the control id goes in through its first two bytes and
            // the help text comes back in it.
            std::memcpy(help, &key, sizeof key);
            GetCommonPageHelp(PrintControls, help);
            SetDlgItemText(dialog, 500, help);
        }
        return TRUE;
    }
    return FALSE;
}

// ---- The entries ------------------------------------------------------------

int PrintDocument(Document* doc, int index) {
    // A negative index prints with the working format as it stands. An index past the slots or a
    // slot without a name returns 0 with nothing changed; later exits return 1, even when the
    // dialog is cancelled.
    if (index >= PRINT_FORMAT_SLOTS || !PrintFormatStore.Slots) return 0;
    if (index >= 0 && !PrintFormatStore.Slots[index].FormatName[0]) return 0;
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    SetCursor(LoadCursor(0, IDC_WAIT));
    if (!PrinterState.SavedDevMode && !PrinterState.SavedDevNames) InitDefaultPrinter();
    // Taken before a slot replaces W, so cancelling brings back the settings from before this
    // call.
    PrintFormat backup = W;
    int16_t backupSlot = PrintFormatStore.CurrentSlot;
    if (PrintState.FirstPrintPending) {
        W = PrintFormatStore.Slots[0];
        PrintState.FirstPrintPending = 0;
    }
    if (index >= 0) {
        W = PrintFormatStore.Slots[index];
        PrintFormatStore.CurrentSlot = int16_t(index);
    }
    PrintPageCount = -1;
    // The first try uses the printer names already held, if all three are set. If no DC can be
    // made, the second takes the default printer from the Windows profile.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (attempt == 2 || !PrinterState.DeviceName || !PrinterState.DriverName || !PrinterState.PortName) {
            char entry[80];
            // The entry has the form "name,driver,port"; the fallback ",,,"  stands in when there
            // is none.
            GetProfileString("windows", "device", ",,,", entry, sizeof entry);
            if (!SplitDeviceEntry(entry, PrinterState.IniNames)) {
                BeepUnlessMuted();
                SetCursor(arrow);
                return 1;
            }
            PrinterState.DeviceName = PrinterState.IniNames[0];
            PrinterState.DriverName = PrinterState.IniNames[1];
            PrinterState.PortName = PrinterState.IniNames[2];
            // Only the fallback changes the format's own printer names, so that they match the
            // printer now in use.
            if (attempt == 2) {
                std::snprintf(W.Driver, sizeof W.Driver, "%s", PrinterState.DriverName);
                std::snprintf(W.Device, sizeof W.Device, "%s", PrinterState.DeviceName);
                std::snprintf(W.Output, sizeof W.Output, "%s", PrinterState.PortName);
            }
            DebugPrintf("(%s)(%s)(%s)", PrinterState.DeviceName, PrinterState.DriverName, PrinterState.PortName);
        }
        if (CreatePrinterDC(FrameWindow)) break;
    }
    // Frees the DC held so far before its handle is overwritten; the one for the dialog is made
    // with the saved device mode.
    DeletePrinterDC();
    PrinterState.PrinterDC = CreatePrintDC(PrinterState.SavedDevMode);
    // If the saved device mode gives no DC, it is thrown away and the driver's defaults are tried.
    // The block is unlocked before it is freed, and both fields are cleared because they refer to
    // it.
    if (!PrinterState.PrinterDC && PrinterState.SavedDevMode) {
        HGLOBAL h = PrinterState.SavedDevModeHandle;
        GlobalUnlock(h);
        GlobalFree(h);
        PrinterState.SavedDevMode = nullptr;
        PrinterState.SavedDevModeHandle = 0;
        PrinterState.PrinterDC = CreatePrintDC(nullptr);
    }
    if (PrinterState.PrinterDC) RememberDCNames();
    // Must be set before RunDialog, since the dialog's handlers get the document from here.
    PrintState.Printed = doc;
    EscapeDocument = doc;
    int imeOpen = SetDocumentImeOpen(doc, 0);
    int result = RunDialog(PrintDlgProc, IDD_PRINT, FrameWindow);
    SetCursor(arrow);
    if (imeOpen) SetDocumentImeOpen(doc, 1);
    if (doc && doc->Window) UpdateWindow(doc->Window);
    if (result == 1) {
        // Only OK ends the dialog with 1. The range gets its final form before printing starts.
        ClampPageRange();
        PrintWithDeviceMode(doc);
    } else if (!(GetKeyState(VK_SHIFT) & 0x8000)) {
        // Every field from Width through CaptionPrint comes back.
        constexpr size_t from = offsetof(PrintFormat, Width);
        // The end is exclusive, so the printer names from Driver on keep their new values. This
        // depends on the order of fields in PrintFormat: a field declared between Width and Driver
        // is restored too. With Shift held, the whole step is skipped and the edits stay.
        constexpr size_t to = offsetof(PrintFormat, Driver);
        std::memcpy(reinterpret_cast<char*>(&W) + from, reinterpret_cast<const char*>(&backup) + from, to - from);
        PrintFormatStore.CurrentSlot = backupSlot;
    }
    DeletePrinterDC();
    PrintState.Printed = nullptr;
    return 1;
}

void FilePrint(Document* doc) { PrintDocument(doc, -1); }

int PrintAtOnce(Document* doc, int index) {
    // CommonTail clears this when it uses it, but PrintDocument can return before any dialog
    // opens. Clearing it again below keeps a later ordinary print from starting by itself.
    PrintState.PrintAtOnce = 1;
    int r = PrintDocument(doc, index);
    PrintState.PrintAtOnce = 0;
    return r;
}

int PreviewAtOnce(Document* doc, int index) {
    // Used up by the dialog's first idle message, and cleared afterwards for the same reason as in
    // PrintAtOnce.
    PrintState.PreviewAtOnce = 1;
    int r = PrintDocument(doc, index);
    PrintState.PreviewAtOnce = 0;
    return r;
}

int PrintWithFormat(Document* doc, int index) { return PrintDocument(doc, index); }
