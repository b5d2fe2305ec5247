// Host objects, classes, events and calls as a host program uses them from scripts.
#include <pascal/engine.h>

#include <QPointer>
#include <gtest/gtest.h>

namespace
{

// Native object exposed as TCounter. value backs Value, items backs the default Items property,
// cells the two-index Cells property, and onChanged holds whatever script procedure is attached to
// OnChanged. alive counts live instances so tests can see which objects the engine frees.
class Counter : public QObject
{
    Q_OBJECT
public:
    int value = 0;
    QMap<int, QString> items;
    QMap<QPair<int, int>, int> cells;
    pascal::ScriptProcedure onChanged;
    static inline int alive = 0;
    Counter() { ++alive; }
    ~Counter() override { --alive; }
    // The native event: asks the script whether the change may happen.
    bool fireChanged()
    {
        // args[0] is the sender and args[1] the var Accept, starting true; the call writes the
        // script's final Accept back into args, so the result is true when nothing is attached or
        // the procedure leaves Accept alone.
        QVariantList args{QVariant::fromValue<QObject *>(this), true};
        if (onChanged.isAssigned())
            onChanged.call(args);
        return args[1].toBool();
    }
};

// Registered as TBox with no members of its own; used for Form1 and Panel1 so scripts can walk
// through them by child name.
class Box : public QObject
{
    Q_OBJECT
};

class Editor : public QObject
{
    Q_OBJECT
public:
    QString text;
};

// Owns an engine with every kind of registration and a small object tree: Form1 holds Panel1 and
// Edit2, and Panel1 holds Edit1.
struct Host {
    pascal::Engine engine;
    QString output;
    // panel is declared after form so it is destroyed first and leaves its parent; destroying form
    // first would make it delete panel, a member, a second time.
    Box form, panel;
    // The editors are heap objects owned by their parents and deleted together with panel and
    // form; QPointer turns to null when a test deletes one early.
    QPointer<Editor> edit1 = new Editor, edit2 = new Editor;
    Counter counter;

    Host()
    {
        form.setObjectName("Form1");
        panel.setObjectName("Panel1");
        panel.setParent(&form);
        edit1->setObjectName("Edit1");
        edit1->setParent(&panel);
        edit2->setObjectName("Edit2");
        edit2->setParent(&form);
        engine.setOutputHandler([this](const QString &s) { output += s; });

        using pascal::Call;
        // Enum members are numbered from zero, so Ord(ckBlue) in a script is 2.
        engine.addEnum("TColorKind", "ckRed, ckGreen, ckBlue");
        engine.addEnumSet("TStyles", "stBold, stItalic");
        engine.addConst("MaxThings", "Integer", 42);
        engine.addClass("TBox", "", &Box::staticMetaObject);
        engine.addClass("TEditor", "", &Editor::staticMetaObject)
            .addProperty(
                "Text", "string",
                [](Call &c) { c.setStringResult(static_cast<Editor *>(c.self())->text); },
                [](Call &c) { static_cast<Editor *>(c.self())->text = c.stringArg(0); });
        // Casts the call's receiver; it holds because TCounter members are called on Counter
        // objects.
        auto self = [](Call &c) { return static_cast<Counter *>(c.self()); };
        engine.addClass("TCounter", "", &Counter::staticMetaObject)
            .addConstructor("constructor Create", [](Call &c) { c.setCreated(new Counter); })
            .addProperty(
                "Value", "Integer", [self](Call &c) { c.setIntResult(self(c)->value); },
                [self](Call &c) { self(c)->value = int(c.intArg(0)); })
            .addMethod("procedure Add(N: Integer = 1)",
                       [self](Call &c) { self(c)->value += int(c.intArg(0)); })
            .addMethod("function Twice(var X: Integer): Boolean",
                       [](Call &c) {
                           // Index 0 is the var parameter X; setVar writes the doubled value back
                           // to the script's variable, so x goes from 4 to 8.
                           c.setVar(0, c.intArg(0) * 2);
                           c.setBoolResult(true);
                       })
            .addMethod("function Fire: Boolean",
                       [self](Call &c) { c.setBoolResult(self(c)->fireChanged()); })
            .addDefaultProperty(
                "Items", "Integer", "string",
                [self](Call &c) { c.setStringResult(self(c)->items.value(int(c.intArg(0)))); },
                [self](Call &c) { self(c)->items[int(c.intArg(0))] = c.stringArg(1); })
            .addIndexProperty(
                "Cells", "Integer, Integer", "Integer",
                [self](Call &c) {
                    // Row and column arrive as arguments 0 and 1; a cell never set reads 0.
                    c.setIntResult(self(c)->cells.value({int(c.intArg(0)), int(c.intArg(1))}));
                },
                [self](Call &c) {
                    // The setter gets the assigned value after both indices, at argument 2.
                    self(c)->cells[{int(c.intArg(0)), int(c.intArg(1))}] = int(c.intArg(2));
                })
            .addEvent("OnChanged", "(Sender: TObject; var Accept: Boolean)",
                      [](QObject *target, const pascal::ScriptProcedure &proc) {
                          // Stores the procedure on the native object; assigning nil from a script
                          // arrives here as an unassigned procedure, which clears the event.
                          static_cast<Counter *>(target)->onChanged = proc;
                      });
        // Exposes the host's own counter under a name; it remains a member of Host and is
        // destroyed with it.
        engine.addObject("Counter1", &counter);
        engine.addFunction("function HostSum(A, B: Integer): Integer",
                           [](Call &c) { c.setIntResult(c.intArg(0) + c.intArg(1)); });
        // A host routine that calls back into the script, as a native event would.
        engine.addFunction("procedure CallBack(const Name: string; N: Integer)", [](Call &c) {
            // Passes N on and calls back into the script by name; the name is matched without
            // regard to case, so 'inc2' finds Inc2, and the script recurses through the host this
            // way until N reaches 3.
            QVariantList args{c.intArg(1)};
            c.engine().callFunction1(c.stringArg(0), args);
        });
        // Makes the form and its children reachable by object name; Form1.Edit1 resolves even
        // though Edit1 sits under Panel1, so lookup goes below direct children.
        engine.addForm(&form);
        // Every declaration above must register cleanly; a failure here points at the declaration
        // rather than at a later script.
        EXPECT_TRUE(engine.registrationErrors().isEmpty())
            << engine.registrationErrors().join("\n").toStdString();
    }

