#pragma once

#include "CodePage.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

namespace script {

// Archives of zlib-compressed files: a count, then for each entry its name (in a
// single-byte code page), its size (-1 for an empty file) and one zlib stream at level 9.
// Every routine returns false with `error` set when it fails. An archive, and each extracted
// file, is written beside its final name and put in place only when complete, so a failure
// never leaves a cut file where a whole one was; files extracted before a failure stay.
class Archive
{
public:
    explicit Archive(const CodePage &codePage = CodePage()) : m_codePage(codePage) {}

    // Writes the files `sources` under the entry names `names` (parallel lists) into
    // `target`. Nothing is written when `sources` is empty.
    bool write(const QString &target, const QStringList &sources, const QStringList &names,
               QString *error) const;

    // Extracts every entry below `destination`. Backslashes in names separate folders; an
    // entry that would land outside `destination` is refused.
    bool extract(const QString &archive, const QString &destination, QString *error) const;

    // Hands every entry to `take` in archive order; `take` returns false to stop.
    using EntryHandler = std::function<bool(const QString &name, const QByteArray &data)>;
    bool read(const QString &archive, const EntryHandler &take, QString *error) const;
    // The same from an open device; `label` names it in messages.
    bool read(QIODevice &device, const QString &label, const EntryHandler &take,
              QString *error) const;

    // All files below `folder` (folders before their content, by name), as an archive whose
    // entry names are the paths below `folder` with backslashes. An empty folder gives no
    // archive (and no error).
    bool compressDirectory(const QString &folder, const QString &target, QString *error) const;
    // One file as a one-entry archive named by the file name.
    bool compressFile(const QString &file, const QString &target, QString *error) const;

private:
    CodePage m_codePage;
};

} // namespace script
