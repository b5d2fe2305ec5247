/*
 * Orders two strings by the collation that the format settings name, falling back to US English
 * when that name is empty or gives the C locale; each thread keeps one case-insensitive and one
 * case-sensitive collator, and both are rebuilt only when the name changes.
 */
#include "collation.h"

#include <pascal/formatsettings.h>

#include <QCollator>
#include <memory>

namespace pascal
{

namespace
{
struct CachedCollator {
    QString name;
    std::unique_ptr<QCollator> ci, cs;
};
} // namespace

int collate(const QString &a, const QString &b, bool caseInsensitive)
{
    // Collators are costly to build and not shared between threads.
    thread_local CachedCollator cache;
    const QString &name = formatSettings().collation;
    // cache.ci is null only before the first call on a thread, so this test also builds the first
    // pair.
    if (!cache.ci || cache.name != name) {
        QLocale loc =
            name.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(name);
        if (loc.language() == QLocale::C)
            loc = QLocale(QLocale::English, QLocale::UnitedStates);
        cache.name = name;
        cache.ci = std::make_unique<QCollator>(loc);
        cache.ci->setCaseSensitivity(Qt::CaseInsensitive);
        cache.cs = std::make_unique<QCollator>(loc);
        cache.cs->setCaseSensitivity(Qt::CaseSensitive);
    }
    int r = (caseInsensitive ? cache.ci : cache.cs)->compare(a, b);
    if (r == 0 && !caseInsensitive)
        r = QString::compare(a, b); // distinct strings never compare equal case-sensitively
    return r;
}

} // namespace pascal
