#pragma once

#include <QStringView>

// What a typed answer of a text row must be before its prompt lets it through.
enum class AnswerRule {
    Any,       // every text, an empty one too (a comment)
    Size,      // a whole number of pixels or a whole percentage, at least 1
    Density,   // a number of dots per inch above 0, such as 300 or 72.5
    Pixels,    // a whole number of pixels from 1 to 65535
    Kilobytes, // a whole number of kilobytes from 1 to 1000000 (a gigabyte)
};

bool isValidAnswer(AnswerRule rule, QStringView answer);
