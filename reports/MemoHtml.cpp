/*
 * Converts memo texts with a small set of formatting tags into plain and rich forms, and reads the
 * rich form back as styled runs. memoHtml scans the text for anything shaped like a tag and keeps
 * only the recognised tags, in a normalised form. The stretches between tags go through addText,
 * which decodes entities for the plain text and escapes them again for the rich text. richRuns
 * then reads that normalised rich text with a much stricter pattern that matches only what
 * memoHtml writes. It keeps nesting counters and a colour stack to cut the text into runs of one
 * look; both directions share decodeEntities.
 */
#include "reports/MemoHtml.h"

#include <QColor>
#include <QRegularExpression>

namespace reports
{

namespace
{

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// "&amp;", "&#169;", "&#xA9;" and the few named ones memos use; null when not one.
QString entity(const QString &name)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QString(QChar(0xA0))},
    };
    // Numeric references may be decimal, or hexadecimal after "x". Code zero, values past the
    // Unicode range and surrogate halves return null, so the reference stays as written.
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code =
            name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                ? name.mid(2).toUInt(&ok, 16)
                : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    // Names are matched in any letter case, so "&AMP;" decodes too; an unknown name gives a null
    // string.
    return named.value(name.toLower());
}

// The text with its character entities as characters; what is no entity stays as written.
QString decodeEntities(const QString &t)
{
    // A reference is 1 to 8 letters or digits after an optional #, ending in a semicolon; a bare &
    // is left alone.
    static const QRegularExpression entityRef(QStringLiteral("&(#?[A-Za-z0-9]{1,8});"));
    qsizetype at = 0;
    auto it = entityRef.globalMatch(t);
    QString decoded;
    while (it.hasNext()) {
        const auto m = it.next();
        const QString c = entity(m.captured(1));
        if (c.isNull())
            continue;
        // Each match is decoded once and the result is not scanned again, so "&amp;lt;" becomes
        // "&lt;", not "<".
        decoded += t.mid(at, m.capturedStart() - at) + c;
        at = m.capturedEnd();
    }
    return decoded + t.mid(at);
}

} // namespace

MemoHtml memoHtml(const QString &text)
{
    // This matches any tag-shaped text: a name of letters, attributes with quoted or bare values,
    // and an optional self-closing slash. The loop decides which tags count.
    static const QRegularExpression tag(
        QStringLiteral("<(/?)([A-Za-z]+)((?:\\s+[A-Za-z-]+\\s*=\\s*(?:\"[^\"<>]*\"|'[^'<>]*'|"
                       "[^\\s\"'<>/]+))*)\\s*/?>"));
    static const QRegularExpression colorAttribute(
        QStringLiteral("color\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    MemoHtml out;
    // Text between tags: entities decoded for the plain text, escaped again for the rich one.
    auto addText = [&](const QString &t) {
        const QString decoded = decodeEntities(t);
        out.plain += decoded;
        // Newlines in the text become <br> in the rich form, matching the breaks made from real br
        // tags.
        out.rich += escaped(decoded).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    qsizetype at = 0;
    auto it = tag.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        QString rich;
        // Only an opening br is a break; "</br>" falls through to the last branch and stays as
        // text.
        if (name == QLatin1String("br") && !closing) {
            rich = QStringLiteral("<br>");
        } else if (name == QLatin1String("b") || name == QLatin1String("i") ||
                   name == QLatin1String("u") || name == QLatin1String("s") ||
                   name == QLatin1String("sub") || name == QLatin1String("sup")) {
            rich = QStringLiteral("<%1%2>").arg(closing ? QStringLiteral("/") : QString(), name);
        } else if (name == QLatin1String("strike")) {
            // strike is written as s, so richRuns has only one strike tag to recognise.
            rich = closing ? QStringLiteral("</s>") : QStringLiteral("<s>");
        } else if (name == QLatin1String("font")) {
            // Only the colour is taken, and only a colour Qt knows.
            QColor color;
            const auto c = colorAttribute.match(m.captured(3));
            if (c.hasMatch()) {
                // At most one of the three groups matched, so joining them gives the value
                // whatever its quoting.
                QString value = c.captured(1) + c.captured(2) + c.captured(3);
                color = QColor::fromString(value.trimmed());
            }
            rich = closing           ? QStringLiteral("</font>")
                   : color.isValid() ? QStringLiteral("<font color=\"%1\">").arg(color.name())
                                     : QStringLiteral("<font>");
        } else {
            // A skipped tag is not consumed because at stays put. It goes to addText with the next
            // stretch, comes out escaped in rich and appears as written in plain.
            continue; // not ours: stays as text
        }
        addText(text.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        out.rich += rich;
        if (rich == QLatin1String("<br>"))
            out.plain += QLatin1Char('\n');
    }
    addText(text.mid(at));
    return out;
}

QList<RichRun> richRuns(const QString &rich)
{
    static const QRegularExpression token(
        QStringLiteral("<(/?)(b|i|u|s|sub|sup|br|font)(?: color=\"(#[0-9a-f]{6})\")?>"));
    QList<RichRun> runs;
    // Counters rather than flags let nested tags of one kind keep their effect, so in
    // <b><b>x</b>y</b> the y stays bold. They never go below zero, so a stray closing tag does
    // nothing.
    int bold = 0, italic = 0, underline = 0, strike = 0, lowered = 0, raised = 0;
    QList<QColor> colours;
    auto add = [&](const QString &part) {
        if (part.isEmpty())
            return;
        // The rich text is escaped, so decoding here gives back the characters that the plain text
        // holds.
        const QString text = decodeEntities(part);
        RichRun run;
        run.text = text;
        run.bold = bold > 0;
        run.italic = italic > 0;
        run.underline = underline > 0;
        run.strike = strike > 0;
        // Raised wins when sub and sup are both open.
        run.position = raised > 0 ? 1 : lowered > 0 ? -1 : 0;
        run.color = colours.isEmpty() ? QColor() : colours.last();
        // A run is merged into the previous one when it looks the same, but never into a
        // line-break run, so each "\n" stays a run of its own.
        if (!runs.isEmpty() && runs.last().text != QLatin1String("\n") && runs.last().sameLook(run))
            runs.last().text += text;
        else
            runs.append(run);
    };
    qsizetype at = 0;
    auto it = token.globalMatch(rich);
    while (it.hasNext()) {
        const auto m = it.next();
        add(rich.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        const int step = m.captured(1).isEmpty() ? 1 : -1;
        const QString name = m.captured(2);
        auto count = [&](int &n) { n = std::max(0, n + step); };
        if (name == QLatin1String("br")) {
            RichRun line;
            line.text = QStringLiteral("\n");
            runs.append(line);
        } else if (name == QLatin1String("b")) {
            count(bold);
        } else if (name == QLatin1String("i")) {
            count(italic);
        } else if (name == QLatin1String("u")) {
            count(underline);
        } else if (name == QLatin1String("s")) {
            count(strike);
        } else if (name == QLatin1String("sub")) {
            count(lowered);
        } else if (name == QLatin1String("sup")) {
            count(raised);
        } else if (step > 0) { // font: a colour it names, else the one around it
            // An opening font pushes a colour, its own or the one around it, so each closing font
            // pops exactly what its opening pushed.
            colours.append(m.captured(3).isEmpty() ? (colours.isEmpty() ? QColor() : colours.last())
                                                   : QColor(m.captured(3)));
        } else if (!colours.isEmpty()) {
            colours.removeLast();
        }
    }
    add(rich.mid(at));
    return runs;
}

} // namespace reports
