/*
 * Fills an editable combo box with the template rows and turns its current text into a sample
 * name. Each change of text emits edited(), and showSample() then reads the box afresh, since no
 * copy of the template is kept here. Focus decides whether the text is scrolled back to its start.
 */
#include "ui/mainwindow/namebox.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "engine/commands/commandline.h"
#include "engine/commands/outputname.h"
#include "engine/run/runsettings.h"

NameBox::NameBox(QComboBox *box, QLabel *sample, QObject *parent)
    : QObject(parent)
    , m_box(box)
    , m_sample(sample)
{
    // The rows and the first text go in before edited() is connected, so construction does not
    // announce an edit. Without NoInsert, Enter would add the typed text as a row, and the default
    // completer would complete typing to a row.
    m_box->setEditable(true);
    m_box->setInsertPolicy(QComboBox::NoInsert);
    m_box->setCompleter(nullptr);
    for (const char16_t *row : nameTemplateRows)
        m_box->addItem(QString::fromUtf16(row));
    m_box->setCurrentIndex(0);
    m_box->setToolTip(nameTokensHelp());
    connect(m_box, &QComboBox::editTextChanged, this, &NameBox::edited);
    showStartUnlessEdited();
    // A text set from outside, a picked row and a box left behind show their start: a template
    // is read from its first token, and the line edit would keep its end in sight.
    connect(m_box, &QComboBox::editTextChanged, this, &NameBox::showStartUnlessEdited);
    connect(m_box, &QComboBox::activated, this, [this] { m_box->lineEdit()->setCursorPosition(0); });
    m_box->lineEdit()->installEventFilter(this);
}

bool NameBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        m_box->lineEdit()->setCursorPosition(0);
    return QObject::eventFilter(watched, event);
}

void NameBox::showStartUnlessEdited()
{
    // While the user types, the cursor must stay where it is.
    if (!m_box->lineEdit()->hasFocus())
        m_box->lineEdit()->setCursorPosition(0);
}

QString NameBox::nameTemplate() const
{
    return m_box->currentText();
}

void NameBox::showSample(const RunSettings &settings)
{
    const NameTemplate name(nameTemplate());
    // Checked before the file and format, so a bad template is explained even with nothing
    // selected.
    if (!name.problem().isEmpty()) {
        m_sample->setText(tr("Not a name: see here"));
        m_sample->setToolTip(name.problem());
        return;
    }
    const QString file =
        !settings.currentFile.isEmpty() ? settings.currentFile : settings.selectedFiles.value(0);
    if (file.isEmpty() || trimmedFormat(settings.saveFormat).isEmpty()) {
        m_sample->clear();
        m_sample->setToolTip(tr("Pick a file and a save format to see its output's name."));
        return;
    }
    CommandComposer composer(settings.conversion());
    composer.numberFiles(settings.selectedFiles);
    // Without a slash lastIndexOf() gives -1, so the cut starts at 0 and keeps the whole name.
    const QString bare = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    const QString sample = bare + QStringLiteral(" \u2192 ") + composer.outputName(file);
    m_sample->setText(sample);
    m_sample->setToolTip(sample);
}
