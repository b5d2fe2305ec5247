#pragma once

// The preview window of a prepared report: page navigation, zoom (whole page, page width),
// finding text, printing and exporting; Esc closes it.

#include "reports/PreparedReport.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace reports
{

class PageView;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);
    // The pages so far; may be called again while the rest of the report is prepared.
    void setReport(const PreparedReport &report, bool complete);
    int currentPage() const { return m_page; }
    void showPage(int index);
    // Finds text from the page after the current match on; false when no page holds it.
    bool findNext(const QString &text);
    double zoom() const { return m_zoom; }

    std::function<void(const PreparedReport &)> printRequested;
    std::function<void(const PreparedReport &)> exportRequested;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How the zoom follows the window: the page's width or the whole page kept in view as
    // the window changes size, or the zoom the user chose.
    enum class Fit { Width, Page, None };
    void setZoom(double zoom);
    void refit();
    void fitWidth();
    void fitPage();
    void updateStatus();

    PreparedReport m_report;
    bool m_complete = false;
    int m_page = 0;
    int m_found = -1; // page of the last match
    double m_zoom = 1.0;
    Fit m_fit = Fit::Width;
    bool m_refitting = false;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_find = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_exportAction = nullptr;
};

} // namespace reports
