/*
 * Builds the memo control and gives it its database behaviour. Saving turns the text into a
 * dialect text literal with CR LF line ends, and loading turns CR LF back into LF, so a value
 * survives a round trip unchanged. The builder reads the project element's settings into
 * properties, scroll bar policies, wrapping and input limits. It then routes text changes and
 * viewport mouse events to the named script events.
 */
#include "controls/dbMemo.h"

#include "controls/Builders.h"
#include "controls/TextInput.h"
#include "project/Parsers.h"
#include "db/SqlDialect.h"

namespace controls
{

TdbMemo::TdbMemo(QWidget *parent) : QPlainTextEdit(parent) {}

QString TdbMemo::sqlValue() const
{
    const QString text = toPlainText();
    if (text.isEmpty())
        return QStringLiteral("NULL");
    // The copy is needed because replace changes its string and text is const. For example "a\nb"
    // becomes "a\r\nb" before the dialect quotes it. An empty text gives the bare word NULL, not a
    // quoted empty string.
    return DialectOf(this).textLiteral(QString(text).replace(u'\n', QStringLiteral("\r\n")));
}

void TdbMemo::addSaveColumns(const RecordContext &, SaveRequest &request)
{
    // An unbound memo adds nothing, so it never takes part in an insert or update.
    if (isBound())
        request.columns.append({FField, sqlValue()});
}

void TdbMemo::loadRecord(const RecordContext &, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    // Every column that ColumnMatches accepts overwrites the text, so when several match, the last
    // one wins.
    for (int col = 0; col < row.columnCount(); ++col)
        if (ColumnMatches(row.columnName(col), request.table, FTable, FField))
            setPlainText(
                row.text(col).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

Created BuildTdbMemo(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbMemo(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->setReadOnly(Bool(e, "ReadOnly", false));
    c->FDefaultValue = Text(e, "dbDefaultValue");
    // Clears any text before the element's own Text is applied further down.
    c->clear();
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    c->setProperty("CharCase", int(project::StrToCharCase(Text(e, "CharCase"))));
    c->setProperty("HideSelection", Bool(e, "HideSelection", true));
    c->setProperty("MaxLength", Int(e, "MaxLength", 0));
    const auto bars = project::StrToScrollStyle(Text(e, "ScrollBars"));
    // ssBoth turns on both bars. A direction that is not asked for is always off, never shown as
    // needed.
    const bool horizontal =
        bars == project::TScrollStyle::ssHorizontal || bars == project::TScrollStyle::ssBoth;
    const bool vertical =
        bars == project::TScrollStyle::ssVertical || bars == project::TScrollStyle::ssBoth;
    c->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    c->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    c->setPlainText(Text(e, "Text"));
    c->setProperty("WantReturns", Bool(e, "WantReturns", true));
    // MaxLength, CharCase and WantReturns are stored as properties above and are also enforced
    // here on the typed input.
    ApplyMemoInput(c, Int(e, "MaxLength", 0), project::StrToCharCase(Text(e, "CharCase")),
                   Bool(e, "WantReturns", true));
    // With WantTabs false, Tab moves the focus instead of inserting a tab character.
    c->setTabChangesFocus(!Bool(e, "WantTabs", false));
    c->setLineWrapMode(Bool(e, "WordWrap", true) ? QPlainTextEdit::WidgetWidth
                                                 : QPlainTextEdit::NoWrap);
    ApplyEventNames(c, e);

    RouteSignal(c, &QPlainTextEdit::textChanged, ctx.router, "OnDefaultChange");
    // Mouse events are wired on the viewport because that is the widget of a QPlainTextEdit that
    // receives them.
    WireEvents(c->viewport(), c, ctx.router,
               {{WidgetEvent::Click, "OnDefaultClick"},
                {WidgetEvent::DoubleClick, "OnDefaultDblClick"},
                {WidgetEvent::MouseDown, "OnDefaultMouseDown"},
                {WidgetEvent::MouseMove, "OnDefaultMouseMove"},
                {WidgetEvent::MouseUp, "OnDefaultMouseUp"}});
    WireEnterExitKeysMouse(c, c, ctx.router, true, false);
    ApplyShared(c, e,
                GroupFont | GroupTabOrder | GroupAlignment | GroupBevels | GroupBorder |
                    GroupColorWindow);
    return {c, true};
}

} // namespace controls
