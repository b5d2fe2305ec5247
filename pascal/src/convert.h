// Conversions between values following Delphi's rules (Variant conversions, number
// formatting and parsing).
#pragma once

#include "runtime.h"

namespace pascal
{

QString floatToStr(double v);
bool parseInt(const QString &s, int64_t *out);
bool parseIntStrict(const QString &s, int64_t *out); // StrToInt: no trailing blanks
bool parseFloat(const QString &s, double *out);
const char *variantTypeName(const Value &v);
[[noreturn]] void conversionError(const Value &v, const char *to);

QString varToString(const Value &v);     // strict: Null raises
QString varToStrLenient(const Value &v); // VarToStr: Null gives ''
double varToReal(const Value &v);
int64_t varToInt(const Value &v);
bool varToBool(const Value &v);
int64_t bankersRound(double v);

// Conversion functions used by ConvExpr (from/to are static types).
Value convToVariant(const Value &v, const Type *from, const Type *to);
Value convFromVariant(const Value &v, const Type *from, const Type *to);
Value convToStr(const Value &v, const Type *from, const Type *to);
Value convStrToNum(const Value &v, const Type *from, const Type *to);
Value convRealToInt(const Value &v, const Type *from, const Type *to);
Value convStrToDate(const Value &v, const Type *from, const Type *to);

} // namespace pascal
