#pragma once

#include "project/Element.h"

#include <QString>

class QWidget;

namespace project {

class TAForm;

// Builds the controls of forms.xml. The forms loader walks the elements and leaves each
// control element to the factory, which knows the control kinds and their attributes.
class ControlFactory
{
public:
    virtual ~ControlFactory() = default;

    struct Created {
        QWidget *control = nullptr; // null: the element names no control kind here
        bool takesTabOrder = false;  // the control joins its level's tab order
    };

    // Creates the control of `element` inside `parent` (the form's client area or a
    // container), owned by `form`, with every attribute of its kind applied and its events
    // wired.
    virtual Created create(const Element &element, QWidget *parent, TAForm &form) = 0;

    // Whether `element`, inside `parentElement`, makes a control (and so a component name).
    virtual bool makesControl(const Element &element, const Element &parentElement) const = 0;

    // The widget inside which the children of `control`'s element are placed, or null when
    // the control holds no controls.
    virtual QWidget *containerOf(QWidget *control) = 0;

    // Selects the stored tab of every page control of the form, once all its controls exist.
    virtual void activateStoredTabs(TAForm &form) = 0;

    // Connects the form's own events (close only for forms other than the main form).
    virtual void wireFormEvents(TAForm &form, bool includeClose) = 0;

    // The form and its controls were just scaled: what the controls keep of their designed
    // geometry (anchored distances) is taken again from the scaled one.
    virtual void formScaled(TAForm &form) { (void)form; }
};

} // namespace project
