// User dialogs built by macros: the dialog statement and function, control,
// dlgcolor and the dlg* functions and statements.
//
// A macro's dialog is modeless and made from the template ORIGINALDIALOG;
// dialog(1) shows it and takes messages until a control reports one of the
// notifications the macro asked for (push buttons always end the wait).
// Texts a message may write (dlgitemcmd) go to a copy in a buffer of the
// engine's own, never into a string of the macro.
#include <cstdlib>
#include <cstring>
#include <string>

#include "macroengine/engine.h"
#include "macroengine/later.h"

// Carries out the dialog statements and functions of a running macro on real windows.
// ExecDialogStatement and CallDialogFunction pick the handler by a code byte; a statement handler
// returns the position after its operands, or null after an error. The order of use is create, add
// controls, then run: creation fills params, which the dialog procedure reads while the window is
// being made and whose units later scale the controls. While RunMacroDialog pumps messages,
// MacroDialogProc passes notifications through a filter and ends the wait by setting resultId and
// done. The current and the previous dialog live in the macro context, the colours in one table
// indexed by control id.
[[maybe_unused]] static const char Version[] = "@(#)dialogs.cpp version=1";

// These bits lie above the low byte because the argument of dialog() carries both a command and
// this mask. For example, 0x801 is command 1 with DLGN_SELCHANGE asked for.
enum : uint16_t {
    DLGN_CLICKED = 0x100,
    DLGN_DOUBLECLICKED = 0x200,
    DLGN_CHANGE = 0x400,
    DLGN_SELCHANGE = 0x800,
    DLGN_STATICCLICKED = 0x1000,
};

// IsListKind tests a range, so the four kinds from KIND_LISTBOX to KIND_SIMPLE must stay next to
// each other.
enum ControlKind {
    KIND_OTHER = 0, KIND_STATIC = 1, KIND_EDIT = 2, KIND_BUTTON = 3, KIND_RADIO = 4, KIND_CHECK = 5,
    KIND_LISTBOX = 6, KIND_DROPLIST = 7, KIND_DROPDOWN = 8, KIND_SIMPLE = 9, KIND_GROUP = 10, KIND_STATUS = 11,
};

// Colours can be set for ids 0 to 999; entry 0 is the dialog itself.
constexpr int COLOR_ENTRIES = 1000;
constexpr int TEXT_BUFFER = 20480;
constexpr int LIST_BUFFER = 64512;
constexpr int COMMAND_BUFFER = 65536;

// Text and Back are both -1 when no colour is set; otherwise both hold real colours. Brush belongs
// to the entry and stays 0 for black and white backgrounds, which use stock brushes.
struct ControlColor {
    int32_t Text;
    int32_t Back;
    HBRUSH Brush;
};

// What the dialog procedure needs of the dialog being made.
struct CreateParams {
    std::string Title;
    int X, Y, Width, Height;
    uint32_t Style;
    HFONT Font;
    int UnitX, UnitY;  // base units: the font's half height and height
};
// Filled before CreateDialog, because WM_INITDIALOG arrives during that call. The units stay in
// use afterwards: ExecControl scales each control of the current dialog with them.
static CreateParams params;
static ControlColor* colors;  // made on first use

// RunMacroDialog sets wantedMask and clears resultId and done before each wait. lastNotify is left
// alone there, so it keeps the mask of the latest filtered notification.
static uint16_t wantedMask;
static int resultId;
static bool done;
static uint16_t lastNotify;

static HINSTANCE EngineInstance() { return GetModuleHandle("VJWMAC"); }

// Resetting the pointer makes a second call harmless and lets the next dlgcolor build a new table.
void FreeControlColors() {
    if (!colors) return;
    for (int i = 0; i < COLOR_ENTRIES; i++)
        if (colors[i].Brush) DeleteObject(colors[i].Brush);
    std::free(colors);
    colors = nullptr;
}

void DestroyMacroDialogs(MacroContext& ctx) {
    // A dialog may already have been destroyed while its handle is still in the context, hence the
    // IsWindow tests. The handles are cleared so that a second call does nothing.
    if (ctx.Dialog && IsWindow(ctx.Dialog)) DestroyWindow(ctx.Dialog);
    if (ctx.PrevDialog && IsWindow(ctx.PrevDialog)) DestroyWindow(ctx.PrevDialog);
    ctx.Dialog = 0;
    ctx.PrevDialog = 0;
}

static bool ClassIs(HWND hwnd, const char* name) {
    char cls[64] = "";
    GetClassName(hwnd, cls, sizeof cls);
    return lstrcmpi(cls, name) == 0;
}

