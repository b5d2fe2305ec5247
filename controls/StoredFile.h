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

// Adds the blob and name columns of a stored picture or file. `pictureBytes` gives a
// picture's bytes; files are read from their path. A linked file is copied into the copy-to
// folder first, and the path the record keeps comes back in `file.fileName` and
// `file.copiedPath`.
void AddStoredFileColumns(const RecordContext &context, SaveRequest &request, StoredFile &file,
                          const std::function<QByteArray()> &pictureBytes);

} // namespace controls
