// The font dialog: a face and a size for a document, the bars, the
// resident list, or (in print mode) the printer.  It offers only the faces
// the editor can use, the sizes a face has, and a sample made by the rules
// of the editor's own fonts.
#include "display/fontdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/wstr.h"
#include "display/font.h"
#include "textstore/dialogrun.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

#include "editing/commands.h"
#include "editing/services.h"
#include "shell/services.h"

// Runs one dialog for two uses: RunFontDialog for a document, the bars or the list, and
// RunPrintFontDialog on a printer DC. Each fills the shared State and runs FontDlgProc, where
// Initialise lists the usable faces, then the sizes of the chosen face, then builds the sample.
// Later choices also end in UpdateFontSample, which reads the size back into State and corrects
// the one shown. Accept leaves the result in the text font slots or, in print mode, in State.
// There is a single State, so only one such dialog may run at a time.
[[maybe_unused]] static const char Version[] = "@(#)fontdlg.cpp version=1";

namespace {

enum : int {
    IDD_FONT = 213,
    IDC_FACES = 21300,
    IDC_SIZES = 21301,
    IDC_SAMPLE = 21302,
    IDC_SIZE_LABEL = 21303,
    IDC_MILLIMETRES = 21304,
    IDC_VERTICAL = 21305,
    IDC_PROPORTIONAL = 21306,
    IDC_HELP = 7501,
};
constexpr int RASTER_TABLE_SIZE = 50;
// Each face entry begins with one of these two marks, the first for printer device fonts and the
// second for the rest. Both have the same length, so the face name starts MARK_SIZE bytes in.
constexpr const char DEVICE_MARK[] = "◆";
constexpr const char PLAIN_MARK[] = "　";
// The markers are two bytes (three where literals stay UTF-8).
constexpr size_t MARK_SIZE = sizeof PLAIN_MARK - 1;
static_assert(sizeof DEVICE_MARK == sizeof PLAIN_MARK);
static_assert(!LiteralsAreShiftJis || MARK_SIZE == 2);

// Shared by the dialog procedure and its helpers while the dialog runs. When RealSizes is set,
// entry i of the size list belongs to RasterHeights[i], so the two must be filled in step.
struct FontDialogState {
    int Target;           // a FontDialogTarget; 0 in print mode
    bool Print;
    int Size, Tenths;
    bool RealSizes;       // the size list holds a raster printer font's heights
    int RasterHeights[RASTER_TABLE_SIZE];
    int RasterCount;
    int PickedRaster;
    HFONT Sample;
    bool FirstDone;
    HDC PrintDc;
    int DotSize;          // 1/100 mm per printer dot
    char Face[64];        // the face handed in (and out in print mode)
};
FontDialogState State;

// The printer DC belongs to the caller and is used as it is; otherwise a window DC is borrowed.
// Pair each call with DoneDc, which releases just the borrowed one.
HDC MeasureDc(HWND dialog) { return State.Print && State.PrintDc ? State.PrintDc : GetDC(dialog); }
void DoneDc(HWND dialog, HDC dc)
{
    if (dc != State.PrintDc) ReleaseDC(dialog, dc);
}

bool FixedPitch(const LOGFONT* lf) { return (lf->lfPitchAndFamily & 0x03) == FIXED_PITCH; }

// Double-byte mode admits Shift-JIS faces only. Single-byte mode admits the three named faces
// whatever their set, and other faces unless their metrics say Shift-JIS; without metrics a face
// passes.
bool PassesCharSet(const LOGFONT* lf, const TEXTMETRIC* tm)
{
    if (DoubleByteMode()) return lf->lfCharSet == SHIFTJIS_CHARSET;
    const char* f = lf->lfFaceName;
    if (!strcmp(f, "System") || !strcmp(f, "FixedSys") || !strcmp(f, "Terminal")) return true;
    return !tm || tm->tmCharSet != SHIFTJIS_CHARSET;
}

struct FaceCollector {
    std::vector<std::string> Entries;
};

// Filters one face. A vertical face needs both FontListTate and a fixed pitch, a proportional one
// needs FontListPro, and the bars and the list take only upright fixed faces. It returns 1 even
// for a refused face, because 0 would end the enumeration.
int CollectFace(const LOGFONT* lf, const TEXTMETRIC* tm, int fontType, LPARAM data)
{
    auto* c = reinterpret_cast<FaceCollector*>(data);
    const char* face = lf->lfFaceName;
    bool vertical = face[0] == '@';
    bool fixed = FixedPitch(lf);
    if (vertical && !(CommonSettings.FontListTate && fixed)) return 1;
    if (!fixed && !CommonSettings.FontListPro) return 1;
    if ((State.Target == FONT_TARGET_BAR || State.Target == FONT_TARGET_LIST) && (!fixed || vertical)) return 1;
    if (!PassesCharSet(lf, tm)) return 1;
    bool device = State.Print && (fontType == 2 || fontType == 3);
    std::string entry = std::string(device ? DEVICE_MARK : PLAIN_MARK) + face;
    if (std::find(c->Entries.begin(), c->Entries.end(), entry) == c->Entries.end()) c->Entries.push_back(entry);
    return 1;
}

}  // namespace