static int ControlKindOf(HWND hwnd) {
    char cls[64] = "";
    GetClassName(hwnd, cls, sizeof cls);
    // The low four bits of the style hold the button type or the combo box type, so they must be
    // compared as one number and not tested bit by bit.
    int style = (int)(GetWindowLong(hwnd, GWL_STYLE) & 0xF);
    if (!lstrcmpi(cls, "STATIC")) return KIND_STATIC;
    if (!lstrcmpi(cls, "EDIT")) return KIND_EDIT;
    if (!lstrcmpi(cls, "BUTTON")) {
        if (style == 4 || style == 9) return KIND_RADIO;
        if (style == 2 || style == 3) return KIND_CHECK;
        if (style == 7) return KIND_GROUP;
        return KIND_BUTTON;
    }
    if (!lstrcmpi(cls, "LISTBOX")) return KIND_LISTBOX;
    if (!lstrcmpi(cls, "COMBOBOX")) return style == 3 ? KIND_DROPLIST : style == 1 ? KIND_SIMPLE : KIND_DROPDOWN;
    if (!lstrcmpi(cls, "msctls_statusbar32")) return KIND_STATUS;
    return KIND_OTHER;
}

// The mask a notification of a control makes, kept for dlgnotify.
static uint16_t FilterControlNotification(HWND control, UINT code, const char* cls) {
    uint16_t m = 0;
    if (!lstrcmpi(cls, "button")) {
        int style = control ? (int)(GetWindowLong(control, GWL_STYLE) & 0xF) : 0;
        if (code == BN_CLICKED) {
            // Push buttons are reported whatever the mask says; automatic check boxes and radio
            // buttons only if the macro asked for clicks.
            if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON) m = DLGN_CLICKED;
            else if (style == BS_AUTOCHECKBOX || style == BS_AUTORADIOBUTTON || style == BS_AUTO3STATE)
                m = wantedMask & DLGN_CLICKED;
        }
    } else if (!lstrcmpi(cls, "listbox") || !lstrcmpi(cls, "combobox")) {
        if (code == 1) m = wantedMask & DLGN_SELCHANGE;
        else if (code == 2) m = wantedMask & DLGN_DOUBLECLICKED;
        else if (code == 5 && !lstrcmpi(cls, "combobox")) m = wantedMask & DLGN_CHANGE;
    } else if (!lstrcmpi(cls, "edit")) {
        if (code == EN_CHANGE) m = wantedMask & DLGN_CHANGE;
    } else if (!lstrcmpi(cls, "static")) {
        // One mask bit asks for both kinds of click on a static text, but dlgnotify then sees
        // which one it was: DLGN_CLICKED or DLGN_DOUBLECLICKED.
        if (code == WM_LBUTTONDOWN) m = wantedMask & DLGN_STATICCLICKED ? DLGN_CLICKED : 0;
        else if (code == WM_LBUTTONDBLCLK) m = wantedMask & DLGN_STATICCLICKED ? DLGN_DOUBLECLICKED : 0;
    }
    // Stored even when it is 0, so a notification that was not wanted clears the one before it.
    lastNotify = m;
    return m;
}

// Runs inside message dispatch; the loop in RunMacroDialog sees done when the dispatch returns.
static void EndWaitWith(int id) {
    resultId = id;
    done = true;
}

static HBRUSH ColorFor(HWND dialog, HDC dc, HWND control) {
    if (!colors) return 0;
    int id = control == dialog ? 0 : GetDlgCtrlID(control);
    // Entry 0 is kept for the dialog, so a control whose id is 0 gets no colours instead of those
    // of the dialog. Returning 0 leaves the painting to the default colours.
    if (id < 0 || id >= COLOR_ENTRIES || (id == 0 && control != dialog)) return 0;
    const ControlColor& c = colors[id];
    if (c.Text == -1 && c.Back == -1) return 0;
    SetTextColor(dc, (COLORREF)c.Text);
    SetBkColor(dc, (COLORREF)c.Back);
    // ExecDlgColor makes no brush for black and white, so the stock brushes must be returned here;
    // these are never deleted.
    if (c.Back == 0) return (HBRUSH)GetStockObject(BLACK_BRUSH);
    if (c.Back == 0x00FFFFFF) return (HBRUSH)GetStockObject(WHITE_BRUSH);
    return c.Brush;
}

