#include "engine/commands/answerrule.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

#include "engine/commands/sizeanswer.h"

namespace {

bool isDensityAnswer(QStringView answer)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return number.match(answer.toString()).hasMatch() && answer.toDouble() > 0;
}

// Digits only, so that signs, blanks and "1e3" are no number; within 1 and `most`.
bool isWholeNumberUpTo(QStringView answer, int most)
{
    if (answer.isEmpty() || answer.size() > 7
        || !std::all_of(answer.begin(), answer.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const int number = answer.toInt();
    return number >= 1 && number <= most;
}

} // namespace

bool isValidAnswer(AnswerRule rule, QStringView answer)
{
    switch (rule) {
    case AnswerRule::Any:
        return true;
    case AnswerRule::Size:
        return isSizeAnswer(answer);
    case AnswerRule::Density:
        return isDensityAnswer(answer);
    case AnswerRule::Pixels:
        return isWholeNumberUpTo(answer, 65535);
    case AnswerRule::Kilobytes:
        return isWholeNumberUpTo(answer, 1000000);
    }
    return false;
}
