#include "engine/run/runsettings.h"

ConversionSettings RunSettings::conversion() const
{
    return {.sourceFolder = folder,
            .destinationFolder = useDestinationFolder ? destinationFolder : folder,
            .format = saveFormat,
            .operations = operations,
            .nameTemplate = nameTemplate,
            .keepSourceDates = keepSourceDates};
}
