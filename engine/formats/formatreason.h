#pragma once

#include <QString>

#include <functional>

// Whether a program is installed (found on PATH).
using ProgramCheck = std::function<bool(const QString &program)>;

// Why ImageMagick cannot write `format` here, in plain words, from the converter's own reason
// (as the format check gives it): no encoder in this ImageMagick, turned off by its security
// policy (and where that policy lives), or a program it hands the format to that is not
// installed. Then, on a line of its own, ImageMagick's words.
QString plainFormatReason(const QString &format, const QString &converterReason,
                          const ProgramCheck &installed = {});

// The security policy file of the ImageMagick installed, or a plain name for it.
QString imageMagickPolicyFile();
