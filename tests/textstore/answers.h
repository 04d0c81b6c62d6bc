// Answers message boxes and dialogs in tests and records what they said.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "textstore/msgbox.h"

struct ShownMessage {
    std::string text;
    std::string caption;
    unsigned style;
    bool dialog;
};

class MessageAnswers {
public:
    MessageAnswers() { SetMessageAnswerHook(&MessageAnswers::Answer); Instance() = this; }
    ~MessageAnswers() { SetMessageAnswerHook(nullptr); Instance() = nullptr; }
    // Answers given in order; when they run out, the default answer.
    void Queue(int answer) { queued.push_back(answer); }
    int fallback = IDOK;
    std::vector<ShownMessage> shown;

private:
    std::deque<int> queued;
    static MessageAnswers*& Instance()
    {
        static MessageAnswers* current = nullptr;
        return current;
    }
    static int Answer(const char* text, const char* caption, unsigned style, bool dialog)
    {
        MessageAnswers* self = Instance();
        self->shown.push_back({text ? text : "", caption ? caption : "", style, dialog});
        if (self->queued.empty()) return self->fallback;
        int a = self->queued.front();
        self->queued.pop_front();
        return a;
    }
};
