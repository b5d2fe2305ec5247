// The system library: routines declared by Pascal headers and implemented in C++.
#pragma once

#include "runtime.h"

#include <QDate>

namespace pascal
{

struct LibEntry {
    const char *decl; // e.g. "function IntToStr(Value: Int64): String;"
    NativeFn fn;
};

// Appends the entries of each part of the library.
void addStringLib(std::vector<LibEntry> &out);
void addMathLib(std::vector<LibEntry> &out);
void addDateLib(std::vector<LibEntry> &out);
void addMiscLib(std::vector<LibEntry> &out);
void addExtraLib(std::vector<LibEntry> &out); // lib_more.cpp
void addDateUtilsLib(std::vector<LibEntry> &out);
void addUtilsLib(std::vector<LibEntry> &out); // lib_utils.cpp
const std::vector<LibEntry> &systemLibrary();
// Headers are read on first use; this reads them all (throws CompileError on a bad one).
void declareAllSystemRoutines();

QString formatString(const QString &fmt, const Value &args); // Format with array of const
QString formatFloat(const QString &fmt, double v);
QString formatDateTime(const QString &fmt, double dt);
QString dateTimeToStr(double dt);
bool parseDateTimeText(const QString &text, double *out); // date with optional time

// TDateTime and calendar values (lib_date.cpp); the encoders raise EConvertError.
bool validDateTime(double dt);
void splitDateTime(double dt, QDate *date, int64_t *ms);
double encodeDate(int64_t y, int64_t m, int64_t d);
double encodeTime(int64_t h, int64_t n, int64_t s, int64_t ms);
double nowValue();

} // namespace pascal
