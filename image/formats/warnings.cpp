/*
 * Keeps one process-wide prompt hook behind a mutex. ShowPrompt copies the hook under the lock and
 * calls it after releasing the lock, so a hook may block or replace itself without deadlock. With
 * no hook installed, every prompt answers OK. HandleReaderWarning maps a reader's warning action
 * onto a prompt and a continue, abort or raise outcome.
 */
#include "image/formats/warnings.h"

#include <mutex>

namespace qv {

namespace {
std::mutex hookMutex;
TPromptHook& HookSlot() {
  static TPromptHook hook;
  return hook;
}
}  // namespace

void SetPromptHook(TPromptHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex);
  HookSlot() = std::move(hook);
}

TPromptResult ShowPrompt(const std::string& caption, const std::string& text,
                         TPromptButtons buttons) {
  TPromptHook hook;
  {
    std::lock_guard<std::mutex> lock(hookMutex);
    hook = HookSlot();
  }
  return hook ? hook(caption, text, buttons) : TPromptResult::OK;
}

TWarningOutcome HandleReaderWarning(TPGWarningAction action, const std::string& tag,
                                    const std::string& text) {
  std::string caption = tag + GetMessage(28);
  switch (action) {
    case pgwaIgnore: return TWarningOutcome::Continue;
    case pgwaOKBox: ShowPrompt(caption, text, TPromptButtons::OK); return TWarningOutcome::Continue;
    case pgwaOKCancelBox:
      return ShowPrompt(caption, text, TPromptButtons::OKCancel) == TPromptResult::OK
                 ? TWarningOutcome::Continue
                 : TWarningOutcome::Aborted;
    case pgwaRaise: return TWarningOutcome::Raise;
  }
  // Reached only for an action value outside the listed cases.
  return TWarningOutcome::Continue;
}

}  // namespace qv
