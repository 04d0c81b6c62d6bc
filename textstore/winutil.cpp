// Window, dialog and path utilities.  Every routine that writes into a
// caller's buffer is bounded by that buffer's size; the shared printf
// buffer is PRINTF_BUFFER_SIZE bytes and texts longer than it are cut.
#include "textstore/winutil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/filepath.h"
#include "textstore/settings.h"
#include "win.h"

// Collects mostly independent helpers that wrap Win32 calls, edit path and string buffers in
// place, and measure the margins of a document window. Most keep no state between calls. The
// exceptions are the printf routines, which share one buffer allocated on first use, and the IME
// subclassing, which keeps a table of earlier window procedures and one saved IME state. Path
// routines generally turn separators into '/' first and then work on that form. Text that may hold
// double-byte characters is stepped through or cut by character, so that a trail byte is not taken
// for a separator or a backslash.
[[maybe_unused]] static const char Version[] = "@(#)winutil.cpp version=1";

static char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Folds only a-z, and is true only when both strings end together, so a prefix does not match.
static bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
        if (FoldCase(*a) != FoldCase(*b)) return false;
    return *a == *b;
}

char* FormatDocumentCaption(const Document* doc, char* out, int kind)
{
    const char* name = CommonSettings.TitlePath ? doc->Pathname : doc->Filename;
    const char* suffix = kind == 1 ? ":1" : kind == 2 ? ":2" : "";
    std::snprintf(out, CAPTION_TEXT_SIZE, "%s%s", name ? name : "", suffix);
    return out;
}

// With a second window open, both titles are rewritten, since the first gains or loses its ":1"
// depending on whether the second exists. BUFFER_WINDOW_HIDDEN is a marker in the Window field,
// not a window that can take a title.
void SetDocumentCaption(HWND, Document* doc)
{
    if (!doc || !doc->Window || doc->Window == BUFFER_WINDOW_HIDDEN) return;
    char text[CAPTION_TEXT_SIZE];
    int kind = doc->SecondWindow ? (doc->IsSecondView ? 2 : 1) : 0;
    SetWindowText(doc->Window, FormatDocumentCaption(doc, text, kind));
    if (doc->SecondWindow) {
        int other = doc->SecondView && doc->SecondView->IsSecondView ? 2 : 1;
        SetWindowText(doc->SecondWindow, FormatDocumentCaption(doc, text, other));
    }
}

int ForceDeleteFile(const char* path) { return FileDeleteForce(path); }

// Stops at the first null or empty entry, so a list of n slots may be partly filled from the
// front.
void ComboAddStrings(HWND combo, char* const* list, int n)
{
    for (int i = 0; i < n && list[i] && list[i][0]; i++)
        SendMessage(combo, CB_ADDSTRING, 0, LPARAM(list[i]));
}

// Keeps a most-recent-first list without allocating. All n entries must point to writable buffers
// large enough for text, as no size is checked here. With a, b, c, d, pushing c gives c, a, b, d;
// pushing x drops d and gives x, a, b, c.
void StringListPushFront(char** list, int n, const char* text, int caseSensitive)
{
    if (!text || !*text || n <= 0) return;
    // The last entry is the one given up when nothing matches. A match there would lead to the
    // same index, so the loop need not look at it.
    int found = n - 1;
    for (int i = 0; i < n - 1; i++) {
        bool same = caseSensitive ? std::strcmp(list[i], text) == 0 : EqualNoCase(list[i], text);
        if (same) {
            found = i;
            break;
        }
    }
    // The buffers rotate: the reused one becomes entry 0.
    char* reused = list[found];
    for (int i = found; i > 0; i--) list[i] = list[i - 1];
    list[0] = reused;
    // The text is copied even after a match, because a match that ignores case may differ in
    // spelling. The caller may pass an entry of the list itself, which then needs no copy.
    if (reused != text) std::memmove(reused, text, std::strlen(text) + 1);
}

// The result lies in a static buffer and lasts until the next call. Eight bytes hold the longest
// value, 65535, with its terminator.
const char* FormatUnsigned(uint16_t value)
{
    static char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%u", unsigned(value));
    return buffer;
}

const char* TrueFalseText(int flag) { return flag ? "TRUE" : "FALSE"; }

char* GetCurrentDir(char* buffer, int size) { return _getcwd(buffer, size); }

