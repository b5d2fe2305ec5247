// Writing and reading the compiled form of a program.
#include "engine_impl.h"

#include <QIODevice>

namespace pascal
{

bool Engine::saveCompiled(QIODevice *)
{
    return false;
}

bool Engine::loadCompiled(QIODevice *)
{
    d->error = ErrorInfo{ErrorInfo::Kind::Compile, QStringLiteral("Not supported"), {}, 0, 0, {}};
    return false;
}

} // namespace pascal
