#include "ErrorDisplay.h"

#include "ErrorText.h"
#include "Failure.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace ErrorDisplay {

void show(const QString &message)
{
    // A button held down when the error arose is released first.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    errorBoxText(message), QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void showCurrentException() noexcept
{
    try {
        throw;
    } catch (const Failure &failure) {
        show(failure.message());
    } catch (const std::exception &error) {
        show(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        show(QString());
    }
}

} // namespace ErrorDisplay
