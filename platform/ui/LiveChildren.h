#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace platform
{

// The children of type T that an object has when a walk starts, each one checked again when
// the walk reaches it. Loading a record, running a grid's query or rebuilding its editors
// creates and deletes children (a memo's text frames, a grid's cell editors) while the walk
// goes on; a plain list of pointers would then hand out objects that no longer exist.
// Children created during the walk are not visited.
template <class T> class LiveChildren
{
public:
    explicit LiveChildren(const QObject &root,
                          Qt::FindChildOptions options = Qt::FindChildrenRecursively)
    {
        const QList<T *> found = root.findChildren<T *>(QString(), options);
        m_items.reserve(found.size());
        for (T *child : found)
            m_items.append(QPointer<T>(child));
    }

    class iterator
    {
    public:
        iterator(const QPointer<T> *at, const QPointer<T> *end) : m_at(at), m_end(end)
        {
            skipGone();
        }
        T *operator*() const { return m_at->data(); }
        iterator &operator++()
        {
            ++m_at;
            skipGone();
            return *this;
        }
        bool operator!=(const iterator &other) const { return m_at != other.m_at; }
        bool operator==(const iterator &other) const { return m_at == other.m_at; }

    private:
        void skipGone()
        {
            while (m_at != m_end && m_at->isNull())
                ++m_at;
        }
        const QPointer<T> *m_at;
        const QPointer<T> *m_end;
    };

    iterator begin() const
    {
        return iterator(m_items.constData(), m_items.constData() + m_items.size());
    }
    iterator end() const
    {
        const QPointer<T> *last = m_items.constData() + m_items.size();
        return iterator(last, last);
    }

private:
    QList<QPointer<T>> m_items;
};

} // namespace platform
