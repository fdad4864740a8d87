#include "engine/commands/operationhelp.h"

#include "engine/commands/catalogue.h"

namespace {

// The rows that ask nothing, or ask for two sizes whose prompts name only one of them.
struct PlainDescription {
    QStringView row;
    QStringView text;
};

constexpr PlainDescription plainDescriptions[] = {
    {u"-antialias", u"Smooth the jagged edges of text and lines drawn on the image"},
    {u"-auto-orient", u"Turn the photo upright as its camera's orientation tag says, and reset the tag"},
    {u"-contrast", u"Enhance the contrast of the image"},
    {u"-density", u"Set the resolution stored in the image (dots per inch); its pixels stay as they are"},
    {u"-despeckle", u"Reduce the speckles in the image"},
    {u"-dither", u"Dither the colours when the image gets fewer of them (Floyd-Steinberg)"},
    {u"-enhance", u"Reduce the noise in the image with a digital filter"},
    {u"-equalize", u"Equalize the histogram of the image"},
    {u"-flip", u"Mirror the image from top to bottom"},
    {u"-flop", u"Mirror the image from left to right"},
    {u"-monochrome", u"Turn the image into black and white"},
    {u"-negate", u"Replace every colour by its complement"},
    {u"-noise", u"Reduce the noise in the image with a small peak-removing filter"},
    {u"-resize", u"Resize the image smoothly to fit a width and height, keeping its proportions"},
    {u"-sample", u"Resize the image by picking pixels, without blending them"},
    {u"-scale", u"Resize the image"},
    {u"-strip", u"Remove the metadata: EXIF (the GPS position included), IPTC, XMP and comments.\n"
                u"It removes the colour profile too, so a photo in a wide-gamut profile may look different"},
};

} // namespace

QString operationDescription(QStringView rowText)
{
    for (const PlainDescription &plain : plainDescriptions)
        if (plain.row == rowText)
            return plain.text.toString();
    const CatalogueRow *row = findCatalogueRow(rowText);
    if (!row)
        return {};
    if (row->rule == OperationRule::Value)
        return row->valueMeaning.isEmpty()
                   ? row->frameCaption.toString()
                   : row->frameCaption.toString() + QStringLiteral(".\n") + row->valueMeaning.toString();
    return row->prompts[0].title.toString();
}

QString operationToolTip(QStringView rowText, const OperationArgument *checked)
{
    QString tip = operationDescription(rowText);
    if (checked && !checked->text.trimmed().isEmpty())
        tip += QStringLiteral("\nAdds to the command line: ") + checked->text.trimmed();
    return tip;
}