// Orders the face list: device fonts first, then by name, with an '@' face after its upright twin.
// In double-byte mode names beginning with a byte up to 0x40 go last. In single-byte mode a
// leading symbol is skipped at first: "$Abc" and "Abc" tie on "Abc", and the full names then put
// "$Abc" first.
int CompareFaceEntries(const char* a, const char* b)
{
    bool deviceA = std::strncmp(a, DEVICE_MARK, MARK_SIZE) == 0, deviceB = std::strncmp(b, DEVICE_MARK, MARK_SIZE) == 0;
    if (deviceA != deviceB) return deviceA ? -1 : 1;
    const char* na = a + (std::strlen(a) >= MARK_SIZE ? MARK_SIZE : 0);
    const char* nb = b + (std::strlen(b) >= MARK_SIZE ? MARK_SIZE : 0);
    bool verticalA = *na == '@', verticalB = *nb == '@';
    if (verticalA) na++;
    if (verticalB) nb++;
    if (DoubleByteMode()) {
        bool lowA = uint8_t(*na) <= 0x40, lowB = uint8_t(*nb) <= 0x40;
        if (lowA != lowB) return lowA ? 1 : -1;
    } else {
        // A symbol first only decides between otherwise equal names.
        const char* sa = uint8_t(*na) <= 0x40 && *na ? na + 1 : na;
        const char* sb = uint8_t(*nb) <= 0x40 && *nb ? nb + 1 : nb;
        int r = std::strcmp(sa, sb);
        if (r) return r;
    }
    int r = std::strcmp(na, nb);
    if (r) return r;
    return verticalA == verticalB ? 0 : verticalA ? 1 : -1;
}

// The size is clamped to 2..99, and a single digit after the dot gives the tenths: "10.5" gives 10
// and 5, but "10.25" gives 10 and 0. Null or text without a number gives 2. The clamp does not
// touch the tenths, so "120.5" gives 99 and 5.
int ParseFontSize(const char* text, int* tenths)
{
    int size = text ? std::atoi(text) : 0;
    if (size < 2) size = 2;
    if (size > 99) size = 99;
    int t = 0;
    const char* dot = text ? std::strchr(text, '.') : nullptr;
    if (dot && dot[1] >= '0' && dot[1] <= '9' && !(dot[2] >= '0' && dot[2] <= '9')) t = dot[1] - '0';
    if (tenths) *tenths = t;
    return size;
}

namespace {

void FillFaceList(HWND dialog, HDC dc)
{
    FaceCollector c;
    EnumFontFamilies(dc, nullptr, CollectFace, reinterpret_cast<LPARAM>(&c));
    std::sort(c.Entries.begin(), c.Entries.end(),
              [](const std::string& a, const std::string& b) { return CompareFaceEntries(a.c_str(), b.c_str()) < 0; });
    HWND list = GetDlgItem(dialog, IDC_FACES);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& e : c.Entries) SendMessage(list, LB_ADDSTRING, 0, LPARAM(e.c_str()));
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    SendDlgItemMessage(dialog, IDC_SIZES, CB_LIMITTEXT, State.Print ? 4 : 2, 0);
}

// Without a selection it returns false and leaves face as it was, so the caller must set it
// beforehand or check the result.
bool SelectedFace(HWND dialog, char* face, int size)
{
    HWND list = GetDlgItem(dialog, IDC_FACES);
    int i = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (i < 0) return false;
    char entry[128] = "";
    SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(entry));
    StrCopyN(face, entry + (std::strlen(entry) >= MARK_SIZE ? MARK_SIZE : 0), size);
    return true;
}

