// Tools > Encrypt/Decrypt: asks for the password, then scrambles a copy of the picture on
// the document's worker (deriving the key takes a moment) and commits it as an edit.
#pragma once

namespace qv {

class TEditForm;
class TFrameForm;

void EncryptDocument(TEditForm& document);
void RegisterEncryptCommands(TFrameForm& frame);

}  // namespace qv
