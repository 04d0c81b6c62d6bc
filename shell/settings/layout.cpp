// Layout presets of the bars and the resident list.
#include "shell/settings/layout.h"

[[maybe_unused]] static const char Version[] = "@(#)layout.cpp version=1";

// Stand-in: changes no layout yet.
void ApplyLayoutPreset(int) {}
