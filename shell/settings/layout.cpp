// Layout presets of the bars and the resident list.
#include "shell/settings/layout.h"

// Stand-in: changes no layout yet.
void ApplyLayoutPreset(int) {}
