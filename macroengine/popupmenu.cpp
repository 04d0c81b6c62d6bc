// Popup menus built from string arrays and menu files: popupmenu and
// popupmenuf$.
//
// Stand-in: both functions raise the run-time error that they are not
// available yet.
#include "macroengine/engine.h"
#include "macroengine/later.h"

[[maybe_unused]] static const char Version[] = "@(#)popupmenu.cpp version=1";

intptr_t CallPopupFunction(uint8_t code, int16_t*) {
    RaiseNotAvailable(KeywordName(code));
    return FAIL_MARKER;
}