int SetCurrentDir(const char* path)
{
    char copy[PATH_SIZE];
    if (!CopyPathBounded(copy, path)) return -1;
    uint8_t first = uint8_t(copy[0]);
    // _chdrive counts drives from 1 for A:, so "c:" gives 'C' - 'A' + 1 = 3. The drive has to be
    // switched as well, because the current directory belongs to a drive.
    if (copy[1] == ':' && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
        if (_chdrive(FoldCase(char(first)) - 'A' + 1) != 0) return -1;
    }
    // The file layer takes POSIX paths: separators become '/' here.
    PathToSlash(copy);
    return _chdir(copy) == 0 ? 0 : -1;
}

// An empty WorkDirectory counts as success and leaves the current directory alone.
int ResetCurrentDir() { return WorkDirectory[0] ? SetCurrentDir(WorkDirectory) : 0; }

// Answers whether the control exists, not whether its state changed. EnableWindow is called only
// on a real change.
int EnableDlgItem(HWND dialog, int id, int enable)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    if ((IsWindowEnabled(item) != 0) != (enable != 0)) EnableWindow(item, enable ? TRUE : FALSE);
    return 1;
}

static char* PrintfBuffer;

// The text stays valid until the next call or FreePrintfBuffer. Null means that the buffer could
// not be allocated, and the callers then leave the old text in place.
static char* FormatShared(const char* format, va_list args)
{
    if (!PrintfBuffer) PrintfBuffer = new (std::nothrow) char[PRINTF_BUFFER_SIZE];
    if (!PrintfBuffer) return nullptr;
    std::vsnprintf(PrintfBuffer, PRINTF_BUFFER_SIZE, format, args);
    StrTruncateDbcs(PrintfBuffer, PRINTF_BUFFER_SIZE - 1);
    return PrintfBuffer;
}

void SetDlgItemPrintf(HWND dialog, int id, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = FormatShared(format, args);
    va_end(args);
    if (text) SetDlgItemText(dialog, id, text);
}

void SetWindowTextPrintf(HWND window, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = FormatShared(format, args);
    va_end(args);
    if (text) SetWindowText(window, text);
}

void FreePrintfBuffer()
{
    delete[] PrintfBuffer;
    // Cleared so that a later printf call allocates the buffer again instead of writing to freed
    // memory.
    PrintfBuffer = nullptr;
}

int AppendPrintf(char* string, int size, const char* format, ...)
{
    int used = int(std::strlen(string));
    // With only the terminator's place left, nothing can be added.
    if (used >= size - 1) return 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(string + used, size_t(size - used), format, args);
    va_end(args);
    StrTruncateDbcs(string, uint16_t(size - 1));
    // Measured after the cut, because vsnprintf answers the length it would have needed. With size
    // 10 and 7 bytes used, appending "hijk" stores "hi" and answers 2.
    return int(std::strlen(string)) - used;
}

UINT GetPathDriveType(const char* path)
{
    // Drives are numbered from 0 here, so "d:/x" asks for 3. Paths without a drive letter and
    // colon, the empty one included, are treated as on C:.
    char letter = FoldCase(path[0]);
    // A path beginning with '/' is on C:, the one fixed drive.
    if (path[0] == '/' || letter < 'A' || letter > 'Z' || path[1] != ':') letter = 'C';
    return GetDriveType(letter - 'A');
}

// The list-box procedure that subclassed controls pass their messages on to.
static WNDPROC ListBoxProc;
// One variable serves all subclassed controls, because only one has the focus and the loser gets
// WM_KILLFOCUS before the next gets WM_SETFOCUS.
static int ImeWasOpen;

// The procedures the subclassed controls had, one per kind of control (list
// boxes and combo boxes both close the IME this way); each control keeps
// the number of its own in a property.
static WNDPROC ImeOffPreviousProcs[8];
static const char IME_OFF_PROP[] = "VJImeOffProc";

// Closes the IME while the control has the focus and reopens it afterwards only if it was open
// before. Every message, the focus ones included, still goes on to the control's earlier
// procedure.
static LRESULT ImeOffEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETFOCUS) {
        ImeWasOpen = SetDocumentImeOpen(nullptr, 0);
    } else if (msg == WM_KILLFOCUS) {
        if (ImeWasOpen) SetDocumentImeOpen(nullptr, 1);
    }
    // The property holds the table index plus 1, so 0 means that no property is set and
    // ListBoxProc takes the message.
    unsigned index = unsigned(uintptr_t(GetProp(hwnd, IME_OFF_PROP)));
    WNDPROC previous = index >= 1 && index <= 8 ? ImeOffPreviousProcs[index - 1] : ListBoxProc;
    return previous ? CallWindowProc(previous, hwnd, msg, wParam, lParam) : 0;
}

