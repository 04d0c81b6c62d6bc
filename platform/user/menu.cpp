// Menus as data: menu bars and popups with their items, the calls that
// build and query them, window menus and system menus, menu templates in
// memory, and the layout of a menu bar in a window's frame.
//
// A menu is a record reached by its handle; popup items hold the handle of
// their submenu, which is destroyed with them (DeleteMenu, DestroyMenu) or
// left alone (RemoveMenu).  Commands are searched depth first, as the
// original platform searches submenus too.
#include "user/menu.h"
#include "win/resource.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace plat::wm {
namespace {

// A handle is its table slot plus this base, so 0x4005 lives in slot 5, and the range gives 4096
// slots. Handle 0 lies outside it and can mean "no menu" everywhere.
constexpr HMENU FirstMenu = 0x4000;
constexpr HMENU LastMenu = 0x4FFF;

// The table owns each menu, and an empty slot is a free handle. The vector keeps its full size
// from the start, so a Menu pointer stays valid until that menu is destroyed, even while others
// are created.
struct MenuTable {
    std::vector<std::unique_ptr<Menu>> menus = std::vector<std::unique_ptr<Menu>>(LastMenu - FirstMenu + 1);
    HMENU next = FirstMenu;
};

MenuTable& M() {
    static MenuTable t;
    return t;
}

// The search starts after the last handle given out, so a freed handle is not reused until the
// search comes round to it again. After 0x4FFF it wraps to 0x4000, and once all slots have been
// probed without finding a free one it returns 0.
HMENU NewMenu(bool popup) {
    MenuTable& t = M();
    for (int n = 0; n <= LastMenu - FirstMenu; ++n) {
        HMENU h = t.next;
        t.next = (h >= LastMenu) ? FirstMenu : HMENU(h + 1);
        auto& slot = t.menus[h - FirstMenu];
        if (!slot) {
            slot = std::make_unique<Menu>();
            slot->handle = h;
            slot->popup = popup;
            return h;
        }
    }
    return 0;
}

// Finds the item by command (searching submenus) or by position.
bool Locate(HMENU menu, UINT item, UINT flags, Menu** owner, size_t* index) {
    Menu* m = MenuOf(menu);
    if (!m)
        return false;
    // A position counts only within the given menu; submenus are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        *owner = m;
        *index = item;
        return true;
    }
    // The plain items of this level are checked before any submenu is entered, so a command here
    // wins over the same command deeper down. Separators carry id 0, so a search for command 0 can
    // stop at one.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && it.id == item) {
            *owner = m;
            *index = i;
            return true;
        }
    }
    // On a match inside a submenu, owner is that submenu and index counts within it. Callers must
    // therefore edit through owner, not through the menu they passed in.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (it.flags & MF_POPUP) {
            if (Locate(it.popup, item, flags, owner, index))
                return true;
            // A popup item is also found by its submenu's handle.
            if (it.popup == item) {
                *owner = m;
                *index = i;
                return true;
            }
        }
    }
    return false;
}

// Fails only when MF_POPUP comes with a handle that is not a live menu, and then leaves the item
// half filled. Callers fill a local item and store it only on success, so a failure leaves the
// menu unchanged.
bool FillItem(MenuItem* it, UINT flags, UINT idOrPopup, LPCSTR text) {
    // These bits tell the call what to do and do not describe the item, so they are not stored.
    it->flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    it->id = 0;
    it->popup = 0;
    it->text.clear();
    it->bitmap = 0;
    it->data = 0;
    if (flags & MF_POPUP) {
        if (!MenuOf(HMENU(idOrPopup)))
            return false;
        it->popup = HMENU(idOrPopup);
        // A menu made by CreateMenu becomes a popup once it is attached as a submenu.
        MenuOf(it->popup)->popup = true;
    } else {
        // Commands are kept to 16 bits: 0x12345 is stored as 0x2345.
        it->id = idOrPopup & 0xFFFF;
    }
    // The order decides what the text argument means. A separator ignores it, a bitmap item holds
    // a handle in it, an owner-drawn item holds the program's own value, and only in the remaining
    // case is it read as a string.
    if (flags & MF_SEPARATOR) {
        it->flags |= MF_SEPARATOR;
        it->id = 0;
    } else if (flags & MF_BITMAP) {
        it->bitmap = HBITMAP(uintptr_t(text));
    } else if (flags & MF_OWNERDRAW) {
        it->data = LPARAM(text);
    } else if (text) {
        it->text = text;
    }
    return true;
}

}  // namespace

