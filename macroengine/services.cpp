// Windows services for macros: the owner rule of every box of the engine,
// the two error boxes, msgbox, the input box, the list box, the open-file
// and colour dialogs, starting a program and waiting for it, and window
// activation.
//
// Every box waits in the platform's modal loop, so a person (or a test)
// answers it the same way.  shell starts the program with its arguments
// directly through the platform, never through a shell of the system.  Its
// wait adds an end-of-task notification of its own and passes every report
// on, so the editor's own notification for its external commands keeps
// working during and after the wait.
#include <cstdlib>
#include <cstring>
#include <string>

#include "macroengine/engine.h"
#include "macroengine/later.h"
#include "plat/desktop.h"

// CallServiceFunction sends a function code to its handler, which reads its arguments at the
// evaluator's cursor and returns a number, a string value or FAIL_MARKER. Modal boxes opened by
// these handlers run between BeginMacroDialogOwner and EndMacroDialogOwner, which choose the owner
// and keep the editor's frame disabled meanwhile. Dialog procedures get their data through static
// records filled just before the box opens, so one box of a kind can be open at a time. Shell uses
// a modeless box and a message loop of its own instead.
[[maybe_unused]] static const char Version[] = "@(#)services.cpp version=1";

static MacroBoxHook boxHook;

// The hook takes the place of both error boxes; null brings the real ones back.
void SetMacroBoxHook(MacroBoxHook hook) { boxHook = hook; }

static HINSTANCE EngineInstance() { return GetModuleHandle("VJWMAC"); }

// ---- owners

HWND BoxOwnerWindow() {
    HWND frame = MacroOwnerWindow();
    if (!frame || !IsWindow(frame)) return 0;
    // A disabled frame already has a box in front of it, so the new box is owned by that popup
    // instead of the frame.
    return IsWindowEnabled(frame) ? frame : GetLastActivePopup(frame);
}

// Tells EndMacroDialogOwner whether the frame was disabled by the matching begin. There is one
// flag, so the pairs must not be nested.
static bool ownerDisabled;

// A modal box disables its owner only. When the macro's own dialog is the owner, the frame would
// stay usable, so it is disabled separately, and only if it was enabled, so that the end call does
// not enable a frame that something else had disabled.
HWND BeginMacroDialogOwner() {
    ownerDisabled = false;
    HWND dialog = Ctx().Dialog;
    if (dialog && IsWindow(dialog)) {
        HWND frame = MacroOwnerWindow();
        if (frame && IsWindow(frame) && IsWindowEnabled(frame)) {
            EnableWindow(frame, FALSE);
            ownerDisabled = true;
        }
        return dialog;
    }
    return BoxOwnerWindow();
}

void EndMacroDialogOwner() {
    if (ownerDisabled) {
        HWND frame = MacroOwnerWindow();
        if (frame && IsWindow(frame)) EnableWindow(frame, TRUE);
    }
    ownerDisabled = false;
    FlushAsyncKeys();
}

// ---- error boxes

