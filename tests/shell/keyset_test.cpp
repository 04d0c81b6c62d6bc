// The key-definition dialogs in the running editor: a binding added with
// the key and action dialogs, used after OK, saved into the key file, and
// a cancelled edit that asks first.
#include "shellfixture.h"

#include <cstring>
#include <string>

#include "editing/commands.h"
#include "editing/keys.h"
#include "editing/keyset.h"
#include "editing/keyset.rh"
#include "textstore/msgbox.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

class KeySetTest : public ShellTest {
protected:
    std::vector<std::string> said;  // texts of the message dialogs, in order
    int step = 0;

    void SetUp() override
    {
        ShellTest::SetUp();
        WriteFile(Path("VJW.INI"), "");
        WriteFile(Path("VJWKEY.INI"), "; mine\r\n[Key]\r\nCTRL\t\tz\t= FileOpen\r\n");
        WriteFile(Path("memo.txt"), "text\r\n");
        ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    }

    static void Click(HWND dialog, int id)
    {
        HWND w = GetDlgItem(dialog, id);
        ASSERT_NE(w, 0) << id;
        plat::HeadlessClick(w, 3, 3);
    }

    static const CharKeyBinding* FindChar(uint8_t first, uint16_t modifiers)
    {
        for (const CharKeyBinding* b = CharTable; b->First; b++)
            if (b->First == first && !b->Second && b->Modifiers == modifiers) return b;
        return nullptr;
    }

    // Answers the dialogs of adding Ctrl+J bound to FileOpen; then, in the
    // list, pressEnd (IDOK, the save button or IDCANCEL).  The key dialog
    // types the characters of keys in turn (a retry after a refusal takes
    // the next); with text, the action is that string.
    void AddCtrlJ(int pressEnd, std::vector<int> questionAnswers, std::string keys = "j",
                  std::vector<std::string> texts = {})
    {
        answer = [this, pressEnd, questionAnswers, keys, texts](const std::string& caption) mutable {
            HWND dialog = GetActiveWindow();
            if (GetDlgItem(dialog, IDC_MESSAGE_TEXT)) {
                char text[512] = "";
                GetDlgItemText(dialog, IDC_MESSAGE_TEXT, text, sizeof text);
                said.push_back(text);
                int id = IDOK;
                if (!questionAnswers.empty() && GetDlgItem(dialog, IDYES)) {
                    id = questionAnswers.front();
                    questionAnswers.erase(questionAnswers.begin());
                }
                PostMessage(dialog, WM_COMMAND, WPARAM(id), 0);
                return;
            }
            if (caption.find("キー追加") != std::string::npos) {
                // The dialog starts from the key edited last.
                Click(dialog, IDC_KEYSET_CHAR_SIDE);
                if (!IsDlgButtonChecked(dialog, IDC_KEYSET_CHAR_CTRL)) Click(dialog, IDC_KEYSET_CHAR_CTRL);
                SetDlgItemText(dialog, IDC_KEYSET_CHARS, "");
                Click(dialog, IDC_KEYSET_CHARS);
                plat::HeadlessType(keys.substr(0, 1).c_str());
                if (keys.size() > 1) keys.erase(0, 1);
                Click(dialog, IDOK);
            } else if (caption.find("機能追加") != std::string::npos && !texts.empty()) {
                Click(dialog, IDC_KEYSET_KIND_STRING);
                SetDlgItemText(dialog, IDC_KEYSET_TEXT, texts.front().c_str());
                if (texts.size() > 1) texts.erase(texts.begin());
                Click(dialog, IDOK);
            } else if (caption.find("機能追加") != std::string::npos) {
                Click(dialog, IDC_KEYSET_KIND_COMMAND);
                HWND commands = GetDlgItem(dialog, IDC_KEYSET_COMMANDS);
                SendMessage(GetDlgItem(dialog, IDC_KEYSET_CATEGORY), LB_SETCURSEL, 0, 0);
                SendMessage(dialog, WM_COMMAND, IDC_KEYSET_CATEGORY,
                            MAKELPARAM(GetDlgItem(dialog, IDC_KEYSET_CATEGORY), LBN_SELCHANGE));
                SendMessage(commands, LB_SELECTSTRING, WPARAM(-1), LPARAM("FileOpen "));
                SendMessage(dialog, WM_COMMAND, IDC_KEYSET_COMMANDS, MAKELPARAM(commands, LBN_SELCHANGE));
                char keys[256] = "";
                GetDlgItemText(dialog, IDC_KEYSET_KEYS, keys, sizeof keys);
                shownKeys = keys;
                Click(dialog, IDOK);
            } else if (caption.find("キー定義設定") != std::string::npos) {
                if (step++ == 0) Click(dialog, IDC_KEYSET_ADD);
                else {
                    char line[512] = "";
                    HWND list = GetDlgItem(dialog, IDC_KEYSET_LIST);
                    SendMessage(list, LB_GETTEXT, SendMessage(list, LB_GETCURSEL, 0, 0), LPARAM(line));
                    selectedLine = line;
                    Click(dialog, pressEnd);
                }
            } else {
                plat::HeadlessKey(VK_ESCAPE);
            }
        };
    }
    std::string shownKeys;
    std::string selectedLine;
};

