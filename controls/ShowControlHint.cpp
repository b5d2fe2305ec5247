/*
 * Shows a balloon hint at a control. If the control sits on a tab sheet, its page is brought to
 * the front first, and the control takes the focus when it can.
 */
#include "controls/ShowControlHint.h"

#include "controls/dbPageControl.h"
#include "controls/dbTabSheet.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

namespace controls
{

void ShowControlHint(platform::Runtime &runtime, QWidget *control, const QString &text, int x,
                     int y)
{
    if (!control)
        return;
    // Only a direct parent that is a tab sheet counts, and only the nearest page control above
    // that sheet is switched.
    if (auto *sheet = qobject_cast<TdbTabSheet *>(control->parentWidget()))
        for (QWidget *w = sheet->parentWidget(); w; w = w->parentWidget())
            if (auto *pages = qobject_cast<TdbPageControl *>(w)) {
                pages->setCurrentWidget(sheet);
                break;
            }
    if (control->focusPolicy() != Qt::NoFocus && control->isEnabled())
        control->setFocus();
    const QPoint at = (x == -1 && y == -1) ? QPoint(-1, -1) : QPoint(x, y);
    runtime.ui().balloonHint(control, QString(), text, at);
}

} // namespace controls
