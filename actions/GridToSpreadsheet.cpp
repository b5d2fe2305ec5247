/*
 * Exports a grid's visible columns to a workbook in a temporary file and opens it with the
 * desktop's handler for .xlsx files. The action checks that such a handler exists and finds the
 * grid named by FResultControl. It then reserves a unique temporary name and writes the workbook
 * there through WriteGridWorkbook, removing the file if writing fails.
 */
#include "actions/GridToSpreadsheet.h"

#include "controls/SearchInputs.h"
#include "controls/dbButton.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "reports/export/XlsxWorkbook.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QTemporaryFile>

namespace actions
{

bool WriteGridWorkbook(const controls::TdbStringGridEx &grid, const QString &path, QString *error)
{
    // A column counts as visible only when neither its own hidden flag nor the view hides it.
    QList<int> columns;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.gridColumn(c).hidden && !grid.isColumnHidden(c))
            columns.append(c);
    if (columns.isEmpty()) {
        if (error)
            *error = QStringLiteral("The grid %1 shows no column.").arg(grid.objectName());
        return false;
    }
    reports::XlsxWorkbook book(path);
    if (!book.open(grid.objectName(), error))
        return false;
    reports::XlsxStyle header;
    header.fill = QColor(200, 200, 200);
    header.border = true;
    header.shrinkToFit = true;
    reports::XlsxStyle cell;
    cell.border = true;
    cell.shrinkToFit = true;
    for (int i = 0; i < columns.size(); ++i) {
        // Widths below 40 are raised to 40. Row 0 holds the captions, so grid row r goes to sheet
        // row r + 1.
        book.setColumnWidth(i, std::max(40, grid.columnWidth(columns[i])));
        book.writeText(0, i, grid.gridColumn(columns[i]).caption, header);
    }
    const int rows = grid.rowCount();
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < columns.size(); ++i)
            book.write(r + 1, i, grid.Cells(columns[i], r), cell);
    return book.close(error);
}

bool GridToSpreadsheetAction(platform::Runtime &rt, controls::TdbButton &button,
                             project::TAForm &form)
{
    if (!rt.ui().canOpenType(QStringLiteral(".xlsx"))) {
        rt.ui().messageBox(&form, rt.Lang.Your_computer_does_not_have_Excel, rt.Lang.Error,
                           platform::MessageIcon::Information);
        return false;
    }
    auto *grid = qobject_cast<controls::TdbStringGridEx *>(
        controls::FindOnForm(&form, button.FResultControl));
    if (!grid)
        return false;
    // A fresh private name of its own; the workbook is put there whole.
    QTemporaryFile reserved(QDir::tempPath() + QStringLiteral("/orvane-XXXXXX.xlsx"));
    // Auto-remove is off so the file survives this object and stays for the program that opens it.
    reserved.setAutoRemove(false);
    QString error;
    if (!reserved.open()) {
        rt.ui().messageBox(&form, reserved.errorString(), rt.Lang.Error,
                           platform::MessageIcon::Error);
        return false;
    }
    const QString path = reserved.fileName();
    // The reserved file is closed before writing, since the workbook writer opens the path itself.
    reserved.close();
    if (!WriteGridWorkbook(*grid, path, &error)) {
        QFile::remove(path);
        // A grid without visible columns gives nothing, without a message.
        bool anyColumn = false;
        // Counting visible columns again separates the no-column failure, which stays silent, from
        // a write error, which is shown.
        for (int c = 0; c < grid->columnCount() && !anyColumn; ++c)
            anyColumn = !grid->gridColumn(c).hidden && !grid->isColumnHidden(c);
        if (anyColumn)
            rt.ui().messageBox(&form, error, rt.Lang.Error, platform::MessageIcon::Error);
        return false;
    }
    rt.ui().shellOpen(path);
    return true;
}

} // namespace actions
