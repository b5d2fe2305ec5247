#pragma once

// Memo texts that may carry simple formatting tags (<b>, <i>, <u>, <s>, <sub>, <sup>,
// <font color=...>, <br>): the plain text they show, and safe rich text for drawing them.

#include <QString>

namespace reports
{

struct MemoHtml {
    QString plain; // tags taken out, <br> as a line break, character entities as characters
    QString rich;  // only the tags above, everything else as text; line breaks as <br>
};

// Tags other than those above stay in the text as written, so a value such as "<ACME>"
// prints as it stands.
MemoHtml memoHtml(const QString &text);

} // namespace reports
