#include "app/application.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Pictomill"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showFatalError(error);
        // Nothing is kept between starts, so nothing is lost by leaving at once; unwinding
        // through the event loop instead could run the rest of a half-done handler.
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
}

void showFatalError(const std::exception &error)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"), QString::fromUtf8(error.what()),
                    QMessageBox::Ok);
    box.exec();
}