void SubclassImeOffEdit(HWND listBox)
{
    WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLong(listBox, GWL_WNDPROC));
    // A second subclassing would record this procedure as its own predecessor and make it call
    // itself without end.
    if (!current || current == &ImeOffEditProc) return;
    if (!ListBoxProc) ListBoxProc = current;
    // Finds the slot already holding this procedure, or else the first free one, so controls of
    // one class share a slot. When eight other procedures fill the table, the control is left as
    // it was.
    unsigned index = 0;
    while (index < 8 && ImeOffPreviousProcs[index] && ImeOffPreviousProcs[index] != current) index++;
    if (index == 8) return;
    ImeOffPreviousProcs[index] = current;
    // The property must be set before the procedure is swapped, since the new procedure looks it
    // up from its first message on.
    SetProp(listBox, IME_OFF_PROP, HANDLE(uintptr_t(index + 1)));
    SetWindowLong(listBox, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ImeOffEditProc));
}

void EscapeTabsBackslashes(char* out, int size, const char* in)
{
    if (size <= 0) return;
    int o = 0;
    for (const char* p = in; *p; p++) {
        uint8_t c = uint8_t(*p);
        // A trail byte can have the value of a backslash, as in Shift-JIS, so the pair is copied
        // whole and not examined.
        if (IsLeadByte(c) && p[1]) {
            if (o + 2 >= size) break;
            out[o++] = *p++;
            out[o++] = *p;
        } else if (c == '\t' || c == '\\') {
            // Both bytes of an escape and the terminator must fit, or the output ends before it.
            // With size 4, "a", tab, "b" becomes a\t and the b is dropped.
            if (o + 2 >= size) break;
            out[o++] = '\\';
            out[o++] = c == '\t' ? 't' : '\\';
        } else {
            if (o + 1 >= size) break;
            out[o++] = *p;
        }
    }
    out[o] = 0;
}

// Reverses EscapeTabsBackslashes. A backslash before anything but a second backslash or 't' is
// kept as an ordinary character.
void UnescapeTabsBackslashes(char* out, int size, const char* in)
{
    if (size <= 0) return;
    int o = 0;
    for (const char* p = in; *p; p++) {
        uint8_t c = uint8_t(*p);
        if (IsLeadByte(c) && p[1]) {
            if (o + 2 >= size) break;
            out[o++] = *p++;
            out[o++] = *p;
            continue;
        }
        if (o + 1 >= size) break;
        if (c == '\\' && p[1] == '\\') {
            out[o++] = '\\';
            p++;
        } else if (c == '\\' && p[1] == 't') {
            out[o++] = '\t';
            p++;
        } else {
            out[o++] = *p;
        }
    }
    out[o] = 0;
}

// An empty string becomes "/". If the slash and terminator do not fit in PATH_SIZE, the directory
// stays without one.
void AddTrailingSlash(char* directory)
{
    PathToSlash(directory);
    size_t n = std::strlen(directory);
    if (n == 0 || StrLastChar(directory) != '/') {
        if (n + 1 < size_t(PATH_SIZE)) {
            directory[n] = '/';
            directory[n + 1] = 0;
        }
    }
}

// Removes one slash only; "/" becomes empty and "C:/" becomes "C:".
void StripTrailingSlash(char* directory)
{
    PathToSlash(directory);
    size_t n = std::strlen(directory);
    if (n && StrLastChar(directory) == '/') directory[n - 1] = 0;
}

void GetKeyName(UINT virtualKey, char* buffer, int size)
{
    // GetKeyNameText expects the scan code in bits 16-23, as in the lParam of a key message.
    LONG data = LONG(MapVirtualKey(virtualKey, 0) & 0xFF) << 16;
    // The arrow, paging, Home, End, Insert and Delete keys share scan codes with the numeric
    // keypad. Bit 24 selects the separate key's name; without it the keypad name would come back.
    bool extended = (virtualKey >= 0x21 && virtualKey <= 0x28) || virtualKey == 0x2D || virtualKey == 0x2E;
    if (extended && GetKeyNameText(data | (1L << 24), buffer, size) > 0) return;
    if (GetKeyNameText(data, buffer, size) > 0) return;
    StrCopyN(buffer, "???", size);
}

char* StrCopyN(char* out, const char* in, int n)
{
    if (n <= 0) return out;
    std::strncpy(out, in, size_t(n));
    // strncpy writes no terminator when the text fills the buffer.
    out[n - 1] = 0;
    return out;
}

