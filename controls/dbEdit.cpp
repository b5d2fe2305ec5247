#include "dbEdit.h"

#include "Builders.h"
#include "Parsers.h"

namespace controls {

TdbEdit::TdbEdit(QWidget *parent) : QLineEdit(parent) {}

void TdbEdit::setEditMask(const QString &mask)
{
    FEditMask = mask;
    // Masks of project files separate their options with ";": the mask itself comes first.
    setInputMask(mask.section(u';', 0, 0));
    FEmptyEditMask = displayText();
}

Created BuildTdbEdit(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbEdit(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->clear();
    c->setReadOnly(Bool(e, "ReadOnly", false));
    c->FNumbersOnly = Bool(e, "NumbersOnly", false);
    c->FCurrencyEnabled = Bool(e, "dbCurrency", false);
    c->FFormatAccuracy = Int(e, "dbAccuracy", 2);
    c->FFormatPrefix = Text(e, "dbPrefix");
    c->FFormatSuffix = Text(e, "dbSuffix");
    c->FThousandSeparator = Bool(e, "dbThousandSeparator", false);
    c->FDefaultValue = Text(e, "dbDefaultValue");
    c->setEditMask(Text(e, "dbEditMask"));
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->FFilter = FilterCode(Text(e, "dbFilter"), true);
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    c->setProperty("AutoSelect", Bool(e, "AutoSelect", true));
    c->setProperty("AutoSize", Bool(e, "AutoSize", true));
    c->setProperty("CharCase", int(project::StrToCharCase(Text(e, "CharCase"))));
    c->setMaxLength(qMax(0, Int(e, "MaxLength", 0)) ?: 32767);
    const QString mask = Text(e, "PasswordChar");
    if (!mask.isEmpty()) {
        c->setEchoMode(QLineEdit::Password);
        c->setProperty("PasswordChar", mask.left(1));
    }
    c->setPlaceholderText(Text(e, "TextHint"));
    c->setText(Text(e, "Text"));
    ApplyEventNames(c, e);

    QObject::connect(c, &QLineEdit::textChanged, c, [c, router = ctx.router] {
        if (router)
            router->routeEvent("OnEditChange", c, nullptr);
    });
    WireEvents(c, c, ctx.router,
               {{WidgetEvent::Click, "OnDefaultClick"},
                {WidgetEvent::DoubleClick, "OnEditDblClick"}});
    WireEnterExitKeysMouse(c, c, ctx.router);

    ApplyShared(c, e,
                GroupFont | GroupTabOrder | GroupAlignment | GroupBevels | GroupBorder |
                    GroupColorWindow);
    // The look the edit returns to when its text stops looking like a link.
    c->FDefaultFontColor = c->property("FontColor").toInt();
    c->FDefaultFontStyle = c->property("FontStyle").toInt();
    c->FDefaultCursor = c->property("Cursor").toInt();
    return {c, true};
}

} // namespace controls
