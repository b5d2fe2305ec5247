/*
 * Lays out a report template over its data as prepared pages of draw items. Impl first compiles
 * each page's objects and bands against the template's script, links child bands, and groups each
 * page's bands into blocks: a data band with its header, footer, groups and detail blocks. run
 * then walks the main pages. startPage prints the bands that open a page, printBlock steps through
 * rows and group changes, and printBand evaluates a band, breaks or splits it across columns and
 * pages, and places its items on the current page. Object states are saved after compiling and put
 * back before each pass and after each band.
 */
#include "reports/ReportEngine.h"

#include "reports/Barcode.h"
#include "reports/DisplayFormat.h"
#include "reports/MemoHtml.h"
#include "reports/QrCode.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <cmath>
#include <numeric>

namespace reports
{

namespace
{

// Stands for the page count in texts until the last page is known.
const QChar pageCountMark(0xE000);

// What a script may change of an object or band: kept to be put back.
struct ComponentState {
    // textChanged marks a text that a script assigned; memoText then compiles that text in place
    // of the template's.
    QString text;
    bool textChanged = false;
    bool visible = true;
    double left = 0, top = 0, width = 0, height = 0;

    // Copies exactly these seven fields. A script's changes to other component fields, such as
    // caption, items or checked, are not put back.
    static ComponentState of(const ReportComponent &c)
    {
        return {c.text, c.textChanged, c.visible, c.left, c.top, c.width, c.height};
    }
    void putInto(ReportComponent &c) const
    {
        c.text = text;
        c.textChanged = textChanged;
        c.visible = visible;
        c.left = left;
        c.top = top;
        c.width = width;
        c.height = height;
    }
};

// An object compiled for printing. parts is its text or file link split into literals and
// expressions. highlight and expression are indexes of compiled expressions in the script, and
// field is a column of the report data; each is −1 when absent. picture holds the decoded embedded
// or fixed linked image, and warned lets an object warn only once.
struct CView {
    const ViewModel *v = nullptr;
    QList<TextPart> parts;
    int highlight = -1;
    int expression = -1;
    int field = -1;
    ReportComponent *comp = nullptr;
    QImage picture;
    bool warned = false;
    ComponentState start;  // as the report begins, after the script's main block
    ComponentState before; // as the band began to print
};

// child is the band printed right after this one. condition is a group header's expression and
// filter a row filter, both as expression indexes or −1.
struct CBand {
    const BandModel *b = nullptr;
    QList<CView> views;
    ReportComponent *comp = nullptr;
    CBand *child = nullptr;
    int condition = -1;
    int filter = -1;
    ComponentState start, before; // see CView
};

// A data band with the bands that depend on it; details are blocks printed once after each of its
// rows.
struct Block {
    CBand *data = nullptr;
    CBand *header = nullptr;
    CBand *footer = nullptr;
    QList<CBand *> groupHeaders, groupFooters;
    QList<Block> details;
};

// An object of a band as it prints this time: where, what text, which colours.
struct Placed {
    CView *cv = nullptr;
    // The rect is in band coordinates with the band's top at 0; place adds the page offset later.
    QRectF rect;
    QString text;
    QColor fontColor, fill;
    bool checked = false;
    QVariant value; // see DrawItem::value
    QString rich;   // see DrawItem::richText
};

struct BandOutput {
    QList<Placed> placed;
    // The band's height after stretching and after any height a script set.
    double height = 0;
    bool visible = true;
};

struct CPage {
    const PageModel *p = nullptr;
    std::vector<std::unique_ptr<CBand>> bands;
    // These point into bands; they stay null on a page without such a band.
    CBand *title = nullptr, *summary = nullptr, *pageHeader = nullptr, *pageFooter = nullptr,
          *columnHeader = nullptr, *columnFooter = nullptr, *overlay = nullptr;
    QList<Block> blocks;
    // loose.b points at looseModel of the same CPage. That pointer stays valid because each CPage
    // lives in its own unique_ptr.
    CBand loose; // objects placed on the page itself
    BandModel looseModel;
};

// A boolean is itself. A string is false when, after trimming, it is empty, "0" or "false" in any
// case, and true otherwise (e.g. "yes"). Any other value is true when it converts to a non-zero
// number, so a null value is false.
bool truthy(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               (!t.isEmpty() && t != QLatin1String("0") &&
                t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d != 0;
}

} // namespace

struct ReportEngine::Impl {
    const ReportModel &model;
    // A copy of the template that setVariables edits. The compiled pages point into its page list,
    // and prepare builds the script from it.
    ReportModel ownModel; // with the program's variables
    ReportData *data;
    ReportServices *services;
    std::unique_ptr<ReportScript> script;
    std::vector<std::unique_ptr<CPage>> pages;
    QStringList warnings;

    // state while preparing
    PreparedReport *out = nullptr;
    PreparedPage current;
    CPage *page = nullptr;
    // All in page-relative pixels below the top margin. curY is where the next band goes and
    // pageTop where the flow starts after the opening bands. limit is the lowest point the flow
    // may reach above the column and page footers, and printable is the height between the
    // margins.
    double curY = 0, pageTop = 0, freshTop = 0, limit = 0, printable = 0, marginLeft = 0,
           marginTop = 0;
    // Set when the total page count is printed but not computed with. Texts then get
    // pageCountMark, and prepare replaces it after the last page.
    bool fixPageCount = false;
    // startingPage and printingFixed both turn a script's page break into nothing (see
    // connectEngineObject).
    bool startingPage = false;
    bool printingFixed = false;
    QString scriptError; // of a page break a script asked for
    int bandColumn = 0;  // the next column of a band printed in columns
    int pageColumn = 0;  // the column of the page the data flows in
    double columnLineHeight = 0;
    bool stopped = false;
    // Headers that print again below the opening bands of each new page, until their block or
    // group closes.
    QList<CBand *> reprint;
    QHash<QString, CPage *> subPages;      // pages printed through sub-report objects, by name
    QHash<QString, QImage> linkedPictures; // pictures read from files, by the path asked for
    struct DialogRun {
        const DialogPageModel *model;
        ReportComponent *page;
        QList<ReportComponent *> controls;
    };
    QList<DialogRun> dialogPages;
    bool cancelled = false;
    // printSubReports skips sub-reports nested deeper than 8 levels.
    int subReportDepth = 0;
    // Called after each finished page with the page count; false stops the report.
    std::function<bool(const PreparedReport &, int)> pageFinished;

    Impl(const ReportModel &m, ReportData *d, ReportServices *s)
        : model(m), ownModel(m), data(d), services(s)
    {
    }

    bool compileView(const ViewModel &v, CView &cv, QString *error)
    {
        cv.v = &v;
        // addComponent may give null. The object then prints from its model alone, since
        // evaluateBand falls back to v.rect and v.visible.
        cv.comp = script->addComponent(v.name, v.className);
        if (cv.comp)
            ComponentState{v.text,       false,          v.visible,      v.rect.left(),
                           v.rect.top(), v.rect.width(), v.rect.height()}
                .putInto(*cv.comp);
        // Without report data the field is not resolved and stays −1. With data, a missing field
        // stops compiling.
        if (!v.dataField.isEmpty() && data) {
            cv.field = data->fieldIndex(v.dataField);
            if (cv.field < 0) {
                *error = QStringLiteral("Report template %1, object %2: the data set %3 has no "
                                        "field \"%4\"")
                             .arg(model.fileName, v.name, data->name, v.dataField);
                return false;
            }
        }
        switch (v.kind) {
        case ViewKind::Memo:
        case ViewKind::SystemMemo:
            // A memo without expressions keeps its whole text as one literal part; a system memo
            // is always parsed for expressions.
            if (v.allowExpressions || v.kind == ViewKind::SystemMemo) {
                if (!script->compileText(v.text, v.openDelimiter, v.closeDelimiter, v.name,
                                         cv.parts, error))
                    return false;
            } else if (!v.text.isEmpty()) {
                cv.parts.append({v.text, -1});
            }
            if (!v.highlightCondition.trimmed().isEmpty()) {
                cv.highlight = script->compileExpression(v.highlightCondition, v.name, error);
                if (cv.highlight < 0)
                    return false;
            }
            break;
        case ViewKind::CheckBox:
        case ViewKind::Barcode:
            // A barcode's expression wins over its text. Without an expression, the text is parsed
            // with the delimiters as a memo's would be.
            if (!v.expression.trimmed().isEmpty()) {
                cv.expression = script->compileExpression(v.expression, v.name, error);
                if (cv.expression < 0)
                    return false;
            } else if (v.kind == ViewKind::Barcode && !v.text.isEmpty() &&
                       !script->compileText(v.text, v.openDelimiter, v.closeDelimiter, v.name,
                                            cv.parts, error)) {
                return false;
            }
            break;
        case ViewKind::Picture:
            if (!v.pictureData.isEmpty() && !cv.picture.loadFromData(v.pictureData))
                warnings << QStringLiteral("Report template %1, object %2: the picture does not "
                                           "decode")
                                .arg(model.fileName, v.name);
            // A picture kept in a file: read now, or each time when the link is an expression.
            if (v.pictureData.isEmpty() && !v.fileLink.trimmed().isEmpty()) {
                // A link without the opening delimiter is a fixed path, read once here. Otherwise
                // it is compiled into parts, evaluated at each printing by memoText and read in
                // emitView.
                if (!v.fileLink.contains(v.openDelimiter))
                    cv.picture = linkedPicture(cv, v.fileLink);
                else if (!script->compileText(v.fileLink, v.openDelimiter, v.closeDelimiter, v.name,
                                              cv.parts, error))
                    return false;
            }
            break;
        default:
            break;
        }
        return true;
    }

