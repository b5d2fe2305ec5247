#pragma once

#include "controls/BuildSupport.h"
#include "project/ControlFactory.h"

namespace controls
{

using Created = project::ControlFactory::Created;
using Builder = Created (*)(const project::Element &, QWidget *parent, BuildContext &);

// One builder per control kind: creates the control inside `parent`, applies the kind's
// attributes in their order, wires its events, then applies the shared attributes.
Created BuildTdbButton(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbEdit(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbEditCount(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbMemo(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbCheckBox(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbDateTimePicker(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbMonthCalendar(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbComboBox(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbStringGridEx(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbLabel(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbPanel(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbGroupBox(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbPageControl(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbTabSheet(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbImage(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbImageDataBase(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbFileToDatabase(const project::Element &, QWidget *, BuildContext &);
Created BuildTdbMap(const project::Element &, QWidget *, BuildContext &);

// Marks a widget as a control built from a project file.
void MarkControl(QWidget *control);

} // namespace controls
