// Dictionary look-up through the dictionary library "VJDIC16.DLL": the
// hover look-up of the word under the resting mouse pointer, the look-up
// at the caret, the look-up dialog, the text look-up of word completion,
// index files and the library's version.  The library owns the
// dictionaries and its pop-up window; this module decides which word is
// looked up, when and with which options.
#include "search/dictionary.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "display/colors.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "editing/words.h"
#include "plat/vjdic.h"
#include "search/dictionary.rh"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"
#include "common/wstr.h"

// Takes a word from the pointer, the caret, a dialog or a caller and has DicStart look it up, with
// options that FillRequest gathers from the settings and the document. LoadDictionaryLibrary must
// have run first; the look-ups test DictionaryPopupWindow for that. Hovering runs on a timer:
// ArmDictionaryHover sets a countdown, and DictionaryHoverTick looks up once it has run out. The
// caret look-up notes its word and the pointer position in the same variables, so the tick does
// not start a new look-up while the pointer rests.
[[maybe_unused]] static const char Version[] = "@(#)dictionary.cpp version=1";

inline constexpr int WORD_SIZE = 128;
inline constexpr uint16_t RESULT_SIZE = 0xFC00;
inline constexpr uint16_t DIALOG_RESULT_SIZE = 0x7C00;
inline constexpr int POINT_SLACK = 4;
// Both strings hold the same eight characters. The first try counts them as parts of a word;
// RETRY_CHARS tells whether a second try without them can give another word, so the two must be
// changed together.
static const char EXTRA_WORD_CHARS[] = "_'@.-/~:";
static const char RETRY_CHARS[] = "-'.:/@_~";

static HINSTANCE DictionaryModule;
static INITDICTIONARYPROC InitDictionary;
static ENDDICTIONARYPROC EndDictionary;
static DICSTARTPROC DicStart;
static DICVERSIONPROC DicVersion;
static DICMAKEINDEXPROC DicMakeIndex;
static HWND DictionaryPopupWindow;
// PopupWord is emptied by HideDictionaryPopup, while LastLookupWord survives that and fills the
// dialog's field when it opens.
static char* PopupWord;
static char* LastLookupWord;
static char* RetryWord;
static char* PopupResultBuffer;
static int16_t HoverCountdown;
// Holds screen coordinates, whereas LastLookupPoint is converted to client coordinates of the
// active document window; the two must not be compared.
static POINT HoverArmPoint;
static POINT LastLookupPoint;
static int16_t DictionaryFuzzy;

int IsDictionaryAvailable() { return DictionaryPopupWindow != 0; }

static void FreeWords()
{
    for (char** p : {&PopupWord, &LastLookupWord, &RetryWord, &PopupResultBuffer}) {
        FreeZeroed(*p);
        *p = nullptr;
    }
}

