/*
 * Implements a three-state check box bound to one column: Checked, Unchecked and PartiallyChecked
 * stand for 1, 0 and a NULL or absent value. Saving writes sqlValue into the bound column, loading
 * sets the state from the matching columns of a row, and a new record gets the configured default
 * state. The partial state is painted as an empty box with a bar so it does not look ticked. The
 * builder fills the control from a project element and routes its click, focus, key and mouse
 * events.
 */
#include "controls/dbCheckBox.h"

#include "controls/Builders.h"
#include "project/Parsers.h"
#include "runtime/Runtime.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace controls
{

TdbCheckBox::TdbCheckBox(QWidget *parent) : QCheckBox(parent) {}

// Any state other than checked or unchecked, which here means partial, saves as SQL NULL.
QString TdbCheckBox::sqlValue() const
{
    switch (checkState()) {
    case Qt::Checked:
        return QStringLiteral("1");
    case Qt::Unchecked:
        return QStringLiteral("0");
    default:
        return QStringLiteral("NULL");
    }
}

// When isBound() is false the request is left untouched.
void TdbCheckBox::addSaveColumns(const RecordContext &, SaveRequest &request)
{
    if (isBound())
        request.columns.append({FField, sqlValue()});
}

// Same mapping as the builder's, so a new record starts in the state the control was built with.
void TdbCheckBox::resetForNewRecord(const RecordContext &)
{
    setCheckState(FDefaultState == TCheckBoxState::cbChecked  ? Qt::Checked
                  : FDefaultState == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
}

// Every column that matches is applied in turn, so if several match the last one wins.
void TdbCheckBox::loadRecord(const RecordContext &, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    for (int col = 0; col < row.columnCount(); ++col) {
        if (!ColumnMatches(row.columnName(col), request.table, FTable, FField))
            continue;
        const bool null = row.isNull(col);
        const QString text = null ? QString() : row.text(col);
        // Text other than "1", "True", "0" or "False", for example "2", changes nothing and keeps
        // the earlier state.
        if (text == u"1" || text == u"True")
            setCheckState(Qt::Checked);
        if (text == u"0" || text == u"False")
            setCheckState(Qt::Unchecked);
        // A NULL column has empty text, so neither test above fires and only this one does.
        if (null)
            setCheckState(Qt::PartiallyChecked);
    }
}

void TdbCheckBox::paintEvent(QPaintEvent *event)
{
    if (checkState() != Qt::PartiallyChecked) {
        QCheckBox::paintEvent(event);
        return;
    }
    // The style's partial mark is a filled square that reads as a tick, and "either" must not
    // look like "yes": the box is drawn empty with a bar across its middle, the partial mark
    // of most desktops.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the box as plainly unchecked; the bar below is the only partial mark.
    option.state &= ~(QStyle::State_NoChange | QStyle::State_On);
    option.state |= QStyle::State_Off;
    painter.drawControl(QStyle::CE_CheckBox, option);
    const QRectF box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // The bar is half the box's width and a sixth of its height, rounded, never under 2 pixels: an
    // 18-pixel box gives a 9 by 3 bar, a 12-pixel box 6 by 2.
    QRectF bar(0, 0, box.width() / 2, std::max(2.0, std::round(box.height() / 6)));
    bar.moveCenter(box.center());
    painter.fillRect(bar, option.palette.color(QPalette::Text));
}

// A partial box or an unbound control yields a term with hasValue false; checked is still filled
// in.
std::optional<SearchTerm> TdbCheckBox::searchTerm(const RecordContext &) const
{
    SearchTerm term;
    term.kind = records::SearchKind::CheckBox;
    term.table = FTable;
    term.field = FField;
    term.hasValue = isBound() && !isEmptyValue();
    term.checked = checkState() == Qt::Checked;
    if (term.hasValue) {
        // Without a runtime the shown value falls back to the English words.
        const platform::Runtime *rt = RuntimeOf(this);
        term.shownValue = term.checked ? (rt ? rt->Lang.Yes : QStringLiteral("Yes"))
                                       : (rt ? rt->Lang.No : QStringLiteral("No"));
    }
    return term;
}

Created BuildTdbCheckBox(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbCheckBox(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->setText(Text(e, "Caption"));
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    // Only an exact true value for AllowGrayed lets the user click through to the partial state.
    c->setTristate(ExactTrue(e, "AllowGrayed"));
    c->FDefaultState = EnumFromName(Text(e, "dbDefaultState"), c->FDefaultState);
    c->setCheckState(c->FDefaultState == TCheckBoxState::cbChecked  ? Qt::Checked
                     : c->FDefaultState == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                    : Qt::Unchecked);
    c->setProperty("WordWrap", Bool(e, "WordWrap", false));
    // The caption stands on the left when the box is "left justified".
    if (project::StrToLeftRight(Text(e, "Alignment")) == project::TAlignment::taLeftJustify)
        c->setLayoutDirection(Qt::RightToLeft);
    ApplyEventNames(c, e);

    // Clicks are sent to the router under the name "OnCheckBoxClick"; focus, key and mouse events
    // are wired on the next line.
    RouteSignal(c, &QCheckBox::clicked, ctx.router, "OnCheckBoxClick");
    WireEnterExitKeysMouse(c, c, ctx.router);
    ApplyShared(c, e, GroupFont | GroupTabOrder);
    return {c, true};
}

} // namespace controls
