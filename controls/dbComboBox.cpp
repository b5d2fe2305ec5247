#include "controls/dbComboBox.h"

#include "controls/Builders.h"
#include "project/Parsers.h"

#include <QCompleter>

namespace controls
{

TdbComboBox::TdbComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

int TdbComboBox::itemID() const
{
    const QVariant id = currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

void TdbComboBox::setItemID(int id)
{
    setCurrentIndex(id < 0 ? -1 : findData(id));
}

QString TdbComboBox::sqlValue() const
{
    const int id = itemID();
    return id < 0 ? QStringLiteral("NULL") : QString::number(id);
}

QString TdbComboBox::dbForeignKeyShort() const
{
    const qsizetype dot = FForeignKey.indexOf(u'.');
    return dot >= 0 ? FForeignKey.mid(dot + 1) : FForeignKey;
}

QString TdbComboBox::dbGetTableName() const
{
    if (FForeignKey.isEmpty())
        return QString();
    const qsizetype dot = FForeignKey.indexOf(u'.');
    if (dot < 0)
        return FForeignKey;
    if (FForeignKey.endsWith(QLatin1String(".id"), Qt::CaseInsensitive))
        return FForeignKey.left(FForeignKey.size() - 3);
    QString table = FForeignKey.mid(dot + 1).mid(3);
    for (int i = 0; i < 2 && !table.isEmpty() && table.back().isDigit(); ++i)
        table.chop(1);
    return table;
}

void TdbComboBox::addSaveColumns(const RecordContext &, SaveRequest &request)
{
    if (FForeignKey.isEmpty())
        return;
    // The reference column goes bare into an UPDATE, quoted into an INSERT.
    request.columns.append({dbForeignKeyShort(), sqlValue(), !request.insert});
}

void TdbComboBox::resetForNewRecord(const RecordContext &)
{
    // dbDefaultID holds a list position, not a record id.
    if (!FParentCombo.isEmpty())
        clear();
    else if (FDeafaultId >= 0 && FDeafaultId < count())
        setCurrentIndex(FDeafaultId);
}

void TdbComboBox::loadRecord(const RecordContext &, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    for (int col = 0; col < row.columnCount(); ++col)
        if (FForeignKey.compare(request.table + u'.' + row.columnName(col), Qt::CaseInsensitive) ==
            0)
            setItemID(row.isNull(col) ? -1 : int(row.integer(col)));
}

std::optional<SearchTerm> TdbComboBox::searchTerm(const RecordContext &) const
{
    if (FForeignKey.isEmpty() || isEmptyValue())
        return std::nullopt;
    return SearchTerm{boundTable(), dbForeignKeyShort(), QStringLiteral("="), sqlValue(),
                      sqlValue()};
}

void TdbComboBox::dbUpdate()
{
    // The lookup query that fills the list comes with the list behaviour of the box.
    ++UpdateCount;
}

void TdbComboBox::showPopup()
{
    emit droppedDown();
    QComboBox::showPopup();
}

void TdbComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit closedUp();
}

Created BuildTdbComboBox(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbComboBox(parent);
    MarkControl(c);
    c->setCurrentText(QString());
    ApplyPlacement(c, e);
    c->FForeignKey = Text(e, "dbForeignKey");
    c->FField = Text(e, "dbField");
    c->FDeafaultId = Int(e, "dbDefaultID", 0);
    c->setMaxVisibleItems(qMax(1, Int(e, "DropDownCount", 8)));
    c->FParentCombo = Text(e, "dbParentCombo");
    c->FFilter = Text(e, "dbFilter");
    c->FSort = Bool(e, "dbSort", false);
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->AutoCloseUp = Bool(e, "AutoCloseUp", false);
    bool autoComplete = Bool(e, "AutoComplete", true);
    c->AutoCompleteDelay = Int(e, "AutoCompleteDelay", 500);
    c->AutoDropDown = Bool(e, "AutoDropDown", false);
    c->setProperty("CharCase", int(project::StrToCharCase(Text(e, "CharCase"))));
    c->setProperty("MaxLength", Int(e, "MaxLength", 0));
    auto style = project::StrToComboStyle(Text(e, "Style"));
    c->FMultiSelect = Bool(e, "MultiSelect", false);
    c->FFirstEmptyItem = Bool(e, "FirstEmptyItem", true);
    c->setPlaceholderText(Text(e, "TextHint"));
    c->FSearchable = Bool(e, "Searchable", false);
    if (c->FSearchable) {
        style = project::TComboBoxStyle::csDropDown;
        autoComplete = false;
    }
    c->setProperty("Style", int(style));
    c->setProperty("AutoComplete", autoComplete);
    const bool typed =
        style == project::TComboBoxStyle::csDropDown || style == project::TComboBoxStyle::csSimple;
    c->setEditable(typed);
    if (typed && c->lineEdit() && !autoComplete)
        c->setCompleter(nullptr);
    ApplyEventNames(c, e);

    RouteSignal(c, &QComboBox::currentIndexChanged, ctx.router, "OnComboChange");
    RouteSignal(c, &TdbComboBox::droppedDown, ctx.router, "OnDefaultDropDown");
    RouteSignal(c, &TdbComboBox::closedUp, ctx.router, "OnDefaultCloseUp");
    WireEvents(
        c, c, ctx.router,
        {{WidgetEvent::Click, "OnDefaultClick"}, {WidgetEvent::DoubleClick, "OnDefaultDblClick"}});
    WireEnterExitKeysMouse(c, c, ctx.router, true, false);
    ApplyShared(c, e, GroupFont | GroupTabOrder | GroupBevels | GroupColorWindow);
    return {c, true};
}

} // namespace controls
