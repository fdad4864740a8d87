#pragma once

#include <QApplication>

#include <exception>

// The application object. An exception that leaves an event handler is an untrapped error:
// it is shown in a modal message titled "Pictomill" and the program ends with status 1.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows the message of an untrapped error; used by notify() and by main() around Main().
void showFatalError(const std::exception &error);
