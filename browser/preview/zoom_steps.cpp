/*
 * Walks the fixed zoom table one step up or down and picks the stretch mode by picture size.
 */
#include "browser/preview/zoom_steps.h"

namespace qv {

// Example: 150 goes in to 200 and out to 100; 5 goes out to 10.
int ZoomStepIn(int percent) {
  for (int step : kZoomSteps)
    if (step > percent) return step;
  return kZoomSteps.back();
}

int ZoomStepOut(int percent) {
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
    if (*it < percent) return *it;
  return kZoomSteps.front();
}

TStretchMode ZoomStretchMode(int graphicWidth, int graphicHeight) {
  return graphicWidth > 1000 || graphicHeight > 1000 ? smMedium : smFast;
}

}  // namespace qv
