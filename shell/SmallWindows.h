#pragma once

#include "controls/ImageViewer.h"

#include <QDialog>

namespace shell
{

// The program's image viewer, made at start-up; picture controls find it when they enlarge
// a picture.
class TfrmOrvaneImageViewer : public controls::ImageViewer
{
    Q_OBJECT
public:
    using controls::ImageViewer::ImageViewer;
};

class TfrmOrvaneAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrvaneAbout(QWidget *parent = nullptr);
};

} // namespace shell
