#pragma once

// The designer's window: tool bar, the list of pages with their paper and margins, the tree
// of bands and objects, the design surface, the data tree and the object inspector.

#include "reports/ReportData.h"
#include "reports/ReportScript.h"
#include "reports/designer/DesignDocument.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QTreeWidget;

namespace platform
{
class UiServices;
}

namespace reports
{
struct PreparedReport;
}

namespace reports::designer
{

class DataTree;
class DesignSurface;
class ObjectInspector;

class DesignerWindow : public QDialog
{
    Q_OBJECT
public:
    DesignerWindow(platform::UiServices &ui, QWidget *parent = nullptr);

    void setFolders(const QString &openFolder, const QString &saveFolder);
    // The rows and fields of the data set "Report" (may be null).
    void setData(const ReportData *data)
    {
        m_data = data;
        refreshData();
    }
    void setServices(ReportServices *services) { m_services = services; }

    DesignDocument &document() { return m_doc; }
    DesignSurface *surface() const { return m_surface; }
    ObjectInspector *inspector() const { return m_inspector; }
    DataTree *dataTree() const { return m_dataTree; }
    QTreeWidget *bandTree() const { return m_bandTree; }
    QListWidget *pageList() const { return m_pageList; }
    // The tool bar's actions by their object names: "new", "open", "save", "saveAs", "undo",
    // "redo", "preview", "addPage", "addDialogPage", "removePage", "copy", "cut", "paste",
    // "delete", "text", "variables", "align*", "band:<class>", "object:<class>",
    // "control:<class>" (dialog pages).
    QAction *action(const QString &name) const;
    QDoubleSpinBox *pageSetting(const QString &attribute) const;
    QComboBox *paperSizes() const { return m_paper; }
    QComboBox *orientation() const { return m_orientation; }
    // The zoom box: steps from 50 to 400 %, a percentage typed into it taken too.
    QComboBox *zoomBox() const { return m_zoom; }

    bool openFile(const QString &path);
    // Saves under the template's name, or asks for one in the save folder.
    bool save();
    bool saveAs();
    // The path saved last; empty when nothing was saved.
    const QString &savedPath() const { return m_saved; }

    // Prepares the template over the data and shows the preview; without a user the pages
    // are prepared only. False with the engine's message shown.
    bool preview();
    // Called with the prepared pages before the preview window shows; tests look at them.
    std::function<void(const PreparedReport &)> previewPrepared;
    // Whether the preview window opens (off in unattended runs).
    bool showPreviewWindow = true;

    // Opens the text editor on the memo.
    void editText(const NodePath &path);
    // Opens the variables editor; the variables accepted there are one undo step.
    void editVariables();
    // The chosen objects to the clipboard as template XML; cut removes them too; paste puts
    // the clipboard's objects where the surface says.
    void copy();
    void cut();
    void paste();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildUi();
    void refresh();
    void refreshPages();
    void refreshBands();
    void refreshData();
    void selectionChanged();
    void pageChosen(int row);
    void pageSettingChanged();
    void updateTitle();
    void updateTools();
    bool askToSave();
    NodePath currentPage() const;
    QStringList fieldNames() const;

    platform::UiServices &m_ui;
    DesignDocument m_doc;
    const ReportData *m_data = nullptr;
    ReportServices *m_services = nullptr;
    QString m_openFolder, m_saveFolder, m_saved;
    DesignSurface *m_surface = nullptr;
    ObjectInspector *m_inspector = nullptr;
    DataTree *m_dataTree = nullptr;
    QTreeWidget *m_bandTree = nullptr;
    QListWidget *m_pageList = nullptr;
    QComboBox *m_paper = nullptr;
    QComboBox *m_orientation = nullptr;
    QComboBox *m_zoom = nullptr;
    QWidget *m_pageBox = nullptr;
    QList<QDoubleSpinBox *> m_pageSettings;
    QList<QAction *> m_actions;
    bool m_refreshing = false;
};

} // namespace reports::designer
