// The program's own global routines of the script library, the message boxes scripts use
// and the Application object.

#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "actions/FillDictionaries.h"
#include "actions/FillForm.h"
#include "project/AForm.h"
#include "ui/UiServices.h"

#include <pascal/engine.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <climits>
#include <ctime>

namespace script
{

using platform::MessageIcon;

namespace
{

// Message box flags and answers as the script's constants give them.
enum : int { IdOk = 1, IdCancel, IdAbort, IdRetry, IdIgnore, IdYes, IdNo, IdTimeout = 32000 };

// Picks the buttons from the low four bits of the flags: for example, flags 0x24 give 4, so Yes
// and No, and any value from 6 to 15 falls back to a lone OK.
int buttonsOfFlags(qint64 flags)
{
    using namespace platform;
    switch (flags & 0xF) {
    case 1:
        return Ok | Cancel;
    case 2:
        return Abort | Retry | Ignore;
    case 3:
        return Yes | No | Cancel;
    case 4:
        return Yes | No;
    case 5:
        return Retry | Cancel;
    default:
        return Ok;
    }
}

// Picks the icon from bits 4 to 7: flags 0x24 give 0x20, a question icon, and a value with no
// case, such as 0x50, shows no icon.
MessageIcon iconOfFlags(qint64 flags)
{
    switch (flags & 0xF0) {
    case 16:
        return MessageIcon::Error;
    case 32:
        return MessageIcon::Question;
    case 48:
        return MessageIcon::Warning;
    case 64:
        return MessageIcon::Information;
    default:
        return MessageIcon::None;
    }
}

// The n-th (0-based) button of a set, in the order the box shows them.
int nthButton(int buttons, int n)
{
    using namespace platform;
    // This order also fixes which button counts as n: for Yes|No|Cancel, n 1 is No. An n past the
    // last button present gives 0, so there is no default.
    for (int b : {Ok, Yes, No, Abort, Retry, Ignore, Cancel})
        if ((buttons & b) && n-- == 0)
            return b;
    return 0;
}

// Turns the button the box returned into the script's answer constant. Anything not listed yields
// 0.
int idOfButton(int button)
{
    using namespace platform;
    switch (button) {
    case Ok:
        return IdOk;
    case Cancel:
        return IdCancel;
    case Abort:
        return IdAbort;
    case Retry:
        return IdRetry;
    case Ignore:
        return IdIgnore;
    case Yes:
        return IdYes;
    case TimedOut:
        return IdTimeout;
    case No:
        return IdNo;
    default:
        return 0;
    }
}

// With `milliseconds` above 0 the box closes itself after that time (IdTimeout).
int windowsMessageBox(ScriptHost &host, QWidget *owner, const QString &text, const QString &caption,
                      qint64 flags, qint64 milliseconds = 0)
{
    // Bits 8 and 9 of the flags choose the default button by position. For example, 0x103 gives
    // Yes|No|Cancel with n 1, so No is the default.
    const int buttons = buttonsOfFlags(flags);
    const int defaultButton = nthButton(buttons, int((flags >> 8) & 0x3));
    platform::UiServices &ui = host.runtime().ui();
    // Zero or a negative time opens the ordinary box. A longer time is clamped to INT_MAX because
    // the timed box takes an int.
    if (milliseconds > 0)
        return idOfButton(ui.timedMessageBox(owner, text, caption, iconOfFlags(flags), buttons,
                                             defaultButton,
                                             int(qMin<qint64>(milliseconds, INT_MAX))));
    return idOfButton(
        ui.messageBox(owner, text, caption, iconOfFlags(flags), buttons, defaultButton));
}

// MessageDlg's buttons (TMsgDlgBtn ordinals) and answers (mrXxx).
const char *const DialogButtons =
    "mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, "
    "mbHelp, mbClose";
// Indexed by the TMsgDlgButtons ordinal, so bit i of a script's button set stands for entry i.
// Only the first seven ordinals, mbYes to mbIgnore, have a button here.
constexpr int DialogButtonOf[] = {platform::Yes,    platform::No,    platform::Ok,
                                  platform::Cancel, platform::Abort, platform::Retry,
                                  platform::Ignore};

// An empty application name falls back to a fixed title, so a caption is never blank.
QString applicationTitle()
{
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Orvane")
                                                     : QApplication::applicationName();
}

// The type picks both the caption and the icon from the two tables. Any type outside 0 to 3,
// mtCustom among them, gets the application title and no icon.
int messageDlg(ScriptHost &host, const QString &text, qint64 type, qint64 buttonSet)
{
    static const char *const captions[] = {"Warning", "Error", "Information", "Confirm"};
    static const MessageIcon icons[] = {MessageIcon::Warning, MessageIcon::Error,
                                        MessageIcon::Information, MessageIcon::Question};
    int buttons = 0;
    // Only bits 0 to 6 of the set are read. Any higher ordinal in the set adds no button.
    for (int i = 0; i < 7; ++i)
        if (buttonSet & (qint64(1) << i))
            buttons |= DialogButtonOf[i];
    // An empty set, or one with only unmapped ordinals, still shows an OK button, so the dialog
    // can be closed.
    if (!buttons)
        buttons = platform::Ok;
    // The usual default: OK, else Yes, else the first button.
    int defaultButton = 0;
    // With mbYesNo (bits 0 and 1) there is no OK, so Yes becomes the default. With mbOKCancel, OK
    // wins.
    for (int b : {int(platform::Ok), int(platform::Yes)})
        if (!defaultButton && (buttons & b))
            defaultButton = b;
    const bool known = type >= 0 && type < 4;
    return idOfButton(host.runtime().ui().messageBox(
        host.mainForm(), text, known ? QLatin1String(captions[type]) : applicationTitle(),
        known ? icons[type] : MessageIcon::None, buttons, defaultButton));
}

// Uses the monotonic clock, so wall-clock changes never make it jump. For example, 5 s and
// 250000000 ns give 5250.
qint64 millisecondsSinceStart()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The program ends once its event loop runs (or at once when it runs already).
void terminateApplication()
{
    // The exit is queued on a zero-delay timer, so a script that calls Terminate finishes its
    // current call before the event loop acts on the exit.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace

QStringList registerHostFunctions(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    platform::Runtime &rt = host.runtime();
    QStringList errors;

    // Each entry pairs a routine name with the handler that reads the call's arguments and sets
    // its result.
    const std::vector<FunctionHandler> program = {
        {"ClipboardSet", [&rt](pascal::Call &c) { rt.ui().setClipboardText(c.stringArg(0)); }},
        {"ClipboardGet", [&rt](pascal::Call &c) { c.setStringResult(rt.ui().clipboardText()); }},
        {"Sleep",
         [](pascal::Call &c) { QThread::msleep(ulong(std::max<qint64>(0, c.intArg(0)))); }},
        {"GetTickCount",
         [](pascal::Call &c) { c.setIntResult(millisecondsSinceStart() & 0xFFFFFFFFll); }},
        {"ParamStr",
         [&rt](pascal::Call &c) {
             // Index 0 is the executable's path. Index 1 and up read the stored arguments from the
             // first one, and an index out of range, negative included, gives an empty string
             // through QList::value.
             const qint64 i = c.intArg(0);
             if (i == 0)
                 c.setStringResult(QApplication::applicationFilePath());
             else
                 c.setStringResult(rt.paths.Arguments.value(qsizetype(i - 1)));
         }},
        {"ParamCount", [&rt](pascal::Call &c) { c.setIntResult(rt.paths.Arguments.size()); }},
        {"Translate",
         [&rt](pascal::Call &c) { rt.Lang.SetFieldByName(c.stringArg(0), c.stringArg(1)); }},
        {"MessageBox",
         [&host](pascal::Call &c) {
             // The MessageBox routine has no owner window and no timeout, unlike
             // Application.MessageBox, which is owned by the main form.
             c.setIntResult(
                 windowsMessageBox(host, nullptr, c.stringArg(0), c.stringArg(1), c.intArg(2)));
         }},
        {"MessageDlgTimeOut",
         [&host](pascal::Call &c) {
             // The fourth argument is the timeout in milliseconds. When it runs out the answer is
             // IdTimeout, 32000.
             c.setIntResult(windowsMessageBox(host, nullptr, c.stringArg(0), c.stringArg(1),
                                              c.intArg(2), c.intArg(3)));
         }},
        {"UpdateDatabase",
         [&rt](pascal::Call &c) {
             // The dictionary fill is optional on the runtime. Without it, the call does nothing.
             if (rt.fillDictionaries)
                 rt.fillDictionaries(c.stringArg(0));
         }},
        {"ShowRecord",
         [&rt](pascal::Call &c) {
             // Only a TAForm can show a record. The second and third arguments are passed on to
             // ShowRecord as a string and an int.
             auto *form = qobject_cast<project::TAForm *>(c.objectArg(0));
             if (!form)
                 c.raise(QStringLiteral("ShowRecord needs a form"));
             actions::ShowRecord(rt, *form, c.stringArg(1), int(c.intArg(2)));
         }},
    };
    errors << registerFunctions(e, program);

    // The graphics module's colours (as $00BBGGRR, system colours with $FF on top) and the
    // forms module's cursors.
    const struct {
        const char *name;
        quint32 value;
    } colours[] = {{"clBlack", 0},
                   {"clMaroon", 0x80},
                   {"clGreen", 0x8000},
                   {"clOlive", 0x8080},
                   {"clNavy", 0x800000},
                   {"clPurple", 0x800080},
                   {"clTeal", 0x808000},
                   {"clGray", 0x808080},
                   {"clSilver", 0xC0C0C0},
                   {"clLime", 0xFF00},
                   {"clYellow", 0xFFFF},
                   {"clBlue", 0xFF0000},
                   {"clFuchsia", 0xFF00FF},
                   {"clAqua", 0xFFFF00},
                   {"clWhite", 0xFFFFFF},
                   {"clLtGray", 0xC0C0C0},
                   {"clDkGray", 0x808080},
                   {"clCream", 0xF0FBFF},
                   {"clMoneyGreen", 0xC0DCC0},
                   {"clSkyBlue", 0xF0CAA6},
                   {"clMedGray", 0xA4A0A0},
                   {"clNone", 0x1FFFFFFF},
                   {"clDefault", 0x20000000},
                   {"clScrollBar", 0xFF000000},
                   {"clBackground", 0xFF000001},
                   {"clWindow", 0xFF000005},
                   {"clWindowText", 0xFF000008},
                   {"clBtnFace", 0xFF00000F},
                   {"clBtnText", 0xFF000012},
                   {"clHighlight", 0xFF00000D},
                   {"clHighlightText", 0xFF00000E},
                   {"clGrayText", 0xFF000011},
                   {"clInfoBk", 0xFF000018},
                   {"clInfoText", 0xFF000017},
                   {"clHotLight", 0xFF00001A}};
    // The values are stored as qint32, so the system colours with the top byte set come out
    // negative. For example, clScrollBar becomes -16777216.
    for (const auto &c : colours)
        e.addConst(QLatin1String(c.name), QStringLiteral("TColor"), qint32(c.value));
    const char *const cursors[] = {
        "crDefault",  "crNone",     "crArrow",    "crCross",     "crIBeam",     nullptr,
        "crSizeNESW", "crSizeNS",   "crSizeNWSE", "crSizeWE",    "crUpArrow",   "crHourGlass",
        "crDrag",     "crNoDrop",   "crHSplit",   "crVSplit",    "crMultiDrag", "crSQLWait",
        "crNo",       "crAppStart", "crHelp",     "crHandPoint", "crSizeAll"};
    // Each cursor is the negative of its index, so crArrow is -2. The null entry only keeps index
    // 5 unused, which puts crSizeNESW at -6.
    for (int i = 0; i < int(std::size(cursors)); ++i)
        if (cursors[i])
            e.addConst(QLatin1String(cursors[i]), QStringLiteral("Integer"), -i);

    // The dialogs module.
    e.addEnum(QStringLiteral("TMsgDlgType"),
              QStringLiteral("mtWarning, mtError, mtInformation, mtConfirmation, mtCustom"));
    // The enum set's ordinals follow this list, which is the order DialogButtonOf relies on for
    // its first seven entries.
    e.addEnumSet(QStringLiteral("TMsgDlgButtons"), QLatin1String(DialogButtons));
    const struct {
        const char *name;
        qint64 mask;
    } buttonSets[] = {{"mbYesNo", 0x3},
                      {"mbYesNoCancel", 0x1 | 0x2 | 0x8},
                      {"mbYesAllNoAllCancel", 0x1 | 0x2 | 0x8 | 0x80 | 0x100 | 0x200},
                      {"mbOKCancel", 0x4 | 0x8},
                      {"mbAbortRetryIgnore", 0x10 | 0x20 | 0x40},
                      {"mbAbortIgnore", 0x10 | 0x40}};
    // Each mask has bit i set for ordinal i of TMsgDlgButtons. For example, mbOKCancel is 0x4 |
    // 0x8, which is mbOK and mbCancel.
    for (const auto &s : buttonSets)
        e.addConst(QLatin1String(s.name), QStringLiteral("TMsgDlgButtons"), qlonglong(s.mask));
    const char *const results[] = {"mrNone",  "mrOk",      "mrCancel",   "mrAbort",
                                   "mrRetry", "mrIgnore",  "mrYes",      "mrNo",
                                   "mrAll",   "mrNoToAll", "mrYesToAll", "mrClose"};
    // Each answer's value is its position in the list, so mrOk is 1 and mrNo is 7. These match the
    // Id constants the dialogs return.
    for (int i = 0; i < int(std::size(results)); ++i)
        e.addConst(QLatin1String(results[i]), QStringLiteral("Integer"), i);
    e.addConst(QStringLiteral("mrClose"), QStringLiteral("Integer"), 8);

    e.addFunction(QStringLiteral("function MessageDlg(const Msg: string; DlgType: TMsgDlgType; "
                                 "Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer"),
                  [&host](pascal::Call &c) {
                      // The button set is read as an unsigned bit mask, so all of its bits reach
                      // messageDlg. HelpCtx is ignored.
                      c.setIntResult(messageDlg(host, c.stringArg(0), c.intArg(1),
                                                qint64(c.arg(2).toULongLong())));
                  });
    e.addFunction(QStringLiteral("function InputBox(const ACaption, APrompt, ADefault: string): "
                                 "string"),
                  [&rt](pascal::Call &c) {
                      // The value starts as the default. If the query is cancelled, the result is
                      // reset to the default, whatever inputQuery left in the value.
                      QString value = c.stringArg(2);
                      if (!rt.ui().inputQuery(c.stringArg(0), c.stringArg(1), value))
                          value = c.stringArg(2);
                      c.setStringResult(value);
                  });
    e.addFunction(QStringLiteral("function InputQuery(const ACaption, APrompt: string; var "
                                 "Value: string): Boolean"),
                  [&rt](pascal::Call &c) {
                      // The var parameter is written back only when the user accepts. On cancel,
                      // the script's variable keeps its old text.
                      QString value = c.stringArg(2);
                      const bool ok = rt.ui().inputQuery(c.stringArg(0), c.stringArg(1), value);
                      if (ok)
                          c.setVar(2, value);
                      c.setBoolResult(ok);
                  });

    // Application: the program object.
    pascal::HostClass app = e.findClass(QStringLiteral("TApplication"));
    // The class is reused if the engine already knows it. Otherwise it is created as a TComponent
    // descendant before methods are added.
    if (!app.isValid())
        app = e.addClass(QStringLiteral("TApplication"), QStringLiteral("TComponent"));
    app.addMethod(QStringLiteral("procedure Terminate"),
                  [](pascal::Call &) { terminateApplication(); })
        .addMethod(QStringLiteral("procedure ProcessMessages"),
                   [](pascal::Call &) { QCoreApplication::processEvents(); })
        .addMethod(QStringLiteral("function MessageBox(const Text, Caption: string; Flags: "
                                  "Longint): Integer"),
                   [&host](pascal::Call &c) {
                       // This box is owned by the main form, unlike the global MessageBox routine.
                       c.setIntResult(windowsMessageBox(host, host.mainForm(), c.stringArg(0),
                                                        c.stringArg(1), c.intArg(2)));
                   })
        .addProperty(
            QStringLiteral("Title"), QStringLiteral("string"),
            [](pascal::Call &c) { c.setStringResult(applicationTitle()); },
            [](pascal::Call &c) { QApplication::setApplicationName(c.stringArg(0)); })
        .addProperty(QStringLiteral("ExeName"), QStringLiteral("string"), [](pascal::Call &c) {
            // ExeName has a getter only, so scripts can read it but cannot assign it.
            c.setStringResult(QApplication::applicationFilePath());
        });
    // The Application object is published only when an application instance exists. The
    // TApplication class itself is registered either way.
    if (qApp)
        e.addObject(QStringLiteral("Application"), qApp, QStringLiteral("TApplication"));

    // The returned list holds the errors reported while registering the routine list. The
    // constants, functions and class added afterwards add nothing to it.
    return errors;
}

} // namespace script
