// Feeds arbitrary bytes to the forms loader as a forms.xml file: it must build the forms or
// report an error, never crash.
#include "controls/ControlBuilder.h"
#include "project/AForm.h"
#include "project/FormsLoader.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QApplication *app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz_forms_load";
        static char *argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
    platform::Runtime runtime;
    auto *main = new project::TAForm(runtime);
    runtime.addForm(main);
    controls::ControlBuilder builder(runtime, nullptr);
    QString error;
    project::LoadFormsFromXml(runtime, *main,
                              QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                              QStringLiteral("forms.xml"), builder, &error);
    for (const QPointer<QWidget> &form : runtime.forms)
        delete form.data();
    return 0;
}
