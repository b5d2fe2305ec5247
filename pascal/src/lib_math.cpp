// Arithmetic, Variant and host-hook routines of the system library, and the table that
// joins all parts.
#include "convert.h"
#include "lib.h"

#include <cmath>
#include <random>

namespace pascal
{

// Each thread gets its own engine, created on first use with a fixed seed. The numbers therefore
// repeat from run to run until Randomize or RandSeed reseeds it. lib_more.cpp declares and draws
// from this same engine in RandomRange.
std::mt19937_64 &randomEngine()
{
    thread_local std::mt19937_64 engine(0x5eed);
    return engine;
}

// Turns a non-finite result into a script exception instead of storing it. NaN raises EInvalidOp
// and either infinity raises EOverflow; a finite value passes through unchanged. For example,
// Sqrt(-1) yields NaN and so raises EInvalidOp.
static double checked(double v)
{
    if (std::isnan(v))
        raiseError(QStringLiteral("Invalid floating point operation"), "EInvalidOp");
    if (std::isinf(v))
        raiseError(QStringLiteral("Floating point overflow"), "EOverflow");
    return v;
}

// The Double-returning routines in addMathLib store their result through this. None of them can
// hand a NaN or infinity back to the script.
static void real(NativeCall &c, double v)
{
    c.result = Value::real(checked(v));
}

void addMathLib(std::vector<LibEntry> &out)
{
    out.push_back({"function Round(X: Double): Int64;",
                   [](NativeCall &c) { c.result = Value::int64(bankersRound(c.d(0))); }});
    out.push_back({"function Trunc(X: Double): Int64;", [](NativeCall &c) {
                       double v = c.d(0);
                       // The negated test also rejects NaN, because every comparison with NaN is
                       // false. The 9.2e18 bound keeps the value inside the Int64 range, so the
                       // cast below stays defined.
                       if (!(std::fabs(v) < 9.2e18))
                           raiseError(QStringLiteral("Invalid floating point operation"),
                                      "EInvalidOp");
                       c.result = Value::int64(int64_t(v));
                   }});
    out.push_back({"function Ceil(X: Double): Integer;", [](NativeCall &c) {
                       // Ceil and Floor round first and check the range afterwards, so the 2.1e9
                       // bound applies to the rounded value that must fit an Integer. For example,
                       // Floor(-3.5) gives -4 and passes.
                       double v = std::ceil(c.d(0));
                       if (!(std::fabs(v) < 2.1e9))
                           raiseError(QStringLiteral("Invalid floating point operation"),
                                      "EInvalidOp");
                       c.result = Value::integer(int64_t(v));
                   }});
    out.push_back({"function Floor(X: Double): Integer;", [](NativeCall &c) {
                       double v = std::floor(c.d(0));
                       if (!(std::fabs(v) < 2.1e9))
                           raiseError(QStringLiteral("Invalid floating point operation"),
                                      "EInvalidOp");
                       c.result = Value::integer(int64_t(v));
                   }});
    out.push_back(
        {"function Int(X: Double): Double;", [](NativeCall &c) { real(c, std::trunc(c.d(0))); }});
    out.push_back({"function Frac(X: Double): Double;",
                   [](NativeCall &c) { real(c, c.d(0) - std::trunc(c.d(0))); }});
    out.push_back(
        {"function Sqrt(X: Double): Double;", [](NativeCall &c) { real(c, std::sqrt(c.d(0))); }});
    out.push_back(
        {"function Sin(X: Double): Double;", [](NativeCall &c) { real(c, std::sin(c.d(0))); }});
    out.push_back(
        {"function Cos(X: Double): Double;", [](NativeCall &c) { real(c, std::cos(c.d(0))); }});
    out.push_back(
        {"function Tan(X: Double): Double;", [](NativeCall &c) { real(c, std::tan(c.d(0))); }});
    out.push_back(
        {"function ArcTan(X: Double): Double;", [](NativeCall &c) { real(c, std::atan(c.d(0))); }});
    out.push_back(
        {"function Exp(X: Double): Double;", [](NativeCall &c) { real(c, std::exp(c.d(0))); }});
    out.push_back({"function Ln(X: Double): Double;", [](NativeCall &c) {
                       // Zero and negative arguments are rejected before std::log is called.
                       // Otherwise log(0) would give -infinity, which checked reports as EOverflow
                       // rather than EInvalidOp.
                       if (c.d(0) <= 0)
                           raiseError(QStringLiteral("Invalid floating point operation"),
                                      "EInvalidOp");
                       real(c, std::log(c.d(0)));
                   }});
    out.push_back({"function Power(Base, Exponent: Double): Double;",
                   [](NativeCall &c) { real(c, std::pow(c.d(0), c.d(1))); }});
    out.push_back({"procedure Randomize;",
                   [](NativeCall &) { randomEngine().seed(std::random_device{}()); }});
    out.push_back({"procedure RandSeed(Seed: Integer);",
                   [](NativeCall &c) { randomEngine().seed(uint64_t(c.i(0))); }});
}

void addMiscLib(std::vector<LibEntry> &out)
{
    out.push_back({"procedure ShowMessage(const Msg: String);", [](NativeCall &c) {
                       // A host showMessage hook takes priority. Without one, the message goes to
                       // the write hook as a line of its own. With neither hook, the call does
                       // nothing.
                       if (c.ctx.showMessage)
                           c.ctx.showMessage(c.s(0));
                       else if (c.ctx.write) {
                           // After the items of a Write that called this routine.
                           if (QString *w = c.ctx.pendingWrite; w && !w->isEmpty()) {
                               // The pending text is flushed first so it comes out before the
                               // message. It is then cleared so the Write does not output it a
                               // second time.
                               c.ctx.write(*w);
                               w->clear();
                           }
                           c.ctx.write(c.s(0) + '\n');
                       }
                   }});
    out.push_back({"function VarToStr(const V: Variant): String;",
                   [](NativeCall &c) { c.result = Value::string(varToStrLenient(c.arg(0))); }});
    out.push_back({"function VarIsNull(const V: Variant): Boolean;",
                   [](NativeCall &c) { c.result = Value::boolean(c.arg(0).tag == Tag::Null); }});
    out.push_back({"function VarIsEmpty(const V: Variant): Boolean;", [](NativeCall &c) {
                       c.result = Value::boolean(c.arg(0).tag == Tag::Unassigned);
                   }});
    out.push_back({"function VarType(const V: Variant): Integer;", [](NativeCall &c) {
                       // The table is indexed directly by the numeric value of the argument's Tag,
                       // so its fourteen entries must follow the order of the Tag enumeration.
                       static const int codes[] = {0, 1, 11, 3,     20, 5,      6,
                                                   7, 0, 0,  0x102, 9,  0x200C, 0};
                       c.result = Value::integer(codes[int(c.arg(0).tag)]);
                   }});
}

// Builds the combined table once, on the first call, through a static initialiser. Later calls
// return the same vector.
const std::vector<LibEntry> &systemLibrary()
{
    static const std::vector<LibEntry> lib = [] {
        std::vector<LibEntry> v;
        // The order of these calls fixes the order of the entries in the returned table.
        addStringLib(v);
        addMathLib(v);
        addDateLib(v);
        addMiscLib(v);
        addExtraLib(v);
        addDateUtilsLib(v);
        addUtilsLib(v);
        return v;
    }();
    return lib;
}

} // namespace pascal
