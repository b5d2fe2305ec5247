// The classes every engine offers to scripts (TPersistent, TComponent, TList, TStrings,
// TStringList, the streams, TIniFile), built on the host interface.
#pragma once

namespace pascal
{
class Engine;
void registerStandardClasses(Engine &engine);
} // namespace pascal
