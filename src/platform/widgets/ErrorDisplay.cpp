#include "platform/widgets/ErrorDisplay.h"

#include "platform/ErrorText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace ErrorDisplay {

namespace {
QPointer<QWidget> s_owner;
} // namespace

void setOwner(QWidget *window)
{
    s_owner = window;
}

void show(const QString &message)
{
    // A button held down when the error arose is released first.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    errorBoxText(message), QMessageBox::Ok,
                    s_owner ? s_owner.data() : QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void showCurrentException() noexcept
{
    show(currentExceptionMessage());
}

} // namespace ErrorDisplay
