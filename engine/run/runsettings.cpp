/*
 * Makes the parts of the conversion from the window's settings; with "Use dest folder" unticked,
 * the source folder is the destination too, whatever destinationFolder holds.
 */
#include "engine/run/runsettings.h"

#include "engine/files/typedfolder.h"

ConversionSettings RunSettings::conversion() const
{
    return {.sourceFolder = expandedFolder(folder),
            .destinationFolder = expandedFolder(useDestinationFolder ? destinationFolder : folder),
            .format = saveFormat,
            .operations = operations,
            .nameTemplate = nameTemplate,
            .keepSourceDates = keepSourceDates};
}