    // The picture of a file link: a path as written, else relative to the template's folder or
    // the project folder above it; a path written on another system is looked for by its file
    // name in those two folders. A null image, with a warning, when there is none.
    QImage linkedPicture(CView &cv, const QString &link)
    {
        // Example: "img\logo.png" becomes "img/logo.png" and is tried in the template's folder and
        // its parent, then as logo.png in those two folders. An absolute path is tried as it
        // stands first. The first file that loads wins.
        const QString written = link.trimmed();
        if (written.isEmpty())
            return QImage();
        // Keyed by the trimmed link as written. A failed lookup is cached too, as a null image, so
        // a missing file is searched for once until the cache is cleared.
        auto known = linkedPictures.constFind(written);
        if (known != linkedPictures.constEnd())
            return known.value();
        const QString path = QString(written).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QDir here = QFileInfo(model.fileName).absoluteDir();
        const QString up = here.absoluteFilePath(QStringLiteral(".."));
        const QString name = path.section(QLatin1Char('/'), -1);
        QStringList candidates;
        if (QDir::isAbsolutePath(path))
            candidates << path;
        else
            candidates << here.absoluteFilePath(path) << QDir(up).absoluteFilePath(path);
        candidates << here.absoluteFilePath(name) << QDir(up).absoluteFilePath(name);
        QImage image;
        for (const QString &c : candidates)
            if (QFileInfo(c).isFile() && image.load(c))
                break;
        if (image.isNull() && !cv.warned) {
            cv.warned = true;
            warnings << QStringLiteral("Report template %1, object %2: no picture could be read "
                                       "from \"%3\"")
                            .arg(model.fileName, cv.v->name, written);
        }
        // Once 64 pictures are held, the whole cache is dropped before this one is added.
        if (linkedPictures.size() >= 64)
            linkedPictures.clear(); // a list of photos: keep the memory bounded
        linkedPictures.insert(written, image);
        return image;
    }

    bool compileBand(const BandModel &b, CBand &cb, QString *error)
    {
        cb.b = &b;
        // Only visibility and height seed a band's component; its other fields keep what
        // addComponent gave them.
        cb.comp = script->addComponent(b.name, b.className);
        if (cb.comp) {
            cb.comp->visible = b.visible;
            cb.comp->height = b.height;
        }
        // The band's name is set on the script while its objects and expressions compile, and
        // cleared once they have all compiled.
        script->setCompilingBand(b.name);
        for (const ViewModel &v : b.views) {
            CView cv;
            if (!compileView(v, cv, error))
                return false;
            cb.views.append(std::move(cv));
        }
        // A condition is compiled for group headers only; printBlock reads the filters of data
        // bands.
        if (b.kind == BandKind::GroupHeader && !b.condition.trimmed().isEmpty()) {
            cb.condition = script->compileExpression(b.condition, b.name, error);
            if (cb.condition < 0)
                return false;
        }
        if (!b.filter.trimmed().isEmpty()) {
            cb.filter = script->compileExpression(b.filter, b.name, error);
            if (cb.filter < 0)
                return false;
        }
        script->setCompilingBand(QString());
        return true;
    }

    bool compile(QString *error)
    {
        QStringList bandNames;
        // Every band name of every page goes to the script before any band compiles.
        for (const PageModel &p : ownModel.pages)
            for (const BandModel &b : p.bands)
                bandNames << b.name;
        script->setBandNames(bandNames);
        for (const PageModel &p : ownModel.pages) {
            auto cp = std::make_unique<CPage>();
            cp->p = &p;
            cp->looseModel.views = p.views;
            cp->looseModel.name = p.name;
            // The page's loose objects compile first, as a band named after the page.
            if (!compileBand(cp->looseModel, cp->loose, error))
                return false;
            for (const BandModel &b : p.bands) {
                auto cb = std::make_unique<CBand>();
                if (!compileBand(b, *cb, error))
                    return false;
                cp->bands.push_back(std::move(cb));
            }
            // A band's child is a Child band of the same page whose name matches, ignoring case,
            // and never the band itself. With several matches the last one wins.
            for (auto &cb : cp->bands)
                if (!cb->b->childName.isEmpty())
                    for (auto &other : cp->bands)
                        if (other->b->kind == BandKind::Child &&
                            other->b->name.compare(cb->b->childName, Qt::CaseInsensitive) == 0 &&
                            other.get() != cb.get())
                            cb->child = other.get();
            structure(*cp);
            // Sub-report pages are stored by lower-cased name, which is how printSubReports looks
            // them up.
            if (p.isSubReport)
                subPages.insert(p.name.toLower(), cp.get());
            pages.push_back(std::move(cp));
        }
        for (const DialogPageModel &dialog : ownModel.dialogs) {
            QList<ReportComponent *> controls;
            // The controls list is filled afterwards through last(). Controls for which
            // addComponent gives no component are left out.
            dialogPages.append({&dialog,
                                script->addComponent(dialog.name, QStringLiteral("TfrxDialogPage")),
                                controls});
            for (const DialogControlModel &c : dialog.controls) {
                ReportComponent *comp = script->addComponent(c.name, c.className);
                if (!comp)
                    continue;
                comp->caption = c.caption;
                comp->text = c.text;
                comp->items = c.items;
                comp->itemIndex = c.itemIndex;
                comp->checked = c.checked;
                comp->dateTime = c.dateTime;
                comp->modalResult = c.modalResult;
                comp->left = c.rect.left();
                comp->top = c.rect.top();
                comp->width = c.rect.width();
                comp->height = c.rect.height();
                dialogPages.last().controls.append(comp);
            }
        }
        connectEngineObject();
        if (!script->prepare(error))
            return false;
        // The states are taken after prepare, so they hold the objects as the script's main block
        // left them. run puts them back before each pass.
        forEachComponent([](ReportComponent &c, ComponentState &start, ComponentState &) {
            start = ComponentState::of(c);
        });
        return true;
    }

    // Every object and band of every page with a script component, with its kept states.
    void forEachComponent(const std::function<void(ReportComponent &, ComponentState &start,
                                                   ComponentState &before)> &f)
    {
        auto band = [&](CBand &cb) {
            if (cb.comp)
                f(*cb.comp, cb.start, cb.before);
            for (CView &cv : cb.views)
                if (cv.comp)
                    f(*cv.comp, cv.start, cv.before);
        };
        for (auto &cp : pages) {
            band(cp->loose);
            for (auto &cb : cp->bands)
                band(*cb);
        }
    }