struct SizeCollector {
    HWND Combo;
    bool Done;
};

bool HasSize(HWND combo, const char* text)
{
    return SendMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text)) >= 0;
}

// Adds the sizes of one reported font. Fonts with a type bit in 0x0C, and device fonts in print
// mode, get a preset list and end the enumeration; others contribute their real heights, as points
// in print mode and as pixels on the screen.
int CollectSizes(const LOGFONT* lf, const TEXTMETRIC* tm, int fontType, LPARAM data)
{
    auto* c = reinterpret_cast<SizeCollector*>(data);
    if (c->Done) return 0;
    if ((State.Target == FONT_TARGET_BAR || State.Target == FONT_TARGET_LIST) && lf->lfFaceName[0] == '@') return 1;
    if (!PassesCharSet(lf, tm)) return 1;
    char text[16];
    if ((fontType & 0x0C) || (State.Print && (fontType & DEVICE_FONTTYPE))) {
        static const int SCREEN[] = {12, 14, 16, 18, 20, 24, 32, 48};
        static const int PRINT[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24};
        const int* sizes = State.Print ? PRINT : SCREEN;
        int n = State.Print ? int(std::size(PRINT)) : int(std::size(SCREEN));
        for (int i = 0; i < n; i++) {
            snprintf(text, sizeof text, "%d", sizes[i]);
            SendMessage(c->Combo, CB_ADDSTRING, 0, LPARAM(text));
        }
        c->Done = true;
        return 0;
    }
    int height = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
    if (State.Print) {
        if (State.RasterCount >= RASTER_TABLE_SIZE) return 0;
        State.RealSizes = true;
        // height times DotSize is in 1/100 mm, times 100 in 1/10000 mm, and a point counts as 3514
        // of those. A height of 42 dots at DotSize 8 gives 33600 / 3514, so 9 points.
        int points = int(long(height) * State.DotSize * 100 / 3514);
        if (points < 2) return 1;
        if (State.RasterCount && State.RasterHeights[State.RasterCount - 1] == height) return 1;
        snprintf(text, sizeof text, "%d", points);
        // Two heights can come to the same point size; the first keeps it. A skipped height enters
        // neither the table nor the combo box, or their indexes would part. For the same reason
        // the combo box must not sort its entries.
        if (HasSize(c->Combo, text)) return 1;
        State.RasterHeights[State.RasterCount++] = height;
        SendMessage(c->Combo, CB_ADDSTRING, 0, LPARAM(text));
        return 1;
    }
    if (height < 10) return 1;
    snprintf(text, sizeof text, "%d", height);
    if (!HasSize(c->Combo, text)) SendMessage(c->Combo, CB_ADDSTRING, 0, LPARAM(text));
    return 1;
}

// The entry with the largest size not above the current one (the first
// when none is).
void SelectNearestSize(HWND combo)
{
    int count = int(SendMessage(combo, CB_GETCOUNT, 0, 0)), best = -1, bestValue = -1;
    for (int i = 0; i < count; i++) {
        char text[16] = "";
        SendMessage(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        int v = std::atoi(text);
        // With entries 7, 9 and 12 a current size of 10 picks 9; a current size of 5 picks the
        // first entry.
        if (v <= State.Size && v > bestValue) {
            best = i;
            bestValue = v;
        }
    }
    SendMessage(combo, CB_SETCURSEL, WPARAM(best >= 0 ? best : 0), 0);
}

// Fills the sizes for the selected face. preselect first selects State.Face in the face list;
// without it the user's own selection stays.
void FillSizeList(HWND dialog, HDC dc, bool preselect)
{
    State.RealSizes = false;
    State.RasterCount = 0;
    std::memset(State.RasterHeights, 0, sizeof State.RasterHeights);
    HWND faces = GetDlgItem(dialog, IDC_FACES);
    if (preselect) {
        const char* face = State.Face[0] ? State.Face : State.Print ? "標準明朝" : "FixedSys";
        std::string entry = std::string(PLAIN_MARK) + face;
        int i = int(SendMessage(faces, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(entry.c_str())));
        if (i < 0 && State.Print) {
            entry = std::string(DEVICE_MARK) + face;
            i = int(SendMessage(faces, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(entry.c_str())));
        }
        // An index of -1 clears the selection; the size list then stays empty and State.Size is
        // shown as typed text.
        SendMessage(faces, LB_SETCURSEL, WPARAM(i), 0);
    }
    HWND combo = GetDlgItem(dialog, IDC_SIZES);
    SendMessage(combo, WM_SETREDRAW, FALSE, 0);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    char face[64];
    if (SelectedFace(dialog, face, sizeof face)) {
        SizeCollector c{combo, false};
        EnumFontFamilies(dc, face, CollectSizes, reinterpret_cast<LPARAM>(&c));
    }
    SendMessage(combo, WM_SETREDRAW, TRUE, 0);
    if (State.RealSizes) {
        SelectNearestSize(combo);
        return;
    }
    char text[16];
    if (State.Print && State.Tenths) snprintf(text, sizeof text, "%d.%d", State.Size, State.Tenths);
    else snprintf(text, sizeof text, "%d", State.Size);
    int i = int(SendMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text)));
    if (i >= 0) SendMessage(combo, CB_SETCURSEL, WPARAM(i), 0);
    else SetWindowText(combo, text);
}

