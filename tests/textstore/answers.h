// Answers message boxes and the message dialog in tests, as a person
// would: through the headless window manager's modal callback, pressing the
// button of the queued answer; records what each box said.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "plat/headless.h"
#include "plat/kernel.h"
#include "textstore/msgbox.h"
#include "win.h"

struct ShownMessage {
    std::string text;
    std::string caption;
    unsigned style;  // MB_ bits of a box; the MD_ flags of the dialog's buttons
    bool dialog;
};

class MessageAnswers {
public:
    MessageAnswers()
    {
        plat::HeadlessUse();
        WNDCLASS wc{};
        if (!GetClassInfo(plat::ProgramInstance(), "ExStatic", &wc)) registered = RegisterExStaticClass(0) == 1;
        Arm();
    }
    // Takes the modal callback (again): plat::HeadlessUse drops it.
    void Arm() { plat::HeadlessSetModalCallback([this] { Answer(); }); }
    ~MessageAnswers()
    {
        plat::HeadlessSetModalCallback(nullptr);
        if (registered) UnregisterClass("ExStatic", plat::ProgramInstance());
    }
    MessageAnswers(const MessageAnswers&) = delete;
    MessageAnswers& operator=(const MessageAnswers&) = delete;

    // Answers given in order; when they run out, the default answer.
    void Queue(int answer) { queued.push_back(answer); }
    int fallback = IDOK;
    std::vector<ShownMessage> shown;
    // Called while a box waits, before it is answered (for looking at state
    // that holds only while a box is up).
    void (*whileShown)() = nullptr;

private:
    std::deque<int> queued;
    bool registered = false;

    static std::string Text(HWND window)
    {
        char text[2048] = "";
        if (window) GetWindowText(window, text, sizeof text);
        return text;
    }
    static bool Shown(HWND box, int id)
    {
        HWND b = GetDlgItem(box, id);
        return b && IsWindowVisible(b);
    }

    void Answer()
    {
        HWND box = GetActiveWindow();
        HWND boxText = box ? GetDlgItem(box, 0xFFFF) : HWND(0);
        HWND dialogText = box ? GetDlgItem(box, IDC_MESSAGE_TEXT) : HWND(0);
        if (!boxText && !dialogText) {
            // Some other modal loop: leave it, so that a test cannot hang.
            plat::HeadlessKey(VK_ESCAPE);
            return;
        }
        ShownMessage m{Text(dialogText ? dialogText : boxText), Text(box), 0, dialogText != 0};
        if (m.dialog) {
            const struct { int id; unsigned flag; } buttons[] = {
                {IDOK, MD_OK}, {IDCANCEL, MD_CANCEL}, {IDYES, MD_YES}, {IDNO, MD_NO}, {IDC_HELP_BUTTON, MD_HELP}};
            for (auto b : buttons)
                if (Shown(box, b.id)) m.style |= b.flag;
        } else {
            m.style = unsigned(GetWindowLong(box, DWL_USER));
        }
        shown.push_back(m);
        if (whileShown) whileShown();
        int answer = fallback;
        if (!queued.empty()) {
            answer = queued.front();
            queued.pop_front();
        }
        // A button the box does not have: Cancel, else No, else the default
        // button answers, so that nothing is agreed to unasked.
        for (int id : {answer, int(IDCANCEL), int(IDNO)}) {
            if (Shown(box, id)) {
                PostMessage(box, WM_COMMAND, WPARAM(id), 0);
                return;
            }
        }
        plat::HeadlessKey(VK_RETURN);
    }
};