    // The Engine object of the template's script looks at the layout through these.
    void connectEngineObject()
    {
        EngineAccess &a = script->engineAccess;
        a.curY = [this] { return curY; };
        // Non-finite values are ignored and the rest clamped into 0 to limit: for example, 5000
        // with limit 900 sets 900.
        a.setCurY = [this](double y) {
            if (std::isfinite(y))
                curY = std::clamp(y, 0.0, limit);
        };
        a.freeSpace = [this] { return std::max(0.0, limit - curY); };
        a.pageHeight = [this] { return printable; };
        a.pageWidth = [this] {
            // The paper width less the left and right margins, or 0 before any page.
            return page ? current.size.width() - (page->p->leftMm + page->p->rightMm) * pixelsPerMm
                        : 0.0;
        };
        a.newColumn = [this] {
            // Moves to the next column only when the page has columns and one is left; otherwise
            // nothing happens.
            if (page && page->p->columns > 1 && pageColumn + 1 < page->p->columns) {
                ++pageColumn;
                curY = pageTop;
            }
        };
        a.stop = [this] { stopped = true; };
        // A page break from a band's event: the band then prints on the new page, and what
        // the event does after it already sees that page. Bands that open or close a page
        // do not break it.
        a.newPage = [this] {
            // There is no break while the page is still empty (curY within 0.01 of freshTop), so a
            // band at the top cannot break page after page. A failure is kept in scriptError, and
            // printBand reports it once the band has been evaluated.
            if (startingPage || printingFixed || !page || curY <= freshTop + 0.01 ||
                !scriptError.isEmpty())
                return;
            QString failure;
            if (!newPage(&failure))
                scriptError = failure.isEmpty() ? QStringLiteral("page break failed") : failure;
        };
    }

    // Asks the template's dialog pages before anything prints; false when one was cancelled.
    bool askDialogs(QString *error)
    {
        for (DialogRun &d : dialogPages) {
            // Each dialog page's onShow event runs before the page is shown, so the event can fill
            // the controls.
            if (!script->callEvent(d.model->onShow, d.page, error))
                return false;
            bool eventFailed = false;
            // Runs the onClick event of the clicked control. After a failing event, later clicks
            // run nothing, and the failure ends askDialogs once the dialog closes.
            auto click = [&](ReportComponent *control) {
                for (qsizetype i = 0; i < d.controls.size(); ++i)
                    if (d.controls[i] == control && !eventFailed &&
                        !script->callEvent(d.model->controls[i].onClick, control, error))
                        eventFailed = true;
            };
            // Without services no dialog is shown, and the page counts as accepted.
            const bool goOn = services ? services->askDialog(*d.model, d.controls, click) : true;
            if (eventFailed)
                return false;
            // A cancelled dialog ends preparing without an error message; cancelled() then reports
            // it.
            if (!goOn) {
                cancelled = true;
                return false;
            }
        }
        return true;
    }

    // Which header, footer and groups belong to which data band, by position.
    static void structure(CPage &cp)
    {
        // Bands attach by their order on the page: a Header and the group headers before a data
        // band belong to it. Example: Header, GroupHeader, MasterData M, GroupFooter, DetailData
        // D, Footer gives block M with that header, one group and its footer, and detail D. D
        // takes the Footer, because a footer joins the data band that comes last before it.
        CBand *pendingHeader = nullptr;
        QList<CBand *> pendingGroups;
        Block *last = nullptr;
        for (auto &owned : cp.bands) {
            CBand *cb = owned.get();
            switch (cb->b->kind) {
            case BandKind::ReportTitle:
                cp.title = cb;
                break;
            case BandKind::ReportSummary:
                cp.summary = cb;
                break;
            case BandKind::PageHeader:
                cp.pageHeader = cb;
                break;
            case BandKind::PageFooter:
                cp.pageFooter = cb;
                break;
            case BandKind::ColumnHeader:
                cp.columnHeader = cb;
                break;
            case BandKind::ColumnFooter:
                cp.columnFooter = cb;
                break;
            case BandKind::Overlay:
                cp.overlay = cb;
                break;
            case BandKind::Header:
                pendingHeader = cb;
                break;
            case BandKind::GroupHeader:
                pendingGroups << cb;
                break;
            case BandKind::MasterData:
            case BandKind::DetailData:
            case BandKind::SubdetailData: {
                Block blk;
                blk.data = cb;
                blk.header = pendingHeader;
                blk.groupHeaders = pendingGroups;
                pendingHeader = nullptr;
                pendingGroups.clear();
                // A DetailData joins the last top-level block, and a SubdetailData the last detail
                // of that block when it has one. With no block before them, both start a top-level
                // block.
                if (cb->b->kind != BandKind::MasterData && !cp.blocks.isEmpty()) {
                    Block *parent = &cp.blocks.last();
                    if (cb->b->kind == BandKind::SubdetailData && !parent->details.isEmpty())
                        parent = &parent->details.last();
                    parent->details.append(blk);
                    last = &parent->details.last();
                } else {
                    cp.blocks.append(blk);
                    last = &cp.blocks.last();
                }
                break;
            }
            case BandKind::GroupFooter:
                // A group footer is taken only while the block has fewer footers than group
                // headers. Further group footers and a second Footer are dropped.
                if (last && last->groupFooters.size() < last->groupHeaders.size())
                    last->groupFooters << cb;
                break;
            case BandKind::Footer:
                if (last && !last->footer)
                    last->footer = cb;
                break;
            case BandKind::Child:
                break;
            }
        }
    }

    // --- evaluating and drawing one band ------------------------------------------------------

    // shown: the value when the text is that one value in a numeric or date format.
    bool memoText(CView &cv, QString &text, QString *error, QVariant *shown = nullptr)
    {
        const ViewModel &v = *cv.v;
        QList<TextPart> changed;
        const QList<TextPart> *parts = &cv.parts;
        // A text set by a script replaces the compiled parts; if that text does not compile, it
        // prints as plain text.
        if (cv.comp && cv.comp->textChanged) {
            QString ignored;
            if (!script->compileText(cv.comp->text, v.openDelimiter, v.closeDelimiter, v.name,
                                     changed, &ignored))
                changed = {{cv.comp->text, -1}};
            parts = &changed;
        }
        // A memo with no text but with a data field prints the field's current value in its
        // display format.
        if (parts->isEmpty() && cv.field >= 0) {
            const QVariant value = data->value(cv.field);
            text = formatDisplayValue(value, v.displayKind, v.displayFormat);
            if (shown)
                *shown = displayedValue(value, v.displayKind, v.displayFormat);
            return true;
        }
        text.clear();
        for (const TextPart &p : *parts) {
            if (p.expression < 0) {
                text += p.literal;
                continue;
            }
            // In a one-pass report the total page count is not known yet, so the mark stands in
            // for it until prepare replaces it.
            if (fixPageCount && script->isPageCount(p.expression)) {
                text += pageCountMark;
                continue;
            }
            QVariant value;
            if (!script->evaluate(p.expression, value, error))
                return false;
            // With hideZeros, a numeric part equal to zero adds nothing; a string such as "0"
            // still prints.
            if (v.hideZeros) {
                bool ok = false;
                if (value.toDouble(&ok) == 0 && ok && value.typeId() != QMetaType::QString)
                    continue;
            }
            text += v.displayKind == DisplayKind::Text
                        ? ReportScript::displayText(value)
                        : formatDisplayValue(value, v.displayKind, v.displayFormat);
            // The shown value is kept only when the text is that single expression in a non-text
            // format, so the draw item can carry it.
            if (shown && parts->size() == 1 && v.displayKind != DisplayKind::Text)
                *shown = displayedValue(value, v.displayKind, v.displayFormat);
        }
        return true;
    }

    static int textFlags(const ViewModel &v)
    {
        int flags = int(v.alignment);
        // Justify replaces the horizontal alignment bits and keeps the vertical ones.
        if (v.justify)
            flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignJustify;
        if (v.wordWrap)
            flags |= Qt::TextWordWrap;
        return flags;
    }

    void frameItems(const ViewModel &v, const QRectF &r, QList<DrawItem> &items)
    {
        // Bit i of frame.sides selects side i in the order left, right, top, bottom, so sides 5
        // draws the left and top lines. A side without a valid colour draws nothing.
        const QLineF sides[4] = {
            QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topRight(), r.bottomRight()),
            QLineF(r.topLeft(), r.topRight()), QLineF(r.bottomLeft(), r.bottomRight())};
        for (int i = 0; i < 4; ++i) {
            if (!(v.frame.sides & (1 << i)) || !v.frame.line[i].color.isValid())
                continue;
            DrawItem line;
            line.kind = DrawItem::Line;
            line.line = sides[i];
            line.color = v.frame.line[i].color;
            line.penWidth = v.frame.line[i].width;
            line.penStyle = v.frame.line[i].style;
            items.append(line);
        }
    }

