#pragma once

#include <QString>
#include <QStringView>

// What "-quality N" does for a save format, in plain words: for the row's tooltip and prompt.
// Empty `format`: what it does for the formats that use it.
QString qualityMeaning(QStringView format);

// Which quality the converter uses for a lossy format when "-quality" is not checked
// ("quality as the source's, else 92"); empty for a format without loss.
QString converterQualityNote(QStringView format);

// The "Save format" label's text, with the quality note where there is one.
QString saveFormatCaption(const QString &qualityNote);
