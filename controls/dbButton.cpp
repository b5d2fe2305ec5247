/*
 * A push button with a named standard picture, and the builder that creates one from a project
 * element. The builder copies the element's attributes into the button's fields and dynamic
 * properties, then routes clicks and key and mouse events to the form's router. IconNames and
 * setIconName share one order: a name's position is the index of its picture.
 */
#include "controls/dbButton.h"

#include "controls/Builders.h"
#include "project/Parsers.h"

#include <QApplication>
#include <QStyle>

namespace controls
{

TdbButton::TdbButton(QWidget *parent) : QPushButton(parent) {}

const QStringList &TdbButton::IconNames()
{
    // Names of the shared button pictures, in the order of their pictures.
    static const QStringList names = {
        QStringLiteral("New"),     QStringLiteral("Edit"),   QStringLiteral("Delete"),
        QStringLiteral("OK"),      QStringLiteral("Cancel"), QStringLiteral("Search"),
        QStringLiteral("Printer"), QStringLiteral("Report"), QStringLiteral("Save"),
        QStringLiteral("Exit"),    QStringLiteral("Excel"),  QStringLiteral("Database"),
    };
    return names;
}

void TdbButton::setIconName(const QString &name)
{
    // This table must keep the length and order of IconNames, because the index found there is
    // used here directly.
    static const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_TrashIcon,           QStyle::SP_DialogOkButton,
        QStyle::SP_DialogCancelButton,  QStyle::SP_FileDialogContentsView,
        QStyle::SP_DialogApplyButton,   QStyle::SP_FileIcon,
        QStyle::SP_DialogSaveButton,    QStyle::SP_DialogCloseButton,
        QStyle::SP_FileDialogListView,  QStyle::SP_DriveHDIcon,
    };
    // Names match exactly; any other name keeps the present picture.
    const qsizetype index = IconNames().indexOf(name);
    // "none" is not in the list: it removes the picture and is remembered as the name.
    if (name == u"none") {
        FIconName = name;
        setIcon(QIcon());
    } else if (index >= 0) {
        FIconName = name;
        setIcon(style()->standardIcon(pictures[index]));
    }
}

int TdbButton::iconIndex() const
{
    // This gives −1 for "none" and for any name not in the list.
    return int(IconNames().indexOf(FIconName));
}

Created BuildTdbButton(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *b = new TdbButton(parent);
    MarkControl(b);
    ApplyName(b, e);
    b->setProperty("Style", int(project::StrToButtonStyle(Text(e, "Style"))));
    b->setText(Text(e, "Caption"));
    // Only an element that has the attribute sets a picture, so a missing one leaves the button
    // without one.
    if (e.has(QStringLiteral("dbIconName")))
        b->setIconName(Text(e, "dbIconName"));
    ApplyBounds(b, e);
    ApplyAnchors(b, e);
    // The current field value is the fallback, so a missing or unknown action name keeps the
    // default action.
    b->FActionType = EnumFromName(Text(e, "dbActionType"), b->FActionType);
    // Report actions and save-record actions get table id −1.
    if (b->FActionType == TActionDbType::adbReportNoSQL ||
        b->FActionType == TActionDbType::adbReport ||
        b->FActionType == TActionDbType::adbSaveRecord)
        b->FGeneralTableId = -1;
    b->setProperty("Cancel", Bool(e, "Cancel", false));
    b->setDefault(Bool(e, "Default", false));
    // Auto-default is off, so the button does not become the default just by taking the focus;
    // only "Default" makes it so.
    b->setAutoDefault(false);
    b->FReportOpenIn = EnumFromName(Text(e, "dbReportOpenIn"), b->FReportOpenIn);
    b->FGeneralTable = Text(e, "dbGeneralTable");
    b->FListControls = Text(e, "dbListControls");
    b->FListFields = Text(e, "dbListFields");
    b->FListFieldsNames = Text(e, "dbListFieldsNames");
    b->FListFooters = Text(e, "dbListFooters");
    b->FResultControl = Text(e, "dbResultControl");
    b->FFormName = Text(e, "dbFormName");
    b->FSQL = WithLineBreaks(Text(e, "dbSQL"));
    b->FCustomOrderBy = Text(e, "dbCustomOrderBy");
    b->FSortField = Text(e, "dbSortField");
    b->FSortAsc = ExactTrue(e, "dbSortAsc");
    b->FConfirmDelete = ExactTrue(e, "dbConfirmDelete");
    b->FCloseFormAfterSave = Bool(e, "dbCloseFormAfterSave", true);
    b->FCheckNotNull = Bool(e, "dbCheckNotNull", true);
    b->FReportFile = Text(e, "dbReportFile");
    b->setProperty("ImageAlignment", int(project::StrToImageAlignment(Text(e, "ImageAlignment"))));
    b->setProperty("CommandLinkHint", Text(e, "CommandLinkHint"));
    b->setProperty("WordWrap", Bool(e, "WordWrap", false));
    ApplyEventNames(b, e);

    // A click reaches the router under the event name "OnButtonClick".
    RouteSignal(b, &QPushButton::clicked, ctx.router, "OnButtonClick");
    WireEnterExitKeysMouse(b, b, ctx.router);

    // The shared font and tab order are applied last, after all of the element's other settings.
    ApplyShared(b, e, GroupFont | GroupTabOrder);
    return {b, true};
}

} // namespace controls
