#pragma once
// Data validation in the window: an entry its cell's rule refuses is answered as the rule's
// error style says, with the file's own title and message; a list rule offers its items
// while the cell is edited.

#include <QString>

#include "numora/sheet/Workbook.h"

class QLineEdit;

namespace numora {

class UserPrompts;

// Whether an entry that breaks RULE is kept: a stop refuses it (the user corrects it), a
// warning asks whether to keep it, information tells and keeps it unless cancelled.
bool KeepRefusedEntry(UserPrompts& Prompts, const sheet::Validation& Rule);

// Gives the cell editor of (Col, Row) the drop-down of its list rule's items, shown as the
// editing starts; nothing when the cell has no list or its rule hides the drop-down.
void OfferValidationList(QLineEdit& Editor, const sheet::Sheet& S, int Col, int Row);

}  // namespace numora