// Returns null both for handles outside the range and for free slots, so the other calls use it as
// their test for a live menu. The table keeps ownership of the result.
Menu* MenuOf(HMENU menu) {
    if (menu < FirstMenu || menu > LastMenu)
        return nullptr;
    return M().menus[menu - FirstMenu].get();
}

// The text before '\t' (or '\b', which right-aligns the rest).
std::string MenuItemLabel(const MenuItem& it) { return it.text.substr(0, it.text.find_first_of("\t\b")); }

// Returns the character after the first single '&', with a to z raised to upper case, or 0 if
// there is none. "Save && E&xit" skips the doubled '&' and gives 'X'. The loop stops one short of
// the end, so a trailing '&' marks nothing.
char MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        unsigned char c = text[i];
        // A double-byte character is stepped over whole, so its second byte is not examined as a
        // character.
        if (IsDBCSLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            unsigned char m = text[i + 1];
            return char(m >= 'a' && m <= 'z' ? m - 'a' + 'A' : m);
        }
    }
    return 0;
}

HMENU MakeSystemMenu(HWND owner, bool mdiChild) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "元のサイズに戻す(&R)");
    AppendMenu(m, MF_STRING, SC_MOVE, "移動(&M)");
    AppendMenu(m, MF_STRING, SC_SIZE, "サイズ変更(&S)");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "アイコン化(&N)");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "最大表示(&X)");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    if (mdiChild) {
        AppendMenu(m, MF_STRING, SC_CLOSE, "閉じる(&C)\tCtrl+F4");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_NEXTWINDOW, "次のウィンドウ(&T)\tCtrl+F6");
    } else {
        AppendMenu(m, MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_TASKLIST, "切り替え(&W)...\tCtrl+Esc");
    }
    // If no handle was free, m is 0, the appends above have failed without effect, and 0 is
    // returned.
    if (Menu* sm = MenuOf(m)) {
        sm->system = true;
        sm->owner = owner;
    }
    return m;
}

// Greys the items of a system menu that do not apply to the window now.
void PrepareSystemMenu(HWND hwnd, HMENU menu) {
    Window* w = Get(hwnd);
    if (!w)
        return;
    bool minimized = w->style & WS_MINIMIZE, maximized = w->style & WS_MAXIMIZE;
    // WS_CAPTION is made of two style bits, so both must be set; a window with just a border has
    // one of them and must not count as captioned.
    bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
    // EnableMenuItem replaces the old grey state, so each run sets these items afresh from the
    // current window style, whatever an earlier run left.
    auto set = [&](UINT id, bool enabled) { EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)); };
    set(SC_RESTORE, minimized || maximized);
    set(SC_MOVE, !maximized);
    set(SC_SIZE, !minimized && !maximized && (w->style & WS_THICKFRAME));
    set(SC_MINIMIZE, !minimized && caption && (w->style & WS_MINIMIZEBOX));
    set(SC_MAXIMIZE, !maximized && caption && (w->style & WS_MAXIMIZEBOX));
    set(SC_CLOSE, !(w->cls->style & CS_NOCLOSE));
}

// Only the menu attached at this moment goes with the window; a bar replaced earlier through
// SetMenu does not. For WS_CHILD windows the menu field is left alone, just as GetMenu and SetMenu
// refuse them.
void DestroyMenusOf(Window* w) {
    if (w->sysMenu) {
        DestroyMenu(w->sysMenu);
        w->sysMenu = 0;
    }
    // A window's menu bar goes with it.
    if (!(w->style & WS_CHILD) && w->menu) {
        DestroyMenu(w->menu);
        w->menu = 0;
    }
}

}  // namespace plat::wm

