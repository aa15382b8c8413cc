// How much undo a document keeps: the "Limit Undo/Redo to" preference (states beyond the
// current one) and a byte budget for the states held in memory and in the private folder,
// which lives in memory too. Both are read afresh at every change.
#pragma once

#include <cstdint>

namespace qv {

// "UndoLevels" of the viewer's preferences, 1 .. 256.
int UndoLevelsSetting();
// "UndoBudgetMB" under the viewer's key (1 .. 1048576), else a quarter of the memory the
// system reports available when first asked.
uint64_t UndoBudgetBytes();
uint64_t AvailableMemoryBytes();

}  // namespace qv
