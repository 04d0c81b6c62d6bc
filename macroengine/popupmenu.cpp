// Popup menus built from string arrays and menu files: popupmenu and
// popupmenuf$.  Both build a popup menu by the item syntax (marks 0x01
// greyed and 0x02 checked, ">" opens a submenu, "<" closes it, "-" a
// separator), track it with a hidden window of the engine's own class that
// receives the choice, and answer the chosen element or line.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "macroengine/engine.h"
#include "macroengine/later.h"

// CallPopupFunction picks one of two parsers, which read the operands and hand them to
// MacroPopupMenu. That function fills a MenuBuilder, tracks the menu and reads the result from
// chosenId, which the window procedure sets. Ids are array indexes or file line numbers counted
// from 1, and 0 stands for no choice. The array form answers with the id, the file form with the
// text of the line.
[[maybe_unused]] static const char Version[] = "@(#)popupmenu.cpp version=1";

constexpr int MAX_SUBMENUS = 20;
constexpr int MAX_FILE_LINES = 999;
// This lies above MAX_FILE_LINES, so the id of a line read from a file passes the range check.
constexpr int FILE_ID_LIMIT = 2000;
constexpr int LINE_BYTES = 255;
constexpr int NAME_BUFFER = 280;
static const char kMenuClass[] = "macromenuclass";

// Shared by the window procedure and MacroPopupMenu, which clears it at the start of a call so
// that an old choice cannot come back.
static int chosenId;

static LRESULT MacroMenuWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The cast makes ids from 0x8000 up negative, and the range check after tracking then turns
    // them into 0.
    if (message == WM_COMMAND && HIWORD(lParam) == 0) chosenId = (int16_t)LOWORD(wParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Builds the menu as items come: the nesting of open submenus.
struct MenuBuilder {
    // Level 0 is the main menu, which the caller must create before the first Add. The extra slot
    // leaves room for 20 submenus below it.
    HMENU Levels[MAX_SUBMENUS + 1];
    int Depth = 0;

    // The length bounds the text, so no terminator is needed. Leading marks add up: the bytes 1
    // and 2 before "Cut" give an item "Cut" that is both greyed and checked.
    void Add(const char* text, int length, UINT id) {
        UINT flags = 0;
        while (length > 0 && (*text == 1 || *text == 2)) {
            flags |= *text == 1 ? MF_GRAYED : MF_CHECKED;
            text++;
            length--;
        }
        std::string item(text, (size_t)length);
        HMENU menu = Levels[Depth];
        // Just a lone "<" closes a level, so "<x" is an ordinary item. At the main menu there is
        // nothing to close and it has no effect.
        if (item == "<") {
            if (Depth > 0) Depth--;
        } else if (item == "-") {
            AppendMenu(menu, MF_SEPARATOR | flags, 0, nullptr);
        } else if (!item.empty() && item[0] == '>') {
            if (Depth == MAX_SUBMENUS) return;  // too deep: the items stay where they are
            HMENU sub = CreatePopupMenu();
            // The submenu's handle takes the place of the id. Once attached, the submenu is
            // destroyed together with its parent.
            AppendMenu(menu, MF_POPUP | flags, (UINT)sub, item.c_str() + 1);
            Levels[++Depth] = sub;
        } else {
            AppendMenu(menu, MF_STRING | flags, id, item.c_str());
        }
    }
};

// The lines of a menu file as "rt" reads them: at most 255 bytes a line,
// line ends removed, lines 1 to 999.  False when it cannot be opened.
static bool ReadMenuLines(const char* name, std::vector<std::string>* lines) {
    HFILE h = _lopen(name, READ);
    if (h == HFILE_ERROR) return false;
    std::string line;
    char buffer[4096];
    // A line may span two reads, so the unfinished part stays in line from one buffer to the next.
    for (;;) {
        UINT n = _lread(h, buffer, sizeof buffer);
        if (n == 0 || n == (UINT)HFILE_ERROR) break;
        for (UINT i = 0; i < n && (int)lines->size() < MAX_FILE_LINES; i++) {
            char c = buffer[i];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines->push_back(line);
                line.clear();
            } else {
                line.push_back(c);
                // A line of 300 bytes becomes two entries, of 255 and 45 bytes, and the lines
                // after it count one higher.
                if ((int)line.size() == LINE_BYTES) {
                    lines->push_back(line);
                    line.clear();
                }
            }
        }
        if ((int)lines->size() >= MAX_FILE_LINES) break;
    }
    // The last line may lack a line end and is still added.
    if (!line.empty() && (int)lines->size() < MAX_FILE_LINES) lines->push_back(line);
    _lclose(h);
    return true;
}