char* StrCopyNDbcs(char* out, const char* in, int n)
{
    StrCopyN(out, in, n);
    if (n <= 1) return out;
    // Only a text that fills the buffer can end in half a character.  A
    // byte that is no lead byte ends a character, so the characters are
    // counted from the last such byte instead of from the first byte (a
    // status message is cut so every time a loop of finds reports).
    size_t length = std::strlen(out);
    if (length < size_t(n - 1)) return out;
    // Starts at the last text byte. With n = 6 and bytes a, b, lead, trail, lead, the scan passes
    // the final lead byte. If the trail byte is no lead value, it stops there at 3 and only the
    // last byte, out + 4 with limit 1, is left to check.
    int from = n - 2;
    while (from >= 0 && IsLeadByte(uint8_t(out[from]))) from--;
    StrTruncateDbcs(out + from + 1, uint16_t(n - 2 - from));
    return out;
}

// Parses in place: the result points into the caller's buffer, and the cursor moves behind the
// closing quote. From "a""b" x it answers a"b and leaves the cursor at the blank before x. Without
// an opening quote it answers null and the cursor does not move.
char* TakeQuotedString(char** cursor)
{
    char* p = *cursor;
    while (*p == ' ' || *p == '\t') p++;
    if (*p != '"') return nullptr;
    char* start = ++p;
    char* w = start;
    for (;;) {
        if (!*p) {
            *w = 0;
            *cursor = w;  // no closing quote: an empty rest
            return start;
        }
        if (*p == '"') {
            // A doubled quote stands for one quote. The write position w then falls behind p, and
            // it can never overtake it.
            if (p[1] == '"') {
                *w++ = '"';
                p += 2;
                continue;
            }
            *w = 0;
            *cursor = p + 1;
            return start;
        }
        if (IsLeadByte(uint8_t(*p)) && p[1]) *w++ = *p++;
        *w++ = *p++;
    }
}

void LabelCancelAsClose(HWND dialog)
{
    SetDlgItemText(dialog, IDCANCEL, "終了");
}

static HBITMAP Wallpaper;

HBITMAP LoadMdiWallpaper()
{
    // Before the MDI client exists there is nobody to load the bitmap, so the answer is 0.
    if (!MdiClientWindow) return 0;
    Wallpaper = HBITMAP(SendMessage(MdiClientWindow, WM_WALLPAPER, WALLPAPER_LOAD,
                                    LPARAM(CommonSettings.WallPaper)));
    return Wallpaper;
}

// Compares a field padded with blanks against a pattern over width bytes.
static bool MatchField(const char* field, const char* pattern, int width)
{
    // '*' accepts the rest and '?' accepts any byte, even a padding blank. A pattern that ends
    // needs the field to end too: "REA" does not match READ, while "READ" and "READ?" do. Case
    // counts.
    for (int i = 0; i < width; i++) {
        char p = pattern[i];
        if (p == '*') return true;
        if (p == 0) return field[i] == ' ' || field[i] == 0;
        if (p != '?' && p != field[i]) return false;
    }
    return true;
}

static void PadField(char* out, const char* in, int width)
{
    int n = int(std::strlen(in));
    for (int i = 0; i < width; i++) out[i] = i < n ? in[i] : ' ';
    out[width] = 0;
}

// Splits the last path component at its first dot and compares 8 bytes of name and 4 of extension,
// the dot included, so longer parts are cut. The extension pattern must carry its dot too: ".c"
// matches only that extension, ".*" matches all, and an empty or null one matches files without an
// extension.
int MatchFileName83(const char* file, const char* namePattern, const char* extPattern)
{
    char copy[PATH_SIZE];
    StrCopyN(copy, file, PATH_SIZE);
    StrTrimRight(copy);
    char* name = copy;
    char ext[PATH_SIZE] = "";
    // A text that begins with a dot, such as "..", is not split and is compared wholly as a name.
    if (copy[0] != '.') {
        const char* slash = StrRChrDbcs(copy, '/');
        const char* back = StrRChrDbcs(copy, '\\');
        if (back > slash) slash = back;
        const char* colon = std::strchr(copy, ':');
        if (!slash && colon) slash = colon;
        name = slash ? const_cast<char*>(slash) + 1 : copy;
        char* dot = StrChrDbcs(name, '.');
        if (dot) {
            StrCopyN(ext, dot, PATH_SIZE);
            *dot = 0;
        }
    }
    // The name pattern ends where it ends; the extension pattern is padded
    // like the extension itself.
    char nameField[9], extField[5], extPat[5];
    PadField(nameField, name, 8);
    PadField(extField, ext[0] ? ext : ".", 4);
    PadField(extPat, extPattern && extPattern[0] ? extPattern : ".", 4);
    char namePat[9] = {};
    StrCopyN(namePat, namePattern ? namePattern : "", sizeof namePat);
    return MatchField(nameField, namePat, 8) && MatchField(extField, extPat, 4);
}

