#include "support/recordingview.h"

void RecordingView::showMessage(const QString &text)
{
    messages += text;
}

ExistingFiles RecordingView::askAboutExistingFiles(const QStringList &existing)
{
    asked += existing;
    return answer;
}

void RecordingView::rereadFileList()
{
    ++rereads;
}
