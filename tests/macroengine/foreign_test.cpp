// Other programs' windows: appactivate and appactivate2 find them by title
// as the window manager lists them, and sendkey then types into them
// through the display; activating one of the editor's windows again brings
// the keys back to the journal playback.
#include <gtest/gtest.h>

#include "plat/desktop.h"
#include "tests/macroengine/testhost.h"

namespace {

TEST(MacroForeignWindows, ActivatedAndTypedInto) {
    testhost::OwnerWindow owner;
    plat::HeadlessSetForeignWindows({{0x400001, "メモ帳 - a.txt"}, {0x400002, "Other"}, {0x400003, "memo"}});
    EXPECT_EQ(testhost::RunSource("sub main\nprint hex$(appactivate(\"Other\")) & \" \" & hex$(appactivate(\"None\"))\n"
                                  "print hex$(appactivate2(\"メモ\")) & \" \" & hex$(appactivate2(\"MEM\"))\n"
                                  "sendkey \"a\", KEY_RETURN\nend sub\n"),
              "400002 0\n400001 400003\n");
    EXPECT_EQ(plat::HeadlessActiveForeignWindow(), 0x400003u);
    EXPECT_FALSE(KeyPlaybackRunning());
    using Key = std::pair<unsigned, bool>;
    EXPECT_EQ(plat::HeadlessForeignKeys(),
              (std::vector<Key>{{VK_CONTROL, false}, {VK_SHIFT, false}, {VK_MENU, false}, {'A', true}, {'A', false},
                                {VK_RETURN, true}, {VK_RETURN, false}}));
    // The editor's own frame: the keys play into it again.
    EXPECT_EQ(testhost::RunSource("dim n\nsub main\nn = appactivate2(\"frame\")\nprint str$(n <> 0)\nsendkey \"b\"\n"
                                  "end sub\n"),
              "-1\n");
    EXPECT_TRUE(KeyPlaybackRunning());
    EXPECT_EQ(plat::HeadlessForeignKeys().size(), 7u);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

}  // namespace
