// Layout presets of the bars and the resident list.
#pragma once

// Applies preset n (0-5) of the context menu's layout items.
void ApplyLayoutPreset(int n);
