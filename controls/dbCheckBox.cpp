#include "dbCheckBox.h"

#include "Builders.h"
#include "Parsers.h"

namespace controls
{

TdbCheckBox::TdbCheckBox(QWidget *parent) : QCheckBox(parent) {}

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

Created BuildTdbCheckBox(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbCheckBox(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->setText(Text(e, "Caption"));
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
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

    RouteSignal(c, &QCheckBox::clicked, ctx.router, "OnCheckBoxClick");
    WireEnterExitKeysMouse(c, c, ctx.router);
    ApplyShared(c, e, GroupFont | GroupTabOrder);
    return {c, true};
}

} // namespace controls
