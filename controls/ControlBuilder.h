/*
 * Declares the control factory that forms use; it holds the runtime by reference, so the runtime
 * must outlive it, and it passes the router to every builder and event wiring.
 */
#pragma once

#include "project/ControlFactory.h"
#include "controls/EventRouter.h"

namespace platform
{
class Runtime;
}

namespace controls
{

// Builds the eighteen control kinds from their elements in forms.xml.
class ControlBuilder : public project::ControlFactory
{
public:
    ControlBuilder(platform::Runtime &runtime, EventRouter *router);

    Created create(const project::Element &element, QWidget *parent,
                   project::TAForm &form) override;
    bool makesControl(const project::Element &element,
                      const project::Element &parentElement) const override;
    QWidget *containerOf(QWidget *control) override;
    void activateStoredTabs(project::TAForm &form) override;
    void wireFormEvents(project::TAForm &form, bool includeClose) override;
    void formScaled(project::TAForm &form) override;

private:
    platform::Runtime &m_runtime;
    // Not owned; every BuildContext and every WireEvents call receives this same pointer.
    EventRouter *m_router;
};

} // namespace controls
