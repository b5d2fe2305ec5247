#pragma once

#include "controls/DataControl.h"
#include "controls/Enums.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace controls
{

// A picture or file that a record stores in a blob column or links by its path, with the
// companion column field + "_filename".
struct StoredFile {
    QString field;
    QString fileName;
    QString copyTo;
    TTypeFileDatabase type = TTypeFileDatabase::tflStore;
    bool changed = false;
    // A file control, as opposed to a picture control.
    bool isFile = false;
    // The stored path of a copy this control already made in the copy-to folder; a retry of
    // the save stores it again instead of copying once more.
    QString copiedPath;
};

// The name under which a stored file is written into a folder of ours: the stored name
// without any folder part, drive letter or climbing ("..", "/etc/x", "C:\\x", "a\\b" all
// lose everything up to their last name); a name that comes out empty, "." or ".." becomes
// "file".
QString SafeStoredFileName(const QString &storedName);

// Writes the bytes as `storedName` into a fresh temporary folder that only this user can
// read; the path written, or the empty text when writing failed.
QString WriteToPrivateTemporaryFolder(const QByteArray &bytes, const QString &storedName);

// Adds the blob and name columns of a stored picture or file. `pictureBytes` gives a
// picture's bytes; files are read from their path. A linked file is copied into the copy-to
// folder first, and the path the record keeps comes back in `file.fileName` and
// `file.copiedPath`.
void AddStoredFileColumns(const RecordContext &context, SaveRequest &request, StoredFile &file,
                          const std::function<QByteArray()> &pictureBytes);

} // namespace controls