// Shows the menu of an array (its record) or a file (its name) and returns
// the chosen id; for a file the chosen line's text goes to answer.
static int MacroPopupMenu(const uint8_t* array, const char* fileName, int x, int y, std::string* answer) {
    chosenId = 0;
    // The word after the kind byte is the highest index. A bound of 5 gives a count of 6, and
    // elements 1 to 5 become items; element 0 is not used.
    unsigned count = array ? GetU16(array + 1) + 1u : 0;
    if (array && (count < 2 || ValueLength(array + 3 + STRING_VALUE_SIZE) == 0)) return 0;
    HINSTANCE instance = GetModuleHandle("VJWMAC");
    WNDCLASS wc{};
    wc.lpfnWndProc = MacroMenuWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kMenuClass;
    if (!RegisterClass(&wc)) return 0;
    HWND hidden = CreateWindow(kMenuClass, "", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, 0, 0, instance, nullptr);
    std::vector<std::string> lines;
    if (hidden) {
        MenuBuilder b;
        b.Levels[0] = CreatePopupMenu();
        if (array) {
            for (unsigned i = 1; i < count; i++) {
                const uint8_t* e = array + 3 + i * STRING_VALUE_SIZE;
                // The first empty element ends the menu, even if filled ones follow.
                if (ValueLength(e) == 0) break;
                b.Add(ValueText(e), ValueLength(e), i);
            }
        } else if (ReadMenuLines(fileName, &lines)) {
            for (size_t i = 0; i < lines.size(); i++) {
                if (lines[i].empty() || (uint8_t)lines[i][0] < 0x20) continue;
                b.Add(lines[i].data(), (int)lines[i].size(), (UINT)(i + 1));
            }
        }
        MACROFUNC callback = MacroCallback();
        if (callback) callback(-1, 0, 0, 0);
        POINT at;
        // One missing coordinate is enough to use the mouse position for both. Given coordinates
        // count from the owner's client area and are converted to the screen.
        if (x == -1 || y == -1) {
            GetCursorPos(&at);
        } else {
            at = POINT{x, y};
            HWND owner = MacroOwnerWindow();
            if (owner && IsWindow(owner)) ClientToScreen(owner, &at);
        }
        FlushInputBeforeBox();
        TrackPopupMenu(b.Levels[0], TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, hidden, nullptr);
        DestroyMenu(b.Levels[0]);
        // The choice arrives as a posted WM_COMMAND, so the queue must be emptied before the
        // window is destroyed; otherwise chosenId would stay 0.
        MSG msg;
        while (PeekMessage(&msg, hidden, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
        DestroyWindow(hidden);
    }
    UnregisterClass(kMenuClass, instance);
    FlushAsyncKeys();
    int limit = array ? (int)count : FILE_ID_LIMIT;
    if (chosenId < 0 || chosenId >= limit) {
        MacroTrace("err trackcmd=%d", chosenId);
        chosenId = 0;
    }
    if (!array && answer) {
        answer->clear();
        if (chosenId >= 1 && chosenId <= (int)lines.size()) {
            // The answer drops the leading marks and everything from the first tab, so "Open", a
            // tab and "Ctrl+O" gives "Open".
            std::string text = lines[(size_t)chosenId - 1];
            size_t start = 0;
            while (start < text.size() && (text[start] == 1 || text[start] == 2)) start++;
            size_t tab = text.find('\t', start);
            *answer = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        }
    }
    return chosenId;
}


static intptr_t PopupFromArray() {
    if (!ExpectChar('(')) return FAIL_MARKER;
    uint8_t* array = ReadStringArrayOperand();
    if (!array) return FAIL_MARKER;
    // The value -1 means not given, so a call with x alone still opens at the mouse.
    int32_t at[2] = {-1, -1};
    uint8_t*& cursor = EvalCursor();
    for (int i = 0; i < 2 && *cursor == ','; i++) {
        cursor++;
        int16_t t;
        intptr_t v = EvalArgument(&t);
        if (CalcError()) return FAIL_MARKER;
        if (t != TYPE_INT) {
            ReleaseString((MacroString*)v);
            return Fail(9);
        }
        at[i] = (int32_t)v;
    }
    if (!ExpectChar(')')) return FAIL_MARKER;
    return MacroPopupMenu(array, nullptr, at[0], at[1], nullptr);
}

static intptr_t PopupFromFile(int16_t* type) {
    static const int types[] = {TYPE_STRING, 10, 10, 0};
    intptr_t v[3];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* name = (MacroString*)v[0];
    if ((name->LengthWord & LW_LENGTH) >= NAME_BUFFER) {
        ReleaseString(name);
        return Fail(18);
    }
    // The name is copied because its string value is released before the file is read.
    std::string file(name->Text, name->LengthWord & LW_LENGTH);
    ReleaseString(name);
    int x = v[1] == FAIL_MARKER ? -1 : (int)(int32_t)v[1];
    int y = v[2] == FAIL_MARKER ? -1 : (int)(int32_t)v[2];
    std::string answer;
    // The returned id is not needed here. No choice and a file that cannot be opened both leave
    // the answer empty.
    MacroPopupMenu(nullptr, file.c_str(), x, y, &answer);
    MacroString* s = TempStringFromText(answer.data(), (int)answer.size());
    if (!s) return FAIL_MARKER;
    *type = TYPE_STRING;
    return (intptr_t)s;
}

intptr_t CallPopupFunction(uint8_t code, int16_t* type) {
    if (code == 0x9F) return PopupFromArray();
    if (code == 0xE0) return PopupFromFile(type);
    return Fail(15);
}
