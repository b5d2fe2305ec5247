#pragma once

#include "controls/Enums.h"

#include <QString>
#include <QTabWidget>

#include <functional>

namespace controls
{

// A container of tab sheets.
class TdbPageControl : public QTabWidget
{
    Q_OBJECT
    Q_PROPERTY(int dbTabIndex MEMBER FdbTabIndex)
    Q_PROPERTY(QString dbOnChange MEMBER FOnChange)
    Q_PROPERTY(QString dbOnChanging MEMBER FOnChanging)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(QString dbOnResize MEMBER FOnResize)

public:
    explicit TdbPageControl(QWidget *parent = nullptr);

    int FdbTabIndex = 0;
    QString FOnChange;
    QString FOnChanging;
    QString FOnEnter;
    QString FOnExit;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;
    QString FOnResize;

    // Adds a sheet and puts the pages in the order of the places they ask for.
    void addSheet(class TdbTabSheet *sheet);
    QList<class TdbTabSheet *> sheets() const;
    // Selects the page of dbTabIndex.
    void activateStoredTab();

    // Asked before the user moves to another page (a click on a tab, the tab keys); false
    // keeps the current page. Changes made by the program itself are not asked about.
    std::function<bool()> allowChange;
    // Lets `handle` process a user's input; a page change it makes happens only when
    // allowChange agrees.
    void changeAsked(const std::function<void()> &handle);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace controls