TEST_F(KeySetTest, AnAddedBindingWorksAfterOkAndIsNotSaved)
{
    AddCtrlJ(IDOK, {});
    KeySet(nullptr);
    EXPECT_EQ(selectedLine.substr(0, 6), " C  j ");
    EXPECT_NE(selectedLine.find("FileOpen"), std::string::npos);
    // The keys of the chosen command and where it is found.
    EXPECT_NE(shownKeys.find("Z><MenuBar1>"), std::string::npos) << shownKeys;
    EXPECT_NE(shownKeys.find("<Tool>"), std::string::npos) << shownKeys;
    const CharKeyBinding* b = FindChar('J', KEY_CTRL);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Row, CommandRowFromId(CommandIdFromName("FileOpen")));
    EXPECT_NE(FindChar('Z', KEY_CTRL), nullptr);
    EXPECT_EQ(ReadFile(Path("VJWKEY.INI")), "; mine\r\n[Key]\r\nCTRL\t\tz\t= FileOpen\r\n");
}

TEST_F(KeySetTest, SaveWritesTheKeySectionAndTheFileReadsBack)
{
    AddCtrlJ(IDC_KEYSET_SAVE, {IDYES});
    KeySet(nullptr);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("に保存します"), std::string::npos) << said[0];
    EXPECT_EQ(said[1], "キー定義を保存しました");
    std::string file = ReadFile(Path("VJWKEY.INI"));
    EXPECT_EQ(file.substr(0, 15), "; mine\r\n[Key]\r\n");
    EXPECT_NE(file.find("CTRL\t\tj\t= FileOpen\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("CTRL\t\tz\t= FileOpen\r\n"), std::string::npos) << file;
    EXPECT_NE(FindChar('J', KEY_CTRL), nullptr);
    // The next start has the binding.
    Shutdown();
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    const CharKeyBinding* b = FindChar('J', KEY_CTRL);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Row, CommandRowFromId(CommandIdFromName("FileOpen")));
}

TEST_F(KeySetTest, CancelAfterAChangeAsksAndNoGoesBack)
{
    // No keeps the dialog; the second cancel is agreed to.
    AddCtrlJ(IDCANCEL, {IDNO, IDYES});
    answer = [inner = answer, this](const std::string& caption) {
        HWND dialog = GetActiveWindow();
        if (step >= 2 && caption.find("キー定義設定") != std::string::npos && !GetDlgItem(dialog, IDC_MESSAGE_TEXT)) {
            step++;
            Click(dialog, IDCANCEL);
            return;
        }
        inner(caption);
    };
    KeySet(nullptr);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("変更したキー定義が無効になります"), std::string::npos);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(FindChar('J', KEY_CTRL), nullptr);
}

// A key already bound is asked about; No keeps the key dialog for another.
TEST_F(KeySetTest, ADuplicateKeyIsAskedAbout)
{
    AddCtrlJ(IDOK, {IDNO}, "zj");
    KeySet(nullptr);
    ASSERT_GE(said.size(), 1u);
    EXPECT_EQ(said[0], "同じキー操作がすでに設定されています\nかまわずに設定しますか？");
    EXPECT_NE(FindChar('J', KEY_CTRL), nullptr);
    int ctrlZ = 0;
    for (const CharKeyBinding* b = CharTable; b->First; b++)
        if (b->First == 'Z' && !b->Second && b->Modifiers == KEY_CTRL) ctrlZ++;
    EXPECT_EQ(ctrlZ, 1);
}

// A string whose key-file line would pass what the reader takes is refused
// at OK; a shorter one is taken.
TEST_F(KeySetTest, AStringTooLongForTheKeyFileIsRefused)
{
    const std::string quotes(128, '"');  // written doubled: 256 bytes
    AddCtrlJ(IDOK, {}, "j", {quotes, "short"});
    KeySet(nullptr);
    ASSERT_GE(said.size(), 1u);
    EXPECT_EQ(said[0], "キー定義の行が長すぎます\n文字列を短くしてください");
    const CharKeyBinding* b = CharTable;
    while (b->First && !(b->First == 'J' && (b->Modifiers & 0x1FFF) == KEY_CTRL)) b++;
    ASSERT_EQ(b->First, 'J');
    EXPECT_EQ(b->Modifiers & 0x8000, 0x8000);  // a string
    EXPECT_EQ(b->Row, -1);
}

}  // namespace