using namespace plat::wm;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL IsMenu(HMENU menu) { return MenuOf(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
    Menu* m = MenuOf(menu);
    if (!m)
        return FALSE;
    // The items are moved out and the slot freed before the submenus are destroyed. The recursion
    // then works on a local list, and a submenu that leads back to this handle finds it already
    // gone and stops.
    std::vector<MenuItem> items = std::move(m->items);
    M().menus[menu - FirstMenu].reset();
    for (MenuItem& it : items)
        if (it.flags & MF_POPUP)
            DestroyMenu(it.popup);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* m = MenuOf(menu);
    if (!m)
        return FALSE;
    MenuItem it;
    if (!FillItem(&it, flags, idOrPopup, text))
        return FALSE;
    m->items.push_back(it);
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* m = MenuOf(menu);
    if (!m)
        return FALSE;
    MenuItem it;
    if (!FillItem(&it, flags, idOrPopup, text))
        return FALSE;
    // Position -1, 0xFFFF or anything past the last item means append. With three items, position
    // 3 appends, while position 1 goes before the second item.
    if ((flags & MF_BYPOSITION) && (position == UINT(-1) || position == 0xFFFF || position >= m->items.size())) {
        m->items.push_back(it);
        return TRUE;
    }
    Menu* owner;
    size_t index;
    // A command that is not found makes the new item go to the end of the top menu instead of
    // failing.
    if (!Locate(menu, position, flags, &owner, &index))
        return (flags & MF_BYPOSITION) ? FALSE : AppendMenu(menu, flags & ~MF_BYPOSITION, idOrPopup, text);
    owner->items.insert(owner->items.begin() + long(index), it);
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* owner;
    size_t index;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    MenuItem& it = owner->items[index];
    HMENU oldPopup = (it.flags & MF_POPUP) ? it.popup : 0;
    MenuItem fresh;
    // The new item is built before the old submenu is touched, so a bad popup handle leaves the
    // menu as it was. The new flags replace the old ones completely: a check mark or grey state
    // must be passed again to be kept.
    if (!FillItem(&fresh, flags, idOrPopup, text))
        return FALSE;
    // Passing the same submenu again keeps it alive; only one that is really replaced is
    // destroyed.
    if (oldPopup && oldPopup != fresh.popup)
        DestroyMenu(oldPopup);
    owner->items[index] = fresh;
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Menu* owner;
    size_t index;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    // A removed submenu stays in the table, so the caller must still hold its handle to attach it
    // elsewhere or destroy it.
    owner->items.erase(owner->items.begin() + long(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Menu* owner;
    size_t index;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    // The handle is read before the erase, because afterwards index refers to the following item
    // or to the end.
    HMENU popup = (owner->items[index].flags & MF_POPUP) ? owner->items[index].popup : 0;
    owner->items.erase(owner->items.begin() + long(index));
    if (popup)
        DestroyMenu(popup);
    return TRUE;
}

BOOL ChangeMenu(HMENU menu, UINT position, LPCSTR text, UINT idOrPopup, UINT flags) {
    // The action bits are tested in a fixed order, and with none set the call is an insert.
    if (flags & MF_APPEND)
        return AppendMenu(menu, flags & ~MF_APPEND, idOrPopup, text);
    if (flags & MF_DELETE)
        return DeleteMenu(menu, position, flags & ~MF_DELETE);
    if (flags & MF_CHANGE)
        return ModifyMenu(menu, position, flags & ~MF_CHANGE, idOrPopup, text);
    // Unlike the other actions, removal by command takes the command from idOrPopup; position is
    // used only with MF_BYPOSITION.
    if (flags & MF_REMOVE)
        return RemoveMenu(menu, flags & MF_BYPOSITION ? position : idOrPopup, flags & ~MF_REMOVE);
    return InsertMenu(menu, position, flags, idOrPopup, text);
}

// Returns the previous grey and disabled bits, so 0 means the item was enabled and -1 that it was
// not found. MF_ENABLED is zero, so passing it clears both bits.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Menu* owner;
    size_t index;
    if (!Locate(menu, item, flags, &owner, &index))
        return -1;
    MenuItem& it = owner->items[index];
    UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return BOOL(old);
}

BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Menu* owner;
    size_t index;
    if (!Locate(menu, item, flags, &owner, &index))
        return -1;
    MenuItem& it = owner->items[index];
    UINT old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return BOOL(old);
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT flags) {
    Menu* owner;
    size_t index;
    if (!Locate(menu, item, flags, &owner, &index))
        return FALSE;
    MenuItem& it = owner->items[index];
    // Only the flag changes here; nothing is drawn, and the result tells whether the item was
    // found, not its former state.
    it.flags = (it.flags & ~MF_HILITE) | (flags & MF_HILITE);
    return TRUE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Menu* owner;
    size_t index;
    if (!Locate(menu, item, flags, &owner, &index))
        return UINT(-1);
    const MenuItem& it = owner->items[index];
    UINT state = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBREAK |
                             MF_MENUBARBREAK | MF_BITMAP | MF_OWNERDRAW | MF_HILITE | MF_HELP);
    if (it.flags & MF_POPUP) {
        // A popup's state carries its item count in the high byte.
        Menu* sub = MenuOf(it.popup);
        // The flags are cut to the low byte to make room for the count: a plain popup with three
        // items gives 0x0310, where 0x10 is MF_POPUP. A submenu that no longer exists counts as
        // empty.
        state = (state & 0xFF) | (UINT(sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    Menu* owner;
    size_t index;
    if (!Locate(menu, item, flags, &owner, &index))
        return 0;
    const std::string& t = owner->items[index].text;
    // Without a usable buffer the full length is returned, which lets a caller size one first.
    // Otherwise at most size - 1 bytes are copied: "Open" into 4 bytes gives "Ope" and returns 3.
    if (!buffer || size <= 0)
        return int(t.size());
    int n = std::min<int>(int(t.size()), size - 1);
    std::memcpy(buffer, t.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = MenuOf(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return 0;
    const MenuItem& it = m->items[size_t(position)];
    return (it.flags & MF_POPUP) ? it.popup : 0;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = MenuOf(menu);
    return m ? int(m->items.size()) : -1;
}

// Popups have no command and give -1, the same as a bad position; a separator gives 0.
UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = MenuOf(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return UINT(-1);
    const MenuItem& it = m->items[size_t(position)];
    if (it.flags & MF_POPUP)
        return UINT(-1);
    return it.id;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || (w->style & WS_CHILD))
        return 0;
    return w->menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = Get(hwnd);
    if (!w || (w->style & WS_CHILD))
        return FALSE;
    if (menu && !MenuOf(menu))
        return FALSE;
    // The previous bar is not destroyed and is again the caller's to keep or destroy. Passing 0
    // takes the bar away.
    w->menu = menu;
    // Nothing moves or changes size, but SWP_FRAMECHANGED has the frame worked out again, since
    // adding or removing a bar changes the client area.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

void DrawMenuBar(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || !w->menu)
        return;
    // A bar that needs another row changes the client area.
    RECT before = w->client;
    RecalcClient(w);
    if (before.top != w->client.top || before.bottom != w->client.bottom) {
        // The old rectangle is put back so that SetWindowPos starts from the state before the
        // trial calculation and carries out the change itself.
        w->client = before;
        SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return;
    }
    DrawFrame(w);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    // Reverting only drops the window's copy, and handles to it obtained earlier become invalid.
    // The next call without revert builds a fresh default menu.
    if (revert) {
        if (w->sysMenu)
            DestroyMenu(w->sysMenu);
        w->sysMenu = 0;
        return 0;
    }
    if (!w->sysMenu)
        w->sysMenu = MakeSystemMenu(hwnd, IsMdiChild(w));
    return w->sysMenu;
}

DWORD GetMenuCheckMarkDimensions() { return DWORD(MAKELONG(13, 13)); }

BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP, HBITMAP) {
    Menu* owner;
    size_t index;
    return Locate(menu, item, flags, &owner, &index) ? TRUE : FALSE;
}

// Template: a header (version, offset), then items: a flags word, for items
// without MF_POPUP a command word, then the NUL-terminated text; MF_END
// marks the last item of a level.
static const BYTE* ReadLevel(HMENU menu, const BYTE* p, const BYTE* end, int depth) {
    // Reads one level and returns the position just after it, or null if the data is cut short or
    // nested too deeply. A null passes up through every level and fails the whole load.
    while (p && p + 2 <= end) {
        WORD flags;
        // Texts of odd length leave the following words unaligned, so they are copied out rather
        // than read through a pointer.
        std::memcpy(&flags, p, 2);
        p += 2;
        WORD id = 0;
        if (!(flags & MF_POPUP)) {
            if (p + 2 > end)
                return nullptr;
            std::memcpy(&id, p, 2);
            p += 2;
        }
        const BYTE* text = p;
        while (p < end && *p)
            ++p;
        if (p >= end)
            return nullptr;
        std::string label(reinterpret_cast<const char*>(text), size_t(p - text));
        ++p;
        UINT itemFlags = flags & ~(MF_END | MF_POPUP);
        if (flags & MF_POPUP) {
            // The top level is depth 0 and popups are accepted up to depth 16, which bounds the
            // recursion whatever the data says.
            if (depth > 16)
                return nullptr;
            HMENU sub = CreatePopupMenu();
            // The submenu's items follow directly after the popup's text, and the returned
            // position is where this level goes on.
            p = ReadLevel(sub, p, end, depth + 1);
            if (!p) {
                // This submenu is not attached yet, so it must be destroyed here; those already
                // attached go when their parent menu is destroyed.
                DestroyMenu(sub);
                return nullptr;
            }
            AppendMenu(menu, itemFlags | MF_POPUP, sub, label.c_str());
        } else if (label.empty() && id == 0 && !(flags & ~MF_END)) {
            // An item with no flags except perhaps MF_END, command 0 and empty text stands for a
            // separator.
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(menu, itemFlags, id, label.c_str());
        }
        // This tests the popup's own flags, read before its submenu, so the end of a nested level
        // does not end this one.
        if (flags & MF_END)
            return p;
    }
    return nullptr;
}

HMENU plat::wm::LoadMenuIndirectSized(const void* menuTemplate, size_t size) {
    if (!menuTemplate || size < 4)
        return 0;
    const BYTE* p = static_cast<const BYTE*>(menuTemplate);
    WORD offset;
    std::memcpy(&offset, p + 2, 2);
    // The offset counts further header bytes after the first four: with 0 the items start at byte
    // 4, with 2 at byte 6. At least one byte must remain there.
    if (size_t(4) + offset >= size)
        return 0;
    HMENU menu = CreateMenu();
    if (!ReadLevel(menu, p + 4 + offset, p + size, 0)) {
        DestroyMenu(menu);
        return 0;
    }
    return menu;
}

HMENU LoadMenuIndirect(const void* menuTemplate) {
    // Without a size the template is trusted to end with MF_END, as the
    // original's callers guarantee; 64 KB bounds a broken one.
    return LoadMenuIndirectSized(menuTemplate, 0x10000);
}

// Menus of the program's resources, in the template format above.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    if (!name)
        return 0;
    HRSRC r = FindResource(instance, name, RT_MENU);
    if (!r)
        return 0;
    HGLOBAL g = LoadResource(instance, r);
    const void* data = g ? LockResource(g) : nullptr;
    // The menu keeps its own copies of the texts, so the resource can be released as soon as the
    // menu is built.
    HMENU menu = data ? LoadMenuIndirectSized(data, SizeofResource(instance, r)) : 0;
    if (g)
        FreeResource(g);
    return menu;
}
