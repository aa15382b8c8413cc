// The one prompt hook through which the library shows its save and reader warnings.
// The programs install a message box; without a hook every prompt answers OK.
#pragma once

#include <functional>
#include <string>

#include "image/core/messages.h"
#include "image/core/types.h"

namespace qv {

enum class TPromptButtons { OK, OKCancel };
enum class TPromptResult { OK, Cancel };

using TPromptHook = std::function<TPromptResult(const std::string& caption,
                                                const std::string& text, TPromptButtons)>;
void SetPromptHook(TPromptHook hook);
TPromptResult ShowPrompt(const std::string& caption, const std::string& text,
                         TPromptButtons buttons);

enum class TWarningOutcome { Continue, Aborted, Raise };
// Applies a reader's warning action: shows the box where the action asks for one.
TWarningOutcome HandleReaderWarning(TPGWarningAction action, const std::string& tag,
                                    const std::string& text);

// A reader meets something it can tolerate: go on, or raise the format's exception E with the
// tag and either the warning text or "Operation aborted on user request".
template <class E>
void ReaderWarning(TPGWarningAction action, const std::string& tag, const std::string& text) {
  switch (HandleReaderWarning(action, tag, text)) {
    case TWarningOutcome::Continue: return;
    case TWarningOutcome::Aborted: throw E(tag + GetMessage(29));
    case TWarningOutcome::Raise: throw E(tag + text);
  }
}

}  // namespace qv