static void ShowBox(const char* caption, const char* text, bool hideDialog) {
    if (boxHook) {
        boxHook(caption, text);
        return;
    }
    HWND owner = MacroOwnerWindow();
    // A frame that is gone or not visible gives a box without an owner.
    owner = owner && IsWindow(owner) && IsWindowVisible(owner) ? BoxOwnerWindow() : 0;
    HWND dialog = Ctx().Dialog;
    // A runtime error hides the macro's dialog, and nothing here shows it again. A compile error
    // leaves it as it is.
    if (hideDialog && dialog && IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    MessageBox(owner, text, caption, MB_ICONINFORMATION);
}

void ShowRuntimeErrorBox(const char* text) { ShowBox("ＶＪ：マクロエラー", text, true); }
void ShowCompileErrorBox(const char* text) { ShowBox("ＶＪ：マクロ 解析エラー", text, false); }

// ---- helpers



static int Length(const MacroString* s) { return s->LengthWord & LW_LENGTH; }

// Arguments of a list with gaps, released on every path.
struct GapArgs {
    // Type 0 marks an argument that was left out, so an empty place between two commas still
    // counts in Count.
    intptr_t Values[10] = {};
    int16_t Types[11] = {};
    int Count = 0;
    // The pointers that Text hands out point into these values, so they are valid only while the
    // object lives.
    ~GapArgs() {
        for (int i = 0; i < Count && i < 10; i++)
            if (Types[i] == TYPE_STRING) ReleaseString((MacroString*)Values[i]);
    }
    bool Read() {
        Count = ParseOptionalArgs(Values, Types);
        return CalcError() == 0;
    }
    // The text of a string argument, or fallback when absent.  Sets error 9
    // for an integer there.
    const char* Text(int i, const char* fallback) {
        if (i >= Count || Types[i] == 0) return fallback;
        if (Types[i] != TYPE_STRING) {
            SetCalcError(9);
            return fallback;
        }
        // The error set for a wrong type does not stop the caller at once; callers fetch all their
        // texts and then test CalcError once.
        return ((MacroString*)Values[i])->Text;
    }
    bool Has(int i) const { return i < Count && Types[i] != 0; }
};

// ---- msgbox

static intptr_t MsgBox() {
    GapArgs a;
    if (!a.Read()) return FAIL_MARKER;
    // The order is text, flags, title. The text is required, while the flags and the title may be
    // left out.
    if (!a.Has(0) || a.Count > 3) return Fail(19);
    const char* text = a.Text(0, "");
    const char* title = a.Text(2, "");
    if (a.Has(1) && a.Types[1] != TYPE_INT) return Fail(9);
    if (CalcError()) return FAIL_MARKER;
    UINT flags = a.Has(1) ? (UINT)a.Values[1] : MB_OK;
    // Input still waiting is flushed before the box opens, so that earlier keystrokes do not
    // answer it.
    FlushInputBeforeBox();
    HWND owner = BeginMacroDialogOwner();
    int answer = MessageBox(owner, text, title, flags);
    EndMacroDialogOwner();
    return answer;
}

// ---- input box

struct InputBoxState {
    // Text carries the starting text in and the typed text out. Title is only borrowed and must
    // outlive the dialog.
    char Prompt[256];
    const char* Title;
    char Text[128];
    bool Numeric;
};
static InputBoxState inputBox;

// An empty text and a lone '-' pass as well; InputBox converts both to 0.
static bool IsNumberText(const char* t) {
    if (*t == '-') t++;
    for (; *t; t++)
        if (*t < '0' || *t > '9') return false;
    return true;
}

static BOOL InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowText(dialog, inputBox.Title);
        SetDlgItemText(dialog, 3001, inputBox.Prompt);
        SetDlgItemText(dialog, 3002, inputBox.Text);
        // With the closing zero, 127 bytes just fill the 128-byte buffers.
        SendDlgItemMessage(dialog, 3002, EM_LIMITTEXT, 127, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[128];
            GetDlgItemText(dialog, 3002, text, sizeof text);
            // A text that is not a number beeps and keeps the box open, so the user can correct
            // it.
            if (inputBox.Numeric && !IsNumberText(text)) {
                MessageBeep(0);
                return TRUE;
            }
            // The text is copied only here, on an accepted OK; after a cancel the record still
            // holds the starting text.
            std::memcpy(inputBox.Text, text, sizeof text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Shows the box; true for OK with the text in inputBox.Text.
static bool MacroInputBox(const char* prompt, const char* title, const char* text, bool numeric) {
    FormatText(inputBox.Prompt, sizeof inputBox.Prompt, "%s", prompt);
    inputBox.Title = title;
    FormatText(inputBox.Text, sizeof inputBox.Text, "%s", text);
    inputBox.Numeric = numeric;
    HWND owner = BeginMacroDialogOwner();
    int r = DialogBox(EngineInstance(), "INPUTBOX", owner, InputBoxProc);
    EndMacroDialogOwner();
    return r == IDOK;
}

// The lowest 32-bit number stands for a cancel, so a macro cannot tell it from a typed
// -2147483648.
constexpr int32_t INPUTBOX_CANCEL = (int32_t)0x80000000;

// inputbox (numeric) and inputbox$.
static intptr_t InputBox(bool numeric, int16_t* type) {
    GapArgs a;
    if (!a.Read()) return FAIL_MARKER;
    // The numeric form takes prompt, title and starting number; the string form takes a cancel
    // text as a fourth argument.
    if (!a.Has(0) || a.Count > (numeric ? 3 : 4)) return Fail(19);
    const char* prompt = a.Text(0, "");
    const char* title = a.Text(1, "");
    char number[16] = "";
    const char* text = "";
    if (numeric) {
        if (a.Has(2)) {
            if (a.Types[2] != TYPE_INT) return Fail(9);
            FormatText(number, sizeof number, "%ld", (long)(int32_t)a.Values[2]);
        }
        text = number;
    } else {
        text = a.Text(2, "");
    }
    // The default cancel text is the escape character. A macro that passes that same character is
    // treated as if it had given none.
    const char* cancelText = numeric ? "" : a.Text(3, "\x1B");
    if (CalcError()) return FAIL_MARKER;
    // The cancel text is returned whole, however long.
    std::string cancel = cancelText;
    bool ok = MacroInputBox(prompt, title, text, numeric);
    // A cancel with stopinputbox on stops the macro without a message,
    // unless the macro gave a cancel text of its own.
    if (!ok && Switches().StopInputBox && (numeric || cancel == "\x1B")) {
        SetStopFlag(true);
        return Fail(42);
    }
    if (numeric) {
        if (!ok) return INPUTBOX_CANCEL;
        return (int32_t)std::strtol(inputBox.Text, nullptr, 10);
    }
    if (!ok) return StringResult(cancel.data(), (int)cancel.size(), type);
    return StringResult(inputBox.Text, (int)std::strlen(inputBox.Text), type);
}

// ---- list box

struct ListBoxState {
    // The record is read in place while the dialog fills its list, and the two texts belong to the
    // arguments of ListBox, so all three must stay valid until the box closes.
    uint8_t* Array;  // the array record
    const char* Text;
    const char* Title;
    bool FixedFont;
    int Chosen;
};
static ListBoxState listBox;

// Element i of a string array record (1 .. bound), or null.
static const uint8_t* ArrayElement(const uint8_t* rec, unsigned i) {
    // The three bytes before the elements are the kind and the bound. With a bound of 5, indexes
    // up to 5 give an element and 6 gives null.
    if (i > GetU16(rec + 1)) return nullptr;
    return rec + 3 + i * STRING_VALUE_SIZE;
}

static BOOL ListBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowText(dialog, listBox.Title);
        SetDlgItemText(dialog, 3010, listBox.Text);
        HWND list = GetDlgItem(dialog, 3011);
        if (listBox.FixedFont) SendMessage(list, WM_SETFONT, (WPARAM)GetStockObject(SYSTEM_FIXED_FONT), 0);
        for (unsigned i = 1;; i++) {
            const uint8_t* e = ArrayElement(listBox.Array, i);
            // The list ends at the first empty element, so its rows have no gaps and row n stands
            // for element n + 1.
            if (!e || ValueLength(e) == 0) break;
            char item[128];
            // Longer texts are cut to 127 bytes for display; the array itself is not changed.
            int n = ValueLength(e) < 127 ? ValueLength(e) : 127;
            std::memcpy(item, ValueText(e), (size_t)n);
            item[n] = 0;
            // Tabs and other control bytes are shown as blanks. The unsigned cast keeps bytes from
            // 0x80 up, which double-byte text uses, from counting as control bytes.
            for (int k = 0; k < n; k++)
                if ((uint8_t)item[k] < 0x20) item[k] = ' ';
            SendMessage(list, LB_ADDSTRING, 0, (LPARAM)item);
        }
        // The first row starts selected, so pressing OK at once answers 1.
        SendMessage(list, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        bool pick = id == IDOK || (id == 3011 && HIWORD(lParam) == LBN_DBLCLK);
        if (pick) {
            LRESULT sel = SendDlgItemMessage(dialog, 3011, LB_GETCURSEL, 0, 0);
            // Rows count from 0 and elements from 1, so row 0 answers 1. No selection is negative
            // and answers 0, the same as a cancel.
            listBox.Chosen = sel < 0 ? 0 : (int)sel + 1;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            listBox.Chosen = 0;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    }
    return FALSE;
}

// A string array operand at the evaluator's cursor: its record, or null
// (error 19).
uint8_t* ReadStringArrayOperand() {
    // A reference, so reading the operand moves the evaluator on by three bytes: the token and a
    // two-byte offset into the data segment.
    uint8_t*& cursor = EvalCursor();
    if (*cursor != TK_STRING_ARRAY) {
        SetCalcError(19);
        return nullptr;
    }
    uint16_t off = GetU16(cursor + 1);
    cursor += 3;
    uint8_t* rec = DataAt(off, 3);
    if (!rec) return nullptr;
    // The kind is checked, and then that the whole record lies in the data: a bound of 4 needs the
    // 3 header bytes and five elements.
    if (rec[0] != REC_STRING_ARRAY || !DataAt(off, 3u + (GetU16(rec + 1) + 1u) * STRING_VALUE_SIZE)) {
        SetCalcError(15);
        return nullptr;
    }
    return rec;
}

static intptr_t ListBox() {
    if (!ExpectChar('(')) return FAIL_MARKER;
    uint8_t* array = ReadStringArrayOperand();
    if (!array) return FAIL_MARKER;
    GapArgs a;
    uint8_t*& cursor = EvalCursor();
    // The list is read by hand because the array operand comes first and is not an ordinary
    // argument. At most three more may follow: text, title and the fixed-font switch.
    while (*cursor == ',' && a.Count < 3) {
        cursor++;
        // A comma followed directly by another comma or by ')' is an argument left out.
        if (*cursor == ',' || *cursor == ')') {
            a.Types[a.Count++] = 0;
            continue;
        }
        int16_t t;
        intptr_t v = EvalArgument(&t);
        if (CalcError()) return FAIL_MARKER;
        // The value is stored before Count goes up, so the destructor never sees a slot half
        // filled.
        a.Values[a.Count] = v;
        a.Types[a.Count++] = t;
    }
    if (!ExpectChar(')')) return FAIL_MARKER;
    const char* text = a.Text(0, "");
    const char* title = a.Text(1, "");
    if (a.Has(2) && a.Types[2] != TYPE_INT) return Fail(9);
    if (CalcError()) return FAIL_MARKER;
    const uint8_t* first = ArrayElement(array, 1);
    // With nothing to list, the answer is 0 and no box opens.
    if (!first || ValueLength(first) == 0) return 0;
    listBox = ListBoxState{array, text, title, a.Has(2) && (int32_t)a.Values[2] != 0, 0};
    HWND owner = BeginMacroDialogOwner();
    DialogBox(EngineInstance(), "LISTBOXDLG", owner, ListBoxProc);
    EndMacroDialogOwner();
    return listBox.Chosen;
}

// ---- open-file and colour dialogs

static const char kFilters[] = "ﾌｧｲﾙ(*.*)\0*.*\0c言語(*.c;*.h;*.cpp)\0*.C;*.H;*.CPP\0"
                               "ｱｾﾝﾌﾞﾗ(*.asm;*.inc)\0*.ASM;*.INC\0テキスト(*.txt;*.doc)\0*.TXT;*.DOC\0";
// 116 bytes in Shift-JIS, with the closing empty string.
constexpr int FILTERS_SIZE = sizeof kFilters;

static intptr_t GetFileName(int16_t* type) {
    GapArgs a;
    // The parentheses are optional; without them the folder, pattern and title take their
    // defaults.
    if (*EvalCursor() == '(' && !a.Read()) return FAIL_MARKER;
    if (a.Count > 3) return Fail(19);
    const char* folder = a.Text(0, "");
    const char* pattern = a.Text(1, "*.*");
    const char* title = a.Text(2, "");
    if (CalcError()) return FAIL_MARKER;
    int patternLength = (int)std::strlen(pattern);
    // The result buffer starts as the pattern: a folder or a pattern that
    // does not fit the 256-byte name is refused.
    if (patternLength >= 256 || std::strlen(folder) >= 256) return Fail(18);
    // The length is passed because the list contains zero bytes, and a plain C string would end at
    // the first one.
    std::string filters(kFilters, FILTERS_SIZE);
    int index = 1;
    // A pattern that would bring the list to 250 bytes or more gets no entry of its own. The first
    // filter is then selected, though the name field still starts with the pattern.
    if (patternLength > 0 && patternLength + FILTERS_SIZE < 250) {
        filters.pop_back();  // the closing empty string goes behind the fifth entry
        // An entry is a label and a filter, each with its closing zero. The pattern serves as
        // both, hence the two appends with a length one larger than the text.
        filters.append(pattern, (size_t)patternLength + 1);
        filters.append(pattern, (size_t)patternLength + 1);
        filters.push_back('\0');
        index = 5;
    }
    char file[256];
    FormatText(file, sizeof file, "%s", pattern);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = BeginMacroDialogOwner();
    ofn.lpstrFilter = filters.data();
    ofn.nFilterIndex = (DWORD)index;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = *folder ? folder : nullptr;
    ofn.lpstrTitle = *title ? title : nullptr;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    BOOL ok = GetOpenFileName(&ofn);
    EndMacroDialogOwner();
    // The buffer may still hold the pattern after a cancel, so it is emptied and the macro gets an
    // empty string.
    if (!ok) file[0] = 0;
    return StringResult(file, (int)std::strlen(file), type);
}

static const char* colorTitle;
static HBRUSH colorBrush;  // the window colour, made for the call

// Sets the caption, paints the dialog and its static texts in the window
// colours, and asks for no 3-D frame (CTL3D's two queries answer 0).
static UINT ChooseColorHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG && colorTitle && *colorTitle) SetWindowText(dialog, colorTitle);
    if (message == WM_CTLCOLOR) {
        int kind = HIWORD(lParam);
        // Answering 0 leaves the buttons, edit fields and other controls to their usual colours.
        if (kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC) return 0;
        // Made at the first request and used for the rest of the dialog. GetColor deletes it after
        // the dialog has closed, since the dialog still paints with it until then.
        if (!colorBrush) colorBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        SetTextColor((HDC)wParam, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor((HDC)wParam, GetSysColor(COLOR_WINDOW));
        return (UINT)(uintptr_t)colorBrush;
    }
    return 0;
}

static intptr_t GetColor() {
    // The title may be left out, and its slot then holds FAIL_MARKER.
    static const int types[] = {TYPE_INT, 11, 0};
    intptr_t v[2];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* title = v[1] == FAIL_MARKER ? nullptr : (MacroString*)v[1];
    FlushInputBeforeBox();
    // The custom colours start black in each call, and what the user mixes there is not kept.
    COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = BeginMacroDialogOwner();
    cc.rgbResult = (COLORREF)v[0];
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT | CC_ENABLEHOOK;
    cc.lpfnHook = ChooseColorHookProc;
    colorTitle = title ? title->Text : nullptr;
    BOOL ok = ChooseColor(&cc);
    colorTitle = nullptr;
    if (colorBrush) DeleteObject(colorBrush);
    // Cleared so that the next call makes a new brush from the window colour of that time.
    colorBrush = 0;
    EndMacroDialogOwner();
    if (title) ReleaseString(title);
    // A colour has its top byte clear, so -1 cannot be mistaken for one.
    return ok ? (int32_t)cc.rgbResult : -1;
}

// ---- shell

static HWND waitBox;
// The value 0 means no task is known yet, and the box then ignores end-of-task messages.
static HTASK awaitedTask;

static BOOL TaskExitNotify(WORD id, DWORD) {
    // The notification runs in the task that is ending, so the current task is the one to report.
    // The message is posted, not sent, so the box handles it later in its own loop.
    if (id == NFY_EXITTASK && waitBox && IsWindow(waitBox)) PostMessage(waitBox, WM_USER, GetCurrentTask(), 0);
    return FALSE;  // every other listener hears of it too
}

static HTASK FindTaskOfInstance(HINSTANCE instance) {
    TASKENTRY e{};
    // The structure's size must be set before TaskFirst will fill it.
    e.dwSize = sizeof e;
    for (BOOL more = TaskFirst(&e); more; more = TaskNext(&e))
        if (e.hInst == instance) return e.hTask;
    return 0;
}

// The frame is enabled before the box goes, because destroying the active window while its owner
// is disabled would let another program come to the front. Clearing waitBox ends the loop in
// Shell.
static void EndWait(HWND box) {
    HWND frame = MacroOwnerWindow();
    if (frame && IsWindow(frame)) EnableWindow(frame, TRUE);
    DestroyWindow(box);
    waitBox = 0;
}

static BOOL WinExecBoxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    // OK gives up the wait only; the started program keeps running.
    if ((message == WM_COMMAND && LOWORD(wParam) == IDOK) ||
        (message == WM_USER && awaitedTask && (HTASK)wParam == awaitedTask)) {
        EndWait(dialog);
        return TRUE;
    }
    return FALSE;
}

static intptr_t Shell() {
    static const int types[] = {TYPE_STRING, 10, 0};
    intptr_t v[2];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* line = (MacroString*)v[0];
    // A negative value asks to wait and is negated for the show command: -1 starts the program
    // with 1 and waits, while 1 starts it and returns at once. Without the argument the program
    // starts with 2 and there is no wait.
    int32_t show = v[1] == FAIL_MARKER ? 2 : (int32_t)v[1];
    HWND box = 0;
    if (show < 0) {
        box = CreateDialog(EngineInstance(), "WINEXECBOX", BoxOwnerWindow(), WinExecBoxDlgProc);
        if (box) {
            waitBox = box;
            awaitedTask = 0;
            ShowWindow(box, SW_SHOW);
            // Registered before the program starts, so the end of a very short one is also
            // reported.
            NotifyRegister(GetCurrentTask(), TaskExitNotify, NF_NORMAL);
            HWND frame = MacroOwnerWindow();
            if (frame && IsWindow(frame)) EnableWindow(frame, FALSE);
        }
    }
    UINT result = WinExec(line->Text, (UINT)(show < 0 ? -show : show));
    ReleaseString(line);
    // Results below 32 are error codes of WinExec. Nothing was started, so the box and the
    // notification are removed at once, and the macro gets the code.
    if (box && result < 32) {
        EndWait(box);
        NotifyUnRegister(GetCurrentTask());
    } else if (box) {
        // If no task is found for the instance this stays 0, and the wait lasts until the user
        // presses OK.
        awaitedTask = FindTaskOfInstance((HINSTANCE)result);
        MSG msg;
        // Messages for all windows are taken, so the editor goes on painting while it waits. The
        // loop ends when EndWait clears waitBox, when the box is gone or when a quit message
        // arrives.
        while (waitBox == box && IsWindow(box) && GetMessage(&msg, 0, 0, 0)) {
            if (!IsDialogMessage(box, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (waitBox == box && IsWindow(box)) EndWait(box);  // no message will come
        awaitedTask = 0;
        NotifyUnRegister(GetCurrentTask());
    }
    return (int32_t)result;
}

// ---- window activation

// Another program's window that a macro activated: sendkey types into it
// through the display until the macro activates one of the editor's.
static uint32_t foreignActive;

uint32_t ActiveForeignWindow() { return foreignActive; }
void ForgetForeignWindow() { foreignActive = 0; }

// Answers the window's id, or 0 if the activation failed, and then the remembered window stays as
// it was.
static int32_t ActivateForeign(const plat::ForeignWindow& w) {
    if (!plat::ActivateForeignWindow(w.id)) return 0;
    foreignActive = w.id;
    return (int32_t)w.id;
}

static intptr_t AppActivate() {
    static const int types[] = {TYPE_STRING, 11, 0};
    intptr_t v[2];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* title = (MacroString*)v[0];
    MacroString* cls = v[1] == FAIL_MARKER ? nullptr : (MacroString*)v[1];
    // An empty class or title is passed as null, which FindWindow takes as matching anything.
    HWND found = FindWindow(cls && Length(cls) ? cls->Text : nullptr, Length(title) ? title->Text : nullptr);
    int32_t result = (int32_t)found;
    if (found) {
        SetActiveWindow(found);
        foreignActive = 0;
    } else if ((!cls || !Length(cls)) && Length(title)) {
        // Other programs have no class the editor knows: found by title.
        for (const plat::ForeignWindow& w : plat::ForeignWindows()) {
            // The whole title must match, case included. The search ends at the first match, even
            // if activating that window fails.
            if (w.title == title->Text) {
                result = ActivateForeign(w);
                break;
            }
        }
    }
    ReleaseString(title);
    if (cls) ReleaseString(cls);
    return result;
}

// Only ASCII letters are folded. A text shorter than the prefix fails at its closing zero, and an
// empty prefix matches any text.
static bool StartsFolded(const char* text, const char* prefix) {
    for (; *prefix; text++, prefix++) {
        char a = *text, b = *prefix;
        if (a >= 'a' && a <= 'z') a = (char)(a - 32);
        if (b >= 'a' && b <= 'z') b = (char)(b - 32);
        if (a != b) return false;
    }
    return true;
}

static intptr_t AppActivate2() {
    static const int types[] = {TYPE_STRING, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* prefix = (MacroString*)v[0];
    HWND found = 0;
    // Walks the top-level windows from the front and takes the first whose caption begins with the
    // prefix. Visibility is not tested, so a hidden window can be chosen too.
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && !found; w = GetWindow(w, GW_HWNDNEXT)) {
        char caption[256];
        GetWindowText(w, caption, sizeof caption);
        if (StartsFolded(caption, prefix->Text)) found = w;
    }
    int32_t result = (int32_t)found;
    if (found) {
        SetActiveWindow(found);
        foreignActive = 0;
    } else {
        // Windows of other programs are tried only when none matched above, and ActivateForeign
        // then records the one activated for sendkey.
        for (const plat::ForeignWindow& w : plat::ForeignWindows()) {
            if (StartsFolded(w.title.c_str(), prefix->Text)) {
                result = ActivateForeign(w);
                break;
            }
        }
    }
    ReleaseString(prefix);
    return result;
}

intptr_t CallServiceFunction(uint8_t code, int16_t* type) {
    switch (code) {
    case 0x91: return InputBox(true, type);
    case 0x9E: return InputBox(false, type);
    case 0x95: return MsgBox();
    case 0x9C: return Shell();
    case 0xA3: return AppActivate();
    case 0xB6: return AppActivate2();
    case 0xA8: return ListBox();
    case 0xB5: return GetFileName(type);
    case 0xDA: return GetColor();
    }
    return Fail(15);
}
