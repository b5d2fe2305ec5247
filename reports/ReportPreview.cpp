/*
 * Shows a prepared report one page at a time inside a scroll area. The dialog keeps its own copy
 * of the report and points a PageView at one page of that copy, sizing and repainting it for the
 * current zoom. Page changes from the toolbar, the page box and the search all go through
 * showPage, which clamps the index and keeps the page box and status line in step. The zoom either
 * follows the viewport (page width or whole page, re-fitted on each viewport resize) or stays
 * where the user put it. Print and export only hand the report to the callbacks the owner set.
 */
#include "reports/ReportPreview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace reports
{

// Draws one page: the widget's pixel size is the page size times zoom, and the painter is scaled
// so renderPage works in page units.
class PageView : public QWidget
{
public:
    using QWidget::QWidget;
    const PreparedPage *page = nullptr;
    double zoom = 1.0;

    // Resizes the widget to the scaled page plus one pixel each way, so the scroll area's bars
    // follow it. For example, a 600 by 800 page at zoom 1.5 gives a 901 by 1201 widget; with no
    // page the widget is 101 by 101 and blank.
    void relayout()
    {
        const QSizeF s = page ? page->size * zoom : QSizeF(100, 100);
        setFixedSize(s.toSize() + QSize(1, 1));
        update();
    }

protected:
    // The white background is painted first and the page is drawn over it after scaling by zoom;
    // without a page only the white shows.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (!page)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(zoom, zoom);
        renderPage(p, *page);
    }
};

ReportPreview::ReportPreview(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Preview"));
    resize(900, 1000);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView;
    m_scroll->setWidget(m_view);
    // The page is fitted to the room it really has, which it has only once the window is
    // laid out and shown, and again whenever the window changes size.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    m_status = new QLabel(this);
    layout->addWidget(m_status);

    // Both actions pass the dialog's current copy of the report. With no callback set they do
    // nothing, and showEvent disables them.
    m_printAction = bar->addAction(tr("Print"), this, [this] {
        if (printRequested)
            printRequested(m_report);
    });
    m_exportAction = bar->addAction(tr("Export to PDF"), this, [this] {
        if (exportRequested)
            exportRequested(m_report);
    });
    bar->addSeparator();
    bar->addAction(tr("First"), this, [this] { showPage(0); });
    bar->addAction(tr("Previous"), this, [this] { showPage(m_page - 1); });
    // Page numbers shown here start at 1, and setReport raises the maximum to the page count. The
    // handler compares against m_page so that setting the current page again does not call
    // showPage.
    m_pageBox = new QSpinBox(this);
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_page)
            showPage(v - 1);
    });
    bar->addAction(tr("Next"), this, [this] { showPage(m_page + 1); });
    bar->addAction(tr("Last"), this, [this] { showPage(int(m_report.pages.size()) - 1); });
    bar->addSeparator();
    // Choosing a zoom by hand sets Fit::None, so later viewport resizes leave it alone. Each step
    // multiplies or divides by 1.25, within setZoom's range.
    bar->addAction(tr("Zoom in"), this, [this] {
        m_fit = Fit::None;
        setZoom(m_zoom * 1.25);
    });
    bar->addAction(tr("Zoom out"), this, [this] {
        m_fit = Fit::None;
        setZoom(m_zoom / 1.25);
    });
    bar->addAction(tr("Whole page"), this, [this] {
        m_fit = Fit::Page;
        refit();
    });
    bar->addAction(tr("Page width"), this, [this] {
        m_fit = Fit::Width;
        refit();
    });
    bar->addSeparator();
    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(tr("Find"));
    m_find->setMaximumWidth(180);
    bar->addWidget(m_find);
    auto find = [this] {
        if (!findNext(m_find->text()))
            m_status->setText(tr("\"%1\" was not found").arg(m_find->text()));
    };
    connect(m_find, &QLineEdit::returnPressed, this, find);
    bar->addAction(tr("Find next"), this, find);
    bar->addSeparator();
    bar->addAction(tr("Close"), this, &QDialog::reject);
}