static BOOL MacroDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        if (!params.Title.empty()) SetWindowText(dialog, params.Title.c_str());
        SetWindowLong(dialog, GWL_STYLE, (LONG)(params.Style | 0x80C80084u));
        SetWindowLong(dialog, GWL_EXSTYLE, WS_EX_DLGMODALFRAME);
        RECT r{params.X, params.Y, params.X + params.Width, params.Y + params.Height};
        // Four horizontal units make one UnitX and eight vertical ones make one UnitY. With a font
        // 16 pixels high the units are 8 and 16, so x=10 becomes 10*8/4 = 20 pixels. MapDialogRect
        // knows only the dialog's own font, not the one the macro chose, so it serves only when
        // there is none.
        if (params.Font) {
            r.left = r.left * params.UnitX / 4;
            r.right = r.right * params.UnitX / 4;
            r.top = r.top * params.UnitY / 8;
            r.bottom = r.bottom * params.UnitY / 8;
        } else {
            MapDialogRect(dialog, &r);
        }
        // The window owns the font from here on: ExecControl fetches it for new controls and
        // WM_NCDESTROY deletes it.
        SetWindowLongPtr(dialog, DWL_USER, (LONG_PTR)params.Font);
        // The macro's size leaves out border and caption. Their measures are already in pixels, so
        // they are added after the units are converted.
        r.right += 2 * GetSystemMetrics(SM_CXDLGFRAME);
        r.bottom += GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
        HWND frame = MacroOwnerWindow();
        RECT f{0, 0, 0, 0};
        if (frame && IsWindow(frame)) GetWindowRect(frame, &f);
        // The position counts from the corner of the owner window, or of the screen if there is no
        // owner. The dialog is then moved, not shrunk, when it would start left of or above the
        // screen: a left edge of -30 becomes 0 with the width unchanged.
        OffsetRect(&r, f.left, f.top);
        if (r.left < 0) OffsetRect(&r, -r.left, 0);
        if (r.top < 0) OffsetRect(&r, 0, -r.top);
        MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        return TRUE;
    }
    case WM_CTLCOLOR:
        return (BOOL)(uintptr_t)ColorFor(dialog, (HDC)wParam, (HWND)LOWORD(lParam));
    case WM_COMMAND: {
        // The low word of lParam is the control's handle and the high word the notification code.
        // Without a control, as for a menu command, there is nothing to filter.
        HWND control = (HWND)LOWORD(lParam);
        if (!control) break;
        char cls[64] = "";
        GetClassName(control, cls, sizeof cls);
        if (FilterControlNotification(control, HIWORD(lParam), cls)) EndWaitWith(LOWORD(wParam));
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Static controls normally let mouse clicks through to their parent, so the dialog gets
        // the click and must find the control by position. The signed casts keep coordinates left
        // of or above the client area negative.
        POINT pt{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
        HWND child = GetWindow(dialog, GW_CHILD);
        // The limit ends the walk even if the chain of siblings never does.
        for (int n = 0; child && n < 1000; n++, child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
            RECT r;
            GetWindowRect(child, &r);
            POINT tl{r.left, r.top}, br{r.right, r.bottom};
            ScreenToClient(dialog, &tl);
            ScreenToClient(dialog, &br);
            if (pt.x < tl.x || pt.x >= br.x || pt.y < tl.y || pt.y >= br.y) continue;
            // Another kind of child at this point, such as a group box around the text, does not
            // stop the search. The first static control that matches does, whether or not its
            // click was wanted.
            if (!ClassIs(child, "static")) continue;
            if (FilterControlNotification(child, message, "static")) EndWaitWith(GetDlgCtrlID(child));
            break;
        }
        return TRUE;
    }
    case WM_NCDESTROY: {
        // This is the window's last message and its child controls are already gone, so nothing
        // uses the font any more.
        HFONT font = (HFONT)GetWindowLongPtr(dialog, DWL_USER);
        if (font) DeleteObject(font);
        break;
    }
    }
    return FALSE;
}

// ---- the dialog statement

static HWND CreateMacroDialog(const char* title, int x, int y, int width, int height, uint32_t style,
                              const char* fontName, int fontSize) {
    // Colours are stored by control id alone, so old entries would otherwise colour controls of
    // the new dialog that happen to have the same ids.
    FreeControlColors();
    params = CreateParams{title, x, y, width, height, style, 0, 0, 0};
    if (fontName) {
        HDC screen = GetDC(0);
        // A negative size is a height in pixels, a positive one is in tenths of a point. At 96
        // dots per inch the default 100 gives 100*96/720 = 13 pixels. The result is kept between
        // 10 and 48.
        int pixels = fontSize < 0 ? -fontSize : fontSize * GetDeviceCaps(screen, LOGPIXELSX) / 720;
        if (pixels < 10) pixels = 10;
        if (pixels > 48) pixels = 48;
        params.Font = CreateFont(pixels, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, PROOF_QUALITY,
                                 DEFAULT_PITCH | FF_MODERN, fontName);
        if (params.Font) {
            HGDIOBJ old = SelectObject(screen, params.Font);
            TEXTMETRIC tm{};
            GetTextMetrics(screen, &tm);
            SelectObject(screen, old);
            params.UnitX = tm.tmHeight / 2;
            params.UnitY = tm.tmHeight;
        }
        ReleaseDC(0, screen);
    }
    // Reached when no font was named and also when it could not be made; ExecControl needs usable
    // units in both cases.
    if (!params.Font) {
        DWORD units = GetDialogBaseUnits();
        params.UnitX = LOWORD(units);
        params.UnitY = HIWORD(units);
    }
    HWND dialog = CreateDialog(EngineInstance(), "ORIGINALDIALOG", BoxOwnerWindow(), MacroDialogProc);
    // Without a window there is no later owner to delete the font. No error is raised here: the
    // handle stays 0 and the next statement that needs the dialog raises 45.
    if (!dialog && params.Font) DeleteObject(params.Font);
    MacroTrace("createdlg %x ", (unsigned)dialog);
    return dialog;
}

