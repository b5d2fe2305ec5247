/*
 * Reads and writes the map's files: GPX tracks and routes into lists of points, and points of
 * interest as CSV lines. ReadGpx streams the XML once and gathers the points of each trkseg or rte
 * into a path. ReadPoi splits each line with csvFields, and both readers check numbers through
 * readCoordinate. WritePoi writes lines that ReadPoi reads back to the same values. Failures come
 * back as an error text, never as an exception.
 */
#include "controls/map/MapFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cmath>

namespace controls::map
{

namespace
{

// Succeeds only when the trimmed text parses as a finite number no larger than limit in absolute
// value; "181" with limit 180 fails. out is written even on failure, so callers must test the
// result.
bool readCoordinate(const QString &text, double &out, double limit)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(out) && std::fabs(out) <= limit;
}

// The fields of one CSV line; quoted fields may hold commas and doubled quotes.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // A quote starts a quoted run anywhere in a field, not only at its start; a,"b,c"d gives the
    // fields a and b,cd.
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            // Inside quotes a doubled quote adds one quote to the field, and the second is
            // skipped.
            if (ch == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            fields << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    // The last field is always added, so an empty line gives one empty field and a trailing comma
    // gives an empty last field.
    fields << field;
    return fields;
}

} // namespace

GpxRoute ReadGpx(const QString &file)
{
    GpxRoute route;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        route.error = QStringLiteral("The file %1 cannot be read.").arg(file);
        return route;
    }
    QXmlStreamReader xml(&f);
    QList<GeoPoint> current;
    // Set to 1 between the start and end of a trkseg or rte; a name element read while it is 1 is
    // not taken as the route name.
    int depthInPath = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            // Each segment or route starts a fresh path.
            if (name == u"trkseg" || name == u"rte") {
                current.clear();
                depthInPath = 1;
            } else if (name == u"trkpt" || name == u"rtept") {
                double lat, lon;
                // A point whose lat or lon is missing, unreadable or out of range is dropped, and
                // the rest of its path is kept.
                if (readCoordinate(xml.attributes().value(QLatin1String("lat")).toString(), lat,
                                   90) &&
                    readCoordinate(xml.attributes().value(QLatin1String("lon")).toString(), lon,
                                   180))
                    current << GeoPoint{lat, lon};
            } else if (name == u"name" && route.name.isEmpty() && depthInPath == 0) {
                // readElementText reads up to the end of the name element; the first name found
                // outside a path wins.
                route.name = xml.readElementText().trimmed();
            }
        } else if (xml.isEndElement() && (name == u"trkseg" || name == u"rte")) {
            // Segments left with no valid point are not stored.
            if (!current.isEmpty())
                route.paths << current;
            depthInPath = 0;
        }
    }
    // After a parse error the paths gathered so far are dropped, so the caller gets either the
    // error or the whole result. A file that parses but holds no path gets an error while any name
    // it had stays set.
    if (xml.hasError()) {
        route.error =
            QStringLiteral("The file %1 is not a GPX file: %2").arg(file, xml.errorString());
        route.paths.clear();
    } else if (route.paths.isEmpty()) {
        route.error = QStringLiteral("The file %1 holds no track or route.").arg(file);
    }
    return route;
}

QList<PoiPoint> ReadPoi(const QString &file, QString *error)
{
    QList<PoiPoint> points;
    QFile f(file);
    // Text mode turns CRLF line endings into plain newlines.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be read.").arg(file);
        return points;
    }
    while (!f.atEnd()) {
        // Each line is read as UTF-8 and trimmed, which also removes a trailing newline or
        // carriage return.
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const QStringList fields = csvFields(line);
        PoiPoint p;
        // Longitude comes first and latitude second; a line with fewer than two fields or a bad
        // number is skipped.
        if (fields.size() < 2 || !readCoordinate(fields[0], p.longitude, 180) ||
            !readCoordinate(fields[1], p.latitude, 90))
            continue;
        // Fields after the second are joined again with commas, because an unquoted title that
        // holds commas was split; 10,20,a,b gives the title "a,b".
        p.title = fields.mid(2).join(u',').trimmed();
        points << p;
    }
    return points;
}

bool WritePoi(const QString &file, const QList<PoiPoint> &points, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    for (const PoiPoint &p : points) {
        QString title = p.title;
        // Doubling the quotes lets csvFields read the title back unchanged.
        title.replace(u'"', QStringLiteral("\"\""));
        // QString::number ignores the locale, so the decimal separator is always "." as ReadPoi
        // expects, with six decimals.
        out.write((QString::number(p.longitude, 'f', 6) + u',' +
                   QString::number(p.latitude, 'f', 6) + QStringLiteral(",\"") + title +
                   QStringLiteral("\"\n"))
                      .toUtf8());
    }
    // Errors in writing or renaming show up only here.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace controls::map
