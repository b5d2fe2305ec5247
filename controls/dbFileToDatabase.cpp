#include "controls/dbFileToDatabase.h"

#include "controls/Builders.h"
#include "controls/TextInput.h"
#include "controls/StoredFile.h"
#include "project/Parsers.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

namespace controls
{

TdbFileToDatabase::TdbFileToDatabase(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // The left button chooses a file, the right one offers what can be done with it.
    m_left = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::LeadingPosition);
    m_right = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
}

void TdbFileToDatabase::clearFile()
{
    clear();
    FFileName.clear();
    FFileIsChanged = false;
    m_copiedPath.clear();
}

void TdbFileToDatabase::addSaveColumns(const RecordContext &context, SaveRequest &request)
{
    if (!isBound())
        return;
    StoredFile file{FField, FFileName, FCopyTo, FType, FFileIsChanged, true, m_copiedPath};
    AddStoredFileColumns(context, request, file, {});
    FFileName = file.fileName;
    m_copiedPath = file.copiedPath;
}

void TdbFileToDatabase::loadRecord(const RecordContext &, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    const QString nameColumn = FField + QStringLiteral("_filename");
    for (int col = 0; col < row.columnCount(); ++col) {
        if (!ColumnMatches(row.columnName(col), request.table, FTable, nameColumn) ||
            row.isNull(col))
            continue;
        FFileName = row.text(col);
        setText(FType == TTypeFileDatabase::tflLinkFolder
                    ? FFileName
                    : QFileInfo(QString(FFileName).replace(u'\\', u'/')).fileName());
        FID = request.id;
    }
}

Created BuildTdbFileToDatabase(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbFileToDatabase(parent);
    MarkControl(c);
    ApplyName(c, e);
    c->resize(c->width(), c->sizeHint().height());
    ApplyBounds(c, e, false);
    ApplyAnchors(c, e);
    c->leftButton()->setToolTip(ctx.runtime.Lang.Select_file_stored_in_database);
    c->rightButton()->setToolTip(ctx.runtime.Lang.Saving_or_opening_file_from_database);
    c->clear();
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    c->FCopyTo = Text(e, "dbCopyTo");
    c->FType = EnumFromName(Text(e, "dbType"), c->FType);
    c->setProperty("AutoSelect", Bool(e, "AutoSelect", true));
    c->setProperty("AutoSize", Bool(e, "AutoSize", true));
    c->setProperty("CharCase", int(project::StrToCharCase(Text(e, "CharCase"))));
    c->setProperty("HideSelection", Bool(e, "HideSelection", true));
    ApplyLineEditInput(c, Int(e, "MaxLength", 0), project::StrToCharCase(Text(e, "CharCase")));
    c->setReadOnly(Bool(e, "ReadOnly", true));
    c->setPlaceholderText(Text(e, "TextHint"));
    c->setText(Text(e, "Text"));
    ApplyEventNames(c, e);

    RouteSignal(c->leftButton(), &QAction::triggered, c, ctx.router, "OnDefaultLeftButtonClick");
    RouteSignal(c->rightButton(), &QAction::triggered, c, ctx.router, "OnDefaultRightButtonClick");
    WireLineEdit(c, ctx.router, "OnDefaultChange", "OnDefaultDblClick");
    ApplyShared(c, e,
                GroupFont | GroupTabOrder | GroupAlignment | GroupBevels | GroupBorder |
                    GroupColorWindow);
    return {c, true};
}

} // namespace controls