static uint8_t* ExecDialogCreate(uint8_t* p) {
    MacroContext& ctx = Ctx();
    // The old dialog is kept until the new one is shown by RunMacroDialog. At most two exist:
    // creating a third without running the second destroys the first.
    if (ctx.Dialog) {
        if (ctx.PrevDialog && IsWindow(ctx.PrevDialog)) DestroyWindow(ctx.PrevDialog);
        ctx.PrevDialog = ctx.Dialog;
        ctx.Dialog = 0;
    }
    MacroString* title;
    int32_t n[5];
    if (!EvalString(p, title)) return nullptr;
    // Copied so that the macro's string can be released at once, which keeps the error returns
    // below free of cleanup. The mask removes the flag bits that share the word with the length.
    std::string titleText(title->Text, title->LengthWord & LW_LENGTH);
    ReleaseString(title);
    for (int32_t& v : n)
        if (!Expect(p, ',') || !EvalInt(p, v)) return nullptr;
    std::string font;
    bool hasFont = false;
    int32_t size = 100;
    if (*p == ',') {
        p++;
        MacroString* f;
        if (!EvalString(p, f)) return nullptr;
        font.assign(f->Text, f->LengthWord & LW_LENGTH);
        ReleaseString(f);
        hasFont = true;
        if (*p == ',') {
            p++;
            if (!EvalInt(p, size)) return nullptr;
        }
    }
    // The five integers are x, y, width and height in dialog units, then the style.
    ctx.Dialog = CreateMacroDialog(titleText.c_str(), n[0], n[1], n[2], n[3], (uint32_t)n[4],
                                   hasFont ? font.c_str() : nullptr, size);
    return p;
}

// ---- controls

static uint8_t* ExecControl(uint8_t* p) {
    MacroString* text;
    MacroString* cls;
    int32_t id, style, x, y, w, h;
    if (!EvalString(p, text)) return nullptr;
    std::string textCopy(text->Text, text->LengthWord & LW_LENGTH);
    ReleaseString(text);
    if (!Expect(p, ',') || !EvalInt(p, id) || !Expect(p, ',') || !EvalString(p, cls)) return nullptr;
    std::string className(cls->Text, cls->LengthWord & LW_LENGTH);
    ReleaseString(cls);
    // Operands come in the order text, id, class, style, x, y, width, height. All are evaluated
    // before the dialog is looked for, so an error in an operand is met before error 45.
    int32_t* ints[] = {&style, &x, &y, &w, &h};
    for (int32_t* v : ints)
        if (!Expect(p, ',') || !EvalInt(p, *v)) return nullptr;
    HWND dialog = Ctx().Dialog;
    if (!dialog || !IsWindow(dialog)) {
        RaiseRuntimeError(45);
        return nullptr;
    }
    if (!lstrcmpi(className.c_str(), "statusbar")) className = "VJDlgStatusBar";
    // Without LBS_NOTIFY a list box tells its parent nothing, and neither selection changes nor
    // double clicks could end the wait.
    if (!lstrcmpi(className.c_str(), "LISTBOX")) style |= LBS_NOTIFY;
    MacroTrace("xunit=%d,%d ", params.UnitX, params.UnitY);
    HWND control = CreateWindowEx(WS_EX_NOPARENTNOTIFY, className.c_str(), textCopy.c_str(),
                                  (DWORD)style | WS_CHILD | WS_VISIBLE, x * params.UnitX / 4, y * params.UnitY / 8,
                                  w * params.UnitX / 4, h * params.UnitY / 8, dialog, (HMENU)(uintptr_t)(uint16_t)id,
                                  EngineInstance(), nullptr);
    if (!control) return p;  // a control that cannot be made is left out
    HFONT font = (HFONT)GetWindowLongPtr(dialog, DWL_USER);
    // The units were measured from this font, so the text fits the scaled control only if the
    // control uses it too.
    if (font) SendMessage(control, WM_SETFONT, (WPARAM)font, 0);
    if (!lstrcmpi(className.c_str(), "COMBOBOX")) SendMessage(control, 0x415, 1, 0);
    if (className == "VJDlgStatusBar") SetWindowText(control, textCopy.c_str());
    return p;
}

