#include "dbEdit.h"

#include "Builders.h"
#include "Parsers.h"

namespace controls {

TdbEdit::TdbEdit(QWidget *parent) : QLineEdit(parent) {}

QString InputMaskFromEditMask(const QString &mask)
{
    if (mask.isEmpty())
        return QString();
    // Project masks read "mask;keep literals;blank character". Their digit and letter codes
    // differ from the input masks of the toolkit: 0 is a required digit, 9 an optional one,
    // L and l letters, A and a letters or digits, C and c any character.
    const QString body = mask.section(u';', 0, 0);
    const QString blankPart = mask.section(u';', 2, 2);
    const QChar blank = blankPart.isEmpty() ? QChar(u'_') : blankPart[0];
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        case u'0': out += u'9'; break;
        case u'9': out += u'0'; break;
        case u'L': out += u'A'; break;
        case u'l': out += u'a'; break;
        case u'A': out += u'N'; break;
        case u'a': out += u'n'; break;
        case u'C': out += u'X'; break;
        case u'c': out += u'x'; break;
        case u'#': out += u'#'; break;
        case u'>': out += u'>'; break;
        case u'<': out += u'<'; break;
        case u'!': break;
        case u'_': out += u' '; break;
        case u'\\':
            if (i + 1 < body.size()) {
                ++i;
                if (special.contains(body[i]))
                    out += u'\\';
                out += body[i];
            }
            break;
        default:
            if (special.contains(c))
                out += u'\\';
            out += c;
        }
    }
    return out + u';' + blank;
}

void TdbEdit::setEditMask(const QString &mask)
{
    FEditMask = mask;
    setInputMask(InputMaskFromEditMask(mask));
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
