// What the fakes of the higher folders' services record, for the text
// store's tests.
#pragma once

#include <cstdint>
#include <string>

struct FakeServiceCalls {
    int redraws = 0;
    int eventMacros = 0;
    int listRefreshes = 0;
    int escapePressed = 0;   // what IsEscapePressed answers
    uint16_t helpContext = 0;
    std::string status;      // the last status message
};
extern FakeServiceCalls FakeCalls;