// The window of a control id (0: the dialog where allowed); 0 after
// raising error 45 (no dialog) or 46 (no such control).
static HWND StatementControl(int32_t id, bool dialogToo) {
    HWND dialog = Ctx().Dialog;
    if (!dialog || !IsWindow(dialog)) {
        RaiseRuntimeError(45);
        return 0;
    }
    if (id == 0 && dialogToo) return dialog;
    HWND control = GetDlgItem(dialog, (int)id);
    if (!control) RaiseRuntimeError(46);
    return control;
}

// Like StatementControl, but the error goes to the expression evaluator. noDialogError lets a
// caller report a missing dialog under another number.
static HWND FunctionControl(int32_t id, bool dialogToo, int noDialogError = 45) {
    HWND dialog = Ctx().Dialog;
    if (!dialog || !IsWindow(dialog)) {
        SetCalcError(noDialogError);
        return 0;
    }
    if (id == 0 && dialogToo) return dialog;
    HWND control = GetDlgItem(dialog, (int)id);
    if (!control) SetCalcError(46);
    return control;
}

static bool IsListKind(int kind) { return kind >= KIND_LISTBOX && kind <= KIND_SIMPLE; }

static uint8_t* SetValue(HWND control, int32_t value) {
    int kind = ControlKindOf(control);
    // Check marks take the value as it is. List positions are cut to 16 bits with sign, so -1
    // stays -1 and removes the selection.
    if (kind == KIND_RADIO || kind == KIND_CHECK) SendMessage(control, BM_SETCHECK, (WPARAM)value, 0);
    else if (kind == KIND_LISTBOX) SendMessage(control, LB_SETCURSEL, (WPARAM)(int16_t)value, 0);
    else if (IsListKind(kind)) SendMessage(control, CB_SETCURSEL, (WPARAM)(int16_t)value, 0);
    else {
        RaiseRuntimeError(47);
        return nullptr;
    }
    // Only says that it worked; this is not a position in the macro's code and must not be
    // returned as one.
    return (uint8_t*)1;
}

// The string array operand of a statement: its record, or null (error 19).
static uint8_t* StatementArray(uint8_t*& p) {
    if (*p != TK_STRING_ARRAY) {
        RaiseRuntimeError(19);
        return nullptr;
    }
    // The operand is a token byte and a 16-bit offset, three bytes in all.
    uint16_t off = GetU16(p + 1);
    p += 3;
    uint8_t* rec = VariableRecord(off, REC_STRING_ARRAY, 3);
    // The record has three header bytes, the bound among them, and bound + 1 values, since
    // elements count from 0: a bound of 10 means 11 values.
    if (!rec || !DataAt(off, 3u + (GetU16(rec + 1) + 1u) * STRING_VALUE_SIZE)) return nullptr;
    return rec;
}