// A selected entry comes before the edit text, which may still be the old one while CBN_SELCHANGE
// is handled. size limits the edit text only.
void SizeText(HWND dialog, char* text, int size)
{
    HWND combo = GetDlgItem(dialog, IDC_SIZES);
    int i = int(SendMessage(combo, CB_GETCURSEL, 0, 0));
    text[0] = 0;
    if (i >= 0) SendMessage(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    else GetWindowText(combo, text, size);
}

// Takes the size from the combo box into State, makes a sample font, then writes the size to show
// back to the combo box. userAction allows a posted refresh when the text had to be replaced.
void UpdateFontSample(HWND dialog, bool userAction)
{
    HWND combo = GetDlgItem(dialog, IDC_SIZES);
    if (State.RealSizes && SendMessage(combo, CB_GETCURSEL, 0, 0) < 0) SelectNearestSize(combo);
    char text[32];
    SizeText(dialog, text, sizeof text);
    if (text[0]) {
        int tenths = 0;
        int size = ParseFontSize(text, &tenths);
        if (!State.Print && size < 10) size = 10;
        State.Size = size;
        State.Tenths = State.Print ? tenths : 0;
    }
    char face[64] = "";
    SelectedFace(dialog, face, sizeof face);
    HDC dc = MeasureDc(dialog);
    HFONT font = 0;
    TEXTMETRIC tm{};
    if (State.Print) {
        LOGFONT lf{};
        // The sample has two pixels per point: 10.5 points give -105 / 5, so -21. A negative
        // height asks for the character height without internal leading.
        lf.lfHeight = -(10 * State.Size + State.Tenths) / 5;
        lf.lfCharSet = BYTE(DoubleByteMode() ? SHIFTJIS_CHARSET : GetFontCharSet(dc, face));
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        if (face[0] == '@') lf.lfEscapement = 2700;
        StrCopyNDbcs(lf.lfFaceName, face, LF_FACESIZE);
        font = CreateFontIndirect(&lf);
        HDC screen = GetDC(dialog);
        HGDIOBJ old = SelectObject(screen, font);
        GetTextMetrics(screen, &tm);
        SelectObject(screen, old);
        ReleaseDC(dialog, screen);
    } else {
        int w = 0, h = 0;
        // The font may have grown to get proper widths, so the measured height is shown and not
        // the requested one: a request for 18 may come back as 19.
        font = CreateSampleFont(dc, face, State.Size, &w, &h);
        tm.tmHeight = h;
    }
    DoneDc(dialog, dc);
    char shown[32];
    if (!State.Print) snprintf(shown, sizeof shown, "%d", tm.tmHeight);
    else if (State.Tenths) snprintf(shown, sizeof shown, "%d.%d", State.Size, State.Tenths);
    else snprintf(shown, sizeof shown, "%d", State.RealSizes ? State.Size : (tm.tmHeight - tm.tmInternalLeading) / 2);
    if (State.RealSizes) {
        // The picked raster size stays as it is in the list.
        SizeText(dialog, shown, sizeof shown);
    }
    int cur = int(SendMessage(combo, CB_GETCURSEL, 0, 0));
    int match = int(SendMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(shown)));
    if (match >= 0) {
        if (match != cur) SendMessage(combo, CB_SETCURSEL, WPARAM(match), 0);
    } else {
        char now[32] = "";
        GetWindowText(combo, now, sizeof now);
        if (std::strcmp(now, shown) != 0) {
            SendMessage(combo, CB_SETCURSEL, WPARAM(-1), 0);
            SetWindowText(combo, shown);
            // Posted, so it runs after the current notification has returned. Its handler passes
            // false, so the refresh cannot post another.
            if (userAction) PostMessage(dialog, WM_FONT_SIZES_REFRESH, 0, 0);
        }
    }
    // The control gets the new font before the old one is deleted, because it goes on drawing with
    // the handle it was given.
    SendDlgItemMessage(dialog, IDC_SAMPLE, WM_SETFONT, WPARAM(font), TRUE);
    if (State.Sample) DeleteObject(State.Sample);
    State.Sample = font;
    if (State.Print) {
        int i = int(SendMessage(combo, CB_GETCURSEL, 0, 0));
        // value is in 1/10000 mm. 10.5 points give 35140 + 1755 = 36895, shown as 3.68mm; a raster
        // size is converted from its height in dots instead.
        long value = State.RealSizes && i >= 0 && i < State.RasterCount
                         ? long(State.RasterHeights[i]) * State.DotSize * 100
                         : long(State.Size) * 3514 + long(State.Tenths) * 351;
        SetDlgItemPrintf(dialog, IDC_MILLIMETRES, "%u.%02umm", unsigned(value / 10000), unsigned(value % 10000 / 100));
    }
}

