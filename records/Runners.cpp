/*
 * Runs generated statements and reports their failures the same way. ExecSQL and OpenResultSet
 * both hand an error to ReportSqlError. That function first offers the error to the script's
 * exception handler and otherwise shows an error box that can reveal the statement. OpenResultSet
 * shows a wait cursor while the engine works and steps to the first row before returning. It then
 * wraps the result so that the caller's first next() hands that row back.
 */
#include "records/Runners.h"

#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QGuiApplication>
#include <QWidget>

#include <optional>

namespace records
{

namespace
{

// The hourglass while SQLite works; the caller ends it before the error box.
class WaitCursor
{
public:
    // Only a GUI application has a cursor to change; under a plain core application the cast gives
    // null, and nothing is set or restored.
    WaitCursor() : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_shown;
};

// Hands out a result whose first row was already fetched, as if nothing had been read.
class PrefetchedResultSet : public platform::ResultSet
{
public:
    PrefetchedResultSet(std::unique_ptr<platform::ResultSet> inner, bool hasRow)
        : m_inner(std::move(inner)), m_pending(true), m_hasRow(hasRow)
    {
    }

    int columnCount() const override { return m_inner->columnCount(); }
    QString columnName(int column) const override { return m_inner->columnName(column); }
    platform::ValueClass columnClass(int column) const override
    {
        return m_inner->columnClass(column);
    }
    bool next() override
    {
        // The first call reports whether the prefetched row exists without stepping the engine
        // again; later calls step as usual.
        if (m_pending) {
            m_pending = false;
            return m_hasRow;
        }
        return m_inner->next();
    }
    platform::ValueClass valueClass(int column) const override
    {
        return m_inner->valueClass(column);
    }
    bool isNull(int column) const override { return m_inner->isNull(column); }
    qint64 integer(int column) const override { return m_inner->integer(column); }
    double real(int column) const override { return m_inner->real(column); }
    QString text(int column) const override { return m_inner->text(column); }
    QByteArrayView utf8(int column) const override { return m_inner->utf8(column); }
    QByteArray blob(int column) const override { return m_inner->blob(column); }
    QString errorText() const override { return m_inner->errorText(); }

private:
    std::unique_ptr<platform::ResultSet> m_inner;
    bool m_pending;
    bool m_hasRow;
};

} // namespace

void ReportSqlError(platform::Runtime &runtime, const QString &sql, const QString &error,
                    QWidget *form, QWidget *control, const QString &scriptFunction)
{
    // A true answer from the script means it handled the error, so no box is shown.
    if (runtime.script().onSQLException(control, error, sql))
        return;
    const QString formName = form ? form->objectName() : QString();
    const QString controlName = control ? control->objectName() : QString();
    // Lines are separated with "\r"; the form and control names are joined with a dot even when
    // either is empty.
    QString text = QStringLiteral("Error message: \r") + error +
                   QStringLiteral("\r\rComponent: \r") + formName + u'.' + controlName;
    if (!scriptFunction.isEmpty())
        text += QStringLiteral("\r\rScript:\rfunction ") + scriptFunction;
    text += QStringLiteral("\r\rDisplay the SQL query for debugging?");
    const int answer =
        runtime.ui().messageBox(form, text, QStringLiteral("Error"), platform::MessageIcon::Error,
                                platform::Yes | platform::No);
    // Only a Yes answer shows the statement.
    if (answer == platform::Yes)
        runtime.ui().showMessage(sql);
}

bool ExecSQL(platform::Runtime &runtime, const QString &sql, QWidget *form, QWidget *control,
             const platform::BlobParams &params)
{
    platform::Database &db = runtime.db();
    if (db.exec(sql, params))
        return true;
    ReportSqlError(runtime, sql, db.errorText(), form, control);
    return false;
}

std::unique_ptr<platform::ResultSet> OpenResultSet(platform::Runtime &runtime, const QString &sql,
                                                   QWidget *form, QWidget *control)
{
    // Held in an optional so the cursor can be restored before the error box while the variable
    // stays in scope.
    std::optional<WaitCursor> cursor;
    cursor.emplace();
    platform::Database &db = runtime.db();
    auto rs = db.query(sql);
    // A failed query leaves no result, and the error then comes from the connection.
    QString error = rs ? QString() : db.errorText();
    bool hasRow = false;
    if (rs) {
        hasRow = rs->next();
        // A result without a first row is an error only when it carries error text; an empty
        // result with no text is a success.
        if (!hasRow && !rs->errorText().isEmpty())
            error = rs->errorText();
    }
    // A null result is reported even when its error text is empty.
    if (!error.isEmpty() || !rs) {
        cursor.reset();
        ReportSqlError(runtime, sql, error, form, control);
        return nullptr;
    }
    return std::make_unique<PrefetchedResultSet>(std::move(rs), hasRow);
}

} // namespace records
