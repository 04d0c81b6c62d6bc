// Key queues that sendkey builds from its values, the keys played into an
// edit control of the editor, and the input method's modes.
#include <gtest/gtest.h>

#include "tests/macroengine/testhost.h"

namespace {

std::string Queue() {
    uint16_t keys[1000];
    uint8_t kinds[1000];
    int n = KeyQueueEvents(keys, kinds, 1000);
    std::string out;
    for (int i = 0; i < n; i++) {
        char item[24];
        std::snprintf(item, sizeof item, "%s%X:%d", i ? " " : "", keys[i], kinds[i]);
        out += item;
    }
    return out;
}

// Runs the statement, then takes messages until the queue is played.
std::string PlayAndQueue(const std::string& statement) {
    testhost::RunSource("sub main\n" + statement + "\nend sub\n");
    std::string q = Queue();
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return q;
}

TEST(MacroKeys, QueuesFromValues) {
    testhost::OwnerWindow owner;
    SetFocus(owner.hwnd);
    const std::string start = "11:0 10:0 12:1";  // no modifier left held
    const struct {
        const char* statement;
        std::string queue;
    } cases[] = {
        {"sendkey \"Ab\"", " 10:2 41:2 41:0 10:0 42:2 42:0"},
        {"sendkey KEY_CONTROL, \"x\"", " 11:2 58:2 58:0 11:0"},
        {"sendkey KEY_SHIFT, \"a\"", " 10:2 10:0 41:2 41:0"},
        {"sendkey KEY_MENU, KEY_F4", " 12:3 73:3 73:1 12:1"},
        {"sendkey2 KEY_RETURN, \"1\"", " D:2 D:0 31:2 31:0"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayAndQueue(c.statement), start + c.queue) << c.statement;
    // Caps Lock is turned off first (and stays off).
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CAPITAL] |= 1;
    SetKeyboardState(state);
    ASSERT_TRUE(GetKeyState(VK_CAPITAL) & 1);
    EXPECT_EQ(PlayAndQueue("sendkey \"a\""), "14:2 14:0 " + start + " 41:2 41:0");
    // A sendkey while keys play adds to the queue; past 998 events the rest
    // is dropped.
    std::string five;
    for (int i = 0; i < 5; i++) five += "sendkey string$(100, 65)\n";
    PlayAndQueue(five);
    uint16_t keys[1000];
    uint8_t kinds[1000];
    EXPECT_EQ(KeyQueueEvents(keys, kinds, 1000), 998);
    // At most 101 values: an operand after them is an error.
    EXPECT_EQ(testhost::RunSource("sub main\nsendkey string$(101, 65), \"x\"\nend sub\n"),
              "[ＶＪ：マクロエラー] t.mac 2行\n" + std::string(RuntimeErrorText(19)) + "\n");
}

TEST(MacroKeys, PlayedIntoAnEditControl) {
    testhost::OwnerWindow owner;
    HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, owner.hwnd, (HMENU)5, 0, nullptr);
    SetFocus(edit);
    PlayAndQueue("sendkey \"Ab1\", KEY_LEFT, \"!\"");
    char text[64] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "Ab!1");
}

// The abort poll drops the keyboard messages it takes; its count of lines
// starts again with every run, so the lines of earlier runs never bring it
// in just behind a run's sendkey.
TEST(MacroKeys, PlayedWhateverEarlierRunsLeft) {
    testhost::OwnerWindow owner;
    HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, owner.hwnd, (HMENU)5, 0, nullptr);
    SetFocus(edit);
    for (int lines = 0; lines < 52; lines++) {
        std::string earlier = "dim i\nsub main\n";
        for (int i = 0; i < lines; i++) earlier += "i = i + 1\n";
        testhost::RunSource(earlier + "end sub\n");
        SetWindowText(edit, "");
        PlayAndQueue("sendkey \"x\"");
        char text[64] = "";
        GetWindowText(edit, text, sizeof text);
        EXPECT_STREQ(text, "x") << lines << " lines before";
    }
}

TEST(MacroKeys, InputMethodModes) {
    testhost::OwnerWindow owner;
    SetFocus(owner.hwnd);
    const struct {
        int set;
        int status;
    } cases[] = {{6, 6}, {2, 2}, {4, 4}, {5, 5}, {7, 7}, {9, 4}, {2, 2}, {1, 4}, {3, 4}, {0, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(testhost::RunSource("sub main\nimemode " + std::to_string(c.set) + "\nprint str$(imestatus)\nend sub\n"),
                  " " + std::to_string(c.status) + "\n")
            << c.set;
    SetFocus(0);
    EXPECT_EQ(testhost::RunSource("sub main\nprint str$(imestatus())\nend sub\n"), "0\n");
}

}  // namespace
