#pragma once

#include <QMetaEnum>
#include <QObject>

namespace controls
{
Q_NAMESPACE

// The default action of a button.
enum class TActionDbType {
    adbNone,
    adbSearch,
    adbNewRecord,
    adbSaveRecord,
    adbShowRecord,
    adbDelete,
    adbSQL,
    adbReportNoSQL,
    adbReport,
    adbShowForm,
    adbCloseForm,
    adbGridToExcel
};
Q_ENUM_NS(TActionDbType)

// Where a report goes.
enum class TReportOpenIn {
    rpoPreview,
    rpoPrint,
    rpoPrintQuick,
    rpoExcel,
    rpoWord,
    rpoPDF,
    rpoHTML,
    rpoODT,
    rpoODS,
    rpoJPEG,
    rpoTIFF
};
Q_ENUM_NS(TReportOpenIn)

// How a picture or file belongs to its record: stored in it, or a link to a file or folder.
enum class TTypeFileDatabase { tflStore, tflLinkFile, tflLinkFolder };
Q_ENUM_NS(TTypeFileDatabase)

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
Q_ENUM_NS(TCheckBoxState)

// Exact, case-sensitive name of an enumeration value; `fallback` for any other text.
// QMetaEnum::keyToValue is not enough: it also takes scope-qualified and "|"-joined names.
template <typename E> E EnumFromName(const QString &name, E fallback)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i)
        if (name == QLatin1StringView(meta.key(i)))
            return static_cast<E>(meta.value(i));
    return fallback;
}

} // namespace controls
