#include "AForm.h"

namespace project {

TAForm::TAForm(platform::Runtime &runtime, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_runtime(runtime), m_client(new QWidget(this))
{
    setCentralWidget(m_client);
}

} // namespace project
