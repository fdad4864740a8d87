// Starts Pictomill the way the program starts, for a look at its colours:
//   lookpreview [--dark] [--prompt ROW]
// --dark gives the desktop a dark palette before the host reads its pens; --prompt checks
// the operation row ROW (e.g. -blur) once the main window is up, which opens its value
// prompt. The program itself takes no options: this is a developer's tool.

#include <QListWidget>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

#include <cstdlib>

#include "app/application.h"
#include "app/startup.h"
#include "host/host.h"
#include "support/formcontrols.h"
#include "ui/mainwindow/form1.h"

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(45, 46, 50), text(226, 226, 226), base(28, 29, 32), button(58, 66, 86);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, QColor(104, 108, 120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(52, 120, 200));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return p;
}

void checkRow(const QString &row)
{
    const QList<QListWidgetItem *> found = ui(Form1::instance()).List1->findItems(row, Qt::MatchExactly);
    if (!found.isEmpty())
        found.constFirst()->setCheckState(Qt::Checked);
}

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--dark"))) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    const qsizetype prompt = args.indexOf(QStringLiteral("--prompt"));
    try {
        Main();
    } catch (const std::exception &error) {
        showFatalError(error);
        return EXIT_FAILURE;
    }
    if (!Form1::isLoaded())
        return EXIT_FAILURE;
    if (prompt > 0 && prompt + 1 < args.size())
        QTimer::singleShot(300, &app, [row = args.at(prompt + 1)] { checkRow(row); });
    QObject::connect(&Form1::instance(), &QObject::destroyed, &app, &QCoreApplication::quit);
    const int status = app.exec();
    Form1::unload();
    releaseHostApp();
    return status;
}
