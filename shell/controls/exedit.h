// The extended edit control "VJExEdit": an EDIT field whose kind follows
// from its control id.
#pragma once

#include "win.h"

enum class ExEditKind { Text, Number, FileName, Letters, SignedNumber };

// The kind of a field with that control id (by the id modulo 100).
ExEditKind ExEditKindOfId(int id);

// Registers the class with the extra class style; 1, or 0 on failure.
int RegisterExEdit(HINSTANCE instance, UINT extraStyle);
