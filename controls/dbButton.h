/*
 * A push button whose record action, target tables, form, report, sort order, SQL text and icon
 * are all plain fields exposed as Qt properties, so they can be read and written by property name
 * through the meta-object system. Each property except the icon name maps straight onto its
 * member. The icon name goes through dbIconName and setIconName, so assigning it also changes the
 * picture, and IconNames and iconIndex link a name to a picture number. The string fields from
 * FOnClick on hold one string per kind of user event.
 */
#pragma once

#include "controls/Enums.h"

#include <QPushButton>
#include <QString>
#include <QStringList>

namespace controls
{

// A button with a default action on records and an optional icon.
class TdbButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(TActionDbType dbActionType MEMBER FActionType)
    Q_PROPERTY(QString dbListControls MEMBER FListControls)
    Q_PROPERTY(QString dbListFields MEMBER FListFields)
    Q_PROPERTY(QString dbListFieldsNames MEMBER FListFieldsNames)
    Q_PROPERTY(QString dbListFooters MEMBER FListFooters)
    Q_PROPERTY(QString dbResultControl MEMBER FResultControl)
    Q_PROPERTY(QString dbGeneralTable MEMBER FGeneralTable)
    Q_PROPERTY(QString dbFormName MEMBER FFormName)
    Q_PROPERTY(int dbGeneralTableId MEMBER FGeneralTableId)
    Q_PROPERTY(bool dbDoCloseForm MEMBER FDoCloseForm)
    Q_PROPERTY(bool dbDontResetID MEMBER FDontResetID)
    Q_PROPERTY(QString dbParentTable MEMBER FParentTable)
    Q_PROPERTY(int dbParentTableId MEMBER FParentTableId)
    Q_PROPERTY(QString dbSQL MEMBER FSQL)
    Q_PROPERTY(QString dbReportFile MEMBER FReportFile)
    Q_PROPERTY(TReportOpenIn dbReportOpenIn MEMBER FReportOpenIn)
    Q_PROPERTY(QString dbCustomOrderBy MEMBER FCustomOrderBy)
    Q_PROPERTY(QString dbSortField MEMBER FSortField)
    Q_PROPERTY(bool dbSortAsc MEMBER FSortAsc)
    Q_PROPERTY(QString dbIconName READ dbIconName WRITE setIconName)
    Q_PROPERTY(bool dbConfirmDelete MEMBER FConfirmDelete)
    Q_PROPERTY(bool dbCloseFormAfterSave MEMBER FCloseFormAfterSave)
    Q_PROPERTY(bool dbCheckNotNull MEMBER FCheckNotNull)
    Q_PROPERTY(QString dbGetSqlStatement MEMBER FGetSqlStatement)
    Q_PROPERTY(QString dbFilter MEMBER FdbFilter)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnAfterClick MEMBER FOnAfterClick)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)

public:
    explicit TdbButton(QWidget *parent = nullptr);

    // A freshly built button searches until another action is assigned.
    TActionDbType FActionType = TActionDbType::adbSearch;
    QString FListControls;
    QString FListFields;
    QString FListFieldsNames;
    QString FListFooters;
    QString FResultControl;
    QString FGeneralTable;
    QString FFormName;
    // Both table ids start at -1 rather than 0.
    int FGeneralTableId = -1;
    // Closing the form and closing it after a save both default to true, while confirming a delete
    // defaults to false.
    bool FDoCloseForm = true;
    bool FDontResetID = false;
    QString FParentTable;
    int FParentTableId = -1;
    // Free SQL text kept as given; nothing in this class checks or quotes it.
    QString FSQL;
    QString FReportFile;
    // Reports open in preview unless told otherwise.
    TReportOpenIn FReportOpenIn = TReportOpenIn::rpoPreview;
    QString FCustomOrderBy;
    QString FSortField;
    bool FSortAsc = true;
    // The stored name starts as "none"; the picture it selects is decided in setIconName.
    QString FIconName = QStringLiteral("none");
    bool FConfirmDelete = false;
    bool FCloseFormAfterSave = true;
    bool FCheckNotNull = true;
    QString FGetSqlStatement;
    // The filter text is kept verbatim, like FSQL.
    QString FdbFilter;
    QString FOnClick;
    QString FOnAfterClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;

    // Returns the stored name, not a name looked up from iconIndex.
    QString dbIconName() const { return FIconName; }
    // Chooses the button's picture by icon name; an unknown name leaves no picture.
    void setIconName(const QString &name);
    // The icon names; a name's position is the number of its picture.
    static const QStringList &IconNames();
    // The number of the picture shown, -1 for none.
    int iconIndex() const;
};

} // namespace controls
