#include <QTest>

#include "engine/commands/catalogue.h"
#include "engine/commands/operationhelp.h"

using namespace Qt::StringLiterals;

class tst_OperationHelp : public QObject {
    Q_OBJECT

private slots:
    void everyRowSaysWhatItDoes();
    void checkedRowAddsItsArgument();
};

// A description that names only one of two sizes would mislead: such rows have their own.
void tst_OperationHelp::everyRowSaysWhatItDoes()
{
    for (const CatalogueRow &row : operationCatalogue()) {
        const QString description = operationDescription(row.text);
        QVERIFY2(!description.isEmpty(), qPrintable(row.text.toString()));
        if (row.promptCount == 2)
            QVERIFY(description != row.prompts[0].title && description != row.prompts[1].title);
    }
    QVERIFY(operationDescription(u"-nosuchrow").isEmpty());
}

void tst_OperationHelp::checkedRowAddsItsArgument()
{
    const OperationArgument density{u" -units PixelsPerInch -density 72x300"_s, {}};
    QCOMPARE(operationToolTip(u"-density", &density),
             operationDescription(u"-density")
                 + u"\nAdds to the command line: -units PixelsPerInch -density 72x300"_s);
    const OperationArgument empty;
    QCOMPARE(operationToolTip(u"-flip", &empty), operationDescription(u"-flip"));
    QCOMPARE(operationToolTip(u"-flip"), u"Mirror the image from top to bottom"_s);
    // The colour a grey level becomes is said before the row is checked.
    QVERIFY(operationToolTip(u"-transparent").startsWith(u"Make this color transparent.\n"_s));
    QVERIFY(operationToolTip(u"-transparent").contains(u"rgb(N,N,N)"_s));
}

QTEST_APPLESS_MAIN(tst_OperationHelp)
#include "tst_operationhelp.moc"