template <typename T>
static void Entry(HINSTANCE module, const char* name, T* slot)
{
    *slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int LoadDictionaryLibrary()
{
    HINSTANCE module = LoadLibrary("VJDIC16.DLL");
    // Values up to 32 are error codes of the 16-bit LoadLibrary, not handles.
    if (module <= 32) return 0;
    Entry(module, "INITDICTIONARY", &InitDictionary);
    Entry(module, "ENDDICTIONARY", &EndDictionary);
    Entry(module, "DICSTART", &DicStart);
    Entry(module, "DICVERSION", &DicVersion);
    Entry(module, "DICMAKEINDEX", &DicMakeIndex);
    char version[256] = "";
    // The five entries are tested before DicVersion is called through its pointer.
    if (!InitDictionary || !EndDictionary || !DicStart || !DicVersion || !DicMakeIndex ||
        DicVersion(version) < DICTIONARY_VERSION) {
        FreeLibrary(module);
        return 0;
    }
    PopupWord = static_cast<char*>(AllocZeroed(WORD_SIZE));
    LastLookupWord = static_cast<char*>(AllocZeroed(WORD_SIZE));
    RetryWord = static_cast<char*>(AllocZeroed(WORD_SIZE));
    if (!PopupWord || !LastLookupWord || !RetryWord) {
        FreeWords();
        FreeLibrary(module);
        return 0;
    }
    DictionaryModule = module;
    // When this gives 0 the look-ups stay off, yet GetDictionaryVersion still answers, as it tests
    // the module instead.
    DictionaryPopupWindow = InitDictionary();
    DebugPrintf("hwnd=%x ", unsigned(DictionaryPopupWindow));
    return 1;
}

int UnloadDictionaryLibrary()
{
    FreeWords();
    if (DictionaryModule > 32) {
        // Must come before FreeLibrary, since its code lies in the library.
        EndDictionary();
        FreeLibrary(DictionaryModule);
    }
    DictionaryModule = 0;
    DictionaryPopupWindow = 0;
    HoverCountdown = 0;
    return 1;
}

int16_t GetDictionaryVersion(char* text)
{
    text[0] = 0;
    // Unloading leaves the entry pointers as they are, so the module has to be tested before
    // DicVersion is used.
    if (DictionaryModule <= 32 || !DicVersion) return 0;
    return DicVersion(text);
}

int16_t MakeDictionaryIndex(const char* source, int16_t format)
{
    if (!IsDictionaryAvailable() || !source) return 0;
    std::string path = source;
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot counts only after the last separator: C:\A.B\WORDS has no extension and gives
    // C:\A.B\WORDS.VJI, while WORDS.TXT gives WORDS.VJI.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    // A source that already ends in .VJI is refused, because the index would get the source's own
    // name.
    if (hasExtension && strcasecmp(path.c_str() + dot, ".VJI") == 0) return 0;
    const std::string index = (hasExtension ? path.substr(0, dot) : path) + ".VJI";
    return DicMakeIndex(FrameWindow ? GetLastActivePopup(FrameWindow) : 0, source, index.c_str(), format);
}

// ---------------------------------------------------------------------------
// Look-ups

enum class Lookup { Popup, Text, Dialog };

// Starts from a cleared request, so whatever a case below does not set stays zero. The file names
// are borrowed from the settings, not copied.
static void FillRequest(DictionaryRequest* r, Lookup kind, const Document* doc, int dictionary, bool invertIdiom)
{
    *r = DictionaryRequest{};
    r->Owner = FrameWindow;
    char* const files[] = {CommonSettings.DicFile1, CommonSettings.DicFile2, CommonSettings.DicFile3,
                           CommonSettings.DicFile4, CommonSettings.DicFile5};
    const uint8_t english[] = {CommonSettings.DicEng1, CommonSettings.DicEng2, CommonSettings.DicEng3,
                               CommonSettings.DicEng4, CommonSettings.DicEng5};
    for (int i = 0; i < DICTIONARY_COUNT; i++) {
        r->FileNames[i] = files[i];
        r->EnglishForms[i] = english[i];
        // A text look-up uses just the dictionary asked for. The other kinds follow the document's
        // flags, read as a run of fields from UseDic1 on, which must therefore stay adjacent and
        // in order; without a document every dictionary is on.
        if (kind == Lookup::Text) r->UseFlags[i] = i == dictionary;
        else r->UseFlags[i] = doc ? (&doc->UseDic1)[i] != 0 : 1;
    }
    COLORREF text = 0, back = 0;
    GetDictionaryColors(&text, &back);
    r->TextColor = text;
    r->BackColor = back;
    const int16_t idiom = CommonSettings.DicIdiom1 ? 1 : 0;
    switch (kind) {
    case Lookup::Popup:
        r->Idiom = invertIdiom ? !idiom : idiom;
        r->Font = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
        break;
    case Lookup::Text:
        r->Fuzzy = 1;
        r->WordList = 1;
        break;
    case Lookup::Dialog:
        r->Idiom = idiom;
        r->Fuzzy = DictionaryFuzzy;
        break;
    }
}

int16_t DictionaryLookupPopup(Document* doc, const char* word, const char* context, int x, int y, int hover)
{
    if (!IsDictionaryAvailable()) return 0;
    if (!word || !word[0]) {
        HideDictionaryPopup(-1);
        return 0;
    }
    if (!PopupResultBuffer) PopupResultBuffer = static_cast<char*>(AllocZeroed(RESULT_SIZE));
    if (!PopupResultBuffer) return 0;
    DictionaryRequest request;
    // Holding Ctrl while hovering turns the idiom option round for this look-up only.
    FillRequest(&request, Lookup::Popup, doc, -1, hover && GetKeyState(VK_CONTROL) < 0);
    DicStart(word, context ? context : "", int16_t(x), int16_t(y), 1, 20, PopupResultBuffer, &request);
    if (!request.Usable && doc) doc->UseDictionary = 0;
    // Noted so that the hover tick leaves the pop-up alone while the pointer stays within
    // POINT_SLACK of this place.
    if (request.Shown && ActiveDocumentWindow) {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(ActiveDocumentWindow, &p);
        LastLookupPoint = p;
    }
    return request.Shown;
}

char* DictLookupText(Document* doc, const char* word, int16_t dictionary)
{
    if (!IsDictionaryAvailable()) return nullptr;
    char* block = static_cast<char*>(AllocZeroed(RESULT_SIZE));
    if (!block) return nullptr;
    DictionaryRequest request;
    FillRequest(&request, Lookup::Text, doc, dictionary, false);
    if (DicStart(word, "", 0, 0, 0, 300, block, &request)) return block;
    if (!request.Usable && doc) doc->UseDictionary = 0;
    FreeZeroed(block);
    return nullptr;
}

void FreeDictionaryText(char* text) { FreeZeroed(text); }

// ---------------------------------------------------------------------------
// Hover and caret look-ups

static bool Near(POINT a, POINT b, int slack) { return std::abs(a.x - b.x) <= slack && std::abs(a.y - b.y) <= slack; }

void ArmDictionaryHover(int ticks)
{
    if (!IsDictionaryAvailable()) return;
    // A long count simply replaces a long count. A short one, 10 or less, is ignored while the
    // pointer is within 4 pixels of where the countdown was last armed, so a trembling mouse does
    // not restart the wait; a move of 5 pixels arms it afresh.
    if (ticks > 10 && HoverCountdown > 10) {
        HoverCountdown = int16_t(ticks);
        return;
    }
    POINT p{};
    GetCursorPos(&p);
    if (ticks <= 10 && Near(p, HoverArmPoint, POINT_SLACK)) return;
    HoverCountdown = int16_t(ticks);
    HoverArmPoint = p;
}

// A negative count leaves the countdown as it is. Emptying PopupWord keeps the hover look-up from
// taking a hidden word for one still on show.
void HideDictionaryPopup(int ticks)
{
    if (!IsDictionaryAvailable()) return;
    if (ticks >= 0) ArmDictionaryHover(ticks);
    ShowWindow(DictionaryPopupWindow, SW_HIDE);
    PopupWord[0] = 0;
}

static bool HasRetryCharacter(const char* word)
{
    for (const char* p = word; *p; p++) {
        // A double-byte character is skipped whole, since its second byte can have the value of @,
        // _ or ~.
        if (IsLeadByte(uint8_t(*p)) && p[1]) {
            p++;
            continue;
        }
        if (std::strchr(RETRY_CHARS, *p)) return true;
    }
    return false;
}

// The screen point below the word at a client point of the document window.
static POINT PopupPoint(Document* doc, POINT client)
{
    ClientToScreen(doc->Window, &client);
    client.y += doc->RowPitch;
    if (doc->TateYoko) client.x += doc->Fontsize;
    return client;
}

int DictionaryHoverTick()
{
    if (!IsDictionaryAvailable()) return 0;
    HoverCountdown--;
    HWND window = ActiveDocumentWindow;
    POINT p{};
    GetCursorPos(&p);
    if (window) ScreenToClient(window, &p);
    // Still waiting: the pop-up is hidden once the pointer has left the spot of the last look-up,
    // and the -1 keeps the countdown running.
    if (HoverCountdown > 0) {
        if (!Near(p, LastLookupPoint, POINT_SLACK)) HideDictionaryPopup(-1);
        return 0;
    }
    if (std::abs(p.x - LastLookupPoint.x) < POINT_SLACK && std::abs(p.y - LastLookupPoint.y) < POINT_SLACK) return 0;
    if (!FrameWindow || !IsWindowEnabled(FrameWindow) || !window || GetActiveWindow() != FrameWindow) {
        // The large count puts the look-up to rest until a short count is armed from another
        // point.
        HideDictionaryPopup(10000);
        return 0;
    }
    if (GetCapture()) return 0;
    ExecuteInput(window, 0, INPUT_SELECT);
    Document* doc = CurrentDocument;
    if (!doc) {
        HideDictionaryPopup(10000);
        return 0;
    }
    if (!doc->UseDictionary) return 0;
    POINT screen = p;
    ClientToScreen(window, &screen);
    RECT client{};
    GetClientRect(window, &client);
    if (WindowFromPoint(screen) != window || !PtInRect(&client, p)) {
        HideDictionaryPopup(10000);
        return 0;
    }
    char word[256], context[256];
    const char* extra = EXTRA_WORD_CHARS;
    // Runs at most twice. If "foo.bar" is not shown, it is kept in RetryWord and the word is taken
    // again with no extra characters, say as "foo"; the empty extra then ends the loop. On later
    // ticks the long form equals RetryWord and is not asked for again.
    for (;;) {
        if (!WordAtPoint(window, nullptr, p.x, p.y, word, context, extra)) {
            HideDictionaryPopup(10000);
            return 0;
        }
        // The kept words have at most 127 bytes; without the cut a longer word would never compare
        // equal to them.
        word[WORD_SIZE - 1] = 0;
        if (std::strcmp(word, PopupWord) == 0 || std::strcmp(word, RetryWord) == 0) {
            LastLookupPoint = p;
            return 0;
        }
        if (DictionaryLookupPopup(doc, word, context, PopupPoint(doc, p).x, PopupPoint(doc, p).y, 1)) break;
        if (!extra[0] || !HasRetryCharacter(word)) break;
        StrCopyN(RetryWord, word, WORD_SIZE);
        extra = "";
    }
    // Noted even when nothing was shown, so a word that the dictionary lacks is not asked for
    // again at the same spot.
    LastLookupPoint = p;
    StrCopyN(PopupWord, word, WORD_SIZE);
    StrCopyN(LastLookupWord, word, WORD_SIZE);
    return 1;
}

void DictionaryOnCursor(Document* doc)
{
    if (!IsDictionaryAvailable() || !doc || !doc->Window) return;
    // The pointer matters although the caret decides the word: the hover tick measures from the
    // noted position and would otherwise hide the new pop-up.
    POINT pointer{};
    GetCursorPos(&pointer);
    if (ActiveDocumentWindow) ScreenToClient(ActiveDocumentWindow, &pointer);
    char word[256], context[256];
    const char* extra = EXTRA_WORD_CHARS;
    for (;;) {
        if (!WordAtPoint(doc->Window, doc, -1, -1, word, context, extra)) {
            HideDictionaryPopup(-1);
            return;
        }
        word[WORD_SIZE - 1] = 0;
        DebugPrintf("word=%s", word);
        POINT at = {doc->CaretX, doc->CaretY};
        if (doc->TateYoko) {
            RECT client{};
            GetClientRect(doc->Window, &client);
            // With TateYoko set the caret's axes are exchanged: for a client right edge of 600,
            // CaretX 40 and CaretY 100 the point is 500, 40.
            at = {client.right - doc->CaretY, doc->CaretX};
        }
        const POINT screen = PopupPoint(doc, at);
        if (DictionaryLookupPopup(doc, word, context, screen.x, screen.y, 0)) break;
        if (!extra[0] || !HasRetryCharacter(word)) break;
        extra = "";
    }
    LastLookupPoint = pointer;
    StrCopyN(LastLookupWord, word, WORD_SIZE);
    StrCopyN(PopupWord, word, WORD_SIZE);
}

// ---------------------------------------------------------------------------
// The look-up dialog

// The result for the multi-line field: line feeds as CR LF, other control
// characters as blanks.
static char* DialogText(const char* text)
{
    const size_t n = std::strlen(text);
    // In the worst case every byte is a line feed and doubles. The caller frees the result with
    // std::free.
    char* out = static_cast<char*>(std::malloc(n * 2 + 100));
    if (!out) return nullptr;
    char* q = out;
    for (const char* p = text; *p; p++) {
        if (*p == '\n') {
            *q++ = '\r';
            *q++ = '\n';
        } else {
            *q++ = uint8_t(*p) < 0x20 ? ' ' : *p;
        }
    }
    *q = 0;
    return out;
}

static void LookUpInDialog(HWND dialog)
{
    char text[WORD_SIZE];
    GetDlgItemText(dialog, IDC_DICT_WORD, text, sizeof text);
    if (!text[0]) return;
    char* block = static_cast<char*>(AllocZeroed(DIALOG_RESULT_SIZE));
    if (!block) return;
    // Both check boxes are stored before the look-up and so keep their state even if it fails.
    // DicIdiom1 is the setting that the pop-ups read too.
    DictionaryFuzzy = IsDlgButtonChecked(dialog, IDC_DICT_FUZZY) ? 1 : 0;
    CommonSettings.DicIdiom1 = IsDlgButtonChecked(dialog, IDC_DICT_IDIOM) ? 1 : 0;
    const char* context = "";
    // Only the text before the first blank is looked up; the rest goes along as context, so "take
    // off" gives "take" with the context "off".
    if (char* blank = StrChrDbcs(text, ' ')) {
        *blank = 0;
        context = blank + 1;
    }
    Document* doc = nullptr;
    if (ActiveDocumentWindow) {
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT);
        doc = CurrentDocument;
    }
    DictionaryRequest request;
    FillRequest(&request, Lookup::Dialog, doc, -1, false);
    StrCopyN(LastLookupWord, text, WORD_SIZE);
    if (DicStart(text, context, 0, 0, 0, 300, block, &request)) {
        if (char* shown = DialogText(block)) {
            SetDlgItemText(dialog, IDC_DICT_RESULT, shown);
            std::free(shown);
        }
        SetFocus(GetDlgItem(dialog, IDC_DICT_WORD));
        SendDlgItemMessage(dialog, IDC_DICT_WORD, EM_SETSEL, 0, MAKELPARAM(0, 200));
    } else {
        if (!request.Usable && doc) doc->UseDictionary = 0;
        SetDlgItemText(dialog, IDC_DICT_RESULT, "辞書を使用できません");
    }
    FreeZeroed(block);
}