void Initialise(HWND dialog, bool first)
{
    // CollectFace would drop a vertical or proportional face whose option is off, so the option is
    // switched on for the face handed in. FirstDone is not cleared again, which limits this to the
    // first dialog of the run.
    if (first && !State.FirstDone) {
        State.FirstDone = true;
        if (State.Face[0] == '@') CommonSettings.FontListTate = 1;
        if (std::strstr(State.Face, "Ｐ") || std::strstr(State.Face, "System")) CommonSettings.FontListPro = 1;
    }
    CheckDlgButton(dialog, IDC_VERTICAL, CommonSettings.FontListTate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_PROPORTIONAL, CommonSettings.FontListPro ? BST_CHECKED : BST_UNCHECKED);
    HDC dc = MeasureDc(dialog);
    FillFaceList(dialog, dc);
    FillSizeList(dialog, dc, true);
    DoneDc(dialog, dc);
    UpdateFontSample(dialog, false);
}

void Accept(HWND dialog)
{
    char face[64];
    if (!SelectedFace(dialog, face, sizeof face)) StrCopyN(face, State.Face, sizeof face);
    char text[32];
    SizeText(dialog, text, sizeof text);
    if (State.Print) {
        StrCopyN(State.Face, face, sizeof State.Face);
        State.Size = ParseFontSize(text, &State.Tenths);
        int i = int(SendDlgItemMessage(dialog, IDC_SIZES, CB_GETCURSEL, 0, 0));
        if (State.RealSizes && i >= 0 && i < State.RasterCount) {
            // Adding 10000 marks a size taken from a raster font's list: an entry of 9 points with
            // height 42 leaves Size 10009 and PickedRaster 42.
            State.Size += 10000;
            State.PickedRaster = State.RasterHeights[i];
        }
    } else {
        SetTextFontExchange(face, text);
    }
    EndDialog(dialog, 1);
}

