#pragma once

#include "TestSupport.h"

#include <QString>

namespace reporttest
{

inline QString fixture(const QString &name)
{
    return testsupport::fixturesFolder() + QStringLiteral("/reports/") + name;
}

} // namespace reporttest
