// Fonts and the character-width cache of proportional documents.
#include "display/widthcache.h"

// Stand-in: selects no font yet.
void SelectMeasureFont(Document*) {}

// Stand-in: measures no font yet; every byte is CharWidth pixels wide.
int GetTextPixelWidth(Document* doc, const char*, int count)
{
    return count * (doc->CharWidth ? doc->CharWidth : 1);
}
