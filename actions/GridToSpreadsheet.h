#pragma once

// The grid copied into a new workbook (adbGridToExcel): the visible columns under a grey
// header row, opened in the desktop's spreadsheet program.

#include <QString>

namespace platform
{
class Runtime;
}
namespace project
{
class TAForm;
}
namespace controls
{
class TdbButton;
class TdbStringGridEx;
} // namespace controls

namespace actions
{

// False when the click stops (the after-click procedure then does not run).
bool GridToSpreadsheetAction(platform::Runtime &runtime, controls::TdbButton &button,
                             project::TAForm &form);

// Writes the grid's visible columns as a workbook: the captions in a light grey header row,
// the cells' display texts below as numbers, dates or texts, with borders and shrink-to-fit
// over the whole range. False with a message in error; also when no column is visible.
bool WriteGridWorkbook(const controls::TdbStringGridEx &grid, const QString &path, QString *error);

} // namespace actions
