// Run-time display of an analysis.
#pragma once

// STANDIN: there are no analysis windows yet; the progress of a run is not shown.
void viewer_ShowProgress(double inDuration);
