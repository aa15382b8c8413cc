#include "image/core/canvas.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {
TPGCanvasFactory& FactorySlot() {
  static TPGCanvasFactory factory;
  return factory;
}
// Canvases are used from the GUI thread only, so this list needs no lock.
std::vector<TPGCanvas*>& SurfaceList() {
  static std::vector<TPGCanvas*> list;
  return list;
}
}  // namespace

void SetCanvasFactory(TPGCanvasFactory factory) { FactorySlot() = std::move(factory); }
const TPGCanvasFactory& CanvasFactory() { return FactorySlot(); }

void RegisterCanvasSurface(TPGCanvas* canvas) {
  auto& list = SurfaceList();
  if (std::find(list.begin(), list.end(), canvas) == list.end()) list.push_back(canvas);
}

void UnregisterCanvasSurface(TPGCanvas* canvas) {
  auto& list = SurfaceList();
  list.erase(std::remove(list.begin(), list.end(), canvas), list.end());
}

void ReleaseAllCanvasSurfaces() {
  // ReleaseHandle unregisters, so work on a copy.
  auto copy = SurfaceList();
  for (TPGCanvas* c : copy) c->ReleaseHandle();
}

}  // namespace qv
