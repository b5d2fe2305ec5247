#pragma once

#include <QString>

class QWidget;

namespace controls
{

enum Anchor : unsigned { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };

// Keeps the anchored edges of `control` at their present distance from the same edges of
// its parent when the parent is resized. Without a horizontal (vertical) anchor the control
// keeps its relative place in that direction.
void SetAnchors(QWidget *control, unsigned anchors);
unsigned AnchorsOf(const QWidget *control);
// Takes the present geometry of every anchored control at any depth below `root`, and the
// present size of its parent, as the ones to keep distances from (after scaling a form).
void RememberAnchoredPlaces(QWidget *root);

// Reads the four-character anchor text of project files: "2" in first place anchors the
// left edge, then top, right, bottom; a text of another length leaves `current`.
unsigned AnchorsFromText(const QString &text, unsigned current);

} // namespace controls
