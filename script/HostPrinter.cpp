// TPrinter and the object Printer: documents that scripts draw page by page on the system's
// print queues through the toolkit's print support.

#include "HostPrinter.h"

#include "HostPictures.h"
#include "LibraryHandlers.h"
#include "ObjectHandles.h"
#include "ScriptHost.h"

#include <pascal/engine.h>
#include <pascal/stdaccess.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <memory>

namespace script
{

namespace
{

using pascal::Call;

QString &printFile()
{
    // Shared by the whole process: while it is non-empty every printer writes a PDF to this file
    // instead of using a queue.
    static QString file;
    return file;
}

class PrinterObject : public QObject
{
    Q_OBJECT
public:
    // The canvas draws only while painter exists, which is from a successful BeginDoc until EndDoc
    // or Abort.
    PrinterObject()
    {
        setObjectName(QStringLiteral("Printer"));
        CanvasSurface surface;
        surface.paint = [this](const std::function<void(QPainter &)> &op) {
            if (!painter)
                return false;
            // Saving and restoring around each operation keeps pen and brush changes from carrying
            // over to the next one.
            painter->save();
            op(*painter);
            painter->restore();
            return true;
        };
        surface.refusal = QStringLiteral("Printer is not currently printing");
        canvas = NewCanvas(this, std::move(surface));
    }

    // Read once when the printer is made; only Refresh reads the list again.
    QStringList queues = QPrinterInfo::availablePrinterNames();
    int index = -1; // the default queue
    QString title;
    int copies = 1;
    // 0 is portrait and 1 is landscape; the setter stores any other value as 0.
    int orientation = 0; // poPortrait
    bool aborted = false;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    QObject *canvas = nullptr;

    // The printer as set up now: its queue, or the file that stands in for every queue.
    QPrinter &setUp()
    {
        // The QPrinter is made once and reused, but its settings are applied again on every call,
        // so changes between documents take effect.
        if (!printer)
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!printFile().isEmpty()) {
            AimScriptPrinter(*printer);
        } else {
            // An index that no longer fits the list falls back to the default queue.
            const QString queue = index >= 0 && index < queues.size()
                                      ? queues[index]
                                      : QPrinterInfo::defaultPrinterName();
            printer->setPrinterName(queue);
        }
        printer->setDocName(title);
        printer->setCopyCount(copies);
        printer->setPageOrientation(orientation == 1 ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait);
        return *printer;
    }
    QRect page()
    {
        // While printing, the page of the document in progress is used; otherwise the current
        // settings are applied first.
        QPrinter &p = painter ? *printer : setUp();
        // Sizes are in the printer's device pixels at high resolution, not screen pixels.
        return p.pageLayout().paintRectPixels(p.resolution());
    }
    bool hasTarget() const
    {
        // Printing is possible with a print file, any known queue, or a default queue.
        return !printFile().isEmpty() || !queues.isEmpty() ||
               !QPrinterInfo::defaultPrinterName().isEmpty();
    }
};

PrinterObject *printerSelf(Call &c)
{
    return selfAs<PrinterObject>(c, "a printer");
}

const QString printerError = QStringLiteral("EPrinter");

PrinterObject *printing(Call &c)
{
    PrinterObject *p = printerSelf(c);
    // Members that need an open document raise EPrinter when none is open.
    if (!p->painter)
        c.raise(QStringLiteral("Printer is not currently printing"), printerError);
    return p;
}

// Settings that hold for the next document only while none is printing.
void refuseWhilePrinting(Call &c, PrinterObject *p)
{
    if (p->painter)
        c.raise(QStringLiteral("Cannot change this while printing"), printerError);
}

} // namespace

void SetScriptPrintFile(const QString &pdfFile)
{
    printFile() = pdfFile;
}

bool AimScriptPrinter(QPrinter &printer)
{
    // With a print file the printer is set to write PDF there and the answer is true; otherwise
    // the printer is left as it is and the answer says whether any queue exists.
    if (!printFile().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile());
        return true;
    }
    return !QPrinterInfo::defaultPrinterName().isEmpty() ||
           !QPrinterInfo::availablePrinterNames().isEmpty();
}

