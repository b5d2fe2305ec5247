// What routing an event to a script procedure costs beyond the procedure itself: 10^5 clicks
// of a button whose dbOnClick procedure increments a counter, against the same procedure
// called directly on the engine 10^5 times in the same run. Also the start-up of a project
// whose script has 10,000 lines, from the main form's creation to the end of start-up.
#include "controls/dbButton.h"
#include "runtime/Runtime.h"
#include "script/ScriptHost.h"
#include "shell/MainForm.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// A project in its own temporary folder with a form, a table and the given script, its runtime set
// to unattended; start() times creating the main form and its Init.
struct Project {
    QTemporaryDir dir;
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    std::unique_ptr<shell::TfrmMainOrvane> form;

    Project(const QByteArray &script)
    {
        const QString folder = dir.path() + u'/';
        // The config home is pointed inside the temporary folder, next to the registry file set
        // below.
        qputenv("XDG_CONFIG_HOME", (folder + ".config").toUtf8());
        // One form with a single button btn whose dbOnClick names the script procedure Clicked.
        write(folder + "forms.xml",
              "<?xml version=\"1.0\"?><main><frmMain ScriptEnabled=\"True\">"
              "<TdbButton Name=\"btn\" dbOnClick=\"Clicked\"/></frmMain></main>");
        write(folder + "tables.ini", "[t]\n-name=TEXT\n");
        write(folder + "Script/script.pas", script);
        rt.setUi(&ui);
        rt.setRegistryFile(folder + ".config/registry.ini");
        rt.paths.ProgramFileName = "bench";
        rt.paths.ProjectFolder = folder;
        rt.flags.Unattended = true;
    }
    // Returns milliseconds from constructing the form to the end of Init; the form stays in the
    // member so later code can use it.
    double start()
    {
        QElapsedTimer t;
        t.start();
        form = std::make_unique<shell::TfrmMainOrvane>(rt);
        form->Init();
        return t.nsecsElapsed() / 1e6;
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int clicks = argc > 1 ? atoi(argv[1]) : 100000;

    // Clicked takes the event's Sender and var Cancel; Counted reads the counter back after both
    // loops.
    Project p("var Count: Integer;\n"
              "procedure Clicked(Sender: TObject; var Cancel: Boolean);\n"
              "begin Count := Count + 1; end;\n"
              "function Counted: Integer; begin Result := Count; end;\n"
              "begin Count := 0; end.\n");
    // This small project's start-up is not reported.
    p.start();
    auto *button = p.form->findChild<controls::TdbButton *>("btn");
    pascal::Engine *engine = p.form->scriptHost()->engine();
    if (!button || !engine)
        return 1;

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < clicks; ++i) {
        // Sender is the button and Cancel starts false, the arguments Clicked declares.
        QVariantList args{QVariant::fromValue<QObject *>(button), false};
        engine->callFunction1("Clicked", args);
    }
    // Microseconds per call, e.g. 150,000,000 ns over 100,000 calls give 1.5 us.
    const double direct = t.nsecsElapsed() / 1e3 / clicks;
    t.restart();
    for (int i = 0; i < clicks; ++i)
        button->click();
    const double routed = t.nsecsElapsed() / 1e3 / clicks;
    // Count reaches twice clicks only if every direct call and every click ran Clicked.
    const int counted = engine->callFunction("Counted").toInt();
    std::printf("clicks: %d (counter %d)\n", clicks, counted);
    std::printf("direct call: %.2f us per call\n", direct);
    std::printf("routed click: %.2f us per click\n", routed);
    // The routed time minus the direct time is what the routing adds per event.
    std::printf("routing overhead: %.2f us per event (goal: at most 20)\n", routed - direct);

    QByteArray big = "var Total: Integer;\n";
    int lines = 1;
    // Each procedure adds seven lines, so starting from 1 the loop stops after 1427 procedures at
    // exactly 9990 lines, and the closing three lines make 9993.
    for (int i = 0; lines < 9990; ++i) {
        big += "procedure P" + QByteArray::number(i) +
               "(Sender: TObject; var A: Integer);\n"
               "var s: string;\nbegin\n  s := IntToStr(A) + 'x';\n"
               "  if Length(s) > 3 then A := A + 1 else A := A - 1;\n  Total := Total + A;\nend;\n";
        lines += 7;
    }
    big += "begin\n  Total := 0;\nend.\n";
    lines += 3;
    // A second project with its own folder; its constructor points the config home at that new
    // folder.
    Project large(big);
    const double startup = large.start();
    std::printf("start-up with a %d-line script: %.1f ms (goal: at most 200)\n", lines, startup);
    return 0;
}
