#pragma once

#include "project/Parsers.h"

class QLineEdit;
class QPlainTextEdit;

namespace controls
{

// What project files say about typing into a text control, where the toolkit's own rules
// differ: a maximum length of 0 means no limit (not the toolkit's 32,767), and letter case is
// converted as the text arrives.
void ApplyLineEditInput(QLineEdit *edit, int maxLength, project::TEditCharCase charCase);

// The same for a memo. The length limit holds for what the user types, pastes or drops; text
// that the program puts in (a loaded record) stays whole. Without `wantReturns`, Enter goes on
// to the form (its default button) and Ctrl+Enter still starts a new line.
void ApplyMemoInput(QPlainTextEdit *memo, int maxLength, project::TEditCharCase charCase,
                    bool wantReturns);

} // namespace controls
