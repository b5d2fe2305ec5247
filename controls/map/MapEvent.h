#pragma once

#include <QEvent>
#include <QVariantList>

namespace controls::map
{

// A map event on its way to a router: the arguments that follow the sender, in the order the
// script procedure takes them.
class MapEvent : public QEvent
{
public:
    explicit MapEvent(QVariantList arguments) : QEvent(eventType()), arguments(std::move(arguments))
    {
    }
    static QEvent::Type eventType()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    QVariantList arguments;
};

} // namespace controls::map