static BOOL CALLBACK DictionaryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SendDlgItemMessage(dialog, IDC_DICT_WORD, EM_LIMITTEXT, WORD_SIZE - 1, 0);
        SetDlgItemText(dialog, IDC_DICT_WORD, LastLookupWord);
        CheckDlgButton(dialog, IDC_DICT_FUZZY, DictionaryFuzzy ? 1 : 0);
        CheckDlgButton(dialog, IDC_DICT_IDIOM, CommonSettings.DicIdiom1 ? 1 : 0);
        SetDlgItemText(dialog, IDC_DICT_RESULT, "↑上のボックスに調べたい単語を入力して下さい");
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // OK looks up and leaves the dialog open for the next word; only Cancel closes it.
        case IDOK: LookUpInDialog(dialog); return TRUE;
        case IDCANCEL:
            LastDialogCloseId = 2;
            EndDialog(dialog, -1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void Dictionary(Document* doc)
{
    // The command runs without a document too; the active one decides.
    if (!doc && ActiveDocumentWindow) doc = DocumentFromWindow(ActiveDocumentWindow);
    // A document with its dictionary switched off blocks the dialog, but having no document at all
    // does not.
    if (!IsDictionaryAvailable() || (doc && !doc->UseDictionary)) return;
    RunDialog(DictionaryDlgProc, IDD_DICTIONARY, FrameWindow);
}