static uint8_t* ExecSetStatement(uint8_t code, uint8_t* p) {
    int32_t id;
    if (!EvalInt(p, id) || !Expect(p, ',')) return nullptr;
    if (code == 0xD0) {
        uint8_t* array = StatementArray(p);
        if (!array) return nullptr;
        HWND control = StatementControl(id, false);
        if (!control) return nullptr;
        int kind = ControlKindOf(control);
        if (!IsListKind(kind)) {
            RaiseRuntimeError(47);
            return nullptr;
        }
        bool list = kind == KIND_LISTBOX;
        SendMessage(control, list ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
        // Element 0 is not used, and the first empty string ends the list: "a", "b", "", "c" adds
        // two items.
        for (unsigned i = 1; i <= GetU16(array + 1); i++) {
            const uint8_t* e = array + 3 + i * STRING_VALUE_SIZE;
            if (ValueLength(e) == 0) break;
            std::string item(ValueText(e), ValueLength(e));
            SendMessage(control, list ? LB_ADDSTRING : CB_ADDSTRING, 0, (LPARAM)item.c_str());
        }
        return p;
    }
    if (code == 0xCF) {
        MacroString* s;
        if (!EvalString(p, s)) return nullptr;
        std::string text(s->Text, s->LengthWord & LW_LENGTH);
        ReleaseString(s);
        // Id 0 is allowed here and sets the title of the dialog.
        HWND control = StatementControl(id, true);
        if (!control) return nullptr;
        SetWindowText(control, text.c_str());
        return p;
    }
    int32_t value;
    if (!EvalInt(p, value)) return nullptr;
    // Only 0xCE refuses id 0, because a dialog has no value; the other codes can act on the dialog
    // itself.
    HWND control = StatementControl(id, code != 0xCE);
    if (!control) return nullptr;
    switch (code) {
    case 0xCE:
        if (!SetValue(control, value)) return nullptr;
        break;
    case 0xD2: EnableWindow(control, value != 0); break;
    case 0xD3:
        // Hiding also disables and showing also enables, so this replaces an enabled state set
        // earlier.
        EnableWindow(control, value != 0);
        ShowWindow(control, value ? SW_SHOW : SW_HIDE);
        break;
    }
    return p;
}

static uint8_t* ExecDlgColor(uint8_t* p) {
    int32_t id, text, back;
    if (!EvalInt(p, id) || !Expect(p, ',') || !EvalInt(p, text) || !Expect(p, ',') || !EvalInt(p, back))
        return nullptr;
    HWND window = StatementControl(id, true);
    if (!window) return nullptr;
    // Ids outside the table are accepted but get no colour.
    if (id < 0 || id >= COLOR_ENTRIES) return p;
    // This only marks the window for repainting. The painting comes with later messages, when the
    // entry below is already filled.
    InvalidateRect(window, nullptr, id == 0);
    if (!colors) {
        colors = (ControlColor*)std::malloc(sizeof(ControlColor) * COLOR_ENTRIES);
        if (!colors) return p;
        // malloc leaves the entries undefined; ColorFor needs the -1 values, and FreeControlColors
        // would delete stray brush handles.
        for (int i = 0; i < COLOR_ENTRIES; i++) colors[i] = ControlColor{-1, -1, 0};
    }
    ControlColor& c = colors[id];
    if (c.Brush) DeleteObject(c.Brush);
    c = ControlColor{-1, -1, 0};
    if (text == -1 && back == -1) return p;
    // If just one colour is given, the other becomes the system's button colour, since ColorFor
    // always sets both. Giving -1 twice has already returned above, with the entry reset.
    c.Back = back == -1 ? (int32_t)GetSysColor(COLOR_BTNFACE) : back;
    c.Text = text == -1 ? (int32_t)GetSysColor(COLOR_BTNTEXT) : text;
    if (c.Back != 0 && c.Back != 0x00FFFFFF) c.Brush = CreateSolidBrush((COLORREF)c.Back);
    return p;
}

uint8_t* ExecDialogStatement(uint8_t code, uint8_t* p) {
    switch (code) {
    case 0xCC: return ExecDialogCreate(p);
    case 0x3C: return ExecControl(p);
    case 0x3D: return ExecDlgColor(p);
    }
    // All the codes left take a control id first and then an array, a string or an integer.
    return ExecSetStatement(code, p);
}

// ---- running the dialog

static int RunMacroDialog(uint16_t mask) {
    MacroContext& ctx = Ctx();
    HWND dialog = ctx.Dialog;
    resultId = 0;
    done = false;
    wantedMask = mask;
    HWND frame = MacroOwnerWindow();
    bool frameThere = frame && IsWindow(frame);
    // A modeless dialog does not block its owner, so the owner is disabled by hand for the length
    // of the wait.
    if (frameThere) EnableWindow(frame, FALSE);
    ShowWindow(dialog, SW_SHOW);
    if (ctx.PrevDialog) {
        if (IsWindow(ctx.PrevDialog)) DestroyWindow(ctx.PrevDialog);
        ctx.PrevDialog = 0;  // gone: the end of the context must not destroy it again
    }
    SetActiveWindow(dialog);
    MSG msg;
    while (!done) {
        // WM_QUIT is posted again so that the program's outer message loop also ends. The result
        // is then still 0.
        if (!GetMessage(&msg, 0, 0, 0)) {
            if (msg.hwnd == 0 && msg.message == WM_QUIT) PostQuitMessage((int)msg.wParam);
            break;
        }
        // Ctrl+Break stops the macro with error 43. It is caught before IsDialogMessage could
        // treat it as a key for the dialog.
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_CANCEL) {
            RaiseRuntimeError(43);
            resultId = 2;
            break;
        }
        // IsDialogMessage handles Tab, Enter and the like and dispatches what it takes, so only
        // messages it refuses are dispatched here.
        if (!IsWindow(dialog) || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (!IsWindow(dialog)) break;
    }
    // Messages still waiting are dispatched while the owner is disabled. The dialog itself stays
    // on screen, so the macro can read its controls after the wait.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        DispatchMessage(&msg);
    }
    if (frameThere && IsWindow(frame)) EnableWindow(frame, TRUE);
    return resultId;
}

// ---- functions