    // Evaluates the objects of a band at the band's origin: where each goes and what it
    // shows; the height is the band's height after stretching. False on an expression error.
    bool evaluateBand(CBand &cb, BandOutput &outBand, QString *error)
    {
        const BandModel &b = *cb.b;
        bool &visible = outBand.visible;
        double &height = outBand.height;
        visible = b.visible;
        // What the band's own events change of it and its objects (texts, visibility,
        // bounds) holds for this printing only; what other bands' events changed before it
        // stays, as the objects are shared by the whole report.
        for (CView &cv : cb.views)
            if (cv.comp)
                cv.before = ComponentState::of(*cv.comp);
        if (cb.comp)
            cb.before = ComponentState::of(*cb.comp);
        // PutBack restores the saved states on every return, errors included. What this band's
        // events changed therefore lasts only until its Placed values are taken, and a band
        // evaluated again after a page break starts from the same state.
        struct PutBack {
            CBand &cb;
            ~PutBack()
            {
                for (CView &cv : cb.views)
                    if (cv.comp)
                        cv.before.putInto(*cv.comp);
                if (cb.comp)
                    cb.before.putInto(*cb.comp);
            }
        } putBack{cb};
        if (cb.comp) {
            if (!script->callEvent(b.onBeforePrint, cb.comp, error))
                return false;
            if (services)
                services->beforePrint(cb.comp);
            // The event may hide the band. A hidden band keeps its model height but places
            // nothing.
            visible = cb.comp->visible;
        }
        height = b.height;
        if (!visible)
            return true;
        QList<Placed> &placed = outBand.placed;
        placed.clear();
        placed.reserve(cb.views.size());
        double bottom = b.height;
        for (CView &cv : cb.views) {
            const ViewModel &v = *cv.v;
            if (cv.comp) {
                if (!script->callEvent(v.onBeforePrint, cv.comp, error))
                    return false;
                if (services)
                    services->beforePrint(cv.comp);
                if (!cv.comp->visible)
                    continue;
            } else if (!v.visible) {
                continue;
            }
            // Bounds a script set on the component win over the template's.
            const QRectF rect =
                cv.comp ? QRectF(cv.comp->left, cv.comp->top, cv.comp->width, cv.comp->height)
                        : v.rect;
            Placed p{&cv, rect, QString(), v.fontColor, v.fill, false, QVariant(), QString()};
            if (v.kind == ViewKind::Memo || v.kind == ViewKind::SystemMemo ||
                v.kind == ViewKind::Barcode) {
                if (v.kind == ViewKind::Barcode && cv.expression >= 0) {
                    QVariant value;
                    if (!script->evaluate(cv.expression, value, error))
                        return false;
                    p.text = ReportScript::displayText(value);
                } else if (!memoText(cv, p.text, error, &p.value)) {
                    return false;
                }
                // Formatting tags are drawn, not printed; the text measures without them.
                if (v.htmlTags && v.kind != ViewKind::Barcode &&
                    (p.text.contains(QLatin1Char('<')) || p.text.contains(QLatin1Char('&')))) {
                    MemoHtml html = memoHtml(p.text);
                    p.text = std::move(html.plain);
                    p.rich = std::move(html.rich);
                }
                if (cv.highlight >= 0) {
                    QVariant on;
                    if (!script->evaluate(cv.highlight, on, error))
                        return false;
                    if (truthy(on)) {
                        if (v.highlightFontColor.isValid())
                            p.fontColor = v.highlightFontColor;
                        if (v.highlightFill.isValid())
                            p.fill = v.highlightFill;
                    }
                }
                // Auto width is the widest line plus both gaps plus one pixel, for unrotated text
                // only.
                if (v.autoWidth && v.rotation == 0) {
                    const QFontMetricsF fm(v.font);
                    double w = 0;
                    for (const QString &line : p.text.split(QLatin1Char('\n')))
                        w = std::max(w, fm.horizontalAdvance(line));
                    p.rect.setWidth(w + 2 * v.gapX + 1);
                }
                if (v.stretch != StretchMode::None && v.rotation == 0) {
                    const QFontMetricsF fm(v.font);
                    const QRectF r = fm.boundingRect(
                        QRectF(0, 0, std::max(1.0, p.rect.width() - 2 * v.gapX), 1e6),
                        textFlags(v) & ~Qt::AlignVertical_Mask, p.text);
                    // Example: width 100 with gapX 2 wraps the text at 96 pixels, and three lines
                    // of 15 pixels with gapY 1 need 47. The object grows only when it needs more
                    // room, except under ActualHeight, which also shrinks it to fit.
                    const double need = r.height() + 2 * v.gapY;
                    if (need > p.rect.height() || v.stretch == StretchMode::ActualHeight)
                        p.rect.setHeight(need);
                    // The band's bottom follows stretched objects only when the band itself
                    // stretches.
                    if (b.stretched)
                        bottom = std::max(bottom, p.rect.bottom());
                }
            } else if (v.kind == ViewKind::CheckBox) {
                // Starts from the template's checked state, replaced by the expression's value or,
                // when there is none, by the data field's.
                QVariant value = v.checked;
                if (cv.expression >= 0) {
                    if (!script->evaluate(cv.expression, value, error))
                        return false;
                } else if (cv.field >= 0) {
                    value = data->value(cv.field);
                }
                p.checked = truthy(value);
            } else if (v.kind == ViewKind::Picture && !cv.parts.isEmpty()) {
                if (!memoText(cv, p.text, error)) // the path the file link gives this time
                    return false;
            } else if (v.kind == ViewKind::QRCode) {
                p.text = cv.comp && cv.comp->textChanged ? cv.comp->text : v.text;
                if (!v.dataSet.isEmpty() && !v.dataField.isEmpty()) {
                    // compileView already fails on a missing field when report data exists, so
                    // this branch is reached only without report data.
                    if (cv.field < 0) {
                        *error =
                            QStringLiteral("Report template %1, object %2: the data set %3 "
                                           "has no field \"%4\"")
                                .arg(model.fileName, v.name,
                                     data ? data->name : QStringLiteral("Report"), v.dataField);
                        return false;
                    }
                    p.text = ReportScript::displayText(data->value(cv.field));
                }
            }
            placed.append(p);
        }
        // Shifting happens after every object is measured; a stretching band then takes the new
        // lowest bottom.
        if (shiftBelowGrown(placed) && b.stretched)
            for (const Placed &p : placed)
                bottom = std::max(bottom, p.rect.bottom());
        height = b.stretched ? bottom : b.height;
        // A height a script set on the band's component overrides both.
        if (cb.comp && cb.comp->height != b.height)
            height = cb.comp->height;
        // MaxHeight objects reach down to the band's final bottom.
        for (Placed &p : placed)
            if (p.cv->v->stretch == StretchMode::MaxHeight && b.stretched)
                p.rect.setBottom(height);
        return true;
    }