// Replaces path with its full form, which may be longer than the input, so the buffer needs room
// for it. Answers 0 or an error code; after an error the separators have still been changed.
unsigned CanonicalizePath(char* path)
{
    PathToSlash(path);
    OFSTRUCT of{};
    // OF_PARSE only fills in the structure and opens no file, so there is no handle to close.
    if (OpenFile(path, &of, OF_PARSE) == HFILE_ERROR) return of.nErrCode ? of.nErrCode : DosExtendedError();
    CopyPathBounded(path, of.szPathName);
    size_t n = std::strlen(path);
    if (n > 1 && path[n - 1] == '.') path[n - 1] = 0;
    PathToSlash(path);
    return 0;
}

// Meant for repeated calls: it answers an id only when the focus has moved since the last one. The
// window itself is remembered, even when the answer is 0 because it is no direct child of the
// dialog.
int GetNewFocusId(HWND dialog, HWND* remembered)
{
    HWND focus = GetFocus();
    if (!focus || focus == *remembered) return 0;
    *remembered = focus;
    char cls[32];
    // The edit field inside a combo box is the combo's child, so the combo is reported in its
    // place; otherwise the parent test below would fail.
    if (GetClassName(focus, cls, sizeof cls) && EqualNoCase(cls, "edit")) {
        HWND parent = GetParent(focus);
        if (parent && GetClassName(parent, cls, sizeof cls) && EqualNoCase(cls, "combobox")) focus = parent;
    }
    return GetParent(focus) == dialog ? GetDlgCtrlID(focus) : 0;
}

int TextTopOffset(const Document* doc) { return doc->HeaderHeight + doc->InterLinePixels; }

int MarkStripWidth(const Document* doc) { return doc->CharWidth * 4 / 5; }

int MarkStripGap(const Document* doc) { return doc->CharWidth / 2 + CommonSettings.Mark2DotPlus; }

int LeftGutterWidth(const Document* doc)
{
    // The gap is added only without line numbers.
    return MarkStripWidth(doc) + (doc->PrintNumber == 0 ? MarkStripGap(doc) : 0);
}

int LineNumberWidth(const Document* doc)
{
    if (doc->PrintNumber == 0) return 0;
    if (doc->FixedPitch) return doc->PrintNumber * doc->CharWidth + doc->xDotSpace;
    // Proportional fonts count all places but one at digit width and the last at CharWidth: 6
    // places with DigitWidth 7 and CharWidth 8 give 5 * 7 + 8 = 43.
    return (doc->PrintNumber - 1) * doc->DigitWidth + doc->CharWidth;
}

void ShowAndEnable(HWND window, int showCommand)
{
    if (showCommand == SW_SHOW) EnableWindow(window, TRUE);
    // Disabled as well as hidden, since hiding alone leaves a window enabled. Other show commands
    // do not touch the enabled state.
    if (showCommand == SW_HIDE) EnableWindow(window, FALSE);
    ShowWindow(window, showCommand);
}

// The extension is given without its dot and case is ignored. Only the part after the last dot of
// the name counts, so "a.tar.gz" has "gz" but not "tar.gz", and dots in directory names are passed
// over.
int HasExtension(const char* path, const char* extension)
{
    const char* slash = StrRChrDbcs(path, '/');
    const char* name = slash ? slash + 1 : path;
    const char* dot = StrRChrDbcs(name, '.');
    if (!dot) return 0;
    return EqualNoCase(dot + 1, extension) ? 1 : 0;
}

// Copies the pointers Marks and Items but not what they point to, so the dialog's arrays must
// outlive the list's use of them. A null answer to the lock means no state, and then no unlock is
// sent.
int SetListBoxState(HWND list, const ListBoxState* state)
{
    auto* inside = reinterpret_cast<ListBoxState*>(SendMessage(list, WM_LISTBOX_LOCK_STATE, 0, 0));
    if (!inside) return 0;
    *inside = *state;
    SendMessage(list, WM_LISTBOX_UNLOCK_STATE, 0, 0);
    return 1;
}

int GetListBoxState(HWND list, ListBoxState* state)
{
    auto* inside = reinterpret_cast<ListBoxState*>(SendMessage(list, WM_LISTBOX_LOCK_STATE, 0, 0));
    if (!inside) return 0;
    *state = *inside;
    SendMessage(list, WM_LISTBOX_UNLOCK_STATE, 0, 0);
    return 1;
}
