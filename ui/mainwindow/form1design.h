#pragma once

#include <QtGlobal>

#include <string_view>

#include "ui/mainwindow/imagewildcard.h"
#include "ui/mainwindow/windowgrowth.h"

// The main window as designed: its size, the place, font and texts of every control, and the
// rows of its lists. Data only; Form1 builds itself from it.
namespace Form1Design {

inline constexpr int TwipsPerPixel = 15;

// Place, font and texts of every control as designed. Places are in twips from the top
// left of the client area; a font size of 0 means the window's own font.
// A control and its label share one tooltip.
inline constexpr const char16_t *OperationsTip = u"Apply all selected functions to the selected files.";
inline constexpr const char16_t *FormatsTip = u"Save all files in the selected format.";
inline constexpr const char16_t *FolderTip =
    u"The folder whose files are listed: type its path, or pick it in the tree.";
inline constexpr const char16_t *WildcardTip =
    u"List only the files whose names match, such as *.png; several patterns are separated by "
    u"blanks or \";\" (*.jpg *.jpeg). Enter reads the folder again.";
inline constexpr const char16_t *DestinationTip =
    u"Save the converted files in the destination folder instead of "
    u"beside the originals.";

struct ControlDesign {
    const char16_t *name;
    int left, top, width, height;
    double points;
    const char16_t *caption = nullptr;
    const char16_t *toolTip = nullptr;
    bool sizedToCaption = false;
    bool widensToCaption = false; // at least its designed width, and as wide as its caption
};

inline constexpr ControlDesign controlDesigns[] = {
    {u"Dir1", 60, 60, 3360, 4755, 9, nullptr, u"The folders: pick the one whose files to list."},
    {u"file1", 3420, 60, 3435, 4755, 9, nullptr,
     u"Use CTRL or Shift to multiple select images to convert or process."},
    {u"Label3", 6930, 60, 2595, 285, 9.75, u"Apply these functions", OperationsTip, false, true},
    {u"List1", 6960, 360, 3615, 2325, 9, nullptr, OperationsTip},
    {u"Label4", 6960, 3000, 2595, 285, 9.75, u"Save format", FormatsTip, false, true},
    {u"List2", 6960, 3270, 3615, 2055, 9, nullptr, FormatsTip},
    {u"Label2", 120, 5070, 525, 225, 9, u"&Folder", FolderTip, true},
    {u"Text1", 990, 5010, 5850, 315, 9.75, nullptr, FolderTip},
    {u"Label1", 120, 5430, 720, 225, 9, u"&Wildcard", WildcardTip, true},
    {u"Pattern1", 990, 5370, 1350, 360, 9.75, nullptr, WildcardTip},
    {u"Label6", 10020, 5520, 315, 210, 0, u"Help", u"Where to see what the converter is told (F1).", true},
    {u"Check1", 120, 6030, 210, 210, 0, u"Check1", DestinationTip},
    {u"Label5", 420, 6030, 1110, 210, 0, u"Use &dest folder", DestinationTip, true},
    {u"Text2", 1860, 5970, 7440, 315, 0, nullptr, u"The folder the converted files are saved in."},
    {u"zq_button3", 9330, 5970, 1245, 315, 9.75, u"&Browse...", u"Choose the destination folder."},
    {u"Shape1", 0, 6510, 10725, 465, 0},
    {u"zq_button1", 60, 6570, 1245, 345, 9.75, u"&Process", u"Process all of the selected files."},
    {u"Image1", 3960, 6570, 525, 285, 0},
    {u"zq_button2", 9420, 6570, 1245, 345, 9.75, u"&Close", u"Close Pictomill."},
    {u"zq_button4", 1365, 6570, 1245, 345, 9.75, u"&Stop",
     u"Stop the run: no file is left half written (Esc)."},
    {u"zq_button5", 2670, 6570, 1245, 345, 9.75, u"&Last run...",
     u"What the last run did: re-run its failures or save it as a script."},
    {u"zq_button6", 3975, 6570, 1245, 345, 9.75, u"Pre&view...",
     u"Look first: the current selected file before and after, rendered by the run's own command."},
    {u"Check2", 5280, 6630, 1800, 225, 0, nullptr,
     u"Run one converter per core; fewer when memory is short."},
    {u"Check3", 2460, 5430, 1560, 225, 0, u"&Thumbnails",
     u"Show a small picture of each file before its name; only the files in view are read."},
    {u"zq_button7", 4080, 5370, 1410, 345, 9.75, u"&Open settings...",
     u"Tick the operations and pick the format saved in a settings file."},
    {u"zq_button8", 5520, 5370, 1410, 345, 9.75, u"Save s&ettings...",
     u"Save the ticked operations with their answers and the format, to open for a later job."},
    {u"Check4", 6990, 5430, 1650, 225, 0, u"Include s&ubfolders",
     u"List the files of the folder's subfolders too; with a destination folder, each output goes to "
     u"the same subfolder there."},
    // The Name box fills the band up to Close, in the window's font, so that its first row
    // "{name}.{FORMAT}" is read whole at the designed size.
    {u"Label7", 7110, 6630, 420, 225, 0, u"&Name", nullptr, true},
    {u"Combo1", 7560, 6585, 1830, 315, 0, nullptr, nullptr},
    {u"Label8", 1860, 6300, 7440, 195, 0, nullptr, nullptr},
    {u"Check5", 120, 6285, 1725, 225, 0, u"&Keep file dates",
     u"Give each converted file the date and time of its original, so that a library sorted by "
     u"date keeps its order."},
};

// How the controls follow a window made larger than designed. A control not named here keeps
// its place under the lists at the left (Grows::BelowLeft), as the band's buttons do.
struct ControlGrowth {
    const char16_t *name;
    Growth growth;
};

inline constexpr ControlGrowth controlGrowths[] = {
    {u"Dir1", Grows::Tree},
    {u"file1", Grows::Files},
    {u"Label3", Grows::AboveUpperList},
    {u"List1", Grows::UpperList},
    {u"Label4", Grows::AboveLowerList},
    {u"List2", Grows::LowerList},
    {u"Text1", Grows::BelowUnderFiles},
    {u"Label6", Grows::BelowRight},
    {u"Text2", Grows::BelowAcross},
    {u"zq_button3", Grows::BelowRight},
    {u"Shape1", Grows::BelowAcross},
    {u"zq_button2", Grows::BelowRight},
    // The Name box and its sample take the band's new width: a template is longer than a word.
    {u"Combo1", Grows::BelowAcross},
    {u"Label8", Grows::BelowAcross},
};

constexpr Growth growthOf(std::u16string_view name)
{
    for (const ControlGrowth &row : controlGrowths)
        if (name == row.name)
            return row.growth;
    return Grows::BelowLeft;
}

inline constexpr int ClientWidthTwips = 10725;
inline constexpr int ClientHeightTwips = 6975;
inline constexpr double WindowPoints = 8.25;
inline constexpr qint32 WindowBackColor = 0xF0DCD4;

// The formats in their designed order, with the modern ones in their alphabetical places:
// "RW" stands twice and "TIFF " ends in a blank, and both reach the converter as they are.
inline constexpr const char16_t *formatRows[] = {
    u"ART",  u"AVIF", u"AVS",  u"BMP",   u"CMYK", u"DCX",  u"DIB",   u"DPX", u"EPDF",  u"EPI",  u"EPS",
    u"EPS2", u"EPS3", u"EPSF", u"EPSI",  u"EPT",  u"FAX",  u"FITS",  u"FPX", u"GIF",   u"GRAY", u"HEIC",
    u"HTML", u"JBIG", u"JP2",  u"JPC",   u"JPEG", u"MIFF", u"MONO",  u"MNG", u"M2V",   u"MTV",  u"MVG",
    u"OTB",  u"PBM",  u"PCD",  u"PCDS",  u"PCL",  u"PCX",  u"PDF",   u"PGM", u"PICON", u"PICT", u"PNG",
    u"PNM",  u"PPM",  u"PS",   u"PS2",   u"RW",   u"PS3",  u"RW",    u"PSD", u"PTIF",  u"PWP",  u"RGB",
    u"RGBA", u"SFW",  u"SGI",  u"SHTML", u"SUN",  u"TGA",  u"TIFF ", u"TXT", u"UIL",   u"UYVY", u"VICAR",
    u"VIFF", u"WBMP", u"WEBP", u"WMF",   u"XBM",  u"XPM",  u"XWD",   u"YUV",
};

// The designed rows first, so "*.*" keeps its place; then every image, and the modern formats.
inline constexpr const char16_t *wildcardRows[] = {
    u"*.tga",  u"*.bmp", u"*.jpg",  u"*.png",  u"*.psd",  u"*.tif", u"*.*", AllImagesRowText.utf16(),
    u"*.jpeg", u"*.gif", u"*.webp", u"*.heic", u"*.avif",
};
inline constexpr int AllFilesWildcardRow = 6;

// Columns of the operation list and of the save-format list.
inline constexpr int ListColumns1 = 2;
inline constexpr int ListColumns2 = 3;

} // namespace Form1Design