static bool OneInt(int32_t* value) {
    static const int types[] = {TYPE_INT, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return false;
    *value = (int32_t)v[0];
    return true;
}

static intptr_t DialogFunction(int16_t*) {
    int32_t n;
    if (!OneInt(&n)) return FAIL_MARKER;
    HWND dialog = Ctx().Dialog;
    if (!dialog || !IsWindow(dialog)) return Fail(45);
    // Only the low byte chooses the command; the whole number goes on as the mask, whose bits do
    // not overlap it.
    switch (n & 0xFF) {
    case 0:
        ShowWindow(dialog, SW_HIDE);
        return 0;
    case 1: return RunMacroDialog((uint16_t)n);
    }
    return Fail(16);
}

static intptr_t DlgValue() {
    int32_t id;
    if (!OneInt(&id)) return FAIL_MARKER;
    HWND control = FunctionControl(id, false);
    if (!control) return FAIL_MARKER;
    int kind = ControlKindOf(control);
    if (kind == KIND_RADIO || kind == KIND_CHECK) return (int32_t)SendMessage(control, BM_GETCHECK, 0, 0);
    // The 16-bit cast with sign keeps the answer for "nothing selected" at -1.
    if (kind == KIND_LISTBOX) return (int32_t)(int16_t)SendMessage(control, LB_GETCURSEL, 0, 0);
    if (IsListKind(kind)) return (int32_t)(int16_t)SendMessage(control, CB_GETCURSEL, 0, 0);
    return Fail(47);
}

static intptr_t DlgText(int16_t* type) {
    int32_t id;
    if (!OneInt(&id)) return FAIL_MARKER;
    HWND control = FunctionControl(id, true);
    if (!control) return FAIL_MARKER;
    char* buffer = (char*)std::malloc(TEXT_BUFFER);
    if (!buffer) return Fail(12);
    buffer[0] = 0;
    // A list box or drop-down list gives the text of its selected item, everything else its window
    // text, which for id 0 is the title.
    int kind = control == Ctx().Dialog ? KIND_OTHER : ControlKindOf(control);
    if (kind == KIND_LISTBOX || kind == KIND_DROPLIST) {
        bool list = kind == KIND_LISTBOX;
        LRESULT sel = SendMessage(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
        // With nothing selected the length becomes -1, neither branch below runs, and the result
        // is an empty string.
        LRESULT length = sel < 0 ? -1 : SendMessage(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, (WPARAM)sel, 0);
        // The terminating zero needs a place too: 20479 characters still fit, 20480 give error 18.
        if (length >= 0 && length < TEXT_BUFFER)
            SendMessage(control, list ? LB_GETTEXT : CB_GETLBTEXT, (WPARAM)sel, (LPARAM)buffer);
        else if (length >= TEXT_BUFFER) {
            std::free(buffer);
            return Fail(18);
        }
    } else {
        GetWindowText(control, buffer, TEXT_BUFFER);
    }
    intptr_t r = StringResult(buffer, (int)strnlen(buffer, TEXT_BUFFER), type);
    std::free(buffer);
    return r;
}

static intptr_t DlgListBoxArray() {
    // The arguments are read one by one here because the second is an array to be filled and not a
    // value.
    if (!ExpectChar('(')) return FAIL_MARKER;
    int16_t t;
    intptr_t v = EvalArgument(&t);
    if (CalcError()) return FAIL_MARKER;
    if (t != TYPE_INT) {
        ReleaseString((MacroString*)v);
        return Fail(9);
    }
    if (!ExpectChar(',')) return FAIL_MARKER;
    uint8_t* array = ReadStringArrayOperand();
    if (!array || !ExpectChar(')')) return FAIL_MARKER;
    HWND control = FunctionControl((int32_t)v, false);
    if (!control) return FAIL_MARKER;
    int kind = ControlKindOf(control);
    if (!IsListKind(kind)) return Fail(47);
    bool list = kind == KIND_LISTBOX;
    int count = (int)SendMessage(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    char* buffer = (char*)std::malloc(LIST_BUFFER);
    if (!buffer) return Fail(12);
    unsigned bound = GetU16(array + 1);
    // Item 0 goes to element 1. Items beyond the bound are left out, yet the result is the full
    // count: with 5 items and a bound of 3, elements 1 to 3 are filled and 5 is returned.
    for (int i = 0; i < count && (unsigned)i + 1 <= bound; i++) {
        LRESULT length = SendMessage(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, (WPARAM)i, 0);
        if (length < 0) length = 0;
        if (length > MAX_STRING_LENGTH) {
            std::free(buffer);
            return Fail(18);
        }
        buffer[0] = 0;
        SendMessage(control, list ? LB_GETTEXT : CB_GETLBTEXT, (WPARAM)i, (LPARAM)buffer);
        int n = (int)strnlen(buffer, (size_t)length);
        char* text = (char*)std::malloc((size_t)n + 1);
        // The old element is freed only after this allocation has worked, so running out of memory
        // leaves it intact.
        if (!text) {
            std::free(buffer);
            return Fail(12);
        }
        std::memcpy(text, buffer, (size_t)n);
        text[n] = 0;
        uint8_t* e = array + 3 + (unsigned)(i + 1) * STRING_VALUE_SIZE;
        // The old text must go before the value is overwritten. LW_OWNED then marks the new text
        // as belonging to the element.
        FreeStringValue(e);
        ::SetValue(e, (uint16_t)(LW_OWNED | n), text);
    }
    std::free(buffer);
    return count;
}

static intptr_t DlgState(uint8_t code) {
    int32_t id;
    if (!OneInt(&id)) return FAIL_MARKER;
    // With no dialog this reports 46, the same as for a missing control.
    HWND control = FunctionControl(id, true, 46);
    if (!control) return FAIL_MARKER;
    // IsWindowVisible also looks at the parent, so a control in a hidden dialog counts as not
    // visible.
    BOOL on = code == 0xD2 ? IsWindowEnabled(control) : IsWindowVisible(control);
    return on ? -1 : 0;
}

static intptr_t DlgHwnd() {
    int32_t id;
    if (!OneInt(&id)) return FAIL_MARKER;
    HWND dialog = Ctx().Dialog;
    if (!dialog || !IsWindow(dialog)) return Fail(45);
    // An unknown id gives 0 and no error, unlike in the other functions.
    return (int32_t)(id == 0 ? dialog : GetDlgItem(dialog, (int)id));
}

// A wParam or lParam of dlgitemcmd: an integer, or a copy of a string in a
// buffer of the engine large enough for what the message writes there.
static uintptr_t CommandArgument(int16_t type, intptr_t value, char* buffer, const char* which, bool wide) {
    if (type == TYPE_STRING) {
        MacroString* s = (MacroString*)value;
        int n = s->LengthWord & LW_LENGTH;
        // Clearing the whole buffer ends the copied string with a zero and removes what an earlier
        // message left.
        std::memset(buffer, 0, COMMAND_BUFFER);
        std::memcpy(buffer, s->Text, (size_t)n);
        MacroTrace("%s=%s", which, buffer);
        return (uintptr_t)buffer;
    }
    if (type == 0) return 0;
    MacroTrace("%s=%lx", which, (unsigned long)(uint32_t)value);
    // wParam is cut to 16 bits without sign, lParam keeps 32 bits with sign: -1 is passed as 65535
    // in the first and as -1 in the second.
    return wide ? (uintptr_t)(LPARAM)(int32_t)value : (uintptr_t)(uint16_t)value;
}

static intptr_t DlgItemCmd() {
    intptr_t v[10];
    int16_t t[11];
    int n = ParseValueArgs(v, t);
    // The destructor releases the string arguments on each way out, the error returns included.
    // The type list ends at the first 0.
    struct Release {
        intptr_t* v;
        int16_t* t;
        ~Release() {
            for (int i = 0; i < 10 && t[i]; i++)
                if (t[i] == TYPE_STRING) ReleaseString((MacroString*)v[i]);
        }
    } release{v, t};
    if (CalcError()) return FAIL_MARKER;
    if (n < 2) return Fail(14);
    if (n > 4) return Fail(13);
    if (t[0] != TYPE_INT || t[1] != TYPE_INT) return Fail(9);
    HWND control = FunctionControl((int32_t)v[0], false);
    if (!control) return FAIL_MARKER;
    // Made on first use and kept for later calls. There are two because both arguments may be
    // strings in the same call.
    static char* buffers[2];
    for (char*& b : buffers)
        if (!b && !(b = (char*)std::malloc(COMMAND_BUFFER))) return Fail(12);
    WPARAM w = (WPARAM)CommandArgument(n > 2 ? t[2] : 0, n > 2 ? v[2] : 0, buffers[0], "wp", false);
    LPARAM l = (LPARAM)CommandArgument(n > 3 ? t[3] : 0, n > 3 ? v[3] : 0, buffers[1], "lp", true);
    return (int32_t)SendMessage(control, (UINT)(uint16_t)v[1], w, l);
}

intptr_t CallDialogFunction(uint8_t code, int16_t* type) {
    // The codes are shared with the statements: 0xCE sets a value there and reads it here.
    switch (code) {
    case 0xCC: return DialogFunction(type);
    case 0xCD: return DlgItemCmd();
    case 0xCE: return DlgValue();
    case 0xCF: return DlgText(type);
    case 0xD0: return DlgListBoxArray();
    case 0xD2: case 0xD3: return DlgState(code);
    case 0xD4: return DlgHwnd();
    case 0xD5: {
        SkipEmptyParens();
        if (CalcError()) return FAIL_MARKER;
        HWND dialog = Ctx().Dialog;
        if (!dialog || !IsWindow(dialog)) return Fail(45);
        // Gives the mask kept by the filter, and only while a dialog exists.
        return lastNotify;
    }
    }
    return Fail(15);
}
