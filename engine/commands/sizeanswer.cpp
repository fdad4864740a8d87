#include "engine/commands/sizeanswer.h"

#include <algorithm>

bool isSizeAnswer(QStringView answer)
{
    const QStringView number = answer.endsWith(u'%') ? answer.chopped(1) : answer;
    if (number.isEmpty()
        || !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    return std::any_of(number.begin(), number.end(), [](QChar c) { return c != u'0'; });
}

bool isSizeGeometry(QStringView geometry)
{
    // No size holds an "x", so the first one is the separator.
    const qsizetype x = geometry.indexOf(u'x');
    return x >= 0 && isSizeAnswer(geometry.left(x)) && isSizeAnswer(geometry.mid(x + 1));
}
