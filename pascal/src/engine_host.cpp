// Registering host types, classes, objects and routines.
#include "engine_impl.h"

namespace pascal
{

HostObj::~HostObj() {}
void HostObj::onFree() {}
HostRegistry::HostRegistry(Engine *e) : engine(e) {}
HostRegistry::~HostRegistry() {}

bool Engine::addEnum(const QString &, const QString &) { return false; }
bool Engine::addEnumSet(const QString &, const QString &) { return false; }
bool Engine::addConst(const QString &, const QString &, const QVariant &) { return false; }
HostClass Engine::addClass(const QString &, const QString &, const QMetaObject *) { return {}; }
HostClass Engine::findClass(const QString &) { return {}; }
bool Engine::addObject(const QString &, QObject *, const QString &) { return false; }
bool Engine::addFunction(const QString &, HostFn) { return false; }
bool Engine::addForm(QObject *, const QString &) { return false; }
QStringList Engine::registrationErrors() const { return d->host.errors; }
bool Engine::checkDeclaration(const QString &, QString *) { return false; }
QVariant Engine::callFunction(const QString &, const QVariantList &) { return {}; }
QVariant Engine::callFunction1(const QString &, QVariantList &) { return {}; }
bool Engine::hasFunction(const QString &) const { return false; }

} // namespace pascal
