/*
 * Applies a project's length limit and letter case to line edits and memos. A line edit gets the
 * toolkit's length limit plus a validator that converts case. A memo gets a MemoInput attached as
 * its child, which filters Enter keys and reworks each inserted piece after the document changes.
 * inCase is the conversion both share.
 */
#include "controls/TextInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <limits>

namespace controls
{

namespace
{

QString inCase(const QString &text, project::TEditCharCase charCase)
{
    switch (charCase) {
    case project::TEditCharCase::ecUpperCase:
        return text.toUpper();
    case project::TEditCharCase::ecLowerCase:
        return text.toLower();
    case project::TEditCharCase::ecNormal:
        break;
    }
    return text;
}

// Line edits let a validator rewrite the text on every change, typed, pasted or set.
class CaseValidator : public QValidator
{
public:
    CaseValidator(project::TEditCharCase charCase, QObject *parent)
        : QValidator(parent), m_case(charCase)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        // The validator never rejects; it only rewrites, so the result is always Acceptable.
        const QString converted = inCase(input, m_case);
        if (converted != input) {
            // A conversion may change the length (German sharp s to "SS").
            pos = qBound(0, int(pos + converted.size() - input.size()), int(converted.size()));
            input = converted;
        }
        return Acceptable;
    }

private:
    project::TEditCharCase m_case;
};

class MemoInput : public QObject
{
public:
    MemoInput(QPlainTextEdit *memo, int maxLength, project::TEditCharCase charCase,
              bool wantReturns)
        : QObject(memo), m_memo(memo), m_maxLength(maxLength), m_case(charCase),
          m_wantReturns(wantReturns)
    {
        // The filter sees key presses before the memo handles them.
        memo->installEventFilter(this);
        connect(memo->document(), &QTextDocument::contentsChange, this, &MemoInput::changed);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // With wantReturns, the memo handles Enter itself, and every event other than a key press
        // passes through untouched.
        if (m_wantReturns || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Ctrl+Enter is how a line break is still typed.
        if (key->modifiers() & Qt::ControlModifier) {
            if (!m_memo->isReadOnly())
                m_memo->textCursor().insertText(QStringLiteral("\n"));
            return true;
        }
        // Not for the memo: the form's own Enter handling (its default button) gets it.
        if (QWidget *parent = m_memo->parentWidget()) {
            // A new event goes to the parent, and returning true keeps the memo from inserting a
            // line break of its own.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(),
                           key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(parent, &copy);
        }
        return true;
    }

private:
    void changed(int position, int, int added)
    {
        // m_busy stops the edits made below from re-entering this handler, and pure deletions need
        // no work.
        if (m_busy || added <= 0)
            return;
        QTextDocument *doc = m_memo->document();
        // Text the program sets arrives with the undo history switched off; the length limit
        // is for what the user enters.
        const bool userInput = doc->isUndoRedoEnabled();
        m_busy = true;
        QTextCursor cursor(doc);
        // Joining the previous edit block merges the conversion and trimming into the user's own
        // edit, so one undo removes all of it.
        cursor.joinPreviousEditBlock();
        int end = position + added;
        if (m_case != project::TEditCharCase::ecNormal) {
            cursor.setPosition(position);
            // characterCount counts the document's final paragraph separator, hence the −1 bound.
            cursor.setPosition(qMin(end, doc->characterCount() - 1), QTextCursor::KeepAnchor);
            const QString piece = cursor.selectedText();
            const QString converted = inCase(piece, m_case);
            if (converted != piece) {
                // selectedText gives line breaks as paragraph separators, so they are turned back
                // into "\n" before the text is inserted again.
                cursor.insertText(QString(converted).replace(QChar::ParagraphSeparator, u'\n'));
                end = cursor.position();
            }
        }
        const int length = doc->characterCount() - 1;
        if (userInput && m_maxLength > 0 && length > m_maxLength) {
            // Only newly added text is trimmed, from its end. With limit 10, length 13 and 5
            // characters added at 4–9, excess = min(3, 5) = 3, and 6–9 is removed.
            const int excess = qMin(length - m_maxLength, end - position);
            cursor.setPosition(end - excess);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
        m_busy = false;
    }

    QPlainTextEdit *m_memo;
    int m_maxLength;
    project::TEditCharCase m_case;
    bool m_wantReturns;
    bool m_busy = false;
};

} // namespace

void ApplyLineEditInput(QLineEdit *edit, int maxLength, project::TEditCharCase charCase)
{
    // 0 or a negative limit means no limit, so it becomes the largest int.
    edit->setMaxLength(maxLength > 0 ? maxLength : std::numeric_limits<int>::max());
    if (charCase != project::TEditCharCase::ecNormal)
        edit->setValidator(new CaseValidator(charCase, edit));
}

void ApplyMemoInput(QPlainTextEdit *memo, int maxLength, project::TEditCharCase charCase,
                    bool wantReturns)
{
    // The MemoInput is parented to the memo, so it lives and dies with the memo; no pointer to it
    // is kept.
    new MemoInput(memo, maxLength, charCase, wantReturns);
}

} // namespace controls
