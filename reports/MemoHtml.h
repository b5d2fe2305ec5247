#pragma once

// Memo texts that may carry simple formatting tags (<b>, <i>, <u>, <s>, <sub>, <sup>,
// <font color=...>, <br>): the plain text they show, and safe rich text for drawing them.

#include <QColor>
#include <QList>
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

// A stretch of such rich text with one look: what its tags switch on (the text's own font
// adds to it), and its colour (invalid: the text's own). A line break is a run of "\n".
struct RichRun {
    QString text;
    bool bold = false, italic = false, underline = false, strike = false;
    int position = 0; // -1 lowered, 1 raised
    QColor color;

    bool sameLook(const RichRun &o) const
    {
        return bold == o.bold && italic == o.italic && underline == o.underline &&
               strike == o.strike && position == o.position && color == o.color;
    }
};

// The runs of the rich text memoHtml made, for exports that write formatting of their own.
QList<RichRun> richRuns(const QString &rich);

} // namespace reports
