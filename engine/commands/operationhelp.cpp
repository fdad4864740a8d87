#include "engine/commands/operationhelp.h"

#include "engine/commands/catalogue.h"
#include "engine/commands/qualitywords.h"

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
    {u"-define",
     u"Cap the file size of each JPEG or WEBP output: ImageMagick lowers the quality until it fits.\n"
     u"An output it cannot bring under the cap is converted, with a warning naming its size"},
    {u"-density", u"Set the resolution stored in the image (dots per inch); its pixels stay as they are"},
    {u"-despeckle", u"Reduce the speckles in the image"},
    {u"-dither", u"Dither the colours when the image gets fewer of them (Floyd-Steinberg)"},
    {u"-enhance", u"Reduce the noise in the image with a digital filter"},
    {u"-equalize", u"Equalize the histogram of the image"},
    {u"-extent",
     u"Crop to fill: resize the image to cover a width and height, then cut off what lies outside"},
    {u"-flip", u"Mirror the image from top to bottom"},
    {u"-flop", u"Mirror the image from left to right"},
    {u"-monochrome", u"Turn the image into black and white"},
    {u"-negate", u"Replace every colour by its complement"},
    {u"-noise", u"Reduce the noise in the image with a small peak-removing filter"},
    {u"-profile",
     u"Convert the colours to sRGB from the image's own colour profile, and embed sRGB; an image "
     u"without a profile is taken as sRGB.\nComes before -strip, so that a wide-gamut photo keeps "
     u"its colours on the web"},
    {u"-resize", u"Resize the image smoothly to fit a width and height, keeping its proportions"},
    {u"-sample", u"Resize the image by picking pixels, without blending them"},
    {u"-scale", u"Resize the image"},
    {u"-strip", u"Remove the metadata: EXIF (the GPS position included), IPTC, XMP and comments.\n"
                u"It asks whether to keep the colour profile: without it a photo in a wide-gamut profile "
                u"looks different, unless -profile made it sRGB first"},
};

} // namespace

QString valueMeaning(const CatalogueRow &row, QStringView format)
{
    return row.text == u"-quality" ? qualityMeaning(format) : row.valueMeaning.toString();
}

QString operationDescription(QStringView rowText, QStringView format)
{
    for (const PlainDescription &plain : plainDescriptions)
        if (plain.row == rowText)
            return plain.text.toString();
    const CatalogueRow *row = findCatalogueRow(rowText);
    if (!row)
        return {};
    if (row->rule == OperationRule::Value) {
        const QString meaning = valueMeaning(*row, format);
        return meaning.isEmpty() ? row->frameCaption.toString()
                                 : row->frameCaption.toString() + QStringLiteral(".\n") + meaning;
    }
    return row->prompts[0].title.toString();
}

QString operationToolTip(QStringView rowText, const OperationArgument *checked, QStringView format)
{
    QString tip = operationDescription(rowText, format);
    if (checked && !checked->text.trimmed().isEmpty())
        tip += QStringLiteral("\nAdds to the command line: ") + checked->text.trimmed();
    return tip;
}
