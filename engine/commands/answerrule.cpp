#include "engine/commands/answerrule.h"

#include <QRegularExpression>
#include <QString>

#include "engine/commands/sizeanswer.h"

namespace {

bool isDensityAnswer(QStringView answer)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return number.match(answer.toString()).hasMatch() && answer.toDouble() > 0;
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
    }
    return false;
}