// The report is copied, so the view must be pointed again at a page of the new copy, which
// showPage does. Only the first call that brings pages opens page 0 and fits it. Later calls, made
// while preparing goes on, keep the current page, clamped to the new count.
void ReportPreview::setReport(const PreparedReport &report, bool complete)
{
    const bool first = m_report.pages.isEmpty();
    m_report = report;
    m_complete = complete;
    m_pageBox->setMaximum(std::max<int>(1, int(m_report.pages.size())));
    if (first && !m_report.pages.isEmpty()) {
        showPage(0);
        refit();
    } else {
        showPage(std::min<int>(m_page, int(m_report.pages.size()) - 1));
    }
}

// With an empty report nothing changes. The page box's signals are blocked while its value is set,
// so its valueChanged handler does not call showPage again.
void ReportPreview::showPage(int index)
{
    if (m_report.pages.isEmpty())
        return;
    m_page = std::clamp<int>(index, 0, int(m_report.pages.size()) - 1);
    m_view->page = &m_report.pages[m_page];
    m_view->zoom = m_zoom;
    m_view->relayout();
    m_pageBox->blockSignals(true);
    m_pageBox->setValue(m_page + 1);
    m_pageBox->blockSignals(false);
    updateStatus();
}

void ReportPreview::updateStatus()
{
    m_status->setText(tr("Page %1 of %2%3")
                          .arg(m_page + 1)
                          .arg(m_report.pages.size())
                          .arg(m_complete ? QString() : tr(" (preparing)")));
}

// Searches whole pages, case-insensitive, wrapping round to the first page. When the last match
// was on the current page the search starts on the next one. For example, with 5 pages and the
// last match on the current page 3, pages 4, 0, 1, 2 and 3 are tried in turn. A page with several
// matches counts as one hit.
bool ReportPreview::findNext(const QString &text)
{
    if (text.isEmpty() || m_report.pages.isEmpty())
        return false;
    const int n = int(m_report.pages.size());
    const int start = m_found == m_page ? m_page + 1 : m_page;
    for (int k = 0; k < n; ++k) {
        const int p = (start + k) % n;
        for (const QString &t : pageTexts(m_report.pages[p]))
            if (t.contains(text, Qt::CaseInsensitive)) {
                m_found = p;
                showPage(p);
                return true;
            }
    }
    return false;
}

void ReportPreview::setZoom(double zoom)
{
    // The zoom stays between 0.1 and 8, whether it was chosen by hand or computed by a fit.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    m_view->zoom = m_zoom;
    m_view->relayout();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    // A preview opened without a way to print or export offers no button that does nothing.
    m_printAction->setEnabled(bool(printRequested));
    m_exportAction->setEnabled(bool(exportRequested));
    QDialog::showEvent(event);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the viewport refit; every event still goes on to the base class.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        refit();
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::refit()
{
    // A new zoom may show or hide a scroll bar, which resizes the room again.
    if (m_refitting)
        return;
    // The rollback clears m_refitting when refit returns, whichever branch ran.
    const QScopedValueRollback<bool> refitting(m_refitting, true);
    if (m_fit == Fit::Width)
        fitWidth();
    else if (m_fit == Fit::Page)
        fitPage();
}

// Example: a viewport 804 pixels wide and a page 800 wide give zoom 1.0, leaving 4 pixels spare.
// fitPage takes the smaller of the width and height ratios, so the whole page fits.
void ReportPreview::fitWidth()
{
    if (m_view->page)
        setZoom((m_scroll->viewport()->width() - 4) / m_view->page->size.width());
}

void ReportPreview::fitPage()
{
    if (m_view->page)
        setZoom(std::min((m_scroll->viewport()->width() - 4) / m_view->page->size.width(),
                         (m_scroll->viewport()->height() - 4) / m_view->page->size.height()));
}

} // namespace reports
