#pragma once

#include <QImage>
#include <QWidget>

namespace controls {

// A picture on a form. Pictures come from the project's packed pictures or from records.
class TdbImage : public QWidget
{
    Q_OBJECT
public:
    explicit TdbImage(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace controls
