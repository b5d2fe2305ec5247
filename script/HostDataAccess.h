#pragma once

// The database components scripts create themselves: a MySQL connection of their own with
// queries on it, parameters for statements on the project's SQLite connection, and the
// result sets these hand out.

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform
{
class ResultSet;
}

namespace script
{

class ScriptHost;

// TMyConnection, TMyQuery, TSQLConnection with the object SQLConnection, TParams, TParam,
// TClientDataSet and TList.Add2.
QStringList registerDataAccess(ScriptHost &host);

// A script's result set (TDataSet) with no rows yet. Defined with the other result-set code
// in HostDatabase.cpp so that every data set scripts hold moves and reads the same way.
QObject *NewScriptDataSet(QObject *parent = nullptr);
// Replaces the data set's rows by every row of result (none when result is null). False
// with error set when reading failed, or when dataSet is not a script data set.
bool LoadScriptDataSet(QObject *dataSet, platform::ResultSet *result, QString &error);

} // namespace script