    bool run(const QString &source)
    {
        // Output is cleared so each run's text can be compared on its own while the engine and its
        // objects persist.
        output.clear();
        return engine.compile(source) && engine.execute();
    }
};

TEST(PascalHost, ScriptsUseHostObjects)
{
    struct Case {
        const char *source;
        const char *output;
    };
    const Case cases[] = {
        {"begin Counter1.Value := 5; Counter1.Add(2); Counter1.Add; WriteLn(Counter1.Value); end.",
         "8\n"},
        {"var x: Integer; begin x := 4; if Counter1.Twice(x) then WriteLn(x); end.", "8\n"},
        {"begin Form1.Panel1.Edit1.Text := 'a'; WriteLn(Form1.Edit1.Text, Form1.Edit2.Text = '');"
         " end.",
         "aTRUE\n"},
        {"begin Counter1[2] := 'x'; Counter1.Cells[1, 2] := 7;"
         " WriteLn(Counter1[2], Counter1.Items[2], Counter1.Cells[1, 2], Counter1[3] = ''); end.",
         "xx7TRUE\n"},
        {"var o: TObject; begin o := Form1.Edit1; WriteLn(o is TEditor, ' ', o is TBox, ' ',"
         " (o as TEditor).Text = '', ' ', Form1 is TBox, ' ', o.ClassName); end.",
         "TRUE FALSE TRUE TRUE TEditor\n"},
        {"var s: TStyles; begin s := [stBold]; WriteLn(stItalic in s, ' ', Ord(ckBlue), ' ',"
         " MaxThings, ' ', HostSum(2, 3)); end.",
         "FALSE 2 42 5\n"},
        {"procedure Inc2(N: Integer); begin WriteLn('in ', N); if N < 3 then CallBack('Inc2', N + 1);"
         " end; begin CallBack('inc2', 1); end.",
         "in 1\nin 2\nin 3\n"},
    };
    // A fresh Host per case keeps values such as Counter1.Value from one case out of the next.
    for (const Case &c : cases) {
        Host h;
        EXPECT_TRUE(h.run(c.source)) << c.source << ": " << h.engine.error().message.toStdString();
        EXPECT_EQ(h.output.toStdString(), c.output) << c.source;
    }
    // Script assignments must reach the native objects themselves.
    Host h;
    ASSERT_TRUE(h.run("begin Form1.Panel1.Edit1.Text := 'set by script'; Counter1.Value := 3; end."));
    EXPECT_EQ(h.edit1->text, "set by script");
    EXPECT_EQ(h.counter.value, 3);
}

TEST(PascalHost, BadCastsAndUnknownMembersAreScriptErrors)
{
    Host h;
    // The cast fails only at run time; an unknown child name is already a compile error, while a
    // string assigned to an Integer host property compiles but fails when run.
    EXPECT_FALSE(h.run("var o: TObject; begin o := Form1.Edit1; WriteLn((o as TCounter).Value); end."));
    EXPECT_EQ(h.engine.error().exceptionClass, "EInvalidCast");
    EXPECT_FALSE(h.run("begin Form1.Edit3.Text := 'x'; end."));
    EXPECT_EQ(h.engine.error().kind, pascal::ErrorInfo::Kind::Compile);
    EXPECT_FALSE(h.run("begin Counter1.Value := 'abc'; end."));
    EXPECT_EQ(h.engine.error().kind, pascal::ErrorInfo::Kind::Runtime);
}

TEST(PascalHost, DestroyedHostObjectsRaiseInsteadOfCrashing)
{
    Host h;
    ASSERT_TRUE(h.run("var e: TEditor; procedure Use; begin WriteLn(e.Text); end;"
                      " procedure Direct; begin Form1.Edit2.Text := 'x'; end;"
                      " begin e := Form1.Edit1; Use; end."));
    // Deleting through QPointer::data also removes the editor from its parent. Use reaches Edit1
    // through a variable set in the first run, Direct through the name path, and both must raise
    // EAccessViolation instead of crashing.
    delete h.edit1.data();
    delete h.edit2.data();
    for (const char *proc : {"Use", "Direct"}) {
        h.engine.callFunction(proc);
        EXPECT_EQ(h.engine.error().kind, pascal::ErrorInfo::Kind::Runtime) << proc;
        EXPECT_EQ(h.engine.error().exceptionClass, "EAccessViolation") << proc;
    }
}

TEST(PascalHost, ScriptCreatedObjectsAreFreedByFreeOrWithTheEngine)
{
    int before = Counter::alive;
    {
        Host h;
        ASSERT_TRUE(h.run("var a, b: TCounter; begin a := TCounter.Create; b := TCounter.Create;"
                          " a.Value := 3; WriteLn(a.Value); a.Free; end."))
            << h.engine.error().message.toStdString();
        EXPECT_EQ(h.output, "3\n");
        EXPECT_EQ(Counter::alive, before + 2); // the host's own counter, and b left to the engine
        // A call on an object after Free raises EAccessViolation rather than reaching the deleted
        // Counter.
        EXPECT_FALSE(h.run("var a: TCounter; begin a := TCounter.Create; a.Free; a.Add(1); end."));
        EXPECT_EQ(h.engine.error().exceptionClass, "EAccessViolation");
    }
    // Destroying the Host frees b with the engine and the host's counter as a member, bringing the
    // count back.
    EXPECT_EQ(Counter::alive, before);
}

TEST(PascalHost, EventsCallTheAttachedProcedureAndWriteBack)
{
    Host h;
    // Value 7 is not below 5, so the procedure sets Accept false and Fire prints FALSE after the
    // procedure's own line.
    ASSERT_TRUE(h.run("procedure Changed(Sender: TObject; var Accept: Boolean);"
                      " begin WriteLn('fired ', TCounter(Sender).Value); Accept := TCounter(Sender).Value < 5; end;"
                      " begin Counter1.Value := 7; Counter1.OnChanged := Changed; WriteLn(Counter1.Fire); end."))
        << h.engine.error().message.toStdString();
    EXPECT_EQ(h.output, "fired 7\nFALSE\n");
    // Firing from native code uses the same attached procedure; with value 1 Accept becomes true.
    h.counter.value = 1;
    h.output.clear();
    EXPECT_TRUE(h.counter.fireChanged());
    EXPECT_EQ(h.output, "fired 1\n");
    ASSERT_TRUE(h.run("begin Counter1.OnChanged := nil; end."));
    EXPECT_FALSE(h.counter.onChanged.isAssigned());
    // A procedure with fewer parameters is refused when the script is compiled; one with more
    // gets empty values for the others.
    EXPECT_FALSE(h.run("procedure P(Sender: TObject); begin end; begin Counter1.OnChanged := P; end."));
    ASSERT_TRUE(h.run("procedure P(Sender: TObject; var Accept: Boolean; N: Integer; S: string);"
                      " begin WriteLn('more ', N, ' [', S, ']'); Accept := True; end;"
                      " begin Counter1.OnChanged := P; end."));
    EXPECT_TRUE(h.counter.fireChanged());
    EXPECT_EQ(h.output, "more 0 []\n");
}

// counter is declared outside the block so it outlives the Host and its engine. While the engine
// lives, the attached procedure sets Accept false; once the engine is gone, the stored procedure
// reports unassigned and fireChanged falls back to true.
TEST(PascalHost, AnAttachedProcedureOutlivedByItsObjectCallsNothing)
{
    Counter counter;
    {
        Host h;
        h.engine.addObject("Lasting", &counter);
        ASSERT_TRUE(h.run("procedure Changed(Sender: TObject; var Accept: Boolean);"
                          " begin Accept := False; end;"
                          " begin Lasting.OnChanged := Changed; end."));
        EXPECT_FALSE(counter.fireChanged());
    }
    EXPECT_FALSE(counter.onChanged.isAssigned());
    EXPECT_TRUE(counter.fireChanged());
}

TEST(PascalHost, CallingScriptRoutinesByName)
{
    Host h;
    ASSERT_TRUE(h.run("var Total: Integer;"
                      " function Add(A: Integer; var B: Integer; const S: string): string;"
                      " begin B := B + A; Total := Total + A; Result := S + IntToStr(B); end;"
                      " procedure Fail; begin raise Exception.Create('boom'); end;"
                      " begin Total := 100; end."));
    // callFunction1 takes the list by reference and writes var arguments back: B becomes 40 + 2 =
    // 42 and the result is "b=" followed by "42". The name is matched without regard to case.
    QVariantList args{2, 40, "b="};
    EXPECT_EQ(h.engine.callFunction1("ADD", args).toString(), "b=42");
    EXPECT_EQ(args[1].toInt(), 42);
    // Given a temporary list, so nothing written back is seen; B is 1 + 1 and S is empty, giving
    // "2".
    EXPECT_EQ(h.engine.callFunction("Add", {1, 1, ""}).toString(), "2");
    // Globals keep their values between calls.
    QVariantList none{0, 0, ""};
    h.engine.callFunction1("Add", none);
    EXPECT_EQ(h.engine.callFunction("Add", {0, 0, "t"}).toString(), "t0");
    EXPECT_TRUE(h.engine.hasFunction("fail"));
    // An unknown name returns an invalid QVariant and sets no error, whereas an exception raised
    // by the script sets the error to its message.
    QVariant missing = h.engine.callFunction("NoSuchProcedure", {1, 2});
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(h.engine.error().kind, pascal::ErrorInfo::Kind::None);
    h.engine.callFunction("Fail");
    EXPECT_EQ(h.engine.error().message, "boom");
    // By default the argument count must match, so one argument for three parameters is a run-time
    // error.
    h.engine.callFunction("Add", {1});
    EXPECT_EQ(h.engine.error().kind, pascal::ErrorInfo::Kind::Runtime);
    // Fitted leniently, missing arguments and ones that do not convert give empty values.
    const auto lenient = pascal::Engine::ArgumentFit::Lenient;
    // Lenient fitting: missing B and S become 0 and '', so the result is IntToStr(0 + 1); an A of
    // "x" that does not convert becomes 0, leaving B at 2. Extra arguments are still refused.
    EXPECT_EQ(h.engine.callFunction("Add", {1}, lenient).toString(), "1");
    EXPECT_EQ(h.engine.callFunction("Add", {"x", 2, ""}, lenient).toString(), "2");
    EXPECT_EQ(h.engine.error().kind, pascal::ErrorInfo::Kind::None);
    h.engine.callFunction("Add", {1, 2, "", 4}, lenient);
    EXPECT_EQ(h.engine.error().kind, pascal::ErrorInfo::Kind::Runtime);
}

TEST(PascalHost, FileAccessCanBeSwitchedOff)
{
    pascal::Engine e;
    pascal::EngineLimits limits;
    limits.fileAccess = false;
    e.setLimits(limits);
    // With file access off, each of the three ways of opening a file raises EFOpenError when run;
    // the same engine is recompiled for each body.
    for (const char *body : {"TStringList.Create.SaveToFile('x.txt')",
                             "TFileStream.Create('x.txt', fmCreate)", "TIniFile.Create('x.ini')"}) {
        QString src = QStringLiteral("begin %1; end.").arg(QLatin1String(body));
        EXPECT_FALSE(e.compile(src) && e.execute()) << body;
        EXPECT_EQ(e.error().exceptionClass, "EFOpenError") << body;
    }
}

TEST(PascalHost, BadDeclarationsAreListed)
{
    pascal::Engine e;
    // Each bad declaration is refused and recorded: an unknown parameter type, a declaration with
    // no name, a method with no result type and a property of an unknown type make four entries.
    EXPECT_FALSE(e.addFunction("function F(A: TNoSuchType): Integer", {}));
    EXPECT_FALSE(e.addFunction("procedure", {}));
    e.addClass("TThing").addMethod("function G: ", {}).addProperty("P", "TUnknown", {});
    EXPECT_EQ(e.registrationErrors().size(), 4);
    QString err;
    // Either outcome is accepted for this declaration, as long as a refusal comes with a message.
    EXPECT_TRUE(e.checkDeclaration("procedure SendSMS (A, B: string; C: string = ''): string;", &err) ||
                !err.isEmpty());
    // A declaration without a trailing semicolon is accepted.
    EXPECT_TRUE(e.checkDeclaration("function Exec: boolean"));
}

} // namespace

#include "host_test.moc"