BOOL FontDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        if (State.Print) {
            SetWindowText(dialog, "印刷　フォント設定");
            SetDlgItemText(dialog, IDC_SIZE_LABEL, "ｻｲｽﾞ(ﾎﾟｲﾝﾄ)(&S)");
        } else if (State.Target == FONT_TARGET_BAR || State.Target == FONT_TARGET_LIST) {
            SetWindowText(dialog, State.Target == FONT_TARGET_BAR ? "ツールバー　フォント設定" : "常駐リスト　フォント設定");
            // CollectFace refuses vertical and proportional faces for these targets, so the two
            // boxes would have no effect on the list.
            for (int id : {IDC_VERTICAL, IDC_PROPORTIONAL}) {
                EnableWindow(GetDlgItem(dialog, id), FALSE);
                ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
            }
        } else {
            SetWindowText(dialog, "フォント設定");
        }
        SetProductCaption(dialog);
        if (!State.Print) ShowWindow(GetDlgItem(dialog, IDC_MILLIMETRES), SW_HIDE);
        Initialise(dialog, true);
        SubclassImeOffEdit(GetDlgItem(dialog, IDC_FACES));
        return TRUE;
    case WM_FONT_SIZES_REFRESH:
        UpdateFontSample(dialog, false);
        return TRUE;
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        // This is the 16-bit message layout: the notification code is in the high word of lParam,
        // the control id in wParam.
        int code = int(int16_t(HIWORD(lParam)));
        switch (id) {
        case IDC_FACES:
            if (code == LBN_SELCHANGE) {
                HDC dc = MeasureDc(dialog);
                // preselect is false, or the selection just made would jump back to State.Face.
                FillSizeList(dialog, dc, false);
                DoneDc(dialog, dc);
                UpdateFontSample(dialog, true);
            }
            return TRUE;
        case IDC_SIZES:
            if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS) UpdateFontSample(dialog, true);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDC_VERTICAL:
            CommonSettings.FontListTate = IsDlgButtonChecked(dialog, IDC_VERTICAL) == BST_CHECKED ? 1 : 0;
            Initialise(dialog, false);
            return TRUE;
        case IDC_PROPORTIONAL:
            CommonSettings.FontListPro = IsDlgButtonChecked(dialog, IDC_PROPORTIONAL) == BST_CHECKED ? 1 : 0;
            Initialise(dialog, false);
            return TRUE;
        case IDOK:
            Accept(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, -1);
            return TRUE;
        case IDC_HELP:
            OpenContextHelp(uint16_t(State.Print ? 284 : State.Target));
            return TRUE;
        }
        return FALSE;
    }
    }
    (void)lParam;
    return FALSE;
}

void DeleteSample()
{
    if (State.Sample) DeleteObject(State.Sample);
    State.Sample = 0;
}

}  // namespace

// Returns the TextName slot, which the next SetTextFontExchange replaces, so copy the name if it
// must last. On cancel it returns null and leaves size alone.
const char* RunFontDialog(Document*, HWND owner, char* face, int* size, int target)
{
    State.Target = target;
    State.Print = false;
    char height[16];
    snprintf(height, sizeof height, "%u", unsigned(size ? *size : 0));
    SetTextFontExchange(face ? face : "", height);
    StrCopyN(State.Face, face ? face : "", sizeof State.Face);
    Document* active = ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr;
    int imeWasOpen = active ? SetDocumentImeOpen(active, 0) : 0;
    State.Size = size ? *size : 0;
    State.Tenths = 0;
    int result = RunDialog(FontDlgProc, IDD_FONT, owner);
    DeleteSample();
    if (active && imeWasOpen) SetDocumentImeOpen(active, 1);
    if (result != 1) return nullptr;
    int chosen = 0;
    const char* name = GetTextFontExchange(&chosen);
    if (size) *size = chosen;
    return name;
}

int RunPrintFontDialog(HWND owner, char* faceBuffer, int16_t* size, int16_t* tenths, HDC printDc, int32_t dotSize,
                       int16_t* rasterHeight)
{
    State.Print = true;
    State.Target = 0;
    StrCopyN(State.Face, faceBuffer ? faceBuffer : "", sizeof State.Face);
    // The remainder drops the raster mark of an earlier result: 10009 starts the dialog at 9.
    State.Size = size ? *size % 10000 : 10;
    State.Tenths = tenths ? *tenths : 0;
    State.PrintDc = printDc;
    State.DotSize = int(dotSize);
    State.PickedRaster = 0;
    int result = RunDialog(FontDlgProc, IDD_FONT, owner);
    DeleteSample();
    // Reset so that a later screen dialog does not measure on this printer DC, and so that DoneDc
    // compares against null.
    State.Print = false;
    State.PrintDc = 0;
    if (result == 1) {
        if (faceBuffer) StrCopyN(faceBuffer, State.Face, PRINT_FACE_SIZE);
        if (size) *size = int16_t(State.Size);
        if (tenths) *tenths = int16_t(State.Tenths);
        if (rasterHeight) *rasterHeight = int16_t(State.PickedRaster);
    }
    return result;
}

// The dialog works on copies, so the document changes only after OK. SetDocumentFont then limits
// the size to 10..99.
void Font(Document* doc)
{
    if (!doc) return;
    char face[64];
    StrCopyN(face, doc->Fontname ? doc->Fontname : "", sizeof face);
    int size = doc->Fontsize;
    const char* chosen = RunFontDialog(doc, FrameWindow, face, &size, FONT_TARGET_DOCUMENT);
    if (chosen) SetDocumentFont(doc, chosen, size);
}
