#pragma once

// TWord for scripts, working directly on .docx and .odt files: there is no word processor to
// automate here, and what scripts do with one (fill letters and contracts from templates,
// save them) needs only the documents themselves.

#include "LibraryHandlers.h"
#include "WordPackage.h"
#include "WordText.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace script
{

struct LibraryContext;

struct WordDocument {
    QString name;
    QString path; // empty for a document not saved yet
    bool readOnly = false;
    DocumentPackage package;
    DocumentBody body;
    int selection = 0; // where the selection starts (it is kept collapsed)
};

// The documents a script has open, the active one last activated. Every operation answers
// false with error set when it cannot be done; indexes count from 1.
class WordApplication : public QObject
{
    Q_OBJECT
public:
    // Relative file names are taken below folder.
    explicit WordApplication(const QString &folder = QString(), QObject *parent = nullptr);
    ~WordApplication() override;

    bool open(const QString &fileName, bool readOnly, QString *error);
    bool addDocument(QString *error);
    bool addTemplate(const QString &fileName, QString *error);
    int documentsCount() const { return int(m_documents.size()); }
    bool documentName(int index, QString *name, QString *error) const;
    bool activate(int index, QString *error);
    bool activeText(QString *text, QString *error) const;
    bool findAndReplace(const QString &findText, const QString &replaceText, bool replaceAll,
                        bool *found, QString *error);
    bool insert(const QString &text, int pos, QString *error);
    bool insertBefore(const QString &text, QString *error);
    bool insertAfter(const QString &text, QString *error);
    bool insertFile(const QString &fileName, QString *error);
    void setRange(int start, int end);
    bool rangeInsertBefore(const QString &text, QString *error);
    bool rangeInsertAfter(const QString &text, QString *error);
    bool saveAs(const QString &fileName, QString *error);
    bool closeActive(QString *error);
    void quit();

private:
    WordDocument *active(QString *error) const;
    QString resolve(const QString &fileName) const;
    bool load(const QString &path, WordDocument &doc, QString *error) const;
    bool insertAt(WordDocument &doc, int pos, const QString &text);
    QString newName();

    QString m_folder;
    std::vector<std::unique_ptr<WordDocument>> m_documents;
    int m_active = -1;
    int m_created = 0;
    int m_rangeStart = 0;
    int m_rangeEnd = 0;
};

// Word's special characters in find and replace texts: ^p paragraph, ^t tab, ^l line break,
// ^^ a caret.
QString wordSpecialCharacters(const QString &text);

// The members of TWord.
std::vector<MemberHandler> wordHandlers(const LibraryContext &context);
// Registers TWord with its members on the engine.
QStringList registerWord(pascal::Engine &engine, const LibraryContext &context);

} // namespace script