    // Objects below one that grew with its text move down by as much (unless their
    // ShiftMode is smDontShift), so that a stretched memo does not print over them; one that
    // moved takes those below it along. True when anything moved.
    static bool shiftBelowGrown(QList<Placed> &placed)
    {
        // Most bands grow nothing: they pay one pass.
        if (std::none_of(placed.begin(), placed.end(), [](const Placed &p) {
                return p.rect.height() > p.cv->v->rect.height() + 0.01;
            }))
            return false;
        QList<qsizetype> order(placed.size());
        std::iota(order.begin(), order.end(), 0);
        // A stable sort by top, so each object is handled after every object above it and their
        // shifts are already known.
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return placed[a].rect.top() < placed[b].rect.top();
        });
        QList<double> growth(placed.size()), shift(placed.size(), 0.0);
        QList<QRectF> original(placed.size());
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const ViewModel &v = *placed[i].cv->v;
            // original keeps each object's place with its template height. The above and
            // side-by-side tests use these, not the grown rectangles.
            original[i] =
                QRectF(placed[i].rect.topLeft(), QSizeF(placed[i].rect.width(), v.rect.height()));
            growth[i] = std::max(0.0, placed[i].rect.height() - v.rect.height());
        }
        bool moved = false;
        for (qsizetype n = 0; n < order.size(); ++n) {
            const qsizetype bIndex = order[n];
            const TemplateNode *node = placed[bIndex].cv->v->node;
            const QString mode = node ? node->attribute(QStringLiteral("ShiftMode")) : QString();
            if (mode == QLatin1String("smDontShift"))
                continue;
            // Always: by as much as what stands above it grew. When overlapped: only as far as
            // that now reaches into it.
            const bool whenOverlapped = mode == QLatin1String("smWhenOverlapped");
            const QRectF &b = original[bIndex];
            for (qsizetype m = 0; m < n; ++m) {
                const qsizetype a = order[m];
                const QRectF &r = original[a];
                const bool above = r.bottom() <= b.top() + 0.01;
                const bool sideBySide =
                    r.right() <= b.left() + 0.01 || b.right() <= r.left() + 0.01;
                if (!above || sideBySide)
                    continue;
                // Example: A spans 0 to 20 and grows to 50 (growth 30), and B starts at 30 below
                // it. By default B moves by 30, to 60. With smWhenOverlapped it moves by 20 + 30 −
                // 30 = 20, just clear of A's new bottom at 50.
                const double by = whenOverlapped ? r.bottom() + shift[a] + growth[a] - b.top()
                                                 : shift[a] + growth[a];
                // An object below several others takes the largest of their shifts.
                shift[bIndex] = std::max(shift[bIndex], by);
            }
            if (shift[bIndex] > 0.01) {
                placed[bIndex].rect.translate(0, shift[bIndex]);
                moved = true;
            }
        }
        return moved;
    }

    void emitBand(BandOutput &band, QList<DrawItem> &items)
    {
        for (Placed &p : band.placed)
            emitView(*p.cv, p.rect, p.text, p.fontColor, p.fill, p.checked, items, p.value, p.rich);
    }

    // Evaluates and emits in one step, for bands printed at a fixed place that never break.
    bool renderBand(CBand &cb, QList<DrawItem> &items, double &height, bool &visible,
                    QString *error)
    {
        BandOutput band;
        if (!evaluateBand(cb, band, error))
            return false;
        height = band.height;
        visible = band.visible;
        if (visible)
            emitBand(band, items);
        return true;
    }

    // Cuts a band that does not fit at y: what lies above stays, what lies below moves into
    // rest, shifted up. Memos, shapes and lines across the cut are cut too, memos between
    // two lines of their text; other objects across it move whole. False when nothing would
    // print above the cut.
    static bool splitBand(BandOutput &band, double y, BandOutput &rest)
    {
        rest = BandOutput();
        QList<Placed> above;
        bool anything = false;
        for (Placed &p : band.placed) {
            const ViewModel &v = *p.cv->v;
            // Example with y = 100: an object at 10–60 stays, and one at 120–150 moves to 20–50. A
            // memo at 80–140 is cut into a head at 80–100 and a tail at 0–40, which holds the text
            // that did not fit in the 20 pixels.
            if (p.rect.bottom() <= y + 0.01) {
                above.append(p);
                anything = true;
                continue;
            }
            if (p.rect.top() >= y - 0.01) {
                p.rect.translate(0, -y);
                rest.placed.append(p);
                continue;
            }
            const bool textual = v.kind == ViewKind::Memo || v.kind == ViewKind::SystemMemo;
            const bool cuttable = (textual && v.rotation == 0) || v.kind == ViewKind::Shape ||
                                  (v.kind == ViewKind::Line && !v.diagonal);
            // Rotated memos, diagonal lines and other kinds of object move whole to the top of
            // rest.
            if (!cuttable) {
                p.rect.moveTop(0);
                rest.placed.append(p);
                continue;
            }
            Placed head = p, tail = p;
            head.rect.setBottom(y);
            tail.rect = QRectF(p.rect.left(), 0, p.rect.width(), p.rect.bottom() - y);
            if (textual && !p.text.isEmpty()) {
                const qsizetype cut =
                    textCut(p.text, v, p.rect.width() - 2 * v.gapX, y - p.rect.top() - 2 * v.gapY);
                // Not even one line fits above the cut, so the whole memo moves to rest.
                if (cut <= 0) {
                    p.rect.moveTop(0);
                    rest.placed.append(p);
                    continue;
                }
                head.text = p.text.left(cut);
                head.value = tail.value = QVariant(); // neither half shows the whole value
                head.rich = tail.rich = QString();    // the halves print as plain text
                while (head.text.endsWith(QLatin1Char('\n')))
                    head.text.chop(1);
                tail.text = p.text.mid(cut);
                tail.rect.setHeight(
                    std::max(tail.rect.height(), textHeight(tail.text, v, tail.rect.width())));
            }
            above.append(head);
            // An empty memo tail of half a pixel or less is dropped; shapes and lines keep their
            // tail.
            if (!tail.text.isEmpty() || !textual || tail.rect.height() > 0.5)
                rest.placed.append(tail);
            anything = true;
        }
        if (!anything)
            return false;
        rest.visible = true;
        // rest gets the band's height below the cut, made tall enough for its lowest object.
        rest.height = std::max(0.0, band.height - y);
        for (const Placed &p : rest.placed)
            rest.height = std::max(rest.height, p.rect.bottom());
        band.placed = above;
        band.height = y;
        return true;
    }

    // The height a memo's text needs at a width, its gaps included.
    static double textHeight(const QString &text, const ViewModel &v, double width)
    {
        const QFontMetricsF fm(v.font);
        return fm.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * v.gapX), 1e6),
                               textFlags(v) & ~Qt::AlignVertical_Mask, text)
                   .height() +
               2 * v.gapY;
    }

    // Where a memo's text is cut so that the lines before the cut fit in room; 0 when not
    // even its first line does.
    static qsizetype textCut(const QString &text, const ViewModel &v, double width, double room)
    {
        QString laid = text;
        // Line breaks become line separators so that the layout breaks lines within one paragraph,
        // as the drawn text does.
        laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(laid, v.font);
        QTextOption option;
        option.setWrapMode(v.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        layout.setTextOption(option);
        QList<qsizetype> ends;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            ends << line.textStart() + line.textLength();
        }
        layout.endLayout();
        // Lines are measured as the drawing measures them, so that the cut never leaves a
        // line that does not show.
        qsizetype low = 0, high = ends.size(); // the first `low` lines are known to fit
        // A binary search on the number of lines: with line ends 10, 25 and 40 and room for two
        // lines, the cut is 25. textHeight takes the full width and subtracts the gaps, so the
        // gaps are added back here.
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            const double need =
                textHeight(text.left(ends[mid - 1]), v, width + 2 * v.gapX) - 2 * v.gapY;
            if (need <= room + 0.01)
                low = mid;
            else
                high = mid - 1;
        }
        return low == 0 || low >= ends.size() ? (low == 0 ? 0 : text.size()) : ends[low - 1];
    }

    // The bars of a 1-D barcode with its text below; false when the text cannot be encoded
    // (the text is then printed instead, with a warning).
    bool emitBarcode(CView &cv, const QRectF &r, const QString &text, QList<DrawItem> &items)
    {
        const ViewModel &v = *cv.v;
        // An empty text draws nothing and counts as encoded.
        if (text.isEmpty())
            return true;
        BarcodeBars bars;
        QString why;
        if (!encodeBarcode(v.barType, text, bars, &why)) {
            if (!cv.warned)
                warnings << QStringLiteral("Report template %1, object %2: the barcode cannot "
                                           "hold \"%3\" (%4)")
                                .arg(model.fileName, v.name, text, why);
            cv.warned = true;
            return false;
        }
        // ShowText, Zoom and AutoSize are read from the template node. area is where the bars
        // ended up, and the text goes under it.
        const bool showText = v.node->boolean(QStringLiteral("ShowText"), true);
        const double textHeight = showText ? QFontMetricsF(v.font).height() : 0;
        QRectF area;
        for (const QRectF &b :
             placeBars(bars, r, v.node->number(QStringLiteral("Zoom"), 1),
                       v.node->boolean(QStringLiteral("AutoSize"), true), textHeight, &area)) {
            DrawItem bar;
            bar.kind = DrawItem::Rect;
            bar.rect = b;
            bar.fill = Qt::black;
            items.append(bar);
        }
        if (showText) {
            DrawItem t;
            t.kind = DrawItem::Text;
            t.rect = QRectF(area.left(), area.bottom(), area.width(), textHeight);
            t.text = text;
            t.font = v.font;
            t.color = Qt::black;
            t.flags = Qt::AlignHCenter | Qt::AlignTop;
            items.append(t);
        }
        frameItems(v, r, items);
        return true;
    }

    void emitView(CView &cv, const QRectF &r, const QString &text, const QColor &fontColor,
                  const QColor &fill, bool checked, QList<DrawItem> &items,
                  const QVariant &value = QVariant(), const QString &rich = QString())
    {
        const ViewModel &v = *cv.v;
        // Shapes fill themselves; only other kinds get a background rectangle.
        if (fill.isValid() && v.kind != ViewKind::Shape) {
            DrawItem back;
            back.kind = DrawItem::Rect;
            back.rect = r;
            back.fill = fill;
            items.append(back);
        }
        switch (v.kind) {
        case ViewKind::Barcode:
            if (emitBarcode(cv, r, text, items))
                break;
            // A barcode that cannot be encoded prints its text as a memo would.
            [[fallthrough]];
        case ViewKind::Memo:
        case ViewKind::SystemMemo: {
            if (!text.isEmpty()) {
                DrawItem t;
                t.kind = DrawItem::Text;
                t.rect = r.adjusted(v.gapX, v.gapY, -v.gapX, -v.gapY);
                t.text = text;
                t.font = v.font;
                t.color = fontColor;
                t.flags = textFlags(v);
                t.rotation = qint16(v.rotation);
                t.richText = rich;
                if (value.isValid()) {
                    t.value = value;
                    t.valueFormat = v.displayFormat;
                }
                items.append(std::move(t));
            }
            frameItems(v, r, items);
            break;
        }
        case ViewKind::Line: {
            DrawItem line;
            line.kind = DrawItem::Line;
            line.line = v.diagonal ? QLineF(r.topLeft(), r.bottomRight())
                                   : QLineF(r.topLeft(),
                                            QPointF(r.left() + r.width(), r.top() + r.height()));
            // Lines draw with the pen of the top frame line, in black when that line has no
            // colour.
            line.color = v.frame.line[2].color.isValid() ? v.frame.line[2].color : Qt::black;
            line.penWidth = v.frame.line[2].width;
            line.penStyle = v.frame.line[2].style;
            items.append(line);
            break;
        }
        case ViewKind::Shape: {
            DrawItem s;
            s.rect = r;
            s.fill = fill;
            s.color = v.frame.line[2].color;
            s.penWidth = v.frame.line[2].width;
            s.penStyle = v.frame.line[2].style;
            switch (v.shape) {
            case ShapeKind::Rectangle:
                s.kind = DrawItem::Rect;
                break;
            case ShapeKind::RoundRectangle:
                s.kind = DrawItem::RoundRect;
                break;
            case ShapeKind::Ellipse:
                s.kind = DrawItem::Ellipse;
                break;
            case ShapeKind::Triangle:
                s.kind = DrawItem::Polygon;
                s.polygon =
                    QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()});
                break;
            case ShapeKind::Diagonal1:
            case ShapeKind::Diagonal2:
                s.kind = DrawItem::Line;
                s.line = v.shape == ShapeKind::Diagonal1 ? QLineF(r.bottomLeft(), r.topRight())
                                                         : QLineF(r.topLeft(), r.bottomRight());
                break;
            }
            items.append(s);
            break;
        }
        case ViewKind::Picture: {
            // A linked picture is read through the path that memoText gave for this printing.
            QImage image = cv.parts.isEmpty() ? cv.picture : linkedPicture(cv, text);
            // A data field overrides the picture. Its value must be bytes that decode; any other
            // value prints no picture.
            if (cv.field >= 0) {
                const QVariant value = data->value(cv.field);
                image = QImage();
                if (value.typeId() == QMetaType::QByteArray && !value.toByteArray().isEmpty() &&
                    !image.loadFromData(value.toByteArray()) && !cv.warned) {
                    cv.warned = true;
                    warnings << QStringLiteral("Report template %1, object %2: the picture of "
                                               "field \"%3\" does not decode")
                                    .arg(model.fileName, v.name, v.dataField);
                }
            }
            if (!image.isNull()) {
                DrawItem img;
                img.kind = DrawItem::Image;
                img.image = image;
                // Example: a 200 × 100 image in a 100 × 100 area with keep aspect is drawn 100 ×
                // 50 and moved down 25 to centre it.
                QSizeF size = v.stretched ? r.size() : QSizeF(image.size());
                if (v.stretched && v.keepAspect)
                    size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                QPointF at = r.topLeft();
                if (v.center || (v.stretched && v.keepAspect))
                    at += QPointF((r.width() - size.width()) / 2, (r.height() - size.height()) / 2);
                img.rect = QRectF(at, size);
                items.append(img);
            }
            frameItems(v, r, items);
            break;
        }
        case ViewKind::CheckBox: {
            DrawItem box;
            box.kind = DrawItem::Rect;
            box.rect = r;
            box.color = Qt::black;
            items.append(box);
            if (checked) {
                DrawItem mark;
                mark.kind = DrawItem::CheckMark;
                mark.rect = r;
                mark.color = Qt::black;
                items.append(mark);
            }
            break;
        }
        case ViewKind::QRCode: {
            frameItems(v, r, items);
            if (text.isEmpty())
                break;
            // The encoding index is clamped to the enum's range, and each module becomes
            // qrPixelSize pixels, truncated.
            const QrSymbol symbol =
                encodeQr(text, QrEncoding(std::clamp(v.qrEncoding, 0, 5)), v.qrMargin);
            const int w = qrOutputSize(symbol.side, 1.0, v.qrPixelSize);
            const int h = qrOutputSize(symbol.side, 1.0, v.qrPixelSize);
            if (w <= 0 || h <= 0)
                break;
            DrawItem img;
            img.kind = DrawItem::Image;
            img.image = qrImage(symbol).scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            img.rect = QRectF(r.topLeft(), QSizeF(w, h));
            // The component takes the drawn size so that scripts can see it.
            if (cv.comp) {
                cv.comp->width = w;
                cv.comp->height = h;
            }
            items.append(img);
            break;
        }
        case ViewKind::SubReport:
            break;
        }
    }

    // --- pages ---------------------------------------------------------------------------

    void place(const QList<DrawItem> &items, double dx, double dy)
    {
        // Items arrive in band coordinates. Their rect, line and polygon all move by the offset,
        // whatever the item's kind.
        for (DrawItem item : items) {
            item.rect.translate(dx, dy);
            item.line.translate(dx, dy);
            item.polygon.translate(dx, dy);
            current.items.append(std::move(item));
        }
    }

    // Uses the model's visibility only, so a band a script hides still keeps its room.
    double bandHeightReserve(CBand *cb) { return cb && cb->b->visible ? cb->b->height : 0; }

    bool startPage(bool first, QString *error)
    {
        const PageModel &p = *page->p;
        double w = p.paperWidthMm * pixelsPerMm, h = p.paperHeightMm * pixelsPerMm;
        // Landscape swaps the paper's sides when they are given in portrait.
        if (p.landscape && w < h)
            std::swap(w, h);
        current = PreparedPage();
        current.size = QSizeF(w, h);
        marginLeft = p.leftMm * pixelsPerMm;
        marginTop = p.topMm * pixelsPerMm;
        printable = h - marginTop - p.bottomMm * pixelsPerMm;
        // The flow stops above the room kept for the page and column footers.
        limit =
            printable - bandHeightReserve(page->pageFooter) - bandHeightReserve(page->columnFooter);
        curY = 0;
        pageColumn = 0;
        // The number this page will have once it is finished.
        script->page = int(out->pages.size()) + 1;
        // The bands that open a page stay on it: moving them would open yet another page.
        startingPage = true;
        if (page->overlay && !printAt(*page->overlay, page->overlay->b->top, error))
            return false;
        if (!page->loose.views.isEmpty() && !printAt(page->loose, 0, error))
            return false;
        // The title takes room only on the first page: a band that does not fit below it
        // may still fit on the next one.
        double titleSpace = 0;
        auto printTitle = [&]() {
            const double before = curY;
            const bool ok = printBand(*page->title, error);
            titleSpace = curY - before;
            return ok;
        };
        if (first && page->title && p.titleBeforeHeader && !printTitle())
            return false;
        if (page->pageHeader && (!first || page->pageHeader->b->printOnFirstPage) &&
            !printBand(*page->pageHeader, error))
            return false;
        if (first && page->title && !p.titleBeforeHeader && !printTitle())
            return false;
        if (page->columnHeader && !printBand(*page->columnHeader, error))
            return false;
        // Iterates over a copy, since printing a header may print blocks that change reprint.
        for (CBand *cb : QList<CBand *>(reprint))
            if (!printBand(*cb, error))
                return false;
        startingPage = false;
        pageTop = curY;
        // freshTop is where the flow starts on a page without the title. A page holding only the
        // title is therefore not empty for breaking, and a band counts as taller than a page only
        // against the full room.
        freshTop = pageTop - titleSpace;
        return true;
    }

    bool endPage(bool last, QString *error)
    {
        // An unfinished line of labels is closed before the footers print.
        endColumnLine();
        if (page->columnFooter) {
            // The column footer prints at limit and the page footer against the bottom of the
            // printable area, both as fixed bands that never break.
            curY = limit;
            if (!printBand(*page->columnFooter, error, true))
                return false;
        }
        // The page footer skips the last page unless printOnLastPage is set, and the first page
        // unless printOnFirstPage is set.
        if (page->pageFooter && (!last || page->pageFooter->b->printOnLastPage) &&
            (script->page > 1 || page->pageFooter->b->printOnFirstPage)) {
            curY = printable - page->pageFooter->b->height;
            if (!printBand(*page->pageFooter, error, true))
                return false;
        }
        out->pages.append(std::move(current));
        current = PreparedPage();
        if (pageFinished && !pageFinished(*out, int(out->pages.size())))
            stopped = true;
        return true;
    }

    bool newPage(QString *error) { return endPage(false, error) && startPage(false, error); }

    // Prints a band at a fixed position of the page, outside the flow.
    bool printAt(CBand &cb, double y, QString *error)
    {
        // Prints at y without moving curY; this is how the overlay and the page's loose objects
        // print.
        QList<DrawItem> items;
        double h;
        bool visible;
        if (!renderBand(cb, items, h, visible, error))
            return false;
        if (visible)
            place(items, marginLeft, marginTop + y);
        return true;
    }

    static bool flowsInPageColumns(BandKind kind)
    {
        switch (kind) {
        case BandKind::Header:
        case BandKind::GroupHeader:
        case BandKind::MasterData:
        case BandKind::DetailData:
        case BandKind::SubdetailData:
        case BandKind::GroupFooter:
        case BandKind::Footer:
        case BandKind::Child:
            return true;
        default:
            return false;
        }
    }

    double pageColumnWidth() const
    {
        const PageModel &p = *page->p;
        // An explicit column width wins; otherwise the columns share the width between the
        // margins.
        return p.columnWidthMm > 0
                   ? p.columnWidthMm * pixelsPerMm
                   : (current.size.width() - (p.leftMm + p.rightMm) * pixelsPerMm) / p.columns;
    }

    // Ends a line of a band printed in columns (labels), so that the next band starts below.
    void endColumnLine()
    {
        if (bandColumn > 0)
            curY += columnLineHeight;
        bandColumn = 0;
        columnLineHeight = 0;
    }

    // Moves the flow on: to the next column of the page when its data flows in columns,
    // else to a new page.
    bool advance(bool flowing, QString *error)
    {
        if (flowing && pageColumn + 1 < page->p->columns) {
            ++pageColumn;
            curY = pageTop;
            return true;
        }
        return newPage(error);
    }

    bool printBand(CBand &cb, QString *error, bool fixed = false)
    {
        // Every band printed while a page opens is fixed: it neither breaks nor splits.
        fixed = fixed || startingPage;
        const int columns = cb.b->columns;
        // Only data bands print side by side in band columns, as labels do. Any other band first
        // ends an open line of them.
        const bool inColumns = columns > 1 && (cb.b->kind == BandKind::MasterData ||
                                               cb.b->kind == BandKind::DetailData ||
                                               cb.b->kind == BandKind::SubdetailData);
        if (!inColumns)
            endColumnLine();
        BandOutput band;
        const bool keepFixed = printingFixed;
        // printingFixed is set only during evaluation, so a page break that a fixed band's events
        // ask for is ignored. Its previous value is restored afterwards.
        printingFixed = fixed;
        const bool evaluated = evaluateBand(cb, band, error);
        printingFixed = keepFixed;
        if (!evaluated)
            return false;
        // A page break that a script asked for failed; its error is reported here.
        if (!scriptError.isEmpty()) {
            *error = std::exchange(scriptError, QString());
            return false;
        }
        const bool flowing = page->p->columns > 1 && flowsInPageColumns(cb.b->kind);
        if (!band.visible)
            return true;
        // A band that may split starts in the room left when at least some of it fits there;
        // others go whole to the next page (evaluated again there: page numbers change).
        const bool splits = !fixed && !inColumns && cb.b->allowSplit;
        // A band that may split is tried in the room left. If nothing of it fits there, or it may
        // not split, it moves to the next column or page. A move to a new page evaluates it again,
        // since page numbers changed; a column move keeps the evaluation.
        if (!fixed && bandColumn == 0 && curY + band.height > limit + 0.01 &&
            curY > freshTop + 0.01) {
            BandOutput rest;
            // The trial split only tests whether anything fits; the real split happens in the loop
            // below.
            BandOutput trial = band;
            if (!(splits && splitBand(trial, limit - curY, rest))) {
                const bool columnMove = flowing && pageColumn + 1 < page->p->columns;
                if (!advance(flowing, error))
                    return false;
                if (!columnMove && !evaluateBand(cb, band, error))
                    return false;
            }
        }
        const double columnLeft = flowing ? pageColumn * pageColumnWidth() : 0;
        QList<DrawItem> items;
        if (inColumns) {
            emitBand(band, items);
            // By default a band column is the page width less twice the left margin, shared by the
            // columns.
            const double width = cb.b->columnWidth > 0
                                     ? cb.b->columnWidth
                                     : (current.size.width() - 2 * marginLeft) / columns;
            place(items, marginLeft + columnLeft + bandColumn * (width + cb.b->columnGap),
                  marginTop + curY);
            columnLineHeight = std::max(columnLineHeight, band.height);
            if (++bandColumn == columns)
                endColumnLine();
            // This band's aggregates are reset once it has printed.
            script->resetAggregatesOf(cb.b->name);
            return true;
        }
        // What does not fit goes on across pages: bands that may split at once, every other
        // band only when it is taller than a whole page, so that nothing is lost below its
        // bottom edge.
        while (!fixed && curY + band.height > limit + 0.01 &&
               (splits || band.height > limit - freshTop + 0.01)) {
            // Example: limit 1000, freshTop 50 and curY 900 with a band of 300 that may split: 100
            // pixels print here, the flow advances, and the other 200 print at the top of the next
            // page. A band that may not split enters the loop only when it is taller than 950.
            BandOutput rest;
            if (!splitBand(band, limit - curY, rest)) {
                // Nothing of the band fits even on a fresh page, so it prints whole and runs past
                // the bottom rather than breaking again and again.
                if (curY <= freshTop + 0.01)
                    break; // not even its first line fits on an empty page
                if (!advance(flowing, error))
                    return false;
                continue;
            }
            items.clear();
            emitBand(band, items);
            place(items, marginLeft + (flowing ? pageColumn * pageColumnWidth() : 0),
                  marginTop + curY);
            if (!advance(flowing, error))
                return false;
            band = std::move(rest);
        }
        items.clear();
        emitBand(band, items);
        const double h = band.height;
        place(items, marginLeft + (flowing ? pageColumn * pageColumnWidth() : 0), marginTop + curY);
        curY += h;
        script->resetAggregatesOf(cb.b->name);
        // The sub-reports' contents follow once curY has passed the band.
        if (!printSubReports(cb, h, error))
            return false;
        // The child prints with the same fixedness, so children of opening and footer bands do not
        // break either.
        if (cb.child && cb.child != &cb)
            return printBand(*cb.child, error, fixed);
        return true;
    }

    // The contents of a band's sub-report objects follow the band, at the objects' left
    // edges: their pages' title, data and summary bands.
    bool printSubReports(CBand &cb, double bandHeight, QString *error)
    {
        for (const CView &cv : cb.views) {
            if (cv.v->kind != ViewKind::SubReport || subReportDepth >= 8)
                continue;
            CPage *sub = subPages.value(cv.v->subReportPage.toLower());
            // A sub-report that names the page being printed is skipped.
            if (!sub || sub == page)
                continue;
            const double keepLeft = marginLeft;
            // curY − bandHeight is the band's top. The sub-report starts at its object's top
            // within the band, never above the band.
            curY = std::max(curY - bandHeight + cv.v->rect.top(), curY - bandHeight);
            marginLeft += cv.v->rect.left();
            ++subReportDepth;
            bool ok = !sub->title || printBand(*sub->title, error);
            for (qsizetype i = 0; ok && i < sub->blocks.size(); ++i) {
                // Each sub-report block moves the current row, so the row is restored for the host
                // band's rows to go on.
                const int keep = data ? data->current : -1;
                ok = printBlock(sub->blocks[i], error);
                if (data)
                    data->current = keep;
            }
            ok = ok && (!sub->summary || printBand(*sub->summary, error));
            --subReportDepth;
            marginLeft = keepLeft;
            if (!ok)
                return false;
        }
        return true;
    }

    double estimate(CBand *cb) const { return cb ? cb->b->height : 0; }

    bool printBlock(Block &blk, QString *error)
    {
        const bool bound = data && !blk.data->b->dataSet.isEmpty();
        // A data band bound to a data set prints once per row, and an unbound one rowCount times.
        // With no rows, its header and footer do not print either.
        const int n = bound ? int(data->rows.size()) : blk.data->b->rowCount;
        if (n <= 0)
            return true;
        if (blk.header) {
            if (!printBand(*blk.header, error))
                return false;
            if (blk.header->b->reprintOnNewPage)
                reprint << blk.header;
        }
        const qsizetype groups = blk.groupHeaders.size();
        QVariantList previous(groups);
        int lastRow = -1;
        // Prints the footers from the innermost group outwards, with the last printed row current
        // so that they show its values. Example with two groups: closing from 0 prints footer 0
        // for the inner group, then footer 1 for the outer one.
        auto closeGroups = [&](qsizetype from) {
            const int keep = bound ? data->current : 0;
            if (bound)
                data->current = lastRow;
            for (qsizetype g = groups - 1; g >= from; --g) {
                const qsizetype footer = groups - 1 - g;
                reprint.removeAll(blk.groupHeaders[g]);
                if (footer < blk.groupFooters.size() &&
                    !printBand(*blk.groupFooters[footer], error))
                    return false;
            }
            if (bound)
                data->current = keep;
            return true;
        };
        for (int i = 0; i < n && !stopped; ++i) {
            if (bound)
                data->current = i;
            if (blk.data->filter >= 0) {
                QVariant pass;
                if (!script->evaluate(blk.data->filter, pass, error))
                    return false;
                if (!truthy(pass))
                    continue;
            }
            // The script's line number is the data row's number counted from 1 over all rows,
            // filtered ones included.
            script->line = i + 1;
            QVariantList values(groups);
            // changed becomes the outermost group whose value differs from the previous printed
            // row; on the first printed row every group opens. Example: (A, 1) followed by (A, 2)
            // gives changed 1, so the inner footer and header print and the outer ones do not.
            qsizetype changed = lastRow < 0 ? 0 : groups;
            for (qsizetype g = 0; g < groups; ++g) {
                if (blk.groupHeaders[g]->condition >= 0 &&
                    !script->evaluate(blk.groupHeaders[g]->condition, values[g], error))
                    return false;
                if (lastRow >= 0 && changed == groups && values[g] != previous[g])
                    changed = g;
            }
            if (lastRow >= 0 && changed < groups && !closeGroups(changed))
                return false;
            for (qsizetype g = changed; g < groups; ++g) {
                CBand *gh = blk.groupHeaders[g];
                // Keep together counts the following rows with the same group value and estimates
                // their height from the model. It opens a new page when the group does not fit
                // here but would fit on an empty page.
                if (gh->b->keepTogether && bound) {
                    int rows = 0;
                    for (int j = i; j < n; ++j) {
                        data->current = j;
                        QVariant v;
                        if (gh->condition >= 0 && !script->evaluate(gh->condition, v, error))
                            return false;
                        if (v != values[g])
                            break;
                        ++rows;
                    }
                    data->current = i;
                    const double need =
                        estimate(gh) + rows * estimate(blk.data) +
                        estimate(g < blk.groupFooters.size() ? blk.groupFooters[groups - 1 - g]
                                                             : nullptr);
                    if (curY + need > limit && curY > pageTop + 0.01 && need <= limit - pageTop &&
                        !newPage(error))
                        return false;
                }
                if (!printBand(*gh, error))
                    return false;
                if (gh->b->reprintOnNewPage)
                    reprint << gh;
            }
            previous = values;
            // StartNewPage gives each row its own page, except a row that starts on a page still
            // empty.
            if (blk.data->b->startNewPage && curY > pageTop + 0.01 && !newPage(error))
                return false;
            if (!printBand(*blk.data, error))
                return false;
            // The aggregates take in this row once the band has printed it.
            script->accumulate(blk.data->b->name);
            lastRow = i;
            for (Block &detail : blk.details) {
                const int keep = data ? data->current : -1;
                if (!printBlock(detail, error))
                    return false;
                if (data)
                    data->current = keep;
            }
        }
        if (lastRow >= 0 && !closeGroups(0))
            return false;
        if (blk.header)
            reprint.removeAll(blk.header);
        if (blk.footer) {
            // The footer prints with the last printed row current.
            if (bound)
                data->current = lastRow;
            if (!printBand(*blk.footer, error))
                return false;
        }
        return true;
    }

    bool run(PreparedReport &result, QString *error)
    {
        out = &result;
        result.pages.clear();
        result.name = model.fileName;
        // Each pass starts from the objects as the report began.
        forEachComponent(
            [](ReportComponent &c, ComponentState &start, ComponentState &) { start.putInto(c); });
        // The last non-sub-report page is the one whose footer depends on printOnLastPage.
        CPage *lastMain = nullptr;
        for (auto &cp : pages)
            if (!cp->p->isSubReport)
                lastMain = cp.get();
        for (auto &cp : pages) {
            if (cp->p->isSubReport)
                continue;
            page = cp.get();
            // Reprinted headers belong to one page of the template, so each page starts without
            // them.
            reprint.clear();
            if (!startPage(true, error))
                return false;
            for (Block &blk : cp->blocks) {
                if (!printBlock(blk, error))
                    return false;
                // A stop leaves at once, without printing the summary or ending the page.
                if (stopped)
                    return true;
            }
            if (cp->summary && !printBand(*cp->summary, error))
                return false;
            if (!endPage(cp.get() == lastMain, error))
                return false;
        }
        return true;
    }
};

