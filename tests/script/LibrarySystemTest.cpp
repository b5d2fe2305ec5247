// The desktop, this program's windows and the machine, through scripts.
#include "LibSystem.h"
#include "LibraryScript.h"
#include "ObjectHandles.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

using namespace script;
using script::test::LibraryScript;

namespace
{

// Runs scripts with the system functions. ui is declared before script, so script is destroyed
// first and never outlives the recording services its context points to.
class LibrarySystem : public ::testing::Test
{
protected:
    LibrarySystem()
    {
        // The context gets its ui before systemFunctions is given the context, so the functions
        // are created with the recording services already in place.
        script.context.ui = &ui;
        script.add(systemFunctions(script.context));
    }
    QString run(const QString &statements) { return script.run(statements); }

    platform::RecordingUiServices ui;
    LibraryScript script;
};

TEST_F(LibrarySystem, DesktopRequests)
{
    // Four beep calls are made, but the check below expects a count of three; the address passed
    // to OpenURL must show up in ui.openedFiles.
    EXPECT_EQ(run(QStringLiteral("MessageBeep(0); MessageBeep(3); MessageBeep(7); Beep(440, 100); "
                                 "Write(OpenURL('https://example.org/'))")),
              QStringLiteral("True")); // a Variant: the declaration names no result type
    EXPECT_EQ(ui.beeps, 3);
    EXPECT_EQ(ui.openedFiles, QStringList{QStringLiteral("https://example.org/")});
    // No sound device, or no such file: the script goes on.
    EXPECT_EQ(run(QStringLiteral("Write(PlaySound('/nonexistent.wav'))")), QStringLiteral("FALSE"));
    // A real sound starts playing even where there is no sound device to hear it.
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tick.wav"));
    {
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 800 bytes of 0x80 at the 8000 samples per second set below make a tenth of a second of
        // 8-bit sound.
        const QByteArray samples(800, char(0x80));
        QByteArray h("RIFF");
        // Appends v as the given number of bytes, least significant first: le(8000, 4) appends
        // 0x40, 0x1F, 0x00, 0x00.
        auto le = [&h](quint32 v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                h += char((v >> (8 * i)) & 0xFF);
        };
        // The RIFF size counts everything after this field: 36 header bytes plus the 800 data
        // bytes, 836 here.
        le(36 + samples.size(), 4);
        h += "WAVEfmt ";
        le(16, 4);
        le(1, 2);    // PCM
        le(1, 2);    // mono
        le(8000, 4); // samples per second
        le(8000, 4); // bytes per second
        // Block alignment of one byte and eight bits per sample, matching the mono 8-bit data.
        le(1, 2);
        le(8, 2);
        h += "data";
        le(samples.size(), 4);
        f.write(h + samples);
    }
    // The file path is put into the script between quotes, so PlaySound receives the real file
    // written above.
    EXPECT_EQ(run(QStringLiteral("Write(PlaySound('%1'))").arg(wav)), QStringLiteral("TRUE"));
    EXPECT_EQ(run(QStringLiteral("Write(ChangeKeyboardLayout(LANG_ENGLISH))")),
              QStringLiteral("FALSE"));
}

TEST_F(LibrarySystem, MachineFacts)
{
    // Only non-empty results are required, because user and machine names differ from one machine
    // to the next.
    EXPECT_FALSE(run(QStringLiteral("Write(GetUserName)")).isEmpty());
    EXPECT_FALSE(run(QStringLiteral("Write(GetComputerName)")).isEmpty());

    // With the project folder set to the working directory, the serial for drive 'C' is expected
    // to equal fileSystemSerial of that same folder.
    script.context.projectFolder = QDir::currentPath();
    const QString serial = run(QStringLiteral("Write(GetHardDiskSerial('C'))"));
    const QString root = fileSystemSerial(QDir::currentPath());
    EXPECT_EQ(serial, root);
    bool number = false;
    serial.toULongLong(&number);
    // The serial must be empty or parse as an unsigned 64-bit number; the serial is printed when
    // it is neither.
    EXPECT_TRUE(serial.isEmpty() || number) << serial.toStdString();

    QString macs;
    // The expected MAC is that of the first adapter, in networkAdapters order, that has one, or
    // empty when none has; every adapter must report a type.
    for (const NetworkAdapter &a : networkAdapters()) {
        EXPECT_FALSE(a.type.isEmpty());
        if (!a.mac.isEmpty() && macs.isEmpty())
            macs = a.mac;
    }
    EXPECT_EQ(run(QStringLiteral("Write(GetFirstMacAddress)")), macs);
    // The second argument declares the four lists. GetAdaptersInfo must return TRUE and fill F, D
    // and T to the same length, with M no longer than F.
    EXPECT_EQ(script.run(QStringLiteral("M := TStringList.Create; F := TStringList.Create; "
                                        "D := TStringList.Create; T := TStringList.Create; "
                                        "Write(GetAdaptersInfo(M, F, D, T), F.Count = T.Count, "
                                        "F.Count = D.Count, M.Count <= F.Count)"),
                         QStringLiteral("var M, F, D, T: TStringList;")),
              QStringLiteral("TRUETRUETRUETRUE"));
}

TEST_F(LibrarySystem, WindowsOfThisProgram)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("Main window"));
    main.setObjectName(QStringLiteral("MainForm"));
    QWidget panel;
    panel.setWindowTitle(QStringLiteral("Panel"));
    // handleOf gives each widget the integer that the window functions take and return.
    const int mainHandle = handleOf(&main), panelHandle = handleOf(&panel);

    // The cases run in order and depend on each other: the panel is put under main before it is
    // moved, so its geometry is relative to main.
    const struct {
        QString statements;
        QString expected;
    } cases[] = {
        {QStringLiteral("Write(FindWindow('', 'Main window'))"), QString::number(mainHandle)},
        {QStringLiteral("Write(FindWindow('mainform', '0'))"), QString::number(mainHandle)},
        {QStringLiteral("Write(FindWindow('QWidget', 'Panel'))"), QString::number(panelHandle)},
        {QStringLiteral("Write(FindWindow('', 'Nobody'))"), QStringLiteral("0")},
        {QStringLiteral("Write(SetParent(%1, %2))").arg(panelHandle).arg(mainHandle),
         QStringLiteral("0")},
        {QStringLiteral("Write(SetParent(%1, %2))").arg(mainHandle).arg(panelHandle),
         QStringLiteral("0")},
        {QStringLiteral("Write(SetWindowPos(%1, HWND_TOP, 5, 6, 70, 80, SWP_SHOWWINDOW))")
             .arg(panelHandle),
         QStringLiteral("TRUE")},
        {QStringLiteral("Write(SetWindowPos(%1, 0, 1, 2, 0, 0, SWP_NOSIZE or SWP_NOZORDER))")
             .arg(mainHandle),
         QStringLiteral("TRUE")},
        {QStringLiteral("Write(SetWindowPos(12345678, 0, 1, 2, 3, 4, 0))"),
         QStringLiteral("FALSE")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.statements), c.expected) << c.statements.toStdString();
    // The first SetParent put the panel under main and returned its previous parent, 0; the
    // second, which tries to put main under the panel, also returned 0 and leaves the panel under
    // main.
    EXPECT_EQ(panel.parentWidget(), &main);
    EXPECT_EQ(panel.geometry(), QRect(5, 6, 70, 80));
    // A child is shown only while its parent is, so the panel's visibility is checked only when
    // main is visible.
    EXPECT_TRUE(panel.isVisible() || !main.isVisible());
    // SWP_NOSIZE moved main to (1, 2) without changing its size.
    EXPECT_EQ(main.pos(), QPoint(1, 2));
    // Detaching with 0 returns the handle of the parent the panel had before.
    EXPECT_EQ(run(QStringLiteral("Write(SetParent(%1, 0))").arg(panelHandle)),
              QString::number(mainHandle));
    EXPECT_EQ(panel.parentWidget(), nullptr);
}

} // namespace