QStringList registerPrinter(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    // EPrinter is added once as a subclass of Exception; later registrations find it and skip this
    // step.
    if (!e.findClass(printerError).isValid())
        e.addClass(printerError, QStringLiteral("Exception"));
    QStringList errors = registerClassMembers(
        e, "TPrinter",
        std::vector<MemberHandler>{
            {"BeginDoc",
             [](Call &c) {
                 PrinterObject *p = printerSelf(c);
                 // A second BeginDoc while a document is open raises.
                 if (p->painter)
                     c.raise(QStringLiteral("Printing in progress"), printerError);
                 if (!p->hasTarget())
                     c.raise(QStringLiteral("There is no default printer currently selected"),
                             printerError);
                 // Each new document starts as not aborted, so Aborted describes only the latest
                 // document.
                 p->aborted = false;
                 auto painter = std::make_unique<QPainter>();
                 // The painter is stored only after begin succeeds, so a failed start leaves
                 // Printing false.
                 if (!painter->begin(&p->setUp()))
                     c.raise(QStringLiteral("The printer cannot start the document"), printerError);
                 p->painter = std::move(painter);
             }},
            {"NewPage",
             [](Call &c) {
                 if (!printing(c)->printer->newPage())
                     c.raise(QStringLiteral("The printer cannot start a new page"), printerError);
             }},
            {"EndDoc",
             [](Call &c) {
                 PrinterObject *p = printing(c);
                 const bool ok = p->painter->end();
                 // The painter is released even when end fails, so the printer leaves the printing
                 // state before the error is raised.
                 p->painter.reset();
                 if (!ok)
                     c.raise(QStringLiteral("The printer could not finish the document"),
                             printerError);
             }},
            {"Abort",
             [](Call &c) {
                 PrinterObject *p = printing(c);
                 p->printer->abort();
                 p->painter->end();
                 p->painter.reset();
                 // Aborted stays true until the next BeginDoc.
                 p->aborted = true;
             }},
            {"Refresh",
             [](Call &c) {
                 PrinterObject *p = printerSelf(c);
                 refuseWhilePrinting(c, p);
                 p->queues = QPrinterInfo::availablePrinterNames();
                 // The index is reset to the default queue because the old number may now name a
                 // different queue.
                 p->index = -1;
             }},
            {"Aborted", [](Call &c) { c.setBoolResult(printerSelf(c)->aborted); }},
            {"Printing", [](Call &c) { c.setBoolResult(printerSelf(c)->painter != nullptr); }},
            {"Canvas", [](Call &c) { c.setObjectResult(printerSelf(c)->canvas, "TCanvas"); }},
            {"Handle", [](Call &c) { c.setIntResult(handleOf(printerSelf(c))); }},
            {"PageWidth", [](Call &c) { c.setIntResult(printerSelf(c)->page().width()); }},
            {"PageHeight", [](Call &c) { c.setIntResult(printerSelf(c)->page().height()); }},
            {"Printers",
             [](Call &c) {
                 PrinterObject *p = printerSelf(c);
                 QObject *list = pascal::createStringList(p);
                 pascal::setStrings(list, p->queues);
                 c.setObjectResult(list, QStringLiteral("TStringList"));
             }},
            {"Fonts",
             [](Call &c) {
                 QObject *list = pascal::createStringList(printerSelf(c));
                 pascal::setStrings(list, QFontDatabase::families());
                 c.setObjectResult(list, QStringLiteral("TStringList"));
             }},
            {"PrinterIndex", [](Call &c) { c.setIntResult(printerSelf(c)->index); },
             [](Call &c) {
                 PrinterObject *p = printerSelf(c);
                 refuseWhilePrinting(c, p);
                 const qint64 i = c.intArg(0);
                 // Accepts -1 for the default queue, or 0 to one less than the number of queues.
                 if (i < -1 || i >= p->queues.size())
                     c.raise(QStringLiteral("Printer selected is not valid"), printerError);
                 p->index = int(i);
             }},
            {"Title", [](Call &c) { c.setStringResult(printerSelf(c)->title); },
             [](Call &c) { printerSelf(c)->title = c.stringArg(0); }},
            {"Copies", [](Call &c) { c.setIntResult(printerSelf(c)->copies); },
             [](Call &c) {
                 PrinterObject *p = printerSelf(c);
                 refuseWhilePrinting(c, p);
                 // Copies below 1 are stored as 1.
                 p->copies = std::max<int>(1, int(c.intArg(0)));
             }},
            {"Orientation", [](Call &c) { c.setIntResult(printerSelf(c)->orientation); },
             [](Call &c) {
                 PrinterObject *p = printerSelf(c);
                 refuseWhilePrinting(c, p);
                 p->orientation = c.intArg(0) == 1 ? 1 : 0;
             }},
        },
        &PrinterObject::staticMetaObject);

    // One printer for the whole run, kept by the main form (or the application) across
    // script runs, like the system's printer.
    QObject *keeper = host.mainForm() ? static_cast<QObject *>(host.mainForm()) : qApp;
    // Without any keeper (no main form and no application object) no earlier printer can be found,
    // so a new one is made.
    auto *printer = keeper ? keeper->findChild<PrinterObject *>(QStringLiteral("Printer"),
                                                                Qt::FindDirectChildrenOnly)
                           : nullptr;
    if (!printer) {
        // The object name set in the constructor is what findChild looks for on the next
        // registration.
        printer = new PrinterObject;
        printer->setParent(keeper);
    }
    e.addObject(QStringLiteral("Printer"), printer, QStringLiteral("TPrinter"));
    return errors;
}

} // namespace script

#include "HostPrinter.moc"
