// What happens when the preview changes: every page that shows the rendered
// sound of the view range follows it from here.

#include "app/brimvale_view.h"

void CBrimvaleView::PreviewChanged()
{
    SyncCodexData();
    UpdateLevelMeters();
    UpdateApprenticeBindings();
    SyncMaesterPreview();
    SyncCodexCursor();
}
