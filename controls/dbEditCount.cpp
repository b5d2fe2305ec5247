#include "dbEditCount.h"

#include "Builders.h"

#include <QRegularExpressionValidator>

namespace controls
{

TdbEditCount::TdbEditCount(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

Created BuildTdbEditCount(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbEditCount(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->setReadOnly(Bool(e, "ReadOnly", true));
    c->FTable = Text(e, "dbTable");
    c->FBeginValue = Int(e, "dbBeginValue", 0);
    c->clear();
    c->setProperty("AutoSelect", Bool(e, "AutoSelect", true));
    c->setProperty("AutoSize", Bool(e, "AutoSize", true));
    ApplyEventNames(c, e);

    WireLineEdit(c, ctx.router, "OnDefaultChange", "OnDefaultDblClick");
    ApplyShared(c, e,
                GroupFont | GroupTabOrder | GroupAlignment | GroupBevels | GroupBorder |
                    GroupColorWindow);
    return {c, true};
}

} // namespace controls
