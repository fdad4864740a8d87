/*
 * Finds a save format's file extension in a short table of exceptions and otherwise gives the
 * format in lower case.
 */
#include "engine/commands/usualextension.h"

namespace {

struct UsualExtension {
    const char16_t *format;
    const char16_t *extension;
};

// Only the formats whose files are not named after the format in lower case.
constexpr UsualExtension usualExtensions[] = {
    {u"JPEG", u"jpg"}, {u"TIFF", u"tif"},  {u"PTIF", u"tif"}, {u"EPS2", u"eps"}, {u"EPS3", u"eps"},
    {u"EPSF", u"eps"}, {u"EPDF", u"pdf"},  {u"PS2", u"ps"},   {u"PS3", u"ps"},   {u"SHTML", u"html"},
    {u"PCDS", u"pcd"}, {u"PICON", u"xpm"}, {u"JBIG", u"jbg"},
};

} // namespace

QString usualExtension(const QString &format)
{
    const QString trimmed = format.trimmed();
    // Blanks around the format and its case do not count: " jpeg " gives "jpg". "PNG" has no row
    // and falls through to "png".
    for (const UsualExtension &row : usualExtensions)
        if (trimmed.compare(QStringView(row.format), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(row.extension);
    return trimmed.toLower();
}
