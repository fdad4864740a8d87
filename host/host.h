#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;

// The host image application as the program sees it. Every call may throw an exception
// derived from std::exception; that is what a failed host call means.
class Host {
public:
    virtual ~Host() = default;
    virtual void Crv_SendFormObject(QWidget *form, qint16 &flag) = 0; // host loads and shows the window
    virtual qint32 Crv_GetInterfacePen(const QString &penName) = 0;   // colour 0x00BBGGRR
    virtual void Crv_StatusOpen(const QString &caption) = 0;
    virtual void crv_printerror(const QString &text) = 0; // one line for the error console
    virtual void Crv_status(double figure) = 0;
    virtual void crv_StatusClose() = 0;
};

extern Host *HostApp; // set once by Main, lives until the program ends

// The host classes that Main can create by class name. The embedded host is registered
// as "Corvane.Corvane_Class" before main() runs (a static registration), never inside Main,
// so a test or another host registers its own class under that name before calling Main.
void registerHostClass(const QString &className, std::function<std::unique_ptr<Host>()> factory);

// Creates an instance of a registered class; throws std::runtime_error when the class is
// not registered or its factory gives nothing.
std::unique_ptr<Host> createHostObject(const QString &className);

// Sets HostApp, taking ownership; releaseHostApp() destroys it and clears HostApp.
void setHostApp(std::unique_ptr<Host> host);
void releaseHostApp();
