#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QComboBox;
class ReadableFormatsProbe;

// The wildcard box's "All images" row stands for a pattern of the image files' extensions:
// the common ones until the converter has said which formats it reads.
inline constexpr QStringView AllImagesRowText = u"All images";

// The pattern that a text of the box stands for: the images' pattern for the "All images"
// row's text, the text itself otherwise.
QString wildcardOf(const QComboBox *box, const QString &text);

// Gives the box's "All images" row these extensions, and a tooltip that lists them.
void setAllImagesExtensions(QComboBox *box, const QStringList &extensions);

// Asks the converter in the background; when it has answered, the row takes its extensions
// and `changed` runs. No answer leaves the row as it was. The probe belongs to the box.
ReadableFormatsProbe *listImagesInBackground(QComboBox *box, const std::function<void()> &changed);
