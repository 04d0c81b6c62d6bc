// View upkeep around commands.
#include "editing/view.h"

// Stand-in: clamps the cursor and top rows but invalidates nothing yet.
void ClampCursorToDocument(Document* doc)
{
    int32_t last = doc->RowCount > 0 ? doc->RowCount - 1 : 0;
    if (doc->CursorRow > last) doc->CursorRow = last;
    if (doc->TopRow > last) doc->TopRow = last;
    if (doc->TopRow > doc->CursorRow) doc->TopRow = doc->CursorRow;
}