ReportEngine::ReportEngine(const ReportModel &model, ReportData *data, ReportServices *services)
    : d(new Impl(model, data, services))
{
}

ReportEngine::~ReportEngine() = default;

void ReportEngine::setVariables(const QList<ReportVariable> &variables, bool replaceAll)
{
    // Variables with the same name, ignoring case, get the new value (every match), and new names
    // are appended. This takes effect at the next prepare, which builds the script from this copy.
    if (replaceAll)
        d->ownModel.variables.clear();
    for (const ReportVariable &v : variables) {
        bool replaced = false;
        for (ReportVariable &own : d->ownModel.variables)
            if (own.name.compare(v.name, Qt::CaseInsensitive) == 0) {
                own.value = v.value;
                replaced = true;
            }
        if (!replaced)
            d->ownModel.variables.append(v);
    }
}

bool ReportEngine::cancelled() const
{
    return d->cancelled;
}

QStringList ReportEngine::warnings() const
{
    QStringList all = d->warnings;
    // The script's own warnings follow the engine's.
    if (d->script)
        all += d->script->warnings();
    return all;
}

bool ReportEngine::prepare(PreparedReport &out, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    // Each prepare starts with a new script and compiles again, so prepare can be called
    // repeatedly.
    d->script = std::make_unique<ReportScript>(d->ownModel, d->data, d->services);
    d->pages.clear();
    d->warnings.clear();
    d->pageFinished = pageFinished;
    d->dialogPages.clear();
    d->cancelled = false;
    if (!d->compile(error) || !d->askDialogs(error))
        return false;
    if (std::none_of(d->pages.begin(), d->pages.end(),
                     [](const auto &p) { return !p->p->isSubReport; })) {
        *error = QStringLiteral("Report template %1: it has no report page").arg(d->model.fileName);
        return false;
    }
    // When expressions compute with the page count, a trial run without pageFinished counts the
    // pages. The final run then sees that total, with stopped cleared and aggregates reset. When
    // the count is only printed, one run is enough and the marks are replaced below: in a 12-page
    // report every mark becomes "12".
    const bool twoPasses = d->script->pageCountInsideExpressions();
    d->fixPageCount = d->script->usesTotalPages() && !twoPasses;
    if (twoPasses) {
        const auto keep = d->pageFinished;
        d->pageFinished = nullptr;
        PreparedReport trial;
        d->script->engineAccess.finalPass = false;
        if (!d->run(trial, error))
            return false;
        d->script->engineAccess.finalPass = true;
        d->stopped = false;
        d->script->totalPages = int(trial.pages.size());
        for (Aggregate &a : d->script->aggregates)
            a.reset();
        d->pageFinished = keep;
    }
    if (!d->run(out, error))
        return false;
    const int total = int(out.pages.size());
    d->script->totalPages = total;
    if (d->fixPageCount) {
        const QString count = QString::number(total);
        for (PreparedPage &p : out.pages)
            for (DrawItem &item : p.items)
                if (item.kind == DrawItem::Text && item.text.contains(pageCountMark))
                    item.text.replace(pageCountMark, count);
    }
    return true;
}

} // namespace reports
